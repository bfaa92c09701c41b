// The TIFF writers' layout and samples, the tag reader's dump and verdicts,
// and the 16-bit colour loader over one-strip, many-strip and damaged files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "error/korerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/tiffreader.h"
#include "fileio/tiffwriter.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

using tifftest::TiffBuilder;

namespace {

// Each test gets its own temporary folder, a ScriptedUi whose calls list records the advisories
// the loader raises, and a freshly initialised staging record in KOR::CCDImage, so no test sees
// another's planes or messages.
struct TiffFixture : ::testing::Test {
    QTemporaryDir dir;
    ScriptedUi ui;
    void SetUp() override { FileIO::InitCCDImage(); }
    QString path(const char* name) const { return dir.filePath(name); }
    std::string spath(const char* name) const { return path(name).toStdString(); }
    // Builds the bytes, writes them under the given name and returns the path, so a builder can be
    // turned into a file in one call.
    QString write(const char* name, const TiffBuilder& b) const {
        tifftest::writeBytes(spath(name), b.build());
        return path(name);
    }
};

// Fills a w by h plane with start + x + 10*y, wrapping at 256 through the uint8_t cast; for
// example, start 100 gives 112 at (2, 1), so every sample tells its own position and plane.
VBArray<uint8_t> bytePlane(int w, int h, uint8_t start) {
    VBArray<uint8_t> p(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p(x, y) = uint8_t(start + x + 10 * y);
    return p;
}

// Reads a little-endian 32-bit value at the given byte offset; the top byte is widened to uint32_t
// first, because an int shifted left by 24 would overflow for bytes of 128 and above.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// Expects the staging record's planes to hold the builder's pattern.
void expectPattern(uint32_t w, uint32_t h) {
    // Checks the staging record, not a return value, so it must be called right after a successful
    // LoadTIFF16Color.
    const CCDImageRecord& r = KOR::CCDImage;
    ASSERT_EQ(r.ImageWidth, int16_t(w));
    ASSERT_EQ(r.ImageHeight, int16_t(h));
    ASSERT_EQ(r.RedImage.ubound(1), int32_t(w - 1));
    ASSERT_EQ(r.BluImage.ubound(2), int32_t(h - 1));
    // The pattern is interleaved RGB by pixel, so pixel (x, y) starts at (y*w + x)*3; with w = 7,
    // pixel (2, 1) starts at 27.
    std::vector<uint16_t> s = tifftest::pattern(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            size_t i = (size_t(y) * w + x) * 3;
            ASSERT_EQ(r.RedImage(x, y), float(s[i])) << x << "," << y;
            ASSERT_EQ(r.GrnImage(x, y), float(s[i + 1])) << x << "," << y;
            ASSERT_EQ(r.BluImage(x, y), float(s[i + 2])) << x << "," << y;
        }
}

// The colour files keep BitsPerSample as three SHORTs at 194, which pushes their pixels to 200:
// 200 + 3 + 16 = 219 and 200 + 6 + 16 = 222. Grey fits its single BitsPerSample in the entry, so
// its pixel sits at 194 and the file is 194 + 1 + 16 = 211 bytes.
TEST_F(TiffFixture, FileSizesAndTrailerOfTheOneByOneImages) {
    VBArray<uint8_t> one = bytePlane(1, 1, 77);
    FileIO::WriteTIFF8Mono(path("g.tif"), one);
    FileIO::WriteTIFF8RGB(path("c8.tif"), one, one, one);
    VBArray<float> f(0, 0, 0, 0);
    FileIO::WriteTIFF16RGB(path("c16.tif"), f, f, f);
    auto g = tifftest::readBytes(spath("g.tif"));
    EXPECT_EQ(g.size(), 211u);
    EXPECT_EQ(tifftest::readBytes(spath("c8.tif")).size(), 219u);
    EXPECT_EQ(tifftest::readBytes(spath("c16.tif")).size(), 222u);
    // Grey: the pixel at 194, then 72/1 twice.
    EXPECT_EQ(g[194], 77);
    // The two resolution rationals, X then Y, each stored as a numerator and a denominator of four
    // bytes.
    EXPECT_EQ(std::vector<uint8_t>(g.begin() + 195, g.end()),
              (std::vector<uint8_t>{72, 0, 0, 0, 1, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0}));
    // BitsPerSample of grey is the value 8 in the entry; resolutions point past the pixel.
    EXPECT_EQ(le32(g, 10 + 12 * 3 + 8), 8u);
    EXPECT_EQ(le32(g, 10 + 12 * 10 + 8), 195u);
    EXPECT_EQ(le32(g, 10 + 12 * 11 + 8), 203u);
}

// The dump has one hex line per header field and directory entry, then an interpretation section,
// all with CRLF line endings. The interpretation leaves out tags 254 and 317 even though the entry
// list shows them.
TEST_F(TiffFixture, DumpOfAOneByOne16BitFile) {
    VBArray<float> f(0, 0, 0, 0);
    FileIO::WriteTIFF16RGB(path("c16.tif"), f, f, f);
    TIFFTags t{};
    QString dump;
    ASSERT_TRUE(FileIO::ReadTIFFTags(path("c16.tif"), t, dump));
    // The offsets trace the layout: the BitsPerSample array at 194, the pixel at 200, 6 bytes for
    // one pixel (three 16-bit samples), then the resolutions at 206 and 206 + 8 = 214.
    const QString expected = path("c16.tif") + "\r\n" +
        "49 49 2A 00  ByteOrder=II\r\n"
        "08 00 00 00  IFD=8\r\n"
        "0F 00        Tags=15\r\n"
        "FE 00 04 00 01 00 00 00 00 00 00 00 -> Tag# = 254 Typ: 4 Cnt: 1 Val: 0\r\n"
        "00 01 04 00 01 00 00 00 01 00 00 00 -> Tag# = 256 Typ: 4 Cnt: 1 Val: 1\r\n"
        "01 01 04 00 01 00 00 00 01 00 00 00 -> Tag# = 257 Typ: 4 Cnt: 1 Val: 1\r\n"
        "02 01 03 00 03 00 00 00 C2 00 00 00 -> Tag# = 258 Typ: 3 Cnt: 3 Val: 194\r\n"
        "03 01 03 00 01 00 00 00 01 00 00 00 -> Tag# = 259 Typ: 3 Cnt: 1 Val: 1\r\n"
        "06 01 03 00 01 00 00 00 02 00 00 00 -> Tag# = 262 Typ: 3 Cnt: 1 Val: 2\r\n"
        "11 01 04 00 01 00 00 00 C8 00 00 00 -> Tag# = 273 Typ: 4 Cnt: 1 Val: 200\r\n"
        "15 01 03 00 01 00 00 00 03 00 00 00 -> Tag# = 277 Typ: 3 Cnt: 1 Val: 3\r\n"
        "16 01 04 00 01 00 00 00 01 00 00 00 -> Tag# = 278 Typ: 4 Cnt: 1 Val: 1\r\n"
        "17 01 04 00 01 00 00 00 06 00 00 00 -> Tag# = 279 Typ: 4 Cnt: 1 Val: 6\r\n"
        "1A 01 05 00 01 00 00 00 CE 00 00 00 -> Tag# = 282 Typ: 5 Cnt: 1 Val: 206\r\n"
        "1B 01 05 00 01 00 00 00 D6 00 00 00 -> Tag# = 283 Typ: 5 Cnt: 1 Val: 214\r\n"
        "1C 01 03 00 01 00 00 00 01 00 00 00 -> Tag# = 284 Typ: 3 Cnt: 1 Val: 1\r\n"
        "28 01 03 00 01 00 00 00 02 00 00 00 -> Tag# = 296 Typ: 3 Cnt: 1 Val: 2\r\n"
        "3D 01 03 00 01 00 00 00 01 00 00 00 -> Tag# = 317 Typ: 3 Cnt: 1 Val: 1\r\n"
        "00 00 00 00  IFD=0\r\n"
        "------- tag interpretation -------\r\n"
        "Tag 256 ImageWidth:  1\r\n"
        "Tag 257 ImageHeight:  1\r\n"
        "Tag 258 BitsPerSample:  16\r\n"
        "Tag 259 Compression:  1 (Uncompressed)\r\n"
        "Tag 262 PhotoInterp:  2 (RGB)\r\n"
        "Tag 273 StripOffsets: 1 offsets begin at  200\r\n"
        "Tag 277 SamplesPerPixel:  3\r\n"
        "Tag 278 RowsPerStrip:  1\r\n"
        "Tag 279 StripByteCounts: 1 offset begin at  6\r\n"
        "Tag 282 X resolution:  72\r\n"
        "Tag 283 Y resolution:  72\r\n"
        "Tag 284 Planar Configuration:  1 = chunky (RGBRGB).\r\n"
        "Tag 296 ResolutionUnit:  2(inches).\r\n";
    EXPECT_EQ(dump, expected);
    // Besides the text, the reader fills the TIFFTags fields that the loader later relies on.
    EXPECT_EQ(t.ByteOrder, "II");
    EXPECT_EQ(t.StripOffsetsPointer, 200);
    EXPECT_EQ(t.FirstStripByteCount, 6);
    EXPECT_EQ(t.XResolution, 72);
    EXPECT_EQ(t.ResolutionUnit, 2);
}

// Each red sample is clipped to 0..65535 and rounded half to even, and NaN becomes 0; so 2.5 goes
// to 2, 3.5 to 4, and 65535.4 to 65535.
TEST_F(TiffFixture, SixteenBitSamplesAreClippedAndRoundedHalfToEven) {
    const float in[] = {-3.2f, 70000.0f, 2.5f, 3.5f, 1000.0f, NAN, 65535.4f};
    const uint16_t out[] = {0, 65535, 2, 4, 1000, 0, 65535};
    const int n = 7;
    VBArray<float> r(0, n - 1, 0, 0), g(0, n - 1, 0, 0), b(0, n - 1, 0, 0);
    for (int i = 0; i < n; ++i) {
        r(i, 0) = in[i];
        // Green and blue carry the index and its complement, so a swapped or shifted channel shows
        // up in the checks below.
        g(i, 0) = float(i);
        b(i, 0) = 65535.0f - float(i);
    }
    FileIO::WriteTIFF16RGB(path("s.tif"), r, g, b);
    auto bytes = tifftest::readBytes(spath("s.tif"));
    // A 200-byte header and directory, 6 bytes per pixel, and the 16-byte resolution trailer.
    ASSERT_EQ(bytes.size(), size_t(200 + 6 * n + 16));
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = &bytes[200 + 6 * i];
        // Samples are written as little-endian 16-bit values in R, G, B order within each pixel.
        EXPECT_EQ(p[0] | p[1] << 8, out[i]) << "sample " << in[i];
        EXPECT_EQ(p[2] | p[3] << 8, i);
        EXPECT_EQ(p[4] | p[5] << 8, 65535 - i);
    }
    // 1000 = 3*256 + 232, spelled out to pin the byte order.
    EXPECT_EQ(bytes[200 + 6 * 4], 232);  // 1000 is written as the bytes 232, 3
    EXPECT_EQ(bytes[200 + 6 * 4 + 1], 3);
}

// With the three planes starting at 0, 100 and 200, the expected bytes show R, G, B for each
// pixel, the row y = 0 before the row y = 1.
TEST_F(TiffFixture, EightBitRgbIsInterleavedRowByRow) {
    VBArray<uint8_t> r = bytePlane(3, 2, 0), g = bytePlane(3, 2, 100), b = bytePlane(3, 2, 200);
    FileIO::WriteTIFF8RGB(path("c.tif"), r, g, b);
    auto bytes = tifftest::readBytes(spath("c.tif"));
    ASSERT_EQ(bytes.size(), 200u + 18 + 16);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 200, bytes.begin() + 218),
              (std::vector<uint8_t>{0, 100, 200, 1, 101, 201, 2, 102, 202, 10, 110, 210, 11, 111, 211, 12, 112, 212}));
    // In this 15-entry directory, entry 8 is RowsPerStrip (tag 278).
    EXPECT_EQ(le32(bytes, 10 + 12 * 8 + 8), 2u);  // RowsPerStrip = height: one strip
}

