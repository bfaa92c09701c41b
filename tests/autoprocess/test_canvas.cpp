// Canvas operations on staged planes: where floating places the image, what
// a crop keeps, the square-pixel resampling's sizes, placement and pixel
// sizes, and the refusals with the image unchanged.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "autoprocess/canvas.h"
#include "fileio/documenttypes.h"
#include "error/korerror.h"
#include "ui/scriptedui.h"

namespace {

using namespace MultiProc;

// A w x h image whose pixel (x, y) holds f(x, y).
template <typename F>
CCDImageRecord image(int w, int h, F f) {
    // The plane gets bounds 0..w-1 and 0..h-1, so count(1) is w and count(2) is h, as expectSize
    // later checks.
    CCDImageRecord r;
    r.FPDImage.redim2(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) r.FPDImage(x, y) = f(x, y);
    // The size fields are set to match the plane, so the canvas calls start from a consistent
    // geometry.
    r.ImageWidth = int16_t(w), r.ImageHeight = int16_t(h), r.Xmax = int16_t(w - 1), r.Ymax = int16_t(h - 1);
    // A grey frame type, so Crop leaves any hue and saturation planes alone, as the grey case
    // below relies on.
    r.ImageType = itImageFrame;
    return r;
}
// Each pixel gets its own value for images up to 100 wide: (2, 3) gives 1 + 2 + 300 = 303. Every
// value is at least 1, so none equals the fills -1, 0.5 or 0 used below.
float numbered(int x, int y) { return float(1 + x + 100 * y); }

// Checks that the header fields and the plane's counts agree with each other and with the expected
// size.
void expectSize(const CCDImageRecord& r, int w, int h) {
    EXPECT_EQ(r.ImageWidth, w);
    EXPECT_EQ(r.ImageHeight, h);
    EXPECT_EQ(r.Xmax, w - 1);
    EXPECT_EQ(r.Ymax, h - 1);
    EXPECT_EQ(int(r.FPDImage.count(1)), w);
    EXPECT_EQ(int(r.FPDImage.count(2)), h);
}

// Every canvas pixel: the image's pixel at (x - dx, y - dy) where it lies,
// Fill elsewhere.
void expectPlaced(const CCDImageRecord& r, int w, int h, int dx, int dy, float fill) {
    // The loops run to Xmax and Ymax, so a wrong header shows up here as wrong placement; call
    // expectSize first.
    for (int y = 0; y <= r.Ymax; ++y)
        for (int x = 0; x <= r.Xmax; ++x) {
            const bool in = x >= dx && x < dx + w && y >= dy && y < dy + h;
            // Any pixel in the w x h block at (dx, dy) must be the source pixel shifted back; any
            // other pixel must equal fill exactly.
            ASSERT_EQ(r.FPDImage(x, y), in ? numbered(x - dx, y - dy) : fill) << x << "," << y;
        }
}

TEST(Canvas, FloatingPlacesTheImageByHalfSizes) {
    struct Case {
        int side, canvas, offset;
    };
    // The offsets are canvas/2 - side/2 in whole numbers: 11/2 - 4/2 = 5 - 2 = 3, 10/2 - 4/2 = 3,
    // 10/2 - 5/2 = 5 - 2 = 3, and 5/2 - 5/2 = 0 when the canvas equals the image.
    for (const Case& c : {Case{4, 11, 3}, Case{4, 10, 3}, Case{5, 10, 3}, Case{5, 5, 0}}) {
        CCDImageRecord r = image(c.side, c.side, numbered);
        FloatCenter(r, int16_t(c.canvas), int16_t(c.canvas), -1.0f);
        expectSize(r, c.canvas, c.canvas);
        expectPlaced(r, c.side, c.side, c.offset, c.offset, -1.0f);
    }
    CCDImageRecord r = image(7, 3, numbered);
    // FloatTopLeft puts the 7 x 3 image at (0, 0) and fills the rest of the 14 x 6 canvas with
    // 0.5.
    FloatTopLeft(r, 14, 6, 0.5f);
    expectSize(r, 14, 6);
    expectPlaced(r, 7, 3, 0, 0, 0.5f);
}

TEST(Canvas, AnImageThatDoesNotFitIsKeptWithTheError) {
    ScriptedUi ui;
    struct Case {
        const char* title;
        int w, h, nw, nh;
        bool centred;
    };
    // In each case one side is too small (4 < 5, 3 < 4, 5 < 6) or zero. The error is shown through
    // the UI rather than thrown, and the image keeps its size and pixels.
    for (const Case& c : {Case{"FloatCenter", 5, 5, 4, 9, true}, Case{"FloatCenter", 5, 4, 9, 3, true},
                          Case{"FloatTopLeft", 6, 6, 5, 12, false}, Case{"FloatTopLeft", 6, 6, 0, 12, false}}) {
        ui.calls.clear();
        CCDImageRecord r = image(c.w, c.h, numbered);
        const std::vector<float> before = r.FPDImage.vec();
        if (c.centred)
            FloatCenter(r, int16_t(c.nw), int16_t(c.nh), 0);
        else
            FloatTopLeft(r, int16_t(c.nw), int16_t(c.nh), 0);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, QString("KOR for Windows: ") + c.title);
        EXPECT_EQ(ui.messages()[0].text, "Error number 9 occurred.Subscript out of range");
        EXPECT_EQ(r.FPDImage.vec(), before);
        expectSize(r, c.w, c.h);
    }
}

