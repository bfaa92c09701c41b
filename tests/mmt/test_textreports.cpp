// The tool's own text reports (standard magnitudes, instrumental magnitudes,
// raw star measurements, data dump) on the fixture store: whole texts against
// hand-written files in tests/data/mmt, and the cases that change single
// lines or cells against hand-computed values.
#include <gtest/gtest.h>

#include <functional>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmtfixture.h"

namespace {

using mmtfix::CRLF;
using mmtfix::NotComputed;

// The fixture store with six images: the fifth in R (not in the filter
// list), the sixth bad; C3 not computed on image 1, C2 saturated (bad, its
// values kept) on image 2, and C2 so far south that it never rises.
void FilesStore(clsPhotometry& p) {
    // FillStore is asked for room for six images, and the two extra slots are then filled here by
    // zero-based index, so 4 and 5 are the fifth and sixth images. The last argument of AddAnImage
    // marks the image bad: false here for the R image, true for the next one.
    mmtfix::FillStore(p, 6);
    p.AddAnImage(4, "img5.fits", 10, "R", mmtfix::ImageJD(4), false);
    p.AddAnImage(5, "img6.fits", 10, "V", mmtfix::ImageJD(5), true);
    // Star indices run 0 for the target VAR and 1 to 3 for C1 to C3, so star 3 here and star 2 in
    // the next two lines are C3 and C2.
    NotComputed(p, 1, 3);
    p.mMeasGood(2, 2) = false;
    p.mStarDEC[2] = -80;
}

// Every report line ends in CRLF, so the split leaves an empty string after the last line; After
// drops it.
QStringList Lines(const QString& report) { return report.split(CRLF); }

// The lines after the one that starts with `start`, up to the final empty line.
QStringList After(const QString& report, const QString& start) {
    // If no line starts with `start`, the first loop empties the list and an empty list comes
    // back.
    QStringList lines = Lines(report);
    while (!lines.isEmpty() && !lines.front().startsWith(start)) lines.pop_front();
    // Drops the matching heading line itself, so the result begins with the first data row.
    if (!lines.isEmpty()) lines.pop_front();
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}

// Each test gets a fresh store filled by FillStore with its default size. clock is declared before
// p, so it is built before the store and destroyed after it.
class TextReports : public ::testing::Test {
protected:
    void SetUp() override {
        mmtfix::App();
        mmtfix::FillStore(p);
    }
    QString Standard(bool standard = true, bool complete = true, const QString& delim = ";") {
        // Arguments after `standard` and `complete`: heliocentric dates (off here), the precision
        // code 3, and the delimiter.
        return p.ReportPhotometryInTextFormat(standard, complete, false, 3, delim);
    }
    QStringList StandardLines(bool standard = true, bool complete = true) {
        // Data rows follow the "Seq_#" heading line.
        return After(Standard(standard, complete), "Seq_#");
    }
    mmtfix::FixedClock clock;
    clsPhotometry p;
};

}  // namespace

