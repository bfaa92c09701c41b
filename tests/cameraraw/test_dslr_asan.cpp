// Opening and describing truncated and byte-damaged copies of a DNG: every
// outcome is a status and a message or a staged file, never a read outside
// the file or an array.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "cameraraw/dslr.h"
#include "dngfixture.h"
#include "fileio/ccdimage.h"
#include "ui/scriptedui.h"

namespace {

// Opens and describes the bytes as a DNG; true when the open succeeded.
bool tryFile(const QString& path, const std::vector<uint8_t>& bytes) {
    tifftest::writeBytes(path.toStdString(), bytes);
    FileIO::InitCCDImage();
    const bool opened = DSLR::OpenDSLR(path);
    if (opened) {
        const VBArray<int16_t>& raw = KOR::DSLRData.RawImage;
        EXPECT_EQ(raw.ubound(1), KOR::CCDImage.Xmax);
        EXPECT_EQ(raw.ubound(2), KOR::CCDImage.Ymax);
    } else {
        EXPECT_TRUE(KOR::DSLRData.RawImage.empty());
    }
    DSLR::DescribeRawFile(path, false);
    FileIO::ClearCCDImage();
    return opened;
}

TEST(RawMalformed, TruncatedAndDamagedDngsGiveAStatusNotACrash) {
    ScriptedUi ui;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("damaged.dng");
    const std::vector<uint8_t> good = dngtest::Dng{}.build();
    ASSERT_TRUE(tryFile(path, good));

    int refused = 0;
    for (size_t n : {size_t(0), size_t(4), size_t(8), size_t(100), good.size() / 2, good.size() - 300,
                     good.size() - 1})
        refused += tryFile(path, std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n))) ? 0 : 1;
    EXPECT_GE(refused, 4);  // at least the files cut before the directory

    std::mt19937 rng(43);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> bad = good;
        // Damage the directories and their values (after the pixels) more than the pixels.
        const size_t start = i % 3 == 0 ? 0 : 8 + 24 * 24 * 2;
        for (int k = 0; k < 1 + i % 6; ++k)
            bad[start + rng() % (bad.size() - start)] = uint8_t(rng());
        tryFile(path, bad);
    }
}

}  // namespace
