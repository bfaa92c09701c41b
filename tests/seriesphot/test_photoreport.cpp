// The reports of the multi-image photometry tool: the header of a run, the
// column headers and the image lines of the differential, extra-decimals,
// ensemble and raw aperture formats, against texts written out by hand.
#include <QLocale>

#include "seriesfixture.h"
#include "seriesphot/photoreport.h"
#include "settings/shellstate.h"

namespace {

using SeriesPhot::MultiImageRun;

// Report lines end in CRLF; Dashes is the 67-dash rule that starts each column-header block.
const QString CRLF = QStringLiteral("\r\n");
const QString Dashes = QString(67, '-') + CRLF;

// Builds a usable star whose signal-to-noise ratio is electrons / noise, so star(..., 2000, 100,
// ...) has ratio 20.
StarCandidate star(float x, float y, float mag, float electrons, float noise, float net) {
    StarCandidate c;
    c.X = x;
    c.Y = y;
    c.Mag = mag;
    c.Electrons = electrons;
    c.Noise = noise;
    c.NetADU = net;
    c.Okay = true;
    return c;
}

class PhotoReportTest : public SeriesTest {
protected:
    // The run of the header: folder "/data/m42", 5 files, radii 6/9/15, the
    // boxes as typed, V, C1 and C2 measured on the first image, and a window
    // showing image 7 at mid-exposure 2005-03-10 22:15:30 in zone UT+5.
    void SetUp() override {
        // The C locale keeps decimal points in the expected texts; TearDown restores it because
        // one test switches to German.
        SeriesTest::SetUp();
        QLocale::setDefault(QLocale::c());
        MultiImageRun& r = run();
        // The first entry is the folder and the rest are file names; image 7's line takes entry 7,
        // while the header reports FileCount, 5, not the seven names.
        r.FileList = {"/data/m42", "m42_001.fit", "m42_002.fit", "m42_003.fit", "m42_004.fit", "m42_005.fit",
                      "m42_006.fit", "m42_007.fit"};
        r.FileCount = 5;
        r.StarD = 6;
        r.inner = 9;
        r.outer = 15;
        // The header prints these typed texts as they stand ("25.00", "1.0"); the numeric fields
        // below are what the computations use.
        r.Texts.IntegrationTime = "60";
        r.Texts.Zconstant = "25.00";
        r.Texts.Gain = "1.0";
        r.Texts.ReadoutNoise = "10";
        r.Texts.DarkCurrent = "1";
        r.Gain = 1;
        r.DarkCurrent = 1;
        r.ReadoutNoise = 10;
        r.IntegrationTime = 60;
        r.FirstImageDate = "2005-03-10";
        // The trailing spaces reach the header unchanged.
        r.FirstImageTime = "22:15:30    ";
        r.FirstImageExposure = "60    ";
        r.TimeZoneHours = 5;
        r.StarCount = 3;
        // Extend(7) makes room for images 1 to 7, since image 7 is the one formatted below.
        r.StarData.Extend(7);
        // Rows 1, 2 and 3 are V, C1 and C2 and row 0 is the ensemble; the header prints them as
        // Var, C1, C2, Ens.
        StarCandidate v = star(123.456f, 78.9f, 14.253f, 2000, 100, 20000);
        v.StPix = 113;
        v.SkPix = 400;
        v.ADUmax = 5012.5f;
        v.SkyADU = 200.25f;
        v.Sig = 0.0123f;
        r.StarData(1, 1) = v;
        // An X wider than its 8-character column: the expected header shows 12345.680 and lets the
        // column grow.
        StarCandidate c1 = star(12345.678f, 40, 12.5f, 4000, 100, 30000);
        c1.Sig = 0.0456f;
        c1.ADUmax = 9000;
        c1.SkyADU = 199.5f;
        r.StarData(2, 1) = c1;
        r.StarData(3, 1) = star(50, 60.5f, 13, 4000, 100, 25000);
        StarCandidate e = star(0, 0, 11.75f, 8000, 100, 55000);
        e.Sig = 0.0101f;
        r.StarData(0, 1) = e;
        // The image's filter and mid-exposure date and time feed the header's Filter and First
        // Mid-exposure lines and the date and time cells of each image line.
        slot = create(itImageFrame, 8, 8);
        doc(slot).FITSFilter = "V";
        doc(slot).ImageDateMidpoint = QStringLiteral("2005-03-10");
        doc(slot).ImageTimeMidpoint = QStringLiteral("22:15:30");
        r.Doc = DocHandle::ofSlot(slot);
        // Image 7: V 14.0 (SNR 20), C1 12.766 (SNR 40), C2 13.0 (SNR 40), ensemble 12.5 (SNR 80).
        StarCandidate v7 = star(0, 0, 14.0f, 2000, 100, 20000);
        // Lines print only the first four letters, "Visu", right-aligned in a 5-character cell.
        v7.Filter = "Visual";
        v7.SkyADU = 200.25f;
        r.StarData(1, 7) = v7;
        r.StarData(2, 7) = star(0, 0, 12.766f, 4000, 100, 10000);
        r.StarData(3, 7) = star(0, 0, 13.0f, 4000, 100, 12000);
        // C1 and C2 of image 7 get aperture and annulus sums, which the raw aperture block prints
        // for C1.
        for (int s = 2; s <= 3; ++s) {
            StarCandidate& c = r.StarData(s, 7);
            c.StSum = 30000;
            c.StPix = 100;
            c.SkSum = 40000;
            c.SkPix = 200;
        }
        r.StarData(0, 7) = star(0, 0, 12.5f, 8000, 100, 22000);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        SeriesTest::TearDown();
    }
    static QStringList lines(const QString& text) { return text.split(CRLF); }

