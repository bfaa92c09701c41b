// kor32's camera readers on files the tests write in each format.
#include <gtest/gtest.h>

#include <random>

#include "kor32.h"
#include "kor32files.h"

using namespace kor32files;
using readerfiles::TempDir;
using readerfiles::writeFile;

namespace {

// The readers write int32_t pixels, so the expected bytes or words are widened for whole-vector
// comparison.
std::vector<int32_t> widen(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }
std::vector<int32_t> widen(const std::vector<uint16_t>& v) { return {v.begin(), v.end()}; }

Bytes cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); }

}  // namespace

TEST(Kor32, VersionIs20) { EXPECT_EQ(GetKorDllVer(), 20); }

// ---- ST-4 ---------------------------------------------------------------------

TEST(Kor32ST4, ReadsRowsTopFirst) {
    TempDir dir;
    // 192 × 165 = 31680 one-byte pixels; the reader takes the last column and row indexes, 191 and
    // 164.
    std::vector<uint8_t> img(192 * 165);
    // Adding the row number makes neighbouring rows differ, so a row read with the wrong offset
    // would not match.
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i * 7 + i / 192);
    writeFile(dir / "a.st4", st4File(img));
    std::vector<int32_t> px(img.size(), -5);
    ASSERT_EQ(Get_ST4((dir / "a.st4").c_str(), px.data(), 191, 164), 0);
    EXPECT_EQ(px, widen(img));
    EXPECT_EQ(px[192], img[192]);  // first pixel of the second row
    // The pixel data alone (as a Macintosh data fork) is enough.
    writeFile(dir / "b.st4", Bytes(img.begin(), img.end()));
    ASSERT_EQ(Get_ST4((dir / "b.st4").c_str(), px.data(), 191, 164), 0);
    // 31679 is the last pixel of the headerless file.
    EXPECT_EQ(px[31679], img[31679]);
}

TEST(Kor32ST4, FailsOnShortFileMissingFileAndOtherSizes) {
    TempDir dir;
    // One byte short of the 31680 pixels.
    writeFile(dir / "s.st4", Bytes(31679, 1));
    std::vector<int32_t> px(192 * 165, -5);
    EXPECT_EQ(Get_ST4((dir / "s.st4").c_str(), px.data(), 191, 164), -1);
    EXPECT_EQ(Get_ST4((dir / "none.st4").c_str(), px.data(), 191, 164), -1);
    writeFile(dir / "a.st4", Bytes(31872, 1));
    // A file of a size the tests accept for this format still fails when the width asked for is
    // not 192.
    EXPECT_EQ(Get_ST4((dir / "a.st4").c_str(), px.data(), 100, 164), -1);
    EXPECT_EQ(Get_ST4(dir.path().c_str(), px.data(), 191, 164), -1);  // a folder
    EXPECT_EQ(px[0], -5);  // nothing written on failure
}

// ---- SBIG ---------------------------------------------------------------------

struct SbigCase {
    int width, height;
    std::vector<uint16_t> px;
};

SbigCase sbigImage() {
    // Small steps, jumps beyond one byte, both ends of the range and wrap-free
    // differences of exactly +-127 and +-128.
    SbigCase c{7, 3, {100, 101, 99, 226, 98, 65535, 0,          //
                      0, 127, 0, 128, 0, 65535, 65408,         //
                      5000, 5000, 5000, 5000, 5000, 5000, 5000}};
    return c;
}

TEST(Kor32SBIG, CompressedAndPlainGiveTheStoredValues) {
    TempDir dir;
    SbigCase c = sbigImage();
    // The same pixels in compressed and plain form behind the same kind of header; the header text
    // names which form the rows take.
    writeFile(dir / "c.st7", cat(sbigHeader({"ST-7 Compressed Image"}), sbigCompressedRows(c.px, c.width)));
    writeFile(dir / "u.st7", cat(sbigHeader({"ST-7 Image"}), sbigPlainRows(c.px)));
    for (const char* name : {"c.st7", "u.st7"}) {
        std::vector<int32_t> px(c.px.size(), -5);
        ASSERT_EQ(Get_SBIG((dir / name).c_str(), px.data(), c.width - 1, c.height - 1), 0) << name;
        EXPECT_EQ(px, widen(c.px)) << name;
    }
}