// Each report is built twice. The second text must equal the first, so building a report must not
// change what a later report prints.
TEST_F(TextReports, WholeReportsMatchTheHandWrittenFiles) {
    FilesStore(p);
    struct Case {
        const char* file;
        std::function<QString(clsPhotometry&)> report;
    };
    const Case cases[] = {
        {"text_std_complete.txt", [](clsPhotometry& s) { return s.ReportPhotometryInTextFormat(true, true, true, 3, ";"); }},
        {"text_std_short.txt", [](clsPhotometry& s) { return s.ReportPhotometryInTextFormat(false, false, false, 4, "\t"); }},
        {"text_inst_image_each.txt", [](clsPhotometry& s) { return s.ReportRawInstrumentalMagnitudes(true, false, true, true, ";"); }},
        {"text_inst_image_whole.txt", [](clsPhotometry& s) { return s.ReportRawInstrumentalMagnitudes(true, true, false, false, "\t"); }},
        {"text_inst_star_whole.txt", [](clsPhotometry& s) { return s.ReportRawInstrumentalMagnitudes(false, false, false, false, ";"); }},
        {"text_inst_star_each.txt", [](clsPhotometry& s) { return s.ReportRawInstrumentalMagnitudes(false, true, true, true, ","); }},
        {"text_raw.txt", [](clsPhotometry& s) { return s.ReportRawStarMeasurements(3, ";"); }},
        {"text_dump_semicolon.txt", [](clsPhotometry& s) { return s.ReportInputValues(";"); }},
        {"text_dump_comma.txt", [](clsPhotometry& s) { return s.ReportInputValues(","); }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the expected file's name into any failure message from this pass.
        SCOPED_TRACE(c.file);
        const QString r = c.report(p);
        mmtfix::ExpectSameLines(r, mmtfix::Expected(QString::fromLatin1(c.file)));
        EXPECT_EQ(c.report(p), r);
    }
}

TEST_F(TextReports, StandardRejectedImagesAndOptions) {
    // Replaces the fourth image with a bad one in R. R has no catalogue magnitudes, so its row
    // carries both notes.
    p.AddAnImage(3, "img4.fits", 10, "R", mmtfix::ImageJD(3), true);
    const QStringList lines = StandardLines();
    // One row per image of the fixture store.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], "00004; img4.fits ; has been classified as Bad ; Standard magnitudes for R not found in *.STAR data file.");
    // The third line of every standard report spells out the chosen options.
    EXPECT_EQ(Lines(p.ReportPhotometryInTextFormat(true, true, true, 3, ";"))[2],
              "Options: Standard/Complete/Heliocentric/Three decimals/Delimiter=;");
    // Extra precision: four decimals, six in dates.
    const QString extra = p.ReportPhotometryInTextFormat(true, false, false, 4, ";");
    // Precision code 4 is labelled "Five decimals". The row shows four decimals for the magnitude
    // (10.2000) and sigma (0.0170), and six for the date.
    EXPECT_EQ(Lines(extra)[2], "Options: Standard/Short/Geocentric/Five decimals/Delimiter=;");
    EXPECT_TRUE(After(extra, "Seq_#")[0].startsWith("00001; img1.fits; 2460000.600000;    V;  10.2000; 0.0170;"))
        << After(extra, "Seq_#")[0].toStdString();
}

TEST_F(TextReports, StandardShortFormAndNameColumn) {
    const QString shortForm = Standard(false, false);
    // With standard and complete both off, the columns line names only the ensemble difference and
    // no "Integr" column appears.
    EXPECT_EQ(Lines(shortForm)[3], "Columns: EnVdif=Avg(V-Cn)");
    EXPECT_FALSE(shortForm.contains("Integr"));
    const QString heading = Lines(Standard(true, false))[11];
    EXPECT_TRUE(heading.startsWith("Seq_#;Image Name;    Julian_Day; Filt;    Vstd;")) << heading.toStdString();
    // A 20-character name makes the column 21 wide, names right-aligned.
    p.mImageName[1] = "abcdefghijklmnop.fit";
    const QStringList lines = StandardLines();
    // The shorter name is padded on the left to the same 21 characters: twelve blanks and the nine
    // of "img1.fits".
    EXPECT_TRUE(lines[0].startsWith("00001;            img1.fits;")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("00002; abcdefghijklmnop.fit;")) << lines[1].toStdString();
    // The status cell closes the line with a trailing blank.
    EXPECT_TRUE(lines[0].endsWith(";Okay ")) << lines[0].toStdString();
}

TEST_F(TextReports, StandardEnsembleAndNotApplicable) {
    // C3 failed: it enters the ensemble with 0 and 0. Image 0 (V):
    // EnVstd = (10.3 + 10.1 + (12.3 - 0 + 11.5)) / 3 = 14.733; sigma
    // sqrt(0.01^2 + (0.02^2 + 0.02^2 + 0^2) / 3^2) = 0.0137.
    NotComputed(p, 0, 3);
    p.mStarFunction[3] = "C3";
    QString line = StandardLines()[0];
    EXPECT_TRUE(line.startsWith("00001; img1.fits; 2460000.60000;    10.0;    V;  14.733; 0.014;  10.300;"))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith(";(Bad C3) ")) << line.toStdString();
    // C1 without a catalogue magnitude in V: Vstd "na", the ensemble takes
    // C2 and C3 only: (10.1 + 23.8) / 2 = 16.950, sigma
    // sqrt(0.01^2 + (0.02^2 + 0^2) / 2^2) = 0.0141.
    p.mCompMag(1, 0).Mag = -100;
    line = StandardLines()[0];
    EXPECT_TRUE(line.contains(";  16.950; 0.014;      na; 0.022;   0.300;")) << line.toStdString();
    // No sky pixels: the sky level cannot be given.
    p.mSkyPixels(0, 0) = 0;
    // The report is built a second time only for the failure message.
    EXPECT_TRUE(StandardLines()[0].contains(";        na;")) << StandardLines()[0].toStdString();
}