    int16_t slot = 0;
};

// CreateMainHeader replaces what dlog held, while the column-header functions append to it.
TEST_F(PhotoReportTest, HeaderWithSpaceSeparator) {
    run().Options.OutputData = SeriesPhot::ofDifferential;
    QString dlog = "discarded";
    SeriesPhot::CreateMainHeader(run(), dlog);
    // C2 has no Max_PV or sky value set, so both print 0.0; Integr takes IntegrationTime 60, and
    // the Ens row leaves its position and pixel cells blank.
    const QString want =
        CRLF + "Korvane Multiple-Image Photometry Tool" + CRLF + "   Differential Photometry Report" + CRLF +
        "   Korvane v. " + KOR::VersionNumber() + CRLF +
        "   Folder containing files:     /data/m42" + CRLF +
        "   Filename of first image:     m42_001.fit" + CRLF +
        "   Number of files selected:    5" + CRLF +
        "   Star aperture radius:        6" + CRLF +
        "   Sky annulus inner radius:    9" + CRLF +
        "   Sky annulus outer radius:    15" + CRLF +
        "   Star aperture pixels:        113" + CRLF +
        "   Sky annulus pixels:          400" + CRLF +
        "   Default integration time:    60" + CRLF +
        "   Zero point:                  25.00" + CRLF +
        "   Gain [e/ADU]:                1.0" + CRLF +
        "   Readout noise [e rms]:       10" + CRLF +
        "   Dark current [e/sec/pix]:    1" + CRLF +
        "   Time of observation:" + CRLF +
        "   Date, time, exposure from    FITS header" + CRLF +
        "   First Image Date:            2005-03-10" + CRLF +
        "   First Image Time:            22:15:30    " + CRLF +
        "   First Exposure Time:         60     seconds" + CRLF +
        "   Filter:                      V" + CRLF +
        "     Clock time zone:           5 hours" + CRLF +
        "     Offset (true-clock):       0 seconds" + CRLF +
        "     Heliocentric correction:   0 seconds" + CRLF +
        "     Julian Day (midexposure): ImageTime + (Exposure / 2)" + CRLF +
        "   First Mid-exposure Date:     2005-03-10" + CRLF +
        "   First Mid-exposure Time:     22:15:30" + CRLF +
        "Stars selected in the first image" + CRLF +
        "Star   Star_X   Star_Y   Integr     Max_PV    Sky_ADU   Star_ADU      Mag \u00B1Sigma" + CRLF +
        " Var  123.456   78.900   60.000     5012.5     200.25    20000.0   14.253 0.0123" + CRLF +
        "  C1 12345.680   40.000   60.000     9000.0      199.5    30000.0   12.500 0.0456" + CRLF +
        "  C2   50.000   60.500   60.000        0.0        0.0    25000.0   13.000 0.0000" + CRLF +
        " Ens                                                     55000.0   11.750 0.0101" + CRLF;
    EXPECT_EQ(dlog, want);
}

// With a tab separator each label keeps its padding and the tab follows it; with StarCount 2 the
// C2 row is left out.
TEST_F(PhotoReportTest, HeaderVariants) {
    MultiImageRun& r = run();
    r.ColSep = "\t";
    r.Options.OutputData = SeriesPhot::ofRawAperture;
    r.DateTimeFromFile = true;
    r.TimeZoneHours = -5;
    r.StarCount = 2;
    doc(slot).FITSFilter.clear();
    QString dlog;
    SeriesPhot::CreateMainHeader(r, dlog);
    const QStringList l = lines(dlog);
    EXPECT_EQ(l[2], "   Raw Aperture Photometry Report");
    EXPECT_EQ(l[3], "   Korvane v.\t" + KOR::VersionNumber());
    EXPECT_EQ(l[4], "   Folder containing files:    \t/data/m42");
    EXPECT_EQ(l[18], "   Date, time based on         \tFile timestamp");
    EXPECT_EQ(l[22], "   Filter:                     \tundefined");
    EXPECT_EQ(l[23], "     Clock time zone:          \t-5 hours");
    // In these variants the mid-exposure formula reads "ImageTime - (Exposure / 2)", where the
    // space-separated header read "+".
    EXPECT_EQ(l[26], "     Julian Day (midexposure): ImageTime - (Exposure / 2)");
    // One comparison star: Var, C1 and the ensemble of C1; the text ends with the last row.
    EXPECT_TRUE(l[31].startsWith(" Var\t 123.456\t"));
    EXPECT_TRUE(l[32].startsWith("  C1\t12345.680\t  40.000\t"));
    EXPECT_EQ(l[33], " Ens\t" + QString(8, ' ') + "\t" + QString(8, ' ') + "\t" + QString(8, ' ') + "\t" +
                         QString(10, ' ') + "\t" + QString(10, ' ') + "\t   55000.0\t  11.750\t0.0101");
    // Splitting on the final CRLF leaves an empty string as the last of the 35 entries, after the
    // Ens row at index 33.
    EXPECT_EQ(l.size(), 35);
    EXPECT_TRUE(dlog.endsWith("0.0101\r\n"));
}

TEST_F(PhotoReportTest, DifferentialHeadersAppend) {
    QString dlog = "head" + CRLF;
    SeriesPhot::CreateDifferentialHeader(run(), dlog);
    EXPECT_EQ(dlog, "head" + CRLF + Dashes +
                        "Seq_# YYYY-MM-DD HH:MM:SS.sss    Julian_Day   Integr  Filt   (V-C1) \u00B1Sigma  (C2-C1) "
                        "\u00B1Sigma  (V-Ens) \u00B1Sigma   Vsky_ADU File_Name" +
                        CRLF);
    dlog.clear();
    SeriesPhot::CreateDifferentialHeaderWithExtraDecimals(run(), dlog);
    // The extra-decimals header names its sky column Sky_ADU, not Vsky_ADU.
    EXPECT_TRUE(dlog.endsWith(" \u00B1Sigma    Sky_ADU File_Name\r\n"));
}

// Worked for image 7: V-C1 = 14.0 - 12.766 = 1.234 with sigma 1.0857 * sqrt(1/20^2 + 1/40^2) =
// 0.061; C2-C1 = 0.234 with 1.0857 * sqrt(2/40^2) = 0.038; V-Ens = 1.5 with 0.056. The Julian Day
// 2453440.63576 is 2453439.5 plus (22:15:30 + 5 zone hours) / 24.
TEST_F(PhotoReportTest, StandardDifferentialLine) {
    QString dlog = "replaced";
    SeriesPhot::FormatDifferentialPhotometry(run(), 7, dlog);
    EXPECT_EQ(dlog, "00007 2005-03-10 22:15:30     2453440.63576    60.00  Visu    1.234  0.061    0.234  0.038    "
                    "1.500  0.056     200.25 m42_007.fit" +
                        CRLF);
}

// This format computes magnitudes from net ADU: V-C1 = -2.5 log10(20000 / 10000) = -0.7526, and
// since the ensemble's NetADU is also 10000, V-Ens comes out the same.
TEST_F(PhotoReportTest, ExtraDecimalsLineRewritesTheEnsembleErrors) {
    MultiImageRun& r = run();
    r.StarCount = 2;  // the ensemble is C1 alone
    StarCandidate& c1 = r.StarData(2, 7);
    c1.StSum = 30000;
    c1.StPix = 100;
    c1.SkSum = 40000;
    c1.SkPix = 200;
    r.StarData(0, 7).NetADU = 10000;
    QString dlog;
    // The Julian Day here is reduced by 2400000 and printed with seven decimals: 53440.6357639.
    SeriesPhot::FormatDifferentialPhotometryWithExtraDecimals(r, 7, dlog);
    // Noise = sqrt((200 + 1 + 100 + 0.289^2) * 100 * 1.5 + 10000) = 234.867.
    const StarCandidate& e = r.StarData(0, 7);
    // The ensemble row takes C1's pixel counts, and its Electrons equals the NetADU of 10000 with
    // Gain 1; its V-Ens sigma is 1.0857 * sqrt(1/20^2 + 1/(10000 / 234.867)^2) = 0.0600.
    EXPECT_EQ(e.StPix, 100);
    EXPECT_EQ(e.SkPix, 200);
    EXPECT_FLOAT_EQ(e.Electrons, 10000);
    EXPECT_NEAR(e.Noise, 234.867, 0.001);
    // One comparison star: the C2-C1 cells are blank.
    EXPECT_EQ(dlog, "00007 2005-03-10 22:15:30     53440.6357639    60.00  Visu  -0.7526 0.0607 " + QString(8, ' ') +
                        " " + QString(6, ' ') + "  -0.7526 0.0600     200.25 m42_007.fit" + CRLF);
}

// With the midpoint date and time empty, the Julian Day is zero: the standard line prints
// 0000000.00000, and the extra-decimals line, which subtracts 2400000, prints -2400000.0000000.
TEST_F(PhotoReportTest, ImageCellEdgeCases) {
    MultiImageRun& r = run();
    r.StarData(1, 7).Filter.clear();
    doc(slot).ImageDateMidpoint = QString();
    doc(slot).ImageTimeMidpoint = QString();
    QString dlog;
    SeriesPhot::FormatDifferentialPhotometry(r, 7, dlog);
    // Date and time blank in their 10 and 12 characters, the filter in 5.
    const QString blankTimes = "00007" + QString(1 + 10 + 1 + 12 + 1, ' ');
    EXPECT_TRUE(dlog.startsWith(blankTimes + "0000000.00000    60.00" + QString(7, ' ') + "   1.234"));
    SeriesPhot::FormatDifferentialPhotometryWithExtraDecimals(r, 7, dlog);
    EXPECT_TRUE(dlog.startsWith(blankTimes + "-2400000.0000000    60.00" + QString(7, ' ')));
}

// When an image's ensemble row is not usable, all three difference cells read Skipped, although V,
// C1 and C2 are usable; the sky value and file name are still written.
TEST_F(PhotoReportTest, LostStarGivesSkippedCells) {
    MultiImageRun& r = run();
    r.StarData(0, 7).Okay = false;
    QString dlog;
    SeriesPhot::FormatDifferentialPhotometry(r, 7, dlog);
    EXPECT_EQ(dlog, "00007 2005-03-10 22:15:30     2453440.63576    60.00  Visu         Skipped         Skipped    "
                    "     Skipped     200.25 m42_007.fit" +
                        CRLF);
    // The ensemble format marks the same three cells as Skipped.
    SeriesPhot::FormatEnsemblePhotometry(r, 7, dlog);
    EXPECT_EQ(dlog.count("        Skipped "), 3);
}

// A zero in the first star's electrons or noise makes PairSigma throw KorError 11 rather than
// return a value; ADD_FAILURE catches the case where nothing is thrown.
TEST_F(PhotoReportTest, PairSigmaAndItsZeroes) {
    // 1.0857 * sqrt(1 / 20^2 + 1 / 40^2) = 0.06069247
    EXPECT_NEAR(SeriesPhot::PairSigma(star(0, 0, 0, 2000, 100, 0), star(0, 0, 0, 4000, 100, 0)), 0.06069247, 1e-7);
    for (const auto& [electrons, noise] : {std::pair{0.0f, 100.0f}, std::pair{2000.0f, 0.0f}}) {
        try {
            SeriesPhot::PairSigma(star(0, 0, 0, electrons, noise, 0), star(0, 0, 0, 4000, 100, 0));
            ADD_FAILURE() << electrons << " " << noise;
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 11);
        }
    }
}

