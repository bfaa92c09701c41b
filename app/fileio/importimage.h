// Import of any raster file the imaging kit reads into three byte planes.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace FileIO {

// Reads Path through the imaging kit into Red, Green and Blue, each
// dimensioned (0 To Width - 1, 0 To Height - 1), and sets CCDImage.Bitpix to
// the file's bits per pixel: 24 for a colour file (its red, green and blue),
// anything else for a single-channel file (all three planes the same bytes).
// A failure shows its message and gives false.
bool ImportImage(const QString& Path, VBArray<uint8_t>& Red, VBArray<uint8_t>& Green, VBArray<uint8_t>& Blue,
                 int16_t& Width, int16_t& Height);

// The imaging kit's packing of 24-bit pixels (blue, green, red bytes), split
// into and made from three byte planes of the same bounds.
void ExtractRGBbytesFromKit(const VBArray<RGBTriple>& Pixels, VBArray<uint8_t>& Red, VBArray<uint8_t>& Green,
                            VBArray<uint8_t>& Blue);
void CombineRGBbytesIntoKit(const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Green,
                            const VBArray<uint8_t>& Blue, VBArray<RGBTriple>& Pixels);

}  // namespace FileIO
