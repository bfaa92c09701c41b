// The camera readers LNX, MX5, PDS, ST-4 and SBIG on files the tests write:
// the staged plane, size, camera, date and time, and the messages of failures.
#include "camerafixture.h"
#include "fileio/cameraformats.h"
#include "fileio/filetype.h"

using namespace kor32files;
using KOR::CCDImage;

namespace {

// Title that every error message box in these tests is expected to carry.
const char* const kTitle = "KOR for Windows";

// 192 x 165 12-bit pixels, two in three bytes (low byte, high nibbles, low byte).
Bytes packLnx(const std::vector<uint16_t>& px) {
    // Each pair (a, b) becomes three bytes: the low byte of a; a's high nibble in the low half
    // with b's high nibble in the high half; then the low byte of b. For a = 0x123 and b = 0x456
    // that gives 0x23, 0x41, 0x56. The pixel count must be even, and 31,680 pixels pack into
    // 47,520 bytes.
    Bytes b;
    for (size_t i = 0; i < px.size(); i += 2)
        b.insert(b.end(), {uint8_t(px[i]), uint8_t((px[i] >> 8) | ((px[i + 1] >> 4) & 0xF0)), uint8_t(px[i + 1])});
    return b;
}

}  // namespace

// Two cameras share the 192 x 165 size; the later one, the third added, is expected. Its pixel
// width, aspect ratio and gain must reach the record.
TEST_F(CameraTest, LnxIsMirroredAndTakesTheLaterCameraOfItsSize) {
    addCamera("Small", 100, 100, 5, 5);
    addCamera("Lynx A", 192, 165, 10, 12, {}, 2.0f, 20.0f);
    addCamera("Lynx B", 192, 165, 13.75f, 16, {}, 3.5f, 15.0f);
    std::vector<uint16_t> px(192 * 165);
    // Multiplying by 37 and reducing mod 4096 keeps each value within 12 bits and makes neighbours
    // differ, so a mirrored row is visible.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint16_t((i * 37) % 4096);
    stage(write("img.lnx", packLnx(px)));
    ASSERT_TRUE(FileIO::LoadLNX());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageWidth, 192);
    EXPECT_EQ(r.ImageHeight, 165);
    EXPECT_EQ(r.Xmax, 191);
    EXPECT_EQ(r.Ymax, 164);
    EXPECT_EQ(r.Bitpix, 12);
    EXPECT_EQ(r.FPDImage.ubound(1), 191);
    // The first pixel stored in a row lands at x = 191.
    EXPECT_EQ(r.FPDImage(191, 0), float(px[0]));
    // The mirror works both ways: stored index 191 of row 0 lands at x = 0.
    EXPECT_EQ(r.FPDImage(0, 0), float(px[191]));
    // The first stored pixel of the last row, index 164 * 192, lands at x = 191, y = 164.
    EXPECT_EQ(r.FPDImage(191, 164), float(px[164 * 192]));
    EXPECT_EQ(r.CameraType, 3);
    EXPECT_EQ(r.PixelWidth, 13.75f);
    // The aspect ratio is pixel width over height: 13.75 / 16.
    EXPECT_EQ(r.AspectRatio, 13.75f / 16);
    EXPECT_EQ(r.Gain, 3.5f);
    EXPECT_TRUE(r.PixelSizeSet);
    // The file holds no date, so date and time match the file's own modification time, and both
    // FileSet flags are true. The exposure stays 0.
    EXPECT_EQ(r.ImageDate.toString(), "2023-05-06");
    EXPECT_EQ(r.ImageTime.toString(), "07:08:09");
    EXPECT_TRUE(r.FileDateSet);
    EXPECT_TRUE(r.FileTimeSet);
    EXPECT_EQ(r.Exposure, 0.0f);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CameraTest, ShortLnxGivesTheFileErrorMessage) {
    // 47,519 bytes is one short of a packed frame, so the read fails whatever the extension.
    QString p = write("img.ccd", Bytes(47519, 1));
    stage(p);
    EXPECT_FALSE(FileIO::LoadLNX());
    auto m = onlyMessage();
    EXPECT_EQ(m.text, "An error : File Error occurred while loading the file " + p);
    EXPECT_EQ(m.title, kTitle);
}

