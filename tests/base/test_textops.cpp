/*
 * Checks path splitting, small string helpers, padding, blank tests, splitting of NUL-separated
 * file lists, sorting with and without duplicates, and byte conversions. Most cases are tables
 * that pass Latin-1 text to a function and compare its result, and a few check the error number
 * raised through errorOf.
 */
#include <gtest/gtest.h>

#include "error/korerror.h"
#include "base/stringops.h"
#include "shelltest.h"

using namespace StringOps;

// The rows show that only "/" separates folders, so a backslash stays inside names. An extension
// is the text after the last point unless a "/" follows it. A file in the root or in no folder has
// an empty folder. QuotedValue needs a "= '" before the quote and a closing quote, otherwise it
// gives an empty string.
TEST(TextOps, PathsAndSmallStrings) {
    struct {
        QString (*fn)(const QString&);
        const char* in;
        const char* out;
    } cases[] = {
        {FileTitleFromPath, "/d/a\\b.v.fts", "a\\b.v"},
        {FileTitleFromPath, "/home/obs/img/m31.v.fts", "m31.v"},
        {FileTitleFromPath, "C:\\img\\dark", "C:\\img\\dark"},
        {FileTitleFromPath, "dark", "dark"},
        {FileNameFromPath, "/data/a.b/flat.fit", "flat.fit"},
        {FileNameFromPath, "flat.fit", "flat.fit"},
        {ExtensionFromPath, "/d/a.b\\file", "b\\file"},
        {ExtensionFromPath, "/data/a.b/file", ""},
        {ExtensionFromPath, "/data/m31.FTS", "FTS"},
        {FolderOfPath, "/d/a\\b.fits", "/d"},
        {FolderOfPath, "a\\b.fits", ""},
        {FolderOfPath, "/file.fts", ""},
        {FolderOfPath, "/data/img/file.fts", "/data/img"},
        {FolderOfPath, "file.fts", ""},
        {FileOfPath, "file.fts", "file.fts"},
        {FileOfPath, "/data/img/file.fts", "file.fts"},
        {FileOfPath, "/d/a\\b.fits", "a\\b.fits"},
        {FileNameFromPath, "/d/a\\b.fits", "a\\b.fits"},
        {TextBeforeSlash, "/comment", ""},
        {TextBeforeSlash, "  12.5 / exposure", "  12.5 "},
        {TextBeforeSlash, "no slash", "no slash"},
        {FirstWord, " leading", ""},
        {FirstWord, "M31 galaxy", "M31"},
        {FirstWord, "single", "single"},
        {QuotedValue, "OBJECT  = 'M31' / object", "M31"},
        {QuotedValue, "FILTER  = 'V       '", "V       "},
        {QuotedValue, "OBJECT  = ''", ""},
        {QuotedValue, "'M31'", ""},
        {QuotedValue, "OBJECT  = 'M31", ""},
        {QuotedValue, "NAXIS   = 2", ""},
        {TrimTrailingSpaces, "  V   ", "  V"},
        {TrimTrailingSpaces, "    ", ""},
        {RemoveApostrophes, "'It''s'", "Its"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(QString::fromLatin1(c.in)).toStdString(), c.out) << c.in;
}

TEST(TextOps, Padding) {
    EXPECT_EQ(PadLeft("12", 5), "   12");
    // PadRight trims the text before padding, so " 12 " becomes "12  ". Text longer than the width
    // is returned unchanged by both functions.
    EXPECT_EQ(PadRight(" 12 ", 4), "12  ");
    EXPECT_EQ(PadLeft("123456", 3), "123456");
    EXPECT_EQ(PadRight("123456", 3), "123456");
    EXPECT_EQ(PadLeft("", 2), "  ");
    EXPECT_EQ(PadLeft("x", 0), "x");
}

TEST(TextOps, Blanks) {
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("   "));
    EXPECT_FALSE(IsBlank(" a "));
    // Only spaces count as blank, and a tab does not.
    EXPECT_FALSE(IsBlank("\t"));
}

