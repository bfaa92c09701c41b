// Shift-rotate-scale transforms in place and bilinear resampling.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fptest.h"

using fptest::plane;

namespace {

// A plane whose every pixel differs: value 100 + 10 x + y.
VBArray<float> ramp(int w, int h) {
    // Because the value rises by 10 per column and by 1 per row, a bilinear sample of it at a
    // fractional point is that point's value too. For example, the source point (2, 0.5) gives 100
    // + 20 + 0.5 = 120.5, which is how the expected values below are worked out.
    auto p = plane(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p(x, y) = float(100 + 10 * x + y);
    return p;
}

// The fields are in the order fpGenericTransformImage takes them after the plane: centre, shift,
// angle in degrees, then the two scales.
struct Params {
    float cx, cy, shiftX, shiftY, angle, scaleX, scaleY;
};

// Returns the library's status unchanged, and the plane is transformed in place; 0 means success
// throughout these tests.
int32_t transform(VBArray<float>& p, Params k) {
    return fpGenericTransformImage(p.ppsa(), k.cx, k.cy, k.shiftX, k.shiftY, k.angle, k.scaleX, k.scaleY);
}

}  // namespace

TEST(Transform, IdentityLeavesEveryPixel) {
    // The outer rows and columns too, whatever the centre.
    for (Params k : {Params{0, 0, 0, 0, 0, 1, 1}, Params{4.5f, 3, 0, 0, 0, 1, 1}, Params{-17, 40, 0, 0, 0, 1, 1}}) {
        auto p = ramp(10, 8);
        const auto before = p;
        ASSERT_EQ(transform(p, k), 0);
        EXPECT_EQ(p.vec(), before.vec()) << k.cx << " " << k.cy;
    }
    auto r = ramp(10, 8), g = ramp(10, 8), b = ramp(10, 8);
    const auto before = r;
    ASSERT_EQ(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), b.ppsa(), 5, 4, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(b.vec(), before.vec());
    // The values near 255 show that a byte identity leaves bytes untouched at the top of their
    // range as well as the bottom.
    auto rb = plane<uint8_t>(4, 3, {0, 1, 2, 3, 250, 251, 252, 253, 9, 8, 7, 255});
    auto gb = rb, bb = rb;
    ASSERT_EQ(fpGenericTransformColorBytes(rb.ppsa(), gb.ppsa(), bb.ppsa(), 2, 1, 0, 0, 0, 1, 1), 0);
    EXPECT_EQ(gb.vec(), (std::vector<uint8_t>{0, 1, 2, 3, 250, 251, 252, 253, 9, 8, 7, 255}));
}

TEST(Transform, ShiftMovesContentAndClearsWhatComesIn) {
    auto p = ramp(10, 8);
    const auto in = p;
    // Shift 3 in x: pixel x reads source x - 3, so p(5, y) = in(2, y), and columns 0 to 2 have no
    // source and become 0.
    ASSERT_EQ(transform(p, {4, 4, 3, 0, 0, 1, 1}), 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(p(x, y), x >= 3 ? in(x - 3, y) : 0) << x << "," << y;

    // Half a pixel up: interpolated rows, and the last row's source falls outside.
    p = ramp(10, 8);
    // Shift -0.5 in y: pixel y reads source y + 0.5. p(2, 0) reads (2, 0.5) = 120.5, p(9, 6) reads
    // (9, 6.5) = 196.5, and p(2, 7) reads y 7.5, past the last row 7, so it is 0.
    ASSERT_EQ(transform(p, {4, 4, 0, -0.5f, 0, 1, 1}), 0);
    EXPECT_FLOAT_EQ(p(2, 0), 120.5f);
    EXPECT_FLOAT_EQ(p(9, 6), 196.5f);
    EXPECT_EQ(p(2, 7), 0);
}

TEST(Transform, ScaleAboutTheCentre) {
    auto p = ramp(21, 11);
    const auto in = p;
    // Scale 2 about (10, 5): pixel x reads 10 + (x - 10) / 2, so 10 + 2k reads 10 + k exactly and
    // 11 reads 10.5, the mean of two neighbours; row 5 is the centre row and reads itself.
    ASSERT_EQ(transform(p, {10, 5, 0, 0, 0, 2, 2}), 0);
    for (int k = -5; k <= 5; ++k) EXPECT_EQ(p(10 + 2 * k, 5), in(10 + k, 5)) << k;
    EXPECT_FLOAT_EQ(p(11, 5), (in(10, 5) + in(11, 5)) / 2);
}

TEST(Transform, ScalesAreLimited) {
    auto reference = [](float sx, float sy) {
        auto p = ramp(12, 9);
        // A fractional shift and a 10-degree turn make every scale leave its own mark on the
        // plane, so equal planes mean equal scales were used.
        EXPECT_EQ(transform(p, {6, 4, 0.3f, 0, 10, sx, sy}), 0);
        return p.vec();
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const auto smallest = reference(0.01f, 1);
    // A scale of 0, -4 or NaN gives exactly the plane of 0.01.
    EXPECT_EQ(reference(0, 1), smallest);
    EXPECT_EQ(reference(-4, 1), smallest);
    EXPECT_EQ(reference(NaN, 1), smallest);
    // 1000 gives the plane of 100 while 50 gives another, so large scales stop at a limit above 50
    // and no higher than 100.
    EXPECT_EQ(reference(1, 1000), reference(1, 100));
    EXPECT_NE(reference(1, 50), reference(1, 100));
}

TEST(Transform, QuarterTurn) {
    // The pixel 10 below the centre lands 10 to the right of it, but not
    // pixel-exactly: cos of 90 x 0.0174532 is 8.3e-6.
    auto p = ramp(25, 25);
    const auto in = p;
    ASSERT_EQ(transform(p, {12, 12, 0, 0, 90, 1, 1}), 0);
    // Pixel (22, 12) reads source x = 12 + 10 x 8.3e-6 and y of about 22. With in(13, 22) - in(12,
    // 22) = 10, the value is 242 plus about 8.3e-4, which is why it differs from in(12, 22) while
    // staying within 2e-5 of the estimate.
    const double expected = in(12, 22) + 10 * 8.3e-6 * (in(13, 22) - in(12, 22));
    EXPECT_NE(p(22, 12), in(12, 22));
    EXPECT_NEAR(p(22, 12), expected, 2e-5);
    // Here e = 0 and g = -10, so the source is about (22, 12 - 8.3e-5); the small y offset is
    // covered by the 1e-3 tolerance.
    EXPECT_NEAR(p(12, 2), in(22, 12), 1e-3);  // 10 to the right lands 10 above
}

TEST(Transform, ColourFormsMoveEveryPlaneAlike) {
    // A fractional shift, an odd angle and unequal scales keep this from passing by accident, and
    // the three planes hold different values so that no plane could stand in for another.
    const Params k{7.5f, 5, 1.25f, -0.5f, 21, 1.1f, 0.9f};
    VBArray<float> planes[3] = {ramp(16, 11), ramp(16, 11), ramp(16, 11)};
    for (float& v : planes[1].vec()) v = 3 * v - 50;
    for (float& v : planes[2].vec()) v = 1000 - v;
    VBArray<float> each[3] = {planes[0], planes[1], planes[2]};
    for (auto& p : each) ASSERT_EQ(transform(p, k), 0);
    ASSERT_EQ(fpGenericTransformColorImage(planes[0].ppsa(), planes[1].ppsa(), planes[2].ppsa(), k.cx, k.cy,
                                           k.shiftX, k.shiftY, k.angle, k.scaleX, k.scaleY),
              0);
    // The comparison is exact, so the colour form must do the same arithmetic for each plane as
    // three single-plane calls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(planes[i].vec(), each[i].vec()) << i;
}

TEST(Transform, BytesTruncate) {
    // Source 0.9 of a pixel to the right: 0.1 x 127 + 0.9 x 128 = 127.9.
    auto r = plane<uint8_t>(3, 1, {127, 128, 128}), g = plane<uint8_t>(3, 1, {0, 255, 0}), b = r;
    // Shift -0.9: pixel x reads x + 0.9, weighting its own column 0.1 and the next one 0.9.
    ASSERT_EQ(fpGenericTransformColorBytes(r.ppsa(), g.ppsa(), b.ppsa(), 0, 0, -0.9f, 0, 0, 1, 1), 0);
    EXPECT_EQ(r(0, 0), 127);
    // 229.5 and 25.5 both drop their fraction; rounding to nearest would give 128, 230 and 26.
    EXPECT_EQ(g(0, 0), 229);  // 0.9 x 255 = 229.5
    EXPECT_EQ(g(1, 0), 25);   // 0.1 x 255 = 25.5
    EXPECT_EQ(r(2, 0), 0);    // source past the last column
}

TEST(Transform, ChecksLeaveThePlanes) {
    auto r = ramp(6, 5), g = ramp(6, 5), shortB = ramp(6, 4);
    const auto before = r;
    // Planes of unequal size give 3.
    EXPECT_EQ(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), shortB.ppsa(), 0, 0, 1, 1, 0, 1, 1), 3);
    EXPECT_EQ(r.vec(), before.vec());
    auto bytes = plane<uint8_t>(6, 5);
    // A float plane mixed with a byte plane gives 2, from either the float or the byte entry
    // point.
    EXPECT_EQ(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), bytes.ppsa(), 0, 0, 1, 1, 0, 1, 1), 2);
    EXPECT_EQ(fpGenericTransformColorBytes(r.ppsa(), g.ppsa(), bytes.ppsa(), 0, 0, 1, 1, 0, 1, 1), 2);
    VBArray<float> vec(0, 9);
    // A one-dimensional vector gives 1.
    EXPECT_EQ(fpGenericTransformImage(vec.ppsa(), 0, 0, 1, 1, 0, 1, 1), 1);
}

