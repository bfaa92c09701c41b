// The single-image photometry tool: the radii and settings, the clicks that
// build the star list with its marks, Get Magnitude and the report in the
// data log.
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "photometry/mdisingleimagephotometry.h"
#include "shell/dispatch.h"
#include "photometry/mdistarprofile.h"
#include "photometry/radiigroup.h"
#include "starwindowfixture.h"

namespace {

using SingleImage::StarEntry;
const QChar kPlusMinus(0xB1);

// A 200 x 120 plane of sky 100 with four Gaussian stars (sigma 2) far enough
// apart that no annulus of radius 15 reaches another star.
VBArray<float> FourStars() {
    VBArray<float> p = photfix::Plane(200, 120, 100);
    photfix::AddStar(p, 40.3, 40.6, 5000, 2, 2);
    photfix::AddStar(p, 100.2, 40.4, 3000, 2, 2);
    photfix::AddStar(p, 160.4, 40.3, 4000, 2, 2);
    photfix::AddStar(p, 40.5, 90.2, 2000, 2, 2);
    return p;
}

// An entry with the sums of a star; its other fields as the click would give
// them with gain 1, dark current 1, readout noise 10, 60 s and zero point 25.
StarEntry Sums(float x, float y, float StSum, int32_t StPix, float SkSum, int32_t SkPix) {
    StarEntry e;
    e.StarX = x;
    e.StarY = y;
    e.StSum = StSum;
    e.StPix = StPix;
    e.SkSum = SkSum;
    e.SkPix = SkPix;
    e.StarMax = StSum / float(StPix) * 3;
    e.SkyADU = SkSum / float(SkPix);
    e.StarADU = float(StPix) * (StSum / float(StPix) - e.SkyADU);
    e.Magnitude = Photometry::StarMagnitude(StSum, SkSum, StPix, SkPix, 60, 25);
    e.MagSigma = Photometry::StarMagnitudeSigma(StSum, SkSum, StPix, SkPix, 1, 1, 10, e.StarElectrons, e.Noise);
    return e;
}

class SingleImageTest : public StarWindowTest {
protected:
    void TearDown() override {
        mdiSingleImagePhotometry::unload();
        mdiStarProfile::unload();
        StarWindowTest::TearDown();
    }
    static mdiSingleImagePhotometry& tool() { return mdiSingleImagePhotometry::showForm(); }
    static QStringList radii(mdiSingleImagePhotometry& w) {
        return {w.txtStarD->text(), w.txtInner->text(), w.txtOuter->text()};
    }
    // A release of another button than the left one at (x, y).
    void middleClick(float x, float y) {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        d.XPixelUp = x;
        d.YPixelUp = y;
        d.picView_MouseUp(4, 0, 0, 0);
    }
    // The marks of tool 9: kind, position, radius (text size), colour, text.
    static std::vector<GlyphEntry> marks(mdiDoc& d) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ToolManagement::ttSingleImagePhotometry) out.push_back(g);
        return out;
    }
    // The window's list set to the variable and the given comparison stars.
    static void setList(mdiSingleImagePhotometry& w, const std::vector<StarEntry>& stars) {
        w.Stars().Clear();
        for (const StarEntry& e : stars) w.Stars().Entry.push_back(e);
    }
    // The line of the log that follows the line starting with title, k lines on.
    static QString lineAfter(const QString& log, const QString& title, int k = 1) {
        const QStringList lines = log.split("\r\n");
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(title)) return lines.value(i + k);
        return {};
    }
};