// 510 x 290 pixels of two bytes each make 295,800 bytes.
TEST_F(CameraTest, Mx5ReadsItsFirst295800Bytes) {
    addCamera("MX5", 510, 290, 9.8f, 12.6f);
    Bytes b;
    for (int i = 0; i < 510 * 290; ++i) put16(b, uint32_t(i * 7 % 65536));
    // A run with 1000 trailing 0xAB bytes must stage the same pixels as the exact-size run.
    for (size_t extra : {size_t(0), size_t(1000)}) {
        Bytes f = b;
        f.resize(b.size() + extra, 0xAB);
        stage(write("img.mx5", f));
        ASSERT_TRUE(FileIO::LoadMX5()) << extra;
        const CCDImageRecord& r = CCDImage;
        // Pixel i holds i * 7 mod 65536 in row order, without mirroring: (1,0) is 7 and (0,1) is
        // 510 * 7 = 3570.
        EXPECT_EQ(r.FPDImage(1, 0), 7.0f);
        EXPECT_EQ(r.FPDImage(0, 1), float(510 * 7));
        EXPECT_EQ(r.FPDImage(509, 289), float((510 * 290 - 1) * 7 % 65536));
        EXPECT_EQ(r.Bitpix, 16);
        EXPECT_EQ(r.CameraType, 1);
        EXPECT_EQ(r.ImageDate.toString(), "2023-05-06");
    }
    EXPECT_TRUE(ui.messages().empty());

    // Dropping one byte leaves 295,799 bytes, and the load fails with the message checked below.
    b.pop_back();
    stage(write("short.mx5", b));
    EXPECT_FALSE(FileIO::LoadMX5());
    auto m = onlyMessage();
    EXPECT_EQ(m.text, "Error number 9 occurred.Subscript out of range");
    EXPECT_EQ(m.icon, Ui::Exclamation);
    EXPECT_EQ(m.title, kTitle);
}

// The last camera, B, is taken although its 100 x 100 size differs from the 800 x 800 image. The
// pixel size is left at 1 with PixelSizeSet false.
TEST_F(CameraTest, PdsTakesTheLastCameraAndAnUnsetPixelSize) {
    addCamera("A", 800, 800, 7, 7);
    addCamera("B", 100, 100, 9, 9);
    std::vector<uint8_t> img(800 * 800);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x) img[size_t(y * 800 + x)] = uint8_t((x / 3 + y / 5) % 256);
    stage(write("v.imq", pdsCompressed(img)));
    ASSERT_TRUE(FileIO::LoadPDS());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageWidth, 800);
    EXPECT_EQ(r.Ymax, 799);
    EXPECT_EQ(r.Bitpix, 8);
    EXPECT_EQ(r.CameraType, 2);
    EXPECT_EQ(r.PixelWidth, 1.0f);
    EXPECT_EQ(r.AspectRatio, 1.0f);
    EXPECT_FALSE(r.PixelSizeSet);
    // Rows are not mirrored: (799,0) holds img[799].
    EXPECT_EQ(r.FPDImage(799, 0), float(img[799]));
    EXPECT_EQ(r.FPDImage(10, 600), float(img[600 * 800 + 10]));
    EXPECT_TRUE(r.FileDateSet);

    // 5000 bytes of 0x41 are no compressed image, so the generic read message names the path.
    QString bad = write("bad.imq", Bytes(5000, 0x41));
    stage(bad);
    EXPECT_FALSE(FileIO::LoadPDS());
    EXPECT_EQ(onlyMessage().text, "An error occurred while reading the file " + bad);
}

// The expected camera is the last one whose name starts with "ST4" in that case. "st4 lower" is
// added later but is not taken, and the 500 x 500 size of "ST4 wide" does not matter.
TEST_F(CameraTest, St4TakesTheLastCameraNamedST4WhateverItsSize) {
    addCamera("ST4 first", 192, 165, 13.75f, 16);
    addCamera("Lynx", 192, 165, 10, 10);
    addCamera("ST4 wide", 500, 500, 27, 27);
    addCamera("st4 lower", 192, 165, 1, 1);
    std::vector<uint8_t> img(192 * 165);
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i % 253);
    stage(write("a.st4", st4File(img)));
    ASSERT_TRUE(FileIO::LoadST4());
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.CameraType, 3);
    EXPECT_EQ(r.PixelWidth, 27.0f);
    EXPECT_EQ(r.Bitpix, 8);
    EXPECT_EQ(r.ImageHeight, 165);
    EXPECT_EQ(r.FPDImage(0, 1), float(img[192]));
    EXPECT_EQ(r.FPDImage(191, 164), float(img.back()));
    EXPECT_EQ(r.ImageTime.toString(), "07:08:09");

    // 100 bytes are far short of a 192 x 165 frame; the .sbi extension plays no part.
    QString bad = write("b.sbi", Bytes(100, 1));
    stage(bad);
    EXPECT_FALSE(FileIO::LoadST4());
    EXPECT_EQ(onlyMessage().text, "An error occurred while reading the file " + bad);
}

