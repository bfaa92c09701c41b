// Picture files cut short: the kit's load refuses every one, whatever Qt's
// reader makes of it, and opens the whole file with the pixels Qt reads.
#include <gtest/gtest.h>

#include <QImageReader>
#include <QTemporaryDir>

#include <vector>

#include "cutpictures.h"
#include "imagingkit/imagingkit.h"

using namespace ImagingKit;

namespace {

// The kit image's pixels in its own layout: 24-bit colour or one byte a pixel.
QImage kitPixels(int32_t handle) {
    int32_t w = 0, h = 0, bits = 0;
    EXPECT_EQ(IG_image_dimensions_get(handle, w, h, bits), 0);
    const bool colour = bits == 24;
    std::vector<uint8_t> area(size_t(w) * size_t(h) * (colour ? 3 : 1));
    EXPECT_EQ(IG_DIB_area_get(handle, {0, 0, w - 1, h - 1}, area.data(), area.size(), IG_DIB_AREA_DIB), 0);
    QImage img(w, h, colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    const uint8_t* p = area.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += colour ? 3 : 1)
            if (colour) img.setPixel(x, y, qRgb(p[2], p[1], p[0]));
            else img.scanLine(y)[x] = *p;
    return img;
}

int32_t firstErrorCode() {
    QString text;
    int32_t line = 0, code = 0, v1 = 0, v2 = 0;
    return IG_error_get(0, text, line, code, v1, v2) == 0 ? code : 0;
}

struct CutCase {
    const char* name;  // the file's name; its suffix says nothing to the kit, which reads by content
    QByteArray whole;
    qsizetype cut;     // bytes kept
    int32_t code;      // the load's error
};

}  // namespace

TEST(ImagingKitCutShort, EveryFormatOpensWholeAndIsRefusedCut) {
    using namespace cutpictures;
    const QImage colour = colourPattern(200, 150), grey = greyPattern(200, 150), mono = monoPattern(200, 150);
    const QByteArray bmp24 = encoded(colour, "bmp"), bmpGrey = encoded(grey, "bmp");
    const QByteArray bmpOdd = encoded(colourPattern(201, 7), "bmp");
    const QByteArray jpeg = encoded(colour, "jpeg"), progressive = encoded(colour, "jpeg", -1, true);
    const QByteArray exif = withExifThumbnail(jpeg, encoded(colourPattern(16, 12), "jpeg"));
    const QByteArray rle8 = rleBmp(201, 150, 8);
    const QByteArray animated = gif({grey, greyPattern(200, 150).mirrored()});
    // A brace in a comment before the bits array is text, not the array's start.
    const QByteArray commented = "/* icon {13x9} drawn by hand */\n" + encoded(mono, "xbm");
    ASSERT_EQ(bmpGrey[28], 8);  // bits a pixel: paletted, not 24-bit

    auto half = [](const QByteArray& b) { return b.size() / 2; };
    const std::vector<CutCase> cases = {
        // Qt's reader opens these cut short: the kit must refuse them.
        {"colour.bmp", bmp24, half(bmp24), IGE_READ_FAILED},
        {"grey.bmp", bmpGrey, half(bmpGrey), IGE_READ_FAILED},
        {"mono.bmp", encoded(mono, "bmp"), half(encoded(mono, "bmp")), IGE_READ_FAILED},
        {"topdown.bmp", topDown(bmp24), half(bmp24), IGE_READ_FAILED},
        // After 75 of its 150 rows of 188 bytes; Qt refuses a cut inside a literal run itself.
        {"rle8.bmp", rle8, rle8.size() - 2 - 75 * 188, IGE_READ_FAILED},
        {"rle4.bmp", rleBmp(201, 150, 4), half(rleBmp(201, 150, 4)), IGE_READ_FAILED},
        // Rows padded to 4 bytes: the last row lacks its padding only.
        {"odd.bmp", bmpOdd, bmpOdd.size() - 1, IGE_READ_FAILED},
        {"colour.jpg", jpeg, half(jpeg), IGE_READ_FAILED},
        {"grey.jpg", encoded(grey, "jpeg"), half(encoded(grey, "jpeg")), IGE_READ_FAILED},
        {"progressive.jpg", progressive, half(progressive), IGE_READ_FAILED},
        // Every scan whole but the last, which is missing: the decoder says nothing.
        {"scans.jpg", progressive, progressive.lastIndexOf("\xff\xda"), IGE_READ_FAILED},
        // Only the end marker is missing; the thumbnail's own comes before the picture's scan.
        {"exif.jpg", exif, exif.size() - 2, IGE_READ_FAILED},
        {"grey.gif", gif({grey}), half(gif({grey})), IGE_READ_FAILED},
        {"mono.xbm", encoded(mono, "xbm"), half(encoded(mono, "xbm")), IGE_READ_FAILED},
        {"commented.xbm", commented, half(commented), IGE_READ_FAILED},
        // Qt's reader refuses these cut short already.
        {"colour.png", encoded(colour, "png"), half(encoded(colour, "png")), IGE_READ_FAILED},
        {"colour.ppm", encoded(colour, "ppm"), half(encoded(colour, "ppm")), IGE_READ_FAILED},
        {"grey.pgm", encoded(grey, "pgm"), half(encoded(grey, "pgm")), IGE_READ_FAILED},
        {"mono.pbm", encoded(mono, "pbm"), half(encoded(mono, "pbm")), IGE_READ_FAILED},
        {"grey.xpm", encoded(grey, "xpm"), half(encoded(grey, "xpm")), IGE_READ_FAILED},
        {"colour.tif", encoded(colour, "tiff"), half(encoded(colour, "tiff")), IGE_READ_FAILED},
        {"colour.webp", encoded(colour, "webp"), half(encoded(colour, "webp")), IGE_READ_FAILED},
        {"colour.ico", encoded(colour.scaled(64, 48), "ico"), half(encoded(colour.scaled(64, 48), "ico")),
         IGE_READ_FAILED},
        {"colour.icns", encoded(colour.scaled(128, 128), "icns"), half(encoded(colour.scaled(128, 128), "icns")),
         IGE_READ_FAILED},
        {"mono.wbmp", encoded(mono, "wbmp"), half(encoded(mono, "wbmp")), IGE_FORMAT_NOT_SUPPORTED},
        {"colour.tga", tga(colour), half(tga(colour)), IGE_FORMAT_NOT_SUPPORTED},
    };
    // Where the animation's second frame starts: the first is whole before it.
    const qsizetype secondFrame = animated.indexOf(QByteArray::fromHex("21f904"), 800);
    QTemporaryDir dir;
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.whole.isEmpty());
        ASSERT_GT(c.cut, 0);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(write(path, c.whole));
        int32_t handle = 0;
        ASSERT_EQ(IG_load_file(path, handle), 0);
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        const QImage qt = reader.read();
        const QImage kit = kitPixels(handle);
        EXPECT_EQ(kit, qt.convertToFormat(kit.format()));
        IG_image_delete(handle);

        ASSERT_TRUE(write(path, c.whole.left(c.cut)));
        const int32_t errors = IG_load_file(path, handle);
        EXPECT_EQ(errors, 1);
        if (errors == 0) IG_image_delete(handle);
        else EXPECT_EQ(firstErrorCode(), c.code);
        EXPECT_EQ(ImageCount(), 0);
    }

    // An animation whose second frame is cut opens its first, which is whole.
    ASSERT_GT(secondFrame, 0);
    const QString path = dir.filePath("first.gif");
    ASSERT_TRUE(write(path, animated.left(secondFrame + 100)));
    int32_t handle = 0;
    ASSERT_EQ(IG_load_file(path, handle), 0);
    const QImage first = kitPixels(handle);
    EXPECT_EQ(first, grey.convertToFormat(first.format()));
    IG_image_delete(handle);
}