TEST(Canvas, CropKeepsTheRectangleInEitherCornerOrder) {
    ScriptedUi ui;
    CCDImageRecord one = image(6, 5, numbered);
    // Equal corners keep a single pixel: (2, 3), whose value is 303.
    Crop(one, 2, 3, 2, 3);
    expectSize(one, 1, 1);
    EXPECT_EQ(one.FPDImage(0, 0), numbered(2, 3));

    // The corners are given in both orders. Each gives columns 1..4 and rows 2..3, so the result
    // is 4 x 2.
    for (auto [x1, y1, x2, y2] : {std::array{1, 2, 4, 3}, std::array{4, 3, 1, 2}}) {
        CCDImageRecord r = image(6, 5, numbered);
        r.ImageType = itColor;
        // A colour image crops its hue and saturation planes along with FPDImage.
        r.HueImage = r.FPDImage, r.SatImage = r.FPDImage;
        Crop(r, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
        expectSize(r, 4, 2);
        for (const VBArray<float>* p : {&r.FPDImage, &r.HueImage, &r.SatImage}) {
            EXPECT_EQ((*p)(0, 0), numbered(1, 2));
            EXPECT_EQ((*p)(3, 1), numbered(4, 3));
        }
    }
    // A grey image keeps hue and saturation planes as they are.
    CCDImageRecord grey = image(6, 5, numbered);
    grey.HueImage = grey.FPDImage;
    Crop(grey, 0, 0, 1, 1);
    // The grey image's hue plane keeps its full width of 6 after a 2 x 2 crop.
    EXPECT_EQ(grey.HueImage.count(1), 6u);
    EXPECT_TRUE(ui.messages().empty());

    // Reaching outside: the error, the image unchanged.
    for (auto [x1, y1, x2, y2] : {std::array{0, 0, 6, 4}, std::array{-1, 0, 3, 3}, std::array{0, 2, 5, 5}}) {
        ui.calls.clear();
        CCDImageRecord r = image(6, 5, numbered);
        Crop(r, int16_t(x1), int16_t(y1), int16_t(x2), int16_t(y2));
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: Crop");
        EXPECT_EQ(ui.messages()[0].text, "Error number 9 occurred.Subscript out of range");
        expectSize(r, 6, 5);
        // The far corner pixel is still in place, so the image was not cropped.
        EXPECT_EQ(r.FPDImage(5, 4), numbered(5, 4));
    }
}

TEST(Canvas, SquarePixelsWithSquarePixelsKeepsSizeAndPlace) {
    CCDImageRecord r = image(8, 6, numbered);
    // AstrometrySet starts true so the test can see SquarePixels clear it, even though the pixels
    // are already square.
    r.PixelWidth = r.PixelHeight = 5, r.AspectRatio = 1, r.AstrometrySet = true;
    SquarePixels(r);
    expectSize(r, 8, 6);
    // The transform's border rule clears the square's outer pixels; inside,
    // the image is where it was.
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) EXPECT_EQ(r.FPDImage(x, y), numbered(x, y)) << x << "," << y;
    EXPECT_EQ(r.PixelWidth, 5.0f);
    EXPECT_EQ(r.AspectRatio, 1.0f);
    EXPECT_FALSE(r.AstrometrySet);
}

