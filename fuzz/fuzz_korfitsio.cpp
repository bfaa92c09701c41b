// The korfitsio exports on a file as the program calls them: open, every
// header card, the image size, and the pixels of an image of modest size.
#include "fuzzsupport.h"
#include "korfitsio.h"
#include "safearray/vbarray.h"

namespace {

constexpr int32_t kFloat = 42;  // TFLOAT, the type the program reads pixels as

void readAll(const QString& p, int32_t (*open)(int32_t*, const char*, int32_t, int32_t*)) {
    int32_t fptr = 0, status = 0, naxis = 0;
    const QByteArray path = p.toLocal8Bit();
    open(&fptr, path.constData(), 0, &status);
    if (status) return;
    int32_t keys = 0, more = 0;
    FITSGetHdrspace(fptr, &keys, &more, &status);
    for (int32_t k = 1; status == 0 && k <= keys && k <= 2000; ++k) {
        char card[81] = {};
        FITSReadRecord(fptr, k, card, &status);
    }
    status = 0;
    char card[81] = {};
    FITSReadCard(fptr, "NAXIS", card, &status);
    status = 0;
    FITSGetImgDim(fptr, &naxis, &status);
    if (status == 0 && naxis >= 1 && naxis <= 3) {
        VBArray<int32_t> axes(0, naxis - 1);
        FITSGetImgSize(fptr, naxis, axes.ppsa(), &status);
        int64_t n = 1;
        for (int i = 0; i < naxis; ++i) n *= axes(i) > 0 ? axes(i) : 0;
        if (status == 0 && n > 0 && n <= 1 << 20) {
            VBArray<float> pixels(0, int32_t(n - 1));
            VBArray<int32_t> first(0, naxis - 1);
            first.fill(1);
            float nul = 0;
            int32_t anynul = 0;
            FITSReadPix(fptr, kFloat, first.ppsa(), int32_t(n), &nul, pixels.ppsa(), &anynul, &status);
        }
    }
    int32_t closing = 0;
    FITSCloseFile(fptr, &closing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString p = fuzz::writeInput("k.fits", data, size);
    readAll(p, FITSOpenFile);
    readAll(p, FITSOpenImage);
    readAll(p, FITSOpenData);
    return 0;
}
