// The camera readers on truncated, damaged and random files: a message and
// false, or a staged image, never a fault (AddressSanitizer and UBSan under
// make test-asan).
#include <random>

#include "camerafixture.h"
#include "fileio/cameraformats.h"
#include "fileio/zt900.h"

using namespace kor32files;
using KOR::CCDImage;

namespace {

// Cuts of the file at steps, copies with random bytes changed, and random
// files; after each read the record is cleared as the loader does.
template <typename Write, typename Read>
void damageRuns(const Bytes& good, size_t step, Write write, Read read) {
    std::mt19937 rng(17);
    std::vector<Bytes> files;
    for (size_t n = 0; n < good.size(); n += step) files.emplace_back(good.begin(), good.begin() + long(n));
    for (int k = 0; k < 25; ++k) {
        Bytes b = good;
        for (int i = 0; i < 20; ++i) b[rng() % b.size()] = uint8_t(rng());
        files.push_back(b);
    }
    for (size_t n : {size_t(0), size_t(5), size_t(2048), size_t(3000)}) files.push_back(readerfiles::randomBytes(rng, n));
    for (const Bytes& f : files) {
        read(write(f));
        FileIO::ClearCCDImage();
    }
}

}  // namespace

TEST_F(CameraTest, SbigFilesDamaged) {
    std::mt19937 rng(2);
    std::vector<uint16_t> px(20 * 12);
    for (auto& v : px) v = uint16_t(rng() % 500 + (rng() % 10 == 0 ? rng() : 0));
    auto write = [this](const Bytes& b) { return this->write("f.st7", b); };
    auto read = [](const QString& p) {
        stage(p);
        FileIO::LoadSBIG();
    };
    damageRuns(cat(sbigHeader(sbigLines("ST-7 Compressed Image", 20, 12, true)), sbigCompressedRows(px, 20)), 97,
               write, read);
    damageRuns(cat(sbigHeader(sbigLines("ST-7 Image", 20, 12, false)), sbigPlainRows(px)), 101, write, read);
    // Damage confined to the header text, where the sizes and values are read.
    Bytes good = cat(sbigHeader(sbigLines("ST-7 Image", 20, 12, true)), sbigPlainRows(px));
    for (int k = 0; k < 150; ++k) {
        Bytes b = good;
        for (int i = 0; i < 3; ++i) b[rng() % 700] = uint8_t(rng() % 2 ? rng() : "0123456789.=\r\n -"[rng() % 16]);
        read(write(b));
        FileIO::ClearCCDImage();
    }
}

TEST_F(CameraTest, FixedSizeCameraFilesDamaged) {
    std::mt19937 rng(3);
    std::vector<uint8_t> st4(192 * 165), pds(800 * 800);
    for (auto& v : st4) v = uint8_t(rng());
    for (auto& v : pds) v = uint8_t(50 + rng() % 9);
    auto writer = [this](const QString& name) { return [this, name](const Bytes& b) { return write(name, b); }; };
    damageRuns(st4File(st4), 3001, writer("a.st4"), [](const QString& p) {
        stage(p);
        FileIO::LoadST4();
    });
    damageRuns(pdsCompressed(pds), 40013, writer("a.imq"), [](const QString& p) {
        stage(p);
        FileIO::LoadPDS();
    });
    damageRuns(Bytes(47520, 0x77), 4001, writer("a.lnx"), [](const QString& p) {
        stage(p);
        FileIO::LoadLNX();
    });
    damageRuns(Bytes(295800, 0x12), 30001, writer("a.mx5"), [](const QString& p) {
        stage(p);
        FileIO::LoadMX5();
    });
}

TEST_F(CameraTest, ZT900LogsDamaged) {
    std::mt19937 rng(4);
    const std::string good = "IMG1.PA\r\n12/31/1999 23:59:58 120.0S\r\nIMG1.PB 01-02-2003 04:05:06 7 S\r\n";
    for (int k = 0; k < 300; ++k) {
        std::string t = good.substr(0, rng() % (good.size() + 1));
        for (int i = 0; i < int(rng() % 4); ++i)
            if (!t.empty()) t[rng() % t.size()] = "/-: S.\r\n1PA"[rng() % 11];
        QString log = write("log.dat", Bytes(t.begin(), t.end()));
        QVariant date, time;
        float exposure = 0;
        FileIO::ReadZT900Log(log, path("IMG1.PA"), date, time, exposure);
    }
}
