// The wavelet toolkit: noise estimate on synthetic noise, the support of a
// star, the spatial filter on a delta whose transform is known by hand, and
// the document members that run them on the working plane.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "../document/windowfixture.h"
#include "base/mdistat.h"
#include "multiscale/documentengines.h"
#include "multiscale/wavelets.h"

namespace {

// The document engines are installed after the window fixture is set up, so that the
// document-member test can call the Wavelet_ methods.
class WaveletTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
    }
};

// Noise of mean 100 with the given sigma. The same seed always gives the same plane.
VBArray<float> noisyPlane(int w, int h, float sigma, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> g(100.0f, sigma);
    return planeOf(w, h, [&](int, int) { return g(gen); });
}

// A single 1 at (side/2, side/2): (10, 10) for side 21 and (8, 8) for side 16. Every other pixel
// is 0.
VBArray<float> delta(int side) {
    return planeOf(side, side, [&](int x, int y) { return x == side / 2 && y == side / 2 ? 1.0f : 0.0f; });
}

// Copies the list into a zero-based one-dimensional array, as the filters take their inc and Wc
// weights.
VBArray<float> weights(std::initializer_list<float> v) {
    VBArray<float> a(0, int32_t(v.size()) - 1);
    int i = 0;
    for (float f : v) a(i++) = f;
    return a;
}

}  // namespace

TEST_F(WaveletTest, TableHoldsTheEightNoiseFactors) {
    // The table is cleared first, so the comparison shows the call fills all eight entries. Exact
    // float equality is expected.
    Wavelets::NoisePerScale.fill(0);
    Wavelets::NoisePerScaleTable();
    const std::array<float, 8> expected{0.800249f, 0.273521f, 0.120193f, 0.058541f,
                                        0.029139f, 0.015182f, 0.007993f, 0.004422f};
    EXPECT_EQ(Wavelets::NoisePerScale, expected);
}

TEST_F(WaveletTest, NoiseEstimateConvergesFromBelowAndAbove) {
    for (float sigma : {3.0f, 10.0f}) {
        const VBArray<float> img = noisyPlane(160, 160, sigma, 69);
        // Guesses of a tenth and of ten times the true sigma must both reach it within 1%. The
        // returned value must equal the updated reference argument.
        for (float guess : {sigma / 10, sigma * 10}) {
            float s = guess;
            const float r = Wavelets::GaussianNoiseEstimate(img, 7, s);
            EXPECT_NEAR(s, sigma, 0.01 * sigma) << "sigma " << sigma << " guess " << guess;
            EXPECT_EQ(r, s);
        }
    }
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(WaveletTest, NoiseEstimateOfAConstantIsZeroAndAZeroGuessOnNoiseFails) {
    float s = 5;
    // A constant plane has all-zero coefficients, so the estimate falls to 0 whatever the starting
    // guess.
    Wavelets::IterateNoiseEstimate(planeOf(16, 16, [](int, int) { return 42.0f; }), s);
    EXPECT_EQ(s, 0.0f);

    s = 0;
    // A zero guess on a noisy plane must throw KorError number 11, not return a value.
    try {
        Wavelets::IterateNoiseEstimate(noisyPlane(32, 32, 3, 1), s);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 11);
    }
    EXPECT_FALSE(mdiStat::loaded());
}

// A blank pixel (NaN, the usual blank of floating-point files) or an infinite
// one spreads non-finite coefficients over its neighbours; they take no part
// in the estimate, so it stays where the rest of the noise puts it.
TEST_F(WaveletTest, NoiseEstimateLeavesNonFinitePixelsOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const VBArray<float> clean = noisyPlane(96, 80, 7, 3);
    float expected = 0.7f;
    // The reference is the clean plane's estimate from the same 0.7 start, so each damaged plane
    // differs from it only in one pixel.
    Wavelets::IterateNoiseEstimate(clean, expected);
    ASSERT_NEAR(expected, 7.0f, 0.15f);
    const struct {
        int x, y;
        float value;
    } cases[] = {{40, 30, nan}, {0, 0, nan}, {95, 79, nan}, {70, 12, inf}, {12, 70, -inf}};
    for (const auto& c : cases) {
        VBArray<float> img = clean;
        img(c.x, c.y) = c.value;
        float s = 0.7f;
        Wavelets::IterateNoiseEstimate(img, s);
        EXPECT_NEAR(s, expected, 0.005 * expected) << c.x << "," << c.y << " " << c.value;
    }
}

