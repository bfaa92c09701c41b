// The draw target table the drawing exports and the program share.
#include <gtest/gtest.h>

#include <thread>

#include "drawtarget/drawtarget.h"

using drawtarget::kWhite;

TEST(DrawTarget, NewTargetIsWhiteAndReadsOutsideAreWhite) {
    // kdtCreate returns 0 when it fails, so a nonzero handle means the target exists.
    const int32_t h = kdtCreate(3, 2);
    ASSERT_NE(h, 0);
    int32_t w = 0, ht = 0;
    EXPECT_EQ(kdtSize(h, &w, &ht), 0);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(ht, 2);
    EXPECT_EQ(kdtGetPixel(h, 2, 1), kWhite);
    EXPECT_EQ(kdtSetPixel(h, 2, 1, 0x123456), 0);
    EXPECT_EQ(kdtGetPixel(h, 2, 1), 0x123456u);
    // Reads one past each edge give white, and writes there return -1 without changing the target.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
        EXPECT_EQ(kdtGetPixel(h, x, y), kWhite);
        EXPECT_EQ(kdtSetPixel(h, x, y, 0), -1);
    }
    // Handle 0 names no target and reads as white.
    EXPECT_EQ(kdtGetPixel(0, 0, 0), kWhite);
    EXPECT_EQ(kdtDestroy(h), 0);
    // A second destroy of the same handle returns -1.
    EXPECT_EQ(kdtDestroy(h), -1);
    EXPECT_EQ(kdtGetPixel(h, 0, 0), kWhite);  // a destroyed target reads as white
}

TEST(DrawTarget, ResizeKeepsTheOverlap) {
    drawtarget::Target t(2, 2);
    ASSERT_TRUE(t.valid());
    t.fill(0x000000);
    t.setPixel(1, 1, 0xABCDEF);
    // Resizing keeps the pixels in the overlap of the old and new sizes: (0, 0) keeps the black
    // fill, the new column 2 is white and row 1 is dropped.
    ASSERT_TRUE(t.resize(3, 1));
    EXPECT_EQ(t.pixel(0, 0), 0u);
    EXPECT_EQ(t.pixel(2, 0), kWhite);
    EXPECT_EQ(t.pixel(1, 1), kWhite);
    ASSERT_TRUE(t.resize(2, 2));
    EXPECT_EQ(t.pixel(1, 1), kWhite);  // cut off by the smaller size
    // A negative side fails the resize, and kdtResize on handle 0 returns -1.
    EXPECT_FALSE(t.resize(-1, 5));
    EXPECT_EQ(kdtResize(0, 1, 1), -1);
}

TEST(DrawTarget, BadSidesAndEmptyTargets) {
    // A negative side or a side of 40000 gives handle 0, meaning no target.
    EXPECT_EQ(kdtCreate(-1, 5), 0);
    EXPECT_EQ(kdtCreate(5, 40000), 0);
    // A 0 x 0 target is still valid and can be held.
    drawtarget::Target empty(0, 0);
    ASSERT_TRUE(empty.valid());
    drawtarget::Pixels px(empty.handle());
    EXPECT_TRUE(px);  // held, with no pixels
    EXPECT_EQ(px.width(), 0);
}

TEST(DrawTarget, PixelsAreOpaqueRgb32AndHeldAgainstResize) {
    drawtarget::Target t(2, 1);
    t.setPixel(1, 0, drawtarget::rgb(1, 2, 3));
    std::thread other;
    {
        drawtarget::Pixels px(t.handle());
        ASSERT_TRUE(px);
        // Rows hold 32-bit pixels with 0xFF in the top byte: rgb(1, 2, 3) reads 0xFF010203 and
        // untouched white reads 0xFFFFFFFF.
        EXPECT_EQ(px.row(0)[1], 0xFF010203u);
        EXPECT_EQ(px.row(0)[0], 0xFFFFFFFFu);
        // Another thread's resize waits until the pixels are given back.
        other = std::thread([&] { t.resize(1, 1); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(px.width(), 2);
        EXPECT_EQ(px.row(0)[1], 0xFF010203u);
    }
    // The join comes after the holding block ends, since joining while px is held would wait on a
    // resize that waits on px.
    other.join();
    int32_t w = 0, h = 0;
    kdtSize(t.handle(), &w, &h);
    EXPECT_EQ(w, 1);
    // An unknown handle gives a Pixels that tests false.
    EXPECT_FALSE(drawtarget::Pixels(12345678));
}

TEST(DrawTarget, HandlesAreNotReusedAtOnce) {
    const int32_t a = kdtCreate(1, 1);
    kdtDestroy(a);
    const int32_t b = kdtCreate(1, 1);
    // A destroyed handle is not returned by the next create.
    EXPECT_NE(a, b);
    kdtDestroy(b);
}