TEST(Kor32SBIG, HandWrittenCompressedRow) {
    // 4 pixels: 1000 (first), +5, -3, flag 0x80 then 40000.
    TempDir dir;
    Bytes rows;
    // The row's byte count: 2 for the first pixel, one byte each for +5 and -3, and the 0x80 flag
    // with its 2-byte value make 7.
    put16(rows, 7);
    put16(rows, 1000);
    rows.push_back(5);
    // The delta is a signed byte, so 0xFD is -3 and 1005 - 3 = 1002.
    rows.push_back(uint8_t(-3));
    rows.push_back(0x80);
    put16(rows, 40000);
    // A row of count 2 x width is stored plain.
    put16(rows, 8);
    for (uint16_t v : {1, 2, 3, 65535}) put16(rows, v);
    writeFile(dir / "h.st8", cat(sbigHeader({"ST-8 Compressed Image"}), rows));
    std::vector<int32_t> px(8);
    // Indexes 3 and 1 ask for 4 columns and 2 rows, 8 pixels in all.
    ASSERT_EQ(Get_SBIG((dir / "h.st8").c_str(), px.data(), 3, 1), 0);
    EXPECT_EQ(px, (std::vector<int32_t>{1000, 1005, 1002, 40000, 1, 2, 3, 65535}));
}

TEST(Kor32SBIG, LargerImageRoundTrip) {
    TempDir dir;
    std::mt19937 rng(7);
    const int w = 37, h = 23;
    std::vector<uint16_t> px(size_t(w * h));
    uint16_t v = 30000;
    // Steps range from -150 to +150, so some deltas fit a signed byte and others need the 0x80
    // escape; uint16_t arithmetic wraps at the ends of the range.
    for (auto& p : px) p = v = uint16_t(v + int(rng() % 301) - 150);
    writeFile(dir / "r.stx", cat(sbigHeader({"ST-X Compressed Image"}), sbigCompressedRows(px, w)));
    std::vector<int32_t> out(px.size());
    ASSERT_EQ(Get_SBIG((dir / "r.stx").c_str(), out.data(), w - 1, h - 1), 0);
    EXPECT_EQ(out, widen(px));
}

TEST(Kor32SBIG, Failures) {
    TempDir dir;
    SbigCase c = sbigImage();
    Bytes good = cat(sbigHeader({"ST-7 Compressed Image"}), sbigCompressedRows(c.px, c.width));
    Bytes plain = cat(sbigHeader({"ST-7 Image"}), sbigPlainRows(c.px));
    struct Case {
        const char* what;
        Bytes file;
        int xmax, ymax, want;
    } cases[] = {
        {"compressed cut in the last row", cut(good, good.size() - 1), 6, 2, -2},
        {"compressed cut after a count", cut(good, 2048 + 2), 6, 2, -2},
        {"plain one byte short", cut(plain, plain.size() - 1), 6, 2, -2},
        {"header only, cut", cut(good, 2000), 6, 2, -2},
        {"not an SBIG header", cat(sbigHeader({"Hello"}), sbigPlainRows(c.px)), 6, 2, -2},
        {"more rows asked than stored", good, 6, 3, -2},
        {"negative size", good, -1, 2, -1},
    };
    for (const auto& k : cases) {
        writeFile(dir / "f.st7", k.file);
        // 64 slots hold the largest request here, 7 × 4 = 28 pixels, and the -5 in slot 0 shows
        // whether a failed call wrote anything.
        std::vector<int32_t> px(64, -5);
        EXPECT_EQ(Get_SBIG((dir / "f.st7").c_str(), px.data(), k.xmax, k.ymax), k.want) << k.what;
        EXPECT_EQ(px[0], -5) << k.what;
    }
    std::vector<int32_t> px(64);
    EXPECT_EQ(Get_SBIG((dir / "missing.st7").c_str(), px.data(), 6, 2), -2);
}

