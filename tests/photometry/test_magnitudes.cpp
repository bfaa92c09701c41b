// Magnitudes, their errors, the signal-to-noise ratio and Julian dates.
#include <gtest/gtest.h>

#include "errorof.h"
#include "fileio/photometry.h"

TEST(Magnitude, FromTheNetSignalPerSecond) {
    // S = 10 x (200 - 100) = 1000, S / t = 100: 25 - 2.5 x 2.
    EXPECT_NEAR(Photometry::StarMagnitude(2000, 10000, 10, 100, 10, 25), 20.0f, 1e-5f);
    EXPECT_NEAR(Photometry::SoftApertureMagnitude(2000, 10000, 10, 100, 10, 25), 20.0f, 1e-5f);
    EXPECT_EQ(Photometry::StarMagnitude(2000, 10000, 10, 100, 1000, 25), 25.0f);
    // Sentinels: no positive star sum (even with a sky that makes the net
    // signal positive), no net signal, no time, a zero count.
    struct {
        float st, sk, stPix, skPix, t;
    } none[] = {{0, -10000, 10, 100, 10}, {-10, -10000, 10, 100, 10}, {1000, 10000, 10, 100, 10},
                {2000, 10000, 10, 100, 0},  {2000, 10000, 0, 100, 10},     {2000, 10000, 10, 0, 10}};
    for (const auto& c : none) {
        EXPECT_EQ(Photometry::StarMagnitude(c.st, c.sk, int32_t(c.stPix), int32_t(c.skPix), c.t, 25), -999.0f);
        EXPECT_EQ(Photometry::SoftApertureMagnitude(c.st, c.sk, c.stPix, c.skPix, c.t, 25), -999.0f);
    }
}

TEST(MagnitudeError, CCDNoiseEquation) {
    // Gain 1, no dark current, no readout noise: V = 100 + 0.289^2 = 100.083521,
    // Noise = sqrt(V x 10 x 1.1 + 1000).
    float electrons = 0, noise = 0;
    const float sigma = Photometry::StarMagnitudeSigma(2000, 10000, 10, 100, 1, 0, 0, electrons, noise);
    EXPECT_EQ(electrons, 1000.0f);
    EXPECT_NEAR(noise, 45.8358f, 1e-3f);
    EXPECT_NEAR(sigma, 0.04976f, 1e-5f);
    float e2 = 0, n2 = 0;
    EXPECT_NEAR(Photometry::SoftApertureSignalToNoise(2000, 10000, 10, 100, 1, 0, 0, e2, n2), 21.817f, 1e-3f);
    EXPECT_EQ(n2, noise);
    EXPECT_NEAR(Photometry::SoftApertureMagnitudeSigma(2000, 10000, 10, 100, 1, 0, 0, e2, n2), 0.05094f, 1e-5f);
    // Dark current and readout noise enter the variance per pixel.
    Photometry::StarMagnitudeSigma(2000, 10000, 10, 100, 1, 5, 3, e2, n2);
    EXPECT_NEAR(n2 * n2, (100.083521f + 5 + 9) * 11 + 1000, 0.05f);
}

TEST(MagnitudeError, SoftErrorAtItsSignalToNoiseLimit) {
    // One pixel each, gain 1, the dark current chosen so that V x 2 + N = 10000
    // exactly: Noise 100 and SNR = N / 100.
    const float dark111 = 4944.41650390625f, dark200 = 4899.91650390625f;
    float e = 0, n = 0;
    EXPECT_EQ(Photometry::SoftApertureMagnitudeSigma(111, 0, 1, 1, 1, dark111, 0, e, n), 0.0f);
    ASSERT_EQ(n, 100.0f);
    EXPECT_EQ(Photometry::SoftApertureSignalToNoise(111, 0, 1, 1, 1, dark111, 0, e, n), 1.11f);
    EXPECT_NEAR(Photometry::SoftApertureMagnitudeSigma(200, 0, 1, 1, 1, dark200, 0, e, n), 0.75257f, 1e-5f);
    ASSERT_EQ(n, 100.0f);
    // Just above 1.11 the error is largest, about 2.4 magnitudes.
    EXPECT_NEAR(Photometry::SoftApertureMagnitudeSigma(112, 0, 1, 1, 1, dark111, 0, e, n), 2.42f, 0.01f);
    // No noise at all gives 0 where the other two divide by it.
    EXPECT_EQ(Photometry::SoftApertureMagnitudeSigma(5, 5, 1, 1, 0, 0, 0, e, n), 0.0f);
    EXPECT_EQ(n, 0.0f);
}

