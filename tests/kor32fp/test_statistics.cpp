// Statistics and histograms: extremes with their NaN rule, the single
// precision mean, the unit histogram, full statistics and integer endpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fptest.h"

using fptest::bits;
using fptest::NaN;
using fptest::plane;

namespace {

struct Stats {
    float min, max, black, white, mean, median, mode, stddev;
};

int32_t stats(VBArray<float>& img, VBArray<float>& hist, Stats& s, float lo, float hi) {
    return fpStats(img.ppsa(), hist.ppsa(), &s.min, &s.max, &s.black, &s.white, &s.mean, &s.median, &s.mode,
                   &s.stddev, &lo, &hi);
}

VBArray<float> row(std::initializer_list<float> v) { return plane(int(v.size()), 1, v); }
}  // namespace

TEST(Statistics, MinMax) {
    struct Case {
        std::vector<float> values;
        float min, max;
    } cases[] = {
        {{3, -2, 7}, -2, 7},
        {{5}, 5, 5},
        {{2E+32f, 2E+32f}, 1E+32f, 2E+32f},
        {{-2E+32f, -3E+32f}, -3E+32f, -1E+32f},
        {{4, NaN, 1}, 1, 1},  // the NaN replaced the 4 and the 1 replaced it
        {{4, 9, NaN, 2, 3}, 2, 3},
    };
    for (const Case& c : cases) {
        auto p = plane(int(c.values.size()), 1);
        std::copy(c.values.begin(), c.values.end(), p.data());
        float mn = 0, mx = 0;
        ASSERT_EQ(fpMinMax(p.ppsa(), &mn, &mx), 0);
        EXPECT_EQ(mn, c.min) << c.values.size();
        EXPECT_EQ(mx, c.max) << c.values.size();
    }
    auto last = row({4, NaN});
    float mn, mx;
    fpMinMax(last.ppsa(), &mn, &mx);
    EXPECT_TRUE(std::isnan(mx));
    EXPECT_EQ(mn, 4.f);
}

TEST(Statistics, MinMaxOfALargePlaneFollowsStorageOrder) {
    // Large enough to be taken in pieces; the answer is still the serial one.
    auto p = plane(2000, 1500);
    for (size_t i = 0; i < p.size(); ++i) p.data()[i] = float(i % 1000);
    p.data()[100] = 5000;
    p.data()[10] = -7;
    float mn, mx;
    fpMinMax(p.ppsa(), &mn, &mx);
    EXPECT_EQ(mn, -7.f);
    EXPECT_EQ(mx, 5000.f);
    p.data()[2100000] = NaN;  // everything before it is forgotten by Max
    fpMinMax(p.ppsa(), &mn, &mx);
    EXPECT_EQ(mn, -7.f);
    EXPECT_EQ(mx, 999.f);
    p.data()[p.size() - 1] = NaN;
    fpMinMax(p.ppsa(), &mn, &mx);
    EXPECT_TRUE(std::isnan(mx));
    // A NaN that ends one piece and a run of small values after it.
    for (size_t i = 0; i < p.size(); ++i) p.data()[i] = i < 1500000 ? 10.f : -2E+33f;
    p.data()[1499999] = NaN;
    fpMinMax(p.ppsa(), &mn, &mx);
    EXPECT_EQ(mx, -2E+33f);
}

TEST(Statistics, MeanSumsInSinglePrecision) {
    auto a = plane(2, 2, {1, 2, 3, 4});
    float mean = 0;
    ASSERT_EQ(fpMean(a.ppsa(), &mean), 0);
    EXPECT_EQ(mean, 2.5f);
    // 2^24 + 1 is not a single: the three ones are lost one by one.
    auto b = plane(2, 2, {16777216.f, 1, 1, 1});
    fpMean(b.ppsa(), &mean);
    EXPECT_EQ(mean, 4194304.f);
}

