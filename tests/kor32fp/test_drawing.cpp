// Chunk copies, whole-array copies and drawing of views into draw targets.
#include <gtest/gtest.h>

#include "drawtarget/drawtarget.h"
#include "fptest.h"

using drawtarget::Target;
using fptest::plane;

namespace {

// Expected colour of a grey level: drawtarget::rgb with the same level in all three channels, so
// grey(50) is what a plane value of 50 should draw as.
uint32_t grey(uint32_t g) { return drawtarget::rgb(g, g, g); }

// The view 4 x 3 holding 10 * y + x + 1.
VBArray<uint8_t> view4x3() {
    // Each value names its place: the tens digit is the row and the units digit is the column plus
    // one, so (2, 1) holds 13 and (3, 2) holds 24, which lets the chunk tests read window
    // positions straight from the expected bytes.
    auto v = plane<uint8_t>(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) v(x, y) = uint8_t(10 * y + x + 1);
    return v;
}

// Target rows as text of grey levels, for readable comparisons.
std::vector<std::vector<uint32_t>> pixels(const Target& t, int w, int h) {
    // Rows are indexed row first, so px[y][x] is target pixel (x, y) and a whole target compares
    // with one vector equality.
    std::vector<std::vector<uint32_t>> rows(h, std::vector<uint32_t>(w));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[y][x] = t.pixel(x, y);
    return rows;
}

}  // namespace

// The window is inclusive at both ends: columns -1 to 4 and rows 0 to 3 give 6 x 4, matching the
// chunk. Chunk (1, 0) takes view (0, 0) = 1, while column -1, column 4 and row 3 lie off the 4 x 3
// view and take the fill 32.
TEST(Chunk, WindowOverTheEdgeGetsTheFill) {
    auto v = view4x3();
    auto c = plane<uint8_t>(6, 4);
    ASSERT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), -1, 4, 0, 3, 32), 0);
    const std::vector<uint8_t> expected = {
        32, 1,  2,  3,  4,  32,  //
        32, 11, 12, 13, 14, 32,  //
        32, 21, 22, 23, 24, 32,  //
        32, 32, 32, 32, 32, 32,
    };
    EXPECT_EQ(c.vec(), expected);
}

// Columns 10 to 12 and rows -5 to -4 give a 3 x 2 window wholly off the view, so every place is
// fill. 0x120 does not fit a byte and lands as its low byte 0x20.
TEST(Chunk, WindowOutsideAndLowByteOfTheFill) {
    auto v = view4x3();
    auto c = plane<uint8_t>(3, 2);
    ASSERT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), 10, 12, -5, -4, 0x120), 0);
    EXPECT_EQ(c.vec(), std::vector<uint8_t>(6, 0x20));
}

// Columns 2 to 3 and rows 1 to 2 give a 2 x 2 window written into the top-left of a 4 x 3 chunk.
// (0, 0) gets view (2, 1) = 13 and (0, 1) gets view (2, 2) = 23, while the other eight places keep
// 99.
TEST(Chunk, PlacesBeyondTheWindowKeepTheirValues) {
    auto v = view4x3();
    auto c = plane<uint8_t>(4, 3);
    c.fill(99);
    ASSERT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), 2, 3, 1, 2, 0), 0);
    EXPECT_EQ(c.vec(), (std::vector<uint8_t>{13, 14, 99, 99, 23, 24, 99, 99, 99, 99, 99, 99}));
}

// A chunk must be at least as large as its window. The 6 x 4 and 5 x 5 windows do not fit 5 x 4,
// and the full int32 column range, whose width exceeds 32 bits, is refused with 3 as well.
TEST(Chunk, ChunkSmallerThanItsWindowIsRefused) {
    auto v = view4x3();
    auto c = plane<uint8_t>(5, 4);
    c.fill(7);
    EXPECT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), -1, 4, 0, 3, 32), 3);
    EXPECT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), 0, 4, 0, 4, 32), 3);
    EXPECT_EQ(saCopyChunk(v.ppsa(), c.ppsa(), INT32_MIN, INT32_MAX, 0, 0, 32), 3);
    // Every refusal leaves the chunk untouched.
    EXPECT_EQ(c.vec(), std::vector<uint8_t>(20, 7));
    auto shorts = plane<int16_t>(6, 4);
    // A chunk whose element size differs from the view, here Integer against Byte, is refused with
    // 2 instead of the shape code 3.
    EXPECT_EQ(saCopyChunk(v.ppsa(), shorts.ppsa(), 0, 1, 0, 1, 0), 2);
}

