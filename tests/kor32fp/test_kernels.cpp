// Kernel filters: fixed and caller neighbourhoods, frames, the noise median.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

#include "fptest.h"

using fptest::bits;
using fptest::plane;

namespace {

using Filter = int32_t (*)(SAFEARRAY**, SAFEARRAY**);

// Pairs a filter with its margin, the frame width it copies unchanged: 1 for the 3 x 3
// neighbourhoods and 2 for the 5 x 5 ones, which FrameIsCopiedBitForBit uses to find the frame.
struct Named {
    const char* name;
    Filter run;
    int margin;
};

// Adapts fpNoise to the two-argument Filter signature, with a deviation factor of 1.
int32_t noise1(SAFEARRAY** s, SAFEARRAY** d) { return fpNoise(s, d, 1.0f); }
// Element 4 of a caller kernel reads offset (0, 0) by the table in
// CallerKernelElementsPickTheirNeighbours, so a lone 1 there, multiplier 1 and adder 0 copy the
// source.
int32_t cust3Identity(SAFEARRAY** s, SAFEARRAY** d) {
    VBArray<float> k(0, 8);
    k(4) = 1;
    return fpCust3(s, d, k.ppsa(), 1, 0);
}
// The first nine of the 25 elements are the inner 3 x 3 block in the same order, so element 4 is
// again the centre.
int32_t cust5Identity(SAFEARRAY** s, SAFEARRAY** d) {
    VBArray<float> k(0, 24);
    k(4) = 1;
    return fpCust5(s, d, k.ppsa(), 1, 0);
}

// The table-driven tests run every entry here, so a new filter needs a correct margin to pass the
// frame test.
const Named kAll[] = {
    {"crisp", fpCrisp, 1}, {"sharp", fpSharp, 1}, {"blurr", fpBlurr, 1},
    {"avg3", fpAvg3, 1},   {"avg5", fpAvg5, 2},   {"cust3", cust3Identity, 1},
    {"cust5", cust5Identity, 2}, {"noise", noise1, 1},
};

// A fixed seed makes each plane repeat from run to run, and different seeds give the tests
// different planes.
VBArray<float> randomKernelPlane(int w, int h, unsigned seed) {
    auto p = plane(w, h);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-50.f, 200.f);
    for (auto& v : p.vec()) v = u(rng);
    return p;
}

}  // namespace

// The weights of each fixed kernel sum to 1 (crisp 5 - 4 x 1, blurr 5 / 5), and the median of nine
// 7s is 7, so the interior stays exactly 7.
TEST(Kernels, ConstantPlaneStaysConstant) {
    for (const Named& f : kAll) {
        auto s = plane(9, 8), d = plane(9, 8);
        s.fill(7.f);
        ASSERT_EQ(f.run(s.ppsa(), d.ppsa()), 0) << f.name;
        for (float v : d.vec()) ASSERT_EQ(v, 7.f) << f.name;
    }
}

