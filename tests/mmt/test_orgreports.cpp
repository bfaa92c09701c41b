// The reports for the observer organisations (AAVSO, CBA, VSS) on the
// fixture store: whole texts against hand-written files in tests/data/mmt,
// under a comma locale so that every number must still carry ".", and the
// cases that change single lines against hand-computed values.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <functional>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmtfixture.h"
#include "settings/shellstate.h"

namespace {

const QLocale German(QLocale::German, QLocale::Germany);

using mmtfix::CRLF;
using mmtfix::Expected;
using mmtfix::ExpectSameLines;
using mmtfix::NotComputed;

// The data lines of a report (after the column line), without CR LF.
QStringList DataLines(const QString& report, const QString& columnLineStart) {
    QStringList lines = report.split(CRLF);
    while (!lines.isEmpty() && !lines.front().startsWith(columnLineStart)) lines.pop_front();
    if (!lines.isEmpty()) lines.pop_front();
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
    return lines;
}
QStringList AAVSOLines(const QString& r) { return DataLines(r, QStringLiteral("#NAME;")); }
QStringList CBALines(const QString& r) { return DataLines(r, QStringLiteral("JJJ.JJJJJ")); }
QStringList VSSLines(const QString& r) { return DataLines(r, QStringLiteral("FILE,")); }
QString Field(const QString& line, int k, QChar delim = QLatin1Char(';')) { return line.split(delim).value(k); }

// The AAVSO Extended File Format as its published description (version
// 1.2) states it; answers the first rule the text breaks, empty when none.
QString CheckAAVSO(const QString& text) {
    if (!text.endsWith(CRLF)) return QStringLiteral("does not end with CR LF");
    QStringList lines = text.split(CRLF);
    lines.pop_back();
    QSet<QString> params;
    const QStringList required{"TYPE", "OBSCODE", "SOFTWARE", "DELIM", "DATE", "OBSTYPE"};
    const QSet<QString> filters{"U",  "B",  "V",  "R",  "I",  "J",  "H",   "K",   "TG",  "TB",  "TR",    "CV",
                                "CR", "SZ", "SU", "SG", "SR", "SI", "STU", "STV", "STB", "STY", "STHBW", "STHBN"};
    QString delim;
    auto number = [](const QString& s) {
        bool ok = false;
        s.toDouble(&ok);
        return ok && !s.contains(QLatin1Char(','));
    };
    for (const QString& line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) return "line break in " + line;
        if (line.isEmpty()) return QStringLiteral("blank line not commented out");
        if (line.startsWith(QLatin1Char('#'))) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && required.contains(line.mid(1, eq - 1))) {
                const QString key = line.mid(1, eq - 1), value = line.mid(eq + 1);
                if (value.isEmpty()) return key + " empty";
                if (key == "TYPE" && value != "EXTENDED") return "TYPE " + value;
                if (key == "DELIM") {
                    if (value.size() != 1 || value == " ") return "DELIM " + value;
                    delim = value;
                }
                if (key == "DATE" && value != "JD" && value != "HJD") return "DATE " + value;
                if (key == "OBSTYPE" && value != "CCD") return "OBSTYPE " + value;
                params.insert(key);
            }
            continue;
        }
        if (params.size() != required.size()) return QStringLiteral("data before the six parameters");
        const QStringList f = line.split(delim);
        if (f.size() != 15) return "not 15 fields: " + line;
        for (int k : {0, 1, 2, 4, 5, 6})
            if (f[k].isEmpty() || f[k] == "na") return "required field missing: " + line;
        if (!number(f[1]) || !number(f[2])) return "DATE or VMAG not a number: " + line;
        if (!filters.contains(f[4])) return "unknown filter: " + line;
        if (f[5] != "NO" && f[5] != "YES") return "TRANS: " + line;
        if (f[6] != "STD" && f[6] != "DIF") return "MTYPE: " + line;
        if (f[6] == "DIF" && f[7] == "na") return "DIF without CNAME: " + line;
        for (int k : {3, 8, 10, 11})
            if (f[k] != "na" && !number(f[k])) return "not a number: " + line;
        bool groupOk = false;
        f[12].toInt(&groupOk);
        if (f[12] != "na" && !groupOk) return "GROUP: " + line;
    }
    if (params.size() != required.size()) return QStringLiteral("parameters missing");
    return {};
}

