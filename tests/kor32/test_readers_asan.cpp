// kor32's readers on truncated, damaged and random files: an answer, never a
// fault (run under AddressSanitizer and UBSan by make test-asan).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "kor32.h"
#include "kor32files.h"
#include "quorrelfiles.h"

using namespace kor32files;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

// Every cut of the file at the given steps, and copies with random bytes
// changed; the reader must answer success or one of its failure values.
template <typename Read>
void damageRuns(const Bytes& good, size_t step, Read read) {
    TempDir dir;
    std::string path = dir / "f.bin";
    for (size_t n = 0; n < good.size(); n += step) {
        writeFile(path, Bytes(good.begin(), good.begin() + long(n)));
        int r = read(path);
        EXPECT_TRUE(r == 0 || r == -1 || r == -2) << n;
    }
    std::mt19937 rng(3);
    for (int k = 0; k < 40; ++k) {
        Bytes b = good;
        for (int i = 0; i < 30; ++i) b[rng() % b.size()] = uint8_t(rng());
        writeFile(path, b);
        int r = read(path);
        EXPECT_TRUE(r == 0 || r == -1 || r == -2);
    }
    for (size_t n : {size_t(0), size_t(1), size_t(3), size_t(2049), size_t(40000)}) {
        writeFile(path, readerfiles::randomBytes(rng, n));
        int r = read(path);
        EXPECT_TRUE(r == 0 || r == -1 || r == -2);
    }
}

}  // namespace

TEST(Kor32Asan, PDS) {
    std::mt19937 rng(5);
    std::vector<uint8_t> img(800 * 800);
    for (auto& v : img) v = uint8_t(100 + rng() % 7);
    Bytes good = pdsCompressed(img);
    std::vector<int32_t> px(800 * 800);
    damageRuns(good, good.size() / 97, [&](const std::string& p) { return Get_PDS(p.c_str(), px.data()); });
    // Damage confined to the label and histogram, where the pointers and counts live.
    TempDir dir;
    for (int k = 0; k < 200; ++k) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[rng() % 2600] = uint8_t(rng());
        writeFile(dir / "l.imq", b);
        int r = Get_PDS((dir / "l.imq").c_str(), px.data());
        EXPECT_TRUE(r == 0 || r == -1);
    }
}

TEST(Kor32Asan, SBIG) {
    std::mt19937 rng(6);
    const int w = 50, h = 40;
    std::vector<uint16_t> px(size_t(w * h));
    for (auto& v : px) v = uint16_t(rng() % 400 + (rng() % 20 == 0 ? rng() : 0));
    std::vector<int32_t> out(px.size());
    auto read = [&](const std::string& p) { return Get_SBIG(p.c_str(), out.data(), w - 1, h - 1); };
    damageRuns(cat(sbigHeader({"ST-9 Compressed Image"}), sbigCompressedRows(px, w)), 37, read);
    damageRuns(cat(sbigHeader({"ST-9 Image"}), sbigPlainRows(px)), 97, read);
}

TEST(Kor32Asan, ST4) {
    std::mt19937 rng(8);
    std::vector<uint8_t> img(192 * 165);
    for (auto& v : img) v = uint8_t(rng());
    std::vector<int32_t> out(img.size());
    damageRuns(st4File(img), 1001, [&](const std::string& p) { return Get_ST4(p.c_str(), out.data(), 191, 164); });
}

// Band files cut, damaged and random: arrays sized from the size the caller
// took, whether that is the file's length now or was before it changed.
TEST(Kor32Asan, QuorrelBand) {
    std::mt19937 rng(9);
    std::vector<quorrelfiles::Star> stars(300);
    int32_t ra = 0;
    for (auto& s : stars) s = {ra += int32_t(rng() % 20000), int32_t(rng() % 65537), int16_t(rng())};
    const Bytes good = quorrelfiles::bandFile(stars);
    auto readAs = [](const std::string& p, int32_t size) {
        const size_t n = size >= 2048 ? size_t(size - 2048) / 12 : 0;
        std::vector<int32_t> index(512), r(n + 1), d(n + 1);
        std::vector<int16_t> m(n + 1);
        return int(LoadQuorrel(p.c_str(), size, index.data(), r.data(), d.data(), m.data()));
    };
    damageRuns(good, 97, [&](const std::string& p) {
        return readAs(p, int32_t(std::filesystem::file_size(p)));
    });
    damageRuns(good, 131, [&](const std::string& p) { return readAs(p, int32_t(good.size())); });
    damageRuns(good, 509, [&](const std::string& p) { return readAs(p, 2048 + 12); });
}