// A comma-decimal locale changes the numbers only with the tab separator; with the comma separator
// the same numbers are written with points, and each cell keeps its width with the comma in place
// of the space.
TEST_F(PhotoReportTest, CommaSeparatorWritesPoints) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MultiImageRun& r = run();
    r.ColSep = "\t";
    QString dlog;
    SeriesPhot::FormatDifferentialPhotometry(r, 7, dlog);
    EXPECT_TRUE(dlog.contains("\t2453440,63576\t   60,00\t")) << dlog.toStdString();
    EXPECT_TRUE(dlog.contains("\t   1,234\t 0,061\t"));
    r.ColSep = ",";
    SeriesPhot::FormatDifferentialPhotometry(r, 7, dlog);
    EXPECT_EQ(dlog, "00007,2005-03-10,22:15:30    ,2453440.63576,   60.00, Visu,   1.234, 0.061,   0.234, 0.038,   "
                    "1.500, 0.056,    200.25,m42_007.fit" +
                        CRLF);
    // The header prints a fractional radius as 6.5, where a whole radius earlier printed as "6".
    r.StarD = 6.5f;
    SeriesPhot::CreateMainHeader(r, dlog);
    EXPECT_TRUE(dlog.contains("   Star aperture radius:       ,6.5\r\n"));
}

