// The image size probe: fixed sizes from the suffix, FITS and SBIG headers,
// TIFF tags, the imaging kit; refusals and their boxes.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "fileio/imagesize.h"
#include "fileio/tiffwriter.h"
#include "tiffbuilder.h"
#include "ui/scriptedui.h"

namespace {

// Pads to 80 with spaces; longer text is kept whole, not cut.
QByteArray cardBytes(const QByteArray& text) { return text.leftJustified(80, ' '); }

// No END card is added, so each case decides where its header stops.
QByteArray fitsHeader(const QList<QByteArray>& cards) {
    QByteArray b;
    for (const QByteArray& c : cards) b += cardBytes(c);
    return b;
}
// These are the two opening cards every FITS case below starts from.
const QByteArray kSimple = cardBytes("SIMPLE  =                    T") + cardBytes("BITPIX  =                   16");

// SBIG text header lines, each ending CR LF; lines 10 and 11 carry the sides.
QByteArray sbig(const QByteArray& line10, const QByteArray& line11) {
    QByteArray b = "ST-7 Image\r\n";
    for (int i = 2; i <= 9; ++i) b += "Line" + QByteArray::number(i) + " = 1\r\n";
    b += line10 + "\r\n" + line11 + "\r\n";
    for (int i = 12; i <= 32; ++i) b += "Line" + QByteArray::number(i) + " = 1\r\n";
    // An End line, then 100 zero bytes after the text.
    return b + "End\r\n" + QByteArray(100, '\0');
}

struct Case {
    const char* name;                // file name; its suffix picks the road
    std::optional<QByteArray> bytes; // none: the file is not created
    // This is the expected return of GetImageFileSize; width and height are compared only when it
    // is true.
    bool ok;
    int width, height;
    const char* message;             // the one box expected, or none
};

TEST(ImageSize, TableOfFiles) {
    // The header closes with END before any NAXIS2 card, so the height is never found.
    QByteArray noNaxis2 = kSimple + fitsHeader({"NAXIS   =                    2", "NAXIS1  =                   96", "END"});
    // Fixed-size suffixes answer without a file. Trailing bytes after a header don't matter, the
    // NAXIS cards may come in any order, and NAXIS2 of 64.4 reads as 64. A side of 0 or 32760 is
    // refused with error 0, a cut-off card gives error 62, and a width of 40000 gives error 6. A
    // missing height or an unrecognised suffix fails without a box.
    const Case cases[] = {
        {"m.pa", std::nullopt, true, 252, 242, nullptr},
        {"m.p2", std::nullopt, true, 378, 242, nullptr},
        {"m.pix", std::nullopt, true, 192, 165, nullptr},
        {"x.mx5", std::nullopt, true, 510, 290, nullptr},
        {"x.imq", std::nullopt, true, 800, 800, nullptr},
        {"a.fit",
         kSimple + fitsHeader({"NAXIS   =                    2", "NAXIS1  =                   96",
                               "NAXIS2  =                   64"}) + "damaged",
         true, 96, 64, nullptr},
        {"b.fts", kSimple + fitsHeader({"NAXIS   =                    3", "NAXIS2  =                64.4",
                                        "NAXIS1  =                 1000"}),
         true, 1000, 64, nullptr},
        {"c.fit", kSimple + fitsHeader({"NAXIS   =                    1"}), false, 0, 0, "Error number 0 occurred."},
        {"d.fit", kSimple + fitsHeader({"NAXIS   =                    2", "NAXIS1  =                    0"}), false, 0, 0,
         "Error number 0 occurred."},
        {"e.fit", kSimple + fitsHeader({"NAXIS   =                    2", "NAXIS1  =                32760"}), false, 0, 0,
         "Error number 0 occurred."},
        {"f.fit", cardBytes("SIMPLE  =                    F"), false, 0, 0, "Error number 0 occurred."},
        {"g.fit", noNaxis2, false, 0, 0, nullptr},
        {"h.fit", noNaxis2.left(noNaxis2.size() - 80), false, 0, 0, nullptr},  // ends before both sides
        {"i.fit", kSimple + "NAXIS   =  2", false, 0, 0, "Error number 62 occurred.Input past end of file"},
        {"gone.fit", std::nullopt, false, 0, 0, "Error number 53 occurred.File not found"},
        {"j.st7", sbig("Height = 510", "Width = 765"), true, 765, 510, nullptr},
        {"k.st7", sbig("", "Width = 765"), false, 0, 0, nullptr},
        {"l.stx", sbig("Height = 510", "Width = 40000"), false, 0, 0, "Error number 6 occurred.Overflow"},
        {"image.BIG", sbig("Height = 510", "Width = 765"), false, 0, 0, nullptr},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        // A fresh ScriptedUi for each file, so its boxes are counted alone.
        ScriptedUi ui;
        const QString path = dir.filePath(c.name);
        // Without bytes no file is written: gone.fit then gives error 53.
        if (c.bytes) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.bytes);
        }
        // Both sides start at -1, so a side left unset on success would show.
        int16_t w = -1, h = -1;
        EXPECT_EQ(FileIO::GetImageFileSize(path, w, h), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
        }
        // A refusal shows exactly one box, titled and with the exclamation icon; silent cases show
        // none.
        if (c.message) {
            ASSERT_EQ(ui.calls.size(), 1u) << c.name;
            EXPECT_EQ(ui.calls[0].text, c.message) << c.name;
            EXPECT_EQ(ui.calls[0].title, "KOR for Windows") << c.name;
            EXPECT_EQ(ui.calls[0].icon, Ui::Exclamation) << c.name;
        } else {
            EXPECT_TRUE(ui.calls.empty()) << c.name;
        }
    }
}

