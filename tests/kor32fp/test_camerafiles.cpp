// Camera file readers: each layout read from files written here, and the
// failures that must leave the caller's plane as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fptest.h"
#include "readerfiles.h"

using fptest::plane;
using readerfiles::Bytes;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

// The seven bytes that start every signed 16-bit frame file written here; the pixel words follow
// straight after them.
const Bytes kHeader = {'Z', 'T', 'H', 'D', 'R', 0x01, 0x02};

// The stored 16-bit value of pixel i of a frame: the first three are the
// extremes, the rest run over the whole range, negatives included.
uint16_t stored(size_t i) {
    // Read as signed, pixels 0, 1 and 2 give -1, 32767 and -32768. Every later value is i * 40503
    // + 17 cut to 16 bits, so the frame holds both positive and negative values.
    if (i == 0) return 0xFFFF;
    if (i == 1) return 0x7FFF;
    if (i == 2) return 0x8000;
    return uint16_t(i * 40503u + 17);
}
// The value the reader must produce: the stored word taken as signed, so 0xFFFF becomes -1.0.
float expected(size_t i) { return float(int16_t(stored(i))); }

// Header, pixels first..first+count-1 little-endian, then trailing bytes.
Bytes signed16File(size_t first, size_t count, size_t trailing = 0) {
    Bytes b = kHeader;
    for (size_t i = first; i < first + count; ++i) {
        b.push_back(uint8_t(stored(i)));
        b.push_back(uint8_t(stored(i) >> 8));
    }
    // Trailing bytes are all 0xEE, so a reader that took them as pixels would show mismatches.
    b.insert(b.end(), trailing, 0xEE);
    return b;
}

size_t mismatches(const VBArray<float>& p, size_t n) {
    size_t bad = 0;
    // Compares in memory order against expected(i), which checks the order in which the files are
    // joined as well as the decoding of each word.
    for (size_t i = 0; i < n; ++i) bad += p.data()[i] != expected(i);
    return bad;
}

struct Layout {
    const char* name;
    int w, h;
    int32_t (*read)(const char*, SAFEARRAY**);
    std::vector<const char*> suffixes;
    // Pixel count of each file, in suffix order. The counts add up to w * h, e.g. 31500 + 29484 =
    // 60984 = 252 * 242.
    std::vector<size_t> pixels;
};

const std::vector<Layout>& layouts() {
    // Built once on first call and returned by reference, so the tests below can pick a layout by
    // its index.
    static const std::vector<Layout> all = {
        {"ZT900 half", 252, 242, fpRead252, {".PA", ".PB"}, {31500, 29484}},
        {"ZT900 full", 378, 242, fpRead378, {".P1", ".P2", ".P3"}, {30618, 30618, 30240}},
        {"ZT700", 192, 165, fpReadPix, {".PIX"}, {31680}},
    };
    return all;
}

// Writes the files of a layout under base (suffixes in the case given) and
// returns the path the reader takes: the base, or for ZT700 the full name.
std::string writeLayout(const Layout& l, const std::string& base, const std::vector<std::string>& suffixes,
                        size_t trailing = 0) {
    size_t first = 0;
    for (size_t k = 0; k < l.pixels.size(); ++k) {
        // Each file carries on the pixel numbering where the previous file stopped, so expected(i)
        // holds across the whole plane.
        writeFile(base + suffixes[k], signed16File(first, l.pixels[k], trailing));
        first += l.pixels[k];
    }
    // The multi-file readers take the base name and add the suffixes themselves; the single-file
    // reader gets the full name.
    return l.read == fpReadPix ? base + suffixes[0] : base;
}

}  // namespace

TEST(CameraFiles, EachSigned16LayoutFillsThePlaneInFileOrder) {
    for (const Layout& l : layouts()) {
        TempDir d;
        std::vector<std::string> suffixes(l.suffixes.begin(), l.suffixes.end());
        std::string path = writeLayout(l, d / "frame", suffixes, 5);  // trailing bytes are ignored
        auto p = plane(l.w, l.h);
        ASSERT_EQ(l.read(path.c_str(), p.ppsa()), 0) << l.name;
        EXPECT_EQ(mismatches(p, p.size()), 0u) << l.name;
        EXPECT_EQ(p(0, 0), -1.0f) << l.name;
        EXPECT_EQ(p(1, 0), 32767.0f) << l.name;
        EXPECT_EQ(p(2, 0), -32768.0f) << l.name;
    }
}