TEST_F(SingleImageTest, TypedRadiiAreRoundedAndKeptApart) {
    struct {
        const char* box;
        const char* typed;
        QStringList after;
    } cases[] = {
        {"txtStarD", "20", {"9.0", "9.0", "15.0"}},      // no larger than the inner radius
        {"txtInner", "20", {"6.0", "14.0", "15.0"}},     // at least 1.0 inside the outer radius
        {"txtInner", "3", {"6.0", "6.0", "15.0"}},       // no smaller than the aperture
        {"txtOuter", "5", {"6.0", "9.0", "10.0"}},       // at least 1.0 outside the inner radius
        {"txtStarD", "6.25", {"6.2", "9.0", "15.0"}},    // tenths, halves to even
        {"txtStarD", "6.75", {"6.8", "9.0", "15.0"}},
        {"txtStarD", "99999", {"9.0", "9.0", "15.0"}},   // beyond the 16-bit tenths: clamped
        {"txtOuter", "-99999", {"6.0", "9.0", "10.0"}},
    };
    for (const auto& c : cases) {
        mdiSingleImagePhotometry& w = tool();
        w.cmdDefaults_Click();
        QLineEdit* box = w.findChild<QLineEdit*>(c.box);
        box->setText(c.typed);
        emit box->returnPressed();
        EXPECT_EQ(radii(w), c.after) << c.box << " " << c.typed;
    }
    mdiSingleImagePhotometry& w = tool();
    w.txtStarD->setText("1");
    emit w.txtStarD->returnPressed();
    w.txtInner->setText("1");
    emit w.txtInner->returnPressed();
    w.txtOuter->setText("1");
    emit w.txtOuter->returnPressed();
    EXPECT_EQ(radii(w), (QStringList{"1.0", "1.0", "2.0"}));
    EXPECT_EQ(w.updOuter->value(), 20);
}

TEST_F(SingleImageTest, RecallDefaultAndSave) {
    mdiSingleImagePhotometry& w = tool();
    // An empty store: the outer radius is the inner one plus 9.
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "18.0"}));
    const QStringList constants{w.txtZconstant->text(), w.txtGain->text(), w.txtDarkCurrent->text(),
                                w.txtIntegrationTime->text(), w.txtReadOutNoise->text()};
    EXPECT_EQ(constants, (QStringList{"25.0", "1.0", "1.0", "60.0", "10.0"}));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSingleImagePhotometry);

    w.cmdDefaults_Click();
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "15.0"}));
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "PhotomOuterAnnulus", "none"), "none");

    w.txtOuter->setText("20");
    emit w.txtOuter->returnPressed();
    w.txtGain->setText("2.5");
    w.cmdSave_Click();
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "PhotomOuterAnnulus", ""), "20");
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "Gain", ""), "2.5");
    w.cmdDefaults_Click();
    w.cmdRecall_Click();
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "20.0"}));
    EXPECT_EQ(w.txtGain->text(), "2.5");

    // An empty box reads as 1.0 after the advisory.
    w.txtZconstant->setText("");
    emit w.txtZconstant->returnPressed();
    EXPECT_EQ(w.txtZconstant->text(), "1.0");
    EXPECT_EQ(w.Zconstant, 1);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Text-to-single interpreting empty string as 1.0.");
}

