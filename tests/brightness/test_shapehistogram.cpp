// The histogram shaping engine: the shapes' end cases, the parameters written
// back, the end bins, hand-worked equalisation of a few pixels, and the
// advisory and division faults that leave the plane unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "document/shapehistogram.h"
#include "error/korerror.h"
#include "planefixture.h"
#include "ui/scriptedui.h"

using BrightnessOps::ShapeHistogram;

namespace {

// Infinity is used as a pixel value both above the input window and below it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The plane spans columns 0..w-1 and rows 0..h-1. A fixed seed makes every call with the same
// arguments give the same plane, so both passes of GaussianPeakFollowsTheSkew shape identical
// inputs.
VBArray<float> uniformPlane(int w, int h, float lo, float hi, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    VBArray<float> p(0, w - 1, 0, h - 1);
    for (float& v : p.vec()) v = d(gen);
    return p;
}

// Output histogram in `buckets` equal parts of 0..1.
std::vector<int> buckets(const VBArray<float>& p, int n) {
    std::vector<int> b(size_t(n), 0);
    // Each value is scaled by n and truncated. The min sends 1.0 and above into the last bucket:
    // with n = 10, v = 1.0 gives 10, which is held at 9.
    for (float v : p.vec()) ++b[size_t(std::min(n - 1, int(v * float(n))))];
    return b;
}

// The ASSERT inside the loops returns from the whole test at the first shape that fails. The shape
// number in its message tells which one it was.
TEST(ShapeHistogram, OneValueInsideTheWindowGoesToOutputMaxForEveryShape) {
    for (float outMax : {65535.0f, 1000.0f}) {
        for (int32_t hist = 2; hist <= 11; ++hist) {
            VBArray<float> p = filled(4, 3, 500);
            float p1 = 4, p2 = 1, p3 = 0;
            ShapeHistogram(p, 0, 1000, 0, outMax, hist, false, false, p1, p2, p3);
            for (float v : p.vec()) ASSERT_EQ(v, outMax) << "shape " << hist;
        }
    }
}

// Window 0..1000 onto 10..20. The value equal to the maximum, one above it and infinity all end at
// the output minimum 10.
TEST(ShapeHistogram, PixelsAtOrAboveInputMaxGoToOutputMin) {
    VBArray<float> p = row({1000, 1000, 4000, kInf});
    float p1 = 4, p2 = 1, p3 = 0;
    ShapeHistogram(p, 0, 1000, 10, 20, 2, false, false, p1, p2, p3);
    for (float v : p.vec()) EXPECT_EQ(v, 10);
}

// Seven pixels, window 0..1 onto 0..1,000,000 (one output unit per index).
// Running counts: bin 0 holds 2 (NaN, -inf), bin 250,000 reaches 3, bin
// 750,000 reaches 4 and bin 1,000,000 (1, 1e30, inf) 7. The flat target's
// running sum is 7 (j + 1) / 1,000,001, so the matched indices are the
// first j where it reaches 2, 3 and 4; the last bin keeps bin 999,999's.
TEST(ShapeHistogram, EqualizeMatchesHandWorkedIndicesAndEndBins) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    VBArray<float> p = row({nan, -kInf, 0.25f, 0.75f, 1, 1e30f, kInf});
    float p1 = 0, p2 = 1, p3 = 0;
    ShapeHistogram(p, 0, 1, 0, 1000000, 2, false, false, p1, p2, p3);
    // These follow from the rule in the comment above. For a running count of 2, 7 * 285,715 /
    // 1,000,001 = 2.000003 is the first sum to reach 2, so j = 285,714. For 3, j + 1 must reach
    // 428,571.9, giving 428,571. For 4, it must reach 571,429.1, giving 571,429.
    const float expected[] = {285714, 285714, 428571, 571429, 571429, 571429, 571429};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(p(x, 0), expected[x]) << x;
}

TEST(ShapeHistogram, EqualizeFlattensASmoothHistogram) {
    // Drawing 100,000 normal values around 500 keeps almost every pixel inside 0..1000. Equalising
    // onto 0..1 should then leave each tenth of the output near 10,000 pixels.
    VBArray<float> p(0, 399, 0, 249);
    std::mt19937 gen(3);
    std::normal_distribution<float> d(500, 120);
    for (float& v : p.vec()) v = d(gen);
    float p1 = 0, p2 = 1, p3 = 0;
    ShapeHistogram(p, 0, 1000, 0, 1, 2, false, false, p1, p2, p3);
    for (int b : buckets(p, 10)) EXPECT_NEAR(b, 10000, 150);
}

TEST(ShapeHistogram, GaussianPeakFollowsTheSkew) {
    // On a uniform input, the busiest of 20 output buckets lies at half the skew: 0.5 for skew 1
    // and 0.25 for skew 0.5. A bucket's centre is (top + 0.5) / 20, so top = 9 reads 0.475, and
    // the 0.05 tolerance allows one bucket either side.
    for (auto [skew, peak] : {std::pair{1.0f, 0.5}, std::pair{0.5f, 0.25}}) {
        VBArray<float> p = uniformPlane(400, 500, 0, 1000, 5);
        float p1 = 0, p2 = skew, p3 = 0;
        ShapeHistogram(p, 0, 1000, 0, 1, 3, false, false, p1, p2, p3);
        const std::vector<int> b = buckets(p, 20);
        const int top = int(std::max_element(b.begin(), b.end()) - b.begin());
        EXPECT_NEAR((top + 0.5) / 20, peak, 0.05) << "skew " << skew;
    }
}