TEST(CameraFiles, SecondHalfFrameFileStartsAtRow125) {
    TempDir d;
    std::string base = writeLayout(layouts()[0], d / "frame", {".PA", ".PB"});
    auto p = plane(252, 242);
    ASSERT_EQ(fpRead252(base.c_str(), p.ppsa()), 0);
    // 31500 pixels fill exactly 125 rows of 252. The second file's first pixel therefore lands at
    // (0, 125), and the first file's last pixel at (251, 124).
    EXPECT_EQ(p(0, 125), expected(31500));
    EXPECT_EQ(p(251, 124), expected(31499));
    // Full frame: rows 81 and 162 start the second and third file.
    base = writeLayout(layouts()[1], d / "full", {".P1", ".P2", ".P3"});
    auto q = plane(378, 242);
    ASSERT_EQ(fpRead378(base.c_str(), q.ppsa()), 0);
    // 30618 / 378 = 81 rows per file, which puts pixels 30618 and 61236 at the start of rows 81
    // and 162.
    EXPECT_EQ(q(0, 81), expected(30618));
    EXPECT_EQ(q(0, 162), expected(61236));
}

TEST(CameraFiles, NameAndSuffixMatchWithoutRegardToCaseButFolderAsGiven) {
    TempDir d;
    std::filesystem::create_directory(d / "Night");
    const Layout& half = layouts()[0];
    // The suffixes are written in mixed case and the name in lower case; the read below uses yet
    // another case.
    writeLayout(half, d / "Night/m42_01", {".pa", ".Pb"});
    auto p = plane(252, 242);
    EXPECT_EQ(fpRead252((d / "Night/M42_01").c_str(), p.ppsa()), 0);
    EXPECT_EQ(mismatches(p, p.size()), 0u);
    // The folder part must match exactly: upper-casing it means the reader finds no file and
    // returns 8.
    EXPECT_EQ(fpRead252((d / "NIGHT/M42_01").c_str(), p.ppsa()), 8);

    // A name with a non-ASCII letter, which is matched ignoring case as well.
    writeFile(d / "Night/Étoile.pix", signed16File(0, 31680));
    auto q = plane(192, 165);
    EXPECT_EQ(fpReadPix((d / "Night/éTOILE.PIX").c_str(), q.ppsa()), 0);
    EXPECT_EQ(mismatches(q, q.size()), 0u);
}

TEST(CameraFiles, TransposedPlaneOfTheRightCountIsFilledInMemoryOrder) {
    TempDir d;
    std::string base = writeLayout(layouts()[0], d / "frame", {".PA", ".PB"});
    // 242 x 252 holds the same 60984 elements as 252 x 242. The reader accepts it and fills the
    // elements by their position in memory.
    auto p = plane(242, 252);
    ASSERT_EQ(fpRead252(base.c_str(), p.ppsa()), 0);
    EXPECT_EQ(mismatches(p, p.size()), 0u);
}

TEST(CameraFiles, MissingOrShortFileGivesFileErrorAndLeavesThePlane) {
    for (const Layout& l : layouts()) {
        // For each layout, each file in turn is either deleted or cut by one byte, while the other
        // files stay whole.
        for (size_t bad = 0; bad < l.suffixes.size(); ++bad) {
            for (bool missing : {false, true}) {
                TempDir d;
                std::vector<std::string> suffixes(l.suffixes.begin(), l.suffixes.end());
                std::string path = writeLayout(l, d / "frame", suffixes);
                std::string victim = d / ("frame" + suffixes[bad]);
                if (missing) {
                    std::filesystem::remove(victim);
                } else {
                    std::filesystem::resize_file(victim, std::filesystem::file_size(victim) - 1);
                }
                auto p = plane(l.w, l.h);
                p.fill(7.5f);
                EXPECT_EQ(l.read(path.c_str(), p.ppsa()), 8) << l.name << suffixes[bad] << (missing ? " missing" : " short");
                // Every element still holds 7.5: nothing is written unless every file is complete.
                EXPECT_EQ(std::count(p.vec().begin(), p.vec().end(), 7.5f), long(p.size())) << l.name;
            }
        }
    }
    // A file shorter than its header.
    TempDir d;
    writeFile(d / "tiny.pix", {1, 2, 3});
    auto p = plane(192, 165);
    EXPECT_EQ(fpReadPix((d / "tiny.pix").c_str(), p.ppsa()), 8);
    // A null path also gives 8 rather than a crash.
    EXPECT_EQ(fpReadPix(nullptr, p.ppsa()), 8);
    EXPECT_EQ(fpReadPix((d / "").c_str(), p.ppsa()), 8);  // a folder, not a file
}

