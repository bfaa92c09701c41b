// The FITS parameters of batch saving. The auto-process, planetary, batch
// and deconvolution savers copy them into the staging record before each
// FITS write; the save window and the FITS preferences window set them
// (defined in frmfitspref.cpp). They live here until the auto-process
// subsystem holds them.
#pragma once
#include <cstdint>

namespace MultiProc {

extern int32_t FITSSaveBitpix;    // 8, 16, 32, 64, -32 or -64
extern int32_t FITSSaveCoersion;  // coercion mode 0..3
extern float FITSSaveBScale;
extern float FITSSaveBZero;

}  // namespace MultiProc