TEST_F(WaveletTest, SupportOfAStarStaysNearItAndWithinTheBits) {
    // A Gaussian star of peak 1000 on a zero plane, sigma of the noise 1.
    const VBArray<float> img = planeOf(64, 64, [](int x, int y) {
        return 1000.0f * std::exp(-((x - 32) * (x - 32) + (y - 32) * (y - 32)) / 4.0f);
    });
    for (int16_t Jmax : {int16_t(0), int16_t(4), int16_t(7)}) {
        VBArray<int16_t> support;
        // The last argument is the noise sigma. The star's peak of 1000 stands far above it.
        Wavelets::MultiResolutionSupport(Jmax, img, support, 1.0f);
        ASSERT_EQ(support.ubound(1), 63);
        ASSERT_EQ(support.ubound(2), 63);
        // There is one bit per scale, so Jmax 4 allows values up to 31, and Jmax 7 up to 255.
        const int top = (1 << (Jmax + 1)) - 1;
        for (int16_t v : support.vec()) ASSERT_TRUE(v >= 0 && v <= top);
        EXPECT_EQ(support(32, 32) & 1, 1) << Jmax;  // the finest scale carries the peak
        // Beyond the reach of the coarsest scale's taps nothing is significant.
        const int reach = 2 * ((1 << (Jmax + 1)) - 1) + 8;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (std::abs(x - 32) > reach || std::abs(y - 32) > reach) {
                    ASSERT_EQ(support(x, y), 0);
                }
    }
    // After the support runs, the noise table must still hold the first factor.
    EXPECT_EQ(Wavelets::NoisePerScale[0], 0.800249f);
}

