// The frame every export runs in: shape-test order, locks, unlocks, status.
#include <gtest/gtest.h>

#include "fptest.h"

using fptest::plane;

TEST(Frame, VersionIsSix) { EXPECT_EQ(GetKorFPDllVer(), 6); }

TEST(Frame, ShapeTestsRunDimensionsThenElementSizeThenCounts) {
    VBArray<float> vec(0, 9);
    VBArray<int16_t> ints = plane<int16_t>(3, 2);
    VBArray<float> a = plane(100, 50), b = plane(50, 100);
    b.fill(1.f);
    a.fill(2.f);
    // The vector is refused with the dimension status and left unchanged.
    EXPECT_EQ(fpFillSingle(vec.ppsa(), 1.f), fsWrongDimensions);
    EXPECT_EQ(vec(0), 0.f);
    EXPECT_EQ(fpFillSingle(ints.ppsa(), 1.f), fsWrongElementSize);
    // Equal totals, other sides: 3 and nothing written.
    EXPECT_EQ(fpAddArrays(a.ppsa(), b.ppsa()), fsWrongElementCount);
    // A count mismatch leaves a untouched.
    EXPECT_EQ(a(0, 0), 2.f);
    // A wrong element size in the second array wins over a count mismatch.
    VBArray<int16_t> small = plane<int16_t>(2, 2);
    SAFEARRAY* ps = small.psa();
    // A raw SAFEARRAY* is passed by address instead of through ppsa.
    EXPECT_EQ(fpAddArrays(a.ppsa(), &ps), fsWrongElementSize);
    // A vector second argument is a dimension failure, whatever the first's size.
    EXPECT_EQ(fpAddArrays(ints.ppsa(), vec.ppsa()), fsWrongDimensions);
    // A never-dimensioned array.
    VBArray<float> none;
    // An array with no dimensions is refused like a vector.
    EXPECT_EQ(fpFillSingle(none.ppsa(), 1.f), fsWrongDimensions);
}

TEST(Frame, FailedSecondLockUnlocksTheFirst) {
    auto a = plane(2, 2, {1, 2, 3, 4}), b = plane(2, 2, {1, 1, 1, 1});
    safearray_test::failNextLock(b.psa());
    EXPECT_EQ(fpAddArrays(a.ppsa(), b.ppsa()), fsLockFailed);
    // a's lock is released although b's lock failed.
    EXPECT_EQ(a.psa()->cLocks, 0u);
    EXPECT_EQ(b.psa()->cLocks, 0u);
    EXPECT_EQ(a(0, 0), 1.f);
}

TEST(Frame, FailedFirstUnlockStillUnlocksTheSecondAndGives5) {
    auto a = plane(2, 2, {1, 2, 3, 4}), b = plane(2, 2, {1, 1, 1, 1});
    safearray_test::failNextUnlock(a.psa());
    // The unlock status is reported after the work, and b's lock is still released.
    EXPECT_EQ(fpAddArrays(a.ppsa(), b.ppsa()), fsUnlockFailed);
    EXPECT_EQ(b.psa()->cLocks, 0u);
    EXPECT_EQ(a(1, 1), 5.f);  // the work is complete
}

TEST(Frame, UnlockFailureWinsOverDivideByZero) {
    auto a = plane(2, 1, {1, 2}), b = plane(2, 1, {0, 2});
    EXPECT_EQ(fpDivArrays(a.ppsa(), b.ppsa()), fsDivideByZero);
    auto c = plane(2, 1, {1, 2});
    safearray_test::failNextUnlock(b.psa());
    // c keeps 1 over the zero divisor and gets 2 / 2 = 1. The work runs, and the unlock failure
    // replaces the divide-by-zero status.
    EXPECT_EQ(fpDivArrays(c.ppsa(), b.ppsa()), fsUnlockFailed);
    EXPECT_EQ(c(1, 0), 1.f);
}

TEST(Frame, LowerBoundsAreIgnored) {
    VBArray<float> from1(1, 3, 1, 2), from0(0, 2, 0, 1);
    for (int i = 0; i < 6; ++i) from1.data()[i] = from0.data()[i] = float(i);
    EXPECT_EQ(fpAddConst(from1.ppsa(), 10.f), 0);
    EXPECT_EQ(fpAddConst(from0.ppsa(), 10.f), 0);
    EXPECT_EQ(from1.vec(), from0.vec());
    // With bounds 1..3 and 1..2, (3, 2) is the last of the six elements: 5 + 10 = 15.
    EXPECT_EQ(from1(3, 2), 15.f);
}

TEST(Frame, FillOnALongArrayStoresTheSinglesBits) {
    auto l = plane<int32_t>(2, 2);
    SAFEARRAY* pl = l.psa();
    EXPECT_EQ(fpFillSingle(&pl, 1.5f), 0);
    // A 4-byte integer plane passes the element-size check and receives the float's bit pattern.
    EXPECT_EQ(uint32_t(l(1, 1)), fptest::bits(1.5f));
}

TEST(Frame, OneArrayAsBothArguments) {
    auto a = plane(2, 1, {3, -4});
    EXPECT_EQ(fpAddArrays(a.ppsa(), a.ppsa()), 0);
    // {3, -4} added to itself gives {6, -8}, and multiplying that by itself gives {36, 64}.
    EXPECT_EQ(a(0, 0), 6.f);
    EXPECT_EQ(fpMultArrays(a.ppsa(), a.ppsa()), 0);
    EXPECT_EQ(a(1, 0), 64.f);
    // The lock count returns to zero after one array was passed as both arguments.
    EXPECT_EQ(a.psa()->cLocks, 0u);
}