using AAVSOMember = QString (clsPhotometry::*)(bool, bool, bool, bool, const QString&, const QString&);
const AAVSOMember VC1 = &clsPhotometry::ReportAAVSOFormatForVC1;
const AAVSOMember VC1C2 = &clsPhotometry::ReportAAVSOFormatForVC1C2;
const AAVSOMember Ensemble = &clsPhotometry::ReportAAVSOFormatForVEnsemble;

class OrgReports : public ::testing::Test {
protected:
    void SetUp() override {
        mmtfix::App();
        mmtfix::FillStore(p);
    }
    // Standard magnitudes by Julian date, no groups, the images' filters.
    QString AAVSO(AAVSOMember member, const QString& notes = {}, const QString& fixer = QStringLiteral("FITS"),
                  bool standard = true, bool group = false) {
        const QString r = (p.*member)(false, standard, false, group, fixer, notes);
        EXPECT_EQ(CheckAAVSO(r), QString());
        return r;
    }
    mmtfix::FixedClock clock{German};
    clsPhotometry p;
};

}  // namespace

TEST_F(OrgReports, WholeReportsMatchTheHandWrittenFiles) {
    struct Case {
        const char* file;
        std::function<QString(clsPhotometry&)> report;
    };
    const Case cases[] = {
        {"aavso_vc1_std_jd.txt",
         [](clsPhotometry& s) { return s.ReportAAVSOFormatForVC1(false, true, false, false, "FITS", ""); }},
        {"aavso_vc1c2_dif_hjd_grouped.txt",
         [](clsPhotometry& s) { return s.ReportAAVSOFormatForVC1C2(true, false, true, true, "FITS", "clear"); }},
        {"aavso_ensemble_std_jd_grouped.txt",
         [](clsPhotometry& s) { return s.ReportAAVSOFormatForVEnsemble(false, true, false, true, "FITS", ""); }},
        {"aavso_ensemble_dif_hjd.txt",
         [](clsPhotometry& s) { return s.ReportAAVSOFormatForVEnsemble(true, false, false, false, "FITS", ""); }},
        {"cba_bare_semicolon.txt", [](clsPhotometry& s) { return s.ReportCBAFormat(false, ";"); }},
        {"cba_airmass_comma.txt", [](clsPhotometry& s) { return s.ReportCBAFormat(true, ","); }},
        {"cba_bare_space.txt", [](clsPhotometry& s) { return s.ReportCBAFormat(false, " "); }},
        {"cba_airmass_tab.txt", [](clsPhotometry& s) { return s.ReportCBAFormat(true, "\t"); }},
        {"vss.txt", [](clsPhotometry& s) { return s.ReportVSSFormat(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString r = c.report(p);
        ExpectSameLines(r, Expected(QString::fromLatin1(c.file)));
        if (QByteArray(c.file).startsWith("aavso")) {
            EXPECT_EQ(CheckAAVSO(r), QString());
        }
        // Writing a report changes nothing a second report would read.
        EXPECT_EQ(c.report(p), r);
    }
}

TEST_F(OrgReports, AAVSOEnsembleTakesOnlyComputedStars) {
    // C3 not computed on any image: the ensemble is C1 (catalogue 10.0, raw
    // 12.0) and C2 (11.0, 13.2) against the target's 12.3 on image 0; the
    // error sqrt(0.01^2 + (0.02^2 + 0.02^2) / 2^2) = 0.0173.
    for (int i = 0; i < mmtfix::Images; ++i) NotComputed(p, i, 3);
    p.mStarFunction[3] = "C3";
    const QString std0 = AAVSOLines(AAVSO(Ensemble)).value(0);
    EXPECT_EQ(std0, "VAR;2460000.60000;10.200;0.017;V;NO;STD;ENSEMBLE;na;C2;11.100;1.1551;na;X12345;(Bad C3)");
    // The differential magnitude is the difference to the last computed star.
    const QString dif0 = AAVSOLines(AAVSO(Ensemble, {}, "FITS", false)).value(0);
    EXPECT_EQ(dif0, "VAR;2460000.60000;-0.900;0.022;V;NO;DIF;C2;13.200;C2;11.100;1.1551;na;X12345;(Bad C3)");
    // Comparison and check star: C2 enters neither VMAG nor VERR.
    EXPECT_EQ(AAVSOLines(AAVSO(VC1C2)).value(0),
              "VAR;2460000.60000;10.300;0.022;V;NO;STD;C1;12.000;C2;13.200;1.1551;na;X12345;na");
}

TEST_F(OrgReports, AAVSOEnsembleErrorOfEachMagnitudeType) {
    // Sigmas 0.012 (VAR), 0.016, 0.009 and 0.035 (C1..C3) on image 0. A
    // standard line averages the ensemble; the target's own noise is in every
    // difference, so only the comparison stars' share shrinks with N:
    // sqrt(0.012^2 + (0.016^2 + 0.009^2 + 0.035^2) / 3^2) = 0.01782. With C1
    // and C2 left out (no catalogue magnitude) the mean is C3 alone,
    // sqrt(0.012^2 + 0.035^2) = 0.0370. A differential line is the difference
    // to C3 alone, its error that difference's 0.037.
    const float sigmas[] = {0.012f, 0.016f, 0.009f, 0.035f};
    for (int s = 0; s <= 3; ++s) mmtfix::SetRaw(p, 0, s, mmtfix::RawMag(0, s), sigmas[s]);
    struct Case {
        bool standard;
        int uncatalogued;  // C1 .. this one without a catalogue magnitude in V
        const char* line;
    };
    for (const Case& c : {
             Case{true, 0, "VAR;2460000.60000;10.200;0.018;V;NO;STD;ENSEMBLE;na;C2;11.100;1.1551;na;X12345;na"},
             Case{false, 0, "VAR;2460000.60000;-1.300;0.037;V;NO;DIF;C3;13.600;C2;11.100;1.1551;na;X12345;na"},
             Case{true, 2, "VAR;2460000.60000;10.200;0.037;V;NO;STD;ENSEMBLE;na;C2;11.100;1.1551;na;X12345;na"},
         }) {
        SCOPED_TRACE(c.line);
        for (int s = 1; s <= c.uncatalogued; ++s) p.mCompMag(s, 0).Mag = -100;
        EXPECT_EQ(AAVSOLines(AAVSO(Ensemble, {}, "FITS", c.standard)).value(0), c.line);
    }
}

TEST_F(OrgReports, AAVSOValuesThatCannotBeComputed) {
    // Check star not computed on image 0: KMAG na, the line stays.
    NotComputed(p, 0, 2);
    EXPECT_EQ(Field(AAVSOLines(AAVSO(VC1C2)).value(0), 10), "na");
    // Target not computed on image 1: no line, and a closing comment.
    NotComputed(p, 1, 0);
    for (AAVSOMember m : {VC1, VC1C2, Ensemble}) {
        const QString r = AAVSO(m);
        const QStringList lines = AAVSOLines(r);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[1].startsWith("VAR;2460002.60000;")) << lines[1].toStdString();
        EXPECT_EQ(lines[3], "#1 image(s) left out: magnitudes could not be computed.");
    }
    // C1 not computed on image 2: the one-star variants lose that line too.
    NotComputed(p, 2, 1);
    EXPECT_EQ(AAVSOLines(AAVSO(VC1)).value(2), "#2 image(s) left out: magnitudes could not be computed.");
    // Every comparison star not computed on image 3: the ensemble has nothing.
    for (int s = 1; s <= 3; ++s) NotComputed(p, 3, s);
    EXPECT_EQ(AAVSOLines(AAVSO(Ensemble)).value(2), "#2 image(s) left out: magnitudes could not be computed.");
}

TEST_F(OrgReports, AAVSOWithoutCatalogueMagnitudesIsDifferential) {
    // C1 has no catalogue V magnitude: V lines become differential, the B line
    // stays standard.
    p.mCompMag(1, 0).Mag = -100;
    const QStringList lines = AAVSOLines(AAVSO(VC1));
    EXPECT_EQ(lines.value(0), "VAR;2460000.60000;0.300;0.022;V;NO;DIF;C1;12.000;na;na;1.1551;na;X12345;na");
    EXPECT_EQ(Field(lines.value(2), 2), "11.100");
    EXPECT_EQ(Field(lines.value(2), 6), "STD");
    // The ensemble leaves C1 out of its standard means: C2 and C3 on image 0
    // give 10.1 and 10.2, the check star 11.0 and 11.1; the error
    // sqrt(0.01^2 + (0.02^2 + 0.03^2) / 2^2) = 0.0206.
    const QString e0 = AAVSOLines(AAVSO(Ensemble)).value(0);
    EXPECT_EQ(e0, "VAR;2460000.60000;10.150;0.021;V;NO;STD;ENSEMBLE;na;C2;11.050;1.1551;na;X12345;na");
    // No catalogue magnitude at all in V: the ensemble's V lines are
    // differential against C3, with the error of that difference,
    // sqrt(0.01^2 + 0.03^2), and no check magnitude.
    p.mCompMag(2, 0).Mag = -100;
    p.mCompMag(3, 0).Mag = -100;
    EXPECT_EQ(AAVSOLines(AAVSO(Ensemble)).value(0),
              "VAR;2460000.60000;-1.300;0.032;V;NO;DIF;C3;13.600;C2;na;1.1551;na;X12345;na");
}

TEST_F(OrgReports, AAVSOFilterSubstitute) {
    p.AddAnImage(0, "img1.fits", 10, "Green", mmtfix::ImageJD(0), false);
    const std::vector<int32_t> indices = p.mImageFilterIndex;
    // "Green" is no filter code of the format: this report is for the record.
    const QString own = p.ReportAAVSOFormatForVC1(false, true, false, false, "FITS", "clear");
    EXPECT_EQ(Field(AAVSOLines(own).value(0), 14), "clear(No comp star data for Green filter.)");
    // V is in the list: image 0 takes C1's V magnitude, and the note says so.
    const QStringList sub = AAVSOLines(AAVSO(VC1, "clear", "V"));
    EXPECT_EQ(sub.value(0), "VAR;2460000.60000;10.300;0.022;V;NO;STD;C1;12.000;na;na;1.1551;na;X12345;clear(Green->V)");
    EXPECT_EQ(sub.value(2), "VAR;2460002.60000;10.500;0.022;V;NO;STD;C1;12.000;na;na;1.1385;na;X12345;clear(B->V)");
    // The substitute lives in that report only.
    EXPECT_EQ(p.mImageFilterIndex, indices);
    EXPECT_EQ(p.ReportAAVSOFormatForVC1(false, true, false, false, "FITS", "clear"), own);
    // Neither Green nor the substitute in the list: no catalogue magnitude,
    // so the line is the differential magnitude it is.
    p.mFilterArray = QStringList{"U", "B"};
    EXPECT_EQ(AAVSOLines(AAVSO(VC1, "clear", "V")).value(0),
              "VAR;2460000.60000;0.300;0.022;V;NO;DIF;C1;12.000;na;na;1.1551;na;X12345;"
              "clear(Green->V)(No comp star data for Green filter.)");
}

TEST_F(OrgReports, AAVSOBadMeasurementNotes) {
    struct Case {
        AAVSOMember member;
        std::vector<int> bad;
        const char* notes;
    };
    const Case cases[] = {
        {VC1, {1}, "(Bad C1)"},   {VC1, {0, 1}, "(Bad Var)"}, {VC1C2, {0, 1}, "(Bad Var)"},
        {VC1C2, {2}, "(Bad C2)"}, {VC1C2, {3}, "na"},         {Ensemble, {0, 2, 3}, "(Bad Var)(Bad C2)(Bad C4)"},
    };
    for (const Case& c : cases) {
        mmtfix::FillStore(p);
        p.mStarFunction[2] = "C2";
        p.mStarFunction[3] = "C4";
        for (int s : c.bad) p.mMeasGood(0, s) = false;  // saturated: computed, but bad
        const QString line = AAVSOLines(AAVSO(c.member)).value(0);
        EXPECT_EQ(Field(line, 14), c.notes) << line.toStdString();
        // Bad measurements keep their values.
        EXPECT_EQ(Field(line, 2), c.member == Ensemble ? "10.200" : "10.300");
    }
}

TEST_F(OrgReports, AAVSOGroupsNotesAndFields) {
    // Filters B, V, B, V with image 1 not good: lines grouped 1, 2, 2.
    const char* filters[] = {"B", "V", "B", "V"};
    for (int i = 0; i < 4; ++i) p.AddAnImage(i, "img.fits", 10, filters[i], mmtfix::ImageJD(i), i == 1);
    QStringList groups;
    for (const QString& line : AAVSOLines(AAVSO(VC1, {}, "FITS", true, true))) groups << Field(line, 12);
    EXPECT_EQ(groups, QStringList({"1", "2", "2"}));
    // No delimiter and no line break inside a field; an empty chart is "na".
    p.mStarName[0] = "V;1";
    p.mStarName[1] = "C\r\n1";
    p.mAAVSOChart.clear();
    EXPECT_EQ(AAVSOLines(AAVSO(VC1, "a;b\tc")).value(0),
              "V,1;2460000.60000;10.900;0.022;B;NO;STD;C  1;12.000;na;na;1.1551;na;na;a,b c");
}

TEST_F(OrgReports, AAVSOWithoutGoodImages) {
    for (int i = 0; i < mmtfix::Images; ++i) p.mImageGood[i] = false;
    for (AAVSOMember m : {VC1, VC1C2, Ensemble}) {
        const QStringList lines = AAVSO(m).split(CRLF);
        ASSERT_EQ(lines.size(), m == Ensemble ? 11 : 10);
        EXPECT_TRUE(lines[lines.size() - 2].startsWith("#NAME;"));
        EXPECT_EQ(lines.back(), QString());
    }
}

TEST_F(OrgReports, ErrorsGiveNoText) {
    // Heliocentric dates need the target's position.
    p.mStarRA[0] = -100;
    EXPECT_THROW(p.ReportAAVSOFormatForVC1(true, true, false, false, "FITS", ""), KorError);
    try {
        p.ReportVSSFormat();
        ADD_FAILURE() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // A check star is needed: one comparison star is not enough.
    clsPhotometry one;
    one.PrepareToReceiveData(2, 1, 1);
    struct Case {
        const char* what;
        std::function<QString()> report;
    };
    const Case cases[] = {
        {"CBA", [&] { return one.ReportCBAFormat(false, ";"); }},
        {"VSS", [&] { return one.ReportVSSFormat(); }},
        {"AAVSO comparison and check",
         [&] { return one.ReportAAVSOFormatForVC1C2(false, true, false, false, "FITS", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.report();
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9);
        }
    }
}

TEST_F(OrgReports, CBAColumns) {
    p.mImageJD[0] = 2450197.123456;
    mmtfix::SetRaw(p, 0, 0, 11.5f, 0.01f);  // V-C1 = -0.5
    NotComputed(p, 1, 2);                   // C2-C1 cannot be computed
    p.mStarRA[1] = -100;
    const QString r = p.ReportCBAFormat(true, ";");
    EXPECT_TRUE(r.contains("C1= C1 RA=-100.00000 Dec=30.10000\r\n"));
    const QStringList lines = CBALines(r);
    // At that date the target is below the horizon.
    EXPECT_EQ(lines.value(0), "197.12346;  -0.500;   1.200;     n/a");
    EXPECT_EQ(lines.value(1), "001.60000;   0.400;     n/a;   1.147");
}

TEST_F(OrgReports, VSSCheckStatistics) {
    auto header = [](const QString& r, const char* key) {
        for (const QString& line : r.split(CRLF))
            if (line.startsWith(QLatin1String(key) + QLatin1Char(','))) return line;
        return QString();
    };
    // Five equal check magnitudes: scatter 0, not the square root of a
    // rounding error below 0.
    mmtfix::FillStore(p, 5);
    EXPECT_EQ(header(p.ReportVSSFormat(), "KSIGMA"), "KSIGMA,0.0000");
    // Check magnitudes 11.0, 11.2, 11.1, 11.3, 10.9 against C's 10.0 and 12.0.
    const float check[] = {13.0f, 13.2f, 13.1f, 13.3f, 12.9f};
    for (int i = 0; i < 5; ++i) mmtfix::SetRaw(p, i, 2, check[i], 0.02f);
    QString r = p.ReportVSSFormat();
    EXPECT_EQ(header(r, "KMEAN"), "KMEAN,11.1000");
    EXPECT_EQ(header(r, "KSIGMA"), "KSIGMA,0.1581");
    // A run aborted after 3 of 5 images: five lines, the check statistics of
    // the three measured ones.
    mmtfix::FillStore(p, 5, 3);
    for (int i = 0; i < 3; ++i) mmtfix::SetRaw(p, i, 2, check[i], 0.02f);
    r = p.ReportVSSFormat();
    EXPECT_EQ(header(r, "#Number of images"), "#Number of images,5");
    EXPECT_EQ(header(r, "KMEAN"), "KMEAN,11.1000");
    EXPECT_EQ(header(r, "KSIGMA"), "KSIGMA, ");
    const QStringList lines = VSSLines(r);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[2].endsWith(",B,10.000,TRUE"));
    EXPECT_TRUE(lines[3].endsWith(",FALSE"));
    EXPECT_TRUE(lines[4].endsWith(",FALSE"));
    // No image measured: no mean.
    for (int i = 0; i < 3; ++i) NotComputed(p, i, 1);
    EXPECT_EQ(header(p.ReportVSSFormat(), "KMEAN"), "KMEAN, ");
}

TEST_F(OrgReports, VSSFlagsAndMarkers) {
    p.mMeasGood(1, 0) = false;    // saturated target: flagged, VMAG kept
    NotComputed(p, 2, 2);         // failed check star
    p.mCompMag(1, 0).Mag = -100;  // C has no V magnitude: CMAG 0
    const QString r = p.ReportVSSFormat();
    EXPECT_TRUE(r.contains("\r\nCMAG,0.0000\r\n"));
    const QStringList lines = VSSLines(r);
    ASSERT_EQ(lines.size(), 4);
    for (const QString& line : lines) EXPECT_EQ(line.split(',').size(), 16) << line.toStdString();
    EXPECT_EQ(lines[1],
              "img2.fits,2460001.60534,0.4000,0.0224,(Bad V),(Bad V),0.0200,105.5,1.2000,0.0283,114.3,"
              "-12.0000,1.1466,V,10.000,TRUE");
    EXPECT_EQ(lines[2],
              "img3.fits,2460002.60531,0.5000,0.0224,5800.00,95.9,0.0200,105.5,-12.0000,0.0200,(Bad K),"
              "-12.0000,1.1385,B,10.000,TRUE");
    // A target that never rises.
    p.mStarDEC[0] = -80;
    EXPECT_EQ(Field(VSSLines(p.ReportVSSFormat()).value(0), 12, QLatin1Char(',')), "999.");
}

TEST_F(OrgReports, AirmassNearTheHorizon) {
    // Observed from the pole the target stays at the altitude of its
    // declination. 1 degree up the secant is 57.3, past the top of Hardie's
    // polynomial (which would give -96.1): no airmass. 30 degrees up the
    // secant is 2 and Hardie gives 2 - 0.0018167 - 0.002875 - 0.0008083.
    struct Case {
        const char* report;
        std::function<QString(clsPhotometry&)> field;  // the target's airmass on image 0
        const char *low, *high;
    };
    auto aavso = [](AAVSOMember m) {
        return [m](clsPhotometry& s) { return Field(AAVSOLines((s.*m)(false, true, false, false, "FITS", "")).value(0), 11); };
    };
    const Case cases[] = {
        {"AAVSO V-C1", aavso(VC1), "na", "1.9945"},
        {"AAVSO V-C1 with C2", aavso(VC1C2), "na", "1.9945"},
        {"AAVSO ensemble", aavso(Ensemble), "na", "1.9945"},
        {"CBA", [](clsPhotometry& s) { return Field(CBALines(s.ReportCBAFormat(true, ";")).value(0), 3); }, "     n/a",
         "   1.995"},
        {"VSS", [](clsPhotometry& s) { return Field(VSSLines(s.ReportVSSFormat()).value(0), 12, QLatin1Char(',')); },
         "999.", "1.9945"},
    };
    ASSERT_TRUE(p.ObserverProperties("KOR", -75.5, 90, -5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        p.mStarDEC[0] = 1;
        EXPECT_EQ(c.field(p), c.low);
        EXPECT_EQ(p.mAirmass(0, 0), -100.0f);
        p.mStarDEC[0] = 30;
        EXPECT_EQ(c.field(p), c.high);
        EXPECT_NEAR(p.mAirmass(0, 0), 1.9945, 1e-6);
    }
}
