// Readers of the CCD camera formats into the staging record KOR::CCDImage.
// Each reads the file named by CCDImage.FileName (the loader has run
// InitCCDImage) and answers true when the image is staged; after false the
// loader clears the record.
#pragma once
#include <cstdint>

namespace FileIO {

bool LoadLNX();   // .lnx, .ccd: 192 x 165 packed 12-bit pixels, mirrored left to right
bool LoadMX5();   // .mx5: 510 x 290 16-bit pixels, low byte first, no header
bool LoadPDS();   // .imq: 800 x 800 8-bit PDS images, through kor32
bool LoadST4();   // .st4, .sbi, .08b: 192 x 165 8-bit ST-4 images, through kor32
bool LoadSBIG();  // SBIG images: text header, then compressed (kor32) or plain rows

// Plugs these readers and the ZT900 reader into FileIO::FormatReaders, the
// table LoadImage reads camera files through. The start-up calls it once.
void InstallCameraReaders();

// The staged value of a stored SBIG pixel: values above 65532 count as 65532,
// and the value is halved (0..32766), for compressed and plain files alike.
inline int32_t SBIGPixelValue(int32_t stored) { return (stored > 65532 ? 65532 : stored) / 2; }

}  // namespace FileIO
