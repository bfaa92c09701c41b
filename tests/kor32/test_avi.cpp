// The AVI writer through its export: the file's layout at hand-computed
// offsets, the statuses, and what a refusal leaves on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "avidibs.h"
#include "kor32.h"
#include "savescopes.h"

namespace fs = std::filesystem;
using namespace avitest;

namespace {

struct TempFolder {
    TempFolder() {
        char name[] = "/tmp/koraviXXXXXX";
        path = mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string file(const char* n) const { return (fs::path(path) / n).string(); }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string path;
};

std::vector<uint8_t> readAll(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::string cc(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

}  // namespace

TEST(AviWriter, TwoFramesAtTheirHandComputedOffsets) {
    TempFolder dir;
    // A 3 x 2 colour frame and a 1 x 1 grey frame: canvas 3 x 2, rows of 12 bytes.
    const std::vector<Dib> dibs{dib24(3, 2, [](int x, int y) { return uint32_t(0x102030 + 0x010000 * x + y); }),
                                dib8(1, 1, [](int, int) { return uint8_t(77); })};
    const std::string path = dir.file("two.avi");
    ASSERT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 2, 1), 0);
    const auto b = readAll(path);
    ASSERT_EQ(b.size(), 328u);
    EXPECT_EQ(cc(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), 320u);
    EXPECT_EQ(cc(b, 8), "AVI ");
    EXPECT_EQ(cc(b, 12) + cc(b, 20) + cc(b, 24), "LISThdrlavih");
    EXPECT_EQ(u32(b, 16), 192u);
    EXPECT_EQ(u32(b, 32), 100000u);  // microseconds a frame: 10 a second
    EXPECT_EQ(u32(b, 44), 0x10u);    // has an index
    EXPECT_EQ(u32(b, 48), 2u);
    EXPECT_EQ(u32(b, 56), 1u);
    EXPECT_EQ(u32(b, 64), 3u);
    EXPECT_EQ(u32(b, 68), 2u);
    EXPECT_EQ(cc(b, 96) + cc(b, 100) + cc(b, 108), "strlstrhvids");
    EXPECT_EQ(u32(b, 128), 1u);   // scale
    EXPECT_EQ(u32(b, 132), 10u);  // rate
    EXPECT_EQ(u32(b, 140), 2u);   // length
    EXPECT_EQ(cc(b, 164), "strf");
    EXPECT_EQ(u32(b, 176), 3u);
    EXPECT_EQ(u32(b, 180), 2u);
    EXPECT_EQ(b[186], 24);
    EXPECT_EQ(u32(b, 188), 0u);  // BI_RGB
    EXPECT_EQ(cc(b, 212) + cc(b, 220) + cc(b, 224), "LISTmovi00db");
    EXPECT_EQ(u32(b, 216), 4u + 2 * 32);
    EXPECT_EQ(u32(b, 228), 24u);
    // Frame 1, bottom row (y = 1) first: blue, green, red of 0x102031 + x red steps.
    const std::vector<uint8_t> frame1(b.begin() + 232, b.begin() + 256);
    EXPECT_EQ(frame1, (std::vector<uint8_t>{0x31, 0x20, 0x10, 0x31, 0x20, 0x11, 0x31, 0x20, 0x12, 0, 0, 0,
                                            0x30, 0x20, 0x10, 0x30, 0x20, 0x11, 0x30, 0x20, 0x12, 0, 0, 0}));
    // Frame 2: the grey pixel at the top left of a white frame.
    const std::vector<uint8_t> frame2(b.begin() + 264, b.begin() + 288);
    EXPECT_EQ(frame2, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0,
                                            77, 77, 77, 255, 255, 255, 255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(cc(b, 288), "idx1");
    EXPECT_EQ(u32(b, 292), 32u);
    EXPECT_EQ(u32(b, 304), 4u);
    EXPECT_EQ(u32(b, 320), 36u);
    EXPECT_EQ(u32(b, 324), 24u);
    // The final file keeps ordinary permissions, not those of a private temporary file.
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0044, 0u);
}

TEST(AviWriter, StatusesOfRefusalsLeaveNothing) {
    TempFolder dir;
    const Dib good = dib24(2, 2, [](int, int) { return 0u; });
    Dib sixteen = good, packed = good;
    put16(sixteen, 14, 16);
    put32(packed, 16, 1);  // RLE
    const std::string path = dir.file("m.avi");
    const void* one[] = {good.data()};
    const void* withNull[] = {good.data(), nullptr};
    const void* bad16[] = {sixteen.data()};
    const void* badRle[] = {packed.data()};
    struct Case {
        const char* name;
        const char* path;
        const void* const* dibs;
        int32_t count, options, status;
    } cases[] = {
        {"no path", nullptr, one, 1, 1, -1},        {"empty path", "", one, 1, 1, -1},
        {"no list", path.c_str(), nullptr, 1, 1, -1}, {"no frames", path.c_str(), one, 0, 1, -1},
        {"options", path.c_str(), one, 1, 2, -1},   {"null bitmap", path.c_str(), withNull, 2, 1, -2},
        {"16 bits", path.c_str(), bad16, 1, 1, -2}, {"compressed", path.c_str(), badRle, 1, 1, -2},
        {"no folder", "/nonexistent-kor/m.avi", one, 1, 1, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WriteAvi(c.path, c.dibs, c.count, c.options), c.status) << c.name;
        EXPECT_TRUE(dir.entries().empty()) << c.name;
    }
    // A folder in the way: the complete temporary file cannot be renamed and goes.
    fs::create_directory(dir.file("taken.avi"));
    fs::create_directory(dir.file("taken.avi/inside"));
    EXPECT_EQ(WriteAvi(dir.file("taken.avi").c_str(), one, 1, 1), -3);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"taken.avi"});
}

