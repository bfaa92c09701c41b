/*
 * Tests the header editor's text in both directions. FITSFixedLines builds the read-only
 * structural and astrometry cards, and FITSUserLines lists the editable cards in a fixed order:
 * named fields, then kept cards, then HISTORY and COMMENT. WriteFITSUserLines dispatches each
 * edited line back by its first eight columns into a CCDImageRecord or an mdiDoc, and most tests
 * run against both. A list taken from FITSUserLines is expected to come back to the same values,
 * and a changed DATE-OBS, TIME-OBS or EXPTIME line moves the stored exposure midpoint. The fixture
 * resets the document manager and the default locale so that tests do not leak state.
 */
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

// Fixture shared by every test here. Element 0 of each card array is a placeholder that the
// listing skips and that later write-back counts leave out.
struct HeaderView : ::testing::Test {
    void SetUp() override {
        DocManagement::ResetForStartup();
        r = CCDImageRecord{};
        // An empty history entry, unlike a document's, produces no listed HISTORY card, as
        // EmptyHistoryOfADocumentIsListedAndComesBackAsBlanks checks.
        r.HistoryArray = {QString()};
        r.CommentArray = {UnfilledCard()};
        r.OtherArray = {UnfilledCard()};
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        // Restores the C locale because the astrometry test sets German as the default.
        QLocale::setDefault(QLocale::c());
    }
    mdiDoc& newDoc() { return newHeaderDoc(); }
    // Takes the first eight columns, trimmed, which is the keyword field the write-back dispatches
    // on.
    static QStringList keywords(const QStringList& cards) {
        QStringList k;
        for (const QString& c : cards) k << c.left(8).trimmed();
        return k;
    }
    ScriptedUi ui;
    CCDImageRecord r;
};

QString card80(const QString& text) { return Card80(text); }

// Values are right-aligned to end at column 30: columns 11 to 26 are blank and "1024" fills
// columns 27 to 30. The last line also ends in CR LF, so splitting four lines gives five parts,
// the last one empty.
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
    // A guessed pixel size is left out. Once it is not guessed, a width of 9 prints with two
    // decimals as 9.00.
    EXPECT_FALSE(FITSFixedLines(r).contains("XPIXSZ"));  // a guessed pixel size is not shown
    r.PixelSizeGuessed = false;
    r.PixelWidth = 9;
    EXPECT_TRUE(FITSFixedLines(r).contains(card80("XPIXSZ  =                 9.00 / X-axis dimension of pixel (in microns)")));
}

// With a solution, 13 astrometry cards follow the four base cards (17 lines, with no trailing CR
// LF), and numbers print with "." even in German. RA 150 degrees is 150 / 15 = 10 hours, shown as
// 10 00 00.00, and DEC -5.5 is shown as -05 30 00.0.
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
        // Card comments as the FITS writer writes them: "." in every locale.
        EXPECT_EQ(lines[5].mid(30).trimmed(), "/ RA of field center = 10 00 00.00");
        EXPECT_EQ(lines[6].mid(30).trimmed(), "/ DEC of field center = -05 30 00.0");
    }
    // The focal length is a fixed FL card while a solution is set, and it becomes the editable
    // FOCALLEN line once the solution is cleared.
    EXPECT_FALSE(keywords(FITSUserLines(r)).contains("FOCALLEN"));
    r.AstrometrySet = false;
    EXPECT_EQ(FITSUserLines(r), QStringList{card80("FOCALLEN=               1200.0 / Focal Length of telescope (mm)")});
}

// OBJECT comes first with its trailing spaces dropped, then DATE-OBS joining date and time with T,
// TIME-OBS and EXPTIME. The kept cards follow with the repeated ONE left out, then HISTORY and
// COMMENT; unfilled and all-blank entries are skipped.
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
    // A blank time leaves DATE-OBS as the date alone.
    r.FITSTime = " ";
    EXPECT_EQ(FITSUserLines(r).mid(0, 2), QStringList({card80("OBJECT  = 'M 31'"), card80("DATE-OBS= '2010-12-31'")}));
}

