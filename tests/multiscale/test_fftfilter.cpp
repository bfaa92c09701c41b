// The one-step frequency filters' engine: the working size and padding, the
// notch masks, the Butterworth spectrum filter and the venetian-blind fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "multiscale/butterworth.h"
#include "multiscale/fftfilter.h"
#include "multiscalefixture.h"

namespace {

// Worked from the cases: N is the least power of two not below the larger side, at least 32 (1 x 1
// gives 32) and at most 4096 (4097 gives 0); padded is true whenever either side differs from N.
TEST(FFTFilterSize, SideAndPaddingFromTheLargerSide) {
    struct Case {
        int w, h, N;
        bool padded;
    };
    const Case cases[] = {{4096, 4096, 4096, false}, {4097, 10, 0, false}, {10, 4097, 0, false},
                          {100, 50, 128, true},      {64, 64, 64, false},  {64, 32, 64, true},
                          {20, 20, 32, true},        {512, 300, 512, true}, {512, 512, 512, false},
                          {100, 60, 128, true},      {2049, 1, 4096, true}, {1, 1, 32, true}};
    for (const Case& c : cases) {
        const FFTFilter::WorkingSize s = FFTFilter::SizeFor(c.w, c.h);
        EXPECT_EQ(s.N, c.N) << c.w << "x" << c.h;
        // When N is 0 the size is refused, so padded is not checked.
        if (c.N) { EXPECT_EQ(s.padded, c.padded) << c.w << "x" << c.h; }
    }
}

TEST(FFTFilterSize, PaddingPutsTheImageInTheCornerAndTheMedianBeyond) {
    const VBArray<float> plane = planeOf(100, 50, [](int x, int y) { return float(x + 1000 * y); });
    // The image goes in the low-x, low-y corner and every other cell takes the given fill value.
    const VBArray<float> real = FFTFilter::PadPlane(plane, 128, 7.5f);
    ASSERT_EQ(real.count(1), 128u);
    ASSERT_EQ(real.count(2), 128u);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(real(x, y), x < 100 && y < 50 ? float(x + 1000 * y) : 7.5f) << x << "," << y;
    // Crop takes back the top-left w x h block, so padding then cropping gives the plane back bit
    // for bit.
    const VBArray<float> back = FFTFilter::Crop(real, 100, 50);
    EXPECT_EQ(back.vec(), plane.vec());
}

// Only cells exactly equal to 0.0f count as notched.
int zeros(const VBArray<float>& m) { return int(std::count(m.vec().begin(), m.vec().end(), 0.0f)); }

TEST(NotchMask, CellsOfEachStrength) {
    VBArray<float> m;
    // At N = 32, strengths 0, 1 and 2 zero 10, 52 and 128 cells.
    const int counts[3] = {10, 52, 128};
    for (int s = 0; s < 3; ++s) {
        FFTFilter::MakeNotchMask(m, 32, s);
        EXPECT_EQ(zeros(m), counts[s]) << s;
    }
    FFTFilter::MakeNotchMask(m, 32, 0);
    // Strength 0 zeroes column 16 on rows 0 and 1 and on odd rows 3–7 and 23–31: 10 cells.
    for (int y : {0, 1, 3, 5, 7, 31, 29, 27, 25, 23}) EXPECT_EQ(m(16, y), 0.0f) << y;
    // The strongest: x 5..27 on rows 0, 1, 2, 30, 31, and the odd rows 3..13
    // and 17..29 on column 16.
    FFTFilter::MakeNotchMask(m, 32, 2);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Worked count: 5 rows × 23 columns = 115, plus 6 odd rows in 3–13 and 7 in 17–29,
            // gives 128.
            const bool row = (y <= 2 || y >= 30) && x >= 5 && x <= 27;
            const bool column = x == 16 && y % 2 == 1 && ((y >= 3 && y <= 13) || (y >= 17 && y <= 29));
            ASSERT_EQ(m(x, y), row || column ? 0.0f : 1.0f) << x << "," << y;
        }
    FFTFilter::MakeNotchMask(m, 32, 3);
    // Strength 3 zeroes no cell.
    EXPECT_EQ(zeros(m), 0);
}