// The ensemble format prints each star's own magnitude with its Sig instead of differences.
TEST_F(PhotoReportTest, EnsembleHeaderAndLine) {
    MultiImageRun& r = run();
    QString dlog;
    SeriesPhot::CreateEnsembleHeader(r, dlog);
    EXPECT_EQ(dlog, Dashes +
                        "Seq_# YYYY-MM-DD HH:MM:SS.sss    Julian_Day   Integr  Filt    V_Mag \u00B1Sigma       C1 "
                        "\u00B1Sigma       C2 \u00B1Sigma    Sky_ADU File_Name" +
                        CRLF);
    r.StarData(1, 7).Sig = 0.0543f;
    r.StarData(2, 7).Sig = 0.0271f;
    r.StarData(3, 7).Sig = 0.03f;
    SeriesPhot::FormatEnsemblePhotometry(r, 7, dlog);
    EXPECT_EQ(dlog, "00007 2005-03-10 22:15:30     2453440.63576    60.00  Visu   14.000 0.0543   12.766 0.0271   "
                    "13.000 0.0300     200.25 m42_007.fit" +
                        CRLF);
    // A star of a usable image that is not usable itself (not reached by a run).
    r.StarData(3, 7).Okay = false;
    // An unusable star on a usable image prints 0.000, with the ± sign inside its sigma cell.
    SeriesPhot::FormatEnsemblePhotometry(r, 7, dlog);
    EXPECT_TRUE(dlog.contains("   0.000 \u00B10.000     200.25")) << dlog.toStdString();
}

