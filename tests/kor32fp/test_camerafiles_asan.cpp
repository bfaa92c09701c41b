// Camera readers on truncated, random and odd files: a status, never a crash
// or a write outside the plane.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>

#include "fptest.h"
#include "readerfiles.h"

using fptest::plane;
using readerfiles::Bytes;
using readerfiles::randomBytes;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

// Lengths around the interesting edges of a file of header + data bytes.
std::vector<size_t> lengths(std::mt19937& rng, size_t header, size_t data) {
    return {0, 1, header - (header > 0), header, header + 1, header + data - 1, header + data, header + data + 1,
            size_t(rng() % (header + data + 64))};
}

}  // namespace

TEST(CameraFilesAsan, TruncatedAndRandomFiles) {
    std::mt19937 rng(20240611);
    struct Reader {
        const char* name;
        int32_t (*read)(const char*, SAFEARRAY**);
        int w, h;
        std::vector<std::pair<const char*, size_t>> files;  // suffix, header + data bytes
        bool baseOnly;
    };
    const Reader readers[] = {
        {"252", fpRead252, 252, 242, {{".PA", 7 + 63000}, {".PB", 7 + 58968}}, true},
        {"378", fpRead378, 378, 242, {{".P1", 7 + 61236}, {".P2", 7 + 61236}, {".P3", 7 + 60480}}, true},
        {"pix", fpReadPix, 192, 165, {{".PIX", 7 + 63360}}, false},
        {"12", fpRead12, 192, 165, {{".LNX", 47520}}, false},
    };
    for (const Reader& r : readers) {
        for (int round = 0; round < 12; ++round) {
            TempDir d;
            for (const auto& [suffix, full] : r.files) {
                size_t header = r.read == fpRead12 ? 0 : 7;
                auto ls = lengths(rng, header, full - header);
                writeFile(d / (std::string("f") + suffix), randomBytes(rng, ls[rng() % ls.size()]));
            }
            auto p = plane(r.w, r.h);
            p.fill(-0.5f);
            std::string path = d / (r.baseOnly ? "f" : std::string("f") + r.files[0].first);
            int32_t s = r.read(path.c_str(), p.ppsa());
            ASSERT_TRUE(s == 0 || s == 8) << r.name << " status " << s;
            if (s == 8) {
                EXPECT_EQ(std::count(p.vec().begin(), p.vec().end(), -0.5f), long(p.size())) << r.name;
            }
            EXPECT_EQ(p.psa()->cLocks, 0u);
        }
    }
}

TEST(CameraFilesAsan, OddPathsAndFileKinds) {
    TempDir d;
    auto p = plane(192, 165);
    // A FIFO without a writer must not hang the reader.
    ASSERT_EQ(mkfifo((d / "pipe.pix").c_str(), 0600), 0);
    EXPECT_EQ(fpReadPix((d / "pipe.pix").c_str(), p.ppsa()), 8);
    EXPECT_EQ(fpReadPix((d / "PIPE.PIX").c_str(), p.ppsa()), 8);
    // Names that are not valid UTF-8, matched ignoring case.
    writeFile(d / "\xff\xfe\xc3.pix", Bytes(7 + 63360, 1));
    writeFile(d / "abc\xc3", Bytes(10, 1));
    EXPECT_EQ(fpReadPix((d / "\xff\xfe\xc3.PIX").c_str(), p.ppsa()), 0);
    EXPECT_EQ(p(0, 0), 257.0f);
    EXPECT_EQ(fpReadPix((d / "ABC\xc3\xa9").c_str(), p.ppsa()), 8);
    EXPECT_EQ(fpReadPix((d / "ABC").c_str(), p.ppsa()), 8);
    EXPECT_EQ(fpReadPix((d / "\xe2\x82").c_str(), p.ppsa()), 8);
    // Very long names, folders that are not folders, empty text.
    std::string longName(5000, 'x');
    EXPECT_EQ(fpReadPix((d / longName).c_str(), p.ppsa()), 8);
    EXPECT_EQ(fpRead252((d / longName).c_str(), plane(252, 242).ppsa()), 8);
    EXPECT_EQ(fpReadPix((d / "abc\xc3/x.pix").c_str(), p.ppsa()), 8);
    EXPECT_EQ(fpReadPix("", p.ppsa()), 8);
    EXPECT_EQ(fpRead12("/", p.ppsa()), 8);
    VBArray<uint8_t> v(0, 99);
    EXPECT_EQ(saReadBytes((d / "pipe.pix").c_str(), 100, v.ppsa()), 8);
    EXPECT_EQ(saReadBytes("/proc/self/status", 100, v.ppsa()), 0);
}

TEST(CameraFilesAsan, ReadBytesWithRandomCounts) {
    std::mt19937 rng(7);
    TempDir d;
    for (int round = 0; round < 40; ++round) {
        size_t len = rng() % 300;
        writeFile(d / "f.mx5", randomBytes(rng, len));
        int32_t count = int32_t(rng() % 320);
        // A vector of one element stands in for Count 0 (no empty arrays here).
        VBArray<uint8_t> v(0, std::max(count, 1) - 1);
        int32_t s = saReadBytes((d / "f.mx5").c_str(), count, v.ppsa());
        EXPECT_EQ(s, count == 0 ? 3 : size_t(count) <= len ? 0 : 8) << count << " of " << len;
    }
}
