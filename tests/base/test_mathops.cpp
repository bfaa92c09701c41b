/*
 * Tests the Math helpers: angle, random deviates, log-gamma, clamps, Julian days, regression,
 * normalisation and a clock-driven wait. The random and clock tests swap in scripted or seeded
 * sources through Random::SetSource, Random::Seed and Clock::SetSource, and put the defaults back
 * so later tests are not affected. Math::Gaussian holds a deviate's shared state between calls, so
 * RandomScope clears it before and after any test that draws deviates. Expected values are either
 * traced by hand in the comments or taken from the standard library.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "error/korerror.h"
#include "shelltest.h"
#include "base/clock.h"
#include "base/mathops.h"
#include "base/random.h"

namespace {

const double kPi = 3.14159265358979323846;

VBArray<float> floats(std::initializer_list<float> v) {
    VBArray<float> a(0, int(v.size()) - 1);
    int i = 0;
    for (float x : v) a(i++) = x;
    return a;
}

// Resets the shared deviate state and the random source around a test.
struct RandomScope {
    // Clearing drops any spare deviate left by an earlier test, so the first call starts a fresh
    // pair.
    RandomScope() { Math::Gaussian = {}; }
    ~RandomScope() {
        Math::Gaussian = {};
        Random::SetSource({});
        // Restores the default source and a fixed seed, so tests that follow see the same sequence
        // whatever ran before.
        Random::Seed(5489u);
    }
};

}  // namespace

TEST(MathOps, ArcTan2) {
    struct {
        double x, y, angle;
    } cases[] = {
        {1, 1, kPi / 4}, {0, -2, -kPi / 2}, {0, 2, kPi / 2},        {0, 0, 0},
        {-1, 1, 3 * kPi / 4}, {-1, -1, -3 * kPi / 4}, {2, 0, 0},
        {-1, 0, kPi},    // the negative x axis is pi, not 0
        {-1, -0.0, kPi},
    };
    // The arguments are taken as (x, y).
    for (const auto& c : cases) EXPECT_NEAR(Math::ArcTan2(c.x, c.y), c.angle, 1e-15) << c.x << "," << c.y;
}

TEST(MathOps, GaussianDeviateGivesBothValuesOfAPair) {
    RandomScope scope;
    // Each pair becomes V = 2u - 1. A pair with s = V1² + V2² of 1 or more is thrown away, so
    // 0.95, 0.95 (s = 1.62) costs two draws and gives no deviate.
    std::deque<float> u{0.9f, 0.5f,            // V1 0.8, V2 0: s 0.64, accepted
                        0.95f, 0.95f,          // s 1.62, drawn again
                        0.75f, 0.25f};         // V1 0.5, V2 -0.5: s 0.5
    Random::SetSource([&] {
        float v = u.front();
        u.pop_front();
        return v;
    });
    float v1 = 2.0f * 0.9f - 1.0f;
    float s = v1 * v1;
    float factor = float(std::sqrt(-2.0 * std::log(double(s)) / s));
    // The first call returns factor × V2 and keeps factor × V1 as the spare for the next call.
    EXPECT_FLOAT_EQ(Math::GaussianDeviate(), 0.0f);          // factor x V2
    EXPECT_FLOAT_EQ(Math::GaussianDeviate(), factor * v1);   // then the spare, factor x V1
    float f2 = float(std::sqrt(-2.0 * std::log(0.5) / 0.5));
    EXPECT_FLOAT_EQ(Math::GaussianDeviate(), f2 * -0.5f);
    EXPECT_FLOAT_EQ(Math::GaussianDeviate(), f2 * 0.5f);
    // Exactly six numbers were drawn: two pairs were used and one was rejected.
    EXPECT_TRUE(u.empty());
}

TEST(MathOps, GaussianDeviateIsStandardNormalAndSeedable) {
    RandomScope scope;
    Random::Seed(42);
    const int n = 200000;
    double sum = 0, sq = 0;
    for (int i = 0; i < n; ++i) {
        double v = Math::GaussianDeviate();
        sum += v;
        sq += v * v;
    }
    double mean = sum / n, sd = std::sqrt(sq / n - mean * mean);
    // Across 200000 deviates the mean and standard deviation must lie within 0.01 of 0 and 1.
    EXPECT_NEAR(mean, 0.0, 0.01);
    EXPECT_NEAR(sd, 1.0, 0.01);

    // The spare must be cleared as well as reseeding, or the first call would return a value left
    // over from the loop.
    Math::Gaussian = {};
    Random::Seed(7);
    float a = Math::GaussianDeviate(), b = Math::GaussianDeviate();
    Math::Gaussian = {};
    Random::Seed(7);
    EXPECT_EQ(Math::GaussianDeviate(), a);
    EXPECT_EQ(Math::GaussianDeviate(), b);
}

TEST(MathOps, UniformNumbersStayBelowOne) {
    RandomScope scope;
    Random::Seed(1);
    float lo = 1, hi = 0;
    for (int i = 0; i < 100000; ++i) {
        // Rnd must stay in [0, 1) and come close to both ends.
        float u = Random::Rnd();
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    EXPECT_GE(lo, 0.0f);
    EXPECT_LT(lo, 0.001f);
    EXPECT_LT(hi, 1.0f);
    EXPECT_GT(hi, 0.999f);
}

TEST(MathOps, LogGamma) {
    // Γ(1) = Γ(2) = 1 and Γ(5) = 4! = 24.
    EXPECT_NEAR(Math::LogGamma(1), 0, 1e-10);
    EXPECT_NEAR(Math::LogGamma(2), 0, 1e-10);
    EXPECT_NEAR(Math::LogGamma(5), std::log(24.0), 1e-10);
    EXPECT_NEAR(Math::LogGamma(0.5), std::lgamma(0.5), 1e-9);
    EXPECT_NEAR(Math::LogGamma(50.5), std::lgamma(50.5), 1e-9);
    // Zero raises error 11, and a negative integer raises error 5.
    EXPECT_EQ(errorOf([] { Math::LogGamma(0); }), 11);
    EXPECT_EQ(errorOf([] { Math::LogGamma(-6); }), 5);
}

TEST(MathOps, SwapsWeightsAndClampedLogs) {
    float a = 1, b = 2;
    Math::SwapSingles(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    int16_t i = 3, j = 4;
    Math::SwapIntegers(i, j);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 3);

    EXPECT_FLOAT_EQ(Math::GaussianWeight(0, 2), 1.0f);
    // The weight is exp(-x² / (2σ²)), so x = σ = 2 gives exp(-0.5). σ = 0 raises error 11.
    EXPECT_FLOAT_EQ(Math::GaussianWeight(2, 2), std::exp(-0.5f));
    EXPECT_EQ(errorOf([] { Math::GaussianWeight(1, 0); }), 11);

    EXPECT_NEAR(Math::Log10Clamped(100), 2, 1e-6);
    // Results are held to -32 .. 32, and non-positive input gives -32.
    EXPECT_EQ(Math::Log10Clamped(0), -32);
    EXPECT_EQ(Math::Log10Clamped(-5), -32);
    EXPECT_EQ(Math::Log10Clamped(1e33f), 32);
    EXPECT_NEAR(Math::Log10Clamped(1e32f), 32, 1e-5);

    // The exponent is clamped to -38 .. 38, and the clamped value is written back through the
    // reference.
    float x = 40;
    EXPECT_DOUBLE_EQ(Math::Pow10Clamped(x), 1e38);
    EXPECT_EQ(x, 38);
    x = -50;
    EXPECT_DOUBLE_EQ(Math::Pow10Clamped(x), 1e-38);
    EXPECT_EQ(x, -38);
    x = 2.5f;
    EXPECT_DOUBLE_EQ(Math::Pow10Clamped(x), std::pow(10.0, 2.5));
}

TEST(MathOps, JulianDay) {
    EXPECT_EQ(Math::JulianDay(2000, 1, 1, 12), 2451545.0);
    // 1582-10-04 and 1582-10-15 are one day apart: the Julian calendar is used up to the first
    // date and the Gregorian from the second.
    EXPECT_EQ(Math::JulianDay(1582, 10, 15, 0), 2299160.5);
    EXPECT_EQ(Math::JulianDay(1582, 10, 4, 0), 2299159.5);
    // Years outside the supported range give 0 rather than an error.
    EXPECT_EQ(Math::JulianDay(10000, 1, 1, 0), 0);
    EXPECT_EQ(Math::JulianDay(-10000, 1, 1, 0), 0);
    // Meeus, Astronomical Algorithms, example 7.a and 7.b, and his table of dates.
    EXPECT_EQ(Math::JulianDay(1957, 10, 4.81, 0), 2436116.31);
    EXPECT_EQ(Math::JulianDay(333, 1, 27, 12), 1842713.0);
    EXPECT_EQ(Math::JulianDay(1600, 12, 31, 0), 2305812.5);
    EXPECT_EQ(Math::JulianDay(837, 4, 10.3, 0), 2026871.8);
    EXPECT_EQ(Math::JulianDay(-1000, 7, 12.5, 0), 1356001.0);
    EXPECT_EQ(Math::JulianDay(-4712, 1, 1.5, 0), 0.0);
}

TEST(MathOps, Clamp) {
    float v = 5;
    // Clamp(lo, v, hi) also writes the result into v.
    EXPECT_EQ(Math::Clamp(0, v, 3), 3);
    EXPECT_EQ(v, 3);
    v = 4;
    // With lo above hi, hi wins.
    EXPECT_EQ(Math::Clamp(5, v, 3), 3);
    v = std::numeric_limits<float>::quiet_NaN();
    // NaN fails both comparisons and comes out as lo.
    EXPECT_EQ(Math::Clamp(1, v, 3), 1);
    v = 2;
    EXPECT_EQ(Math::Clamp(1, v, 3), 2);
}

TEST(MathOps, LinearRegression) {
    float slope = -9, intercept = -9, r = -9;
    // Element 0 takes no part: the 99 / -99 pair does not disturb the fit over indices 1 .. 3.
    EXPECT_TRUE(Math::LinearRegression(floats({99, 1, 2, 3}), floats({-99, 2, 4, 6}), slope, intercept, r));
    EXPECT_FLOAT_EQ(slope, 2);
    EXPECT_FLOAT_EQ(intercept, 0);
    EXPECT_FLOAT_EQ(r, 1);

    // Only (1, 5) and (2, 3) count, giving slope -2, intercept 7 and r = -1.
    EXPECT_TRUE(Math::LinearRegression(floats({0, 1, 2}), floats({0, 5, 3}), slope, intercept, r));
    EXPECT_FLOAT_EQ(slope, -2);
    EXPECT_FLOAT_EQ(intercept, 7);
    EXPECT_FLOAT_EQ(r, -1);

    slope = intercept = r = -9;
    // Arrays of different size, constant X and a single point all return false and write nothing.
    EXPECT_FALSE(Math::LinearRegression(floats({0, 1, 2}), floats({0, 1, 2, 3}), slope, intercept, r));
    EXPECT_FALSE(Math::LinearRegression(floats({0, 4, 4, 4}), floats({0, 1, 2, 3}), slope, intercept, r));
    EXPECT_FALSE(Math::LinearRegression(floats({0}), floats({0}), slope, intercept, r));
    EXPECT_EQ(slope, -9);  // nothing written
    // All Y equal: the line is written, r is not defined.
    EXPECT_FALSE(Math::LinearRegression(floats({0, 1, 2, 3}), floats({0, 5, 5, 5}), slope, intercept, r));
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 5);
    EXPECT_EQ(r, -9);
}

TEST(MathOps, LinearRegressionOverJulianDatesKeepsItsPrecision) {
    // A magnitude falling 0.1 a day, sampled every half day at Julian dates
    // (exact in single precision); single-precision raw sums of X squared
    // would lose every digit of the spread.
    VBArray<float> x(0, 6), y(0, 6);
    // Element 0 is skipped by the fit, so it stays 0.
    for (int i = 1; i <= 6; ++i) {
        x(i) = 2459000.5f + 0.5f * float(i);
        y(i) = 12.0f + 0.05f * float(i);
    }
    float slope = 0, intercept = 0, r = 0;
    ASSERT_TRUE(Math::LinearRegression(x, y, slope, intercept, r));
    EXPECT_NEAR(slope, 0.1, 1e-6);
    EXPECT_NEAR(r, 1.0, 1e-6);
    // The intercept is some 245900 in size, so single precision allows only this rough tolerance.
    EXPECT_NEAR(intercept, 12.0 - 0.1 * 2459000.5, 0.25);
}

TEST(MathOps, NormalizeToSmallest) {
    VBArray<float> v = floats({2, 4, 0, 8});
    // The divisor is the smallest nonzero element from index 1 on, taken with its sign; element 0
    // is divided but never chosen. Here that divisor is 4.
    Math::NormalizeToSmallest(v);
    EXPECT_EQ(v.vec(), (std::vector<float>{0.5f, 1, 0, 2}));
    VBArray<float> neg = floats({1, 2, -4});
    Math::NormalizeToSmallest(neg);
    // The smallest element from index 1 is -4, so the signs flip.
    EXPECT_EQ(neg.vec(), (std::vector<float>{-0.25f, -0.5f, 1}));
    VBArray<float> zeros = floats({3, 0, 0});
    Math::NormalizeToSmallest(zeros);
    // With no nonzero element from index 1, the divisor is the float maximum.
    EXPECT_FLOAT_EQ(zeros(0), 3 / 3.402823e38f);
}

TEST(MathOps, WaitSecondsAcrossMidnight) {
    // A clock that moves 0.1 s at every reading, starting at 23:59:59.2.
    QDateTime t(QDate(2024, 3, 1), QTime(23, 59, 59, 200));
    int readings = 0;
    Clock::SetSource([&] {
        QDateTime now = t.addMSecs(100 * readings);
        ++readings;
        return now;
    });
    Math::WaitSeconds(2);
    Clock::SetSource({});
    // The wait ends when the rounded elapsed time reaches 2 s: 1.5 s later.
    double waited = 0.1 * (readings - 1);
    EXPECT_NEAR(waited, 1.5, 0.101);

    readings = 0;
    Clock::SetSource([&] { return t.addMSecs(100 * readings++); });
    Math::WaitSeconds(0);
    Clock::SetSource({});
    // A wait of 0 reads the clock at most once.
    EXPECT_LE(readings, 1);
}
