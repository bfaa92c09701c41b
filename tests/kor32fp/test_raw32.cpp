// Temporary raw float files: a plane written whole, runs read back from it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fptest.h"

using fptest::plane;
using V = std::vector<float>;
namespace fs = std::filesystem;

namespace {

class Raw32 : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so it needs the writable buffer that
        // data() gives. If it fails, the ASSERT stops the test before any file is made.
        std::string tmpl = (fs::temp_directory_path() / "korraw32XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        // dir takes the name mkdtemp actually created, not the template.
        dir = tmpl;
    }
    // remove_all deletes the directory along with every file a test left in it.
    void TearDown() override { fs::remove_all(dir); }

    // An existing file of n zero bytes, as the caller makes it before a write.
    std::string file(const std::string& name, size_t n = 0) {
        std::string p = (dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file exists with n
        // bytes before the path is returned. The write under test only fills files that already
        // exist.
        std::ofstream(p, std::ios::binary) << std::string(n, '\0');
        return p;
    }
    static std::string bytes(const std::string& p) {
        std::ifstream f(p, std::ios::binary);
        // Reads the whole file as raw bytes. A file that cannot be opened reads as an empty
        // string.
        return {std::istreambuf_iterator<char>(f), {}};
    }

    fs::path dir;
    // Three floats per row, stored 1..6 in order, so a whole-plane write is 6 x 4 = 24 bytes.
    VBArray<float> img = plane(3, 2, {1, 2, 3, 4, 5, 6});
};

}  // namespace

TEST_F(Raw32, WriteThenReadRunsBack) {
    std::string p = file("a.raw");
    ASSERT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), 0);
    // cLocks back at 0 shows the call released the array it locked.
    EXPECT_EQ(img.psa()->cLocks, 0u);
    std::string b = bytes(p);
    ASSERT_EQ(b.size(), 24u);
    // 1.0f little-endian: 00 00 80 3F; 6.0f: 00 00 C0 40.
    EXPECT_EQ(b.substr(0, 4), std::string("\x00\x00\x80\x3F", 4));
    EXPECT_EQ(b.substr(20, 4), std::string("\x00\x00\xC0\x40", 4));

    struct Row {
        int32_t offset;
        int n;
        V expect;
    };
    // Offsets count elements, not bytes: offset 3 starts at byte 12, the first value of the second
    // row. The number of values read is the target vector's length n.
    for (const Row& r : {Row{3, 3, {4, 5, 6}}, Row{0, 3, {1, 2, 3}}, Row{1, 2, {2, 3}}, Row{5, 1, {6}}}) {
        // The bounds are inclusive, so 0..n-1 holds n elements.
        VBArray<float> row(0, r.n - 1);
        EXPECT_EQ(fpRaw32ReadLine(p.c_str(), r.offset, row.ppsa()), 0) << r.offset;
        EXPECT_EQ(row.vec(), r.expect) << r.offset;
        EXPECT_EQ(row.psa()->cLocks, 0u);
    }
    // A vector declared from 1 is filled in block order.
    VBArray<float> from1(1, 3);
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 3, from1.ppsa()), 0);
    EXPECT_EQ(from1(1), 4.f);
}

TEST_F(Raw32, ReadPastTheEndGives8AndKeepsWhatArrived) {
    std::string p = file("a.raw");
    ASSERT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), 0);
    VBArray<float> row(0, 2);
    row.fill(-1);
    // At offset 6 nothing can be read, and every slot keeps its -1.
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 6, row.ppsa()), fsFileError);  // Offset H x W
    EXPECT_EQ(row.vec(), (V{-1, -1, -1}));
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 5, row.ppsa()), fsFileError);  // one element left
    // A short read still fails, but the one value that arrived (6) stays in the first slot.
    EXPECT_EQ(row.vec(), (V{6, -1, -1}));
    EXPECT_EQ(row.psa()->cLocks, 0u);
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), -1, row.ppsa()), fsFileError);
    // Far beyond 2^31 bytes: reaches its own (missing) element, no wrapped one.
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 1 << 30, row.ppsa()), fsFileError);
}