TEST_F(WaveletTest, SupportRefusesAScaleBeyondTheTable) {
    VBArray<int16_t> support(0, 1, 0, 1);
    support.fill(7);
    try {
        // The table has eight entries (scales 0 to 7), so Jmax 8 must throw KorError 9. The
        // support keeps its 2 x 2 bounds and its value 7.
        Wavelets::MultiResolutionSupport(8, delta(16), support, 1.0f);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    EXPECT_EQ(support.ubound(1), 1);
    EXPECT_EQ(support(1, 1), 7);
}

// A delta at the centre of 21 x 21 with one scale: the residual is the
// [1/4 1/2 1/4] kernel squared (0.25 centre, 0.125 edge neighbours, 0.0625
// corners) and scale 0 is the delta minus it.
TEST_F(WaveletTest, SpatialFilterWeighsEachPlane) {
    // The inc and Wc entries are: scale 0, the residual, the constant. The four expected values
    // are read at the centre, an edge neighbour, a diagonal neighbour, and the far corner (0, 20).
    struct Case {
        const char* name;
        std::initializer_list<float> inc, Wc;
        bool NoRings;
        float centre, side, corner, far;
    };
    const Case cases[] = {
        {"all on", {1, 1, 0}, {1, 1, 0}, false, 1, 0, 0, 0},
        {"all on, no rings", {1, 1, 0}, {1, 1, 0}, true, 1, 0, 0, 0},
        {"residual only", {0, 1, 0}, {1, 1, 0}, false, 0.25f, 0.125f, 0.0625f, 0},
        {"residual only, no rings", {0, 1, 0}, {1, 1, 0}, true, 1, 0.125f, 0.0625f, 0},
        {"scale 0 doubled", {1, 1, 0}, {2, 1, 0}, false, 1.75f, -0.125f, -0.0625f, 0},
        {"scale 0 doubled, no rings", {1, 1, 0}, {2, 1, 0}, true, 1.75f, 0, 0, 0},
        {"constant 5", {1, 1, 1}, {1, 1, 5}, false, 6, 5, 5, 5},
        {"constant off", {1, 1, 0}, {1, 1, 5}, false, 1, 0, 0, 0},
        {"weights switched off", {0, 0, 0}, {3, 3, 0}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        VBArray<float> img = delta(21);
        Wavelets::SpatialFilter(img, 0, weights(c.inc), weights(c.Wc), c.NoRings);
        EXPECT_FLOAT_EQ(img(10, 10), c.centre) << c.name;
        EXPECT_FLOAT_EQ(img(11, 10), c.side) << c.name;
        EXPECT_FLOAT_EQ(img(10, 9), c.side) << c.name;
        EXPECT_FLOAT_EQ(img(9, 9), c.corner) << c.name;
        EXPECT_FLOAT_EQ(img(0, 20), c.far) << c.name;
    }
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(WaveletTest, SpatialFilterWithUnitWeightsGivesTheImageBack) {
    const VBArray<float> src = noisyPlane(40, 33, 10, 7);
    for (bool NoRings : {false, true}) {
        VBArray<float> img = src;
        // Jmax 4 has planes 0 to 4 plus the residual, all at weight 1. The 1e4 constant is
        // switched off by inc, so the sum rebuilds the source within 1e-3.
        Wavelets::SpatialFilter(img, 4, weights({1, 1, 1, 1, 1, 1, 0}), weights({1, 1, 1, 1, 1, 1, 1e4f}), NoRings);
        for (size_t i = 0; i < src.vec().size(); ++i) ASSERT_NEAR(img.vec()[i], src.vec()[i], 1e-3) << i;
    }
}

TEST_F(WaveletTest, SpatialFilterRefusesShortWeightArrays) {
    VBArray<float> img = delta(16);
    // Jmax 3 needs more than three inc weights, so the call throws. The delta must be left at 1,
    // untouched.
    EXPECT_THROW(Wavelets::SpatialFilter(img, 3, weights({1, 1, 1}), weights({1, 1, 1, 1, 1, 1}), false), KorError);
    EXPECT_EQ(img(8, 8), 1.0f);
}

TEST_F(WaveletTest, DocumentMembersWorkOnTheWorkingPlane) {
    const int16_t slot = create(itImageFrame, 64, 64);
    const VBArray<float> src = noisyPlane(64, 64, 3, 11);
    doc(slot).CopyToFPDImage(src);

    float guess = 30;
    // The estimate returns its result and also writes it into the guess. It must leave the working
    // plane unchanged.
    const float est = doc(slot).Wavelet_GaussianNoiseEstimate(7, guess);
    EXPECT_EQ(est, guess);
    EXPECT_NEAR(est, 3.0f, 0.3f);
    VBArray<float> after;
    doc(slot).CopyFromFPDImage(after);
    EXPECT_EQ(after.vec(), src.vec());

    // Only the constant is switched on, with weight 2, so every pixel of the filtered plane
    // becomes exactly 2.
    VBArray<float> inc = weights({0, 0, 1}), Wc = weights({1, 1, 2});
    doc(slot).Wavelet_SpatialFilter(0, inc, Wc, false);
    doc(slot).CopyFromFPDImage(after);
    for (float v : after.vec()) ASSERT_EQ(v, 2.0f);

    doc(slot).CopyToFPDImage(src);
    guess = 30;
    doc(slot).Wavelet_MultiResolutionSupportImage(2, guess);
    EXPECT_NEAR(guess, 3.0f, 0.3f);
    doc(slot).CopyFromFPDImage(after);
    // The support image for Jmax 2 holds integer masks of three bits, from 0 to 7.
    for (float v : after.vec()) ASSERT_TRUE(v >= 0 && v <= 7 && v == std::floor(v));
}
