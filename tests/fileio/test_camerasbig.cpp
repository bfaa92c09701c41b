// The SBIG text header: what a header puts into the staging record, the
// two-digit years, pixel sizes and camera identification, and refusals.
#include "camerafixture.h"
#include "commalocale.h"
#include "fileio/sbigheader.h"

using namespace kor32files;
using KOR::CCDImage;

namespace {

// The header is followed by 64 zero bytes in place of pixel rows; only header fields are checked
// here.
Bytes withRows(const std::vector<std::string>& lines, bool withEnd = true) {
    return cat(sbigHeader(lines, withEnd), Bytes(64, 0));
}

}  // namespace

// SBIGCheck returns 1 for a compressed type, 0 for a plain one and -1 on refusal, as the tests in
// this file expect.
TEST_F(CameraTest, FullHeaderFillsTheRecord) {
    // The header yields the instrument ST7, which this camera's note lists. It is chosen, as type
    // 1, over the later 9 um camera noted "KAF".
    addCamera("ST-7XME", 765, 510, 9, 9, "ST7;ST-7");
    addCamera("Other 9um", 1000, 1000, 9, 9, "KAF");
    QString p = write("m42.st7", withRows(sbigLines("ST-7 Compressed Image", 6, 5, true)));
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 1);
    const CCDImageRecord& r = CCDImage;
    EXPECT_EQ(r.ImageWidth, 6);
    EXPECT_EQ(r.ImageHeight, 5);
    EXPECT_EQ(r.Xmax, 5);
    EXPECT_EQ(r.Ymax, 4);
    EXPECT_EQ(r.Bitpix, 16);
    // A float comparison within rounding is used, since 12.34 has no exact float form.
    EXPECT_FLOAT_EQ(r.Exposure, 12.34f);
    EXPECT_EQ(r.FITSExposure, "12.34");
    EXPECT_EQ(r.ImageDate.toString(), "2001-02-10");
    EXPECT_EQ(r.ImageTime.toString(), "23:59:30");
    // Date and time come from the header, so the file-time flags stay false.
    EXPECT_FALSE(r.FileDateSet);
    EXPECT_FALSE(r.FileTimeSet);
    // Half of the 12.34 s exposure after its start.
    EXPECT_EQ(r.ImageDateMidpoint.toString(), "2001-02-10");
    // 23:59:30 plus half of 12.34 s (6.17 s) gives 23:59:36.170 on the same day.
    EXPECT_EQ(r.ImageTimeMidpoint.toString(), "23:59:36.170");
    // The observer text keeps the blank that follows the "=" in its header line.
    EXPECT_EQ(r.FITSObserver, " A. Observer");
    EXPECT_EQ(r.FITSFilter, "V");
    EXPECT_EQ(r.FITSInstrument, "ST7");
    EXPECT_EQ(r.PixelWidth, 9.0f);
    EXPECT_EQ(r.PixelHeight, 9.0f);
    EXPECT_EQ(r.AspectRatio, 1.0f);
    EXPECT_EQ(r.CameraType, 1);
    EXPECT_TRUE(r.PixelSizeSet);
    EXPECT_EQ(r.OriginalFileName, "m42.st7");
    EXPECT_EQ(r.OriginalFilePath, dir.path());
    EXPECT_TRUE(r.FITSObject.isEmpty());
    // Reading observer and instrument from the header sets these process-wide flags.
    EXPECT_TRUE(KOR::HeaderHasObserver);
    EXPECT_TRUE(KOR::HeaderHasInstrument);
    // Comments: lines 4-9, 14-17 and 20-31, each a whole card.
    ASSERT_EQ(r.CommentArray.size(), 22);
    // Card80 makes the full 80-column card; the array starts with Focal_length, the first line
    // taken as a comment.
    EXPECT_EQ(r.CommentArray[0], FileIO::Card80("COMMENT Focal_length = 80.000"));
    EXPECT_EQ(r.CommentArray[6], FileIO::Card80("COMMENT Exposure_state = 0"));
    EXPECT_EQ(r.CommentArray[10], FileIO::Card80("COMMENT X_pixel_size = 0.0090"));
    EXPECT_EQ(r.CommentArray[21], FileIO::Card80("COMMENT Sat_level = 65535"));
    EXPECT_EQ(r.HistoryArray, QStringList{" Dark subtracted"});
    EXPECT_TRUE(ui.messages().empty());
}

