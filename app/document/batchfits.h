// A document written by the batch savers: FITS with the batch parameters
// (fileio/batchparams.h), or the batch tools' other output types.
#pragma once
#include <QString>
#include <cstdint>

#include "fileio/batchparams.h"

class mdiDoc;

namespace FileIO {

// Writes doc to path as FITS with the batch parameters: the document is copied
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
