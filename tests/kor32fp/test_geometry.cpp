// Mirrors, quarter turns, region copy, merge and stretch: where each element goes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fptest.h"

using fptest::plane;
using V = std::vector<float>;

namespace {
// A W x H plane holding 0, 1, 2, ... in element order.
VBArray<float> counting(int w, int h) {
    auto a = plane(w, h);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = float(i);
    return a;
}
}  // namespace

TEST(Geometry, MirrorsReverseOneIndex) {
    auto a = plane(3, 2, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(fpMirY(a.ppsa()), 0);
    EXPECT_EQ(a.vec(), (V{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(fpMirX(a.ppsa()), 0);
    EXPECT_EQ(a.vec(), (V{6, 5, 4, 3, 2, 1}));

    // Odd height: the middle row stays.
    auto b = plane(2, 3, {1, 2, 3, 4, 5, 6});
    fpMirX(b.ppsa());
    EXPECT_EQ(b.vec(), (V{5, 6, 3, 4, 1, 2}));

    auto column = plane(1, 4, {1, 2, 3, 4});
    fpMirY(column.ppsa());
    EXPECT_EQ(column.vec(), (V{1, 2, 3, 4}));

    // Twice restores, also on a plane large enough to be split over threads.
    auto big = counting(1023, 517), twice = big;
    fpMirY(twice.ppsa());
    EXPECT_EQ(twice(0, 5), big(1022, 5));
    fpMirY(twice.ppsa());
    fpMirX(twice.ppsa());
    EXPECT_EQ(twice(7, 0), big(7, 516));
    fpMirX(twice.ppsa());
    EXPECT_EQ(twice.vec(), big.vec());
}

TEST(Geometry, QuarterTurns) {
    auto src = plane(3, 2, {1, 2, 3, 4, 5, 6});
    auto dst = plane(2, 3);
    EXPECT_EQ(fpRotR(src.ppsa(), dst.ppsa()), 0);
    EXPECT_EQ(dst.vec(), (V{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(fpRotL(src.ppsa(), dst.ppsa()), 0);
    EXPECT_EQ(dst.vec(), (V{3, 6, 2, 5, 1, 4}));

    // The destination must have the turned sides: 3 and nothing written.
    auto same = plane(3, 2, {9, 9, 9, 9, 9, 9});
    EXPECT_EQ(fpRotR(src.ppsa(), same.ppsa()), fsWrongElementCount);
    EXPECT_EQ(same.vec(), (V(6, 9)));
    auto wrongHeight = plane(2, 4);
    EXPECT_EQ(fpRotL(src.ppsa(), wrongHeight.ppsa()), fsWrongElementCount);

    // Right then left gives the source back, across tile and thread borders.
    auto big = counting(1000, 777), turned = plane(777, 1000), back = plane(1000, 777);
    EXPECT_EQ(fpRotR(big.ppsa(), turned.ppsa()), 0);
    EXPECT_EQ(turned(776 - 5, 999), big(999, 5));  // Dst(H-1-y, x) = Src(x, y)
    EXPECT_EQ(fpRotL(turned.ppsa(), back.ppsa()), 0);
    EXPECT_EQ(back.vec(), big.vec());
}

TEST(Geometry, CopyRegion) {
    auto src = counting(5, 4);
    auto dst = plane(3, 3, {-1, -1, -1, -1, -1, -1, -1, -1, -1});
    EXPECT_EQ(fpCopyRegion(src.ppsa(), dst.ppsa(), 1, 2, 2, 3), 0);
    EXPECT_EQ(dst.vec(), (V{11, 12, -1, 16, 17, -1, -1, -1, -1}));

    auto one = plane(2, 2);
    EXPECT_EQ(fpCopyRegion(src.ppsa(), one.ppsa(), 4, 4, 3, 3), 0);
    EXPECT_EQ(one.vec(), (V{19, 0, 0, 0}));

    // An empty rectangle copies nothing, wherever it lies.
    EXPECT_EQ(fpCopyRegion(src.ppsa(), one.ppsa(), 3, 2, 0, 0), 0);
    EXPECT_EQ(fpCopyRegion(src.ppsa(), one.ppsa(), 100, 99, -5, 7), 0);
    EXPECT_EQ(one.vec(), (V{19, 0, 0, 0}));

    struct Row {
        int x1, x2, y1, y2;
    };
    // Outside Src, or larger than Dst (2 x 2): 3 before anything is touched.
    for (Row r : {Row{-1, 0, 0, 0}, Row{4, 5, 0, 0}, Row{0, 0, -1, 0}, Row{0, 0, 3, 4}, Row{0, 2, 0, 0},
                  Row{0, 0, 0, 2}}) {
        safearray_test::failNextLock(src.psa());  // would give 4 if the frame got that far
        EXPECT_EQ(fpCopyRegion(src.ppsa(), one.ppsa(), r.x1, r.x2, r.y1, r.y2), fsWrongElementCount)
            << r.x1 << " " << r.x2 << " " << r.y1 << " " << r.y2;
        src.psa()->fFeatures = 0;
    }
    EXPECT_EQ(one.vec(), (V{19, 0, 0, 0}));
}

TEST(Geometry, MergeIsWeightedSumPlusConstant) {
    auto a = plane(3, 1, {10, 20, 30}), b = plane(3, 1, {1, 2, 3}), out = plane(3, 1);
    EXPECT_EQ(fpMerge(0.5f, a.ppsa(), 2.f, b.ppsa(), 100.f, out.ppsa()), 0);
    EXPECT_EQ(out.vec(), (V{107, 114, 121}));
    // Out the same array as A forms A - B in place.
    EXPECT_EQ(fpMerge(1.f, a.ppsa(), -1.f, b.ppsa(), 0.f, a.ppsa()), 0);
    EXPECT_EQ(a.vec(), (V{9, 18, 27}));
    // Rounded once from double: 16777216 + 1 + 1 in float steps would stay 16777216.
    auto big = plane(1, 1, {16777216.f}), unit = plane(1, 1, {1.f}), sum = plane(1, 1);
    fpMerge(1.f, big.ppsa(), 1.f, unit.ppsa(), 1.f, sum.ppsa());
    EXPECT_EQ(sum(0, 0), 16777218.f);
    // B, then Out, must have A's shape.
    auto other = plane(1, 3);
    EXPECT_EQ(fpMerge(1.f, a.ppsa(), 1.f, other.ppsa(), 0.f, a.ppsa()), fsWrongElementCount);
    EXPECT_EQ(fpMerge(1.f, a.ppsa(), 1.f, b.ppsa(), 0.f, other.ppsa()), fsWrongElementCount);
}

TEST(Geometry, StretchMapsARangeOntoAnother) {
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float lo, hi, outLo, outHi, in, out;
    };
    const Row rows[] = {
        {100, 200, 0, 255, 50, 0},       {100, 200, 0, 255, 150, 127.5f}, {100, 200, 0, 255, 250, 255},
        {100, 200, 0, 255, NaN, 0},      {100, 100, 10, 20, 100, 10},     {100, 100, 10, 20, 100.5f, 20},
        {100, 100, 10, 20, 99, 10},      {0, 10, 240, 0, 2.5f, 180},  // reversed output range
        {0, 360, 0, 1, 120, float(120.0 / 360.0)},
    };
    for (const Row& r : rows) {
        auto a = plane(1, 1, {r.in});
        EXPECT_EQ(fpStretch(a.ppsa(), r.lo, r.hi, r.outLo, r.outHi), 0);
        EXPECT_EQ(a(0, 0), r.out) << r.in << " in " << r.lo << ".." << r.hi;
    }
}

TEST(Geometry, ShapeFailures) {
    VBArray<float> vec(0, 5);
    auto ints = plane<int16_t>(2, 3);
    auto f = plane(3, 2);
    EXPECT_EQ(fpMirY(vec.ppsa()), fsWrongDimensions);
    EXPECT_EQ(fpMirX(ints.ppsa()), fsWrongElementSize);
    EXPECT_EQ(fpRotR(f.ppsa(), vec.ppsa()), fsWrongDimensions);
    EXPECT_EQ(fpRotL(f.ppsa(), ints.ppsa()), fsWrongElementSize);
    EXPECT_EQ(fpCopyRegion(vec.ppsa(), f.ppsa(), 0, 0, 0, 0), fsWrongDimensions);
    EXPECT_EQ(fpStretch(ints.ppsa(), 0, 1, 0, 1), fsWrongElementSize);
    safearray_test::failNextUnlock(f.psa());
    EXPECT_EQ(fpMirY(f.ppsa()), fsUnlockFailed);
}
