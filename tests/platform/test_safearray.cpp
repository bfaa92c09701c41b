#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <functional>
#include <new>
#include <stdexcept>

#include "safearray/vbarray.h"

TEST(SafeArray, DescriptorLayoutStoresBoundsLastDimensionFirst) {
    VBArray<float> a(1, 4, 0, 2);  // (1 To 4, 0 To 2)
    SAFEARRAY* s = a.psa();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cDims, 2);
    EXPECT_EQ(s->cbElements, 4u);
    EXPECT_EQ(s->rgsabound[1].cElements, 4u);  // first index
    EXPECT_EQ(s->rgsabound[1].lLbound, 1);
    EXPECT_EQ(s->rgsabound[0].cElements, 3u);  // second index
    EXPECT_EQ(s->rgsabound[0].lLbound, 0);
    a(2, 1) = 7.f;
    EXPECT_EQ(static_cast<float*>(s->pvData)[1 * 4 + 1], 7.f);
}

TEST(SafeArray, ElementSizesOfEveryType) {
    EXPECT_EQ(VBArray<int16_t>(0, 1, 0, 1).psa()->cbElements, 2u);
    EXPECT_EQ(VBArray<uint8_t>(0, 1, 0, 1).psa()->cbElements, 1u);
    EXPECT_EQ(VBArray<int32_t>(0, 1).psa()->cbElements, 4u);
    EXPECT_EQ(VBArray<RGBTriple>(0, 1, 0, 1).psa()->cbElements, 3u);
    VBArray<float> cube(0, 1, 0, 2, 0, 3);
    EXPECT_EQ(cube.psa()->cDims, 3);
    EXPECT_EQ(cube.psa()->rgsabound[0].cElements, 4u);
    EXPECT_EQ(cube.psa()->rgsabound[2].cElements, 2u);
    cube(1, 2, 3) = 5.f;
    EXPECT_EQ(cube.data()[(3 * 3 + 2) * 2 + 1], 5.f);
}

TEST(SafeArray, LocksNestAndUnlockOfUnlockedFails) {
    VBArray<float> a(0, 1, 0, 1);
    SAFEARRAY* s = a.psa();
    EXPECT_EQ(SafeArrayLock(s), 0);
    EXPECT_EQ(SafeArrayLock(s), 0);
    EXPECT_EQ(s->cLocks, 2u);
    EXPECT_EQ(SafeArrayUnlock(s), 0);
    EXPECT_EQ(SafeArrayUnlock(s), 0);
    EXPECT_NE(SafeArrayUnlock(s), 0);
    EXPECT_EQ(s->cLocks, 0u);
}

TEST(SafeArray, TestHookFailsOnlyTheNextCall) {
    VBArray<float> a(0, 1, 0, 1);
    SAFEARRAY* s = a.psa();
    safearray_test::failNextLock(s);
    EXPECT_NE(SafeArrayLock(s), 0);
    EXPECT_EQ(s->cLocks, 0u);
    EXPECT_EQ(SafeArrayLock(s), 0);
    safearray_test::failNextUnlock(s);
    EXPECT_NE(SafeArrayUnlock(s), 0);
    EXPECT_EQ(SafeArrayLock(s), 0);
    EXPECT_EQ(SafeArrayUnlock(s), 0);
}

TEST(SafeArray, CopyAndMoveKeepContentsAndDescriptor) {
    VBArray<int16_t> a(-1, 1, 1, 2);
    a(-1, 1) = 3;
    a(1, 2) = 9;
    VBArray<int16_t> b = a;
    EXPECT_EQ(b(-1, 1), 3);
    EXPECT_EQ(b.psa()->pvData, b.data());
    VBArray<int16_t> c = std::move(b);
    EXPECT_EQ(c(1, 2), 9);
    EXPECT_EQ(c.psa()->pvData, c.data());
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(b.psa(), nullptr);
    EXPECT_EQ(c.lbound(1), -1);
    EXPECT_EQ(c.ubound(2), 2);
}