// The first item is the folder and count is the number of file names. A single path with no NUL
// gives an empty folder and a count of 1.
TEST(TextOps, SplitFileList) {
    QStringList items;
    int count = -1;
    // Only "/" separates: a folder whose name ends in "\" keeps it.
    SplitFileList(QStringLiteral("/d/x\\") + QChar(0) + "a.fts" + QChar(0) + "b.fts", items, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items, (QStringList{"/d/x\\", "a.fts", "b.fts"}));

    SplitFileList(QStringLiteral("/") + QChar(0) + "a.fts" + QChar(0) + "b", items, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items, (QStringList{"", "a.fts", "b"}));  // the last name is taken whole, one character too

    SplitFileList(QStringLiteral("/data/img") + QChar(0) + "dark1.fit" + QChar(0) + "dark2.fit" + QChar(0) + "x",
                  items, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(items, (QStringList{"/data/img", "dark1.fit", "dark2.fit", "x"}));

    SplitFileList("/data/img/m31.fts", items, count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items, (QStringList{"", "/data/img/m31.fts"}));
}

// The order is by character code, duplicates are removed and the count is returned. Empty strings
// are dropped when other entries exist, or when several empties are alone; a lone "" is kept with
// count 1.
TEST(TextOps, SortUnique) {
    struct {
        QStringList in;
        QStringList out;
        int count;
    } cases[] = {
        {{"b", "a", "", "a"}, {"a", "b"}, 2},
        {{"c", "b", "a"}, {"a", "b", "c"}, 3},
        {{"only"}, {"only"}, 1},
        {{""}, {""}, 1},
        {{}, {}, 0},
        {{"", "", ""}, {}, 0},
        // names sorting after any marker character stay in the list
        {{QString::fromUtf8("\xc3\x89toile"), QString::fromUtf8("\xc3\x80"), "b", "b", "A"},
         {"A", "b", QString::fromUtf8("\xc3\x80"), QString::fromUtf8("\xc3\x89toile")},
         4},
        {{"B", "a", "b", "A"}, {"A", "B", "a", "b"}, 4},  // by character code: capitals first
    };
    for (auto& c : cases) {
        QStringList items = c.in;
        EXPECT_EQ(SortUnique(items), c.count) << c.in.join(',').toStdString();
        EXPECT_EQ(items, c.out) << c.in.join(',').toStdString();
    }
}

// Sorting starts at index 1, ignores case and keeps the order of entries that compare equal.
TEST(TextOps, SortTextIgnoreCaseLeavesEntryZero) {
    LocaleScope scope(Sep::Point);
    QStringList items{"zero", "b", "A", "c"};
    SortTextIgnoreCase(items);
    EXPECT_EQ(items, (QStringList{"zero", "A", "b", "c"}));

    QStringList equal{"x", "beta", "Alpha", "ALPHA", "alpha"};  // equal entries keep their order
    SortTextIgnoreCase(equal);
    EXPECT_EQ(equal, (QStringList{"x", "Alpha", "ALPHA", "alpha", "beta"}));
}

TEST(TextOps, RawBytes) {
    // Each character becomes two upper-case hex digits, separated by spaces.
    EXPECT_EQ(HexDump("AB"), "41 42");
    EXPECT_EQ(HexDump(QString::fromLatin1("\x01\xff")), "01 FF");
    EXPECT_EQ(HexDump(""), "");
    // Bytes are read least significant first: 0x01 + 0x02 × 256 = 513.
    EXPECT_EQ(BytesToLong(QString::fromLatin1("\x01\x02")), 513);
    EXPECT_EQ(BytesToLong(QString::fromLatin1("\xff\xff\xff\x7f")), 2147483647);
    EXPECT_EQ(BytesToLong(""), 0);
    // A top byte with its high bit set, or a fifth byte, raises error 6.
    for (QByteArray big : {QByteArray("\x00\x00\x00\x80", 4), QByteArray("\x01\x00\x00\x00\x01", 5)})
        EXPECT_EQ(errorOf([&] { BytesToLong(QString::fromLatin1(big)); }), 6);
    // Reading stops at the first NUL byte, and a byte above 0x7F becomes one character, as the
    // UTF-8 expectation shows.
    EXPECT_EQ(BytesToText(QByteArray("Canon\0EOS", 9)), "Canon");
    EXPECT_EQ(BytesToText(QByteArray("\xb5m", 2)), QString::fromUtf8("\xc2\xb5m"));
    EXPECT_EQ(BytesToText(QByteArray()), "");
}