// The raw aperture header is two column-header lines and a blank line.
TEST_F(PhotoReportTest, RawApertureHeaderAndBlock) {
    MultiImageRun& r = run();
    r.StarCount = 2;
    QString dlog;
    SeriesPhot::CreateRawAperturePhotometry(r, dlog);
    EXPECT_EQ(dlog, Dashes + "Seq_# YYYY-MM-DD HH:MM:SS.sss    Julian_Day  Filt File_Name" + CRLF +
                        "Seq_# Comp   Star_X   Star_Y   Integr    ADU_Max    Aper_PV Aper_Px    Ann_ADU Ann_Px" + CRLF +
                        CRLF);
    StarCandidate& v = r.StarData(1, 7);
    v.X = 101.25f;
    v.Y = 7;
    v.ADUmax = 4100;
    v.StSum = 35000;
    v.StPix = 113;
    v.SkSum = 80100;
    v.SkPix = 400;
    r.StarData(0, 7).Okay = false;  // raw lines ignore usability
    // Worked: the image line comes first, then Var and C1 rows for StarCount 2, then a blank line;
    // C1's Aper_PV 30000 and Ann_ADU 40000 are the StSum and SkSum from SetUp, and Integr is
    // IntegrationTime 60.
    SeriesPhot::FormatRawAperturePhotometry(r, 7, dlog);
    EXPECT_EQ(dlog, "00007 2005-03-10 22:15:30     2453440.63576  Visu m42_007.fit" + CRLF +
                        "00007  Var  101.250    7.000   60.000     4100.0    35000.0    113    80100.0    400" + CRLF +
                        "00007   C1    0.000    0.000   60.000        0.0    30000.0    100    40000.0    200" + CRLF +
                        CRLF);
}

}  // namespace
