// The FITS parameters of batch saving. The auto-process, planetary, batch
// and deconvolution savers copy them into the staging record before each
// FITS write; the save window and the FITS preferences window set them. They
// live here until the auto-process subsystem holds them.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace MultiProc {

extern int32_t FITSSaveBitpix;    // 8, 16, 32, 64, -32 or -64
extern int32_t FITSSaveCoersion;  // coercion mode 0..3
extern float FITSSaveBScale;
extern float FITSSaveBZero;

}  // namespace MultiProc

namespace FileIO {

// Writes doc to path as FITS with the values above: the document is copied
// into the staging record (which keeps the copy, FileName = path), coerced,
// and written as one plane or, for a colour document, three (onePlane: its
// luminance plane only). Whether the file was written; the writers report
// their own failures.
bool WriteBatchFITS(mdiDoc& doc, const QString& path, bool onePlane = false);

// The batch tools' output of document Slot to Path in type 0..4 (FITS as
// ".fts" or ".fit", TIFF by KOR::TIFFDepth with the document current, JPEG
// with the KOR JPEG settings and BMP from its 8-bit view through the imaging
// kit). KitFailed: the kit has shown its own message; Failed: the caller says so.
enum class BatchSave { Written, Failed, KitFailed };
BatchSave SaveBatchOutput(int16_t Slot, const QString& Path, int FileType);

}  // namespace FileIO