// The green and blue views are offset by 100 and 200, so each chunk shows which view it was cut
// from.
TEST(Chunk, ColourChunksFollowTheRedView) {
    auto r = view4x3(), g = view4x3(), b = view4x3();
    for (auto& x : g.vec()) x += 100;
    for (auto& x : b.vec()) x += 200;
    auto rc = plane<uint8_t>(2, 2), gc = plane<uint8_t>(2, 2), bc = plane<uint8_t>(2, 2);
    // Columns 3 to 4 and rows 2 to 3 make a 2 x 2 window of which only (3, 2) lies on the view. So
    // 24, 124 and 224 land in the first place of each chunk and the fill 5 in the other three.
    ASSERT_EQ(saCopyColorChunk(r.ppsa(), g.ppsa(), b.ppsa(), rc.ppsa(), gc.ppsa(), bc.ppsa(), 3, 4, 2, 3, 5), 0);
    EXPECT_EQ(rc.vec(), (std::vector<uint8_t>{24, 5, 5, 5}));
    EXPECT_EQ(gc.vec(), (std::vector<uint8_t>{124, 5, 5, 5}));
    EXPECT_EQ(bc.vec(), (std::vector<uint8_t>{224, 5, 5, 5}));

    // Each case below returns 3: the green and blue views must share the red view's 4 x 3 shape,
    // every chunk must hold the window, and a 3 x 2 window (columns 0 to 2) does not fit 2 x 2
    // chunks.
    auto wide = plane<uint8_t>(5, 3), small = plane<uint8_t>(1, 2);
    EXPECT_EQ(saCopyColorChunk(r.ppsa(), wide.ppsa(), b.ppsa(), rc.ppsa(), gc.ppsa(), bc.ppsa(), 0, 1, 0, 1, 0), 3);
    EXPECT_EQ(saCopyColorChunk(r.ppsa(), g.ppsa(), b.ppsa(), rc.ppsa(), gc.ppsa(), small.ppsa(), 0, 1, 0, 1, 0), 3);
    EXPECT_EQ(saCopyColorChunk(r.ppsa(), g.ppsa(), b.ppsa(), rc.ppsa(), gc.ppsa(), bc.ppsa(), 0, 2, 0, 1, 0), 3);
}

TEST(WholeCopies, ElementSizesAndShapes) {
    auto s = plane<int16_t>(3, 2);
    // -1000 * i runs down to -5000 and stays inside int16.
    for (int i = 0; i < 6; ++i) s.data()[i] = int16_t(-1000 * i);
    auto d = plane<int16_t>(3, 2);
    EXPECT_EQ(saCopyShort(s.ppsa(), d.ppsa()), 0);
    EXPECT_EQ(d.vec(), s.vec());
    auto l = plane<int32_t>(3, 2);
    auto tall = plane<int16_t>(3, 3);
    // Long planes handed to the Integer copy are refused with 2.
    EXPECT_EQ(saCopyShort(l.ppsa(), l.ppsa()), 2);
    // Whole copies need an equal shape: a 3 x 3 destination is larger than the 3 x 2 source and
    // still gets 3, unlike a chunk, which only has to be large enough.
    EXPECT_EQ(saCopyShort(s.ppsa(), tall.ppsa()), 3);
    l.fill(123456);
    auto l2 = plane<int32_t>(3, 2);
    EXPECT_EQ(saCopyLong(l.ppsa(), l2.ppsa()), 0);
    EXPECT_EQ(l2.vec(), l.vec());
    auto b = view4x3(), b2 = plane<uint8_t>(4, 3);
    EXPECT_EQ(saCopyByte(b.ppsa(), b2.ppsa()), 0);
    EXPECT_EQ(b2.vec(), b.vec());
}