// The exposure text stands for the EXPTIME card: "." under a decimal comma too.
TEST_F(CameraTest, ExposureTextHasADecimalPointUnderADecimalComma) {
    // CommaLocale sets a decimal-comma locale for this scope; 12.34 must still be parsed and
    // written with a point.
    CommaLocale comma;
    QString p = write("m42.st7", withRows(sbigLines("ST-7 Compressed Image", 6, 5, true)));
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 1);
    EXPECT_EQ(CCDImage.Exposure, 12.34f);
    EXPECT_EQ(CCDImage.FITSExposure, "12.34");
}

// A short header has no pixel-size lines, so each type name gives its own size. ST-7 gives 9 x 9,
// ST-4X 16 x 13.75, ST-6 23 x 27, and STV or an unknown ST-X gives 1 x 1. The instrument comes
// from the name without its dash, or "SBIG" for an unknown type.
TEST_F(CameraTest, ShortHeaderTakesThePixelSizeOfItsType) {
    struct Row {
        const char* type;
        float pw, ph;
        const char* instrument;
        int16_t answer;
    } rows[] = {
        {"ST-7 Image", 9, 9, "ST7", 0},
        {"ST-4X Compressed Image", 16, 13.75f, "ST4X", 1},
        {"ST-6 Image", 23, 27, "ST6", 0},
        {"STV Image", 1, 1, "STV", 0},
        {"ST-X Image", 1, 1, "SBIG", 0},
    };
    for (const Row& row : rows) {
        stage(QString());
        QString p = write("a.st", withRows(sbigLines(row.type, 6, 5, false)));
        EXPECT_EQ(FileIO::SBIGCheck(p, 1), row.answer) << row.type;
        const CCDImageRecord& r = CCDImage;
        EXPECT_EQ(r.PixelWidth, row.pw) << row.type;
        EXPECT_EQ(r.PixelHeight, row.ph) << row.type;
        EXPECT_EQ(r.AspectRatio, row.pw / row.ph) << row.type;
        EXPECT_EQ(r.FITSInstrument, row.instrument) << row.type;
        EXPECT_EQ(r.CommentArray.size(), 10) << row.type;  // nothing from lines 20 to 31
        EXPECT_TRUE(r.FITSFilter.isEmpty()) << row.type;
    }
}

// Dates are month/day/two-digit year. 80 to 99 map to 1980–1999, and 00 to 79 map to 2000–2079, so
// "79" gives 2079.
TEST_F(CameraTest, TwoDigitYears) {
    const std::pair<const char*, const char*> table[] = {
        {"02/10/01", "2001-02-10"}, {"12/31/80", "1980-12-31"}, {"01/01/81", "1981-01-01"},
        {"06/15/99", "1999-06-15"}, {"03/04/00", "2000-03-04"}, {"07/08/79", "2079-07-08"},
    };
    for (auto [text, iso] : table) {
        QString p = write("y.st8", withRows(sbigLines("ST-8 Image", 6, 5, false, text)));
        ASSERT_EQ(FileIO::SBIGCheck(p, 1), 0) << text;
        EXPECT_EQ(CCDImage.ImageDate.toString(), iso) << text;
    }
}

TEST_F(CameraTest, CameraIdentificationByPixelSizeAndCode) {
    // ST-X with 9 um pixels: the last camera unless a 9 x 9 entry's note matches "XXX".
    addCamera("Nine", 100, 100, 9, 9, "ST8");
    addCamera("Last", 100, 100, 5, 5, "ST8");
    QString p = write("x.stx", withRows(sbigLines("ST-X Image", 6, 5, true)));
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 0);
    // Neither note matches, so the last camera, the second added, is taken.
    EXPECT_EQ(CCDImage.CameraType, 2);
    EXPECT_EQ(CCDImage.FITSInstrument, "SBIG");
    EXPECT_TRUE(CCDImage.PixelSizeSet);

    // This 9 x 9 camera noted XXX matches and becomes type 3. The later 20 um camera has the same
    // note but a different pixel size.
    addCamera("Nine XXX", 100, 100, 9, 9, "XXX");
    addCamera("Bigger", 100, 100, 20, 20, "XXX");
    stage(p);
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 0);
    EXPECT_EQ(CCDImage.CameraType, 3);

    // An empty note matches every camera code of the same pixel size.
    addCamera("Any 9um", 100, 100, 9, 9, "");
    stage(p);
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 0);
    // Two cameras now match, the third and the fifth added; the later, type 5, is taken.
    EXPECT_EQ(CCDImage.CameraType, 5);
}

