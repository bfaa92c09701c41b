// The two-dimensional transform and the plane routines of Fourier filtering,
// on hand-computed cases.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <cmath>
#include <vector>

#include "multiscale/fft.h"
#include "multiscalefixture.h"

namespace {

// An n × n plane with bounds 0..n−1 on both axes, filled with v.
VBArray<float> plane(int n, float v = 0) {
    VBArray<float> p(0, n - 1, 0, n - 1);
    p.fill(v);
    return p;
}

class FFTTest : public ::testing::Test {
protected:
    void SetUp() override {
        multiscaleApp();
    }
    void TearDown() override {
        mdiStat::unload();
    }
    ScriptedUi ui;
};

TEST_F(FFTTest, ForwardOfConstantImpulseAndSine) {
    for (int n : {4, 8, 64}) {
        VBArray<float> re = plane(n, 3.5f), im = plane(n);
        ASSERT_EQ(FFT::Transform2D(re, im, int16_t(n), 1), 1);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                EXPECT_NEAR(re(x, y), x == 0 && y == 0 ? 3.5f : 0.0f, 1e-6) << n << " " << x << "," << y;
                EXPECT_NEAR(im(x, y), 0.0f, 1e-6);
            }
        re = plane(n);
        im = plane(n);
        re(0, 0) = 1;
        ASSERT_EQ(FFT::Transform2D(re, im, int16_t(n), 1), 1);
        for (size_t i = 0; i < re.size(); ++i) {
            EXPECT_FLOAT_EQ(re.vec()[i], 1.0f / float(n * n));
            EXPECT_EQ(im.vec()[i], 0.0f);
        }
    }
    // sin(2 pi x / 8): +0.5i at (1, 0) and -0.5i at (7, 0) with the positive exponent.
    VBArray<float> re = plane(8), im = plane(8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) re(x, y) = float(std::sin(2 * M_PI * x / 8));
    ASSERT_EQ(FFT::Transform2D(re, im, 8, 1), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const float want = y == 0 && x == 1 ? 0.5f : (y == 0 && x == 7 ? -0.5f : 0.0f);
            EXPECT_NEAR(im(x, y), want, 1e-6) << x << "," << y;
            EXPECT_NEAR(re(x, y), 0.0f, 1e-6) << x << "," << y;
        }
}

// The inverse does not scale, so a delta becomes all ones. Paired with the forward 1/n², the round
// trip restores the plane within 2e-5.
TEST_F(FFTTest, InverseOfDeltaIsOnesAndRoundTripReturnsThePlane) {
    VBArray<float> re = plane(16), im = plane(16);
    re(0, 0) = 1;
    ASSERT_EQ(FFT::Transform2D(re, im, 16, -1), 1);
    for (size_t i = 0; i < re.size(); ++i) {
        EXPECT_EQ(re.vec()[i], 1.0f);
        EXPECT_EQ(im.vec()[i], 0.0f);
    }
    VBArray<float> src = plane(32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) src(x, y) = float((x * 7 + y * 13) % 17) - 4.25f;
    re = src;
    im = plane(32);
    ASSERT_EQ(FFT::Transform2D(re, im, 32, 1), 1);
    ASSERT_EQ(FFT::Transform2D(re, im, 32, -1), 1);
    for (size_t i = 0; i < re.size(); ++i) {
        EXPECT_NEAR(re.vec()[i], src.vec()[i], 2e-5);
        EXPECT_NEAR(im.vec()[i], 0.0f, 2e-5);
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(FFTTest, StatusWindowCaptionRangeAndProgressAtN4) {
    // Watch the bar of the window the transform shows (it reuses a loaded one).
    mdiStat& s = mdiStat::get();
    std::vector<int> seen;
    // Records every value the bar takes while the transform runs.
    QObject::connect(s.prgStat, &QProgressBar::valueChanged, [&](int v) { seen.push_back(v); });
    VBArray<float> re = plane(4, 1), im = plane(4);
    ASSERT_EQ(FFT::Transform2D(re, im, 4, 1), 1);
    // The transform unloads its status window when it ends.
    EXPECT_FALSE(mdiStat::loaded());
    // The bar holds 10000 steps over 0..3N = 0..12: 4 after the tables,
    // 8 after the columns, 12 after the rows.
    auto step = [](int position) { return int(std::lround(position / 12.0 * 10000)); };
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), step(12));
    EXPECT_NE(std::find(seen.begin(), seen.end(), step(4)), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), step(8)), seen.end());
    // The bar never moves backwards.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    // This window is taken after the first run's window was unloaded; the next transform reuses
    // it.
    mdiStat& again = mdiStat::get();
    QString caption;
    float maximum = 0;
    // Caption and Cancel are read while the bar moves, because the window is gone once the
    // transform returns.
    QObject::connect(again.prgStat, &QProgressBar::valueChanged, [&] {
        caption = mdiStat::get().windowTitle();
        // 1 if Cancel is shown, 0 if it is hidden.
        maximum = float(!mdiStat::get().cmdCancel->isHidden());
    });
    re = plane(4, 1);
    im = plane(4);
    ASSERT_EQ(FFT::Transform2D(re, im, 4, -1), 1);
    EXPECT_EQ(caption, "Performing 4x4 Inverse FFT");
    EXPECT_EQ(maximum, 0.0f);  // Cancel hidden
}