TEST(Kor32SBIG, DeltaRunningOutsideTheRowCountFails) {
    // Count 3 for a 3-pixel row: first pixel and one delta, the third missing.
    TempDir dir;
    Bytes rows;
    // Count 3 covers the 2-byte first pixel and one delta, so the row's third pixel would have to
    // come from the byte that follows, which lies beyond the count.
    put16(rows, 3);
    put16(rows, 10);
    rows.push_back(1);
    rows.push_back(1);  // lies beyond the row's count
    writeFile(dir / "d.st6", cat(sbigHeader({"ST-6 Compressed Image"}), rows));
    std::vector<int32_t> px(3);
    EXPECT_EQ(Get_SBIG((dir / "d.st6").c_str(), px.data(), 2, 0), -2);
}

// ---- PDS ----------------------------------------------------------------------

TEST(Kor32PDS, HandCodedLines) {
    // Counts: difference 0 (dn 256) 5, dn 255 (next pixel one brighter) 2,
    // dn 257 (one darker) 1. Joining 257 (right) and 255 (left), then that
    // node (right) with 256 (left) gives 256 = "1", 255 = "01", 257 = "00".
    std::vector<uint32_t> counts(511, 0);
    // Slot k counts data number k + 1, so 255 is dn 256 (no change), 254 is dn 255 and 256 is dn
    // 257.
    counts[255] = 5;
    counts[254] = 2;
    counts[256] = 1;
    // The first byte is the raw first pixel and the rest are code bits; 101 bytes give 808 bits
    // for the 799 differences, and 0xFF keeps repeating code "1" (no change).
    Bytes line{10, 0xA7};  // 10 | 1 01 00 1 1 1 -> 10 10 11 10 10 10 10
    line.resize(102, 0xFF);
    Bytes f;
    // Seven label records are records 1 to 7, so the histogram starts at record 8, and its three
    // records put the image at record 11.
    std::vector<std::string> label = {"NJPL1I00PDS1 = SFDU_LABEL", "^ENCODING_HISTOGRAM = 8", "^IMAGE = 11",
                                      "LINES = 800", "LINE_SAMPLES = 800", "SAMPLE_BITS = 8", "END"};
    for (const auto& l : label) putRecord(f, Bytes(l.begin(), l.end()));
    Bytes hist;
    // 511 counts of 4 bytes make 2044 bytes, stored as records of 1000, 1000 and 44 bytes.
    for (uint32_t c : counts) kor32files::put32(hist, c);
    putRecord(f, Bytes(hist.begin(), hist.begin() + 1000));
    putRecord(f, Bytes(hist.begin() + 1000, hist.begin() + 2000));
    putRecord(f, Bytes(hist.begin() + 2000, hist.end()));
    for (int y = 0; y < 800; ++y) putRecord(f, line);
    TempDir dir;
    writeFile(dir / "h.imq", f);
    std::vector<int32_t> px(800 * 800, -5);
    ASSERT_EQ(Get_PDS((dir / "h.imq").c_str(), px.data()), 0);
    std::vector<int32_t> want(800, 10);
    want[2] = 11;
    // Every line is the same, so the first and last lines stand for all of them.
    for (int y : {0, 799}) EXPECT_EQ(std::vector<int32_t>(px.begin() + y * 800, px.begin() + y * 800 + 800), want);
    // The test's encoder agrees with the hand-made codes.
    auto codes = huffmanCodes(counts);
    EXPECT_EQ(codes[256], "1");
    EXPECT_EQ(codes[255], "01");
    EXPECT_EQ(codes[257], "00");
}

