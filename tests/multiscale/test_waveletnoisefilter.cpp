// The wavelet K-sigma noise filter: its steps on hand-made planes (the
// threshold comparison, the sampling grid, the clipped noise, the two
// threshold rules, the isolated coefficients) and whole runs whose result
// follows from the toolkit's own transform (identity, residual, enhancement,
// dither, hot pixels).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "../document/windowfixture.h"
#include "base/mathops.h"
#include "base/mdistat.h"
#include "base/random.h"
#include "multiscale/documentengines.h"
#include "multiscale/wavelets.h"

namespace {

class NoiseFilterTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        Multiscale::InstallDocumentEngines();
    }
    void TearDown() override {
        Random::SetSource({});
        Math::Gaussian = {};
        mdiStat::unload();
        WindowTest::TearDown();
    }
};

VBArray<float> noise(int w, int h, float sigma, unsigned seed, float mean = 100.0f) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> g(mean, sigma);
    return planeOf(w, h, [&](int, int) { return g(gen); });
}

VBArray<float> vec(std::initializer_list<float> v) {
    VBArray<float> a(0, int32_t(v.size()) - 1);
    int i = 0;
    for (float f : v) a(i++) = f;
    return a;
}

// The filter's arguments for Jmax = K.size() - 1 with every inc 1 and enh 1.
struct Args {
    int16_t Jmax;
    VBArray<float> inc, Wc, enh;
    Args(std::initializer_list<float> K, float BG = 1, float Con = 0) {
        Jmax = int16_t(K.size() - 1);
        inc = VBArray<float>(0, Jmax);
        inc.fill(1);
        enh = VBArray<float>(0, Jmax);
        enh.fill(1);
        Wc = VBArray<float>(0, Jmax + 2);
        int j = 0;
        for (float k : K) Wc(j++) = k;
        Wc(Jmax + 1) = BG;
        Wc(Jmax + 2) = Con;
    }
};

VBArray<float> filtered(VBArray<float> img, Args& a, int16_t NoiseType, int16_t Zap = 0, int16_t Enhance = 0,
                        int16_t AddNoise = 0) {
    Wavelets::NoiseFilter(img, a.Jmax, a.inc, a.Wc, a.enh, NoiseType, Zap, Enhance, AddNoise);
    return img;
}

// The toolkit's transform of img with planes 0..last.
VBArray<float> cube(const VBArray<float>& img, int last) {
    VBArray<float> c = Wavelets::CubeOf(img, last);
    Wavelets::ForwardTransform(c);
    return c;
}

}  // namespace

TEST_F(NoiseFilterTest, ACoefficientAtItsThresholdStaysAndOneJustBelowGoes) {
    const float h = 2.0f, below = std::nextafter(2.0f, 0.0f);
    std::vector<float> p{2.0f, below, -2.0f, -below, 5.0f, -7.0f, 0.0f, 1.0f};
    Wavelets::HardThreshold(p.data(), p.size(), h);
    EXPECT_EQ(p, (std::vector<float>{2.0f, 0, -2.0f, 0, 5.0f, -7.0f, 0, 0}));
    std::vector<float> q{0.0f, -1e-30f, 3.0f};
    Wavelets::HardThreshold(q.data(), q.size(), 0.0f);  // threshold 0 keeps everything
    EXPECT_EQ(q, (std::vector<float>{0.0f, -1e-30f, 3.0f}));
}

TEST_F(NoiseFilterTest, SamplingStepFollowsTheSide) {
    const std::pair<int32_t, int32_t> cases[] = {{100, 10}, {99, 9}, {59, 5}, {5, 1}, {9, 1},
                                                 {10, 1},   {0, 1},  {19, 1}, {20, 2}, {4000, 10}};
    for (auto [max, step] : cases) EXPECT_EQ(Wavelets::SamplingStep(max), step) << max;
}

TEST_F(NoiseFilterTest, ClippedSigmaDropsOutliersAndEndsSoundlyOnDegeneratePlanes) {
    // 11 x 11 samples: 60 of +1, 60 of -1 and one 100. The first pass takes all
    // (sigma about 9.1), the second clips the 100 away: sqrt(120 / 119); the
    // third changes nothing and ends the clipping.
    int i = 0;
    VBArray<float> p = planeOf(11, 11, [&](int x, int y) {
        if (x == 5 && y == 5) return 100.0f;
        return (i++ % 2) ? 1.0f : -1.0f;
    });
    EXPECT_NEAR(Wavelets::ClippedSigma(p.data(), 10, 10), std::sqrt(120.0 / 119.0), 1e-6);
    // A sample grid: only every fifth pixel of a 60 x 60 plane is read.
    VBArray<float> grid = planeOf(60, 60, [](int x, int y) {
        return x % 5 == 0 && y % 5 == 0 ? ((x + y) % 10 == 0 ? 3.0f : -3.0f) : 1e6f;
    });
    EXPECT_NEAR(Wavelets::ClippedSigma(grid.data(), 59, 59), 3.0 * std::sqrt(144.0 / 143.0), 1e-5);

    const VBArray<float> flat = planeOf(16, 12, [](int, int) { return 42.0f; });
    EXPECT_EQ(Wavelets::ClippedSigma(flat.data(), 15, 11), 0.0f);
    const VBArray<float> one = planeOf(1, 1, [](int, int) { return 3.0f; });
    EXPECT_EQ(Wavelets::ClippedSigma(one.data(), 0, 0), 0.0f);
    // Two passes, then every remaining sample is equal: the last sound sigma stays.
    VBArray<float> spike = planeOf(11, 11, [](int x, int y) { return x == 0 && y == 0 ? 1000.0f : 0.0f; });
    const double first = 1000.0 / 11;  // sqrt of (1e6 - 1e6 / 121) / 120
    EXPECT_NEAR(Wavelets::ClippedSigma(spike.data(), 10, 10), first, first * 1e-5);
}