// For a PixCel255 type the instrument is the type's first word. Type 1 is the only camera, and the
// pixel size is 1 with PixelSizeSet true.
TEST_F(CameraTest, OtherTypesAndRefusals) {
    addCamera("A", 10, 10, 3, 3);
    QString p = write("p.big", withRows(sbigLines("PixCel255 Compressed Image", 6, 5, false)));
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 1);
    EXPECT_EQ(CCDImage.FITSInstrument, "PixCel255");
    EXPECT_EQ(CCDImage.CameraType, 1);
    EXPECT_TRUE(CCDImage.PixelSizeSet);
    EXPECT_EQ(CCDImage.PixelWidth, 1.0f);

    struct Case {
        const char* what;
        Bytes file;
        const char* text;
    } cases[] = {
        {"no blank in a valid type", withRows(sbigLines("PixCelImage", 6, 5, false)),
         "Error number 5 occurred.Invalid procedure call or argument"},
        {"not an SBIG type", withRows(sbigLines("Hello Image", 6, 5, false)), "Image not a valid SBIG file!"},
        {"width not a number", withRows(sbigLines("ST-7 Image", 6, 5, false)), nullptr},
        {"a text file", Bytes{'h', 'e', 'l', 'l', 'o', '\r', 'x', '\r'}, "Error number 13 occurred.Type mismatch"},
        {"ends inside a line", Bytes{'S', 'T', '-', '7', ' ', 'I'}, "Error number 62 occurred.Input past end of file"},
        {"pixel height 0", withRows([] {
             auto l = sbigLines("ST-7 Image", 6, 5, true);
             // A Y pixel size of 0 makes the aspect-ratio division fail with error 11.
             l[21] = "Y_pixel_size = 0.0000";
             return l;
         }()),
         "Error number 11 occurred.Division by zero"},
        {"year not a number", withRows(sbigLines("ST-7 Image", 6, 5, false, "02/10/x1")),
         "Error number 13 occurred.Type mismatch"},
    };
    // The width case is rebuilt here: its Width line holds a word, so the refusal is a type
    // mismatch.
    cases[2].file = withRows([] {
        auto l = sbigLines("ST-7 Image", 6, 5, false);
        l[11] = "Width = wide";
        return l;
    }());
    cases[2].text = "Error number 13 occurred.Type mismatch";
    for (const auto& k : cases) {
        ui.calls.clear();
        QString f = write("f.st7", k.file);
        stage(f);
        EXPECT_EQ(FileIO::SBIGCheck(f, 1), -1) << k.what;
        auto m = onlyMessage();
        EXPECT_EQ(m.text, k.text) << k.what;
        EXPECT_EQ(m.icon, Ui::Exclamation) << k.what;
        EXPECT_EQ(m.title, "KOR for Windows") << k.what;
    }
    ui.calls.clear();
    // No file exists at this path, so the refusal is error 53.
    EXPECT_EQ(FileIO::SBIGCheck(path("missing.st7"), 1), -1);
    EXPECT_EQ(onlyMessage().text, "Error number 53 occurred.File not found");
}

TEST_F(CameraTest, HeaderLinesEndAtTheHeaderBlock) {
    // A short header: the pixel rows after the 2048 bytes are never read as
    // header lines, whatever bytes they hold.
    Bytes rows(4000, '\r');
    // Carriage returns with a 'Z' every third byte would read as many short lines if the pixel
    // rows were taken as header text.
    for (size_t i = 0; i < rows.size(); i += 3) rows[i] = 'Z';
    QString p = write("s.st9", cat(sbigHeader(sbigLines("ST-9 Image", 6, 5, false)), rows));
    ASSERT_EQ(FileIO::SBIGCheck(p, 1), 0);
    EXPECT_TRUE(CCDImage.FITSFilter.isEmpty());
    // The width of 20 comes from the ST-9 type name, and the ten comments are the header's own, so
    // nothing past the 2048-byte header block was read.
    EXPECT_EQ(CCDImage.PixelWidth, 20.0f);
    EXPECT_EQ(CCDImage.CommentArray.size(), 10);
}
