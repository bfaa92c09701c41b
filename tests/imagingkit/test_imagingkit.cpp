// The imaging kit's calls as its callers rely on them: area layout, error
// records, recognising files, the clipboard and a printed page.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstring>

#include "binder/binder.h"
#include "imagingkit/imagingkit.h"

using namespace ImagingKit;

namespace {

// Creates one QGuiApplication for the process on first use. argc and argv are static because Qt
// keeps references to them after construction. The clipboard, PDF and display tests call this
// first.
QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "test_imagingkit";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

// Reads error record 0, requires the read to succeed and the record to carry text, and returns its
// code.
int32_t lastCode() {
    QString text;
    int32_t line = -1, code = 0, v1 = -1, v2 = -1;
    EXPECT_EQ(IG_error_get(0, text, line, code, v1, v2), 0);
    EXPECT_FALSE(text.isEmpty());
    return code;
}

// A 3 x 2 kit image whose pixel (x, y) is blue x, green y, red 200.
int32_t smallImage() {
    // The rectangle {0, 0, 2, 1} is inclusive: columns 0 to 2 and rows 0 to 1, so 3 x 2 x 3 = 18
    // bytes in blue, green, red order from the top row.
    int32_t h = 0;
    EXPECT_EQ(IG_image_create_DIB_ex(3, 2, 24, 0, 0, h), 0);
    std::vector<uint8_t> bgr;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) bgr.insert(bgr.end(), {uint8_t(x), uint8_t(y), 200});
    EXPECT_EQ(IG_DIB_area_set(h, {0, 0, 2, 1}, bgr.data(), bgr.size(), IG_DIB_AREA_DIB), 0);
    return h;
}

}  // namespace

