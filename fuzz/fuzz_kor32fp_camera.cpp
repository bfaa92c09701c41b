// kor32fp's camera-file readers through their exports: the first byte picks
// the reader; the parts are its files (.PA .PB, .P1 .. .P3, .PIX, .LNX).
#include "fuzzsupport.h"
#include "kor32fp.h"
#include "safearray/vbarray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    struct Reader {
        int32_t (*read)(const char*, SAFEARRAY**);
        int w, h;
        QStringList suffixes;
        bool baseOnly;  // the reader adds the suffixes itself
    };
    static const Reader readers[] = {
        {fpRead252, 252, 242, {".PA", ".PB"}, true},
        {fpRead378, 378, 242, {".P1", ".P2", ".P3"}, true},
        {fpReadPix, 192, 165, {".PIX"}, false},
        {fpRead12, 192, 165, {".LNX"}, false},
    };
    const Reader& r = readers[data[0] % 4];
    const auto parts = fuzz::splitParts(data + 1, size - 1, size_t(r.suffixes.size()));
    for (int i = 0; i < r.suffixes.size(); ++i) fuzz::writePart("c" + r.suffixes[i], parts, size_t(i));
    VBArray<float> img(0, r.w - 1, 0, r.h - 1);
    const QByteArray path = fuzz::scratchPath(r.baseOnly ? "c" : "c" + r.suffixes[0]).toLocal8Bit();
    (void)r.read(path.constData(), img.ppsa());
    VBArray<uint8_t> bytes(0, 99);
    (void)saReadBytes(path.constData(), int32_t(data[0]), bytes.ppsa());
    return 0;
}
