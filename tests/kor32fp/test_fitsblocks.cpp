// FITS data blocks, the 16-bit writer, the tail append, file sizes and the
// byte-order swaps, on files written here.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "fptest.h"
#include "readerfiles.h"

using fptest::bits;
using fptest::plane;
using readerfiles::Bytes;
using readerfiles::readFile;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

using Reader = int32_t (*)(const char*, int32_t, SAFEARRAY**, int32_t, float, float);

// Six bytes of some other header before the data.
Bytes withHeader(const Bytes& data) {
    // The readers are then called with offset 6, so the data offset is exercised; copy_n takes the
    // six letters without the terminator.
    Bytes b(6 + data.size());
    std::copy_n("SIMPLE", 6, b.begin());
    std::copy(data.begin(), data.end(), b.begin() + 6);
    return b;
}

}  // namespace

TEST(FitsBlocks, ReadersConvertBigEndianValues) {
    struct Row {
        const char* name;
        Reader read;
        Bytes data;
        float bzero, bscale;
        std::vector<float> values;
    };
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    // Each expected value is bzero + bscale × raw: the scaled 8-bit row maps raw 3 to 0.5 + 0.25 ×
    // 3 = 1.25. The 32-bit float reader ignores 100 and 7. The 64-bit reader applies its scaling,
    // so 12 is 10 + 2 × 1 and infinity stays infinite.
    const Row rows[] = {
        {"8-bit", fpGetFITS8, {0, 1, 200, 255}, 0, 1, {0, 1, 200, 255}},
        {"8-bit signed by BZERO", fpGetFITS8, {0, 127, 128, 255}, -128, 1, {-128, -1, 0, 127}},
        {"8-bit scaled", fpGetFITS8, {0, 1, 2, 3}, 0.5f, 0.25f, {0.5f, 0.75f, 1.0f, 1.25f}},
        {"16-bit", fpGetFITS16, {0xFF, 0xFE, 0x7F, 0xFF, 0x80, 0x00, 0x01, 0x02}, 0, 1, {-2, 32767, -32768, 258}},
        {"16-bit unsigned by BZERO", fpGetFITS16, {0x80, 0x00, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xFF}, 32768, 1,
         {0, 32768, 65535, 32767}},
        {"32-bit", fpGetFITS32, {0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF, 0xFF, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 3}, 0, 1,
         {287454020.0f, -2, -2147483648.0f, 3}},
        {"32-bit scaled", fpGetFITS32, {0, 0, 0, 1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, -3, 2.5f,
         {-0.5f, 2, -5.5f, -3}},
        {"32-bit float ignores scaling", fpGetFITS32fp,
         {0x3F, 0x80, 0, 0, 0xC0, 0x49, 0x0F, 0xDB, 0x7F, 0xC0, 0, 0, 0x00, 0x00, 0x00, 0x01}, 100, 7,
         {1.0f, -3.14159274f, NaN, 1.4e-45f}},
        {"64-bit float", fpGetFITS64fp,
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0,  0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18,
          0xC0, 0, 0, 0, 0, 0, 0, 0,     0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         10, 2, {12, 16.2831853f, 6, INFINITY}},
    };
    TempDir d;
    for (const Row& r : rows) {
        writeFile(d / "block.fits", withHeader(r.data));
        auto p = plane(2, 2);
        ASSERT_EQ(r.read((d / "block.fits").c_str(), 6, p.ppsa(), 4, r.bzero, r.bscale), 0) << r.name;
        // Bits are compared, so the NaN and the subnormal must match their expected patterns
        // exactly.
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(bits(p.data()[i]), bits(r.values[i])) << r.name << " value " << i;
    }
}

TEST(FitsBlocks, ReadFailuresLeaveThePlane) {
    TempDir d;
    writeFile(d / "small.fits", withHeader({1, 2, 3, 4, 5, 6, 7, 8}));
    const std::string f = d / "small.fits";
    struct Row {
        const char* name;
        Reader read;
        std::string path;
        int32_t offset, count;
        int w, h;
        int32_t status;
    };
    // The file holds 14 bytes (6 + 8). Offset 6 with four 16-bit values ends exactly at byte 14
    // and succeeds, while offset 7 would need 15. Range and file failures give 8, and a Count
    // outside 0 to the plane's size gives 3.
    const Row rows[] = {
        {"offset beyond the end", fpGetFITS8, f, 100, 1, 1, 1, 8},
        {"one byte short", fpGetFITS16, f, 7, 4, 2, 2, 8},
        {"exactly to the end", fpGetFITS16, f, 6, 4, 2, 2, 0},
        {"negative offset", fpGetFITS32, f, -4, 1, 1, 1, 8},
        {"missing file", fpGetFITS32fp, d / "none.fits", 0, 1, 1, 1, 8},
        {"past the end, 64-bit", fpGetFITS64fp, f, 6, 2, 2, 1, 8},
        {"Count one more than the plane", fpGetFITS8, f, 0, 10001, 100, 100, 3},
        {"negative Count", fpGetFITS8, f, 0, -1, 1, 1, 3},
    };
    for (const Row& r : rows) {
        auto p = plane(r.w, r.h);
        // Presetting -9 shows whether a failing read wrote anything.
        p.fill(-9);
        EXPECT_EQ(r.read(r.path.c_str(), r.offset, p.ppsa(), r.count, 0, 1), r.status) << r.name;
        if (r.status) {
            EXPECT_EQ(std::count(p.vec().begin(), p.vec().end(), -9.f), long(p.size())) << r.name;
        }
    }
    auto vec = VBArray<float>(0, 3);
    // A vector and a 16-bit plane are refused with shape statuses, while a 4-byte integer plane is
    // read into.
    EXPECT_EQ(fpGetFITS8(f.c_str(), 0, vec.ppsa(), 4, 0, 1), 1);
    auto ints = plane<int32_t>(2, 2);
    EXPECT_EQ(fpGetFITS8(f.c_str(), 0, ints.ppsa(), 4, 0, 1), 0);  // any 4-byte plane
    auto shorts = plane<int16_t>(2, 2);
    EXPECT_EQ(fpGetFITS8(f.c_str(), 0, shorts.ppsa(), 4, 0, 1), 2);
}

TEST(FitsBlocks, Put16WritesBigEndianIntoAnExistingFile) {
    TempDir d;
    const std::string f = d / "out.fits";
    writeFile(f, {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7});
    auto p = plane<int16_t>(2, 1, {0x1234, 0x0056});
    // Offset 2 overwrites bytes 2 to 5 with 0x1234 and 0x0056, most significant byte first; the
    // bytes around them stay.
    ASSERT_EQ(saPutFITS16(f.c_str(), p.ppsa(), 2), 0);
    EXPECT_EQ(readFile(f), (Bytes{0xA0, 0xA1, 0x12, 0x34, 0x00, 0x56, 0xA6, 0xA7}));
    // Past the end the file grows.
    auto q = plane<int16_t>(1, 2, {-2, 258});
    // Offset 6 with two values writes bytes 6 to 9 and grows the file from 8 to 10; -2 becomes FF
    // FE and 258 becomes 01 02.
    ASSERT_EQ(saPutFITS16(f.c_str(), q.ppsa(), 6), 0);
    EXPECT_EQ(readFile(f), (Bytes{0xA0, 0xA1, 0x12, 0x34, 0x00, 0x56, 0xFF, 0xFE, 0x01, 0x02}));

    // A missing file gives 8 and is not created.
    EXPECT_EQ(saPutFITS16((d / "none.fits").c_str(), p.ppsa(), 0), 8);
    EXPECT_FALSE(readerfiles::exists(d / "none.fits"));
    // A negative offset gives 8, and the file keeps its 10 bytes.
    EXPECT_EQ(saPutFITS16(f.c_str(), p.ppsa(), -1), 8);
    EXPECT_EQ(readFile(f).size(), 10u);
    auto floats = plane(2, 1);
    // A float plane gives 2 and a vector gives 1.
    EXPECT_EQ(saPutFITS16(f.c_str(), floats.ppsa(), 0), 2);
    auto vec = VBArray<int16_t>(0, 1);
    EXPECT_EQ(saPutFITS16(f.c_str(), vec.ppsa(), 0), 1);
}

TEST(FitsBlocks, TailAppendsCountBytes) {
    TempDir d;
    const std::string f = d / "tail.fits";
    writeFile(f, {1, 2});
    VBArray<uint8_t> v(0, 2);
    v.vec() = {7, 8, 9};
    // Appends Count bytes from the vector, so the 2-byte file becomes 5 bytes.
    ASSERT_EQ(saTailFITS(f.c_str(), v.ppsa(), 3), 0);
    EXPECT_EQ(readFile(f), (Bytes{1, 2, 7, 8, 9}));

    VBArray<uint8_t> ten(0, 9);
    // Count must equal the vector's length; 9 for ten elements gives 3 and appends nothing.
    EXPECT_EQ(saTailFITS(f.c_str(), ten.ppsa(), 9), 3);
    EXPECT_EQ(readFile(f).size(), 5u);
    EXPECT_EQ(saTailFITS((d / "none.fits").c_str(), v.ppsa(), 3), 8);
    EXPECT_FALSE(readerfiles::exists(d / "none.fits"));
    auto bytePlane = plane<uint8_t>(3, 1);
    // A 2-D byte plane is refused with 1.
    EXPECT_EQ(saTailFITS(f.c_str(), bytePlane.ppsa(), 3), 1);
}

TEST(FitsBlocks, FileSizeAndSwaps) {
    TempDir d;
    writeFile(d / "empty", {});
    writeFile(d / "some", Bytes(1234, 0));
    // -1 stands for a missing file or a null path; otherwise the size in bytes is returned.
    EXPECT_EQ(FileSize((d / "missing").c_str()), -1);
    EXPECT_EQ(FileSize((d / "empty").c_str()), 0);
    EXPECT_EQ(FileSize((d / "some").c_str()), 1234);
    EXPECT_EQ(FileSize(nullptr), -1);

    // Reverses the byte order: 0x80000001 becomes 0x01000080, so the sign bit moves.
    EXPECT_EQ(BigEnd2LittleEndL(0x11223344), 0x44332211);
    EXPECT_EQ(BigEnd2LittleEndL(int32_t(0x80000001u)), int32_t(0x01000080));
    EXPECT_EQ(BigEnd2LittleEndL(0x000000FF), int32_t(0xFF000000u));
    EXPECT_EQ(BigEnd2LittleEndW(0x1234), 0x3412);
    EXPECT_EQ(BigEnd2LittleEndW(0x00FF), int16_t(0xFF00));
    EXPECT_EQ(BigEnd2LittleEndW(int16_t(0x8001)), 0x0180);
}

TEST(FitsBlocks, LockFailureOpensNoFile) {
    TempDir d;
    writeFile(d / "x", {1, 2, 3, 4});
    auto p = plane(2, 2);
    safearray_test::failNextLock(p.psa());
    // A failed lock gives 4 before any data is written, so the plane keeps 0.
    EXPECT_EQ(fpGetFITS8((d / "x").c_str(), 0, p.ppsa(), 4, 0, 1), 4);
    EXPECT_EQ(p(0, 0), 0.0f);
    safearray_test::failNextUnlock(p.psa());
    // A failed unlock gives 5, but the read has already happened: the fourth byte, 4, is in (1,
    // 1).
    EXPECT_EQ(fpGetFITS8((d / "x").c_str(), 0, p.ppsa(), 4, 0, 1), 5);
    EXPECT_EQ(p(1, 1), 4.0f);
}