TEST(ImagingKit, AreasRoundTripAsBlueGreenRedFromTheTopRow) {
    int32_t h = smallImage();
    QTemporaryDir dir;
    const QString png = dir.filePath("a.png");
    ASSERT_EQ(IG_save_file(h, png, 0), 0);
    QImage saved(png);
    // Pixel (2, 1) was stored as blue 2, green 1, red 200, so Qt reports it as qRgb(200, 1, 2).
    EXPECT_EQ(saved.pixel(2, 1), qRgb(200, 1, 2));
    int32_t loaded = 0, w = 0, ht = 0, bits = 0;
    ASSERT_EQ(IG_load_file(png, loaded), 0);
    EXPECT_EQ(IG_image_is_valid(loaded), 1);
    ASSERT_EQ(IG_image_dimensions_get(loaded, w, ht, bits), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(ht, 2);
    EXPECT_EQ(bits, 24);
    std::vector<uint8_t> part(6);
    // Row 1, columns 1 and 2: two pixels of 3 bytes each, (1, 1, 200) then (2, 1, 200).
    ASSERT_EQ(IG_DIB_area_get(loaded, {1, 1, 2, 1}, part.data(), part.size(), IG_DIB_AREA_DIB), 0);
    EXPECT_EQ(part, (std::vector<uint8_t>{1, 1, 200, 2, 1, 200}));
    EXPECT_EQ(IG_image_delete(h), 0);
    EXPECT_EQ(IG_image_delete(loaded), 0);
    // A count of zero after both deletes shows no image handle is left behind.
    EXPECT_EQ(ImageCount(), 0);
}

TEST(ImagingKit, ErrorsAreCountedAndRecordedNotOverrun) {
    EXPECT_EQ(IG_image_is_valid(12345), 0);
    // Deleting an unknown handle returns 1, the number of errors, and records IGE_INVALID_IMAGE.
    EXPECT_EQ(IG_image_delete(12345), 1);
    EXPECT_EQ(lastCode(), IGE_INVALID_IMAGE);
    int32_t h = smallImage();
    uint8_t small[5] = {7, 7, 7, 7, 7};
    // The 3 x 2 area needs 18 bytes but only 5 are offered. The call is refused before writing, so
    // small[0] keeps its 7.
    EXPECT_EQ(IG_DIB_area_get(h, {0, 0, 2, 1}, small, sizeof small, IG_DIB_AREA_DIB), 1);
    EXPECT_EQ(lastCode(), IGE_INVALID_ARGUMENT);
    EXPECT_EQ(small[0], 7);
    // A right edge of 3 is past the last column, 2, so the call is refused even with room for 100
    // bytes.
    EXPECT_EQ(IG_DIB_area_get(h, {0, 0, 3, 1}, small, 100, IG_DIB_AREA_DIB), 1);  // past the right edge
    EXPECT_EQ(IG_error_check(), 1);
    int32_t other = 0;
    EXPECT_EQ(IG_image_create_DIB_ex(3, 2, 8, 0, 0, other), 1);
    EXPECT_EQ(IG_load_file("/nonexistent/x.png", other), 1);
    EXPECT_EQ(lastCode(), IGE_FILE_CANT_BE_OPENED);
    QTemporaryDir dir;
    EXPECT_EQ(IG_save_file(h, dir.filePath("x.pcx"), 0), 1);
    EXPECT_EQ(lastCode(), IGE_FORMAT_NOT_SUPPORTED);
    EXPECT_EQ(IG_save_file(h, dir.filePath("missing/x.bmp"), 0), 1);
    EXPECT_EQ(lastCode(), IGE_FILE_CANT_BE_OPENED);
    QString text;
    int32_t line, code, v1, v2;
    // After all the failures above there is still no record 1, so the records do not pile up from
    // one failing call to the next.
    EXPECT_EQ(IG_error_get(1, text, line, code, v1, v2), 1);  // only one record
    IG_image_delete(h);
}

TEST(ImagingKit, InfoRecognisesWithoutDecoding) {
    QTemporaryDir dir;
    QImage img(40, 25, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath("i.jpg")));
    int32_t format = 0, compression = -1;
    BitmapInfoHeader header;
    ASSERT_EQ(IG_info_get(dir.filePath("i.jpg"), format, compression, header), 0);
    EXPECT_GT(format, 0);
    EXPECT_EQ(header.biWidth, 40);
    EXPECT_EQ(header.biHeight, 25);
    // A file named .bmp that holds text is refused, so the suffix alone does not make it a
    // picture.
    QFile text(dir.filePath("t.bmp"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    EXPECT_EQ(IG_info_get(dir.filePath("t.bmp"), format, compression, header), 1);
}

TEST(ImagingKit, ClipboardHoldsTheImage) {
    app();
    int32_t h = smallImage();
    // The area {0, 0, 2, 1} is the whole image. Pixel (1, 1) was stored as blue 1, green 1, red
    // 200.
    ASSERT_EQ(IG_clipboard_copy(h, {0, 0, 2, 1}), 0);
    QImage clip = QGuiApplication::clipboard()->image();
    ASSERT_EQ(clip.size(), QSize(3, 2));
    EXPECT_EQ(clip.pixel(1, 1), qRgb(200, 1, 1));
    IG_image_delete(h);
}

TEST(ImagingKit, PrintsAPage) {
    app();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("page.pdf");
    int32_t h = smallImage();
    {
        QPdfWriter writer(pdf);
        EXPECT_EQ(IG_print_page(h, &writer, 0, 1, 1), 0);
    }
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // "/Image" in the file shows the image was placed on the page.
    EXPECT_TRUE(bytes.contains("/Image"));
    int32_t xn, xd, yn, yd, unit;
    EXPECT_EQ(IG_image_resolution_get(h, xn, xd, yn, yd, unit), 0);
    EXPECT_EQ(unit, 2);
    IG_image_delete(h);
}

namespace {
// Each names a function of libkordraw.so with its signature. The display test uses them to make a
// draw target, read its pixels and destroy it.
binder::Export<int32_t(int32_t, int32_t)> kdtCreate{"libkordraw.so", "kdtCreate"};
binder::Export<int32_t(int32_t)> kdtDestroy{"libkordraw.so", "kdtDestroy"};
binder::Export<uint32_t(int32_t, int32_t, int32_t)> kdtGetPixel{"libkordraw.so", "kdtGetPixel"};
}  // namespace

TEST(ImagingKit, DibIsPackedBottomUpWithPaddedRowsAndAGreyTable) {
    app();
    const int32_t colour = smallImage();
    const void* p = nullptr;
    ASSERT_EQ(IG_image_DIB_pntr_get(colour, p), 0);
    const auto* b = static_cast<const uint8_t*>(p);
    BitmapInfoHeader hdr;
    // The header is copied out rather than read through a cast, since the buffer is not known to
    // be aligned for BitmapInfoHeader.
    std::memcpy(&hdr, b, sizeof hdr);
    EXPECT_EQ(hdr.biSize, 40u);
    EXPECT_EQ(hdr.biWidth, 3);
    EXPECT_EQ(hdr.biHeight, 2);
    EXPECT_EQ(hdr.biBitCount, 24);
    EXPECT_EQ(hdr.biSizeImage, 24u);  // rows of 9 bytes padded to 12
    // Bottom row (y = 1) first.
    EXPECT_EQ(std::vector<uint8_t>(b + 40, b + 64), (std::vector<uint8_t>{0, 1, 200, 1, 1, 200, 2, 1, 200, 0, 0, 0,
                                                                           0, 0, 200, 1, 0, 200, 2, 0, 200, 0, 0, 0}));

    QTemporaryDir dir;
    QImage grey(5, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x) grey.scanLine(y)[x] = uint8_t(10 * x + y);
    ASSERT_TRUE(grey.save(dir.filePath("g.png")));
    int32_t g = 0;
    ASSERT_EQ(IG_load_file(dir.filePath("g.png"), g), 0);
    ASSERT_EQ(IG_image_DIB_pntr_get(g, p), 0);
    b = static_cast<const uint8_t*>(p);
    std::memcpy(&hdr, b, sizeof hdr);
    EXPECT_EQ(hdr.biBitCount, 8);
    EXPECT_EQ(hdr.biClrUsed, 256u);
    // Grey table entry i is (i, i, i, 0), shown here at entry 77.
    EXPECT_EQ(std::vector<uint8_t>(b + 40 + 4 * 77, b + 44 + 4 * 77), (std::vector<uint8_t>{77, 77, 77, 0}));
    // The pixels follow the 40-byte header and the 1024-byte table. Rows of 5 bytes are padded to
    // 8, bottom row first, so y = 1 (1, 11, 21, 31, 41) comes first.
    const uint8_t* rows = b + 40 + 1024;
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 16),
              (std::vector<uint8_t>{1, 11, 21, 31, 41, 0, 0, 0, 0, 10, 20, 30, 40, 0, 0, 0}));
    EXPECT_NE(IG_image_DIB_pntr_get(12345, p), 0);
    IG_image_delete(g);
    IG_image_delete(colour);
}