TEST_F(FFTTest, ErrorsShowOneBoxAndReturnMinusOne) {
    struct Case {
        int side, n;
        int number;
    };
    // Side 8 with n = 16 gives number 9. Side 16 with n = 12 gives 5, and side 8 with n = 2 gives
    // 5.
    for (const Case& c : {Case{8, 16, 9}, Case{16, 12, 5}, Case{8, 2, 5}}) {
        ui.calls.clear();
        VBArray<float> re = plane(c.side), im = plane(c.side);
        EXPECT_EQ(FFT::Transform2D(re, im, int16_t(c.n), 1), -1) << c.n;
        const auto m = ui.messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].title, "KOR for Windows: FFT");
        // The description follows the sentence with no separator.
        EXPECT_EQ(m[0].text, QStringLiteral("Error number %1 occurred.").arg(c.number) +
                                 QString::fromStdString(KorError::standardDescription(c.number)));
        EXPECT_EQ(FFT::LastTransformError().number(), c.number);
        EXPECT_FALSE(mdiStat::loaded());
    }
    // A finite plane whose transform overflows.
    ui.calls.clear();
    // Each value is finite, but the unscaled inverse sums 16 of them at (0, 0). That gives 4.8e38,
    // which exceeds float's maximum of about 3.4e38.
    VBArray<float> re = plane(4, 3e38f), im = plane(4);
    EXPECT_EQ(FFT::Transform2D(re, im, 4, -1), -1);
    EXPECT_EQ(FFT::LastTransformError().number(), 6);
    EXPECT_EQ(ui.messages().size(), 1u);
}

// Swaps diagonal quadrants, (x, y) ↔ ((x+4) mod 8, (y+4) mod 8): (7, 2) receives (3, 6). Doing it
// twice is the identity.
TEST_F(FFTTest, SwapQuadrantsMovesZeroFrequencyAndTwiceRestores) {
    VBArray<float> re = plane(8), im = plane(8);
    for (size_t i = 0; i < re.size(); ++i) {
        re.vec()[i] = float(i);
        im.vec()[i] = -float(i);
    }
    const VBArray<float> re0 = re, im0 = im;
    FFT::SwapQuadrants(re, im, 8);
    EXPECT_EQ(re(4, 4), re0(0, 0));
    EXPECT_EQ(re(0, 0), re0(4, 4));
    EXPECT_EQ(im(5, 1), im0(1, 5));
    EXPECT_EQ(re(7, 2), re0(3, 6));
    FFT::SwapQuadrants(re, im, 8);
    EXPECT_EQ(re.vec(), re0.vec());
    EXPECT_EQ(im.vec(), im0.vec());
    VBArray<float> small = plane(4);
    // A plane smaller than n throws KorError.
    EXPECT_THROW(FFT::SwapQuadrants(small, im, 8), KorError);
}

TEST_F(FFTTest, PolarFormsOfTheFourCases) {
    struct Case {
        float re, im, mag, phase;
    };
    const float pi = 3.1415927f;
    // One case each: the first quadrant, the negative real axis (phase π), the negative imaginary
    // axis (−π/2) and zero, whose phase is expected to be 0.
    const Case cases[] = {{1, 1, std::sqrt(2.0f), pi / 4}, {-1, 0, 1, pi}, {0, -2, 2, -pi / 2}, {0, 0, 0, 0}};
    VBArray<float> re = plane(4), im = plane(4);
    for (int i = 0; i < 4; ++i) {
        re(i, 0) = cases[i].re;
        im(i, 0) = cases[i].im;
    }
    // In place: re becomes the magnitude and im the phase.
    FFT::RectToPolar(re, im, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(re(i, 0), cases[i].mag) << i;
        EXPECT_FLOAT_EQ(im(i, 0), cases[i].phase) << i;
    }
    FFT::PolarToRect(re, im, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(re(i, 0), cases[i].re, 1e-6) << i;
        EXPECT_NEAR(im(i, 0), cases[i].im, 1e-6) << i;
    }
}

TEST_F(FFTTest, LogMagnitudeAndNeutralMasks) {
    const int n = 8;
    VBArray<float> re = plane(n), im = plane(n), disp = plane(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            re(x, y) = float(x - 3) * 0.5f;
            im(x, y) = float(y % 3) - 1.0f;
        }
    // disp = log(|z| + 1). At (3, 1) both parts are 0, which gives 0. At (7, 0), re = 2 and im =
    // −1, which gives log(√5 + 1).
    FFT::LogMagnitudePlane(re, im, disp, n);
    EXPECT_FLOAT_EQ(disp(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(disp(7, 0), float(std::log(std::sqrt(4.0 + 1.0) + 1)));
    struct Neutral {
        float mask, base, contrast;
    };
    // Mask 1 with base 0 and contrast 1, and mask 0.3 with base 1 and contrast 0, are both
    // expected to leave all three planes unchanged.
    for (const Neutral& c : {Neutral{1, 0, 1}, Neutral{0.3f, 1, 0}}) {
        VBArray<float> r = re, i = im, d = disp;
        FFT::ApplyMask(plane(n, c.mask), d, r, i, n, c.base, c.contrast);
        EXPECT_EQ(d.vec(), disp.vec());
        for (size_t k = 0; k < r.size(); ++k) {
            EXPECT_NEAR(r.vec()[k], re.vec()[k], 1e-6);
            EXPECT_NEAR(i.vec()[k], im.vec()[k], 1e-6);
        }
    }
    // None of these plane routines leaves the status window loaded.
    EXPECT_FALSE(mdiStat::loaded());
}

}  // namespace
