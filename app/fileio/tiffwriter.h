// The program's own TIFF writers: uncompressed, little-endian, one directory
// of 15 entries right after the header, the pixels as one strip, and the X
// and Y resolution (72/1 inch) last. 8-bit grey from a display view, 8-bit
// RGB from three display planes, 16-bit RGB from floating-point planes.
//
// A file is written under a temporary name in its folder and renamed over
// the path only when complete, so a failed write leaves an existing file as
// it was. Failures raise KorError (75 the file cannot be written, 76 no such
// folder, 6 an image too large for a TIFF file). The current document's
// writers are app/document/tiffsave.h.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace FileIO {

// Data offsets: the pixels follow the header (and, for colour, the three
// BitsPerSample values).
constexpr int64_t TIFFMonoDataOffset = 194;
constexpr int64_t TIFFColorDataOffset = 200;

// The header bytes up to the pixel data for a W x H image.
QByteArray BuildTIFFHeader8Mono(int64_t W, int64_t H);
QByteArray BuildTIFFHeader8RGB(int64_t W, int64_t H);
QByteArray BuildTIFFHeader16RGB(int64_t W, int64_t H);
// The 16 bytes after the pixels: XResolution and YResolution 72/1.
QByteArray BuildTIFFTrailer();

// Plane writers; the planes are P(x, y) with bounds (0 To W - 1, 0 To H - 1).
void WriteTIFF8Mono(const QString& Path, const VBArray<uint8_t>& View);
void WriteTIFF8RGB(const QString& Path, const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn,
                   const VBArray<uint8_t>& Blu);
// Each sample clipped to 0..65535 and rounded half to even (NaN written as 0).
void WriteTIFF16RGB(const QString& Path, const VBArray<float>& Red, const VBArray<float>& Grn,
                    const VBArray<float>& Blu);

}  // namespace FileIO