TEST_F(SingleImageTest, ClicksBuildTheListWithItsMarks) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    mdiDoc& d = doc(DocManagement::CurrentDoc);

    click(41, 41);
    EXPECT_EQ(w.lblVariableYes->text(), "Yes");
    EXPECT_EQ(w.fraStarInformation->title(), "Variable Star");
    EXPECT_EQ(w.fraMagnitude->title(), "Raw Instrumental Magnitude");
    const StarEntry v = w.Stars().Entry[1];
    EXPECT_NEAR(v.StarX, 40.3, 0.1);
    EXPECT_EQ(w.lblStarX->text(), NumberFormat::General(v.StarX));
    EXPECT_EQ(w.lblMagnitude->text(), "V = " + NumberFormat::Format(v.Magnitude, "###0.000") + " " + kPlusMinus +
                                          NumberFormat::Format(v.MagSigma, "#0.000"));
    std::vector<GlyphEntry> m = marks(d);
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(std::make_tuple(m[0].Radius, m[0].Color), std::make_tuple(6.0f, 0xFFFFFF));
    EXPECT_EQ(std::make_tuple(m[1].Radius, m[1].Color), std::make_tuple(9.0f, 0x00FFFF));
    EXPECT_EQ(std::make_tuple(m[2].Radius, m[2].Color), std::make_tuple(15.0f, 0x00FFFF));
    EXPECT_EQ(std::make_tuple(m[3].Text, m[3].X1, m[3].Y1, m[3].Radius, m[3].Color),
              std::make_tuple(QString("V"), v.StarX + 15, v.StarY, 10.0f, 0x00FFFF));

    click(100, 41);
    click(160, 40);
    EXPECT_EQ(w.lblNumberOfCompStars->text(), "2");
    EXPECT_EQ(w.fraStarInformation->title(), "Comp Star #2");
    const StarEntry c1 = w.Stars().Entry[2], c2 = w.Stars().Entry[3];
    const QStringList lines = w.lblMagnitude->text().split("\r\n");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("C2 = " + NumberFormat::Format(c2.Magnitude, "###0.000") + " " + kPlusMinus));
    // The error of the difference from both stars' signal-to-noise ratios.
    const double snr1 = c1.StarElectrons / c1.Noise, snr2 = c2.StarElectrons / c2.Noise;
    const double sigma = 1.0857 * std::sqrt(1 / (snr1 * snr1) + 1 / (snr2 * snr2));
    EXPECT_EQ(lines[1], "C2-C1 = " + NumberFormat::Format(c2.Magnitude - c1.Magnitude, "#0.000") + " " + kPlusMinus +
                            NumberFormat::Format(sigma, "#0.000"));
    m = marks(d);
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(std::make_tuple(m[4].Radius, m[4].Color, m[5].Color, m[7].Text, m[7].Color),
              std::make_tuple(6.0f, 0x00FF00, 0xFF0000, QString("C1"), 0x00FF00));
    EXPECT_EQ(m[11].Text, "C2");

    // A click within the aperture radius of C1 removes it; C2 becomes C1.
    click(c1.StarX + 3, c1.StarY + 3);
    EXPECT_EQ(w.Stars().StarCount(), 2);
    EXPECT_EQ(w.lblNumberOfCompStars->text(), "1");
    EXPECT_EQ(w.fraStarInformation->title(), "Comp Star #1");
    EXPECT_EQ(w.lblMagnitude->text(), "C1 = " + NumberFormat::Format(c2.Magnitude, "###0.000") + " " + kPlusMinus +
                                          NumberFormat::Format(c2.MagSigma, "#0.000"));
    m = marks(d);
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(std::make_tuple(m[7].Text, m[7].X1), std::make_tuple(QString("C1"), c2.StarX + 15));

    // A click on the variable empties the list and removes every mark.
    click(v.StarX - 2, v.StarY + 1);
    EXPECT_EQ(w.Stars().StarCount(), 0);
    EXPECT_TRUE(marks(d).empty());
    EXPECT_EQ(w.lblVariableYes->text(), "No");
    EXPECT_EQ(w.lblNumberOfCompStars->text(), "0");
    EXPECT_EQ(w.lblMagnitude->text(), "?");
    EXPECT_EQ(w.lblStarX->text(), "?");
}