// A new document lists one empty HISTORY card and the staging record lists none. Writing that card
// back leaves one entry of 72 spaces, which is 80 columns less the eight of "HISTORY ".
TEST_F(HeaderView, EmptyHistoryOfADocumentIsListedAndComesBackAsBlanks) {
    mdiDoc& d = newDoc();
    EXPECT_EQ(FITSUserLines(d), QStringList{card80("HISTORY ")});
    EXPECT_EQ(FITSUserLines(r), QStringList{});  // the staging record lists none
    WriteFITSUserLines(d, FITSUserLines(d));
    EXPECT_EQ(d.FITSHistoryBound(), 0);
    EXPECT_EQ(d.GetFITSHistory(0), QString(72, ' '));
}

// Each case writes one line into a copy of r and checks every field it could touch. Keywords match
// case-sensitively, so "object" lands among the kept cards. Non-numeric EXPTIME text is kept while
// the exposure number is 0. DATE-OBS '31/12/10' is expected as 2010-12-31, and a DATE-OBS carrying
// a T time also sets FITSTime.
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
        // Subtracting 1 leaves out the placeholder element 0 of OtherArray.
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
    // A member pointer picks the field each case checks. The expected texts show that '' becomes
    // one apostrophe, "/" inside quotes stays text, leading spaces are kept, trailing ones are
    // dropped, and an unquoted EXPTIME keeps its exponent form.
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
    // FITSMonoCards reads the global staging record, so the line is written there. The typed
    // 1.5E-4 comes out as 0.00015, and InitCCDImage resets the global afterwards.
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
    // The OBJECT text is longer than one card string, so it is listed over a CONTINUE card with a
    // trailing & and doubled apostrophes; 1234.56f prints as 1234.56. The expected list shows how
    // the repeated NOTES cards are listed.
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

// Write-back replaces the document's kept and history cards rather than adding to them: OLD and
// "old step" are gone. A field without a listed line, here OBJECT, is left as it was, and TIME-OBS
// sets both FITSTime and ImageTime.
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

// 1.5e25 at ten decimals cannot fit the 20-column value field, so an exponent form is used. The
// card stays 80 wide, with " / " at columns 31 to 33, and the value parses back to 1.5e25.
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
    // The text is 16 + 100 + 9 = 125 characters long, so it is listed as two HISTORY cards of 72
    // and 53 characters. Writing them back gives two entries whose trimmed joint text is the
    // original.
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