TEST_F(TextReports, StandardWithFewComparisonStars) {
    for (int stars : {1, 0}) {
        SCOPED_TRACE(stars);
        // A bare store per pass: one image, one filter, the target, and either one comparison star
        // or none.
        clsPhotometry q;
        q.ObserverProperties("KOR", -75.5, 40.5, -5);
        q.CCDProperties(2, 10, 1, 20);
        // The counts are images, comparison stars and filters. DumpOfASmallRun passes 2 here and
        // gets two image rows.
        q.PrepareToReceiveData(1, stars, 1);
        q.AddFilters({"V"}, "");
        q.AddTargetStar(0, "VAR", "V", 150, 30);
        if (stars == 1) q.AddCompStar(1, "C1", "C", 150.1, 30.1, {10.0f}, {0.01f});
        q.AddAnImage(0, "a.fit", 10, "V", 2460000.6, false);
        // s = 0 measures the target; s = 1, present only with one comparison star, measures C1.
        // The raw magnitudes are 12.5 and 11.5, each with sigma 0.01.
        for (int s = 0; s <= stars; ++s) {
            q.AddAMeasurement(0, s, 100, 100, 6000, 20, 800, 80, 1500, true);
            mmtfix::SetRaw(q, 0, s, 12.5f - s, 0.01f);
        }
        const QString line = After(q.ReportPhotometryInTextFormat(true, true, false, 3, ";"), "Seq_#")[0];
        const QStringList cells = line.split(';');
        // The complete standard form without heliocentric dates always has 16 cells, even when
        // most of them are "na".
        ASSERT_EQ(cells.size(), 16) << line.toStdString();
        if (stars == 1)
            EXPECT_EQ(cells.mid(5, 8).join(';'), "  11.000; 0.014;  11.000; 0.014;   1.000; 0.014;      na;    na");
        else
            EXPECT_EQ(cells.mid(5, 8).join(';'), "      na;    na;      na;    na;      na;    na;      na;    na");
    }
}

TEST_F(TextReports, InstrumentalCells) {
    // A bad image is left out of image lines, so only three of the four remain and the sequence
    // skips 00002.
    p.mImageGood[1] = false;
    // Image lines: gaps in the sequence, a seven-digit date with one blank.
    QStringList lines = After(p.ReportRawInstrumentalMagnitudes(true, false, true, true, ";"), "Seq_#");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("00001; 2460000.60000;")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("00003; 2460002.60000;")) << lines[1].toStdString();
    // A star below the horizon: "error" in image lines, "0.0" in star lines.
    p.mStarDEC[0] = -80;
    lines = After(p.ReportRawInstrumentalMagnitudes(true, false, false, true, ";"), "Seq_#");
    EXPECT_TRUE(lines[0].startsWith("00001; 2460000.60000;    10.0;     V;   error;  12.300; 0.010;"))
        << lines[0].toStdString();
    const QString stars = p.ReportRawInstrumentalMagnitudes(false, false, false, true, ";");
    // The airmass row gives 0.0 for each of the three remaining images, each followed by an empty
    // sigma cell.
    EXPECT_TRUE(stars.contains(CRLF + "Airmass;           0.0;;           0.0;;           0.0;;" + CRLF));
    // A bad measurement with the stored 0 and 0; a saturated one keeps its sigma.
    NotComputed(p, 0, 1);
    p.mMeasGood(2, 1) = false;
    // Row 0 after the airmass line is VAR, so row 1 is C1.
    const QString c1 = After(p.ReportRawInstrumentalMagnitudes(false, false, false, true, ";"), "Airmass;")[1];
    // Image 0 prints Bad with the stored sigma 0. Image 2 prints Bad but keeps sigma 0.020. Image
    // 3 is normal.
    EXPECT_EQ(c1.toStdString(), " C1;     Bad; 0.000;     Bad; 0.020;  12.000; 0.020;");
}