TEST_F(SingleImageTest, FailedClicksAndOtherButtonsLeaveTheListAlone) {
    // Columns from 169 on, deep below zero, fill a quarter of the annulus of
    // the star at 160.4 but not its centroid box: the trimmed sky keeps some of
    // them and the noise variance comes out negative.
    VBArray<float> p = FourStars();
    for (int y = 0; y < 120; ++y)
        for (int x = 169; x < 200; ++x) p(x, y) = -1e6f;
    image(p);
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    click(41, 41);
    click(100, 41);
    const QString title = w.fraStarInformation->title();
    const size_t shown = marks(d).size();

    click(3, 60);  // the centroid box leaves the image
    EXPECT_EQ(w.lblStarX->text(), "~3.0");
    EXPECT_EQ(w.lblStarY->text(), "~60.0");
    EXPECT_EQ(w.lblMagnitude->text(), "No centroid.");
    EXPECT_EQ(w.lblSkyADUs->text(), "n/a");
    EXPECT_EQ(w.Stars().StarCount(), 2);

    const SingleStar::Result r = SingleStar::Measure(d, 160.4f, 40.3f, {6, 9, 15}, {});
    ASSERT_TRUE(r.brightness);
    ASSERT_FALSE(r.noiseModel);
    click(160, 40);  // the noise model cannot be evaluated
    EXPECT_EQ(w.lblMagnitude->text(), "No photometry.");
    EXPECT_EQ(w.lblStarADUs->text(), "n/a");
    EXPECT_EQ(w.lblStarX->text(), "~3.0");
    EXPECT_EQ(w.fraStarInformation->title(), title);
    EXPECT_EQ(w.Stars().StarCount(), 2);
    EXPECT_EQ(marks(d).size(), shown);

    // Releases of the middle button neither add, remove nor empty.
    click(41, 41);  // empties the list ...
    click(41, 41);  // ... and starts it again
    middleClick(100, 41);
    EXPECT_EQ(w.Stars().StarCount(), 1);
    middleClick(41, 41);
    EXPECT_EQ(w.Stars().StarCount(), 1);
    EXPECT_EQ(w.lblVariableYes->text(), "Yes");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SingleImageTest, TheMenuCommandOpensTheWindow) {
    Dispatch::RegisterBuiltCommands();
    image(FourStars());
    EXPECT_TRUE(Dispatch::Available("mnuSinglePhot"));
    EXPECT_TRUE(Dispatch::Run("mnuSinglePhot", 0));
    ASSERT_TRUE(mdiSingleImagePhotometry::loaded());
    EXPECT_EQ(mdiSingleImagePhotometry::get().windowTitle(), "Single Image Photometry");
    EXPECT_TRUE(ToolManagement::SingleImagePhotometryLoaded);
}

// The captions of every tab, and the frames' titles, are shown whole.
TEST_F(SingleImageTest, CaptionsAreNotCut) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    const auto textWidth = [](const QWidget* c, const QString& t) { return c->fontMetrics().horizontalAdvance(t); };
    for (QLabel* l : w.findChildren<QLabel*>())
        EXPECT_GE(l->width(), textWidth(l, l->text())) << l->text().toStdString();
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty()) {
            EXPECT_GE(b->width(), textWidth(b, b->text()) + (qobject_cast<QPushButton*>(b) ? 8 : 24))
                << b->text().toStdString();
        }
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        EXPECT_GE(g->width(), g->minimumSizeHint().width()) << g->title().toStdString();
}

TEST_F(SingleImageTest, ANegativeNetSignalIsAcceptedWithoutAMagnitude) {
    // A faint star whose annulus lies on a brighter ring.
    VBArray<float> p = photfix::Plane(80, 80, 100);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            const double r = std::hypot(x - 40.0, y - 40.0);
            if (r > 8 && r < 16) p(x, y) = 110;
        }
    photfix::AddStar(p, 40.2, 40.1, 20, 1, 1);
    image(p);
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    click(40, 40);
    ASSERT_EQ(w.Stars().StarCount(), 1);
    const StarEntry& v = w.Stars().Entry[1];
    EXPECT_LT(v.StarADU, 0);
    EXPECT_LT(v.MagSigma, 0);
    // The minus sign stands before the whole picture, plus-minus sign included.
    EXPECT_EQ(w.lblMagnitude->text(),
              "V = -999.000 -" + QString(kPlusMinus) + NumberFormat::Format(-v.MagSigma, "#0.000"));
}

TEST_F(SingleImageTest, WithAnalysisTheListKeepsTheAnalysisCentroid) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    w.chkCurves->setChecked(true);
    EXPECT_TRUE(ToolManagement::StarProfileLoaded);
    click(42, 42);
    float x = 42, y = 42;
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    EXPECT_EQ(w.Stars().Entry[1].StarX, x);
    EXPECT_EQ(w.Stars().Entry[1].StarY, y);
    EXPECT_FALSE(mdiStarProfile::get().picCurveOfGrowth->marks().empty());
    w.chkCurves->setChecked(false);
    EXPECT_FALSE(ToolManagement::StarProfileLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSingleImagePhotometry);
}