TEST(Kor32PDS, CompressedRoundTripWithManyDifferences) {
    std::mt19937 rng(11);
    std::vector<uint8_t> img(800 * 800);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 800; ++x)
            img[size_t(y * 800 + x)] = uint8_t((x * y) / 97 + (rng() % 9 == 0 ? rng() : rng() % 5));
    TempDir dir;
    writeFile(dir / "r.imq", pdsCompressed(img));
    std::vector<int32_t> px(img.size());
    ASSERT_EQ(Get_PDS((dir / "r.imq").c_str(), px.data()), 0);
    EXPECT_EQ(px, widen(img));
}

TEST(Kor32PDS, ConstantImageUsesOneBitCodes) {
    // Every difference is 0, so the code table has a single symbol.
    std::vector<uint8_t> img(800 * 800, 42);
    TempDir dir;
    writeFile(dir / "c.imq", pdsCompressed(img));
    std::vector<int32_t> px(img.size());
    ASSERT_EQ(Get_PDS((dir / "c.imq").c_str(), px.data()), 0);
    EXPECT_EQ(px, widen(img));
}

TEST(Kor32PDS, PlainFixedRecordImage) {
    std::vector<uint8_t> img(800 * 800);
    for (size_t i = 0; i < img.size(); ++i) img[i] = uint8_t(i % 251);
    // ^IMAGE = 3 puts the image at record 3, 2 × 804 = 1608 bytes in, so the label is padded with
    // spaces to that length.
    std::string label =
        "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 804\r\n^IMAGE = 3\r\n"
        "OBJECT = IMAGE\r\n LINES = 800\r\n LINE_SAMPLES = 800\r\n SAMPLE_BITS = 8\r\n LINE_PREFIX_BYTES = 4\r\n"
        "END_OBJECT = IMAGE\r\nEND\r\n";
    Bytes f(label.begin(), label.end());
    f.resize(2 * 804, ' ');
    for (int y = 0; y < 800; ++y) {
        // Each 804-byte record starts with 4 prefix bytes that the reader has to skip, followed by
        // 800 pixels.
        for (int k = 0; k < 4; ++k) f.push_back(0xEE);
        f.insert(f.end(), img.begin() + y * 800, img.begin() + y * 800 + 800);
    }
    TempDir dir;
    writeFile(dir / "p.img", f);
    std::vector<int32_t> px(img.size());
    ASSERT_EQ(Get_PDS((dir / "p.img").c_str(), px.data()), 0);
    EXPECT_EQ(px, widen(img));
    // One byte short of the last line makes the read fail.
    writeFile(dir / "p.img", cut(f, f.size() - 1));
    EXPECT_EQ(Get_PDS((dir / "p.img").c_str(), px.data()), -1);
}

TEST(Kor32PDS, Failures) {
    std::vector<uint8_t> img(800 * 800, 3);
    // One bright pixel makes the codes include differences other than zero.
    img[5] = 200;
    Bytes good = pdsCompressed(img);
    std::vector<uint8_t> small(800 * 800, 3);
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"cut in the last line", cut(good, good.size() - 3)},
        {"cut in the histogram", cut(good, 900)},
        {"cut in the label", cut(good, 40)},
        {"no 800 x 800 image", pdsCompressed(small, {}, 500, 800)},
        {"empty", Bytes{}},
    };
    TempDir dir;
    for (const auto& k : cases) {
        writeFile(dir / "f.imq", k.file);
        std::vector<int32_t> px(800 * 800, -5);
        EXPECT_EQ(Get_PDS((dir / "f.imq").c_str(), px.data()), -1) << k.what;
        // A refused file leaves the first pixel at its -5 starting value.
        EXPECT_EQ(px[0], -5) << k.what;
    }
    std::vector<int32_t> px(800 * 800);
    // A missing file fails with -1, where Get_SBIG gives -2.
    EXPECT_EQ(Get_PDS((dir / "none.imq").c_str(), px.data()), -1);
}
