// The image size probe: the width and height of any supported image file,
// read from as little of the file as possible and without loading pixels.
#pragma once
#include <QString>
#include <cstdint>

namespace FileIO {

// True when Width and Height hold the size of the image at Path. Fixed-size
// camera formats answer from the suffix alone; FITS and SBIG files from their
// headers, camera raw files from the raw decoder, 16-bit TIFF files from their
// tags and the rest through the imaging kit. Touches neither the staging
// record nor any document.
bool GetImageFileSize(const QString& Path, int16_t& Width, int16_t& Height);

}  // namespace FileIO