TEST(Transform, WorkPlaneNotToBeHad) {
    // Descriptors claiming 2^32 - 1 pixels a side: no work plane that big exists.
    auto r = ramp(6, 5), g = ramp(6, 5), b = ramp(6, 5);
    const auto before = r;
    SAFEARRAY** pp[3] = {r.ppsa(), g.ppsa(), b.ppsa()};
    // Only the descriptors are changed; the 6 x 5 data behind them stays as it is.
    for (SAFEARRAY** p : pp) (*p)->rgsabound[0].cElements = (*p)->rgsabound[1].cElements = 0xFFFFFFFFu;
    EXPECT_EQ(fpGenericTransformColorImage(pp[0], pp[1], pp[2], 0, 0, 1, 1, 0, 1, 1), 7);
    EXPECT_EQ(fpGenericTransformImage(pp[0], 0, 0, 1, 1, 0, 1, 1), 7);
    EXPECT_EQ(r.vec(), before.vec());
    // A lock count of 0 means the failed calls leave no plane locked.
    for (SAFEARRAY** p : pp) EXPECT_EQ((*p)->cLocks, 0u);
}

TEST(Resample, InnerPartAtItsOwnSize) {
    auto src = ramp(10, 10), dst = plane(7, 7);
    const auto before = src;
    // With 10 source and 7 target pixels the step is (10 - 3) / 7 = 1 and sampling starts at 1, so
    // dst(x, y) is src(x + 1, y + 1) exactly.
    ASSERT_EQ(fpResample(src.ppsa(), dst.ppsa()), 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(dst(x, y), src(x + 1, y + 1)) << x << "," << y;
    EXPECT_EQ(src.vec(), before.vec());
}

TEST(Resample, HalfSteps) {
    auto src = ramp(13, 13), dst = plane(20, 20);
    // The step is (13 - 3) / 20 = 0.5: dst(3, 0) reads (2.5, 1), dst(4, 4) reads (3, 3), and
    // dst(19, 19) reads (10.5, 10.5).
    ASSERT_EQ(fpResample(src.ppsa(), dst.ppsa()), 0);
    EXPECT_FLOAT_EQ(dst(3, 0), (src(2, 1) + src(3, 1)) / 2);
    EXPECT_FLOAT_EQ(dst(0, 3), (src(1, 2) + src(1, 3)) / 2);
    EXPECT_EQ(dst(4, 4), src(3, 3));
    // The last sample stays short of the second-last source pixel.
    EXPECT_FLOAT_EQ(dst(19, 19), src(10, 10) + 0.5f * 10 + 0.5f * 1);
}

TEST(Resample, Checks) {
    auto dst = plane(4, 4);
    struct Row {
        int w, h, status;
    };
    // A 3 x 3 source gives a step of 0, so every target pixel is src(1, 1); a side below 3 gives 3
    // and leaves the target as filled.
    for (Row r : {Row{3, 3, 0}, Row{2, 9, 3}, Row{9, 2, 3}, Row{0, 0, 3}}) {
        auto src = ramp(r.w, r.h);
        dst.fill(-1);
        EXPECT_EQ(fpResample(src.ppsa(), dst.ppsa()), r.status) << r.w << "x" << r.h;
        if (r.status == 0) EXPECT_EQ(dst(3, 3), src(1, 1));
        else EXPECT_EQ(dst(0, 0), -1);
    }
    // Sizes never compared; element sizes are.
    auto src = ramp(5, 5), empty = plane(0, 0);
    // An empty target has nothing to write to and still returns 0.
    EXPECT_EQ(fpResample(src.ppsa(), empty.ppsa()), 0);
    auto bytes = plane<uint8_t>(4, 4);
    EXPECT_EQ(fpResample(src.ppsa(), bytes.ppsa()), 2);
}

TEST(Transform, TranslationsAreTheBilinearSumOfEveryPixelBitForBit) {
    // Shifts by fractions, as alignment makes them, with NaN, infinity, -0
    // and subnormals among the values: every pixel is the bilinear sum of its
    // four neighbours in double, term by term, with the weights of its
    // fractions.
    const int w = 53, h = 37;
    auto src = plane(w, h);
    uint32_t seed = 99;
    for (size_t i = 0; i < src.size(); ++i) {
        // A linear congruential step keeps the values the same on every run, and ordinary values
        // lie between -2000 and about 14384. A seed divisible by several of the moduli takes the
        // last special value assigned.
        seed = seed * 1664525u + 1013904223u;
        float v = float(seed >> 12) / 64.0f - 2000.0f;
        if (seed % 41 == 0) v = std::numeric_limits<float>::quiet_NaN();
        if (seed % 43 == 0) v = std::numeric_limits<float>::infinity();
        if (seed % 47 == 0) v = -0.0f;
        if (seed % 53 == 0) v = 1e-42f;
        src.data()[i] = v;
    }
    // The second centre lies far outside the plane, so cx + (x - cx - shift) is not exact in
    // double. The fourth shift of -60.5 moves every source point past column 52, so that plane
    // must come out all zeros.
    for (const Params k : {Params{26.4f, 18.7f, 1.26025391f, 0.0734863281f, 0, 1, 1},
                           Params{2998.49854f, 2001.91846f, -0.883056641f, 1.5904541f, 0, 1, 1},
                           Params{10, 5, 3, -2, 0, 1, 1}, Params{0, 0, -60.5f, 0.25f, 0, 1, 1}}) {
        std::vector<float> want(src.size());
        const double lastX = w - 1, lastY = h - 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The reference uses the same expression as the rotation, with cosine 1 and sine
                // 0, so its rounding matches a library that evaluates the general formula.
                const double e = double(x) - double(k.cx) - double(k.shiftX);
                const double g = double(y) - double(k.cy) - double(k.shiftY);
                const double sx = double(k.cx) + (e * 1.0 - g * 0.0);
                const double sy = double(k.cy) + (e * 0.0 + g * 1.0);
                float& out = want[size_t(y) * w + size_t(x)];
                // The test is written negated so that a NaN coordinate counts as outside; both
                // ends are inclusive, so a point exactly on the last row or column is sampled.
                if (!(sx >= 0 && sx <= lastX && sy >= 0 && sy <= lastY)) {
                    out = 0;
                    continue;
                }
                const int x0 = int(sx), y0 = int(sy);
                const double fx = sx - x0, fy = sy - y0;
                // At the last column x1 falls back to x0, so nothing past the edge is read. All
                // four terms are still added even when a weight is 0, so an infinite neighbour
                // makes the sum NaN.
                const int x1 = x0 + 1 < w ? x0 + 1 : x0, y1 = y0 + 1 < h ? y0 + 1 : y0;
                out = float((1 - fx) * (1 - fy) * double(src(x0, y0)) + fx * (1 - fy) * double(src(x1, y0)) +
                            (1 - fx) * fy * double(src(x0, y1)) + fx * fy * double(src(x1, y1)));
            }
        auto p = src;
        ASSERT_EQ(transform(p, k), 0);
        auto r = src, g = src, b = src;
        ASSERT_EQ(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), b.ppsa(), k.cx, k.cy, k.shiftX, k.shiftY, 0, 1, 1), 0);
        // A NaN is a NaN: which of two NaNs a sum passes on is the machine's.
        const auto same = [](float a, float b) {
            // NaNs match any NaN, and other values must match bit for bit, so -0 and +0 are told
            // apart.
            return (a != a && b != b) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
        };
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_TRUE(same(p.data()[i], want[i])) << k.shiftX << " " << i << ": " << p.data()[i] << " " << want[i];
            ASSERT_TRUE(same(b.data()[i], want[i])) << k.shiftX << " " << i << ": " << b.data()[i] << " " << want[i];
        }
    }
}