TEST(CameraFiles, Packed12BitPairs) {
    // Three bytes and the two 12-bit values expected from them. The first value is b0 with the low
    // four bits of b1 above it, and the second is b2 with the high four bits of b1, e.g. 0x34,
    // 0x12, 0x56 give 0x234 = 564 and 0x156 = 342.
    struct Group {
        uint8_t b0, b1, b2;
        float first, second;
    };
    const Group groups[] = {
        {0x34, 0x12, 0x56, 564, 342},
        {0xFF, 0xFF, 0xFF, 4095, 4095},
        {0x00, 0xF0, 0x00, 0, 3840},
        {0x00, 0x0F, 0x00, 3840, 0},
        {0x01, 0x00, 0x02, 1, 2},
    };
    TempDir d;
    Bytes file;
    // 31680 pixels make 15840 pairs. That is 3168 passes over the five groups, or 47520 bytes.
    for (int rep = 0; rep < 31680 / 2 / 5; ++rep)
        for (const Group& g : groups) file.insert(file.end(), {g.b0, g.b1, g.b2});
    file.push_back(0x99);  // trailing byte
    writeFile(d / "image.lnx", file);
    auto p = plane(192, 165);
    ASSERT_EQ(fpRead12((d / "IMAGE.LNX").c_str(), p.ppsa()), 0);
    size_t bad = 0;
    for (size_t i = 0; i < p.size(); i += 2) {
        const Group& g = groups[(i / 2) % 5];
        bad += p.data()[i] != g.first || p.data()[i + 1] != g.second;
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_EQ(p(0, 0), 564.0f);
    EXPECT_EQ(p(1, 0), 342.0f);

    // One byte short of the 47520 needed. The status is 8, and both corners show the plane kept
    // its fill.
    file.resize(47519);
    writeFile(d / "short.ccd", file);
    p.fill(-3);
    EXPECT_EQ(fpRead12((d / "short.ccd").c_str(), p.ppsa()), 8);
    EXPECT_EQ(p(0, 0), -3.0f);
    EXPECT_EQ(p(191, 164), -3.0f);
}

TEST(CameraFiles, ShapeTestsComeBeforeAnyFile) {
    // No files exist: a shape fault is reported, not a file error.
    struct Row {
        const char* name;
        int32_t status;
        int32_t got;
    };
    auto half = plane(252, 242);
    auto vec = VBArray<float>(0, 252 * 242 - 1);
    auto ints = plane<int16_t>(192, 165);
    auto bytes = VBArray<uint8_t>(0, 10);
    auto bytePlane = plane<uint8_t>(11, 1);
    // Each row pairs a wrongly shaped array with the status it must give. No file exists, so a
    // shape check that ran after opening would give 8 instead.
    const Row rows[] = {
        {"half frame to full reader", 3, fpRead378("/nonexistent/x", half.ppsa())},
        {"vector", 1, fpRead252("/nonexistent/x", vec.ppsa())},
        {"16-bit plane", 2, fpReadPix("/nonexistent/x", ints.ppsa())},
        {"16-bit plane, packed", 2, fpRead12("/nonexistent/x", ints.ppsa())},
        {"Count + 1 elements", 3, saReadBytes("/nonexistent/x", 10, bytes.ppsa())},
        {"negative Count", 3, saReadBytes("/nonexistent/x", -1, bytes.ppsa())},
        {"byte plane", 1, saReadBytes("/nonexistent/x", 11, bytePlane.ppsa())},
        {"float vector", 2, saReadBytes("/nonexistent/x", 252 * 242, vec.ppsa())},
    };
    for (const Row& r : rows) EXPECT_EQ(r.got, r.status) << r.name;
}

TEST(CameraFiles, LockAndUnlockFailures) {
    TempDir d;
    writeFile(d / "a.pix", signed16File(0, 31680));
    auto p = plane(192, 165);
    p.fill(1);
    // The next lock of this plane fails: the status is 4 and the plane keeps its fill of 1.
    safearray_test::failNextLock(p.psa());
    EXPECT_EQ(fpReadPix((d / "a.pix").c_str(), p.ppsa()), 4);
    EXPECT_EQ(p(0, 0), 1.0f);
    // A failed unlock gives 5 even though the pixels have already been written, and the lock count
    // still ends at zero.
    safearray_test::failNextUnlock(p.psa());
    EXPECT_EQ(fpReadPix((d / "a.pix").c_str(), p.ppsa()), 5);
    EXPECT_EQ(mismatches(p, p.size()), 0u);  // the data is in
    EXPECT_EQ(p.psa()->cLocks, 0u);
}

TEST(CameraFiles, ReadBytesTakesTheFirstCountBytes) {
    TempDir d;
    writeFile(d / "cam.mx5", {10, 20, 30, 40, 50, 60});
    // The lower bound is 1; Count is compared with the number of elements, not with the bounds.
    VBArray<uint8_t> v(1, 4);
    ASSERT_EQ(saReadBytes((d / "CAM.MX5").c_str(), 4, v.ppsa()), 0);
    EXPECT_EQ(v.vec(), (Bytes{10, 20, 30, 40}));
    // Longer than the file: what arrived stays, the rest is untouched.
    VBArray<uint8_t> w(0, 7);
    w.fill(0xAA);
    // With Count 8 and a 6-byte file the status is 8. The six bytes read stay in place and the
    // last two keep 0xAA.
    EXPECT_EQ(saReadBytes((d / "cam.mx5").c_str(), 8, w.ppsa()), 8);
    EXPECT_EQ(w.vec(), (Bytes{10, 20, 30, 40, 50, 60, 0xAA, 0xAA}));
    EXPECT_EQ(saReadBytes((d / "none.mx5").c_str(), 8, w.ppsa()), 8);
}
