// Lookup-table mapping of integer images: the stretch and gamma tables, the
// mapping through them and the count of a view's values.
#include <gtest/gtest.h>

#include "fptest.h"

using fptest::plane;

namespace {
VBArray<int32_t> indexTable() { return VBArray<int32_t>(0, 65535); }
VBArray<uint8_t> outputTable() { return VBArray<uint8_t>(0, 255); }
}  // namespace

TEST(Lookup, StretchTable) {
    auto t = indexTable();
    ASSERT_EQ(saStretchLoad(t.ppsa(), 1000, 2000, 256), 0);
    EXPECT_EQ(t(0), 0);
    EXPECT_EQ(t(1000), 0);
    EXPECT_EQ(t(1001), 0);
    EXPECT_EQ(t(1500), 127);
    EXPECT_EQ(t(1999), 254);
    EXPECT_EQ(t(2000), 255);
    EXPECT_EQ(t(65535), 255);

    ASSERT_EQ(saStretchLoad(t.ppsa(), 0, 65535, 256), 0);
    EXPECT_EQ(t(256), 0);
    EXPECT_EQ(t(257), 0);  // 257 x 255/65535 is just below 1 with the scale in single precision
    EXPECT_EQ(t(258), 1);
    EXPECT_EQ(t(65534), 254);
    EXPECT_EQ(t(65535), 255);

    // Lo above Hi: 0 below Hi and M from Hi on.
    ASSERT_EQ(saStretchLoad(t.ppsa(), 500, 100, 16), 0);
    EXPECT_EQ(t(99), 0);
    EXPECT_EQ(t(100), 15);
    EXPECT_EQ(t(700), 15);
    // Lo = Hi: a step at Lo.
    ASSERT_EQ(saStretchLoad(t.ppsa(), 300, 300, 256), 0);
    EXPECT_EQ(t(299), 0);
    EXPECT_EQ(t(300), 255);
}

TEST(Lookup, StretchTableRefusals) {
    auto t = indexTable();
    t.fill(-1);
    // Lo or Hi outside the table: 3 before the table is locked.
    for (auto [lo, hi] : {std::pair{-1, 100}, {0, 65536}, {70000, 70000}, {5, -5}}) {
        safearray_test::failNextLock(t.psa());
        EXPECT_EQ(saStretchLoad(t.ppsa(), lo, hi, 256), fsWrongElementCount) << lo << " " << hi;
        t.psa()->fFeatures = 0;
    }
    EXPECT_EQ(t(0), -1);
    // The entry count is looked at only once the table is locked.
    VBArray<int32_t> shortTable(0, 65534);
    EXPECT_EQ(saStretchLoad(shortTable.ppsa(), 0, 100, 256), fsWrongElementCount);
    EXPECT_EQ(shortTable.psa()->cLocks, 0u);
    safearray_test::failNextLock(shortTable.psa());
    EXPECT_EQ(saStretchLoad(shortTable.ppsa(), 0, 100, 256), fsLockFailed);
    EXPECT_EQ(shortTable(5), 0);
    auto twoD = plane<int32_t>(256, 256);
    EXPECT_EQ(saStretchLoad(twoD.ppsa(), 0, 100, 256), fsWrongDimensions);
    VBArray<int16_t> ints(0, 65535);
    EXPECT_EQ(saStretchLoad(ints.ppsa(), 0, 100, 256), fsWrongElementSize);
}

TEST(Lookup, GammaTable) {
    struct Row {
        float gamma;
        int index, value;
    };
    const Row rows[] = {
        {1, 0, 0},   {1, 1, 1},     {1, 100, 109}, {1, 117, 127}, {1, 234, 254}, {1, 235, 255},
        {1, 255, 255}, {2, 1, 17},  {2, 100, 166}, {0.5f, 100, 46}, {0.5f, 1, 0},
        // A gamma of 0: a step to full scale at 235.
        {0, 1, 0},   {0, 234, 0},   {0, 235, 255}, {0, 255, 255},
    };
    for (const Row& r : rows) {
        auto t = outputTable();
        t.fill(77);
        ASSERT_EQ(saGammaLoad(t.ppsa(), r.gamma, 256), 0);
        EXPECT_EQ(t(r.index), r.value) << "gamma " << r.gamma << " entry " << r.index;
    }

    // Fewer levels: only entries 0..N-1 are computed.
    auto t = outputTable();
    t.fill(77);
    ASSERT_EQ(saGammaLoad(t.ppsa(), 1, 16), 0);
    EXPECT_EQ(t(0), 0);
    EXPECT_EQ(t(15), 1);  // 15/235 x 15 + 0.5 = 1.46
    EXPECT_EQ(t(16), 77);
    EXPECT_EQ(t(255), 77);

    // More than 256 levels: 3 before the table is locked.
    safearray_test::failNextLock(t.psa());
    EXPECT_EQ(saGammaLoad(t.ppsa(), 1, 257), fsWrongElementCount);
    t.psa()->fFeatures = 0;
    EXPECT_EQ(t(16), 77);
    VBArray<uint8_t> shortTable(0, 254);
    EXPECT_EQ(saGammaLoad(shortTable.ppsa(), 1, 256), fsWrongElementCount);
    EXPECT_EQ(shortTable(1), 0);
    VBArray<int32_t> longs(0, 255);
    EXPECT_EQ(saGammaLoad(longs.ppsa(), 1, 256), fsWrongElementSize);
}