class FFTFilterRun : public MultiscaleDocTest {};

// Rows alternating about a constant, at every strength; and banding out of
// phase with the corner, which only the normal strength's rows reach.
TEST_F(FFTFilterRun, VenetianBlindLosesTheAlternation) {
    // Even rows are 103 and odd rows 97, so a clean removal of the alternation leaves 100
    // everywhere.
    const VBArray<float> blinds = planeOf(64, 64, [](int, int y) { return 100.0f + (y % 2 ? -3.0f : 3.0f); });
    for (int s = 0; s < 3; ++s) {
        VBArray<float> real = blinds;
        ASSERT_TRUE(FFTFilter::RemoveVenetianBlind(real, 64, s));
        for (float v : real.vec()) ASSERT_NEAR(v, 100.0f, 1e-3f) << s;
    }
    const double pi = std::numbers::pi;
    const auto base = [](int x, int y) { return 50.0f + 0.01f * float(x) + 0.02f * float(y); };
    VBArray<float> real = planeOf(64, 64, [&](int x, int y) {
        // This banding alternates its sign by row and follows one sine period across x, so it has
        // no energy at x = 0.
        return base(x, y) + (y % 2 ? -4.0f : 4.0f) * float(std::sin(2 * pi * x / 64));
    });
    ASSERT_TRUE(FFTFilter::RemoveVenetianBlind(real, 64, 1));
    // What stays of each row pair's difference is the smooth ramp's share.
    double worst = 0;
    for (int y = 1; y < 63; ++y)
        for (int x = 0; x < 64; ++x) {
            // A linear ramp in y gives d = 0, while the banding alone gives |d| up to 8, so a
            // worst value under 0.5 shows it has mostly gone.
            const double d = real(x, y) - 0.5 * (real(x, y - 1) + real(x, y + 1));
            worst = std::max(worst, std::abs(d));
        }
    EXPECT_LT(worst, 0.5);
}

TEST_F(FFTFilterRun, BaseOneContrastZeroGivesTheSourceBack) {
    const VBArray<float> src = planeOf(64, 64, [](int x, int y) { return float((x * 7 + y * 13) % 50) + 10.0f; });
    VBArray<float> mask;
    // The band-pass mask has R = 8, W = 8 and exponent 2.
    ASSERT_TRUE(Butterworth::Generate(mask, 64, Butterworth::BandPass, 8, 8, 2, {}));
    VBArray<float> real = src;
    // With base 1 and contrast 0 the mask has no effect, so the source must come back within float
    // round-off.
    ASSERT_TRUE(FFTFilter::FilterSpectrum(real, mask, 64, 1.0f, 0.0f));
    for (size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(real.vec()[i], src.vec()[i], 2e-4f) << i;
}

// Base 0, Contrast 1: the zero frequency (the mean) passes the low-pass and
// band-stop shapes and is removed by the high-pass and band-pass ones.
TEST_F(FFTFilterRun, ZeroFrequencyFactorByShape) {
    // Values run from 20 to 26, so the mean is clearly non-zero.
    const VBArray<float> src = planeOf(32, 32, [](int x, int y) { return 20.0f + float((x * 3 + y * 5) % 7); });
    double mean = 0;
    for (float v : src.vec()) mean += v;
    mean /= double(src.size());
    const struct {
        int shape;
        double factor;
    } cases[] = {{Butterworth::LowPass, 1}, {Butterworth::HighPass, 0}, {Butterworth::BandPass, 0},
                 {Butterworth::BandStop, 1}};
    for (const auto& c : cases) {
        VBArray<float> mask;
        // At the centre r = 0, the formulas give low 1, high 0, band w = −16 so g = 1, band-pass 0
        // and band-stop 1, matching the expected factors.
        ASSERT_TRUE(Butterworth::Generate(mask, 32, c.shape, 4, 2, 2, {}));
        VBArray<float> real = src;
        ASSERT_TRUE(FFTFilter::FilterSpectrum(real, mask, 32, 0.0f, 1.0f));
        double got = 0;
        for (float v : real.vec()) got += v;
        EXPECT_NEAR(got / double(real.size()), mean * c.factor, 1e-3) << c.shape;
    }
}

}  // namespace
