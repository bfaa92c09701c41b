// Sorting of float vectors and the sky level of a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "fptest.h"

using fptest::bits;
using fptest::NaN;
using fptest::plane;
using V = std::vector<float>;

namespace {

VBArray<float> sortVec(const V& v) {
    VBArray<float> a(0, int32_t(v.size()) - 1);
    a.vec() = v;
    return a;
}

std::vector<uint32_t> bitsOf(const V& v) {
    std::vector<uint32_t> b;
    for (float f : v) b.push_back(bits(f));
    return b;
}

// The middle-pivot quicksort written out recursively, as a second reading of
// the order the exports must give for NaNs and zeros of both signs.
void referenceQuickSort(V& v, ptrdiff_t lo, ptrdiff_t hi) {
    if (lo >= hi) return;
    const float pivot = v[size_t((lo + hi) / 2)];
    ptrdiff_t i = lo, j = hi;
    while (i <= j) {
        while (v[size_t(i)] < pivot) ++i;
        while (v[size_t(j)] > pivot) --j;
        if (i > j) break;
        std::swap(v[size_t(i)], v[size_t(j)]);
        ++i;
        --j;
    }
    referenceQuickSort(v, lo, j);
    referenceQuickSort(v, i, hi);
}

}  // namespace

TEST(Sorting, BothSortsOrderAscending) {
    for (auto sort : {fpQSort, fpSort}) {
        auto a = sortVec({5, 3, 9, 1, 3});
        EXPECT_EQ(sort(a.ppsa()), 0);
        EXPECT_EQ(a.vec(), (V{1, 3, 3, 5, 9}));
        EXPECT_EQ(a.psa()->cLocks, 0u);
        auto one = sortVec({-2});
        EXPECT_EQ(sort(one.ppsa()), 0);
        EXPECT_EQ(one.vec(), (V{-2}));
        VBArray<float> none(0, -1);
        EXPECT_EQ(sort(none.ppsa()), 0);
        // Declared from 1: the block is sorted all the same.
        VBArray<float> from1(1, 3);
        from1.vec() = {3, -1, 2};
        EXPECT_EQ(sort(from1.ppsa()), 0);
        EXPECT_EQ(from1(1), -1.f);
    }
}

TEST(Sorting, LongSortedAndReversedVectors) {
    V up(100000);
    for (size_t i = 0; i < up.size(); ++i) up[i] = float(i) * 0.5f;
    V down(up.rbegin(), up.rend());
    for (auto sort : {fpQSort, fpSort}) {
        auto a = sortVec(up), b = sortVec(down);
        EXPECT_EQ(sort(a.ppsa()), 0);
        EXPECT_EQ(sort(b.ppsa()), 0);
        EXPECT_EQ(a.vec(), up);
        EXPECT_EQ(b.vec(), up);
    }
}

TEST(Sorting, LongVectorSplitOverThreadsMatchesASerialSort) {
    std::mt19937 rng(5);
    V v(1000003);
    for (float& f : v) f = float(int(rng() % 200000) - 100000) * 0.25f;  // many ties
    V expect = v;
    std::sort(expect.begin(), expect.end());
    auto a = sortVec(v);
    EXPECT_EQ(fpQSort(a.ppsa()), 0);
    EXPECT_EQ(a.vec(), expect);
}

TEST(Sorting, QuickSortKeepsItsOwnOrderOfZerosAndNaNs) {
    const float N0 = -0.f;
    struct Row {
        V in;
        V out;
    };
    const Row rows[] = {
        {{0, N0}, {N0, 0}},
        {{N0, 0, N0}, {N0, 0, N0}},
        {{NaN, 2, 1}, {1, 2, NaN}},
    };
    for (const Row& r : rows) {
        auto a = sortVec(r.in);
        EXPECT_EQ(fpQSort(a.ppsa()), 0);
        EXPECT_EQ(bitsOf(a.vec()), bitsOf(r.out));
    }
    // Long vectors full of ties, zeros of both signs and NaNs: the same bits
    // as the written-out sort, and nothing lost.
    std::mt19937 rng(7);
    const float pool[] = {0, N0, 1, -1, NaN, 2.5f};
    for (int round = 0; round < 20; ++round) {
        V v(1 + rng() % 3000);
        for (float& f : v) f = rng() % 3 ? pool[rng() % 6] : float(int(rng() % 200) - 100);
        V expect = v;
        referenceQuickSort(expect, 0, ptrdiff_t(expect.size()) - 1);
        auto a = sortVec(v);
        ASSERT_EQ(fpQSort(a.ppsa()), 0);
        ASSERT_EQ(bitsOf(a.vec()), bitsOf(expect)) << "round " << round;
    }
}

TEST(Sorting, ExchangeSortIsStableAndLeavesNaNsInPlace) {
    const float N0 = -0.f;
    struct Row {
        V in;
        V out;
    };
    const Row rows[] = {
        {{0, N0}, {0, N0}},
        {{N0, 1, 0, -1, N0}, {-1, N0, 0, N0, 1}},
        {{3, NaN, 2, 1}, {3, NaN, 1, 2}},
        {{NaN, 5, 4, NaN, NaN, 9, 8, 7}, {NaN, 4, 5, NaN, NaN, 7, 8, 9}},
    };
    for (const Row& r : rows) {
        auto a = sortVec(r.in);
        EXPECT_EQ(fpSort(a.ppsa()), 0);
        EXPECT_EQ(bitsOf(a.vec()), bitsOf(r.out));
    }
}