TEST(Statistics, UnitHistogram) {
    VBArray<float> hist(0, 65535);
    hist.fill(9);
    auto a = row({1, 2, 3});
    float mn, mx;
    ASSERT_EQ(fpCalcHist(a.ppsa(), hist.ppsa(), &mn, &mx), 0);
    EXPECT_EQ(mn, 1.f);
    EXPECT_EQ(mx, 3.f);
    EXPECT_EQ(hist(0), 0.f);
    EXPECT_EQ(hist(1) + hist(2) + hist(3), 3.f);
    EXPECT_EQ(hist(1), 1.f);

    auto b = row({-5, 0.7f, 65535.2f, 70000, NaN, 65534.99f});
    ASSERT_EQ(fpCalcHist(b.ppsa(), hist.ppsa(), &mn, &mx), 0);
    EXPECT_EQ(hist(0), 3.f);
    EXPECT_EQ(hist(65535), 2.f);
    EXPECT_EQ(hist(65534), 1.f);
    EXPECT_EQ(mn, -5.f);
    EXPECT_EQ(mx, 65534.99f);  // the NaN was dropped again by the value after it

    // Counts past 2^24 are the nearest single of the true count.
    auto big = plane(4500, 4000);
    big.fill(12.f);
    ASSERT_EQ(fpCalcHist(big.ppsa(), hist.ppsa(), &mn, &mx), 0);
    EXPECT_EQ(hist(12), 18000000.f);
}

TEST(Statistics, HistogramArrayChecks) {
    auto a = row({1, 2});
    float mn = -1, mx = -1;
    for (int n : {65535, 65537}) {
        VBArray<float> hist(0, n - 1);
        hist.fill(9);
        EXPECT_EQ(fpCalcHist(a.ppsa(), hist.ppsa(), &mn, &mx), fsWrongElementCount) << n;
        EXPECT_EQ(hist(0), 9.f);
    }
    EXPECT_EQ(mn, -1.f);
    auto hist2d = plane(256, 256);
    EXPECT_EQ(fpCalcHist(a.ppsa(), hist2d.ppsa(), &mn, &mx), fsWrongDimensions);
    VBArray<int16_t> hist16(0, 65535);
    EXPECT_EQ(fpCalcHist(a.ppsa(), hist16.ppsa(), &mn, &mx), fsWrongElementSize);

    // Results are written before unlocking, so they stand with status 5.
    VBArray<float> hist(0, 65535);
    Stats s{};
    safearray_test::failNextUnlock(a.psa());
    EXPECT_EQ(stats(a, hist, s, 0.1f, 0.9f), fsUnlockFailed);
    EXPECT_EQ(hist.psa()->cLocks, 0u);
    EXPECT_EQ(s.max, 2.f);
    EXPECT_EQ(s.mean, 1.5f);
    safearray_test::failNextLock(hist.psa());
    EXPECT_EQ(stats(a, hist, s, 0.1f, 0.9f), fsLockFailed);
    EXPECT_EQ(a.psa()->cLocks, 0u);
}

TEST(Statistics, FullStatistics) {
    VBArray<float> hist(0, 65535);
    Stats s{};
    auto three = row({10, 20, 30});
    ASSERT_EQ(stats(three, hist, s, 0, 1), 0);
    EXPECT_EQ(s.min, 10.f);
    EXPECT_EQ(s.max, 30.f);
    EXPECT_EQ(s.median, 20.f);  // the middle value
    EXPECT_EQ(s.mode, 10.f);    // all counts 1: the first wins
    EXPECT_EQ(s.mean, 20.f);
    EXPECT_FLOAT_EQ(s.stddev, 8.164966f);
    EXPECT_EQ(s.black, 10.f);
    EXPECT_EQ(s.white, 30.f);
    EXPECT_EQ(hist(20), 1.f);

    auto one = row({500});
    stats(one, hist, s, 0.1f, 0.9f);
    EXPECT_EQ(s.median, 500.f);
    EXPECT_EQ(s.mode, 500.f);
    EXPECT_EQ(s.stddev, 0.f);

    auto even = row({40, 10, 30, 20, 30});
    stats(even, hist, s, 0.5f, 0.5f);
    EXPECT_EQ(s.median, 30.f);
    EXPECT_EQ(s.mode, 30.f);
    auto four = row({40, 10, 30, 20});
    stats(four, hist, s, 0.5f, 0.5f);
    EXPECT_EQ(s.median, 20.f);  // the lower of the two middle values
    // Black: first bin with more than half of 4 at or below it; White: first
    // from the top with more than 2 at or above it.
    EXPECT_EQ(s.black, 30.f);
    EXPECT_EQ(s.white, 20.f);

    auto zeros = plane(3, 3);
    stats(zeros, hist, s, 0.99f, 0.5f);
    EXPECT_EQ(s.white, 0.f);
    EXPECT_EQ(s.black, 0.f);
    EXPECT_EQ(hist(0), 9.f);

    // No bin holds more than a fraction of 1 of the values: Black 65536.
    stats(three, hist, s, 1.f, 1.f);
    EXPECT_EQ(s.black, 65536.f);
}