TEST_F(SingleImageTest, TheImageExposureReplacesTheTypedIntegrationTime) {
    image(FourStars(), 120);
    mdiSingleImagePhotometry& w = tool();
    w.txtIntegrationTime->setText("60");
    click(41, 41);
    EXPECT_EQ(w.txtIntegrationTime->text(), "120.0");
    const StarEntry& v = w.Stars().Entry[1];
    EXPECT_FLOAT_EQ(v.Magnitude, Photometry::StarMagnitude(v.StSum, v.SkSum, v.StPix, v.SkPix, 120, 25));
    EXPECT_NEAR(v.Magnitude - Photometry::StarMagnitude(v.StSum, v.SkSum, v.StPix, v.SkPix, 60, 25),
                2.5 * std::log10(2.0), 1e-5);
}

TEST_F(SingleImageTest, GetMagnitudeFormsTheEnsembleAndReports) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    click(41, 41);
    w.cmdGetMag_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory.");
    EXPECT_EQ(ui.messages()[0].text, "Select a variable star and at least one comparison star.");
    EXPECT_EQ(logText(), "");

    const StarEntry v = Sums(40, 40, 60000, 50, 2000, 100);
    setList(w, {v, Sums(100, 40, 10000, 50, 1000, 100), Sums(160, 40, 20000, 100, 4000, 100)});
    w.cmdGetMag_Click();
    const StarEntry& e = w.Stars().Entry[0];
    EXPECT_EQ(std::make_tuple(e.StSum, e.StPix, e.SkSum, e.SkPix), std::make_tuple(30000.0f, 150, 5000.0f, 200));
    EXPECT_EQ(e.SkyADU, 25);
    EXPECT_EQ(e.StarADU, 26250);  // the own net signals add to 25500
    EXPECT_EQ(std::make_tuple(e.StarX, e.StarY, e.StarMax), std::make_tuple(0.0f, 0.0f, 0.0f));
    // Variable 59000 ADU against 26250: -2.5 log10(59000 / 26250) = -0.879.
    EXPECT_EQ(w.lblMagnitude->text().left(7), "-0.879 ");
    EXPECT_EQ(w.fraMagnitude->title(), "Differential Magnitude");
    EXPECT_EQ(w.fraStarInformation->title(), "Variable Star");
    EXPECT_EQ(w.lblSkyADUs->text(), "20.00");
    EXPECT_EQ(w.lblStarADUs->text(), "59000.0");
    EXPECT_EQ(w.lblMaxPixelValue->text(), "3600.0");
    EXPECT_EQ(w.lblSNR->text(), "Signal-to-Noise Ratio = " + StringOps::SingleToText(v.StarElectrons / v.Noise));
    const QString log = logText();
    EXPECT_EQ(log.count("Korvane Single Image Photometry Tool"), 1);
    // The star table: the variable, C1, C2 and the ensemble.
    const QString pm = QString(kPlusMinus);
    EXPECT_EQ(lineAfter(log, "Photometric Data"),
              "Comp   Star_X   Star_Y    ADU_Max    Aper_PV  Aper_Px    Ann_ADU   Ann_Px    Sky_ADU   Star_ADU      "
              "Mag " + pm + "Sigma");
    EXPECT_TRUE(lineAfter(log, "Photometric Data", 2).startsWith(" Var   40.000   40.000 "));
    EXPECT_TRUE(lineAfter(log, "Photometric Data", 4).startsWith("  C2  160.000   40.000 "));
    EXPECT_TRUE(lineAfter(log, "Photometric Data", 5).startsWith(" Ens" + QString(29, ' ')));
    EXPECT_TRUE(lineAfter(log, "Photometric Data", 5).contains("      150 "));
    EXPECT_TRUE(lineAfter(log, "Photometric Data", 5).contains("     26250 "));
}