// The red and green planes differ in size (2x2 against 3x2), so the write throws a KorError. The
// existing file must keep its three bytes.
TEST_F(TiffFixture, AFailedWriteLeavesTheOldFile) {
    tifftest::writeBytes(spath("old.tif"), {1, 2, 3});
    VBArray<uint8_t> r = bytePlane(2, 2, 0), g = bytePlane(3, 2, 0);
    EXPECT_THROW(FileIO::WriteTIFF8RGB(path("old.tif"), r, g, r), KorError);
    EXPECT_EQ(tifftest::readBytes(spath("old.tif")), (std::vector<uint8_t>{1, 2, 3}));
    try {
        // Writing into a folder that does not exist throws the error numbered 76.
        FileIO::WriteTIFF8Mono(path("no/such/folder/x.tif"), r);
        FAIL();
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 76);
    }
    // Only the old file remains, so neither failed write left a partial or temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.tif"});  // no temporary left
}

TEST_F(TiffFixture, RoundTripOfALargeSixteenBitImage) {
    // 6000*6 = 36000 bytes a row, and 6000*4000*6 = 144,000,000 bytes in the strip, above 2^27 =
    // 134,217,728.
    const int w = 6000, h = 4000;  // rows longer than 32767 bytes, strip longer than 2^27
    VBArray<float> r(0, w - 1, 0, h - 1), g(0, w - 1, 0, h - 1), b(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Every value is a whole number below 65536, which a float holds exactly, so the
            // loaded planes must equal the written ones element for element.
            r(x, y) = float((x * 11 + y) % 65536);
            g(x, y) = float((y * 17 + x * 3) % 65536);
            b(x, y) = float((x ^ y) & 0xFFFF);
        }
    FileIO::WriteTIFF16RGB(path("big.tif"), r, g, b);
    EXPECT_EQ(QFileInfo(path("big.tif")).size(), 200 + 6LL * w * h + 16);
    ASSERT_EQ(FileIO::GetTIFFBitDepth(path("big.tif")), 16);
    ASSERT_TRUE(FileIO::LoadTIFF16Color(path("big.tif")));
    EXPECT_EQ(KOR::CCDImage.ImageWidth, w);
    EXPECT_EQ(KOR::CCDImage.ImageHeight, h);
    // vec() exposes the whole storage, so one comparison covers every pixel.
    EXPECT_TRUE(KOR::CCDImage.RedImage.vec() == r.vec());
    EXPECT_TRUE(KOR::CCDImage.GrnImage.vec() == g.vec());
    EXPECT_TRUE(KOR::CCDImage.BluImage.vec() == b.vec());
}

