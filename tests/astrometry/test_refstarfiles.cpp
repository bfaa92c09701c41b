// The reference-star file readers on files written by the tests: ".gsc",
// ".ref", ".bin", ".dat1" and USNO extracts, their centres and failures.
#include <gtest/gtest.h>

#include "astrometry/astrotool.h"
#include "astrometry/catalogues/refstarfiles.h"
#include "errorof.h"
#include "overlayfixture.h"
#include "refstarfixture.h"

using namespace Astrometry;
using refstars::put;

namespace {

// The fixture pairs an AstroTool with a folder of files the tests write; refEnabled records each
// call to the tool's EnableSelectAsReference hook, in order.
class RefStarTest : public DocTest {
protected:
    void SetUp() override {
        documentApp();
        DocTest::SetUp();
        tool.EnableSelectAsReference = [this](bool on) { refEnabled.push_back(on); };
    }
    OverlayStarList& list() { return tool.overlay.List; }
    // A list that a reader must replace (or keep).
    void earlier() {
        // earlier() leaves centre RA 5 and two stars (hstars 2); tests check these values to tell
        // whether a reader replaced the list or left it alone.
        list().Dimension(0);
        list().OverlayRA[0] = 5;
        list().Add(5, 5, 500);
        list().Add(5.1, 5, 600);
    }
    static QByteArray gsc(const std::vector<QString>& lines, const char* end = "\r\n") {
        // The header comes first, and every line uses the same terminator, so one test can compare
        // CRLF, LF and CR files.
        QByteArray text = AstroOverlay::GSCHeader().toLatin1() + end;
        for (const QString& l : lines) text += l.toLatin1() + end;
        return text;
    }