TEST(ImagingKit, DisplaysIntoADrawTargetAtFullSizeOrTheDeviceRectangle) {
    app();
    const int32_t h = smallImage();
    const int32_t target = kdtCreate(8, 6);
    ASSERT_NE(target, 0);
    ASSERT_EQ(IG_display_image(h, target), 0);
    // With no device rectangle the image is drawn at full size from (0, 0). Pixel (2, 1) holds
    // blue 2, green 1, red 200.
    EXPECT_EQ(kdtGetPixel(target, 2, 1), 0xC80102u);  // red 200, green 1, blue 2
    EXPECT_EQ(kdtGetPixel(target, 3, 0), 0xFFFFFFu);  // beyond the image: untouched
    // Doubled into the rectangle (4, 2)-(9, 5), clipped at the target's right edge.
    ASSERT_EQ(IG_device_rect_set(h, {4, 2, 9, 5}), 0);
    ASSERT_EQ(IG_display_image(h, target), 0);
    // The 6 x 4 rectangle doubles the 3 x 2 image. Target (4, 2) shows image (0, 0), and target
    // (7, 5) shows image ((7-4)/2, (5-2)/2) = (1, 1). Columns 8 and 9 fall off the 8-wide target.
    EXPECT_EQ(kdtGetPixel(target, 4, 2), 0xC80000u);
    EXPECT_EQ(kdtGetPixel(target, 7, 5), 0xC80101u);
    EXPECT_NE(IG_display_image(h, 0), 0);
    EXPECT_NE(IG_display_image(99999, target), 0);
    // A rectangle whose left, 3, lies past its right, 2, is refused.
    EXPECT_NE(IG_device_rect_set(h, {3, 0, 2, 1}), 0);
    kdtDestroy(target);
    IG_image_delete(h);
}
