// The TIFF reader and the 16-bit colour loader on truncated and scrambled
// files: every outcome is False, True or a KorError, never a read outside
// the file or a plane.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/tiffreader.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

using tifftest::TiffBuilder;

namespace {

// Runs the reader and the loader on the bytes; counts loads that succeeded.
int tryFile(const QString& path, const std::vector<uint8_t>& bytes) {
    tifftest::writeBytes(path.toStdString(), bytes);
    TIFFTags t{};
    QString dump;
    FileIO::ReadTIFFTags(path, t, dump);
    FileIO::GetTIFFBitDepth(path);
    FileIO::InitCCDImage();
    try {
        return FileIO::LoadTIFF16Color(path) ? 1 : 0;
    } catch (const KorError&) {
        return 0;
    }
}

std::vector<std::vector<uint8_t>> samples() {
    TiffBuilder texts = TiffBuilder::rgb16(5, 4, 4, tifftest::pattern(5, 4));
    texts.ascii(270, "a description").ascii(315, "Ann").rational(282, 300, 1).shorts(296, {2});
    return {TiffBuilder::rgb16(5, 4, 1, tifftest::pattern(5, 4)).build(),
            TiffBuilder::rgb16(5, 4, 3, tifftest::pattern(5, 4), 3).build(), texts.build()};
}

}  // namespace

TEST(TiffMalformed, EveryTruncationOfValidFiles) {
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath("cut.tif");
    for (const auto& whole : samples()) {
        ASSERT_EQ(tryFile(path, whole), 1);
        for (size_t n = 0; n < whole.size(); ++n)
            tryFile(path, std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)));
    }
}

TEST(TiffMalformed, ScrambledBytesAndHugeNumbers) {
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString path = dir.filePath("bad.tif");
    std::mt19937 rng(18);
    const uint8_t extremes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    for (const auto& whole : samples()) {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> b = whole;
            const int flips = 1 + int(rng() % 4);
            for (int i = 0; i < flips; ++i) {
                // Mostly the header and directory, where the numbers are.
                size_t at = rng() % 3 ? b.size() - 1 - rng() % std::min<size_t>(b.size(), 200) : rng() % b.size();
                b[at] = rng() % 2 ? extremes[rng() % 5] : uint8_t(rng());
            }
            tryFile(path, b);
        }
    }
}