// Crisp gives 5 x 100 = 500 at the centre, -100 on the four side neighbours and 0 on the
// diagonals. Blurr spreads 100 / 5 = 20 over a plus shape. Avg3 gives 100 / 9 over the 3 x 3
// block. Noise sees a lone 100 among eight zeros: median 0, spread 0, so the centre becomes 0.
TEST(Kernels, BrightPixelInTheMiddle) {
    auto s = plane(11, 11), d = plane(11, 11);
    s(5, 5) = 100;
    fpCrisp(s.ppsa(), d.ppsa());
    EXPECT_EQ(d(5, 5), 500.f);
    for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(d(x, y), -100.f);
    EXPECT_EQ(d(4, 4), 0.f);
    fpBlurr(s.ppsa(), d.ppsa());
    for (auto [x, y] : {std::pair{5, 5}, {4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(d(x, y), 20.f);
    EXPECT_EQ(d(4, 4), 0.f);
    fpAvg3(s.ppsa(), d.ppsa());
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x) EXPECT_FLOAT_EQ(d(x, y), 11.111111f);
    EXPECT_EQ(d(3, 5), 0.f);
    fpNoise(s.ppsa(), d.ppsa(), 1.f);
    EXPECT_EQ(d(5, 5), 0.f);
}

TEST(Kernels, FrameIsCopiedBitForBit) {
    // A pixel on the frame, and a NaN pattern that must survive untouched.
    const float odd = std::bit_cast<float>(0x7FC01234u);
    for (const Named& f : kAll) {
        auto s = plane(11, 11), d = plane(11, 11);
        s(0, 5) = 100;
        s(10, 0) = odd;
        d.fill(-1);
        ASSERT_EQ(f.run(s.ppsa(), d.ppsa()), 0) << f.name;
        EXPECT_EQ(d(0, 5), 100.f) << f.name;
        EXPECT_EQ(bits(d(10, 0)), 0x7FC01234u) << f.name;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                // On an 11 x 11 plane with margin 2 the frame is x or y below 2 or above 8.
                bool frame = x < f.margin || y < f.margin || x > 10 - f.margin || y > 10 - f.margin;
                if (frame) {
                    EXPECT_EQ(bits(d(x, y)), bits(s(x, y))) << f.name << " " << x << "," << y;
                }
            }
    }
}

// A 2 x 2 plane has no interior even for 3 x 3 filters, so each filter hands back the source.
TEST(Kernels, SmallPlanesHaveNoInteriorOrANarrowOne) {
    for (const Named& f : kAll) {
        auto s = randomKernelPlane(2, 2, 1), d = plane(2, 2);
        ASSERT_EQ(f.run(s.ppsa(), d.ppsa()), 0) << f.name;
        EXPECT_EQ(d.vec(), s.vec()) << f.name;
    }
    // 4 x 9: the 5 x 5 filters copy it, the 3 x 3 compute x = 1, 2 and y = 1 .. 7.
    auto s = randomKernelPlane(4, 9, 2), d = plane(4, 9);
    fpAvg5(s.ppsa(), d.ppsa());
    EXPECT_EQ(d.vec(), s.vec());
    fpBlurr(s.ppsa(), d.ppsa());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x) {
            bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 7;
            EXPECT_EQ(d(x, y) == s(x, y), !inside) << x << "," << y;
        }
}

