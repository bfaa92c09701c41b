// A TIFF file through the tag reader, the bit-depth probe, the 16-bit colour
// loader and the size probe.
#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/imagesize.h"
#include "fileio/tiffreader.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("t.tif", data, size);
    fuzz::freshOpen();
    TIFFTags t{};
    QString dump;
    (void)FileIO::ReadTIFFTags(p, t, dump);
    (void)FileIO::GetTIFFBitDepth(p);
    try {
        (void)FileIO::LoadTIFF16Color(p);
    } catch (const KorError&) {
    }
    try {
        int16_t w = 0, h = 0;
        (void)FileIO::GetImageFileSize(p, w, h);
    } catch (const KorError&) {
    }
    FileIO::ClearCCDImage();
    return 0;
}
