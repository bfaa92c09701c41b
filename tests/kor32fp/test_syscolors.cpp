// System colours: the library's 25-entry table, saved, set to the night
// scheme and restored through the caller's vector.
#include <gtest/gtest.h>

#include "fptest.h"

namespace {

using Colors = std::vector<int32_t>;

Colors current() {
    VBArray<int32_t> v(0, 24);
    EXPECT_EQ(SaveSystemColors(v.ppsa()), 0);
    return v.vec();
}

// Puts the table back as the test found it.
class SysColors : public ::testing::Test {
protected:
    void SetUp() override { saved = current(); }
    void TearDown() override {
        VBArray<int32_t> v(0, 24);
        v.vec() = saved;
        EXPECT_EQ(RestoreSystemColors(v.ppsa()), 0);
    }
    Colors saved;
};

}  // namespace

TEST_F(SysColors, CountIs25) {
    int32_t n = 0;
    EXPECT_EQ(GetNumberOfSystemColors(&n), 0);
    EXPECT_EQ(n, 25);
    EXPECT_EQ(GetNumberOfSystemColors(nullptr), -1);
}

TEST_F(SysColors, NightSchemeAndRestore) {
    VBArray<int32_t> before(0, 256);
    before.fill(-7);
    ASSERT_EQ(SaveSystemColors(before.ppsa()), 0);
    EXPECT_EQ(before(25), -7);  // only 0..24 are used
    EXPECT_EQ(before(256), -7);

    EXPECT_EQ(SetNightColors(), 0);
    const int32_t B = 0x02000000, D = 0x02000060, R = 0x02000080;
    const Colors night = {B, B, B, B, B, B, R, R, R, R, R, D, B, D, B, B, D, D, R, D, B, R, R, R, B};
    Colors now = current();
    EXPECT_EQ(now, night);
    EXPECT_EQ(now[8] & 0xFFFFFF, 128);  // window text: red 128, green and blue 0
    EXPECT_EQ(now[5] & 0xFFFFFF, 0);    // window background: black

    EXPECT_EQ(RestoreSystemColors(before.ppsa()), 0);
    EXPECT_EQ(current(), Colors(before.vec().begin(), before.vec().begin() + 25));
    EXPECT_NE(current(), night);
}

TEST_F(SysColors, VectorsAreReadInBlockOrder) {
    VBArray<int32_t> from1(1, 25);
    for (int i = 1; i <= 25; ++i) from1(i) = 0x00010000 * i;
    EXPECT_EQ(RestoreSystemColors(from1.ppsa()), 0);
    VBArray<int32_t> back(1, 25);
    EXPECT_EQ(SaveSystemColors(back.ppsa()), 0);
    EXPECT_EQ(back(1), 0x00010000);  // its element 1 holds system colour 0
    EXPECT_EQ(back(25), 0x00190000);
    // A vector that was never filled sets what it holds: black everywhere.
    VBArray<int32_t> zeros(0, 24);
    EXPECT_EQ(RestoreSystemColors(zeros.ppsa()), 0);
    EXPECT_EQ(current(), Colors(25, 0));
}

TEST_F(SysColors, ShapeFailuresChangeNothing) {
    VBArray<int32_t> short24(0, 23);
    short24.fill(5);
    EXPECT_EQ(SaveSystemColors(short24.ppsa()), fsWrongElementCount);
    EXPECT_EQ(short24.vec(), Colors(24, 5));
    EXPECT_EQ(RestoreSystemColors(short24.ppsa()), fsWrongElementCount);
    VBArray<int32_t> twoD(0, 4, 0, 4);
    EXPECT_EQ(RestoreSystemColors(twoD.ppsa()), fsWrongDimensions);
    VBArray<int16_t> ints(0, 30);
    EXPECT_EQ(RestoreSystemColors(ints.ppsa()), fsWrongElementSize);
    EXPECT_EQ(current(), saved);
    VBArray<int32_t> v(0, 24);
    safearray_test::failNextLock(v.psa());
    EXPECT_EQ(RestoreSystemColors(v.ppsa()), fsLockFailed);
    EXPECT_EQ(current(), saved);
}