TEST_F(CameraTest, SbigCompressedAndPlainStageTheSameHalvedValues) {
    // Stored values and what they become: 65532 is the ceiling, then halved.
    const std::vector<std::pair<uint16_t, float>> table = {
        {65532, 32766}, {65533, 32766}, {65535, 32766}, {1, 0}, {3, 1}, {0, 0}, {1000, 500}, {40001, 20000}};
    std::vector<uint16_t> px;
    for (auto [stored, staged] : table) px.push_back(stored);
    // The eight values fill a 4 x 2 frame in row order, so value i lands at (i % 4, i / 4).
    const int w = 4, h = 2;
    // The type text in the header selects compressed or plain rows; both must stage the same
    // halved values.
    for (const char* type : {"ST-7 Compressed Image", "ST-7 Image"}) {
        Bytes rows = std::string(type).find("Compressed") != std::string::npos ? sbigCompressedRows(px, w)
                                                                                : sbigPlainRows(px);
        stage(write("a.st7", cat(sbigHeader(sbigLines(type, w, h, true)), rows)));
        ASSERT_TRUE(FileIO::LoadSBIG()) << type;
        const CCDImageRecord& r = CCDImage;
        EXPECT_EQ(r.ImageWidth, w);
        EXPECT_EQ(r.ImageHeight, h);
        for (size_t i = 0; i < table.size(); ++i)
            EXPECT_EQ(r.FPDImage(int(i % w), int(i / w)), table[i].second) << type << " stored " << table[i].first;
    }
    EXPECT_TRUE(ui.messages().empty());
}

// Every damaged file must give false and one exclamation message titled with the program name.
// Compressed damage reports the corrupt-format text with the path, plain damage reports error 62,
// and a zero width reports error 9.
TEST_F(CameraTest, SbigFailures) {
    std::vector<uint16_t> px(6 * 5, 300);
    Bytes compressed = cat(sbigHeader(sbigLines("ST-8 Compressed Image", 6, 5, true)), sbigCompressedRows(px, 6));
    Bytes plain = cat(sbigHeader(sbigLines("ST-8 Image", 6, 5, true)), sbigPlainRows(px));
    const QString corrupt = "File error or non-compliant SBIG format in %1, unable to read successfully";
    struct Case {
        const char* what;
        Bytes file;
        QString text;  // %1: the path
    } cases[] = {
        {"compressed, last row cut", Bytes(compressed.begin(), compressed.end() - 1), corrupt},
        {"compressed, far too short for its size", cat(sbigHeader(sbigLines("ST-8 Compressed Image", 30000, 30000, true)),
                                                     sbigCompressedRows(px, 6)),
         corrupt},
        {"plain, last row cut", Bytes(plain.begin(), plain.end() - 1), "Error number 62 occurred.Input past end of file"},
        {"plain, far too short for its size", cat(sbigHeader(sbigLines("ST-8 Image", 30000, 30000, true)), plain),
         "Error number 62 occurred.Input past end of file"},
        {"no rows at all", cat(sbigHeader(sbigLines("ST-8 Image", 0, 5, true)), plain),
         "Error number 9 occurred.Subscript out of range"},
    };
    for (const auto& k : cases) {
        // Earlier calls are cleared so onlyMessage sees this case's message alone.
        ui.calls.clear();
        QString p = write("f.st8", k.file);
        stage(p);
        EXPECT_FALSE(FileIO::LoadSBIG()) << k.what;
        auto m = onlyMessage();
        // Only the corrupt-format text has a %1 for the path; the runtime texts are compared as
        // they stand.
        EXPECT_EQ(m.text, k.text.contains("%1") ? k.text.arg(p) : k.text) << k.what;
        EXPECT_EQ(m.icon, Ui::Exclamation) << k.what;
        EXPECT_EQ(m.title, kTitle) << k.what;
    }
}

// After InstallCameraReaders, LoadImage reaches the ST-4 reader for an upper-case ".ST4" name.
TEST_F(CameraTest, LoadImageReachesTheInstalledReaders) {
    FileIO::InstallCameraReaders();
    std::vector<uint8_t> img(192 * 165, 9);
    img[1] = 200;
    ASSERT_TRUE(FileIO::LoadImage(write("a.ST4", st4File(img))));
    EXPECT_EQ(CCDImage.FPDImage(1, 0), 200.0f);
    EXPECT_EQ(CCDImage.Bitpix, 8);
    // A failed read leaves the record cleared.
    EXPECT_FALSE(FileIO::LoadImage(write("b.mx5", Bytes(10, 0))));
    EXPECT_TRUE(CCDImage.FPDImage.empty());
    // FormatReaders is global, so the readers are removed for the tests that follow.
    FileIO::FormatReaders = {};
}