TEST(MagnitudeError, ArithmeticFaultsRaise) {
    float e = -1, n = -1;
    struct Case {
        const char* what;
        float st, sk, stPix, skPix, gain;
        int hard, soft, snr;  // StarMagnitudeSigma, SoftApertureMagnitudeSigma, SoftApertureSignalToNoise
    } cases[] = {
        {"net signal exactly 0", 1000, 10000, 10, 100, 1, 11, 0, 0},
        {"no noise", 5, 5, 1, 1, 0, 11, 0, 11},
        {"no star pixels", 2000, 10000, 0, 100, 1, 11, 11, 11},
        {"no sky pixels", 2000, 10000, 10, 0, 1, 11, 11, 11},
        {"negative radicand", 10, -10000, 10, 100, 1, 5, 5, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf([&] {
                      Photometry::StarMagnitudeSigma(c.st, c.sk, int32_t(c.stPix), int32_t(c.skPix), c.gain, 0, 0,
                                                     e, n);
                  }),
                  c.hard)
            << c.what;
        EXPECT_EQ(errorOf([&] {
                      Photometry::SoftApertureMagnitudeSigma(c.st, c.sk, c.stPix, c.skPix, c.gain, 0, 0, e, n);
                  }),
                  c.soft)
            << c.what;
        EXPECT_EQ(errorOf([&] {
                      Photometry::SoftApertureSignalToNoise(c.st, c.sk, c.stPix, c.skPix, c.gain, 0, 0, e, n);
                  }),
                  c.snr)
            << c.what;
    }
    // The electrons stay written when the noise step fails.
    e = 0;
    EXPECT_EQ(errorOf([&] { Photometry::StarMagnitudeSigma(10, -10000, 10, 100, 1, 0, 0, e, n); }), 5);
    EXPECT_EQ(e, 1010.0f);
}

TEST(ComputeJD, DatesTimesAndCorrections) {
    EXPECT_EQ(Photometry::ComputeJD("2000-01-01", "12:00:00", 0, 0, 0), 2451545.0);
    EXPECT_EQ(Photometry::ComputeJD("2000-01-01", "07:00:00", 5, 0, 0), 2451545.0);
    EXPECT_EQ(Photometry::ComputeJD("2000-01-01", "12:00:00", 0, 3600, 0),
              Photometry::ComputeJD("2000-01-01", "13:00:00", 0, 0, 0));
    EXPECT_NEAR(Photometry::ComputeJD("2000-01-01", "12:00:00", 0, 0, 86.4), 2451545.001, 1e-9);
    // A clock past midnight UT rolls into the next day.
    EXPECT_EQ(Photometry::ComputeJD("1999-12-31", "23:00:00", 13, 0, 0), 2451545.0);
    // Too short: 0.
    EXPECT_EQ(Photometry::ComputeJD("2000-1-1", "12:00:00", 0, 0, 0), 0.0);
    EXPECT_EQ(Photometry::ComputeJD("2000-01-01", "12:00", 0, 0, 0), 0.0);
    // Seconds: a longer time text loses its last character (the dates are
    // good to about 4e-5 s).
    const double base = Photometry::ComputeJD("2000-01-01", "12:34:00", 0, 0, 0);
    EXPECT_NEAR((Photometry::ComputeJD("2000-01-01", "12:34:56.789", 0, 0, 0) - base) * 86400, 56.78, 1e-4);
    EXPECT_NEAR((Photometry::ComputeJD("2000-01-01", "12:34:56", 0, 0, 0) - base) * 86400, 56, 1e-4);
    // A year beyond 16 bits is an overflow.
    EXPECT_EQ(errorOf([] { Photometry::ComputeJD("9e99-01-01", "12:00:00", 0, 0, 0); }), 6);
}
