// Element-wise arithmetic and conversions: the values each formula gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fptest.h"

using fptest::bits;
using fptest::Inf;
using fptest::NaN;
using fptest::plane;

TEST(Elementwise, OnePlaneFormulas) {
    // Each row feeds one value through a one-plane formula in place and names the case for failure
    // messages.
    struct Row {
        const char* name;
        int32_t (*run)(SAFEARRAY**);
        float in;
        float out;
    };
    // Logarithms of zero, negative numbers and NaN give the fixed value 3.402823E+38 instead of an
    // infinity or NaN. exp overflows to infinity, and fpSqrt takes the root of the magnitude, so
    // -4 gives 2.
    const Row rows[] = {
        {"log10 100", fpLog10, 100.f, 2.f},
        {"log10 0", fpLog10, 0.f, 3.402823E+38f},
        {"log10 -5", fpLog10, -5.f, 3.402823E+38f},
        {"log10 NaN", fpLog10, NaN, 3.402823E+38f},
        {"ln 1", fpLog, 1.f, 0.f},
        {"ln -1", fpLog, -1.f, 3.402823E+38f},
        {"exp 0", fpExp, 0.f, 1.f},
        {"exp -1", fpExp, -1.f, 0.36787945f},
        {"exp 1000", fpExp, 1000.f, Inf},
        {"sqrt -4", fpSqrt, -4.f, 2.f},
        {"sqrt 9", fpSqrt, 9.f, 3.f},
        {"abs -2.5", fpAbs, -2.5f, 2.5f},
    };
    for (const Row& r : rows) {
        auto a = plane(1, 1, {r.in});
        EXPECT_EQ(r.run(a.ppsa()), 0) << r.name;
        // The exact bit patterns are compared, so infinity and the sentinel must match exactly.
        EXPECT_EQ(bits(a(0, 0)), bits(r.out)) << r.name << ": " << a(0, 0);
    }
    // NaN through fpSqrt stays NaN; only NaN-ness is checked here, not its bits.
    auto n = plane(1, 1, {NaN});
    fpSqrt(n.ppsa());
    EXPECT_TRUE(std::isnan(n(0, 0)));
}

TEST(Elementwise, LogSentinelIsNotTheLargestSingle) {
    // Pinning the bits of the sentinel literal catches any change in how it rounds, since it sits
    // below the largest finite float.
    EXPECT_EQ(bits(3.402823E+38f), 0x7F7FFFFDu);
}

TEST(Elementwise, ConstantsAndClip) {
    auto a = plane(4, 1, {NaN, -3, 300, 12.5f});
    // NaN ends at Lo, -3 and 300 clamp to 0 and 255, and 12.5 passes unchanged.
    EXPECT_EQ(fpClip(a.ppsa(), 0, 255), 0);
    EXPECT_EQ(a.vec(), (std::vector<float>{0, 0, 255, 12.5f}));
    // Lo above Hi: everything ends as Hi or Lo.
    auto b = plane(3, 1, {5, 15, 25});
    // Hi is tested first and Lo only for values not above it. So 5 is not above 10 but is below 20
    // and becomes 20, while 15 and 25 are above 10 and become 10.
    fpClip(b.ppsa(), 20, 10);
    EXPECT_EQ(b.vec(), (std::vector<float>{20, 10, 10}));
    auto c = plane(2, 1, {1, 2});
    fpAddConst(c.ppsa(), 0.5f);
    fpMultConst(c.ppsa(), 2.f);
    // Add, then multiply: (1 + 0.5) * 2 = 3 and (2 + 0.5) * 2 = 5.
    EXPECT_EQ(c.vec(), (std::vector<float>{3, 5}));
    fpFillSingle(c.ppsa(), -7.f);
    EXPECT_EQ(c.vec(), (std::vector<float>{-7, -7}));
}

TEST(Elementwise, DivisionSkipsZeroAndNaNDivisors) {
    auto a = plane(4, 1, {10, 10, 10, 9});
    auto b = plane(4, 1, {2, 0, NaN, -0.f});
    // Zero, NaN and negative-zero divisors leave the dividend as it was, while the rest are still
    // divided (10 / 2 = 5). The call reports fsDivideByZero when any divisor was skipped.
    EXPECT_EQ(fpDivArrays(a.ppsa(), b.ppsa()), fsDivideByZero);
    EXPECT_EQ(a.vec(), (std::vector<float>{5, 10, 10, 9}));
    auto c = plane(2, 1, {1, 3}), d = plane(2, 1, {4, 4});
    EXPECT_EQ(fpDivArrays(c.ppsa(), d.ppsa()), 0);
    EXPECT_EQ(c.vec(), (std::vector<float>{0.25f, 0.75f}));
}

TEST(Elementwise, PlanePairs) {
    auto a = plane(2, 1, {1, 2});
    auto bytes = plane<uint8_t>(2, 1, {200, 7});
    // Byte values are added onto the Single plane: 1 + 200 = 201 and 2 + 7 = 9.
    EXPECT_EQ(fpAddByteArrayToSingleArray(a.ppsa(), bytes.ppsa()), 0);
    EXPECT_EQ(a.vec(), (std::vector<float>{201, 9}));
    EXPECT_EQ(fpCopyByteArrayToSingleArray(a.ppsa(), bytes.ppsa()), 0);
    EXPECT_EQ(a.vec(), (std::vector<float>{200, 7}));
    // The Single plane must come first.
    EXPECT_EQ(fpCopyByteArrayToSingleArray(bytes.ppsa(), a.ppsa()), fsWrongElementSize);
    auto dark = plane(2, 1, {250, 1});
    // Dark subtraction: 200 - 250 = -50 and 7 - 1 = 6.
    EXPECT_EQ(fpDrkSub(a.ppsa(), dark.ppsa()), 0);
    EXPECT_EQ(a.vec(), (std::vector<float>{-50, 6}));  // no clamping at 0
}

