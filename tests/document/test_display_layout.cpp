// Window, chunk, centre and scroll-bar arithmetic of an image window, without
// a window: sizes in twips at 15 to a screen pixel.
#include <gtest/gtest.h>

#include "document/displaylayout.h"
#include "error/korerror.h"

using namespace DisplayLayout;

namespace {

// A 1024 x 768 client area; the window's frame takes 8 pixels across and 28
// down, and it stands 8 pixels from the left.
Frame screen1024() {
    Frame f;
    f.clientWidth = 1024 * 15;
    f.clientHeight = 768 * 15;
    f.formBorderAcross = 8 * 15;
    f.formBorderDown = 28 * 15;
    f.left = 8 * 15;
    return f;
}

Image image(int w, int h, float zoom = 1, float pw = 1, float ph = 1, int cx = 0, int cy = 0) {
    return {int16_t(w - 1), int16_t(h - 1), zoom, pw, ph, int16_t(cx), int16_t(cy)};
}

}  // namespace

TEST(DisplayLayout, LargeImageFillsTheClientAreaWithScrollBars) {
    const Frame f = screen1024();
    const Layout l = SizeDisplay(image(4000, 3000), f);
    EXPECT_TRUE(l.scrollBars);
    // The right edge at the client width - 252 plus the frame; 360 kept below.
    EXPECT_DOUBLE_EQ(f.left + l.width, f.clientWidth - 252 + f.formBorderAcross);
    EXPECT_DOUBLE_EQ(l.height, f.formBorderDown + f.clientHeight - 252 - 360);
    EXPECT_EQ(l.ChunkWidth, 999);   // 14988 / 60000 x 4000 = 999.2
    EXPECT_EQ(l.ChunkHeight, 727);  // 10908 / 45000 x 3000 = 727.2
    EXPECT_EQ(l.CenterX, 2000);     // 1999.5 up
    EXPECT_EQ(l.CenterY, 1500);
    EXPECT_EQ(l.h.min, 0);
    EXPECT_EQ(l.h.max, 3999);
    EXPECT_EQ(l.h.largeChange, 168);  // 999 / 6 + 1 = 167.5 to even
    EXPECT_EQ(l.h.smallChange, 32);   // 999 / 32 + 1 = 32.2
    EXPECT_EQ(l.h.value, 2000);
    EXPECT_EQ(l.v.max, 2999);
    EXPECT_EQ(l.v.largeChange, 122);
    EXPECT_EQ(l.v.smallChange, 24);
    EXPECT_EQ(l.v.value, 1500);
    // Bars 252 twips thick along the client's right and bottom edges, the corner between.
    const double sw = l.width - f.formBorderAcross, sh = l.height - f.formBorderDown;
    EXPECT_DOUBLE_EQ(l.vBar.left, sw - 252);
    EXPECT_DOUBLE_EQ(l.vBar.width, 252);
    EXPECT_DOUBLE_EQ(l.vBar.height, sh - 252);
    EXPECT_DOUBLE_EQ(l.hBar.top, sh - 252);
    EXPECT_DOUBLE_EQ(l.hBar.width, sw - 252);
    EXPECT_DOUBLE_EQ(l.filler.left, l.vBar.left);
    EXPECT_DOUBLE_EQ(l.filler.top, l.hBar.top);
    // The picture covers the client area, bars included.
    EXPECT_DOUBLE_EQ(l.pictureWidth, sw);
    EXPECT_DOUBLE_EQ(l.pictureHeight, sh);
    EXPECT_EQ(l.StartOffsetX, 1500);  // 2000 - 499.5 to even
    EXPECT_EQ(l.EndOffsetX, 2498);
    EXPECT_EQ(l.StartOffsetY, 1136);  // 1500 - 363.5 to even
    EXPECT_EQ(l.EndOffsetY, 1862);
}

TEST(DisplayLayout, ImageThatFitsGetsAWindowOfItsSize) {
    const Frame f = screen1024();
    const Layout l = SizeDisplay(image(64, 48), f);
    EXPECT_FALSE(l.scrollBars);
    EXPECT_DOUBLE_EQ(l.width, 64 * 15 + f.formBorderAcross);
    EXPECT_DOUBLE_EQ(l.height, 48 * 15 + f.formBorderDown);
    EXPECT_DOUBLE_EQ(l.pictureWidth, 64 * 15);
    EXPECT_EQ(l.ChunkWidth, 64);
    EXPECT_EQ(l.ChunkHeight, 48);
    EXPECT_EQ(l.CenterX, 32);  // 31.5 up
    EXPECT_EQ(l.StartOffsetX, 0);
    EXPECT_EQ(l.EndOffsetX, 63);
    EXPECT_EQ(l.StartOffsetY, 0);
    EXPECT_EQ(l.EndOffsetY, 47);
}

TEST(DisplayLayout, FitTestIsAtMostOnBothAxes) {
    Frame f = screen1024();
    f.panelWidth = 200 * 15;
    // Across: picture border + W + form border + 252 + panel <= client width.
    f.clientWidth = 100 * 15 + f.formBorderAcross + 252 + f.panelWidth;
    EXPECT_FALSE(SizeDisplay(image(100, 10), f).scrollBars);
    f.clientWidth -= 1;
    EXPECT_TRUE(SizeDisplay(image(100, 10), f).scrollBars);
    f = screen1024();
    f.clientHeight = 100 * 15 + f.formBorderDown + 252 + 360;
    EXPECT_FALSE(SizeDisplay(image(10, 100), f).scrollBars);
    f.clientHeight -= 1;
    EXPECT_TRUE(SizeDisplay(image(10, 100), f).scrollBars);
}

