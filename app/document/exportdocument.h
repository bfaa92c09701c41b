// The File menu's Export command on the current document; the export itself
// is fileio/exportimage.h.
#pragma once
#include "fileio/exportimage.h"

namespace FileIO {

// The File menu's Export command on the current document
// (DocManagement::CurrentDoc): ExportImageOf with its display and pixels.
void ExportImage();

}  // namespace FileIO