TEST(Lookup, MapImageThroughTheTables) {
    auto first = indexTable(), second = indexTable();
    auto output = outputTable();
    for (int i = 0; i < 65536; ++i) {
        first(i) = i;
        second(i) = i % 256;
    }
    for (int i = 0; i < 256; ++i) output(i) = uint8_t(255 - i);
    second(0) = 10;
    second(65535) = 200;
    first(5) = 70000;  // out of range: clamped to 65535
    first(6) = -9;     // clamped to 0
    second(7) = 300;   // clamped to 255
    second(8) = -4;    // clamped to 0

    auto image = plane<int32_t>(3, 2, {70000, -3, 5, 6, 7, 8});
    auto view = plane<uint8_t>(3, 2);
    using B = std::vector<uint8_t>;
    struct Row {
        int16_t invert, oneTable, levels;
        B expect;
    };
    const Row rows[] = {
        {0, 1, 256, {55, 245, 250, 249, 0, 255}},
        {0, 0, 256, {55, 245, 55, 245, 0, 255}},
        {1, 1, 256, {200, 10, 5, 6, 255, 0}},
        {1, 1, 16, {216, 26, 21, 22, 15, 16}},  // the low 8 bits of 15 - value
        {2, -1, 256, {55, 245, 55, 245, 0, 255}},  // flags other than 1 are off
    };
    for (const Row& r : rows) {
        EXPECT_EQ(saMapImage(view.ppsa(), image.ppsa(), first.ppsa(), second.ppsa(), output.ppsa(), r.invert,
                             r.oneTable, r.levels),
                  0);
        EXPECT_EQ(view.vec(), r.expect) << r.invert << " " << r.oneTable << " " << r.levels;
    }
}

TEST(Lookup, StretchAndGammaTablesChain) {
    auto stretch = indexTable(), unused = indexTable();
    auto gamma = outputTable();
    ASSERT_EQ(saStretchLoad(stretch.ppsa(), 1000, 2000, 256), 0);
    ASSERT_EQ(saGammaLoad(gamma.ppsa(), 1, 256), 0);
    auto image = plane<int32_t>(4, 1, {0, 1500, 1999, 40000});
    auto view = plane<uint8_t>(4, 1);
    ASSERT_EQ(saMapImage(view.ppsa(), image.ppsa(), unused.ppsa(), stretch.ppsa(), gamma.ppsa(), 0, 1, 256), 0);
    // 127 -> 127/235 x 255 + 0.5 = 138.3; 254 and 255 lie above 235.
    EXPECT_EQ(view.vec(), (std::vector<uint8_t>{0, 138, 255, 255}));
}

TEST(Lookup, MapImageShapeFailuresLeaveTheViewAlone) {
    auto first = indexTable(), second = indexTable();
    auto output = outputTable();
    auto image = plane<int32_t>(3, 2);
    auto view = plane<uint8_t>(3, 2, {9, 9, 9, 9, 9, 9});
    VBArray<uint8_t> out255(0, 254);
    auto call = [&](SAFEARRAY** v, SAFEARRAY** img, SAFEARRAY** f, SAFEARRAY** s, SAFEARRAY** o) {
        return saMapImage(v, img, f, s, o, 0, 0, 256);
    };
    EXPECT_EQ(call(view.ppsa(), image.ppsa(), first.ppsa(), second.ppsa(), out255.ppsa()), fsWrongElementCount);
    auto turned = plane<int32_t>(2, 3);
    EXPECT_EQ(call(view.ppsa(), turned.ppsa(), first.ppsa(), second.ppsa(), output.ppsa()), fsWrongElementCount);
    VBArray<int32_t> shortTable(0, 65534);
    EXPECT_EQ(call(view.ppsa(), image.ppsa(), shortTable.ppsa(), second.ppsa(), output.ppsa()), fsWrongElementCount);
    // All dimension tests before any element size test, and those before counts.
    auto twoDTable = plane<int32_t>(256, 256);
    auto floatImage = plane<float>(3, 2);
    EXPECT_EQ(call(view.ppsa(), floatImage.ppsa(), first.ppsa(), twoDTable.ppsa(), out255.ppsa()), fsWrongDimensions);
    VBArray<int32_t> longOutput(0, 255);
    EXPECT_EQ(call(view.ppsa(), turned.ppsa(), first.ppsa(), second.ppsa(), longOutput.ppsa()), fsWrongElementSize);
    EXPECT_EQ(view.vec(), (std::vector<uint8_t>(6, 9)));
    // A failed lock of the last array releases the four before it.
    safearray_test::failNextLock(output.psa());
    EXPECT_EQ(call(view.ppsa(), image.ppsa(), first.ppsa(), second.ppsa(), output.ppsa()), fsLockFailed);
    EXPECT_EQ(view.psa()->cLocks + image.psa()->cLocks + first.psa()->cLocks + second.psa()->cLocks, 0u);
    EXPECT_EQ(view.vec(), (std::vector<uint8_t>(6, 9)));
}

TEST(Lookup, CountGreys) {
    int32_t lo = -1, hi = -1, used = -1;
    auto v = plane<uint8_t>(3, 2, {7, 255, 0, 7, 0, 255});
    EXPECT_EQ(saCntGray(v.ppsa(), &lo, &hi, &used), 0);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    EXPECT_EQ(used, 2);  // 255 is never counted
    auto mid = plane<uint8_t>(2, 1, {254, 100});
    EXPECT_EQ(saCntGray(mid.ppsa(), &lo, &hi, &used), 0);
    EXPECT_EQ(lo, 100);
    EXPECT_EQ(hi, 254);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(saCntGray(mid.ppsa(), nullptr, &hi, &used), fsMathError);
    EXPECT_EQ(mid.psa()->cLocks, 0u);
    auto longs = plane<int32_t>(2, 1);
    EXPECT_EQ(saCntGray(longs.ppsa(), &lo, &hi, &used), fsWrongElementSize);
}