TEST(ImageSize, LongFITSHeaderAsksOnce) {
    QTemporaryDir dir;
    // The four opening cards plus 400 fillers come to 404 cards before NAXIS2, so the header is
    // past 360 cards when the height turns up.
    QByteArray bytes = kSimple + cardBytes("NAXIS   =                    2") + cardBytes("NAXIS1  =                   96");
    for (int i = 0; i < 400; ++i) bytes += cardBytes("COMMENT filler");
    const QString path = dir.filePath("long.fit");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes + cardBytes("NAXIS2  =                   64") + cardBytes("END"));
    f.close();

    int16_t w = 0, h = 0;
    {
        ScriptedUi ui;
        // Answering Yes goes on reading and finds 64; answering No returns false after the same
        // single question.
        ui.answers.push_back(Ui::Yes);
        EXPECT_TRUE(FileIO::GetImageFileSize(path, w, h));
        EXPECT_EQ(w, 96);
        EXPECT_EQ(h, 64);
        ASSERT_EQ(ui.calls.size(), 1u);
        EXPECT_EQ(ui.calls[0].text, "FITS header exceeds 360 card images, do you want to continue?");
        EXPECT_EQ(ui.calls[0].buttons, Ui::YesNo);
    }
    {
        ScriptedUi ui;
        ui.answers.push_back(Ui::No);
        EXPECT_FALSE(FileIO::GetImageFileSize(path, w, h));
        EXPECT_EQ(ui.calls.size(), 1u);
    }
}

TEST(ImageSize, TIFFByBitDepth) {
    QTemporaryDir dir;
    ScriptedUi ui;
    const QString colour16 = dir.filePath("c16.tif");
    tifftest::writeBytes(colour16.toStdString(), tifftest::TiffBuilder::rgb16(7, 5, 5, tifftest::pattern(7, 5)).build());
    // The inclusive bounds 0..10 and 0..2 make the 11 x 3 plane checked below.
    VBArray<uint8_t> plane(0, 10, 0, 2);
    const QString grey8 = dir.filePath("g8.tif");
    FileIO::WriteTIFF8Mono(grey8, plane);

    int16_t w = 0, h = 0;
    EXPECT_TRUE(FileIO::GetImageFileSize(colour16, w, h));
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    EXPECT_TRUE(FileIO::GetImageFileSize(grey8, w, h));
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 3);

    // 16-bit tags naming a side beyond an Integer: VB's overflow.
    tifftest::TiffBuilder big = tifftest::TiffBuilder::rgb16(7, 5, 5, tifftest::pattern(7, 5));
    // Tag 256 is the TIFF image width, stored as a 32-bit LONG; 40000 is larger than an int16_t
    // can hold.
    big.set(256, 4, {40000});
    const QString wide = dir.filePath("wide.tif");
    tifftest::writeBytes(wide.toStdString(), big.build());
    EXPECT_FALSE(FileIO::GetImageFileSize(wide, w, h));
    // The two good files raised no box, so this single one is the overflow.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, "Error number 6 occurred.Overflow");
}

}  // namespace