TEST(DrawCCD, ZoomTwoDoublesEveryPixelRowZeroOnTop) {
    auto p = plane<uint8_t>(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p(x, y) = uint8_t(50 * y + 10 * x);
    Target t(12, 8);
    // The third argument is the vertical zoom and the fourth the horizontal one. At zoom 2 the 5 x
    // 3 plane covers 10 x 6 at the top-left, and target (x, y) shows source (x / 2, y / 2), e.g.
    // (3, 5) shows 50 * 2 + 10 * 1 = 110.
    ASSERT_EQ(saDrawCCD(t.handle(), p.ppsa(), 2, 2, 256), 0);
    auto px = pixels(t, 12, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x) {
            const uint32_t expected = (x < 10 && y < 6) ? grey(50 * (y / 2) + 10 * (x / 2)) : drawtarget::kWhite;
            EXPECT_EQ(px[y][x], expected) << x << "," << y;
        }
}

TEST(DrawCCD, UnevenZoomsStretchEachAxis) {
    auto p = plane<uint8_t>(2, 2, {10, 20, 30, 40});
    Target t(4, 5);
    // Vertical 2, horizontal 1.5: 3 x 4.
    ASSERT_EQ(saDrawCCD(t.handle(), p.ppsa(), 2, 1.5f, 256), 0);
    // Target column 0 shows source column 0, and columns 1 and 2 both show source column 1, while
    // each source row fills two target rows.
    EXPECT_EQ(pixels(t, 4, 5), (std::vector<std::vector<uint32_t>>{
                                   {grey(10), grey(20), grey(20), drawtarget::kWhite},
                                   {grey(10), grey(20), grey(20), drawtarget::kWhite},
                                   {grey(30), grey(40), grey(40), drawtarget::kWhite},
                                   {grey(30), grey(40), grey(40), drawtarget::kWhite},
                                   {drawtarget::kWhite, drawtarget::kWhite, drawtarget::kWhite, drawtarget::kWhite},
                               }));
}

TEST(DrawCCD, ShrinkResamplesBilinearly) {
    auto p = plane<uint8_t>(100, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) p(x, y) = uint8_t(2 * x);
    Target t(60, 110);
    // Horizontal 0.5 gives 50 columns over 100 rows, each value twice its source column.
    ASSERT_EQ(saDrawCCD(t.handle(), p.ppsa(), 1, 0.5f, 256), 0);
    EXPECT_EQ(t.pixel(0, 0), grey(2));   // source (1, 1)
    EXPECT_EQ(t.pixel(1, 0), grey(5));   // 4 * 0.06 + 6 * 0.94 = 5.88
    EXPECT_EQ(t.pixel(0, 99), grey(2));
    // Target column 49 samples source position 1 + 49 * 1.94 = 96.06, value 192.12, and the result
    // is truncated to 192.
    EXPECT_EQ(t.pixel(49, 50), grey(uint32_t(2 * (49 * 1.94f + 1))));
    EXPECT_EQ(t.pixel(50, 0), drawtarget::kWhite);  // 50 columns
    EXPECT_EQ(t.pixel(0, 100), drawtarget::kWhite); // 100 rows
    // The first and last column never contribute: a frame of 255 vanishes.
    auto framed = plane<uint8_t>(10, 10);
    framed.fill(255);
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 9; ++x) framed(x, y) = 7;
    // Zooms of 0.5 both ways turn the 10 x 10 plane into 5 x 5, and every drawn pixel shows 7, so
    // no sample mixes in the 255 border.
    ASSERT_EQ(saDrawCCD(t.handle(), framed.ppsa(), 0.5f, 0.5f, 256), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(t.pixel(x, y), grey(7)) << x << "," << y;
}

TEST(DrawCCD, ColourTableEntriesBeyondThePaletteShowEntryZero) {
    auto p = plane<uint8_t>(3, 1, {10, 15, 200});
    Target t(3, 1);
    // The last argument is the palette size. The values 10 and 15 are below 16 and show their own
    // grey level, while 200 is past it and shows grey(0); with 256 entries the same value shows
    // grey(200).
    ASSERT_EQ(saDrawCCD(t.handle(), p.ppsa(), 1, 1, 16), 0);
    EXPECT_EQ(t.pixel(0, 0), grey(10));
    EXPECT_EQ(t.pixel(1, 0), grey(15));
    EXPECT_EQ(t.pixel(2, 0), grey(0));
    ASSERT_EQ(saDrawCCD(t.handle(), p.ppsa(), 1, 1, 256), 0);
    EXPECT_EQ(t.pixel(2, 0), grey(200));
}

TEST(DrawCCD, RefusedGeometryAndHarmlessTargets) {
    auto p = plane<uint8_t>(3, 3), tiny = plane<uint8_t>(2, 5);
    p.fill(9);
    Target t(2, 2);
    // A palette of 257 entries is refused with 3.
    EXPECT_EQ(saDrawCCD(t.handle(), p.ppsa(), 1, 1, 257), 3);
    // A 2-column plane shrunk horizontally by 0.9 is refused, though it draws at zoom 1 below;
    // neither refusal touches the target.
    EXPECT_EQ(saDrawCCD(t.handle(), tiny.ppsa(), 1, 0.9f, 256), 3);
    EXPECT_EQ(t.pixel(0, 0), drawtarget::kWhite);
    EXPECT_EQ(saDrawCCD(t.handle(), tiny.ppsa(), 1, 1, 256), 0);
    auto shorts = plane<int16_t>(3, 3);
    // Integer planes are refused with 2.
    EXPECT_EQ(saDrawCCD(t.handle(), shorts.ppsa(), 1, 1, 256), 2);
    // Clipped to the target; an unknown target or an empty rectangle draws nothing.
    EXPECT_EQ(saDrawCCD(t.handle(), p.ppsa(), 1000, 1000, 256), 0);
    // A zoom of 1000 still draws the part that lies inside the 2 x 2 target, so (1, 1) shows 9.
    EXPECT_EQ(t.pixel(1, 1), grey(9));
    EXPECT_EQ(saDrawCCD(0, p.ppsa(), 1, 1, 256), 0);
    EXPECT_EQ(saDrawCCD(t.handle(), p.ppsa(), 0.1f, 0.1f, 256), 0);
    EXPECT_EQ(saDrawCCD(t.handle(), p.ppsa(), -1, -1, 256), 0);
    // The lock count is back to 0 after every call above, including refusals and calls that draw
    // nothing.
    EXPECT_EQ(p.psa()->cLocks, 0u);
}

TEST(DrawColor, ChannelsMakeTheDevicePixels) {
    auto r = plane<uint8_t>(2, 2), g = plane<uint8_t>(2, 2), b = plane<uint8_t>(2, 2);
    r.fill(255);
    g.fill(128);
    b.fill(0);
    b(1, 1) = 7;
    Target t(5, 5);
    // Zoom 2 makes the 2 x 2 channels cover 4 x 4. pixel() gives 0xRRGGBB, so red 255, green 128
    // and blue 0 read 0xFF8000, and blue 7 at source (1, 1) shows on target rows and columns 2 to
    // 3.
    ASSERT_EQ(saDrawColor(t.handle(), r.ppsa(), g.ppsa(), b.ppsa(), 2, 2), 0);
    EXPECT_EQ(t.pixel(0, 0), 0xFF8000u);
    EXPECT_EQ(t.pixel(3, 3), 0xFF8007u);
    EXPECT_EQ(t.pixel(2, 1), 0xFF8000u);
    // Column 4 lies past the 4 drawn columns and stays white.
    EXPECT_EQ(t.pixel(4, 0), drawtarget::kWhite);
    drawtarget::Pixels px(t.handle());
    ASSERT_TRUE(px);
    // Memory order of a pixel: blue, green, red, then the opaque byte.
    const auto* bytes = reinterpret_cast<const uint8_t*>(px.row(0));
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 128);
    EXPECT_EQ(bytes[2], 255);
}

TEST(DrawColor, ShrinkByTheStretchAndRefusedShapes) {
    auto r = plane<uint8_t>(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    Target t(3, 2);
    // Scaling by 0.5 both ways turns 4 x 2 into 2 x 1. Both drawn pixels come from the second
    // source row, where 6 and 8 are its second and fourth values.
    ASSERT_EQ(saDrawColor(t.handle(), r.ppsa(), r.ppsa(), r.ppsa(), 0.5f, 0.5f), 0);
    EXPECT_EQ(t.pixel(0, 0), grey(6));
    EXPECT_EQ(t.pixel(1, 0), grey(8));
    EXPECT_EQ(t.pixel(2, 0), drawtarget::kWhite);
    EXPECT_EQ(t.pixel(0, 1), drawtarget::kWhite);
    auto wide = plane<uint8_t>(5, 2);
    // A green channel with a different shape from red is refused with 3.
    EXPECT_EQ(saDrawColor(t.handle(), r.ppsa(), wide.ppsa(), r.ppsa(), 1, 1), 3);
}
