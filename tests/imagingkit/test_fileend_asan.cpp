// The file-end checks on every prefix of small pictures and on malformed
// headers, each in a buffer of its own exact length so that the sanitizers
// catch a read past it.
#include <gtest/gtest.h>

#include <vector>

#include "cutpictures.h"
#include "imagingkit/fileend.h"

using namespace ImagingKit;

namespace {

// A QByteArray keeps a terminating NUL after its last byte, so a read one past the data would go
// unnoticed there; the vector copy has no such byte. The picture size defaults to empty, and only
// the XBM cases pass one.
FileEnd check(const char* format, const QByteArray& bytes, QSize picture = {}) {
    const std::vector<uint8_t> exact(bytes.begin(), bytes.end());
    // An empty prefix goes in as a null pointer and length 0, so the check must not touch the
    // pointer when the length is zero.
    return CheckFileEnd(format, exact.empty() ? nullptr : exact.data(), exact.size(), picture);
}

}  // namespace

// Each case walks every prefix from 0 bytes to the whole file. Any prefix shorter than dataEnd
// must be reported as something other than Whole, and any prefix at least that long must be Whole.
TEST(FileEndMalformed, EveryPrefixIsShortUntilTheDataEnds) {
    using namespace cutpictures;
    // A width of 21 makes 24-bit rows of 63 bytes padded to 64, so the "padded rows" case cuts
    // inside the padding too.
    const QImage colour = colourPattern(21, 7), grey = greyPattern(40, 30), mono = monoPattern(40, 30);
    // This progressive JPEG is also the main picture of the thumbnail case, so that case's
    // thumbnail is the baseline one.
    const QByteArray progressive = encoded(colourPattern(40, 30), "jpeg", -1, true);
    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
        qsizetype after;  // bytes past the data: a prefix keeping the data is whole
        // The pixel size handed to the check; only the XBM cases set it, to the mono picture's 40
        // x 30.
        QSize picture;
    };
    // In the 12-byte header case the header takes 26 bytes and the rows 2 x 12 = 24 more, 50 bytes
    // in all. With after 0, only the full 50 may count as Whole.
    const std::vector<Case> cases = {
        {"bmp 24-bit, padded rows", "bmp", encoded(colour, "bmp"), 0, {}},
        {"bmp 24-bit, from the top", "bmp", topDown(encoded(colour, "bmp")), 0, {}},
        {"bmp 8-bit", "bmp", encoded(grey, "bmp"), 0, {}},
        {"bmp 1-bit", "bmp", encoded(mono, "bmp"), 0, {}},
        // The oldest header: 16-bit sides; 3 x 2 pixels of 24 bits, rows of 12 bytes.
        {"bmp 12-byte header", "bmp",
         QByteArray::fromHex("424d32000000000000001a0000000c0000000300020001001800") + QByteArray(24, '\x40'), 0, {}},
        // The last row's end of line ends the rows as the end of the bitmap does.
        {"bmp 8-bit run-length", "bmp", rleBmp(41, 5, 8), 2, {}},
        {"bmp 4-bit run-length", "bmp", rleBmp(41, 5, 4), 2, {}},
        {"jpeg", "jpeg", encoded(colour, "jpeg"), 0, {}},
        {"jpeg progressive", "jpeg", progressive, 0, {}},
        {"jpeg with a thumbnail", "jpeg", withExifThumbnail(progressive, encoded(colour, "jpeg")), 0, {}},
        {"gif", "gif", gif({grey}), 1, {}},  // the trailer
        {"xbm", "xbm", encoded(mono, "xbm"), 4, mono.size()},  // " };\n"
        {"xbm with braces in comments", "xbm",
         "/* icon {13x9} drawn by hand */\n// {\n" + encoded(mono, "xbm").replace("0x", "/* } */ 0x"), 4,
         mono.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        // For the GIF, dataEnd is the size minus 1, so the prefix that lacks only the trailer must
        // already be Whole.
        const qsizetype dataEnd = c.bytes.size() - c.after;
        // The bound is inclusive so the whole file is checked as well; n = 0 exercises the
        // null-pointer path.
        for (qsizetype n = 0; n <= c.bytes.size(); ++n) {
            const FileEnd end = check(c.format, c.bytes.left(n), c.picture);
            // The prefix length is streamed into the failure message. ASSERT leaves the whole test
            // on the first wrong prefix, so later cases go unchecked until it passes.
            if (n >= dataEnd) ASSERT_EQ(end, FileEnd::Whole) << n;
            else ASSERT_NE(end, FileEnd::Whole) << n;
        }
    }
}

