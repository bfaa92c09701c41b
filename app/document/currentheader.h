// The FITS texts of the current document when it was made from a non-FITS
// file (fileio/zt900.h's BuildFITSHeader on any document).
#pragma once
#include "fileio/zt900.h"

namespace FileIO {

// Gives the current document, made from a non-FITS file, its FITS texts.
void BuildFITSHeader();

}  // namespace FileIO
