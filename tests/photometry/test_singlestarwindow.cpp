// The single-star photometry tool: the radii group, settings, the measurement
// texts, the report's header rule and the failure displays.
#include <QSpinBox>

#include "photometry/mdisinglestarphotometry.h"
#include "photometry/mdistarprofile.h"
#include "photometry/radiigroup.h"
#include "starwindowfixture.h"

namespace {

// Both windows are unloaded because checking chkCurves opens the star profile window next to the
// tool.
class SingleStarTest : public StarWindowTest {
protected:
    void TearDown() override {
        mdiSingleStarPhotometry::unload();
        mdiStarProfile::unload();
        StarWindowTest::TearDown();
    }
    static mdiSingleStarPhotometry& tool() { return mdiSingleStarPhotometry::showForm(); }
    // The three texts come first, then the spin boxes, which hold tenths of a pixel: "9.0" in a
    // text box pairs with 90 in its spin box.
    static QStringList radii(mdiSingleStarPhotometry& w) {
        return {w.txtStarD->text(), w.txtInner->text(), w.txtOuter->text(), QString::number(w.updStarD->value()),
                QString::number(w.updInner->value()), QString::number(w.updOuter->value())};
    }
};

// The cases trace the clamping. An aperture of 12 stops at the inner radius 9.0. An inner radius
// of 9.5 against an outer of 10 falls back to 9.0. An aperture of 0.5 rises to 1.0. An outer
// radius of 3 against an inner of 9 becomes 10.0.
TEST_F(SingleStarTest, TypedRadiiKeepApertureInnerAndOuterApart) {
    struct {
        const char* box;
        const char* typed;
        const char* inner;  // the inner radius before typing
        const char* outer;
        QStringList after;
    } cases[] = {
        {"txtStarD", "12", "9.0", "15.0", {"9.0", "9.0", "15.0", "90", "90", "150"}},
        {"txtInner", "9.5", "9.0", "10.0", {"6.0", "9.0", "10.0", "60", "90", "100"}},
        {"txtStarD", "0.5", "9.0", "15.0", {"1.0", "9.0", "15.0", "10", "90", "150"}},
        {"txtOuter", "3", "9.0", "15.0", {"6.0", "9.0", "10.0", "60", "90", "100"}},
    };
    for (const auto& c : cases) {
        mdiSingleStarPhotometry& w = tool();
        // Defaults first give each case 6/9/15, and the outer radius is set before the inner one,
        // so the case's inner value is checked against the case's own outer.
        w.cmdDefaults_Click();
        w.txtOuter->setText(c.outer);
        w.Radii()->txtOuter_LostFocus();
        w.txtInner->setText(c.inner);
        w.Radii()->txtInner_LostFocus();
        QLineEdit* box = w.findChild<QLineEdit*>(c.box);
        box->setText(c.typed);
        // Emitting returnPressed commits the typed text the same way Enter does in the running
        // window.
        emit box->returnPressed();
        EXPECT_EQ(radii(w), c.after) << c.box << " " << c.typed;
    }
}

// The settings are saved before the form opens, so the radii and gain come from them, while the Z
// constant, which is not saved, shows 25.0.
TEST_F(SingleStarTest, OpensWithTheSavedRadiiAndConstants) {
    const QString s = QStringLiteral("PhotometryConstants");
    Settings::SaveSetting(s, "PhotomDiaphragm", "12");
    Settings::SaveSetting(s, "PhotomInnerAnnulus", "20");
    Settings::SaveSetting(s, "PhotomOuterAnnulus", "30");
    Settings::SaveSetting(s, "Gain", "2.5");
    mdiSingleStarPhotometry& w = tool();
    EXPECT_EQ(radii(w), (QStringList{"12.0", "20.0", "30.0", "120", "200", "300"}));
    EXPECT_EQ(w.txtGain->text(), "2.5");
    EXPECT_EQ(w.txtZconstant->text(), "25.0");
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSingleStarPhotometry);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);

    w.txtStarD->setText("7");
    w.Radii()->txtStarD_LostFocus();
    w.txtReadOutNoise->setText("12.5");
    // Save writes the typed aperture and readout noise. Defaults then resets only the boxes:
    // PhotomDiaphragm stays "7".
    w.cmdSave_Click();
    EXPECT_EQ(Settings::GetSetting(s, "PhotomDiaphragm", ""), "7");
    EXPECT_EQ(Settings::GetSetting(s, "ReadoutNoise", ""), "12.5");
    w.cmdDefaults_Click();
    EXPECT_EQ(radii(w), (QStringList{"6.0", "9.0", "15.0", "60", "90", "150"}));
    EXPECT_EQ(Settings::GetSetting(s, "PhotomDiaphragm", ""), "7");
}