    refstars::Folder files;
    AstroTool tool;
    std::vector<bool> refEnabled;
};

TEST_F(RefStarTest, EmptyPathChangesNothing) {
    earlier();
    const OverlayStarList before = list();
    // Each loader returns at once on an empty path: the list, the dialogs and the reference hook
    // are all untouched.
    tool.LoadHSTRefStars({});
    tool.LoadGSCStars({});
    tool.LoadDAT1Stars({});
    tool.LoadBinStars({});
    tool.LoadHTMLStars2({});
    EXPECT_EQ(list().OverlayRA, before.OverlayRA);
    EXPECT_EQ(list().hstars, 2);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_TRUE(refEnabled.empty());
}

// ---- ".gsc" -----------------------------------------------------------------

TEST_F(RefStarTest, GscReadsBackWhatSaveOverlayWrites) {
    // The stars include one near 24 h and one near the pole, so both wrap edges go through a save
    // and reload.
    const std::vector<std::tuple<double, double, int16_t>> stars{
        {10.01234, 30.12345, 1234}, {0.5, -45.25, 987}, {23.99, 89.5, 1500}};
    list().Dimension(0);
    for (auto [ra, dec, mag] : stars) list().Add(ra, dec, mag);
    const QString path = files.write("overlay.gsc", {});
    // The scripted save dialog returns this path, and the Yes answers the question about replacing
    // the file that already exists.
    ui.saves.push_back({path, 1});
    ui.answers.push_back(Ui::Yes);  // replace the empty file
    tool.overlay.SaveOverlay();
    earlier();
    tool.LoadGSCStars(path);
    ASSERT_EQ(list().hstars, 3);
    for (size_t i = 1; i <= 3; ++i) {
        auto [ra, dec, mag] = stars[i - 1];
        // 0.01 s of time is 0.01/3600 h, and 0.1″ is 0.1/3600 degree, which is the precision the
        // GSC line keeps.
        EXPECT_NEAR(list().OverlayRA[i], ra, 0.01 / 3600) << i;  // 0.01 s
        EXPECT_NEAR(list().OverlayDec[i], dec, 0.1 / 3600) << i;  // 0.1″
        EXPECT_EQ(list().OverlayMag[i], mag) << i;
        EXPECT_EQ(list().OverlayPMRA[i], 0);
    }
    // The centre projects to the origin, while a star away from it gets a non-zero X, showing the
    // reader projected the stars.
    EXPECT_EQ(list().OverlayX[0], 0);
    EXPECT_NE(list().OverlayX[1], 0);
}

TEST_F(RefStarTest, GscMagnitudeColumnsAndLineEnds) {
    QString line = AstroOverlay::GSCLine(12, 10, 0);
    // The line keeps its first 29 characters and takes "12.125" as its magnitude; 12.125 × 100 is
    // 1212.5, which rounds to the even 1212.
    line = line.left(29) + "12.125";  // columns 30-35: a tie, to even
    const QString other = AstroOverlay::GSCLine(12.1, 10.5, 987);
    tool.LoadGSCStars(files.write("crlf.gsc", gsc({line, other})));
    ASSERT_EQ(list().hstars, 2);
    EXPECT_EQ(list().OverlayMag[1], 1212);
    const OverlayStarList crlf = list();
    // Files with LF-only and CR-only line ends must give exactly the list that the CRLF file gave.
    for (const char* end : {"\n", "\r"}) {
        tool.LoadGSCStars(files.write("other.gsc", gsc({line, other}, end)));
        ASSERT_EQ(list().hstars, 2) << int(end[0]);
        EXPECT_EQ(list().OverlayRA, crlf.OverlayRA);
        EXPECT_EQ(list().OverlayDec, crlf.OverlayDec);
        EXPECT_EQ(list().OverlayMag, crlf.OverlayMag);
        EXPECT_EQ(list().OverlayX, crlf.OverlayX);
    }
}

TEST_F(RefStarTest, GscHeaderAloneIsAnEmptyDivision) {
    earlier();
    // With only a header there are no stars, so the centre's mean divides by zero and raises error
    // 6; the earlier stars are gone by then, leaving hstars 0.
    EXPECT_EQ(errorOf([&] { tool.LoadGSCStars(files.write("empty.gsc", gsc({}))); }), 6);
    EXPECT_EQ(list().hstars, 0);
    // A missing file changes nothing.
    earlier();
    // A path that does not exist raises error 53 before the list is touched, so the two earlier
    // stars remain.
    EXPECT_EQ(errorOf([&] { tool.LoadGSCStars(files.write("x", {}) + ".missing"); }), 53);
    EXPECT_EQ(list().hstars, 2);
}

TEST_F(RefStarTest, UnwrappedMeanFollowsTheFirstStar) {
    struct Case {
        double first, second, centre;
    };
    // The second RA is moved by 24 h onto the first star's side before averaging: 23.9 and 0.1
    // become 23.9 and 24.1, mean 24.0; 0.1 and 23.9 become 0.1 and -0.1, mean 0.0; 10 and 12 need
    // no move, mean 11.
    for (const Case& c : {Case{23.9, 0.1, 24.0}, Case{0.1, 23.9, 0.0}, Case{10, 12, 11}}) {
        tool.LoadGSCStars(files.write("wrap.gsc", gsc({AstroOverlay::GSCLine(c.first, 0, 1000),
                                                         AstroOverlay::GSCLine(c.second, 0, 1000)})));
        EXPECT_NEAR(list().OverlayRA[0], c.centre, 1e-9) << c.first;
        EXPECT_EQ(list().OverlayRA[1], c.first);  // the stored value is not moved
    }
}

// ---- ".ref" -----------------------------------------------------------------

TEST_F(RefStarTest, RefStarLinesAndTheRest) {
    // put writes each field starting at the given column: the number at 1, a separator at 6, RA at
    // 7, Dec at 19 and magnitude at 37.
    auto row = [](const char* num, char sep, const char* ra, const char* dec, const char* mag) {
        QByteArray r;
        put(r, 1, num);
        put(r, 6, QByteArray(1, sep));
        put(r, 7, ra);
        put(r, 19, dec);
        put(r, 37, mag);
        return r;
    };
    // A title line and a dash rule come before the rows; only the rows with '|' or ' ' at column 6
    // become stars, so the 'x' row is passed over and hstars is 2.
    const QByteArray text = QByteArray("Hubble GSC reference stars\r\n") + QByteArray(60, '-') + "\r\n" +
                            row("  123", '|', "12 34 56.78", "+12 34 56.7", "12.34") + "\r\n" +
                            row("    7", ' ', "01 00 00.00", "-05 30 00.0", " 9.87") + "\r\n" +
                            row("    8", 'x', "02 00 00.00", "+00 00 00.0", "10.00") + "\r\n";
    earlier();
    tool.LoadHSTRefStars(files.write("stars.ref", text));
    ASSERT_EQ(list().hstars, 2);
    EXPECT_NEAR(list().OverlayRA[1], 12 + 34 / 60.0 + 56.78 / 3600, 1e-8);
    EXPECT_NEAR(list().OverlayDec[1], 12 + 34 / 60.0 + 56.7 / 3600, 1e-8);
    EXPECT_EQ(list().OverlayMag[1], 1234);
    EXPECT_NEAR(list().OverlayDec[2], -5.5, 1e-12);
    EXPECT_EQ(list().OverlayMag[2], 987);
    // The centre is the mean of the two RAs, 12h34m56.78s and 1 h.
    EXPECT_NEAR(list().OverlayRA[0], (12 + 34 / 60.0 + 56.78 / 3600 + 1) / 2, 1e-8);

    earlier();
    // A title and a rule with no rows give no stars, so the mean raises error 6 and the list is
    // left empty.
    EXPECT_EQ(errorOf([&] { tool.LoadHSTRefStars(files.write("none.ref", "Title only\r\n-----\r\n")); }), 6);
    EXPECT_EQ(list().hstars, 0);
}

// ---- ".bin" -----------------------------------------------------------------

TEST_F(RefStarTest, BinMagnitudeFieldsAndLimit) {
    using refstars::binStar;
    tool.overlay.Field.MagLimit = 7890;
    // Judging by these results, only the last three digits of the magnitude field count, times
    // ten: 123456789 gives 789, or 7890, exactly the limit, and 12 gives 120.
    tool.LoadBinStars(files.write("mags.bin", binStar(23.9, 10, 123456789) + binStar(0.1, 20, 12) +
                                                   binStar(1, 30, -5) + QByteArray("\x01\x02\x03", 3)));
    ASSERT_EQ(list().hstars, 2);  // the negative magnitude and the short tail are passed over
    EXPECT_EQ(list().OverlayMag[1], 7890);
    EXPECT_EQ(list().OverlayMag[2], 120);
    EXPECT_NEAR(list().OverlayRA[1], 23.9, 1e-9);
    EXPECT_NEAR(list().OverlayDec[2], 20, 1e-9);
    // The plain mean, without the 24-hour rule.
    EXPECT_NEAR(list().OverlayRA[0], 12.0, 1e-9);
    EXPECT_NEAR(list().OverlayDec[0], 15.0, 1e-9);

    tool.overlay.Field.MagLimit = 1500;
    // 7000150 gives 1500, which equals the limit and is kept; 151 gives 1510, above 1500, and is
    // dropped.
    tool.LoadBinStars(files.write("limit.bin", binStar(5, 0, 7000150) + binStar(6, 0, 151)));
    ASSERT_EQ(list().hstars, 1);
    EXPECT_EQ(list().OverlayMag[1], 1500);
    // A load that succeeds does not call the reference hook.
    EXPECT_TRUE(refEnabled.empty());

    earlier();
    tool.overlay.Field.MagLimit = 100;
    // The only star gives 1510, above the limit of 100, so no star is left and the mean raises
    // error 6.
    EXPECT_EQ(errorOf([&] { tool.LoadBinStars(files.write("faint.bin", binStar(5, 0, 151))); }), 6);
    EXPECT_EQ(list().hstars, 0);
}

TEST_F(RefStarTest, BinStopsWithAMessage) {
    using refstars::binStar;
    tool.overlay.Field.MagLimit = 2500;
    QByteArray many;
    // Exactly kMaxBinStars stars fit without a message; the 1e-6 h steps keep their RAs apart.
    for (int i = 0; i < kMaxBinStars; ++i) many += binStar(1 + i * 1e-6, 10, 100);
    tool.LoadBinStars(files.write("full.bin", many));
    EXPECT_EQ(list().hstars, kMaxBinStars);
    EXPECT_TRUE(ui.calls.empty());

    struct Case {
        QByteArray extra;
        const char* text;
    };
    for (const Case& c : {Case{binStar(2, 10, 100), "Too many stars"},
                          Case{refstars::binRecord(-1, 0, 100), "Negative value of RA encountered in database"}}) {
        ui.calls.clear();
        refEnabled.clear();
        // The too-many case adds its star after the full list; the negative-RA case is that single
        // record on its own.
        const QByteArray bytes = QByteArray(c.text[0] == 'T' ? many : QByteArray()) + c.extra;
        tool.LoadBinStars(files.write("stop.bin", bytes));
        EXPECT_EQ(list().hstars, 0);
        EXPECT_EQ(boxes(), std::vector<QString>{QString("KOR for Windows|") + c.text});
        EXPECT_EQ(refEnabled, std::vector<bool>{false});
    }
}

// ---- ".dat1" ----------------------------------------------------------------

TEST_F(RefStarTest, Dat1RecordsAndTheCentre) {
    using refstars::dat1Record;
    // The 123-byte header is skipped; the 60 trailing spaces are shorter than a record, so they
    // add no star; "12.3" becomes 1230.
    const QByteArray bytes = QByteArray(123, 'H') + dat1Record("10 00 00.000", "+20 00 00.00", "12.3") +
                             dat1Record("12 00 00.000", "+00 00 00.00", " 9.9") +
                             dat1Record("11 00 00.000", "+40 00 00.00", "10.0") + QByteArray(60, ' ');
    tool.LoadDAT1Stars(files.write("stars.dat1", bytes));
    ASSERT_EQ(list().hstars, 3);  // the incomplete last record is no star
    EXPECT_EQ(list().OverlayMag, (std::vector<int16_t>{0, 1230, 990, 1000}));
    EXPECT_NEAR(list().OverlayRA[2], 12, 1e-12);
    EXPECT_EQ(list().OverlayDec[2], 0);
    // The star at declination 0 stays out of the sums but in the divisor.
    EXPECT_NEAR(list().OverlayRA[0], (10 + 11) / 3.0, 1e-12);
    EXPECT_NEAR(list().OverlayDec[0], (20 + 40) / 3.0, 1e-12);

    // 150 bytes of header hold no whole record, so the mean raises error 6.
    EXPECT_EQ(errorOf([&] { tool.LoadDAT1Stars(files.write("head.dat1", QByteArray(150, 'H'))); }), 6);
    EXPECT_EQ(list().hstars, 0);
}

// ---- USNO extracts ------------------------------------------------------------

QByteArray card(const QByteArray& text) {
    // Each header card is padded or cut to 80 characters and ended with a newline.
    QByteArray c = text.leftJustified(80, ' ', true);
    return c + '\n';
}

// block is the length of one star record including its newline, magFirst is the column its
// magnitude starts at, and declared is the NOBJECTS count, which may differ from the number of
// stars written.
struct Extract {
    QByteArray catalogue = "USNOB";
    int block = 403, magFirst = 129;
    int declared = 2;
    int stars = 2;