TEST_F(Raw32, WriteNeverCreatesAndNeverTruncates) {
    std::string missing = (dir / "missing.raw").string();
    EXPECT_EQ(fpRaw32Write(missing.c_str(), img.ppsa()), fsFileError);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(img.psa()->cLocks, 0u);
    VBArray<float> row(0, 2);
    EXPECT_EQ(fpRaw32ReadLine(missing.c_str(), 0, row.ppsa()), fsFileError);
    // A null path gives the same status as a missing file.
    EXPECT_EQ(fpRaw32ReadLine(nullptr, 0, row.ppsa()), fsFileError);
    EXPECT_EQ(fpRaw32Write(dir.c_str(), img.ppsa()), fsFileError);  // a folder

    std::string p = file("long.raw", 100);
    // in|out opens without truncating, so this only swaps the last zero byte for 'Z'.
    std::ofstream(p, std::ios::binary | std::ios::in | std::ios::out).seekp(99).put('Z');
    ASSERT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), 0);
    std::string b = bytes(p);
    ASSERT_EQ(b.size(), 100u);
    // The expected bytes come straight from the plane's memory, so the file holds the host's
    // native byte order.
    EXPECT_EQ(b.substr(0, 24), std::string(reinterpret_cast<const char*>(img.data()), 24));
    EXPECT_EQ(b.substr(24, 75), std::string(75, '\0'));
    // Length and tail survive: the write overwrites the first 24 bytes in place.
    EXPECT_EQ(b[99], 'Z');
}

TEST_F(Raw32, ASecondOpenerGets8) {
    std::string p = file("a.raw");
    ASSERT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), 0);
    int fd = ::open(p.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An exclusive, non-blocking flock taken on a separate descriptor. The write and the read
    // below must both refuse while it is held.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    auto other = plane(3, 2, {7, 7, 7, 7, 7, 7});
    VBArray<float> row(0, 2);
    EXPECT_EQ(fpRaw32Write(p.c_str(), other.ppsa()), fsFileError);
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 0, row.ppsa()), fsFileError);
    // Even the refused calls leave their arrays unlocked.
    EXPECT_EQ(other.psa()->cLocks, 0u);
    EXPECT_EQ(row.psa()->cLocks, 0u);
    ::close(fd);
    // Unchanged by the refused write, and free again once the holder closes.
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 0, row.ppsa()), 0);
    // Reading back 1, 2, 3 shows the refused write of sevens changed nothing.
    EXPECT_EQ(row.vec(), (V{1, 2, 3}));
}

TEST_F(Raw32, ShapeFailuresComeBeforeTheFile) {
    std::string p = file("a.raw");
    // A single row is still two-dimensional, so the read rejects it.
    auto twoD = plane(3, 1);
    // 1 even for a missing file: the path is not looked at.
    EXPECT_EQ(fpRaw32ReadLine("/nonexistent/x.raw", 0, twoD.ppsa()), fsWrongDimensions);
    VBArray<float> vec(0, 2);
    EXPECT_EQ(fpRaw32Write(p.c_str(), vec.ppsa()), fsWrongDimensions);
    auto ints = plane<int16_t>(3, 2);
    EXPECT_EQ(fpRaw32Write(p.c_str(), ints.ppsa()), fsWrongElementSize);
    VBArray<double> wide(0, 2);
    EXPECT_EQ(fpRaw32ReadLine(p.c_str(), 0, wide.ppsa()), fsWrongElementSize);
    // A zero-length file shows that none of the refused calls wrote anything.
    EXPECT_EQ(bytes(p).size(), 0u);
    safearray_test::failNextLock(img.psa());
    // A failed array lock also ends the call before the file is touched.
    EXPECT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), fsLockFailed);
    EXPECT_EQ(bytes(p).size(), 0u);
    safearray_test::failNextUnlock(img.psa());
    EXPECT_EQ(fpRaw32Write(p.c_str(), img.ppsa()), fsUnlockFailed);
    // The unlock fails only after the data is written, so the file holds 24 bytes even though the
    // status is an error.
    EXPECT_EQ(bytes(p).size(), 24u);
}
