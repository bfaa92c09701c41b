// The CCD simulation on bare planes: its work planes (dark map, dark frame,
// flat map) against hand values, the seeds, the Poisson deviate with fixed
// draws, and the whole frame where its result is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "error/korerror.h"
#include "fixeddraws.h"
#include "base/random.h"
#include "synthetic/syntheticimages.h"

using namespace SyntheticImages;

namespace {

VBArray<float> filled(int w, int h, float v) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    a.fill(v);
    return a;
}

TEST(SyntheticCCD, AnEmptyFrameWithEverySourceOffIsExactlyTheBias) {
    VBArray<float> a = filled(37, 21, 0);
    Synthetic_SimulateCCDImage(a, 1, 100, 0, 0, 0, 60, 0, -10, -12345, 1, 0, 20, -12345);
    for (float v : a.vec()) ASSERT_EQ(v, 100.0f);
}

TEST(SyntheticCCD, ReadoutAloneGrowsDownEachColumnWithTheSerialSums) {
    // Big enough to be cut over the cores.
    const VBArray<float> D = CCDDarkMap(299, 399, 0, -12345);
    const VBArray<float> E = CCDDarkFrame(D, 0, 60, 3, 0);
    for (int x = 0; x <= 299; x += 37) {
        float R = 0;
        for (int y = 0; y <= 399; ++y) {
            R += (3.0f / 399) * D(x, y);
            ASSERT_EQ(E(x, y), R) << x << "," << y;
            if (y > 0) { ASSERT_GT(E(x, y), E(x, y - 1)); }
        }
    }
}

TEST(SyntheticCCD, DarkCurrentAndGlowAddUp) {
    const VBArray<float> D = CCDDarkMap(63, 99, 0, -7);
    const VBArray<float> plain = CCDDarkFrame(D, 2, 60, 0, 0);
    const VBArray<float> glow = CCDDarkFrame(D, 2, 60, 0, 10);
    EXPECT_EQ(plain(5, 9), D(5, 9) * 120.0f);
    // The glow's nearest pixel gets exactly Glow x Exposure; it falls off
    // with the square of the distance from (-100, 50).
    EXPECT_FLOAT_EQ(glow(0, 50) - plain(0, 50), 600.0f);
    EXPECT_NEAR(glow(60, 50) - plain(60, 50), 600.0 * 10000 / (160 * 160), 1e-3);
    EXPECT_NEAR(glow(0, 0) - plain(0, 0), 600.0 * 10000 / 12500, 1e-3);
}

TEST(SyntheticCCD, AOneRowFrameIsADivisionError) {
    VBArray<float> a = filled(10, 1, 5);
    try {
        Synthetic_SimulateCCDImage(a, 1, 100, 5, 10, 3, 60, 1, -10, -12345, 1, 12, 20, -12345);
        ADD_FAILURE();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 11);
    }
}

TEST(SyntheticCCD, SeedsRepeatTheDarkMapAndTheDonutsZeroDoesNot) {
    EXPECT_EQ(CCDDarkMap(50, 40, -10, -12345).vec(), CCDDarkMap(50, 40, -10, -12345).vec());
    EXPECT_NE(CCDDarkMap(50, 40, -10, -12345).vec(), CCDDarkMap(50, 40, -10, -12346).vec());
    Random::Seed(1);
    const VBArray<float> first = CCDDarkMap(50, 40, -10, 0);
    EXPECT_NE(first.vec(), CCDDarkMap(50, 40, -10, 0).vec());

    EXPECT_EQ(CCDFlatMap(150, 120, 1, 12, 20, -12345).vec(), CCDFlatMap(150, 120, 1, 12, 20, -12345).vec());
    EXPECT_NE(CCDFlatMap(150, 120, 1, 12, 20, -12345).vec(), CCDFlatMap(150, 120, 1, 12, 20, -999).vec());
    const VBArray<float> flat = CCDFlatMap(150, 120, 1, 12, 20, 0);
    EXPECT_NE(flat.vec(), CCDFlatMap(150, 120, 1, 12, 20, 0).vec());

    // A seed gives the same map in a whole run, noise and all around it.
    VBArray<float> a = filled(20, 10, 0), b = filled(20, 10, 0);
    Synthetic_SimulateCCDImage(a, 1, 0, 0, 0, 0, 0, 0, 0, -5, 1, 0, 20, -5);
    Synthetic_SimulateCCDImage(b, 1, 0, 0, 0, 0, 0, 0, 0, -5, 1, 0, 20, -5);
    EXPECT_EQ(a.vec(), b.vec());
}

