// kor32fp's FITS block readers: the first bytes pick the reader, the offset,
// the pixel count and the scaling; the rest is the file.
#include <cstring>

#include "fuzzsupport.h"
#include "kor32fp.h"
#include "safearray/vbarray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    using Reader = int32_t (*)(const char*, int32_t, SAFEARRAY**, int32_t, float, float);
    static const Reader readers[] = {fpGetFITS8, fpGetFITS16, fpGetFITS32, fpGetFITS32fp, fpGetFITS64fp};
    const Reader read = readers[data[0] % 5];
    int32_t offset = 0;
    std::memcpy(&offset, data + 1, 4);
    const int w = 1 + data[5] % 64, h = 1 + data[6] % 64;
    float bzero = 0, bscale = 1;
    std::memcpy(&bzero, data + 7, 4);
    if (data[11] & 1) bscale = bzero;
    const QByteArray p = fuzz::writeInput("b.fits", data + 12, size - 12).toLocal8Bit();
    VBArray<float> img(0, w - 1, 0, h - 1);
    (void)read(p.constData(), offset, img.ppsa(), w * h, bzero, bscale);
    (void)FileSize(p.constData());
    return 0;
}