TEST(Canvas, SquarePixelsStretchesTheAxisOfTheLargerPixels) {
    // 9 x 6 um: 1001 x 800 becomes CInt(1501.5) = 1502 wide; the rows are
    // rows 351..1150 of the 1502 square, so row y stays row y.
    CCDImageRecord wide = image(1001, 800, [](int x, int y) { return float(x + 1000 * y); });
    wide.PixelWidth = 9, wide.PixelHeight = 6, wide.AspectRatio = 1.5f;
    SquarePixels(wide);
    expectSize(wide, 1502, 800);
    EXPECT_EQ(wide.PixelWidth, 6.0f);
    EXPECT_EQ(wide.PixelHeight, 6.0f);
    EXPECT_EQ(wide.AspectRatio, 1.0f);
    // Column 751 is the square's centre, image column 500; column 1 is
    // image column 0 and 1501 image column 1000.
    for (int y : {0, 1, 400, 799}) {
        EXPECT_NEAR(wide.FPDImage(751, y), 500.0f + 1000 * y, 0.1) << y;
        EXPECT_NEAR(wide.FPDImage(1, y), 1000.0f * y, 0.1) << y;
    }
    // Column 752 is one output pixel, or 1/1.5 image column, past column 500. The interpolated
    // value in row 10 is 500 + 0.667 + 10000.
    EXPECT_NEAR(wide.FPDImage(752, 10), 500.0f + 1.0f / 1.5f + 10000, 0.1);

    // Aspect 0.5: 100 x 200 becomes 100 x 400, columns 150..249 of the square.
    CCDImageRecord tall = image(100, 200, [](int x, int y) { return float(x + 1000 * y); });
    tall.PixelWidth = 3, tall.PixelHeight = 6, tall.AspectRatio = 0.5f;
    SquarePixels(tall);
    expectSize(tall, 100, 400);
    for (int x : {0, 1, 50, 99}) EXPECT_NEAR(tall.FPDImage(x, 200), float(x + 100000), 0.1) << x;
    // Output row 201 is image row 100.5, so the value falls halfway between rows 100 and 101: 30 +
    // 100500.
    EXPECT_NEAR(tall.FPDImage(30, 201), float(30 + 100500), 0.1);
    EXPECT_EQ(tall.PixelWidth, 3.0f);
    EXPECT_EQ(tall.PixelHeight, 3.0f);
}

TEST(Canvas, SquarePixelsRefusesTooLargeAndBrokenGeometry) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // CInt(100 x 327.61) = 32761: nothing changes.
    CCDImageRecord big = image(100, 10, numbered);
    big.PixelWidth = 327.61f, big.PixelHeight = 1, big.AspectRatio = 327.61f, big.AstrometrySet = true;
    const std::vector<float> before = big.FPDImage.vec();
    SquarePixels(big);
    expectSize(big, 100, 10);
    EXPECT_EQ(big.FPDImage.vec(), before);
    EXPECT_EQ(big.PixelWidth, 327.61f);
    EXPECT_EQ(big.AspectRatio, 327.61f);
    EXPECT_TRUE(big.AstrometrySet);

    struct Case {
        float width, height, aspect;
        int number;
    };
    // A zero aspect raises number 11. A NaN aspect, a zero width or a NaN height raises number 6.
    // Each case leaves the size and the corner pixel as they were.
    for (const Case& c : {Case{6, 6, 0, 11}, Case{6, 6, nan, 6}, Case{0, 6, 1, 6}, Case{6, nan, 1, 6}}) {
        CCDImageRecord r = image(10, 8, numbered);
        r.PixelWidth = c.width, r.PixelHeight = c.height, r.AspectRatio = c.aspect;
        try {
            SquarePixels(r);
            ADD_FAILURE() << "no error for " << c.width << " " << c.height << " " << c.aspect;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
        expectSize(r, 10, 8);
        EXPECT_EQ(r.FPDImage(9, 7), numbered(9, 7));
    }
}

}  // namespace