// Assigning an array of as many elements reuses the block: the values, the
// bounds and the descriptor are the source's, whatever the target's shape was.
TEST(SafeArray, AssignmentOfTheSameSizeTakesValuesAndBounds) {
    VBArray<float> src(0, 2, 1, 2);  // 3 x 2
    for (int y = 1; y <= 2; ++y)
        for (int x = 0; x <= 2; ++x) src(x, y) = float(10 * y + x);
    VBArray<float> dst(-1, 0, 5, 7);  // 2 x 3, other bounds
    dst(-1, 5) = -7;
    const float* block = dst.data();
    dst = src;
    EXPECT_EQ(dst.data(), block);
    EXPECT_EQ(dst.psa()->pvData, dst.data());
    EXPECT_EQ(dst.lbound(1), 0);
    EXPECT_EQ(dst.ubound(1), 2);
    EXPECT_EQ(dst.lbound(2), 1);
    EXPECT_EQ(dst.ubound(2), 2);
    EXPECT_EQ(dst.psa()->rgsabound[1].cElements, 3u);  // bounds stored last dimension first
    EXPECT_EQ(dst.psa()->rgsabound[0].lLbound, 1);
    for (int y = 1; y <= 2; ++y)
        for (int x = 0; x <= 2; ++x) EXPECT_EQ(dst(x, y), float(10 * y + x));
    // A source of another size still gets a block of its own.
    VBArray<float> small(0, 1);
    small(1) = 4;
    dst = small;
    EXPECT_EQ(dst.ubound(1), 1);
    EXPECT_EQ(dst(1), 4);
    EXPECT_EQ(dst.psa()->pvData, dst.data());
}

TEST(SafeArray, LargePlanesAreZeroedAndCopiedWholeOnTheWorkers) {
    // Planes of 16 MiB or more are faulted in and copied in pieces, one per
    // worker: every element must still arrive, the last of an odd count too.
    const int w = 4099, h = 1025;  // 16.8 MB of floats, no even split
    VBArray<float> src(0, w - 1, 0, h - 1);
    for (size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(src.data()[i], 0.0f) << i;
        if (src.data()[i] != 0.0f) break;
        src.data()[i] = float(i % 65521) - 7.5f;
    }
    VBArray<float> dst(1, w, 1, h);
    dst = src;
    EXPECT_EQ(std::memcmp(dst.data(), src.data(), src.size() * sizeof(float)), 0);
    const VBArray<float> copy(src);
    EXPECT_EQ(std::memcmp(copy.data(), src.data(), src.size() * sizeof(float)), 0);
    // A ReDim to as many elements, in another shape, zeroes the block it has
    // on the workers: every element, the last too.
    const float* block = dst.data();
    dst.redim2(0, h - 1, 0, w - 1);
    EXPECT_EQ(dst.data(), block);
    EXPECT_EQ(dst.ubound(1), h - 1);
    EXPECT_EQ(dst.ubound(2), w - 1);
    EXPECT_EQ(std::count(dst.data(), dst.data() + dst.size(), 0.0f), std::ptrdiff_t(dst.size()));
}

TEST(SafeArray, FailedRedimLeavesTheArrayAsItWas) {
    struct Case {
        const char* what;
        std::function<void(VBArray<float>&)> redim;
    };
    const Case cases[] = {
        // 2^31 x 2^20 elements: the allocation itself fails.
        {"8 PiB", [](VBArray<float>& a) { a.redim2(0, 2147483646, 0, 1048575); }},
        // Three sides whose product overflows the address range.
        {"overflow", [](VBArray<float>& a) { a.redim({0, 0, 0}, {2147483646, 2147483646, 2147483646}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VBArray<float> a(1, 4, -2, 0);
        a(1, -2) = 7;
        a(4, 0) = 9;
        const float* block = a.data();
        EXPECT_THROW(c.redim(a), std::bad_alloc);
        EXPECT_EQ(a.dims(), 2);
        EXPECT_EQ(a.lbound(1), 1);
        EXPECT_EQ(a.ubound(1), 4);
        EXPECT_EQ(a.lbound(2), -2);
        EXPECT_EQ(a.ubound(2), 0);
        EXPECT_EQ(a.size(), 12u);
        EXPECT_EQ(a.data(), block);
        EXPECT_EQ(a(1, -2), 7);
        EXPECT_EQ(a(4, 0), 9);
        EXPECT_EQ(a.psa()->rgsabound[0].cElements, 3u);
    }
    VBArray<float> b(0, 2);
    EXPECT_THROW(b.redim({0}, {-2}), std::invalid_argument);
    EXPECT_EQ(b.ubound(), 2);
    EXPECT_EQ(b.size(), 3u);
}

TEST(SafeArray, RedimWithinTheBlockZeroesAndTakesTheNewBounds) {
    VBArray<int32_t> a(0, 9);
    a(3) = 5;
    a.redim({-1}, {3});
    EXPECT_EQ(a.lbound(), -1);
    EXPECT_EQ(a.size(), 5u);
    for (int32_t v : a.vec()) EXPECT_EQ(v, 0);
    EXPECT_EQ(a.psa()->rgsabound[0].lLbound, -1);
    EXPECT_EQ(a.psa()->rgsabound[0].cElements, 5u);
}