TEST(AviWriter, ALimitTooSmallRefusesAndKeepsTheOldFile) {
    TempFolder dir;
    const std::vector<Dib> dibs(40, dib24(64, 48, [](int x, int y) { return uint32_t(x * y); }));
    const std::string path = dir.file("big.avi");
    { std::ofstream(path) << "old"; }
    SetAviSizeLimit(64 * 1024);
    EXPECT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 40, 1), -4);
    EXPECT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 7, 1), 0);  // 7 frames fit
    SetAviSizeLimit(0);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"big.avi"});
    EXPECT_EQ(readAll(path).size(), 12 + 200 + 12 + 7 * (8 + 64 * 48 * 3) + 8 + 16 * 7u);
    EXPECT_EQ(WriteAvi(path.c_str(), pointers(dibs).data(), 40, 1), 0);
}

TEST(AviWriter, TopDownBitmapsGiveTheSameMovie) {
    TempFolder dir;
    const auto f = [](int x, int y) { return uint32_t(0x010203 * (x + 4 * y)); };
    const Dib up = dib24(5, 3, f);
    Dib down = dib24(5, 3, [&](int x, int y) { return f(x, 2 - y); });
    put32(down, 8, uint32_t(-3));
    const void* a[] = {up.data()};
    const void* b[] = {down.data()};
    ASSERT_EQ(WriteAvi(dir.file("a.avi").c_str(), a, 1, 1), 0);
    ASSERT_EQ(WriteAvi(dir.file("b.avi").c_str(), b, 1, 1), 0);
    EXPECT_EQ(readAll(dir.file("a.avi")), readAll(dir.file("b.avi")));
}

// A movie saved to a link writes the file the link names (its text read from
// the link's folder, whatever the current folder) and leaves the link; a
// file saved over keeps its mode and a new one takes 0666 less the umask.
TEST(AviWriter, ALinkIsFollowedAndAReplacedFileKeepsItsMode) {
    TempFolder dir;
    const std::vector<Dib> dibs{dib24(3, 2, [](int x, int y) { return uint32_t(0x405060 + x + 16 * y); })};
    const std::string reference = dir.file("reference.avi");
    ASSERT_EQ(WriteAvi(reference.c_str(), pointers(dibs).data(), 1, 1), 0);
    const auto movie = readAll(reference);
    fs::create_directories(dir.file("real"));
    fs::create_directories(dir.file("sub"));
    fs::create_directories(dir.file("elsewhere/inner"));
    fs::create_directories(dir.file("elsewhere/real"));
    const struct {
        const char* name;
        const char* link;  // saved to this link to the target, or to the target itself when null
        int existing;      // the target's old mode, -1 for none
        mode_t umask;
        int expected;
    } cases[] = {
        {"0664 file", nullptr, 0664, 022, 0664},
        {"link to a 0664 file", "../real/a.avi", 0664, 022, 0664},
        {"dangling link", "../real/b.avi", -1, 022, 0644},
        {"new under 002", nullptr, -1, 002, 0664},
        {"new under 077", nullptr, -1, 077, 0600},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.link ? dir.file("sub") + "/" + c.link : dir.file("real") + "/t" + std::to_string(++n) + ".avi";
        if (c.existing >= 0) {
            std::ofstream(target) << "old";
            ASSERT_EQ(chmod(target.c_str(), mode_t(c.existing)), 0);
        }
        std::string saved = target;
        if (c.link) {
            saved = dir.file("sub") + "/link" + std::to_string(++n) + ".avi";
            ASSERT_EQ(symlink(c.link, saved.c_str()), 0);
        }
        {
            CurrentFolderScope cwd(dir.file("elsewhere/inner"));  // "../real/…" from here is elsewhere/real
            UmaskScope mask(c.umask);
            ASSERT_EQ(WriteAvi(saved.c_str(), pointers(dibs).data(), 1, 1), 0);
        }
        if (c.link) EXPECT_EQ(linkText(saved), c.link);
        EXPECT_EQ(readAll(target), movie);
        EXPECT_EQ(modeOf(target), c.expected) << std::oct << modeOf(target);
    }
    // Nothing left beside the files.
    std::vector<std::string> real;
    for (const auto& e : fs::directory_iterator(dir.file("real"))) real.push_back(e.path().filename().string());
    std::sort(real.begin(), real.end());
    EXPECT_EQ(real, (std::vector<std::string>{"a.avi", "b.avi", "t1.avi", "t4.avi", "t5.avi"}));
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere/real")));
}