TEST(Transform, APlaneAfterAnotherOfItsSizeKeepsNothingOfIt) {
    // Large planes share their work plane from call to call: a plane moved
    // by whole pixels after another of its size is exactly its own values
    // moved, with zeros where it does not reach, in one plane and three.
    const int w = 1024, h = 700;  // 2.8 MB: a work plane kept between calls
    auto first = plane(w, h);
    for (size_t i = 0; i < first.size(); ++i) first.data()[i] = float(i % 9973) + 0.5f;
    auto second = plane(w, h);
    for (size_t i = 0; i < second.size(); ++i) second.data()[i] = float(i % 31);
    // The second round runs after calls of the same size, so anything left in a kept work plane
    // would show up here.
    for (int round = 0; round < 2; ++round) {
        auto a = first;
        ASSERT_EQ(transform(a, Params{0, 0, 5, 3, 0, 1, 1}), 0);
        auto b = second, g = second, r = second;
        ASSERT_EQ(transform(b, Params{0, 0, -40, -25, 0, 1, 1}), 0);
        // The blue plane here is the already shifted a, whose values are simply overwritten; only
        // r and g are checked.
        ASSERT_EQ(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), a.ppsa(), 0, 0, -40, -25, 0, 1, 1), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = x + 40, sy = y + 25;
                // Pixel x reads x + 40: x = 990 reads 1030, past 1023, and so must be 0.
                const float want = sx < w && sy < h ? second(sx, sy) : 0.0f;
                ASSERT_EQ(b(x, y), want) << round << " " << x << " " << y;
                ASSERT_EQ(r(x, y), want) << round << " " << x << " " << y;
                ASSERT_EQ(g(x, y), want) << round << " " << x << " " << y;
            }
    }
}