// Indices 0 to 8 run dy fastest within each dx column; indices 9 to 24 form the outer 5 x 5 ring:
// the dx = -2 column, pairs for dx = -1, 0 and 1, then the dx = 2 column.
TEST(Kernels, CallerKernelElementsPickTheirNeighbours) {
    // Where a lone 1 in element k of the kernel reads from: (dx, dy).
    const int offsets[25][2] = {
        {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
        {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, -2}, {-1, 2}, {0, -2}, {0, 2},
        {1, -2},  {1, 2},   {2, -2}, {2, -1}, {2, 0}, {2, 1}, {2, 2},
    };
    auto s = randomKernelPlane(13, 10, 3);
    for (int n : {9, 25})
        for (int k = 0; k < n; ++k) {
            VBArray<float> kernel(0, n - 1);
            kernel(k) = 1;
            auto d = plane(13, 10);
            ASSERT_EQ((n == 9 ? fpCust3 : fpCust5)(s.ppsa(), d.ppsa(), kernel.ppsa(), 1, 0), 0);
            int m = n == 9 ? 1 : 2;
            // Only the interior is compared; the frame is covered by FrameIsCopiedBitForBit.
            for (int y = m; y < 10 - m; ++y)
                for (int x = m; x < 13 - m; ++x)
                    ASSERT_EQ(d(x, y), s(x + offsets[k][0], y + offsets[k][1])) << n << " element " << k;
        }
}

TEST(Kernels, MultiplierAdderAndKernelLength) {
    auto s = randomKernelPlane(6, 5, 4), d = plane(6, 5);
    VBArray<float> k9(0, 8);
    k9.fill(3);
    // A multiplier of 0 with adder 5 gives 5 whatever the kernel holds. On a 6 x 5 plane, x % 5
    // and y % 4 are non-zero exactly on the interior x 1..4, y 1..3.
    ASSERT_EQ(fpCust3(s.ppsa(), d.ppsa(), k9.ppsa(), 0, 5), 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(d(x, y), (x % 5 && y % 4) ? 5.f : s(x, y));

    // Short kernels are refused before anything is written.
    d.fill(-1);
    VBArray<float> k8(0, 7), k24(0, 23);
    EXPECT_EQ(fpCust3(s.ppsa(), d.ppsa(), k8.ppsa(), 1, 0), fsWrongElementCount);
    EXPECT_EQ(fpCust5(s.ppsa(), d.ppsa(), k24.ppsa(), 1, 0), fsWrongElementCount);
    for (float v : d.vec()) EXPECT_EQ(v, -1.f);

    // Elements past 25 are ignored.
    VBArray<float> k30(0, 29);
    k30(4) = 2;
    for (int i = 25; i < 30; ++i) k30(i) = 1000;
    ASSERT_EQ(fpCust5(s.ppsa(), d.ppsa(), k30.ppsa(), 0.5f, 0), 0);
    EXPECT_EQ(d(2, 2), s(2, 2));
    EXPECT_EQ(d(3, 2), s(3, 2));
}

TEST(Kernels, ShapeAndLockStatuses) {
    auto s = plane(6, 5), narrow = plane(5, 5), d = plane(6, 5);
    // A destination one column narrower than the source is refused with the count status.
    EXPECT_EQ(fpSharp(s.ppsa(), narrow.ppsa()), fsWrongElementCount);
    auto k2d = plane(3, 3);
    EXPECT_EQ(fpCust3(s.ppsa(), d.ppsa(), k2d.ppsa(), 1, 0), fsWrongDimensions);
    VBArray<int16_t> k16(0, 8);
    EXPECT_EQ(fpCust3(s.ppsa(), d.ppsa(), k16.ppsa(), 1, 0), fsWrongElementSize);
    // A kernel of the wrong element size wins over a destination of the wrong shape.
    EXPECT_EQ(fpCust3(s.ppsa(), narrow.ppsa(), k16.ppsa(), 1, 0), fsWrongElementSize);

    VBArray<float> k(0, 8);
    // After the kernel's lock fails, the source and destination are unlocked again, so the lock
    // counts sum to 0.
    safearray_test::failNextLock(k.psa());
    EXPECT_EQ(fpCust3(s.ppsa(), d.ppsa(), k.ppsa(), 1, 0), fsLockFailed);
    EXPECT_EQ(s.psa()->cLocks + d.psa()->cLocks + k.psa()->cLocks, 0u);
    // The filter still runs when the final unlock fails: multiplier 0 with adder 9 writes 9 into
    // the interior, and the status reports the unlock.
    safearray_test::failNextUnlock(s.psa());
    EXPECT_EQ(fpCust3(s.ppsa(), d.ppsa(), k.ppsa(), 0, 9), fsUnlockFailed);
    EXPECT_EQ(d.psa()->cLocks + k.psa()->cLocks, 0u);
    EXPECT_EQ(d(2, 2), 9.f);
}

// The centre is replaced when |centre - median| exceeds spread x deviation. With deviation 1 that
// is 45 > 6, giving 5. With 10 it is 45 against 60, so 50 stays. With 7.4 it is 45 against 44.4,
// giving 5.
TEST(Kernels, NoiseThresholdRule) {
    // Neighbourhood 1 2 3 / 4 50 5 / 6 7 8: median 5, spread 8 - 2 = 6.
    auto s = plane(3, 3, {1, 2, 3, 4, 50, 5, 6, 7, 8}), d = plane(3, 3);
    struct Row {
        float deviation, centre;
    } rows[] = {{1, 5}, {10, 50}, {7.5f, 50}, {7.4f, 5}};
    // 45 / 6 = 7.5: at exactly the threshold the centre stays.
    for (const Row& r : rows) {
        ASSERT_EQ(fpNoise(s.ppsa(), d.ppsa(), r.deviation), 0);
        EXPECT_EQ(d(1, 1), r.centre) << r.deviation;
    }
    // A NaN in the neighbourhood ends the sort and leaves a value in place.
    auto n = plane(3, 3, {1, 2, 3, 4, 50, 5, 6, 7, std::nanf("")});
    // Only the status is checked here, not the value left in place.
    EXPECT_EQ(fpNoise(n.ppsa(), d.ppsa(), 1.f), 0);
    // Equal values keep their listed order in the sort: the fifth of eight
    // zeros listed -0 +0 -0 +0 -0 +0 +0 -0 is a -0.
    auto z = plane(3, 3, {-0.f, 0.f, -0.f, 0.f, 1e9f, -0.f, 0.f, 0.f, -0.f});
    // The centre 1e9 against a spread of 0 is replaced by the median. Bits are compared because -0
    // == +0.
    ASSERT_EQ(fpNoise(z.ppsa(), d.ppsa(), 1.f), 0);
    EXPECT_EQ(bits(d(1, 1)), bits(-0.f));
}