TEST(Statistics, Endpoints) {
    auto constant = plane<int32_t>(8, 6);
    constant.fill(1000);
    float lo = -1, hi = -1;
    ASSERT_EQ(fpGetEndpoints(constant.ppsa(), 0, &lo, &hi, 0.1f, 0.9f), 0);
    EXPECT_EQ(lo, 1000.f);
    EXPECT_EQ(hi, 1004.f);  // equal ends part by 4

    auto zeros = plane<int32_t>(8, 6);
    fpGetEndpoints(zeros.ppsa(), 0, &lo, &hi, 0.1f, 0.9f);
    EXPECT_EQ(hi, 0.f);
    EXPECT_EQ(lo, 65536.f);

    // Border 2 of a 10 x 10 plane: only the 6 x 6 centre counts.
    auto framed = plane<int32_t>(10, 10);
    framed.fill(5000);
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 8; ++x) framed(x, y) = 100 + (y - 2) * 6 + (x - 2);
    fpGetEndpoints(framed.ppsa(), 2, &lo, &hi, 0, 1);
    EXPECT_EQ(lo, 100.f);
    EXPECT_EQ(hi, 135.f);
    // 36 values: more than 9 at or below 108, more than 9 at or above 127.
    fpGetEndpoints(framed.ppsa(), 2, &lo, &hi, 0.25f, 0.75f);
    EXPECT_EQ(lo, 109.f);
    EXPECT_EQ(hi, 126.f);

    // Values clamp to 0 .. 65535; bin 0 counts in the total only.
    auto wide = plane<int32_t>(4, 1, {-5, 0, 70000, 70000});
    fpGetEndpoints(wide.ppsa(), 0, &lo, &hi, 0.4f, 0.6f);
    EXPECT_EQ(lo, 65535.f);
    EXPECT_EQ(hi, 65539.f);

    // A border that leaves nothing inside counts nothing.
    fpGetEndpoints(framed.ppsa(), 5, &lo, &hi, 0.1f, 0.9f);
    EXPECT_EQ(hi, 0.f);
    EXPECT_EQ(lo, 65536.f);

    // A negative border is refused before anything is locked.
    lo = hi = -1;
    safearray_test::failNextLock(framed.psa());
    EXPECT_EQ(fpGetEndpoints(framed.ppsa(), -1, &lo, &hi, 0.1f, 0.9f), fsWrongElementCount);
    EXPECT_EQ(lo, -1.f);
    EXPECT_EQ(fpGetEndpoints(framed.ppsa(), 0, &lo, &hi, 0.1f, 0.9f), fsLockFailed);

    VBArray<int32_t> vec(0, 15);
    EXPECT_EQ(fpGetEndpoints(vec.ppsa(), 0, &lo, &hi, 0.1f, 0.9f), fsWrongDimensions);
    auto shorts = plane<int16_t>(4, 4);
    EXPECT_EQ(fpGetEndpoints(shorts.ppsa(), 0, &lo, &hi, 0.1f, 0.9f), fsWrongElementSize);
}