TEST_F(SingleStarTest, AMeasuredStarShowsItsNumbersAndCircles) {
    image(StarField(), 30);
    mdiSingleStarPhotometry& w = tool();
    click(61, 50);
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // The exposure of the image replaces the integration time.
    EXPECT_EQ(w.txtIntegrationTime->text(), "30.0");
    EXPECT_EQ(w.lblMagConditions->text(), "Z= 25.0 / Integration= 30.0 s.");

    float x = 61, y = 50, st = 0, sk = 0, mx = 0, electrons = 0, noise = 0;
    int32_t stPix = 0, skPix = 0;
    // The expected values come from the same calls the tool makes: two centroids, then brightness
    // with radii 6/9/15, then magnitude with time 30 and Z 25.
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    ASSERT_TRUE(d.Photometry_StarBrightness(x, y, 6, 9, 15, st, stPix, sk, skPix, mx));
    const float mag = Photometry::StarMagnitude(st, sk, stPix, skPix, 30, 25);
    const float sigma = Photometry::StarMagnitudeSigma(st, sk, stPix, skPix, 1, 1, 10, electrons, noise);
    EXPECT_EQ(w.lblStarX->text(), NumberFormat::Format(x, "###0.000"));
    EXPECT_EQ(w.lblMagnitude->text(),
              NumberFormat::Format(mag, "#0.000") + " " + QChar(0xB1) + NumberFormat::Format(sigma, "#0.000"));
    EXPECT_EQ(w.lblAperturePixels->text(), QStringLiteral("Aperture pixels = %1").arg(stPix));
    EXPECT_EQ(w.lblSkyADUs->text(), StringOps::SingleToText(sk / float(skPix)));
    EXPECT_EQ(w.lblMaxPixelValue->text(), StringOps::SingleToText(mx));

    // Every glyph in use must belong to this tool and share the centroid's x. Three circles are
    // expected: the aperture in white and both annulus radii in cyan.
    std::vector<std::pair<float, int32_t>> circles;
    for (const GlyphEntry& g : d.Glyphs())
        if (g.InUse) {
            EXPECT_EQ(g.Tool, ToolManagement::ttSingleStarPhotometry);
            EXPECT_FLOAT_EQ(g.X1, x);
            circles.emplace_back(g.Radius, g.Color);
        }
    EXPECT_EQ(circles, (std::vector<std::pair<float, int32_t>>{{6, 0xFFFFFF}, {9, 0x00FFFF}, {15, 0x00FFFF}}));

    // Without an exposure the box's own value counts.
    d.Exposure = 0;
    w.txtIntegrationTime->setText("45");
    click(61, 50);
    EXPECT_EQ(w.txtIntegrationTime->text(), "45");
    // Only the first six characters are compared, the magnitude part before the sigma.
    EXPECT_EQ(w.lblMagnitude->text().left(6),
              NumberFormat::Format(Photometry::StarMagnitude(st, sk, stPix, skPix, 45, 25), "#0.000"));
}

// Two clicks with unchanged settings give one header and two data lines. Changing a radius adds no
// header, while changing the gain writes a second header before the next line.
TEST_F(SingleStarTest, TheHeaderBlockComesAfterAConstantChangesNotAfterARadius) {
    image(StarField());
    mdiSingleStarPhotometry& w = tool();
    const QString title = QStringLiteral("Korvane Single Star Photometry Tool");
    click(61, 50);
    click(61, 50);
    QString log = logText();
    EXPECT_EQ(count(log, title), 1);
    EXPECT_TRUE(log.contains("\r\n  Star_X   Star_Y    Max_ADU    Sky_ADU   Star_ADU      Mag " + QString(QChar(0xB1)) +
                             "Sigma\r\n"));
    EXPECT_TRUE(log.contains("   Image Caption:             [1] stars.fts\r\n"));
    EXPECT_TRUE(log.contains("   Filter:                    undefined\r\n"));
    EXPECT_TRUE(log.contains("   Star aperture radius:      6\r\n"));
    // The log ends in "\r\n", so the last section is empty and section -2 is the last data line;
    // both clicks measured the same star, so that line appears twice.
    const QString line = log.section("\r\n", -2, -2);
    EXPECT_EQ(log.count(line), 2);  // two data lines

    w.txtInner->setText("10");
    w.Radii()->txtInner_LostFocus();
    click(61, 50);
    EXPECT_EQ(count(logText(), title), 1);

    w.txtGain->setText("2");
    // Leaving the gain box reformats "2" to "2.0", and the changed constant is what triggers the
    // new header.
    w.txtInstrument_LostFocus(w.txtGain);
    EXPECT_EQ(w.txtGain->text(), "2.0");
    click(61, 50);
    EXPECT_EQ(count(logText(), title), 2);
    EXPECT_TRUE(logText().contains("   Gain [e/ADU]:              2.0\r\n"));
}