TEST_F(NoiseFilterTest, ThresholdRules) {
    const std::vector<float> sigma{2.0f, 1.0f, 0.5f};
    VBArray<float> inc = vec({1, 1, 1});
    struct Case {
        const char* name;
        VBArray<float> Wc;
        int16_t NoiseType;
        std::vector<double> h;
        double s;
    };
    const double s3 = 2.0 / 0.8002;  // K(1) = 3 on sigma 2
    const Case cases[] = {
        // K enters twice: K^2 sigma f / 3.
        {"per-scale", vec({3, 3, 2, 1, 0}), 0, {6.0, 3.0, 2 * (0.5 * 2 / 3.0) * 0.8}, s3},
        {"NoiseType 1 is per-scale", vec({3, 3, 2, 1, 0}), 1, {6.0, 3.0, 2 * (0.5 * 2 / 3.0) * 0.8}, s3},
        {"K 0 keeps its scale", vec({3, 0, 2, 1, 0}), 0, {6.0, 0.0, 2 * (0.5 * 2 / 3.0) * 0.8}, s3},
        {"ratio", vec({3, 3, 2, 1, 0}), -1, {s3, 3 * s3 * 0.2735, 2 * s3 * 0.1201}, s3},
        {"ratio without K(1)", vec({0, 3, 2, 1, 0}), -1, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        float s = -1;
        const std::vector<float> h = Wavelets::KSigmaThresholds(sigma, 2, inc, c.Wc, c.NoiseType, s);
        ASSERT_EQ(h.size(), 3u);
        for (size_t j = 0; j < 3; ++j) EXPECT_NEAR(h[j], c.h[j], 1e-5) << c.name << " scale " << j;
        EXPECT_NEAR(s, c.s, 1e-5) << c.name;
    }
    // A scale switched off keeps a threshold of 0, whatever its K.
    VBArray<float> off = vec({1, 0, 1});
    float s = 0;
    EXPECT_EQ(Wavelets::KSigmaThresholds(sigma, 2, off, vec({3, 3, 3, 1, 0}), 0, s)[1], 0.0f);
}

TEST_F(NoiseFilterTest, OnlyStandAloneScaleZeroCoefficientsSurvive) {
    VBArray<float> w(0, 6, 0, 6), snap(0, 6, 0, 6);
    w.fill(0);
    w(1, 1) = 5;   // A and B touch: both go
    w(2, 1) = -4;
    w(4, 4) = 3;   // alone: stays
    w(0, 5) = 7;   // on the outermost column: stays although E touches it
    w(1, 5) = 2;   // E: D is its neighbour
    w(6, 0) = 9;   // corner: stays
    const VBArray<float> before = w;
    Wavelets::KeepIsolated(w.data(), snap.data(), 7, 7);
    EXPECT_EQ(snap.vec(), before.vec());
    VBArray<float> want = before;
    want(1, 1) = 0;
    want(2, 1) = 0;
    want(1, 5) = 0;
    EXPECT_EQ(w.vec(), want.vec());
}

TEST_F(NoiseFilterTest, ZeroThresholdsAndAPlainResidualGiveTheInputBack) {
    const VBArray<float> img = noise(64, 48, 10, 3);
    for (int16_t type : {int16_t(0), int16_t(-1)}) {
        Args a({0, 0, 0});
        const VBArray<float> out = filtered(img, a, type, 0, 0, -1);  // ratio: s = 0, no dither
        for (size_t i = 0; i < img.vec().size(); ++i) ASSERT_NEAR(out.vec()[i], img.vec()[i], 1e-4) << type << " " << i;
    }
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(NoiseFilterTest, ResidualIsScaledAndRaisedAndEnhancementTouchesOnlyPositiveCoefficients) {
    const VBArray<float> img = noise(32, 32, 10, 4);
    const VBArray<float> c = cube(img, 2);
    const size_t n = img.vec().size();
    Args a({0, 0}, 2.0f, 5.0f);
    a.enh(0) = 3.0f;
    const VBArray<float> out = filtered(img, a, 0, 0, -1);
    for (size_t i = 0; i < n; ++i) {
        const float w0 = c.data()[i], residual = c.data()[2 * n + i];
        const float want = img.vec()[i] + residual + 5.0f + (w0 > 0 ? 2.0f * w0 : 0.0f);
        ASSERT_NEAR(out.vec()[i], want, 2e-4f * std::fabs(want)) << i;
    }
}

TEST_F(NoiseFilterTest, NoiseTypeOneIsThePerScaleRule) {
    const VBArray<float> img = noise(64, 64, 10, 5);
    Args a({4, 3, 2, 1});
    const VBArray<float> zero = filtered(img, a, 0), one = filtered(img, a, 1), ratio = filtered(img, a, -1);
    EXPECT_EQ(one.vec(), zero.vec());
    EXPECT_NE(ratio.vec(), zero.vec());
    // The filter removes noise: the output varies less than the input.
    double in = 0, out = 0;
    for (size_t i = 0; i < img.vec().size(); ++i) {
        in += std::pow(img.vec()[i] - 100.0, 2);
        out += std::pow(ratio.vec()[i] - 100.0, 2);
    }
    EXPECT_LT(out, 0.5 * in);
}

TEST_F(NoiseFilterTest, ConstantImageRunsWithoutFailure) {
    const VBArray<float> img = planeOf(40, 40, [](int, int) { return 250.0f; });
    for (int16_t type : {int16_t(0), int16_t(-1)}) {
        Args a({4, 3, 2, 1});
        const VBArray<float> out = filtered(img, a, type, -1, -1, -1);
        for (float v : out.vec()) ASSERT_NEAR(v, 250.0f, 1e-3f) << type;
    }
}

TEST_F(NoiseFilterTest, RatioRuleWithoutK1RemovesNothingAndAddsNoDither) {
    const VBArray<float> img = noise(64, 64, 10, 6);
    Args a({0, 0, 2});
    const VBArray<float> out = filtered(img, a, -1, 0, 0, -1);
    for (size_t i = 0; i < img.vec().size(); ++i) ASSERT_NEAR(out.vec()[i], img.vec()[i], 1e-4) << i;
}

TEST_F(NoiseFilterTest, DitherIsReproducibleAndHasHalfTheImageNoise) {
    const VBArray<float> img = noise(256, 256, 10, 7);
    // s = h(0) / 0.8002 with h(0) = sigma0 K(1) / 3 and K(1) = 3.
    const VBArray<float> c = cube(img, 2);
    const double s = double(Wavelets::ClippedSigma(c.data(), 255, 255)) / 0.8002;
    ASSERT_NEAR(s, 10.0, 0.5);

    auto run = [&](int16_t AddNoise) {
        Random::Seed(1234);
        Math::Gaussian = {};
        Args a({3, 3});
        return filtered(img, a, -1, 0, 0, AddNoise);
    };
    const VBArray<float> plain = run(0), dithered = run(-1), again = run(-1);
    EXPECT_EQ(dithered.vec(), again.vec());
    double sum = 0, sq = 0;
    const size_t n = img.vec().size();
    for (size_t i = 0; i < n; ++i) {
        const double d = double(dithered.vec()[i]) - plain.vec()[i];
        sum += d;
        sq += d * d;
    }
    const double sd = std::sqrt(sq / double(n) - std::pow(sum / double(n), 2));
    EXPECT_NEAR(sd, s / 2, 0.02 * s / 2);
    EXPECT_NEAR(sum / double(n), 0.0, 0.05);
}

TEST_F(NoiseFilterTest, RemoveHotPixelsTakesOutASpike) {
    VBArray<float> img = noise(96, 96, 10, 8);
    img(40, 40) = 5000;
    Args a({4, 3, 2, 1});
    const VBArray<float> kept = filtered(img, a, -1), zapped = filtered(img, a, -1, -1);
    // Scale 0 loses the spike's coefficient (its ring of neighbours is
    // significant too); what the coarser scales keep stays.
    EXPECT_GT(kept(40, 40), 4000.0f);
    EXPECT_LT(zapped(40, 40), 0.25f * kept(40, 40));
    EXPECT_GT(zapped(40, 40), 200.0f);
    // Away from the spike both runs agree.
    EXPECT_NEAR(zapped(80, 80), kept(80, 80), 30.0f);
}

TEST_F(NoiseFilterTest, ShortArgumentsAreRefusedBeforeAnythingChanges) {
    VBArray<float> img = noise(16, 16, 10, 9);
    const VBArray<float> before = img;
    Args a({1, 1});
    VBArray<float> shortWc = vec({1, 1, 1});
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Jmax -1", [&] { Wavelets::NoiseFilter(img, -1, a.inc, a.Wc, a.enh, 0, 0, 0, 0); }},
        {"Wc without Con", [&] { Wavelets::NoiseFilter(img, 1, a.inc, shortWc, a.enh, 0, 0, 0, 0); }},
        {"inc too short", [&] { Wavelets::NoiseFilter(img, 2, a.inc, vec({1, 1, 1, 1, 0}), a.enh, 0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9) << c.name;
        }
        EXPECT_EQ(img.vec(), before.vec()) << c.name;
    }
}
