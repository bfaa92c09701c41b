// The display panel's levels for the FITS coercion's mode 2
// (FileIO::CurrentDisplayLevels, fileio/fitscoerce.h).
#pragma once

namespace FileIO {
// Points CurrentDisplayLevels at the display panel's Black and White boxes.
void InstallCurrentDisplayLevels();
}  // namespace FileIO