TEST(Elementwise, FlatNormalisesToItsMaximumAndClamps) {
    auto img = plane(4, 1, {10, 10, 10, 10});
    auto flat = plane(4, 1, {0.5f, 0, 2, 1});
    // Each value is scaled by the flat maximum over its own flat value, then clamped to Lo..Hi. So
    // 10 * 2 / 0.5 = 40 clamps to 30, 10 * 2 / 1 = 20 and 10 * 2 / 2 = 10, and a zero flat value
    // leaves 10 unchanged.
    EXPECT_EQ(fpFlat(img.ppsa(), flat.ppsa(), 0, 30), 0);
    EXPECT_EQ(img.vec(), (std::vector<float>{30, 10, 10, 20}));
    auto neg = plane(1, 1, {-10});
    auto f1 = plane(1, 1, {1});
    fpFlat(neg.ppsa(), f1.ppsa(), 0, 30);
    // -10 * 1 / 1 = -10 clamps up to Lo, which is 0.
    EXPECT_EQ(neg(0, 0), 0.f);
}

TEST(Elementwise, ConversionsTruncateAndWrap) {
    auto s = plane(4, 1, {40000.0f, -2.9f, 300.7f, NaN});
    auto i16 = plane<int16_t>(4, 1);
    EXPECT_EQ(fpCopySingle2Integer(s.ppsa(), i16.ppsa()), 0);
    // Values are truncated toward zero, then wrapped: 40000 becomes 40000 - 65536 = -25536, -2.9
    // becomes -2 and NaN becomes 0.
    EXPECT_EQ(i16.vec(), (std::vector<int16_t>{-25536, -2, 300, 0}));

    auto b = plane(5, 1, {255.9f, 256.0f, 300.7f, -1.5f, 1e30f});
    auto u8 = plane<uint8_t>(5, 1);
    EXPECT_EQ(fpCopySingle2Byte(b.ppsa(), u8.ppsa()), 0);
    // The low byte is kept: 256 gives 0, 300.7 gives 300 - 256 = 44, -1.5 truncates to -1 and
    // gives 255, and 1e30 gives 0.
    EXPECT_EQ(u8.vec(), (std::vector<uint8_t>{255, 0, 44, 255, 0}));

    auto l = plane(3, 1, {-3.99f, 3e9f, 2147483647.f});
    auto i32 = plane<int32_t>(3, 1);
    EXPECT_EQ(fpCopySingle2Long(l.ppsa(), i32.ppsa()), 0);
    EXPECT_EQ(i32(0, 0), -3);
    // 3e9 lies outside int32, and its low 32 bits are kept.
    EXPECT_EQ(i32(1, 0), int32_t(uint32_t(3000000000u)));
    EXPECT_EQ(i32(2, 0), int32_t(0x80000000u));  // 2147483648 wraps

    auto longs = plane<int32_t>(2, 1, {16777217, -5});
    auto f = plane(2, 1);
    EXPECT_EQ(fpCopyLong2Single(longs.ppsa(), f.ppsa()), 0);
    // 16777217 needs 25 significant bits, so it rounds to 16777216 in a float.
    EXPECT_EQ(f.vec(), (std::vector<float>{16777216.f, -5.f}));

    auto ints = plane<int16_t>(2, 1, {-32768, 32767});
    EXPECT_EQ(fpCopyInteger2Single(ints.ppsa(), f.ppsa()), 0);
    EXPECT_EQ(f.vec(), (std::vector<float>{-32768.f, 32767.f}));

    auto src = plane(2, 1, {NaN, -0.f}), dst = plane(2, 1);
    EXPECT_EQ(fpCopy(src.ppsa(), dst.ppsa()), 0);
    // fpCopy moves the bits unchanged, keeping NaN and negative zero.
    EXPECT_EQ(bits(dst(0, 0)), bits(NaN));
    EXPECT_EQ(bits(dst(1, 0)), 0x80000000u);
    // A destination of another shape: 3, nothing written.
    auto other = plane<int16_t>(1, 4);
    // A 1 x 4 destination has the same 4 elements as the 4 x 1 source and is still refused.
    EXPECT_EQ(fpCopySingle2Integer(s.ppsa(), other.ppsa()), fsWrongElementCount);
}

TEST(Elementwise, LargePlaneSplitOverThreadsMatchesSerialFormula) {
    auto a = plane(1500, 1000);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = float(i % 977) * 0.37f;
    auto b = a;
    for (size_t i = 0; i < b.size(); ++i) b.data()[i] = float(i % 13) - 6.f;
    auto expect = a;
    for (size_t i = 0; i < a.size(); ++i) {
        float bv = b.data()[i];
        // The expectation divides in double and rounds once to float, skipping zero divisors,
        // which occur wherever i % 13 == 6.
        if (bv != 0) expect.data()[i] = float(double(a.data()[i]) / double(bv));
    }
    EXPECT_EQ(fpDivArrays(a.ppsa(), b.ppsa()), fsDivideByZero);
    // Vector equality checks all 1.5 million elements, so each part of the split must round
    // exactly as the serial formula does.
    EXPECT_EQ(a.vec(), expect.vec());
}
