// kor32's LoadQuorrel on band files the tests write (quorrelfiles.h).
#include <gtest/gtest.h>

#include "kor32.h"
#include "kor32files.h"
#include "quorrelfiles.h"

using namespace quorrelfiles;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

// Every output starts at -7 so that any write by LoadQuorrel shows, and the record arrays get one
// slot beyond N so that a write past the last record is caught.
struct Arrays {
    explicit Arrays(size_t n) : ra(n + 1, -7), dec(n + 1, -7), mag(n + 1, -7) {}
    std::vector<int32_t> index = std::vector<int32_t>(512, -7);
    std::vector<int32_t> ra, dec;
    std::vector<int16_t> mag;
    int16_t load(const std::string& path, int32_t size) {
        return LoadQuorrel(path.c_str(), size, index.data(), ra.data(), dec.data(), mag.data());
    }
    // Only the first record slot is checked, because a refused load must not write any record at
    // all.
    bool untouched() const {
        for (int32_t v : index)
            if (v != -7) return false;
        return ra[0] == -7 && dec[0] == -7 && mag[0] == -7;
    }
};

// Ascending RA from 0 to the full 8388607, with dec, a negative magnitude and the int16 maximum.
const std::vector<Star> kStars = {{0, 0, 512}, {100000, 65536, 1250}, {4194303, 30000, -5}, {8388607, 12, 32767}};

}  // namespace

TEST(Kor32Quorrel, FillsIndexAndRecords) {
    TempDir dir;
    const std::string path = dir / "23.gsc";
    writeFile(path, bandFile(kStars));
    Arrays a(kStars.size());
    // The size is 512 four-byte entries (2048) plus 4 records of 12 bytes.
    ASSERT_EQ(a.load(path, 2048 + 48), 0);
    for (size_t i = 0; i < kStars.size(); ++i) {
        EXPECT_EQ(a.ra[i], kStars[i].ra) << i;
        EXPECT_EQ(a.dec[i], kStars[i].dec) << i;
        EXPECT_EQ(a.mag[i], kStars[i].mag) << i;
    }
    EXPECT_EQ(a.ra[4], -7);  // only N records are written
    // Entry e: the first record at or above (e - 0.5) × 24 h / 511.
    EXPECT_EQ(a.index[0], 0);
    EXPECT_EQ(a.index[1], 12);   // 100000 ≥ 0.5 step (8208)
    EXPECT_EQ(a.index[7], 24);   // 100000 < 6.5 steps (106703)
    EXPECT_EQ(a.index[255], 24);  // 4194303 ≥ 254.5 steps
    EXPECT_EQ(a.index[256], 36);  // 4194303 < 255.5 steps (4194303.5)
    EXPECT_EQ(a.index[511], 36);
}

TEST(Kor32Quorrel, EmptyBandHasIndexOnly) {
    TempDir dir;
    // With no records, every entry is 12 × 0 = 0.
    writeFile(dir / "e.gsc", bandFile({}));
    Arrays a(0);
    ASSERT_EQ(a.load(dir / "e.gsc", 2048), 0);
    EXPECT_EQ(a.index, std::vector<int32_t>(512, 0));
}

TEST(Kor32Quorrel, RefusesSizesAndIndexesItCannotTrust) {
    TempDir dir;
    const Bytes good = bandFile(kStars);
    struct Case {
        const char* what;
        Bytes file;
        int32_t size;
    };
    // An entry of 13 is not a multiple of 12, 60 lies past the 48 record bytes, entry 200 set to 0
    // drops below entry 199 (24), and -12 is negative.
    Bytes entry13 = good, pastEnd = good, falling = good, negative = good;
    setEntry(entry13, 3, 13);
    setEntry(pastEnd, 511, 60);
    setEntry(falling, 200, 0);
    setEntry(negative, 0, -12);
    Bytes thirteen = good;
    // The file is now 2097 bytes while the size passed claims 2096.
    thirteen.push_back(0);  // 2048 + 49
    const Case cases[] = {
        {"header cut short", Bytes(good.begin(), good.begin() + 2047), 2047},
        {"a record and one byte", Bytes(good.begin(), good.begin() + 2048 + 13), 2048 + 13},
        {"size not the file's", good, 2048 + 36},
        {"size larger than the file", good, 2048 + 60},
        {"file longer than size", thirteen, 2048 + 48},
        {"entry 13", entry13, 2048 + 48},
        {"entry past the end", pastEnd, 2048 + 48},
        {"entries falling", falling, 2048 + 48},
        {"negative entry", negative, 2048 + 48},
    };
    for (const Case& c : cases) {
        writeFile(dir / "b.gsc", c.file);
        // Fresh arrays for each case, with room for more records than any of these files holds.
        Arrays a(8);
        EXPECT_EQ(a.load(dir / "b.gsc", c.size), -1) << c.what;
        EXPECT_TRUE(a.untouched()) << c.what;
    }
    Arrays a(8);
    EXPECT_EQ(a.load(dir / "none.gsc", 2048), -1);
    EXPECT_EQ(a.load(dir.path(), 2048), -1);  // a folder
    EXPECT_EQ(LoadQuorrel(nullptr, 2048, a.index.data(), a.ra.data(), a.dec.data(), a.mag.data()), -1);
    EXPECT_TRUE(a.untouched());
}