namespace {

// OK with a DATE-OBS, TIME-OBS or EXPTIME line that differs from the listed
// one moves the midpoint: by the start's shift plus half the change of
// exposure when the old midpoint and both starts are dates with times from
// the header; otherwise to the start plus half the exposure (back by half
// while the time is the file's own, a short time counting as midnight),
// except that a midpoint the reader did not give the start (a file's
// DATE-AVG, a stack's mean) stays through a change of the exposure alone. A
// changed TIME-OBS makes the time the header's. Lines as listed keep the
// midpoint and its text.
TEST_F(HeaderView, ChangedStartOrExposureLinesMoveTheMidpoint) {
    // Worked numbers. A start moved from 2024-02-29 23:55 to 2024-03-01 01:00 shifts by 65
    // minutes, taking the midpoint from 00:05 to 01:10. Exposure 120 to 30 moves the midpoint by
    // half of -90 s, from 20:05:00 to 20:04:15. With the file's time, the midpoint is the time
    // less half the exposure: 22:00:00 less 150 s is 21:57:30.
    struct Case {
        const char* what;
        const char *date, *time;
        bool fileTime;
        const char *exposure, *midDate, *midTime;
        QStringList typed;  // each replaces the listed line of its keyword, or is added
        const char *wantDate, *wantTime;
        bool wantFileTime;
    } cases[] = {
        {"a clock corrected by more than a year keeps the milliseconds", "2024-03-01", "20:00:00", false, "120",
         "2024-03-01", "20:01:00.250", {"DATE-OBS= '2025-06-15T03:00:00'", "TIME-OBS= '03:00:00'"}, "2025-06-15",
         "03:01:00.250", false},
        {"a stack's midpoint on the day after its start", "2024-02-29", "23:55:00", false, "60", "2024-03-01",
         "00:05:00", {"DATE-OBS= '2024-03-01T01:00:00'", "TIME-OBS= '01:00:00'"}, "2024-03-01", "01:10:00.000", false},
        {"a start moved back across midnight", "2024-03-01", "00:10:00", false, "60", "2024-03-01", "00:20:00",
         {"DATE-OBS= '2024-02-29T23:50:00'", "TIME-OBS= '23:50:00'"}, "2024-03-01", "00:00:00.000", false},
        {"a shorter exposure", "2024-03-01", "20:00:00", false, "120", "2024-03-01", "20:05:00",
         {"EXPTIME = 30"}, "2024-03-01", "20:04:15.000", false},
        {"the time is the file's: the exposure ends there", "2024-03-01", "22:00:00", true, "120", "2024-03-01",
         "21:59:00.000", {"EXPTIME = '300'"}, "2024-03-01", "21:57:30.000", true},
        {"a TIME-OBS typed over the file's time", "2024-03-01", "22:00:00", true, "120", "2024-03-01",
         "21:59:00.000", {"TIME-OBS= '20:00:00'"}, "2024-03-01", "20:01:00.000", false},
        {"a start without a time counts from midnight", "2024-02-01", "", false, "120", "2024-02-01",
         "00:01:00.000", {"DATE-OBS= '2024-03-01'"}, "2024-03-01", "00:01:00.000", false},
        {"a DATE-AVG without a time stays through an exposure change", "2024-03-01", "20:00:00", false, "120",
         "2024-03-01", "", {"EXPTIME = '300'"}, "2024-03-01", "", false},
        {"the file's time and a DATE-AVG: an exposure change keeps both", "2024-06-10", "09:30:00", true, "120",
         "2024-03-01", "20:01:00", {"EXPTIME = 300"}, "2024-03-01", "20:01:00", true},
        {"the file's time and a DATE-AVG: a typed start computes anew", "2024-06-10", "09:30:00", true, "120",
         "2024-03-01", "20:01:00", {"DATE-OBS= '2024-03-02'", "EXPTIME = 300"}, "2024-03-02", "09:27:30.000",
         true},
        {"the same start and exposure typed again", "2024-03-01", "20:00:00", false, "120", "2024-03-01",
         "20:05:00", {"DATE-OBS= '2024-03-01T20:00:00' / UT", "EXPTIME =                120.0"}, "2024-03-01",
         "20:05:00", false},
        {"lines as listed", "2024-03-01", "20:00:00", false, "120", "2024-03-01", "20:05:00", {}, "2024-03-01",
         "20:05:00", false},
        {"a new OBJECT only", "2024-03-01", "20:00:00", false, "120", "2024-03-01", "20:05:00",
         {"OBJECT  = 'M 42'"}, "2024-03-01", "20:05:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs on a plain record and on a document, so both write-back overloads are
        // held to the same midpoint rules.
        for (bool asDocument : {false, true}) {
            CCDImageRecord s = r;
            mdiDoc* d = asDocument ? &newDoc() : nullptr;
            auto fill = [&](auto& t) {
                t.ImageDate = QString::fromLatin1(c.date);
                t.ImageTime = QString::fromLatin1(c.time);
                t.FITSDate = QString::fromLatin1(c.date);
                // When the time is the file's own, FITSTime is left empty and only ImageTime holds
                // it.
                t.FITSTime = c.fileTime ? QString() : QString::fromLatin1(c.time);
                t.FileTimeSet = c.fileTime;
                t.FITSExposure = QString::fromLatin1(c.exposure);
                t.Exposure = QString::fromLatin1(c.exposure).toFloat();
                t.ImageDateMidpoint = QString::fromLatin1(c.midDate);
                t.ImageTimeMidpoint = QString::fromLatin1(c.midTime);
            };
            QStringList lines;
            if (d) {
                fill(*d);
                lines = FITSUserLines(*d);
            } else {
                fill(s);
                lines = FITSUserLines(s);
            }
            for (const QString& t : c.typed) {
                // A typed line replaces the listed line with the same keyword, or is appended when
                // none is listed.
                const qsizetype at = keywords(lines).indexOf(t.left(8).trimmed());
                if (at >= 0) lines[at] = card80(t);
                else lines << card80(t);
            }
            auto check = [&](const auto& t) {
                EXPECT_EQ(t.ImageDateMidpoint.toString().toStdString(), c.wantDate) << asDocument;
                EXPECT_EQ(t.ImageTimeMidpoint.toString().toStdString(), c.wantTime) << asDocument;
                EXPECT_EQ(t.FileTimeSet, c.wantFileTime) << asDocument;
            };
            if (d) {
                WriteFITSUserLines(*d, lines);
                check(*d);
            } else {
                WriteFITSUserLines(s, lines);
                check(s);
            }
        }
    }
}

}  // namespace
