#include <gtest/gtest.h>

#include <QLocale>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "document/fitsheaderview.h"
#include "fileio/fitswrite.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

using namespace FileIO;

namespace {

struct HeaderView : ::testing::Test {
    void SetUp() override {
        DocManagement::ResetForStartup();
        r = CCDImageRecord{};
        r.HistoryArray = {QString()};
        r.CommentArray = {UnfilledCard()};
        r.OtherArray = {UnfilledCard()};
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        QLocale::setDefault(QLocale::c());
    }
    mdiDoc& newDoc() { return newHeaderDoc(); }
    static QStringList keywords(const QStringList& cards) {
        QStringList k;
        for (const QString& c : cards) k << c.left(8).trimmed();
        return k;
    }
    ScriptedUi ui;
    CCDImageRecord r;
};

QString card80(const QString& text) { return Card80(text); }

TEST_F(HeaderView, FixedLinesPutValuesEndingInColumnThirty) {
    r.ImageWidth = 1024;
    r.ImageHeight = 768;
    r.PixelSizeSet = true;
    r.PixelSizeGuessed = true;
    QStringList lines = FITSFixedLines(r).split("\r\n");
    EXPECT_EQ(lines.size(), 5);  // the last line ends with CR LF too
    EXPECT_EQ(lines[0], "SIMPLE  =                    T / Conforms to FITS");
    EXPECT_EQ(lines[2], card80("NAXIS1  =                 1024 / Number of pixels per row"));
    EXPECT_EQ(lines[2].mid(10, 16), QString(16, ' '));
    EXPECT_EQ(lines[2].mid(26, 4), "1024");
    EXPECT_FALSE(FITSFixedLines(r).contains("XPIXSZ"));  // a guessed pixel size is not shown
    r.PixelSizeGuessed = false;
    r.PixelWidth = 9;
    EXPECT_TRUE(FITSFixedLines(r).contains(card80("XPIXSZ  =                 9.00 / X-axis dimension of pixel (in microns)")));
}

TEST_F(HeaderView, SolutionShowsThirteenLinesInEitherLocale) {
    r.AstrometrySet = true;
    r.RACenter = 150.0;
    r.DECCenter = -5.5;
    r.FocalLength = 1200;
    r.AstromF = -0.25;
    for (QLocale loc : {QLocale(QLocale::English), QLocale(QLocale::German)}) {
        QLocale::setDefault(loc);
        const QString text = FITSFixedLines(r);
        const QStringList lines = text.split("\r\n");
        ASSERT_EQ(lines.size(), 17);
        EXPECT_EQ(keywords(lines.mid(4)), QStringList({"ASTROMET", "RA", "DEC", "RA0", "DEC0", "FL", "PA", "ASTRMETA",
                                                       "ASTRMETB", "ASTRMETC", "ASTRMETD", "ASTRMETE", "ASTRMETF"}));
        EXPECT_EQ(lines[5].mid(10, 20), "           150.00000");
        EXPECT_EQ(lines[16].mid(10, 20), "       -0.2500000000");
        EXPECT_FALSE(text.endsWith("\r\n"));
        if (loc.language() == QLocale::English) {
            EXPECT_EQ(lines[5].mid(30).trimmed(), "/ RA of field center = 10 00 00.00");
        }
    }
    EXPECT_FALSE(keywords(FITSUserLines(r)).contains("FOCALLEN"));
    r.AstrometrySet = false;
    EXPECT_EQ(FITSUserLines(r), QStringList{card80("FOCALLEN=               1200.0 / Focal Length of telescope (mm)")});
}

TEST_F(HeaderView, UserLinesListFieldsThenGroupsWithoutRepeats) {
    r.FITSObject = "M 31  ";
    r.FITSDate = "2010-12-31";
    r.FITSTime = "23:59:59";
    r.FITSExposure = "120.5";
    r.OtherArray = {card80("ONE     = 1"), card80("TWO     = 2"), card80("ONE     = 1"), card80("THREE   = 3"), UnfilledCard()};
    r.HistoryArray = {QString(), "Flat applied", "Flat applied"};
    r.CommentArray = {UnfilledCard(), card80("COMMENT hello"), QString(80, ' ')};
    EXPECT_EQ(FITSUserLines(r), QStringList({card80("OBJECT  = 'M 31'"), card80("DATE-OBS= '2010-12-31T23:59:59'"),
                                             card80("TIME-OBS= '23:59:59'"), card80("EXPTIME = '120.5'"),
                                             card80("ONE     = 1"), card80("TWO     = 2"), card80("THREE   = 3"),
                                             card80("HISTORY Flat applied"), card80("COMMENT hello")}));
    r.FITSTime = " ";
    EXPECT_EQ(FITSUserLines(r).mid(0, 2), QStringList({card80("OBJECT  = 'M 31'"), card80("DATE-OBS= '2010-12-31'")}));
}

TEST_F(HeaderView, EmptyHistoryOfADocumentIsListedAndComesBackAsBlanks) {
    mdiDoc& d = newDoc();
    EXPECT_EQ(FITSUserLines(d), QStringList{card80("HISTORY ")});
    EXPECT_EQ(FITSUserLines(r), QStringList{});  // the staging record lists none
    WriteFITSUserLines(d, FITSUserLines(d));
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    EXPECT_EQ(d.GetFITSHistory(0), QString(72, ' '));
}

TEST_F(HeaderView, WriteBackDispatchesByTheFirstEightColumns) {
    r.FITSObject = "M 42";
    r.FITSTime = "01:02:03";
    r.FocalLength = 500;
    struct Case {
        const char* line;
        const char* object;
        const char* date;
        const char* time;
        const char* exposureText;
        float exposure;
        double focal;
        int others;
    } cases[] = {
        {"EXPTIME = '120.5'", "M 42", "", "01:02:03", "120.5", 120.5f, 500, 0},
        {"EXPTIME = 'long'", "M 42", "", "01:02:03", "long", 0, 500, 0},
        {"object  = 'M 31'", "M 42", "", "01:02:03", "", 0, 500, 1},
        {"DATE-OBS= '31/12/10'", "M 42", "2010-12-31", "01:02:03", "", 0, 500, 0},
        {"DATE-OBS= '2010-12-31' / UT date", "M 42", "2010-12-31", "01:02:03", "", 0, 500, 0},
        {"DATE-OBS= '2010-12-31T23:59:59' / UT", "M 42", "2010-12-31", "23:59:59", "", 0, 500, 0},
        {"FOCALLEN=               1200.0 / Focal Length of telescope (mm)", "M 42", "", "01:02:03", "", 0, 1200, 0},
        {"NAXIS1  =                 1024", "M 42", "", "01:02:03", "", 0, 500, 1},
    };
    for (const Case& c : cases) {
        CCDImageRecord s = r;
        WriteFITSUserLines(s, {QString::fromLatin1(c.line)});
        EXPECT_EQ(s.FITSObject, c.object) << c.line;
        EXPECT_EQ(s.FITSDate, c.date) << c.line;
        EXPECT_EQ(s.FITSTime, c.time) << c.line;
        EXPECT_EQ(s.FITSExposure, c.exposureText) << c.line;
        EXPECT_EQ(s.Exposure, c.exposure) << c.line;
        EXPECT_EQ(s.FocalLength, c.focal) << c.line;
        EXPECT_EQ(s.OtherArray.size() - 1, c.others) << c.line;  // after the unfilled element
    }
    CCDImageRecord s = r;
    WriteFITSUserLines(s, {"OBJECT  = 'M31' / galaxy"});
    EXPECT_EQ(s.FITSObject, "M31");  // the comment starts after the closing quote
}

// Typed lines are read as FITS reads them: a quoted text to its closing quote
// ('' one apostrophe, "/" text), the comment after it; EXPTIME typed in an
// exponent form keeps its digits in the saved card.
TEST_F(HeaderView, TypedQuotedValuesAndNumbersKeepTheirText) {
    const struct {
        const char* line;
        QString CCDImageRecord::*field;
        const char* text;
    } cases[] = {
        {"OBJECT  = 'O''Brien field / north'", &CCDImageRecord::FITSObject, "O'Brien field / north"},
        {"OBSERVAT= 'Obs' / my comment", &CCDImageRecord::FITSObservat, "Obs"},
        {"TELESCOP= 'C14 f/7'", &CCDImageRecord::FITSTelescope, "C14 f/7"},
        {"INSTRUME= 'Cam''s' / x", &CCDImageRecord::FITSInstrument, "Cam's"},
        {"OBSERVER= '  Ann  '", &CCDImageRecord::FITSObserver, "  Ann"},
        {"TIME-OBS= '23:59:59' / UT", &CCDImageRecord::FITSTime, "23:59:59"},
        {"EXPTIME = '0.5' / s", &CCDImageRecord::FITSExposure, "0.5"},
        {"EXPTIME = 1.5E-4", &CCDImageRecord::FITSExposure, "1.5E-4"},
    };
    for (const auto& c : cases) {
        CCDImageRecord s = r;
        WriteFITSUserLines(s, {QString::fromLatin1(c.line)});
        EXPECT_EQ(s.*c.field, QString::fromLatin1(c.text)) << c.line;
    }
    CCDImageRecord& staged = KOR::CCDImage;
    staged = r;
    WriteFITSUserLines(staged, {"EXPTIME = 1.5E-4"});
    EXPECT_TRUE(FITSMonoCards("01/01/26").contains(
        Card80("EXPTIME =              0.00015 / Exposure (integration) in seconds")));
    InitCCDImage();
}

// What the editor lists comes back unchanged through OK: quoted texts with
// their apostrophes, long texts over CONTINUE lines, a kept card with its
// CONTINUE lines, and the focal length with its digits.
TEST_F(HeaderView, ListedLinesWriteBackToTheSameValues) {
    r.FITSObject = "NGC 7000 / North America Nebula and the Pelican, O'Neil's wide field mosaic frame";
    r.FITSObserver = "O'Neil";
    r.FocalLength = double(1234.56f);
    r.OtherArray = {card80("NOTES   = 'one &'"), card80("CONTINUE  'two'"), card80("NOTES   = 'one &'"),
                    card80("CONTINUE  'two'"), card80("CONTINUE  'two'")};
    const QStringList lines = FITSUserLines(r);
    EXPECT_EQ(lines, QStringList({card80("OBJECT  = 'NGC 7000 / North America Nebula and the Pelican, O''Neil''s wide fi&'"),
                                  card80("CONTINUE  'eld mosaic frame'"), card80("OBSERVER= 'O''Neil'"),
                                  card80("FOCALLEN=              1234.56 / Focal Length of telescope (mm)"),
                                  card80("NOTES   = 'one &'"), card80("CONTINUE  'two'"), card80("CONTINUE  'two'")}));
    CCDImageRecord s = r;
    s.FITSObject = s.FITSObserver = QString();
    s.FocalLength = 0;
    WriteFITSUserLines(s, lines);
    EXPECT_EQ(s.FITSObject, r.FITSObject);
    EXPECT_EQ(s.FITSObserver, r.FITSObserver);
    EXPECT_EQ(float(s.FocalLength), 1234.56f);
    EXPECT_EQ(s.OtherArray.mid(1), lines.mid(4));
}

TEST_F(HeaderView, DocumentWriteBackEmptiesAndRefillsItsHeaderLines) {
    mdiDoc& d = newDoc();
    d.AddFITSOther("OLD     = 1");
    d.AddFITSHistory("old step");
    d.FITSObject = "M 42";
    WriteFITSUserLines(d, {card80("COMMENT new"), card80("HISTORY new step"), card80("ODD     = 'x'"),
                           card80("TIME-OBS= '12:00:00'")});
    EXPECT_EQ(d.FITSObject, "M 42");  // no OBJECT line: kept
    EXPECT_EQ(d.FITSTime.trimmed(), "12:00:00");
    EXPECT_EQ(d.ImageTime.toString().trimmed(), "12:00:00");
    QStringList other, history, comments;
    for (int i = 0; i <= d.FITSOtherBound(); ++i) other << d.GetFITSOther(int16_t(i));
    for (int i = 0; i <= d.FITSHistoryBound(); ++i) history << d.GetFITSHistory(int16_t(i)).trimmed();
    for (int i = 0; i <= d.FITSCommentBound(); ++i) comments << d.GetFITSComments(int16_t(i));
    EXPECT_TRUE(other.contains(card80("ODD     = 'x'")));
    EXPECT_FALSE(other.contains(card80("OLD     = 1")));
    EXPECT_TRUE(history.contains("new step"));
    EXPECT_FALSE(history.contains("old step"));
    EXPECT_TRUE(comments.contains(card80("COMMENT new")));
}

TEST_F(HeaderView, WideValuesTakeAnExponentFormThatFits) {
    const QString c = NumericCard("ASTRMETA", FixedText(1.5e25, 10), "Coefficient a in astrometric solution");
    EXPECT_EQ(c.size(), 80);
    EXPECT_EQ(c.mid(30, 3), " / ");
    EXPECT_DOUBLE_EQ(c.mid(10, 20).trimmed().toDouble(), 1.5e25);
}

}  // namespace

namespace {

// A history text longer than a card is listed as the cards the writer makes
// of it, and OK keeps all of it.
TEST_F(HeaderView, LongHistoryTextIsListedWholeAndKeptByOK) {
    mdiDoc& d = newDoc();
    const QString text = "Original image: " + QString(100, 'x') + "/m42.fits";
    d.AddFITSHistory(text);
    const QStringList lines = FITSUserLines(d);
    EXPECT_EQ(lines, (QStringList{card80("HISTORY " + text.left(72)), card80("HISTORY " + text.mid(72))}));
    WriteFITSUserLines(d, lines);
    ASSERT_EQ(d.FITSHistoryBound(), 1);
    EXPECT_EQ(d.GetFITSHistory(0).trimmed() + d.GetFITSHistory(1).trimmed(), text);
}

}  // namespace