TEST_F(TextReports, InstrumentalEmptyDelimiterAndNoUsableImage) {
    // With an empty delimiter, columns are separated by blanks alone.
    const QStringList lines = Lines(p.ReportRawInstrumentalMagnitudes(true, false, false, true, ""));
    EXPECT_EQ(lines[6], "Delimiting Character: ");
    EXPECT_EQ(lines[7], "Aperture = 5.00 Inner/Outer Annulus = 8.00/12.000");
    EXPECT_EQ(lines[13], "Seq_#    Julian Day   Expos Filtr  Airmas  VAR  C1  C2  C3 Name of Image");
    EXPECT_TRUE(lines[14].startsWith("00001 2460000.60000    10.0     V  1.1551  12.300 0.010  12.000 0.020"))
        << lines[14].toStdString();
    // Once every image is bad, no data rows remain.
    for (int i = 0; i < mmtfix::Images; ++i) p.mImageGood[std::size_t(i)] = false;
    const QString imageLines = p.ReportRawInstrumentalMagnitudes(true, true, true, true, ";");
    // The image-line form ends right after its heading and one empty line.
    EXPECT_TRUE(imageLines.endsWith("C3;;; Name of Image" + CRLF + CRLF));
    const QStringList starLines = After(p.ReportRawInstrumentalMagnitudes(false, true, true, true, ";"),
                                        "Delimiting");
    // The star-line form keeps only its row labels, with no value cells.
    EXPECT_EQ(starLines.mid(6), QStringList({"Image #;", "Julian_Day;", "Integr;", "Filt;", "VAR;", " C1;", " C2;", " C3;"}));
}

TEST_F(TextReports, RawMeasurementCells) {
    p.mStarSum(0, 0) = 12345;     // a whole sum keeps its separator: "12345."
    p.mSkyPixels(0, 1) = 0;       // no annulus: StarADU and SkyADU 0.0
    p.mStarPixels(0, 2) = 0;      // no aperture pixels: StarADU 0.0, the sky level
    p.mStarName[3] = "ABCDEFGHIJ";
    p.mImageGood[3] = false;
    // Image 3 is bad and left out: three images times four stars gives 12 rows.
    const QStringList lines = After(p.ReportRawStarMeasurements(3, ";"), "Image#");
    ASSERT_EQ(lines.size(), 12);
    auto cells = [&](int k) { return lines[k].split(';'); };
    EXPECT_EQ(cells(0)[10].toStdString(), " 12345.");  // six characters and one
    EXPECT_EQ(cells(1)[10].toStdString(), "  7000.");
    EXPECT_EQ(cells(0)[15].toStdString(), "12145.0");  // 12345 - 20/80 * 800
    EXPECT_EQ(cells(1)[15].toStdString(), "    0.0");
    EXPECT_EQ(cells(1)[16].toStdString(), "     0.0");
    EXPECT_EQ(cells(2)[15].toStdString(), "    0.0");
    // No aperture pixels: StarADU is 0.0 and SkyADU shows the sky level 800 / 80 = 10.0.
    EXPECT_EQ(cells(2)[16].toStdString(), "    10.0");
    EXPECT_EQ(cells(3)[6].toStdString(), " ABCDEFGHIJ");
    EXPECT_EQ(cells(0)[6].toStdString(), "        VAR");
    EXPECT_EQ(cells(0)[20].toStdString(), "  True");
    // The first cell counts images from zero. Four stars per image put image 1's first row at
    // index 4 and image 2's at index 8.
    EXPECT_EQ(cells(4)[0].toStdString(), " 00001");
    EXPECT_EQ(cells(8)[0].toStdString(), " 00002");
    // Extra decimals.
    const QString extra = p.ReportRawStarMeasurements(4, ";");
    EXPECT_EQ(Lines(extra)[4], "Decimal places extra: Four for magnitude, six for date.");
    // The heading in the precision-4 text starts with a blank, so the search string includes it.
    const QStringList e = After(extra, " Image#")[0].split(';');
    // Precision 4 gives six decimals in the date.
    EXPECT_EQ(e[2].toStdString(), " 2460000.600000");
    EXPECT_EQ(e[8].toStdString(), " 100.0000");
    p.mMeasGood(0, 0) = false;
    // The good flag in cell 20 follows mMeasGood.
    EXPECT_EQ(After(p.ReportRawStarMeasurements(3, ";"), "Image#")[0].split(';')[20], " False");
}