TEST_F(SingleImageTest, AnEnsembleWithoutNetSignalIsNoPhotometry) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    // C2's slightly negative net signal cancels C1's: the ensemble has none.
    StarEntry c2 = Sums(160, 40, 4900, 50, 10000, 100);
    ASSERT_EQ(c2.Magnitude, -999);
    setList(w, {Sums(40, 40, 60000, 50, 2000, 100), Sums(100, 40, 5100, 50, 10000, 100), c2});
    const StarEntry before = w.Stars().Entry[0];
    w.cmdGetMag_Click();
    EXPECT_EQ(w.lblMagnitude->text(), "No photometry.");
    EXPECT_EQ(logText(), "");
    EXPECT_EQ(w.Stars().Entry[0].StSum, before.StSum);
    EXPECT_EQ(w.Stars().Entry[0].Noise, before.Noise);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SingleImageTest, TheReportFollowsTheSeparatorAndTheDocument) {
    const int16_t s = image(FourStars());
    mdiDoc& d = doc(s);
    d.ImageDateMidpoint = QStringLiteral("2005-03-10");
    d.ImageTimeMidpoint = QStringLiteral("22:15:30");
    d.OriginalFileName = QStringLiteral("m42.fts");
    mdiSingleImagePhotometry& w = tool();
    w.cmdDefaults_Click();
    w.cboTZ->setCurrentIndex(w.cboTZ->findText("UT+5 (EST,CDT)"));
    w.opbColSep_1->click();
    setList(w, {Sums(40, 40, 60000, 50, 2000, 100), Sums(100, 40, 10000, 50, 1000, 100)});
    w.cmdGetMag_Click();
    QString log = logText();
    const QStringList lines = log.split("\r\n");
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Korvane Single Image Photometry Tool");
    EXPECT_EQ(lines[2], QStringLiteral("   Korvane v.,%1.%2.%3").arg(KOR_VERSION_MAJOR).arg(KOR_VERSION_MINOR)
                            .arg(KOR_VERSION_PATCH));
    EXPECT_EQ(lines[3], QStringLiteral("   Image Caption:            ,[%1] stars.fts").arg(d.Number));
    EXPECT_EQ(lines[6], "   Date, time, exposure from ,FITS header");
    EXPECT_EQ(lines[10], "   Filter:                   ,undefined");
    EXPECT_EQ(lines[11], "   Star aperture radius:     ,6");
    // 2005-03-10 22:15:30 at UT+5 is 2005-03-11 03:15:30 UT.
    const QStringList diff = lineAfter(log, "Differential Magnitudes:", 2).split(",");
    ASSERT_EQ(diff.size(), 11);
    EXPECT_EQ(diff[0], "2005-03-10");
    EXPECT_EQ(diff[1], "22:15:30    ");
    EXPECT_EQ(diff[2], "2453440.63576");
    EXPECT_EQ(diff[3], "  -1.983");  // -2.5 log10(59000 / 9500)
    EXPECT_EQ(diff[5], QString(8, ' '));  // (C2-C1) and (V-Ens) need two comparison stars
    EXPECT_EQ(diff[6], QString(6, ' '));
    EXPECT_EQ(diff[7], QString(8, ' '));
    EXPECT_EQ(diff[8], QString(6, ' '));
    EXPECT_EQ(diff[10], "m42.fts");
    const QStringList raw = lineAfter(log, "Raw Instrumental Magnitudes:", 2).split(",");
    EXPECT_EQ(raw.size(), 9);  // date, time, JD, V and sigma, C1 and sigma, sky, file
    EXPECT_EQ(raw[2], "2453440.63576");

    // Clear puts the space back although the option button still shows Comma;
    // the time zone stays selected.
    w.cboTZ->setCurrentIndex(w.cboTZ->findText("UT-5"));
    w.cmdClear_Click();
    EXPECT_TRUE(w.opbColSep_1->isChecked());
    EXPECT_EQ(w.cboTZ->currentIndex(), 17);
    frmMLog::unload();
    d.ImageDateMidpoint = QString();
    d.FileDateSet = true;
    d.FITSFilter = QStringLiteral("V");
    setList(w, {Sums(40, 40, 60000, 50, 2000, 100), Sums(100, 40, 10000, 50, 1000, 100)});
    w.cmdGetMag_Click();
    log = logText();
    auto labelled = [](const char* label, const char* value) {
        return "\r\n" + QString(label).leftJustified(29) + " " + value + "\r\n";
    };
    EXPECT_TRUE(log.contains(labelled("   Date, time based on", "File timestamp")));
    EXPECT_TRUE(log.contains(labelled("   File Date:", "")));
    EXPECT_TRUE(log.contains(labelled("   Filter:", "V")));
    EXPECT_TRUE(lineAfter(log, "Differential Magnitudes:", 2)
                    .startsWith(QString(10, ' ') + " 22:15:30     0000000.00000 "));

    // Closing stores the selected option button.
    mdiSingleImagePhotometry::unload();
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "ColSepOption", ""), "1");
    EXPECT_FALSE(ToolManagement::SingleImagePhotometryLoaded);
    mdiSingleImagePhotometry& again = tool();
    EXPECT_TRUE(again.opbColSep_1->isChecked());
    EXPECT_EQ(again.cboTZ->currentText(), "UT");
    EXPECT_EQ(again.txtOffSet->text(), "0");
    EXPECT_EQ(again.txtHelio->text(), "0");
}

