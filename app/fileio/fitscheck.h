// The FITS header reader: reads a file's primary header card by card, checks
// what the pixel read needs and keeps what the program understands in the
// staging record.
#pragma once
#include <QString>
#include <cstdint>

namespace FileIO {

// Reads the header of the FITS file at Path into KOR::CCDImage (callers run
// InitCCDImage first and set CCDImage.FileName to Path). Answers the number
// of cards read, END included, or -1 when the header was refused (the user
// has been told) or the user chose not to read past 360 cards. Every caller
// passes Mode 1: the values are kept.
int16_t FITScheck(const QString& Path, int32_t Mode);

// The bytes the image data of a header needs: header blocks plus pixels. The
// reader refuses a header whose file is shorter.
int64_t FITSBytesNeeded(int cards, int bitpix, int64_t naxis1, int64_t naxis2, int64_t naxis3);

}  // namespace FileIO