TEST_F(TextReports, DumpOfASmallRun) {
    clsPhotometry q;
    q.ObserverProperties("KOR", -75.5, -33.25, 10);
    q.CCDProperties(2, 10, 1, 20);
    q.PrepareToReceiveData(2, 1, 1);
    q.AddFilters({"V"}, "");
    q.AddTargetStar(0, "VAR", "V", 150, 30);
    q.AddCompStar(1, "C1", "C", 150.1, 30.1, {10.25f}, {0.01f});
    // An empty filter name shows as "n/a" in the dump.
    q.AddAnImage(0, "a.fit", 2.5f, "", 2460000.6, false);
    q.AddAMeasurement(0, 0, 100, 100, 6000, 20, 800, 80, 1500, true);
    const QString r = q.ReportInputValues(";");
    const QStringList lines = Lines(r);
    EXPECT_EQ(lines[6], "KOR;-75.50000;-33.25000;10.0");
    // Image 1 was never added, so it shows empty and zero defaults and False.
    EXPECT_EQ(After(r, "Image Properties").mid(1, 2), QStringList({"0;a.fit;2.5;n/a;2460000.60000;True", "1;;0;;0.00000;False"}));
    EXPECT_EQ(After(r, "Filter Properties").mid(0, 2), QStringList({"Index;0", "Name;V"}));
    EXPECT_EQ(After(r, "Comparison Star Properties").mid(0, 3),
              QStringList({"Number;Name;Function;RA;Dec;V;Good", "1;C1;C;150.10000;30.10000;10.25;True", "-----"}));
    const QStringList meas = After(r, "Measurement Properties");
    // One heading plus two images times two stars.
    ASSERT_EQ(meas.size(), 5);
    EXPECT_TRUE(meas[1].startsWith("0;n/a;0;V;100.00;100.00;6000.00;20.00;800.00;80.00;1500.00;")) << meas[1].toStdString();
    // The measurement of C1 on image 1 was never added: all zeros and False.
    EXPECT_EQ(meas[4], "1;;1;C;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.000;0.000;False");
    // The dump ends with the last flag and three CRLFs.
    EXPECT_TRUE(r.endsWith("False" + CRLF + CRLF + CRLF));
}

TEST_F(TextReports, CommaLocaleDecimalSeparator) {
    // While this object lives, the locale is German, so the decimal separator is a comma.
    mmtfix::FixedClock german(QLocale(QLocale::German, QLocale::Germany));
    mmtfix::SetRaw(p, 0, 0, 12.345f, 0.01f);
    // The user's separator, except where the delimiter is that separator.
    auto standardLine = [&](const QString& delim) {
        return After(p.ReportPhotometryInTextFormat(false, false, false, 3, delim), "Seq_#")[0];
    };
    // When the delimiter is the comma, numbers fall back to a point so cells stay apart.
    EXPECT_TRUE(standardLine(",").contains("2460000.60000")) << standardLine(",").toStdString();
    EXPECT_TRUE(standardLine(";").contains("2460000,60000"));
    EXPECT_TRUE(standardLine("\t").contains("2460000,60000"));
    auto instrumental = [&](const QString& delim) {
        return After(p.ReportRawInstrumentalMagnitudes(true, false, true, true, delim), "Seq_#")[0];
    };
    EXPECT_TRUE(instrumental(",").contains("12.345")) << instrumental(",").toStdString();
    EXPECT_TRUE(instrumental(";").contains("12,345"));
    EXPECT_TRUE(instrumental("\t").contains("12,345"));
    // The raw report with ";" uses the comma separator, like the others.
    EXPECT_EQ(After(p.ReportRawStarMeasurements(3, ";"), "Image#")[0].split(';')[17], "  12,345");
    EXPECT_EQ(After(p.ReportInputValues(";"), "Measurement Properties")[1].split(';')[11], "12,345");
}

