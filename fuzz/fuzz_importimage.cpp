// Common raster files (bitmaps, PNG, JPEG, GIF, TIFF, TGA, WebP) through the
// imaging kit into three byte planes, as Open does for a colour image; the
// first byte picks the suffix.
#include "fileio/ccdimage.h"
#include "fileio/importimage.h"
#include "fuzzsupport.h"

#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"i.bmp", "i.png", "i.jpg", "i.gif", "i.tif", "i.tga", "i.webp", "i.pgm"};
    const QString p = fuzz::writeInput(names[data[0] % 8], data + 1, size - 1);
    // A few bytes of header can ask for a frame of 32767 x 32767, which the
    // program opens (memory allowing) in time proportional to its area (a
    // bitmap stored top down declares a negative height); the
    // fuzzer looks for faults in the parsing, so such inputs are skipped.
    const QSize declared = QImageReader(p).size();
    if (qAbs(qint64(declared.width()) * declared.height()) > (qint64(1) << 22)) return 0;
    fuzz::freshOpen();
    VBArray<uint8_t> r, g, b;
    int16_t w = 0, h = 0;
    (void)FileIO::ImportImage(p, r, g, b, w, h);
    FileIO::ClearCCDImage();
    return 0;
}
