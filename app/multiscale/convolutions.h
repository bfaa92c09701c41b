// Convolutions: whole-plane filters over kor32fp.
#pragma once
#include "safearray/vbarray.h"

namespace Convolutions {

// Gaussian blur in place, sigma across and sigma x AspectRatio down; a
// failing library status raises KorError 5 with its status text.
void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio);

// Image convolved in place with the whole of Kernel (not mirrored, centred
// at ((KW - 1) \ 2, (KH - 1) \ 2)), over the sources strictly inside the
// plane's outer frame, divided by the kernel's sum: kor32fp
// fpConvolveWithKernal. True when the library returned 0; its status in
// Status when asked for.
bool ConvolveWithKernal(VBArray<float>& Image, VBArray<float>& Kernel, int32_t* Status = nullptr);

}  // namespace Convolutions