// offsetType 4 stores strip offsets and counts as LONGs and 3 as SHORTs. With h = 5, a
// RowsPerStrip of 2 gives strips of 2, 2 and 1 rows. Five SHORTs need 10 bytes and go in a
// separate block, while two SHORTs fit the 4-byte value field.
TEST_F(TiffFixture, StripLayoutsLoadEqual) {
    struct Case {
        const char* name;
        uint32_t rowsPerStrip;
        uint16_t offsetType;
    } cases[] = {
        {"one strip", 5, 4},
        {"single-row strips", 1, 4},
        {"two-row strips, last one short", 2, 4},
        {"strip tables of SHORTs in a separate block", 1, 3},
        {"two SHORT strips held in the entry itself", 3, 3},
    };
    const uint32_t w = 7, h = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the record in every case, so planes left by the previous case cannot make a
        // failed load pass expectPattern.
        FileIO::InitCCDImage();
        TiffBuilder b = TiffBuilder::rgb16(w, h, c.rowsPerStrip, tifftest::pattern(w, h), c.offsetType);
        QString p = write("strips.tif", b);
        EXPECT_EQ(FileIO::GetTIFFBitDepth(p), 16);
        ASSERT_TRUE(FileIO::LoadTIFF16Color(p));
        expectPattern(w, h);
    }
}