TEST_F(SingleImageTest, WithTabsEveryHeadingHasTheColumnsOfItsData) {
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.opbColSep_2->click();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.ImageDateMidpoint = QStringLiteral("2005-03-10");
    d.ImageTimeMidpoint = QStringLiteral("22:15:30");
    w.txtOffSet->setText(" 1 2.5x");
    setList(w, {Sums(40, 40, 60000, 50, 2000, 100), Sums(100, 40, 10000, 50, 1000, 100),
                Sums(160, 40, 20000, 100, 4000, 100), Sums(40, 90, 8000, 50, 1000, 100)});
    w.cmdGetMag_Click();
    const QString log = logText();
    for (const char* title : {"Photometric Data", "Differential Magnitudes:", "Raw Instrumental Magnitudes:"}) {
        const int columns = int(lineAfter(log, title).count('\t'));
        EXPECT_EQ(int(lineAfter(log, title, 2).count('\t')), columns) << title;
    }
    EXPECT_EQ(lineAfter(log, "Raw Instrumental Magnitudes:").count('\t'), 12);
    EXPECT_EQ(lineAfter(log, "Photometric Data").count('\t'), 11);
    EXPECT_EQ(lineAfter(log, "Photometric Data", 6).left(4), " Ens");
    // Every difference is filled with three comparison stars.
    const QStringList diff = lineAfter(log, "Differential Magnitudes:", 2).split("\t");
    for (int k = 3; k <= 8; ++k) EXPECT_FALSE(diff[k].trimmed().isEmpty()) << k;
    // The leading number of the True-Log box, blanks dropped: 12.5 seconds
    // after 22:15:30 UT is day fraction 80142.5 / 86400.
    EXPECT_EQ(diff[2], "2453440.42758");
}

}  // namespace

namespace {

// Under a decimal comma the clock correction typed as "12,5" is read whole:
// 12.5 seconds after 22:15:30, as "12.5" is under C; Clear then shows the
// correction in use as "12,5".
TEST_F(SingleImageTest, TheClockCorrectionIsReadWholeUnderADecimalComma) {
    struct LocaleGuard {
        QLocale saved;
        ~LocaleGuard() { QLocale::setDefault(saved); }
    } guard;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    image(FourStars());
    mdiSingleImagePhotometry& w = tool();
    w.opbColSep_2->click();
    w.txtOffSet->clear();
    QTest::keyClicks(w.txtOffSet, QStringLiteral("12,5"));
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    d.ImageDateMidpoint = QStringLiteral("2005-03-10");
    d.ImageTimeMidpoint = QStringLiteral("22:15:30");
    setList(w, {Sums(40, 40, 60000, 50, 2000, 100), Sums(100, 40, 10000, 50, 1000, 100),
                Sums(160, 40, 20000, 100, 4000, 100), Sums(40, 90, 8000, 50, 1000, 100)});
    w.cmdGetMag_Click();
    const QStringList diff = lineAfter(logText(), "Differential Magnitudes:", 2).split("\t");
    ASSERT_GT(diff.size(), 2);
    EXPECT_EQ(diff[2], "2453440,42758");
    w.cmdClear->click();
    EXPECT_EQ(w.txtOffSet->text(), "12,5");
}

}  // namespace