    QByteArray star(const QByteArray& ra, const QByteArray& dec, const QByteArray& mag) const {
        QByteArray b = refstars::blank(block - 1);
        put(b, 14, ra);
        put(b, 28, dec);
        put(b, magFirst, mag);
        return b + '\n';
    }
    QByteArray bytes() const {
        QByteArray f = card("SIMPLE  =                    T");
        f += card("CATALOG = '" + catalogue + "'");
        f += card("RA      =  10.5");
        f += card("DEC     = -20.25");
        f += card("NOBJECTS= " + QByteArray::number(declared));
        f += card("END");
        // The two blank records after END are skipped by the reader and never become stars.
        f += star("", "", "") + star("", "", "");  // passed over
        const QByteArray mags[] = {"12.34", " 9.87", "15.00"};
        for (int i = 0; i < stars; ++i)
            f += star("10 30 " + QByteArray::number(10 + i) + ".500", "-20 15 30.00", mags[i % 3]);
        return f;
    }
};

TEST_F(RefStarTest, ExtractLayoutsByCatalogueName) {
    // The CATALOG card chooses the record length and the magnitude column: 132/65, 144/57 or
    // 403/129.
    for (const Extract& e : {Extract{"ACT", 132, 65}, Extract{"USNOA2", 144, 57}, Extract{"USNOB", 403, 129}}) {
        SCOPED_TRACE(e.catalogue.constData());
        earlier();
        tool.LoadHTMLStars2(files.write("field.txt", e.bytes()));
        EXPECT_TRUE(ui.calls.empty());
        ASSERT_EQ(list().hstars, 2);
        EXPECT_EQ(list().OverlayRA.size(), 3u);
        // The centre comes from the header's RA and DEC cards, not from the stars.
        EXPECT_EQ(list().OverlayRA[0], 10.5);
        EXPECT_EQ(list().OverlayDec[0], -20.25);
        // The second star is 10h30m11.5s, which is 10.5 + 11.5/3600 h.
        EXPECT_NEAR(list().OverlayRA[2], 10.5 + 11.5 / 3600, 1e-9);
        EXPECT_NEAR(list().OverlayDec[1], -(20 + 15 / 60.0 + 30 / 3600.0), 1e-12);
        EXPECT_EQ(list().OverlayMag[1], 1234);
        EXPECT_EQ(list().OverlayMag[2], 987);
    }
}

TEST_F(RefStarTest, ExtractFailures) {
    struct Case {
        const char* name;
        Extract e;
        QByteArray tail;
        const char* message;  // "" for none
    };
    Extract oneMore;
    oneMore.stars = 3;
    Extract none;
    none.stars = 0;
    Extract huge;
    huge.declared = 1000000000;
    huge.stars = 0;
    // Three stars against two declared, two declared with none written, a count of 1e9, and a
    // record cut after "10 30": each ends with no stars, and only the first, third and fourth show
    // a message.
    for (const Case& c : {Case{"one more", oneMore, {}, "Error number 9 occurred.Subscript out of range"},
                          Case{"none", none, {}, ""},
                          Case{"declared beyond the file", huge, {}, "Error number 7 occurred.Out of memory"},
                          Case{"cut short", Extract{}, "10 30", "Error number 62 occurred.Input past end of file"}}) {
        SCOPED_TRACE(c.name);
        ui.calls.clear();
        earlier();
        tool.LoadHTMLStars2(files.write("field.txt", c.e.bytes() + c.tail));
        EXPECT_EQ(list().hstars, 0);
        // Even on failure the centre from the header is already set, so the arrays hold just that
        // entry, with RA 10.5.
        EXPECT_EQ(list().OverlayRA.size(), 1u);
        EXPECT_EQ(list().OverlayRA[0], 10.5);
        if (*c.message) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, c.message);
            EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
            EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        } else {
            EXPECT_TRUE(ui.calls.empty());
        }
    }

    // An unknown catalogue changes nothing.
    ui.calls.clear();
    earlier();
    Extract unknown;
    unknown.catalogue = "GSC";
    // A catalogue name the reader does not know shows one box with an empty title and leaves the
    // earlier list as it was, with centre 5.
    tool.LoadHTMLStars2(files.write("field.txt", unknown.bytes()));
    EXPECT_EQ(list().hstars, 2);
    EXPECT_EQ(list().OverlayRA[0], 5);
    EXPECT_EQ(boxes(), std::vector<QString>{"|Unrecognized file format"});
}

}  // namespace