TEST_F(TextReports, ErrorsGiveNoText) {
    // Returns the KorError number, or 0 when the report comes back without throwing.
    auto errorOf = [](const std::function<QString()>& report) {
        try {
            report();
        } catch (const KorError& e) {
            return e.number();
        }
        return 0;
    };
    // A store that never received data gives error 9 from each of the four reports.
    clsPhotometry empty;
    EXPECT_EQ(errorOf([&] { return empty.ReportPhotometryInTextFormat(true, true, false, 3, ";"); }), 9);
    EXPECT_EQ(errorOf([&] { return empty.ReportRawInstrumentalMagnitudes(true, false, true, true, ";"); }), 9);
    EXPECT_EQ(errorOf([&] { return empty.ReportRawStarMeasurements(3, ";"); }), 9);
    EXPECT_EQ(errorOf([&] { return empty.ReportInputValues(";"); }), 9);
    // Heliocentric dates need the target's position.
    p.mStarRA[0] = -100;
    EXPECT_EQ(errorOf([&] { return p.ReportPhotometryInTextFormat(true, true, true, 3, ";"); }), 5);
    EXPECT_EQ(errorOf([&] { return p.ReportRawInstrumentalMagnitudes(false, true, true, true, ";"); }), 5);
}

TEST_F(TextReports, AirmassNearTheHorizon) {
    // From the pole the target stays at the altitude of its declination: 1
    // degree up lies past the top of Hardie's polynomial (each report's
    // marker), 30 degrees up gives Hardie's 1.9945 of a secant of 2.
    struct Case {
        const char* report;
        std::function<QString(clsPhotometry&)> cell;  // the target's airmass on image 0, trimmed
        const char *low, *high;
    };
    // QStringList::value gives an empty string past the last cell, so a short line fails the
    // comparison instead of indexing out of range.
    auto cell = [](const QString& line, int k) { return line.split(';').value(k).trimmed(); };
    const Case cases[] = {
        {"standard", [&](clsPhotometry& s) { return cell(After(s.ReportPhotometryInTextFormat(true, true, false, 3, ";"), "Seq_#")[0], 14); },
         "0.0", "1.9945"},
        {"instrumental, image lines, airmass of the image",
         [&](clsPhotometry& s) { return cell(After(s.ReportRawInstrumentalMagnitudes(true, false, false, true, ";"), "Seq_#")[0], 4); },
         "error", "1.9945"},
        {"instrumental, image lines, airmass of each star",
         [&](clsPhotometry& s) { return cell(After(s.ReportRawInstrumentalMagnitudes(true, false, true, true, ";"), "Seq_#")[0], 6); },
         "error", "1.995"},
        {"instrumental, star lines",
         [&](clsPhotometry& s) { return cell(After(s.ReportRawInstrumentalMagnitudes(false, false, false, true, ";"), "Filt;")[0], 1); },
         "0.0", "1.9945"},
        {"raw", [&](clsPhotometry& s) { return cell(After(s.ReportRawStarMeasurements(3, ";"), "Image#")[0], 19); },
         "0.0", "1.9945"},
    };
    // A latitude of 90 puts the observer at the pole, so the target's altitude equals its
    // declination on every image.
    ASSERT_TRUE(p.ObserverProperties("KOR", -75.5, 90, -5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        p.mStarDEC[0] = 1;
        // At 1 degree up each report prints its own marker, "0.0" or "error", instead of an
        // airmass.
        EXPECT_EQ(c.cell(p).toStdString(), c.low);
        p.mStarDEC[0] = 30;
        // Per-star airmass in image lines prints three decimals, 1.995; the other cells print
        // four, 1.9945.
        EXPECT_EQ(c.cell(p).toStdString(), c.high);
    }
}