// An XBM opens only with the pixels its array's values give. Qt's reader
// knows no braces or comments: it takes every "0x" from the first line that
// holds one, in pieces of 299 bytes a line. Where what it takes is not the
// array's values, up to the last one needed, the file is refused.
TEST(ImagingKitCutShort, AnXbmOpensOnlyWithThePixelsOfItsArray) {
    // 13 x 9: two bytes a row, 18 values, bits from the low one, 1 black.
    std::vector<uint8_t> bits(18);
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = uint8_t(37 * i + 11);
    auto values = [&](size_t from, size_t to) {
        QByteArray out;
        for (size_t i = from; i < to; ++i)
            out += QByteArray(i > from ? ", " : "") + "0x" + QByteArray::number(bits[i], 16).rightJustified(2, '0');
        return out;
    };
    const QByteArray defines = "#define icon_width 13\n#define icon_height 9\n";
    const QByteArray array = "static char icon_bits[] = {\n  " + values(0, 18) + " };\n";
    QImage reference(13, 9, QImage::Format_MonoLSB);
    reference.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x) reference.setPixel(x, y, bits[size_t(y * 2 + x / 8)] >> (x % 8) & 1);

    struct Case {
        const char* name;
        QByteArray text;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"plain", defines + array, true},
        // Before the defines Qt's reader skips every line, a value or a brace in it too.
        {"a comment above the defines", "/* icon {13x9} by hand, 0xff */\n" + defines + array, true},
        {"comments in the array without values", defines + "static char icon_bits[] = { /* rows 1-9 */\n  " +
                                                      values(0, 18).replace(", 0x", ", /* } */ 0x") + " };\n",
         true},
        {"a commented value past the last one needed", defines + array.chopped(4) + " /* , 0xff */ };\n", true},
        {"the only brace in a comment, cut after 5 values",
         defines + "static char icon_bits[] = /* { */\n  " + values(0, 5) + "\n", false},
        {"the only brace in a comment, every value",
         defines + "static char icon_bits[] = /* { */\n  " + values(0, 18) + " };\n", false},
        {"values in a comment after the brace",
         defines + "static char icon_bits[] = { /* 0xff, 0xff, 0xff */\n  " + values(0, 18) + " };\n", false},
        {"values in a comment above the array", defines + "/* 0x00 */\n" + array, false},
        // The first value straddles the reader's first piece of the line (bytes 296 to 299).
        {"a value across the reader's piece of a long line",
         defines + QByteArray("static char icon_bits[] = {").leftJustified(296, ' ') + values(0, 18) + " };\n", false},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("icon.xbm");
        ASSERT_TRUE(cutpictures::write(path, c.text));
        ASSERT_FALSE(QImageReader(path).read().isNull());  // Qt's reader opens every one
        int32_t handle = 0;
        const int32_t errors = IG_load_file(path, handle);
        if (!c.opens) {
            EXPECT_EQ(errors, 1);
            if (errors == 0) IG_image_delete(handle);
            else EXPECT_EQ(firstErrorCode(), IGE_READ_FAILED);
            EXPECT_EQ(ImageCount(), 0);
            continue;
        }
        ASSERT_EQ(errors, 0);
        const QImage kit = kitPixels(handle);
        EXPECT_EQ(kit, reference.convertToFormat(kit.format()));
        IG_image_delete(handle);
    }
}