// Each case is a file that is tiny or patched in one field, with the verdict the check must give:
// Short when the header asks for more bytes than there are, Unknown when it cannot judge, Misread
// for XBM text Qt's reader would take other values from.
TEST(FileEndMalformed, HeadersThatPointPastTheFileOrSayNothingUsable) {
    const QByteArray bmp = cutpictures::encoded(cutpictures::colourPattern(21, 7), "bmp");
    const QByteArray rle = cutpictures::rleBmp(41, 5, 8);  // its rows start at 1078
    // The patch overwrites bytes.size() bytes at offset at and keeps the length. b is taken by
    // value, so every case patches its own copy. The offsets used are 10 for the data offset, 14
    // the header size, 18 the sides, 28 bits a pixel, 30 compression and 46 the palette count.
    auto patched = [](QByteArray b, int at, const QByteArray& bytes) { return b.replace(at, bytes.size(), bytes); };
    struct Case {
        const char* name;
        const char* format;
        QByteArray bytes;
        FileEnd expected;
    };
    const std::vector<Case> cases = {
        {"bmp: data offset far past the end", "bmp", patched(bmp, 10, QByteArray::fromHex("ffffff7f")), FileEnd::Short},
        {"bmp: negative data offset (ignored)", "bmp", patched(bmp, 10, QByteArray::fromHex("ffffffff")), FileEnd::Whole},
        {"bmp: 2^32 - 1 palette entries", "bmp",
         patched(patched(bmp, 28, QByteArray::fromHex("0800")), 46, QByteArray::fromHex("ffffffff")), FileEnd::Short},
        {"bmp: header size past the end", "bmp", patched(bmp.left(30), 14, QByteArray::fromHex("7c000000")),
         FileEnd::Unknown},
        {"bmp: sides beyond the reader's limit", "bmp",
         patched(bmp, 18, QByteArray::fromHex("ffffff7f00000080")), FileEnd::Unknown},
        // Found by fuzzing: a header size Qt reads as the oldest header's,
        // declaring 112 x 32524 pixels (from the top) in 52 bytes.
        {"bmp: header of another size", "bmp",
         QByteArray::fromBase64("Qk1aAAAAADYAAAAoHABzAAAAcAD0gAEAGAAdYLQkUDYKMiAyCjI1ByAA//o1////+jUqSQ=="),
         FileEnd::Short},
        {"bmp: 24-bit run-length", "bmp", patched(bmp, 30, QByteArray::fromHex("01000000")), FileEnd::Unknown},
        {"bmp: literal run past its row", "bmp", patched(rle, 1078 + 3, QByteArray(1, char(200))), FileEnd::Unknown},
        {"bmp: run-length rows end at a move past the last row", "bmp",
         patched(rle, 1078, QByteArray::fromHex("0002ffff0000")).left(1084), FileEnd::Whole},
        {"jpeg: segment length below 2", "jpeg", QByteArray::fromHex("ffd8ffe00001"), FileEnd::Unknown},
        {"jpeg: segment longer than the file", "jpeg", QByteArray::fromHex("ffd8ffe0ffff0000"), FileEnd::Short},
        {"jpeg: fill bytes to the end", "jpeg", QByteArray::fromHex("ffd8ffffffffff"), FileEnd::Short},
        {"jpeg: stray bytes between segments", "jpeg", QByteArray::fromHex("ffd80000ffd9"), FileEnd::Unknown},
        {"jpeg: scan data ending in 0xFF", "jpeg", QByteArray::fromHex("ffd8ffda000200ff"), FileEnd::Short},
        {"gif: global table past the end", "gif", QByteArray("GIF89a\x01\x00\x01\x00\xf7\x00\x00", 13),
         FileEnd::Short},
        {"gif: trailer before any image", "gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14),
         FileEnd::Unknown},
        {"gif: extension sub-block past the end", "gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00!\xf9\xff", 16),
         FileEnd::Short},
        {"xbm: brace as the last byte", "xbm", QByteArray("#define a_width 8\n#define a_height 1\n{"),
         FileEnd::Short},
        // Qt's reader takes values with no array around them, and values in comments.
        {"xbm: no brace", "xbm", QByteArray("#define a_width 8\n#define a_height 1\n0x00"), FileEnd::Misread},
        {"xbm: brace only in a comment", "xbm", QByteArray("/* {0x00} */\n0x00"), FileEnd::Misread},
        {"xbm: a value in a comment in the array", "xbm",
         QByteArray("#define a_width 8\n#define a_height 1\n{ /* 0xff */ 0x00 };\n"), FileEnd::Misread},
        {"xbm: a header line the reader refuses", "xbm",
         QByteArray(299, '/') + "\n#define a_width 8\n#define a_height 1\n{ 0x00 };\n", FileEnd::Unknown},
        {"xbm: comment left open in the bits", "xbm", QByteArray("{ /* 0x00 }"), FileEnd::Short},
        {"empty file", "bmp", QByteArray(), FileEnd::Unknown},
        {"a format without a check", "png", bmp, FileEnd::Unknown},
    };
    // Every case gets the size 8 x 1, matching the a_width and a_height defines of the XBM cases.
    // EXPECT lets all cases run and names the failing one.
    for (const Case& c : cases) EXPECT_EQ(check(c.format, c.bytes, {8, 1}), c.expected) << c.name;
}