TEST_F(TiffFixture, OneStripIsReadWhateverRowsPerStripSays) {
    TiffBuilder b = TiffBuilder::rgb16(4, 3, 3, tifftest::pattern(4, 3));
    // Tag 278 is rewritten as a LONG of 1 while the file keeps a single strip holding all three
    // rows; the loader must still read every row from that strip.
    b.set(278, 4, {1});
    ASSERT_TRUE(FileIO::LoadTIFF16Color(write("rps.tif", b)));
    expectPattern(4, 3);
}

TEST_F(TiffFixture, LoaderFillsHeaderLinesAndSize) {
    TiffBuilder b = TiffBuilder::rgb16(2, 2, 2, tifftest::pattern(2, 2));
    b.ascii(270, "M42 in Ha").ascii(271, "Cam").ascii(272, "X1").ascii(306, "2024:01:02 03:04:05").ascii(315, "Ann");
    QString p = write("hdr.tif", b);
    // A stale PixelWidth of 9 shows the loader resets it to 1.
    KOR::CCDImage.PixelWidth = 9;
    ASSERT_TRUE(FileIO::LoadTIFF16Color(p));
    const CCDImageRecord& r = KOR::CCDImage;
    EXPECT_EQ(r.Xmax, 1);
    EXPECT_EQ(r.Ymax, 1);
    EXPECT_EQ(r.PixelWidth, 1.0f);
    EXPECT_EQ(r.AspectRatio, 1.0f);
    EXPECT_EQ(r.FileName, p);
    EXPECT_EQ(r.HistoryArray, (QStringList{"Source: 16-bit color TIFF", "File Name: " + p}));
    // The comments come out as Artist, DateTime, ImageDescription, Make, Model, not in tag order.
    // Make and Model use the "Tiff:Name value" form, the others "Tiff.Name: value", and each is
    // padded by Card80 to 80 characters.
    ASSERT_EQ(r.CommentArray.size(), 5);
    EXPECT_EQ(r.CommentArray[0], FileIO::Card80("Tiff.Artist: Ann"));
    EXPECT_EQ(r.CommentArray[1], FileIO::Card80("Tiff.DateTime: 2024:01:02 03:04:05"));
    EXPECT_EQ(r.CommentArray[2], FileIO::Card80("Tiff.ImageDescription: M42 in Ha"));
    EXPECT_EQ(r.CommentArray[3], FileIO::Card80("Tiff:Make Cam"));
    EXPECT_EQ(r.CommentArray[4], FileIO::Card80("Tiff:Model X1"));
    EXPECT_EQ(r.CommentArray[4].size(), 80);
    EXPECT_EQ(r.OtherArray, (QStringList{FileIO::UnfilledCard(), FileIO::UnfilledCard()}));
    // A successful load shows no advisory.
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(TiffFixture, TextsOfFourBytesOrLessStandInTheEntry) {
    TiffBuilder b = TiffBuilder::rgb16(1, 1, 1, tifftest::pattern(1, 1));
    // "Abc" with its terminating NUL is 4 bytes and so lies in the entry's value field. The empty
    // Artist must read back as an empty string.
    b.ascii(271, "Abc").ascii(315, "");
    TIFFTags t{};
    QString dump;
    ASSERT_TRUE(FileIO::ReadTIFFTags(write("t.tif", b), t, dump));
    EXPECT_EQ(t.Make, "Abc");
    EXPECT_EQ(t.Artist, "");
    EXPECT_TRUE(dump.contains("Tag 271 Make: Abc\r\n"));
}

TEST_F(TiffFixture, FilesOfOtherKindsAreRefused) {
    struct Case {
        const char* name;
        TiffBuilder b;
        bool tagsTrue;
        // Defaults to 0, the depth expected for every case that does not set it.
        int depth = 0;  // GetTIFFBitDepth
    };
    auto base = [] { return TiffBuilder::rgb16(2, 2, 2, tifftest::pattern(2, 2)); };
    std::vector<Case> cases;
    cases.push_back({"big-endian", base(), false});
    // The field is changed after push_back, through back(), because the case is built from a fresh
    // base() in the initialiser.
    cases.back().b.bigEndianMark = true;
    cases.push_back({"16-bit grey", base().set(258, 3, {16}).set(262, 3, {1}).set(277, 3, {1}), false});
    cases.push_back({"8-bit RGB", base().set(258, 3, {8, 8, 8}), false});
    cases.push_back({"LZW", base().set(259, 3, {5}), false});
    cases.push_back({"planes", base().set(284, 3, {2}), false});
    cases.push_back({"no BitsPerSample", base().drop(258), true});
    // Here the tag reader and the depth probe both accept the file (depth 16); only
    // LoadTIFF16Color refuses it.
    cases.push_back({"no SamplesPerPixel: passes the tags, refused by the loader", base().drop(277), true, 16});
    cases.push_back({"zero resolution denominator", base().rational(282, 72, 0), false});
    cases.push_back({"text of count 0", base(), false});
    // Adds tag 305 as an ASCII field of count 0 with no data.
    cases.back().b.fields.push_back({305, 2, 0, {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        FileIO::InitCCDImage();
        QString p = write("k.tif", c.b);
        TIFFTags t{};
        QString dump;
        // The tag reader's verdict varies by case, yet the loader refuses every one with exactly
        // one advisory and leaves the record empty, with no file name.
        EXPECT_EQ(FileIO::ReadTIFFTags(p, t, dump), c.tagsTrue);
        EXPECT_EQ(FileIO::GetTIFFBitDepth(p), c.depth);
        EXPECT_FALSE(FileIO::LoadTIFF16Color(p));
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].text, "Error opening 16-bit color TIFF image");
        EXPECT_EQ(ui.calls[0].title, "Korvane advisory.");
        EXPECT_TRUE(KOR::CCDImage.RedImage.empty());
        EXPECT_TRUE(KOR::CCDImage.FileName.isEmpty());
    }
}

TEST_F(TiffFixture, BigEndianFileIsDumpedAsIfLittleEndian) {
    TiffBuilder b = TiffBuilder::rgb16(2, 2, 2, tifftest::pattern(2, 2));
    b.bigEndianMark = true;
    TIFFTags t{};
    QString dump;
    // The verdict is false, yet the dump and the fields are still filled: ByteOrder is MM and
    // ImageWidth is read as 2.
    EXPECT_FALSE(FileIO::ReadTIFFTags(write("mm.tif", b), t, dump));
    EXPECT_EQ(t.ByteOrder, "MM");
    EXPECT_TRUE(dump.contains("4D 4D 00 2A  ByteOrder=MM\r\n"));
    EXPECT_EQ(t.ImageWidth, 2);
}

TEST_F(TiffFixture, MissingAndUnreadableFiles) {
    TIFFTags t{};
    QString dump;
    EXPECT_FALSE(FileIO::ReadTIFFTags(path("none.tif"), t, dump));
    // For a file that cannot be opened, the dump holds only the path line.
    EXPECT_EQ(dump, path("none.tif") + "\r\n");
    tifftest::writeBytes(spath("short.tif"), {0x49, 0x49, 0x2A});
    EXPECT_FALSE(FileIO::ReadTIFFTags(path("short.tif"), t, dump));
    TiffBuilder empty;
    // A default TiffBuilder writes a directory with a count of zero; the reader refuses it, yet
    // still dumps the count line.
    EXPECT_FALSE(FileIO::ReadTIFFTags(write("empty.tif", empty), t, dump));  // a directory of no entries
    EXPECT_TRUE(dump.endsWith("        Tags=0\r\n"));
}

TEST_F(TiffFixture, DamagedPixelDataRaisesBeforeTheRecordIsTouched) {
    // Returns the KorError number, or 0 when the load does not throw, whether it returns true or
    // false. A throw must leave the record untouched.
    auto number = [&](const TiffBuilder& b) {
        FileIO::InitCCDImage();
        try {
            FileIO::LoadTIFF16Color(write("bad.tif", b));
        } catch (const KorError& e) {
            EXPECT_TRUE(KOR::CCDImage.RedImage.empty());
            EXPECT_TRUE(KOR::CCDImage.FileName.isEmpty());
            return e.number();
        }
        return 0;
    };
    TiffBuilder past = TiffBuilder::rgb16(3, 3, 1, tifftest::pattern(3, 3));
    // The third strip offset, 4000, lies beyond the end of the file.
    past.set(273, 4, {8, 26, 4000});
    EXPECT_EQ(number(past), 62);
    TiffBuilder tooFew = TiffBuilder::rgb16(3, 3, 1, tifftest::pattern(3, 3));
    // The record's error numbers are asserted as they stand: 62 for a strip past the end, 9 for
    // too few strips or a zero height, and 6 for a width of 40000.
    tooFew.set(273, 4, {8, 26});  // one row a strip: two strips for three rows
    EXPECT_EQ(number(tooFew), 9);
    TiffBuilder wide = TiffBuilder::rgb16(1, 1, 1, tifftest::pattern(1, 1));
    wide.set(256, 4, {40000});
    EXPECT_EQ(number(wide), 6);
    TiffBuilder none = TiffBuilder::rgb16(1, 1, 1, tifftest::pattern(1, 1));
    none.set(257, 4, {0});
    EXPECT_EQ(number(none), 9);
}

TEST_F(TiffFixture, DispatchTellsSixteenBitColourFromOtherTiffs) {
    FileIO::InstallTIFFReader();
    VBArray<float> f(0, 1, 0, 1);
    FileIO::WriteTIFF16RGB(path("c16.tif"), f, f, f);
    VBArray<uint8_t> v = bytePlane(2, 2, 0);
    FileIO::WriteTIFF8RGB(path("c8.tif"), v, v, v);
    EXPECT_EQ(FileIO::GetImageTypeOfFile(path("c16.tif")), 15);  // itTIFF16
    EXPECT_EQ(FileIO::GetImageTypeOfFile(path("c8.tif")), 7);    // itColor: through the imaging kit
    FileIO::FormatReaders = {};
}

}  // namespace