TEST(SyntheticCCD, VignettingScalesTheCornersAndKeepsTheCentre) {
    const VBArray<float> none = CCDFlatMap(100, 60, 1, 0, 20, -1);
    for (float v : none.vec()) ASSERT_EQ(v, 1.0f);
    for (float V : {0.5f, 1.1f}) {
        const VBArray<float> F = CCDFlatMap(100, 60, V, 0, 20, -1);
        for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {0, 60}, {100, 60}}) EXPECT_FLOAT_EQ(F(x, y), V);
        EXPECT_EQ(F(50, 30), 1.0f);
        EXPECT_GT(F(25, 30), std::min(V, 1.0f));
        EXPECT_LT(F(25, 30), std::max(V, 1.0f));
    }
}

TEST(SyntheticCCD, DonutsOneDrawsTwoRingsWithTheirProfile) {
    // Centres (100, 100) and (20, 180) on 201 x 201; the next two draws would
    // place a third donut at (170, 30).
    FixedDraws draws({0.5f, 0.5f, 0.1f, 0.9f, 0.85f, 0.15f});
    const VBArray<float> F = CCDFlatMap(200, 200, 1, 1, 20, -1);
    const float A = 0.99f;
    struct Case {
        int x, y;
        double t;
    } cases[] = {
        {100, 100, 1},                  // the hole
        {103, 100, 1},
        {107, 100, A},                  // r = Ri = 7: the ring
        {119, 100, A},
        {120, 100, 1},                  // r = S exactly
        {121, 100, 1},
        {105, 105, 1 - 0.01 * (std::sqrt(50.0) - 7)},   // inner ramp
        {114, 114, A},                  // r = 19.80
        {114, 115, A + 0.01 * (std::sqrt(421.0) - 20)},  // outer ramp
        {115, 115, 1},
        {20 + 12, 180, A},              // the second donut
        {20, 180, 1},
        {170, 30, 1},                   // where a third one would be
        {170 + 12, 30, 1},
    };
    for (const Case& c : cases) EXPECT_NEAR(F(c.x, c.y), c.t, 2e-7) << c.x << "," << c.y;
}

TEST(SyntheticCCD, ADonutNearAnEdgeIsDrawnOnlyInside) {
    FixedDraws draws({0.0f, 0.0f, 1.0f, 1.0f});
    const VBArray<float> F = CCDFlatMap(50, 40, 1, 1, 20, -1);
    EXPECT_FLOAT_EQ(F(10, 0), 0.99f);
    EXPECT_FLOAT_EQ(F(50, 30), 0.99f);
    EXPECT_EQ(F(25, 20), 1.0f);
}

TEST(SyntheticCCD, PoissonDeviateFromFixedDraws) {
    FixedDraws draws({0.0f, 0.5f, 0.99f, 0.999999f});
    // Poisson(5): P(0) = 0.0067, cumulative to 4 = 0.4405, to 5 = 0.6160,
    // to 10 = 0.9863, to 11 = 0.9945; to 18 = 0.9999986, to 19 = 0.9999997
    // (scipy.stats.poisson), the last draw being 0.99999899 as a float.
    EXPECT_EQ(PoissonDeviate(5), 0);
    EXPECT_EQ(PoissonDeviate(5), 5);
    EXPECT_EQ(PoissonDeviate(5), 11);
    EXPECT_EQ(PoissonDeviate(5), 19);
    // No draw for a mean of 0 or below.
    EXPECT_EQ(PoissonDeviate(0), 0);
    EXPECT_EQ(PoissonDeviate(-3), 0);
}

}  // namespace