// Halves round up, so the chunk of an image that fits is the whole image
// whatever its sides.
TEST(DisplayLayout, ChunkOfAFittedImageIsTheWholeImage) {
    const Frame f = screen1024();
    struct Case {
        int w, h, cx, cy;
    };
    const Case cases[] = {{6, 8, 3, 4}, {8, 6, 4, 3}, {7, 5, 3, 2}, {1, 2, 0, 1}, {40, 30, 20, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const Layout l = SizeDisplay(image(c.w, c.h), f);
        EXPECT_EQ(l.CenterX, c.cx);
        EXPECT_EQ(l.CenterY, c.cy);
        EXPECT_EQ(l.StartOffsetX, 0);
        EXPECT_EQ(l.EndOffsetX, c.w - 1);
        EXPECT_EQ(l.StartOffsetY, 0);
        EXPECT_EQ(l.EndOffsetY, c.h - 1);
    }
}

TEST(DisplayLayout, NonSquarePixelsStretchTheLongerSide) {
    const Frame f = screen1024();
    Layout l = SizeDisplay(image(100, 80, 1, 9, 7.5f), f);
    EXPECT_FLOAT_EQ(l.AspectRatio, 1.2f);
    EXPECT_DOUBLE_EQ(l.width - f.formBorderAcross, 100 * 15 * 1.2);
    EXPECT_DOUBLE_EQ(l.height - f.formBorderDown, 80 * 15);
    l = SizeDisplay(image(100, 80, 2, 1, 2), f);  // taller than wide: stretched down
    EXPECT_DOUBLE_EQ(l.width - f.formBorderAcross, 100 * 15 * 2);
    EXPECT_DOUBLE_EQ(l.height - f.formBorderDown, 80 * 15 * 2 * 2);
    EXPECT_THROW(SizeDisplay(image(10, 10, 1, 1, 0), f), KorError);
}

TEST(DisplayLayout, FitToScreenClampsTheZoom) {
    const Frame f = screen1024();
    Layout l = SizeToFullScreen(image(10, 10, 1), f);
    EXPECT_FLOAT_EQ(l.Zoom, 16);
    EXPECT_FALSE(l.scrollBars);
    EXPECT_DOUBLE_EQ(l.width, f.formBorderAcross + 10 * 15 * 16);
    EXPECT_EQ(l.ChunkWidth, 10);
    EXPECT_EQ(l.CenterX, 5);  // 4.5 up
    l = SizeToFullScreen(image(30000, 30000, 1), f);
    EXPECT_FLOAT_EQ(l.Zoom, 0.1666f);
    // In between: the smaller of the two zooms, 120 twips kept below.
    l = SizeToFullScreen(image(2000, 1000, 3), f);
    const double across = (f.clientWidth - f.formBorderAcross - 252) / (2000 * 15.0);
    const double down = (f.clientHeight - f.formBorderDown - 252 - 120) / (1000 * 15.0);
    EXPECT_FLOAT_EQ(l.Zoom, float(std::min(across, down)));
    EXPECT_EQ(l.ChunkWidth, 2000);
    EXPECT_EQ(l.ChunkHeight, 1000);
}

TEST(DisplayLayout, ResizedWindowKeepsItsSizeAndCentre) {
    Frame f = screen1024();
    // Enlarged beyond a 64 x 48 image: no bars, the chunk exceeds the image.
    f.width = 2000 + f.formBorderAcross;
    f.height = 1000 + f.formBorderDown;
    Layout l = FitChunkToWindow(image(64, 48, 1, 1, 1, 32, 24), f);
    EXPECT_FALSE(l.scrollBars);
    EXPECT_DOUBLE_EQ(l.width, f.width);
    EXPECT_EQ(l.ChunkWidth, 133);  // 2000 / 960 x 64 = 133.3
    EXPECT_EQ(l.ChunkHeight, 67);  // 1000 / 720 x 48 = 66.7
    EXPECT_EQ(l.StartOffsetX, -34);  // 32 - 66.5 to even
    // Shrunk below it: bars at the centre it had, which stays.
    f.width = 480 + f.formBorderAcross;
    f.height = 360 + f.formBorderDown;
    l = FitChunkToWindow(image(64, 48, 1, 1, 1, 10, 7), f);
    EXPECT_TRUE(l.scrollBars);
    EXPECT_EQ(l.ChunkWidth, 32);
    EXPECT_EQ(l.ChunkHeight, 24);
    EXPECT_EQ(l.CenterX, 10);
    EXPECT_EQ(l.h.value, 10);
    EXPECT_EQ(l.v.value, 7);
    // Six twips of slack: a window a little short of the image still holds it.
    f.width = 960 - 5 + f.formBorderAcross;
    f.height = 720 + f.formBorderDown;
    EXPECT_FALSE(FitChunkToWindow(image(64, 48, 1, 1, 1, 32, 24), f).scrollBars);
    f.width = 960 - 6 + f.formBorderAcross;
    EXPECT_TRUE(FitChunkToWindow(image(64, 48, 1, 1, 1, 32, 24), f).scrollBars);
}