TEST_F(SingleStarTest, ACentroidThatFailsTheSecondTimeShowsNoCentroidAndSendsNothing) {
    // The first centroid from x = 31 is pulled onto the star at x = 33.5,
    // whose search box no longer fits in the 40-pixel-wide plane.
    VBArray<float> p = photfix::Plane(40, 60, 100);
    photfix::AddStar(p, 33.5, 30, 3000, 1.2, 1.2);
    image(p);
    mdiSingleStarPhotometry& w = tool();
    // The display shows the approximate position, marked with "~", and n/a values, and nothing
    // reaches the log.
    click(31, 30);
    EXPECT_EQ(w.lblMagConditions->text(), "No centroid.");
    EXPECT_TRUE(w.lblStarX->text().startsWith("~33."));
    EXPECT_EQ(w.lblMagnitude->text(), "n/a");
    EXPECT_EQ(w.lblSNR->text(), "S/N ratio = n/a");
    EXPECT_EQ(logText(), "");
}

TEST_F(SingleStarTest, ANoiseModelThatCannotBeEvaluatedIsNoPhotometry) {
    // A sky far below zero makes the noise variance negative.
    VBArray<float> p = photfix::Plane(120, 100, -100000);
    photfix::AddStar(p, 60.3, 50.6, 5000, 2, 2);
    image(p);
    mdiSingleStarPhotometry& w = tool();
    // Curves are on so the profile window exists and can be checked for empty marks. No message
    // box is shown either.
    w.chkCurves->setChecked(true);
    click(61, 50);
    EXPECT_EQ(w.lblMagConditions->text(), "No photometry.");
    EXPECT_EQ(w.lblStarSignal->text(), "Star Signal [e] = ?");
    EXPECT_TRUE(mdiStarProfile::get().picCurveOfGrowth->marks().empty());
    EXPECT_EQ(logText(), "");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SingleStarTest, WithAnalysisTheShownPositionIsTheAnalysisCentroid) {
    image(StarField());
    mdiSingleStarPhotometry& w = tool();
    w.chkCurves->setChecked(true);
    EXPECT_TRUE(ToolManagement::StarProfileLoaded);
    click(62, 52);
    float x = 62, y = 52;
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // The shown position equals three successive centroids from the click, the analysis having
    // refined the tool's two once more.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    EXPECT_EQ(w.lblStarX->text(), NumberFormat::Format(x, "###0.000"));
    EXPECT_EQ(w.lblStarY->text(), NumberFormat::Format(y, "###0.000"));
    EXPECT_FALSE(mdiStarProfile::get().picCurveOfGrowth->marks().empty());
    // Unchecking curves unloads the profile window but leaves the single-star tool active.
    w.chkCurves->setChecked(false);
    EXPECT_FALSE(ToolManagement::StarProfileLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttSingleStarPhotometry);
}

TEST_F(SingleStarTest, AClickWithoutAnImageDoesNothing) {
    mdiSingleStarPhotometry& w = tool();
    // Without an image, neither the analysis nor activating the form changes the labels or writes
    // to the log.
    w.PerformStarImageAnalysis();
    w.Form_Activate();
    EXPECT_EQ(w.lblStarX->text(), "0");
    EXPECT_EQ(logText(), "");
}

TEST(SingleStarReport, AWideValueShiftsTheLaterColumns) {
    SingleStar::Result m;
    m.StarMax = 5000;
    m.Sky = 100;
    m.StarMinusSky = 12345;
    m.Magnitude = 12.3456f;
    m.MagSigma = 0.0123f;
    // The first column is eight characters wide, so the nine-character x value pushes every later
    // column one place right. The magnitude and sigma round to three decimals: 12.3456 to 12.346
    // and 0.0123 to 0.012.
    EXPECT_EQ(SingleStar::ReportLine(12345.678f, 50.5f, m),
              "12345.680   50.500     5000.0      100.0    12345.0   12.346  0.012\r\n");
    EXPECT_EQ(SingleStar::ReportLine(61.25f, 50.5f, m),
              "  61.250   50.500     5000.0      100.0    12345.0   12.346  0.012\r\n");
}

}  // namespace