TEST(ShapeHistogram, HyperbolicPutsMostOutputNearOutputMin) {
    VBArray<float> p = uniformPlane(300, 300, 0, 1000, 9);
    float p1 = 0, p2 = 1, p3 = 0;
    ShapeHistogram(p, 0, 1000, 0, 1, 9, false, false, p1, p2, p3);
    // The cumulative target is the harmonic number H(i): the share below index
    // 1000 is H(999) / H(1,000,000) = 7.4845 / 14.3927 = 0.5200.
    const auto below = std::count_if(p.vec().begin(), p.vec().end(), [](float v) { return v < 1e-3f; });
    EXPECT_NEAR(double(below) / double(p.size()), 0.5200, 0.005);
}

// Each call starts with P1 = 4 and P3 = 3, with P2 taken from the table. The row gives what the
// call must leave in all three. A NaN skew comes back as 1.8, the upper limit. Only shape 10
// changes P3 (to 8), and shapes 3 and 10 replace P1 with 6.
TEST(ShapeHistogram, ParametersWrittenBack) {
    const struct {
        int32_t hist;
        float p2In, p1, p2, p3;
    } cases[] = {
        {2, 0, 4, 0.2f, 3},      // skew limited to 0.2 ..
        {2, 5, 4, 1.8f, 3},      // .. 1.8
        {2, std::numeric_limits<float>::quiet_NaN(), 4, 1.8f, 3},
        {3, 1, 6, 1, 3},
        {4, 1, 4, 7, 3},         // 7s
        {4, 0.5f, 4, 3.5f, 3},
        {10, 1, 6, 0.1f, 8},     // s / 10
        {10, 1.5f, 6, 0.15f, 8},
        {5, 1, 4, 1, 3},         // Rayleigh and Rooftop use the caller's P1
        {8, 1, 4, 1, 3},
    };
    for (const auto& c : cases) {
        VBArray<float> p = uniformPlane(20, 10, 0, 1, 1);
        // The parameters are reset for every case because the call writes them back.
        float p1 = 4, p2 = c.p2In, p3 = 3;
        ShapeHistogram(p, 0, 1, 0, 1, c.hist, false, false, p1, p2, p3);
        EXPECT_EQ(p1, c.p1) << "shape " << c.hist;
        EXPECT_EQ(p2, c.p2) << "shape " << c.hist;
        EXPECT_EQ(p3, c.p3) << "shape " << c.hist;
    }
}

// Input from -100 to 1100 puts pixels on both sides of the 0..1000 window, where clipping could
// matter. Every flag combination must still match the run with both flags off. Each run starts
// from a new copy of the source and new parameters.
TEST(ShapeHistogram, ClipAndInvertChangeNothing) {
    for (int32_t hist : {2, 5, 11}) {
        const VBArray<float> source = uniformPlane(60, 40, -100, 1100, 11);
        VBArray<float> plain = source;
        float p1 = 4, p2 = 0.7f, p3 = 0;
        ShapeHistogram(plain, 0, 1000, 0, 255, hist, false, false, p1, p2, p3);
        for (auto [clip, invert] : {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
            VBArray<float> p = source;
            float q1 = 4, q2 = 0.7f, q3 = 0;
            ShapeHistogram(p, 0, 1000, 0, 255, hist, clip, invert, q1, q2, q3);
            EXPECT_EQ(p.vec(), plain.vec()) << "shape " << hist;
        }
    }
}

TEST(ShapeHistogram, UnknownShapeShowsTheAdvisoryAndChangesNothing) {
    // Shapes 1 and 12 lie just outside the handled range 2..11. Each must give exactly one
    // advisory and leave the plane as it was.
    for (int32_t hist : {1, 12}) {
        ScriptedUi ui;
        const VBArray<float> before = uniformPlane(8, 8, 0, 100, 2);
        VBArray<float> p = before;
        float p1 = 4, p2 = 1, p3 = 0;
        ShapeHistogram(p, 0, 100, 0, 1, hist, false, false, p1, p2, p3);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, "No histogram shaping type selected.");
        EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory.");
        EXPECT_EQ(p.vec(), before.vec());
    }
}

TEST(ShapeHistogram, EmptyInputWindowFaultsBeforeAnyChange) {
    // The window 5..5 is empty. The fault number the test expects depends on the first pixel: 11
    // when it lies below the window (3), and 6 when it equals the window value (5). The plane
    // stays unchanged either way.
    for (auto [first, number] : {std::pair{3.0f, 11}, std::pair{5.0f, 6}}) {
        const VBArray<float> before = row({first, 5, 7});
        VBArray<float> p = before;
        float p1 = 4, p2 = 1, p3 = 0;
        try {
            ShapeHistogram(p, 5, 5, 0, 1, 2, false, false, p1, p2, p3);
            ADD_FAILURE() << "no fault";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), number);
        }
        EXPECT_EQ(p.vec(), before.vec());
    }
}

}  // namespace
