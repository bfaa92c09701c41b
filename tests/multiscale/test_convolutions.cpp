// The rank filter and the low-frequency split: picks counted by hand, the
// radius rounding, edges, NaN, and the split's sums.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../document/docfixture.h"
#include "document/convolutions.h"
#include "errorof.h"

namespace {

VBArray<float> randomPlane(int w, int h, unsigned seed, float lo = 0, float hi = 1000) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(lo, hi);
    return planeOf(w, h, [&](int, int) { return d(gen); });
}

}  // namespace

TEST(RankFilter, PicksTheKthOfTheWindowAndLeavesTheEdges) {
    // 3 x 3 values 1..9 in scrambled order around the centre of a 3 x 3 plane.
    const float values[9] = {7, 2, 9, 4, 8, 1, 6, 3, 5};
    const VBArray<float> in = planeOf(3, 3, [&](int x, int y) { return values[y * 3 + x]; });
    const struct {
        float fraction, centre;
    } cases[] = {{0.5f, 4}, {0.0f, 1}, {1.0f, 9}, {0.34f, 3}, {-2.0f, 1}, {7.0f, 9}};
    for (const auto& c : cases) {
        VBArray<float> p = in;
        Convolutions::RankFilter(p, 1, c.fraction);
        EXPECT_EQ(p(1, 1), c.centre) << c.fraction;
        p(1, 1) = in(1, 1);
        EXPECT_EQ(p.vec(), in.vec()) << "edges changed at " << c.fraction;
    }
}

TEST(RankFilter, RadiusRoundsHalvesToEvenAndSmallPlanesStay) {
    const VBArray<float> in = randomPlane(9, 9, 3);
    float top = 0, top5 = 0;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            top = std::max(top, in(x, y));
            if (x >= 2 && x <= 6 && y >= 2 && y <= 6) top5 = std::max(top5, in(x, y));
        }
    // 3.5 gives r = 4: only the centre of a 9 x 9 plane, the largest of all 81.
    VBArray<float> p = in;
    Convolutions::RankFilter(p, 3.5f, 1);
    EXPECT_EQ(p(4, 4), top);
    p(4, 4) = in(4, 4);
    EXPECT_EQ(p.vec(), in.vec());
    // 2.5 gives r = 2: the centre is the largest of its 5 x 5 window.
    p = in;
    Convolutions::RankFilter(p, 2.5f, 1);
    EXPECT_EQ(p(4, 4), top5);
    EXPECT_EQ(p(1, 4), in(1, 4));
    // A plane narrower than 2r + 1, and r = 0 (N = 1), change nothing.
    for (float radius : {4.0f, 0.4f}) {
        p = randomPlane(8, 12, 5);
        const VBArray<float> before = p;
        Convolutions::RankFilter(p, radius, 0.5f);
        EXPECT_EQ(p.vec(), before.vec()) << radius;
    }
}

TEST(RankFilter, ConstantPlanesStayAndLowerBoundsAreKept) {
    for (float fraction : {0.0f, 0.5f, 1.0f}) {
        VBArray<float> p(-3, 6, 2, 9);
        p.fill(42.5f);
        Convolutions::RankFilter(p, 2, fraction);
        EXPECT_EQ(p.lbound(1), -3);
        EXPECT_EQ(p.lbound(2), 2);
        for (float v : p.vec()) ASSERT_EQ(v, 42.5f) << fraction;
    }
}

TEST(RankFilter, NaNRanksAboveEveryNumber) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[9] = {5, nan, 1, 8, 3, nan, 2, 7, 6};  // numbers 1 2 3 5 6 7 8, then NaN NaN
    const VBArray<float> in = planeOf(3, 3, [&](int x, int y) { return values[y * 3 + x]; });
    VBArray<float> p = in;
    Convolutions::RankFilter(p, 1, 0.5f);
    EXPECT_EQ(p(1, 1), 5.0f);
    p = in;
    Convolutions::RankFilter(p, 1, 0.8f);  // 7.2 -> 7th: 8
    EXPECT_EQ(p(1, 1), 8.0f);
    p = in;
    Convolutions::RankFilter(p, 1, 1);
    EXPECT_TRUE(std::isnan(p(1, 1)));
}

TEST(RankFilter, RefusedArgumentsChangeNothing) {
    VBArray<float> p = randomPlane(6, 6, 9);
    const VBArray<float> before = p;
    EXPECT_EQ(errorOf([&] { Convolutions::RankFilter(p, -1, 0.5f); }), 9);
    EXPECT_EQ(errorOf([&] { Convolutions::RankFilter(p, 40000, 0.5f); }), 6);
    EXPECT_EQ(errorOf([&] { Convolutions::RankFilter(p, 1, std::numeric_limits<float>::quiet_NaN()); }), 6);
    EXPECT_EQ(p.vec(), before.vec());
    VBArray<float> line(0, 9);
    EXPECT_EQ(errorOf([&] { Convolutions::RankFilter(line, 1, 0.5f); }), 9);
}

TEST(SplitLowFrequencies, ConstantAndIsolatedPixel) {
    VBArray<float> img(0, 19, 0, 14), low;
    img.fill(50);
    EXPECT_TRUE(Convolutions::SplitLowFrequencies(img, low));
    ASSERT_EQ(low.ubound(1), 19);
    ASSERT_EQ(low.ubound(2), 14);
    for (size_t i = 0; i < img.size(); ++i) {
        ASSERT_NEAR(img.vec()[i], 5.0f, 1e-4);
        ASSERT_NEAR(low.vec()[i], 50.0f, 1e-4);
    }

    // A bright pixel on 0: the rank pick ignores it, so the whole of it stays high.
    VBArray<float> star = planeOf(30, 30, [](int x, int y) { return x == 15 && y == 15 ? 1000.0f : 0.0f; });
    const VBArray<float> input = star;
    low = VBArray<float>(0, 2);  // earlier contents and bounds are dropped
    Convolutions::SplitLowFrequencies(star, low);
    EXPECT_EQ(star.vec(), input.vec());
    EXPECT_EQ(low.ubound(1), 29);
    for (float v : low.vec()) ASSERT_EQ(v, 0.0f);
}

TEST(SplitLowFrequencies, HighPlusLowIsInputPlusATenthOfTheSmoothedPlane) {
    for (unsigned seed : {1u, 2u}) {
        // Stars and dark holes on a sloping background, so that some pixels clip.
        VBArray<float> img = planeOf(48, 40, [](int x, int) { return 200.0f + 5.0f * x; });
        std::mt19937 gen(seed);
        std::uniform_int_distribution<int> px(0, 47), py(0, 39);
        for (int i = 0; i < 30; ++i) img(px(gen), py(gen)) = i % 2 ? 3000.0f : 0.0f;
        const VBArray<float> input = img;
        VBArray<float> smooth = img, low;
        Convolutions::RankFilter(smooth, 4, 0.333f);
        Convolutions::ConvolveWithGaussian(smooth, 4, 1);

        Convolutions::SplitLowFrequencies(img, low);
        int clipped = 0;
        for (size_t i = 0; i < img.size(); ++i) {
            ASSERT_GE(img.vec()[i], 0.0f);
            if (img.vec()[i] == 0) ++clipped;
            const float expected = input.vec()[i] + 0.1f * smooth.vec()[i];
            ASSERT_NEAR(img.vec()[i] + low.vec()[i], expected, 2e-6f * std::abs(expected) + 1e-3f) << i;
        }
        EXPECT_GT(clipped, 0);
    }
}
