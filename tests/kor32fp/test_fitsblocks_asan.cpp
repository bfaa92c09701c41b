// FITS block routines on short and random files with odd offsets and
// scaling: a status, never a crash or a write outside the plane.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

#include "fptest.h"
#include "readerfiles.h"

using fptest::plane;
using readerfiles::Bytes;
using readerfiles::TempDir;
using readerfiles::writeFile;

TEST(FitsBlocksAsan, ReadersOnRandomFilesAndOffsets) {
    using Reader = int32_t (*)(const char*, int32_t, SAFEARRAY**, int32_t, float, float);
    // Each reader is paired with its bytes per value, used to predict whether the block fits.
    const std::pair<Reader, int> readers[] = {
        {fpGetFITS8, 1}, {fpGetFITS16, 2}, {fpGetFITS32, 4}, {fpGetFITS32fp, 4}, {fpGetFITS64fp, 8}};
    // These are passed as bzero and bscale; scaling by NaN or infinity must still give only 0 or
    // 8.
    const float odd[] = {0, 1, -1, 32768, 1e30f, -1e-30f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
    std::mt19937 rng(1141);
    TempDir d;
    for (int round = 0; round < 60; ++round) {
        // Files of 0 to 1999 random bytes.
        Bytes file(rng() % 2000);
        for (auto& b : file) b = uint8_t(rng());
        writeFile(d / "f.fits", file);
        for (const auto& [read, size] : readers) {
            int w = 1 + int(rng() % 20), h = 1 + int(rng() % 20);
            // Includes the offset where the block ends exactly at the file's end, which is
            // negative when the file is too small.
            const int32_t offsets[] = {0, int32_t(rng() % 2100), -1, INT_MIN, INT_MAX,
                                       int32_t(file.size()) - w * h * size};
            int32_t offset = offsets[rng() % 6];
            auto p = plane(w, h);
            p.fill(4.25f);
            int32_t s = read((d / "f.fits").c_str(), offset, p.ppsa(), w * h, odd[rng() % 8], odd[rng() % 8]);
            // Computed in 64 bits so INT_MAX plus the block size cannot overflow.
            bool fits = offset >= 0 && int64_t(offset) + int64_t(w) * h * size <= int64_t(file.size());
            ASSERT_EQ(s, fits ? 0 : 8) << "offset " << offset << " size " << size;
            if (s == 8) {
                // A refused read leaves every element at 4.25.
                EXPECT_EQ(std::count(p.vec().begin(), p.vec().end(), 4.25f), long(p.size()));
            }
        }
    }
}

TEST(FitsBlocksAsan, WritersAtOddOffsetsAndCounts) {
    TempDir d;
    writeFile(d / "w.fits", Bytes(100, 0));
    auto p = plane<int16_t>(3, 3);
    for (int32_t offset : {0, 99, 100, 4000, -1, INT_MIN}) {
        int32_t s = saPutFITS16((d / "w.fits").c_str(), p.ppsa(), offset);
        // Non-negative offsets succeed, including 4000, which lies past the 100-byte file;
        // negatives give 8.
        EXPECT_EQ(s, offset >= 0 ? 0 : 8) << offset;
    }
    // d / "" names the folder itself, which cannot be written as a file.
    EXPECT_EQ(saPutFITS16((d / "").c_str(), p.ppsa(), 0), 8);  // a folder
    VBArray<uint8_t> v(0, 4);
    for (int16_t count : {int16_t(5), int16_t(4), int16_t(-1), int16_t(-32768), int16_t(32767)})
        EXPECT_EQ(saTailFITS((d / "w.fits").c_str(), v.ppsa(), count), count == 5 ? 0 : 3) << count;
    EXPECT_EQ(saTailFITS((d / "").c_str(), v.ppsa(), 5), 8);
    EXPECT_EQ(FileSize(""), -1);
    EXPECT_EQ(FileSize((d / std::string(5000, 'y')).c_str()), -1);
}