TEST(Sorting, ShapeFailures) {
    auto twoD = plane(3, 3);
    VBArray<int16_t> ints(0, 4);
    EXPECT_EQ(fpQSort(twoD.ppsa()), fsWrongDimensions);
    EXPECT_EQ(fpSort(twoD.ppsa()), fsWrongDimensions);
    EXPECT_EQ(fpQSort(ints.ppsa()), fsWrongElementSize);
    float sky = -1;
    VBArray<float> v(0, 9);
    EXPECT_EQ(fpGetSky(v.ppsa(), 0, &sky, 0.5f), fsWrongDimensions);
    auto longs = plane<double>(3, 3);
    EXPECT_EQ(fpGetSky(longs.ppsa(), 0, &sky, 0.5f), fsWrongElementSize);
    EXPECT_EQ(sky, -1.f);
}

namespace {
// A W x H plane holding y x W + x, so that the sample comes out already sorted
// and each position names the pixel it came from.
VBArray<float> positions(int w, int h) {
    auto a = plane(w, h);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = float(i);
    return a;
}
}  // namespace

TEST(Sorting, SkyFromTheSampleGrid) {
    // 100 x 100, border 0: every pixel sampled; the values are a shuffle of 0..9999.
    auto a = plane(100, 100);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = float((i * 7919) % 10000);
    float sky = -1;
    EXPECT_EQ(fpGetSky(a.ppsa(), 0, &sky, 0.5f), 0);
    EXPECT_EQ(sky, 4999.f);
    EXPECT_EQ(a(0, 1), 1900.f);  // the plane is only read

    // 400 x 300, border 10: step 2, 190 x 140 = 26600 samples.
    auto b = positions(400, 300);
    struct Row {
        float fraction, sky;
    };
    const Row rows[] = {
        {0, 10 * 400 + 10},
        {1, 288 * 400 + 388},
        {0.5f, 148 * 400 + 388},  // sample 13299: grid row 69, column 189
        {2, 288 * 400 + 388},     // outside 0..1: the nearest end
        {-1, 10 * 400 + 10},
        {NaN, 10 * 400 + 10},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fpGetSky(b.ppsa(), 10, &sky, r.fraction), 0);
        EXPECT_EQ(sky, r.sky) << "fraction " << r.fraction;
    }
}

TEST(Sorting, SkyOfRegionsOfExtremeShape) {
    float sky = -1;
    // Wide and thin: step 7 gives 142858 samples, more than 65536.
    auto wide = positions(1000000, 3);
    EXPECT_EQ(fpGetSky(wide.ppsa(), 0, &sky, 1), 0);
    EXPECT_EQ(sky, 999999.f);
    EXPECT_EQ(fpGetSky(wide.ppsa(), 0, &sky, 0), 0);
    EXPECT_EQ(sky, 0.f);

    // A border that leaves no pixel: 7 and Sky untouched; one less leaves 2 x 2.
    auto small = positions(20, 20);
    sky = -1;
    EXPECT_EQ(fpGetSky(small.ppsa(), 10, &sky, 0.5f), fsDivideByZero);
    EXPECT_EQ(fpGetSky(small.ppsa(), 1000, &sky, 0.5f), fsDivideByZero);
    EXPECT_EQ(sky, -1.f);
    EXPECT_EQ(small.psa()->cLocks, 0u);
    EXPECT_EQ(fpGetSky(small.ppsa(), 9, &sky, 1), 0);
    EXPECT_EQ(sky, 10 * 20 + 10.f);

    // A negative border: 3 before the plane is locked.
    safearray_test::failNextLock(small.psa());
    EXPECT_EQ(fpGetSky(small.ppsa(), -1, &sky, 0.5f), fsWrongElementCount);
    small.psa()->fFeatures = 0;
    EXPECT_EQ(fpGetSky(small.ppsa(), 0, nullptr, 0.5f), fsMathError);
    EXPECT_EQ(small.psa()->cLocks, 0u);

    // NaNs in the sample take the quicksort's own order: {NaN, 2, 1} -> {1, 2, NaN}.
    auto withNaN = plane(3, 1, {NaN, 2, 1});
    EXPECT_EQ(fpGetSky(withNaN.ppsa(), 0, &sky, 0.5f), 0);
    EXPECT_EQ(sky, 2.f);
    EXPECT_EQ(fpGetSky(withNaN.ppsa(), 0, &sky, 1), 0);
    EXPECT_TRUE(std::isnan(sky));
}

// Long vectors without NaN and without both zeros sort by their bits; the
// result must be std::sort's, over every sign, exponent and subnormal, one
// zero of either sign, infinities, runs of equal values, and vectors on
// either side of the length where the bit sort starts.
TEST(Sorting, LongVectorsSortedByTheirBitsMatchStdSort) {
    std::mt19937 rng(11);
    auto anyFloat = [&] {
        float f;
        do {
            const uint32_t u = rng();
            std::memcpy(&f, &u, 4);
        } while (std::isnan(f) || f == 0);
        return f;
    };
    struct Case { size_t n; int kind; };
    const Case cases[] = {{4095, 0}, {4096, 0}, {100003, 0}, {100003, 1}, {100003, 2}, {300000, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " kind " << c.kind);
        V v(c.n);
        for (size_t i = 0; i < c.n; ++i) {
            switch (c.kind) {
            case 0: v[i] = anyFloat(); break;
            case 1: v[i] = float(int(rng() % 50) - 25); break;  // few distinct values, +0 among them
            case 2: v[i] = i % 3 ? -float(rng() % 1000) * 1e-42f : -std::numeric_limits<float>::infinity(); break;
            default: v[i] = 1000.0f + float(rng() % 65536) / 64.0f; break;  // one exponent: shared digits
            }
        }
        if (c.kind == 0) v[c.n / 2] = -0.0f;  // one zero, of the negative sign
        auto a = sortVec(v);
        ASSERT_EQ(fpQSort(a.ppsa()), fsOK);
        V want = v;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(bitsOf(a.vec()), bitsOf(want));
    }
}
