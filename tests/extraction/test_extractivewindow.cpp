// The extractive photometry tool window: its options, boxes and stored
// parameters, the star and sky clicks, Extract with its questions, marks and
// report, and its pixel-to-sky conversion.
#include <QComboBox>
#include <QMdiArea>
#include <functional>
#include <QFile>
#include <QLocale>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "extraction/mdiextractivephotometry.h"
#include "extractionfixture.h"
#include "picturemouse.h"
#include "settings/settingsstore.h"
#include "settings/shellstate.h"

namespace {

using ToolManagement::ttExtractivePhotometry;
// Glyph colours for telling the tool's marks apart, as the tests below use them. Green marks a
// measured star, blue marks a sky disc or a candidate's cross, and yellow marks an accepted star's
// aperture.
constexpr int32_t kGreen = 65280, kBlue = 16711680, kYellow = 65535;

// Four Gaussian stars (sigma 2) on a flat sky of 100, brightest (100.4, 110.3).
VBArray<float> FourStars() {
    // Sky 100 on a 200 x 160 plane. Each star is at least 50 px from any other, so the apertures
    // and annuli do not overlap.
    VBArray<float> p = photfix::Plane(200, 160, 100);
    photfix::AddStar(p, 50.3, 40.6, 5000, 2, 2);
    photfix::AddStar(p, 150.2, 40.4, 3000, 2, 2);
    photfix::AddStar(p, 100.4, 110.3, 8000, 2, 2);
    photfix::AddStar(p, 40.5, 120.2, 2000, 2, 2);
    return p;
}

class ExtractiveTest : public StarWindowTest {
protected:
    // The tool is unloaded and the C locale restored before the base teardown. A test that
    // switches to German would otherwise change the number formats of later tests.
    void TearDown() override {
        mdiExtractivePhotometry::unload();
        QLocale::setDefault(QLocale::c());
        StarWindowTest::TearDown();
    }
    // After unload, the next call gives a newly loaded window, which reads its options again from
    // the stored settings.
    static mdiExtractivePhotometry& tool() { return mdiExtractivePhotometry::showForm(); }
    // Radio buttons are found by name and index, for example "opbColSep_2".
    static QRadioButton* option(mdiExtractivePhotometry& w, const char* name, int i) {
        return w.findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
    }
    int16_t field(const VBArray<float>& p, float exposure = 60) {
        const int16_t s = image(p, exposure);
        doc(s).AspectRatio = 1;
        return s;
    }
    // A left press at (xd, yd) and release at (xu, yu), routed to the active tool.
    void drag(float xd, float yd, float xu, float yu) {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        d.XPixelDown = xd;
        d.YPixelDown = yd;
        click(xu, yu);
    }
    // Keeps only glyphs in use that belong to the given tool, so marks left by another tool on the
    // same document are not counted.
    static std::vector<GlyphEntry> marks(const mdiDoc& d, int32_t tool = ttExtractivePhotometry) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == tool) out.push_back(g);
        return out;
    }
    static std::vector<GlyphEntry> marksOf(const mdiDoc& d, int32_t color) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : marks(d))
            if (g.Color == color) out.push_back(g);
        return out;
    }
    // Enter typed in a box.
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        emit box->returnPressed();
    }
    // The lines of the report after its column heading.
    static QStringList reportLines(const QString& text) {
        QStringList lines = text.split(QStringLiteral("\r\n"));
        while (!lines.isEmpty() && !lines.front().contains(QStringLiteral("Max_ADU"))) lines.pop_front();
        if (!lines.isEmpty()) lines.pop_front();
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
        return lines;
    }
    // Header labels are padded to 29 characters, followed by the separator. In "   Star aperture
    // radius:     ,6" the comma is at index 29 and the value "6" starts at index 30.
    static QString headerValue(const QString& text, const QString& label) {
        for (const QString& l : text.split(QStringLiteral("\r\n")))
            if (l.startsWith(label)) return l.mid(29 + 1);
        return {};
    }
    QString logText() const { return InspectionTest::logText(); }
};

// ---- Options, boxes and stored parameters -----------------------------------

TEST_F(ExtractiveTest, SeparatorSurvivesCloseAndReopen) {
    // A new window starts with option 0, the space separator.
    mdiExtractivePhotometry& w = tool();
    EXPECT_TRUE(option(w, "opbColSep", 0)->isChecked());
    EXPECT_EQ(w.cboThresh->count(), 7);
    option(w, "opbColSep", 2)->click();
    EXPECT_EQ(w.ColumnSeparator, QStringLiteral("\t"));
    mdiExtractivePhotometry::unload();
    // The choice is stored when the window unloads; the reopened window then restores both the
    // option and the separator.
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "ColSepOption", ""), QStringLiteral("2"));
    mdiExtractivePhotometry& again = tool();
    EXPECT_TRUE(option(again, "opbColSep", 2)->isChecked());
    EXPECT_EQ(again.ColumnSeparator, QStringLiteral("\t"));
    EXPECT_EQ(again.SeparatorIndex, 2);
}

TEST_F(ExtractiveTest, StoredSeparatorIndexSelectsItsOption) {
    // A stored "1" or "2" selects that option. "3" and the non-number "x" both fall back to option
    // 0 and a space.
    for (const auto& [stored, index, sep] : {std::tuple{"1", 1, ","}, std::tuple{"2", 2, "\t"},
                                             std::tuple{"3", 0, " "}, std::tuple{"x", 0, " "}}) {
        Settings::SaveSetting("PhotometryConstants", "ColSepOption", stored);
        mdiExtractivePhotometry& w = tool();
        EXPECT_TRUE(option(w, "opbColSep", index)->isChecked()) << stored;
        EXPECT_EQ(w.ColumnSeparator, QString::fromLatin1(sep)) << stored;
        mdiExtractivePhotometry::unload();
    }
}

TEST_F(ExtractiveTest, SensitivityEntriesAndTheirData) {
    mdiExtractivePhotometry& w = tool();
    const char* texts[] = {"Ultra-Low", "Very Low", "Low", "Normal", "High", "Very High", "Ultra-High"};
    // Each sensitivity entry carries a number as item data. The Extract test shows the threshold
    // factor as this value divided by 100: 120 gives 1.2.
    const int data[] = {800, 400, 200, 120, 90, 45, 20};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(w.cboThresh->itemText(i), QString::fromLatin1(texts[i]));
        EXPECT_EQ(w.cboThresh->itemData(i).toInt(), data[i]);
    }
    EXPECT_EQ(w.cboThresh->currentIndex(), 3);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
}

TEST_F(ExtractiveTest, SaveDefaultRecallKeepsEachKey) {
    mdiExtractivePhotometry& w = tool();
    w.txtMaximumStarMag->setText("18");
    w.txtMaximumSigmaMag->setText("0.2");
    // Save stores the two boxes with two decimals, "18.00" and "0.20". Recall shows them again
    // with one decimal, after Defaults had reset them.
    w.cmdSave_Click();
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "MaximumStarMag", ""), QStringLiteral("18.00"));
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "MaximumSigmaMag", ""), QStringLiteral("0.20"));
    w.cmdDefaults_Click();
    EXPECT_EQ(w.txtMaximumStarMag->text(), QStringLiteral("25.0"));
    EXPECT_EQ(w.txtMaximumSigmaMag->text(), QStringLiteral("1.0"));
    EXPECT_EQ(w.txtZconstant->text(), QStringLiteral("25"));
    EXPECT_EQ(w.txtOuter->text(), QStringLiteral("15.0"));
    w.cmdRecall_Click();
    EXPECT_EQ(w.txtMaximumStarMag->text(), QStringLiteral("18.0"));
    EXPECT_EQ(w.txtMaximumSigmaMag->text(), QStringLiteral("0.2"));
}

TEST_F(ExtractiveTest, StoredInnerRadiusBelowStarRadiusReadsStarPlusThree) {
    // The stored inner radius of 5 lies below the star radius of 8, so it reads as 8 + 3 = 11. The
    // outer radius of 9 then lies below 11 and becomes 11 + 9 = 20. The inner spin box holds ten
    // times the radius, 110.
    Settings::SaveSetting("PhotometryConstants", "PhotomDiaphragm", "8");
    Settings::SaveSetting("PhotometryConstants", "PhotomInnerAnnulus", "5");
    Settings::SaveSetting("PhotometryConstants", "PhotomOuterAnnulus", "9");
    mdiExtractivePhotometry& w = tool();
    EXPECT_EQ(w.txtStarD->text(), QStringLiteral("8.0"));
    EXPECT_EQ(w.txtInner->text(), QStringLiteral("11.0"));
    EXPECT_EQ(w.txtOuter->text(), QStringLiteral("20.0"));  // below the inner radius: inner + 9
    EXPECT_EQ(w.updInner->value(), 110);
}

TEST_F(ExtractiveTest, BoxChecksOnEnter) {
    mdiExtractivePhotometry& w = tool();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
        float* variable;
        float value;
    };
    // Each case is typed and entered into a fresh state of its box. StarSigma is held to 0.5..20
    // and an empty box gives 1.6. Negative sky and magnitude values go to 0. Other empty boxes
    // take 1000, 10 and 1. The sigma-mag limit is held to at least 0.01 and the minimum ADUs to at
    // least 1.
    const Case cases[] = {
        {w.txtStarSigma, "30", "20.0", &w.StarSigma, 20},
        {w.txtStarSigma, "0.1", "0.5", &w.StarSigma, 0.5f},
        {w.txtStarSigma, "", "1.6", &w.StarSigma, 1.6f},
        {w.txtStarSigma, "3.25", "3.25", &w.StarSigma, 3.25f},
        {w.txtSkyBackground, "-5", "0", &w.SkyBackground, 0},
        {w.txtSkyBackground, "", "1000", &w.SkyBackground, 1000},
        {w.txtSkyNoise, "", "10", &w.SkyNoise, 10},
        {w.txtMaximumSigmaMag, "0.001", "0.01", &w.MaximumSigmaMag, 0.01f},
        {w.txtMinimumStarADUs, "0.5", "1", &w.MinimumStarADUs, 1},
        {w.txtMaximumStarMag, "-3", "0", &w.MaximumStarMag, 0},
        {w.txtMaximumStarMag, "17.50", "17.5", &w.MaximumStarMag, 17.5f},
        {w.txtMinimumStarDistance, "", "1", &w.MinimumStarDistance, 1},
        {w.txtGain, "2", "2.0", &w.Gain, 2},
    };
    for (const Case& c : cases) {
        enter(c.box, QString::fromLatin1(c.typed));
        // Both the text shown and the field behind it are checked, so a box that shows the
        // corrected value without storing it fails.
        EXPECT_EQ(c.box->text(), QString::fromLatin1(c.shown)) << c.box->objectName().toStdString() << " " << c.typed;
        EXPECT_EQ(*c.variable, c.value) << c.box->objectName().toStdString() << " " << c.typed;
    }
}

TEST_F(ExtractiveTest, RadiusBoxesKeepTheirOrder) {
    mdiExtractivePhotometry& w = tool();
    // After Defaults the inner radius is 9. A star radius of 12 would exceed it and is held at
    // 9.0. An outer radius of 9.5 is raised to 10.0 and one of 200 is held at 100.0.
    w.cmdDefaults_Click();
    ASSERT_EQ(w.txtInner->text(), QStringLiteral("9.0"));
    enter(w.txtStarD, "12");
    EXPECT_EQ(w.txtStarD->text(), QStringLiteral("9.0"));
    enter(w.txtStarD, "6");
    enter(w.txtOuter, "9.5");
    EXPECT_EQ(w.txtOuter->text(), QStringLiteral("10.0"));
    enter(w.txtOuter, "200");
    EXPECT_EQ(w.txtOuter->text(), QStringLiteral("100.0"));
}

TEST_F(ExtractiveTest, DefaultKeepsTheSkyBoxesAndResetsTheOptions) {
    mdiExtractivePhotometry& w = tool();
    w.txtSkyBackground->setText("432");
    w.txtSkyNoise->setText("\u00b17.25");
    option(w, "opbColSep", 1)->click();
    option(w, "opbOutputData", 1)->setChecked(true);
    w.cboThresh->setCurrentIndex(6);
    // Defaults leaves the two sky boxes as typed, the plus-minus sign included. It resets the
    // separator, the output option, the sensitivity (to Normal) and the minimum star distance.
    w.cmdDefaults_Click();
    EXPECT_EQ(w.txtSkyBackground->text(), QStringLiteral("432"));
    EXPECT_EQ(w.txtSkyNoise->text(), QStringLiteral("\u00b17.25"));
    EXPECT_TRUE(option(w, "opbColSep", 0)->isChecked());
    EXPECT_EQ(w.ColumnSeparator, QStringLiteral(" "));
    EXPECT_TRUE(option(w, "opbOutputData", 0)->isChecked());
    EXPECT_EQ(w.cboThresh->currentText(), QStringLiteral("Normal"));
    EXPECT_EQ(w.txtMinimumStarDistance->text(), QStringLiteral("6.0"));
}

TEST_F(ExtractiveTest, ClosingRemovesOnlyItsOwnMarks) {
    const int16_t s = field(FourStars());
    mdiExtractivePhotometry& w = tool();
    EXPECT_EQ(ToolManagement::ActiveTool, ttExtractivePhotometry);
    EXPECT_TRUE(ToolManagement::ExtractivePhotometryLoaded);
    // Extract makes the tool's marks; the next line adds one circle under another tool's id, which
    // unload must leave in place.
    w.cmdExtract_Click();
    ASSERT_FALSE(marks(doc(s)).empty());
    doc(s).Draw_Circle(10, 10, 3, kGreen, ToolManagement::ttSingleImagePhotometry);
    mdiExtractivePhotometry::unload();
    EXPECT_TRUE(marks(doc(s)).empty());
    EXPECT_EQ(marks(doc(s), ToolManagement::ttSingleImagePhotometry).size(), 1u);
    // Unloading also clears the active tool and the loaded flag.
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_FALSE(ToolManagement::ExtractivePhotometryLoaded);
}

// ---- Clicks --------------------------------------------------------------------

TEST_F(ExtractiveTest, ClickOnAStarShowsItsSigma) {
    const int16_t s = field(FourStars());
    mdiExtractivePhotometry& w = tool();
    // The reference sigma uses the same annulus the boxes hold, so the text the tool writes can be
    // compared exactly.
    const float inner = StringOps::TextToSingle(w.txtInner->text()), outer = StringOps::TextToSingle(w.txtOuter->text());
    float x = 50.3f, y = 40.6f, sigma = 0;
    ASSERT_TRUE(doc(s).Photometry_Centroid(6, x, y));
    ASSERT_TRUE(doc(s).Photometry_Sigma(x, y, 6, inner, outer, sigma));
    // A click at a star's position measures it. The green circle sits at the whole-pixel centroid,
    // (50, 41), with the star radius of 6, and the sigma box shows the value with two decimals.
    drag(50.3f, 40.6f, 50.3f, 40.6f);
    const auto green = marksOf(doc(s), kGreen);
    ASSERT_EQ(green.size(), 1u);
    EXPECT_EQ(green[0].X1, 50.0f);
    EXPECT_EQ(green[0].Y1, 41.0f);
    EXPECT_EQ(green[0].Radius, 6.0f);
    EXPECT_EQ(w.txtStarSigma->text(), NumberFormat::Format(sigma, QStringLiteral("##0.00")));
    EXPECT_NEAR(sigma, 2, 0.1);
    EXPECT_EQ(doc(s).CurrentGlyph, 2);
}

// The first click on an image measures: on the image current when the tool
// opens, on one whose window is brought to the front, and on one made while
// the tool is open.
TEST_F(ExtractiveTest, TheFirstClickOnEachImageMeasuresTheStar) {
    const int16_t opened = field(FourStars()), behind = field(FourStars());
    area->setActiveSubWindow(doc(opened).Window());
    QCoreApplication::processEvents();
    ASSERT_EQ(DocManagement::CurrentDoc, opened);
    mdiExtractivePhotometry& w = tool();
    // The images are reached in three ways: the image current when the tool opened, one brought to
    // the front, and one made after the tool opened. Each must be current before its click.
    const std::function<int16_t()> images[] = {
        [&] { return opened; },
        [&] {
            area->setActiveSubWindow(doc(behind).Window());
            QCoreApplication::processEvents();
            return behind;
        },
        [&] { return field(FourStars()); },
    };
    for (const auto& frontImage : images) {
        const int16_t s = frontImage();
        ASSERT_EQ(DocManagement::CurrentDoc, s);
        // The sigma box gets unreadable text first, so only a new measurement can put a value near
        // 2 there.
        w.txtStarSigma->setText("x");
        clickOnPicture(doc(s), QPointF(50.3, 40.6));
        EXPECT_NEAR(StringOps::TextToSingle(w.txtStarSigma->text()), 2.0f, 0.1f) << "slot " << s;
        const auto green = marksOf(doc(s), kGreen);
        ASSERT_EQ(green.size(), 1u) << "slot " << s;
        EXPECT_EQ(green[0].X1, 50.0f);
        EXPECT_EQ(green[0].Y1, 41.0f);
    }
    // No message box may appear on any of the three clicks.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ExtractiveTest, SkyClickNeedsMoreThanFortyPixels) {
    VBArray<float> p = FourStars();
    // The 41 x 41 patch around (160, 80) holds values 100..104, far from any star, so a click
    // there finds no star and is taken as sky.
    for (int y = 60; y <= 100; ++y)
        for (int x = 140; x <= 180; ++x) p(x, y) = float(100 + (x * 7 + y * 3) % 5);  // 100 .. 104
    const int16_t s = field(p);
    mdiExtractivePhotometry& w = tool();
    w.txtSkyBackground->setText("1000");
    w.txtStarD->setText("3.0");
    // A click uses the star radius as the disc. Radius 3 covers 29 pixels with dx^2 + dy^2 <= 9,
    // too few, so no mark appears and the sky box keeps 1000.
    drag(160, 80, 160, 80);  // 29 pixels
    EXPECT_TRUE(marks(doc(s)).empty());
    EXPECT_EQ(w.txtSkyBackground->text(), QStringLiteral("1000"));
    w.txtStarD->setText("4.0");
    drag(160, 80, 160, 80);  // 49 pixels
    const auto blue = marksOf(doc(s), kBlue);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(blue[0].Radius, 4.0f);
    // The median and standard deviation of the 49 values, by hand.
    std::vector<float> v;
    // The disc of radius 4 has 49 pixels. Their median is the 25th sorted value, v[24], and the
    // noise is the sample standard deviation with n - 1 = 48.
    for (int x = 156; x <= 164; ++x)
        for (int y = 76; y <= 84; ++y)
            if ((x - 160) * (x - 160) + (y - 80) * (y - 80) <= 16) v.push_back(p(x, y));
    ASSERT_EQ(v.size(), 49u);
    std::sort(v.begin(), v.end());
    double mean = 0, ss = 0;
    for (float f : v) mean += f;
    mean /= 49;
    for (float f : v) ss += (f - mean) * (f - mean);
    EXPECT_EQ(w.SkyBackground, v[24]);
    EXPECT_NEAR(w.SkyNoise, std::sqrt(ss / 48), 1e-5);
    EXPECT_EQ(w.txtSkyBackground->text(), StringOps::SingleToText(v[24]));
    EXPECT_EQ(w.txtSkyNoise->text(), QChar(0xB1) + NumberFormat::Format(w.SkyNoise, QStringLiteral("#####0.00")));
}

// A sky click made with the mouse: the Sky PV is the median, and the noise the
// standard deviation, of the disc's finite pixels; a blank (NaN) or infinite
// pixel is no sky. A disc without one reads as it always has.
TEST_F(ExtractiveTest, SkyClickReadsTheFinitePixelsOfTheDisc) {
    // The blank pixels lie inside the disc of radius 4 about (160, 80), so each case counts 49
    // minus its blanks.
    const struct {
        const char* name;
        std::vector<QPoint> blanks;
        std::vector<float> values;
    } cases[] = {
        {"no blank", {}, {}},
        {"one NaN", {{160, 80}}, {NAN}},
        {"NaN and infinity", {{158, 81}, {161, 77}}, {NAN, INFINITY}},
    };
    for (const auto& c : cases) {
        VBArray<float> p = FourStars();
        for (int y = 70; y <= 90; ++y)
            for (int x = 150; x <= 170; ++x) p(x, y) = 100 + 0.25f * float((x * 7 + y * 3) % 11) + 0.001f * float(x + 21 * y);
        for (size_t i = 0; i < c.blanks.size(); ++i) p(c.blanks[i].x(), c.blanks[i].y()) = c.values[i];
        const int16_t s = field(p);
        mdiExtractivePhotometry& w = tool();
        w.txtStarD->setText("4.0");
        w.txtSkyBackground->setText("1000");
        dragOnPicture(doc(s), {160, 80}, {160, 80});
        // The disc of radius 4 about (160, 80): 49 pixels less the blanks.
        const extfix::DiscSky sky = extfix::FiniteDiscSky(p, 160, 80, 16);
        ASSERT_EQ(sky.n, 49 - c.blanks.size()) << c.name;
        EXPECT_EQ(w.SkyBackground, sky.median) << c.name;
        EXPECT_NEAR(w.SkyNoise, sky.sd, 1e-5) << c.name;
        EXPECT_EQ(w.txtSkyBackground->text(), StringOps::SingleToText(sky.median)) << c.name;
        EXPECT_EQ(w.txtSkyNoise->text(), QChar(0xB1) + NumberFormat::Format(w.SkyNoise, QStringLiteral("#####0.00")))
            << c.name;
        ASSERT_EQ(marksOf(doc(s), kBlue).size(), 1u) << c.name;
        // Unloading makes each case start with a new tool on its own new image.
        mdiExtractivePhotometry::unload();
    }
}

TEST_F(ExtractiveTest, DragSetsTheDiscRadius) {
    const int16_t s = field(FourStars());
    tool();
    // Release 6 px right and 8 px down from the press: the radius is sqrt(36 + 64) = 10, and the
    // disc is centred on the press point.
    drag(100, 60, 106, 68);  // 10 pixels
    const auto blue = marksOf(doc(s), kBlue);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(blue[0].Radius, 10.0f);
    EXPECT_EQ(blue[0].X1, 100.0f);
    EXPECT_EQ(blue[0].Y1, 60.0f);
}

TEST_F(ExtractiveTest, NarrowStarIsTakenAsSky) {
    VBArray<float> p = photfix::Plane(80, 80, 100);
    // A star of sigma 0.45 measures below 0.5, so the click treats it as sky. It draws a blue disc
    // and no green circle, and the sigma box reads 2.0.
    photfix::AddStar(p, 40, 40, 5000, 0.45, 0.45);
    const int16_t s = field(p);
    mdiExtractivePhotometry& w = tool();
    float x = 40, y = 40, sigma = 0;
    ASSERT_TRUE(doc(s).Photometry_Centroid(6, x, y));
    ASSERT_TRUE(doc(s).Photometry_Sigma(x, y, 6, 9, 18, sigma));
    ASSERT_LT(sigma, 0.5f);
    EXPECT_EQ(w.txtOuter->text(), QStringLiteral("18.0"));
    drag(40, 40, 40, 40);
    EXPECT_TRUE(marksOf(doc(s), kGreen).empty());
    EXPECT_EQ(marksOf(doc(s), kBlue).size(), 1u);
    EXPECT_EQ(w.txtStarSigma->text(), QStringLiteral("2.0"));
}

TEST_F(ExtractiveTest, MiddleReleaseDoesNothing) {
    const int16_t s = field(FourStars());
    tool();
    mdiDoc& d = doc(s);
    d.XPixelDown = d.XPixelUp = 50.3f;
    d.YPixelDown = d.YPixelUp = 40.6f;
    // The release is routed with a button argument of 4 rather than the left button, and it leaves
    // no mark.
    ToolManagement::CallMouseEntry(ttExtractivePhotometry, ToolManagement::MouseEvent::Release, DocHandle::ofSlot(s),
                                   4, 0);
    EXPECT_TRUE(marks(d).empty());
}

// ---- Extract -------------------------------------------------------------------

TEST_F(ExtractiveTest, NoImagesAreOpen) {
    mdiExtractivePhotometry& w = tool();
    w.cmdExtract_Click();
    // Extract with no document open stops with a warning.
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows Warning|No images are open."});
}

TEST_F(ExtractiveTest, AstrometryFormatNeedsASolutionBeforeAnyDialog) {
    const int16_t s = field(FourStars());
    mdiExtractivePhotometry& w = tool();
    // Astrometric output on an image without a solution must warn before any save dialog opens,
    // and must leave no marks.
    option(w, "opbOutputData", 1)->setChecked(true);
    option(w, "opbOutputReport", 1)->setChecked(true);
    w.cmdExtract_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows Warning|Astrometric coefficients not available."});
    for (const auto& c : ui.calls) EXPECT_NE(c.kind, QStringLiteral("save"));
    EXPECT_TRUE(marks(doc(s)).empty());
}

TEST_F(ExtractiveTest, SensitivityGivesTheThresholdFactor) {
    field(FourStars());
    mdiExtractivePhotometry& w = tool();
    // Sensitivity indices 3, 0 and 6 carry data 120, 800 and 20, which give factors 1.2, 8.0 and
    // 0.2.
    for (const auto& [index, factor] : {std::pair{3, 1.2f}, std::pair{0, 8.0f}, std::pair{6, 0.2f}}) {
        w.cboThresh->setCurrentIndex(index);
        w.cmdExtract_Click();
        EXPECT_EQ(w.ThresholdFactor, factor) << index;
    }
    // Extract turns the sigma box's 2.0 into a width of 2.35 times 2.0.
    EXPECT_EQ(w.StarSigma, float(2.35 * 2.0));
}

TEST_F(ExtractiveTest, ReportRunsFromTheBrightestStar) {
    const int16_t s = field(FourStars());
    mdiExtractivePhotometry& w = tool();
    w.cmdExtract_Click();
    const QString log = logText();
    const QStringList lines = reportLines(log);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(headerValue(log, "   Stars Found:"), QStringLiteral("4"));
    // The expected x of each line, brightest first: the amplitudes 8000, 5000, 3000 and 2000
    // belong to x 100.4, 50.3, 150.2 and 40.5.
    const float xs[] = {100.4f, 50.3f, 150.2f, 40.5f};
    float last = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const QStringList f = lines[i].split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(f.size(), 7) << lines[i].toStdString();
        EXPECT_NEAR(f[0].toDouble(), xs[i], 0.05) << i;
        // The sixth field is the magnitude. It never falls down the report, so fainter stars
        // follow brighter ones.
        EXPECT_GE(f[5].toFloat(), last);
        last = f[5].toFloat();
    }
    // Marks: a cross per candidate, a yellow circle of radius StarD per star.
    EXPECT_EQ(marksOf(doc(s), kBlue).size(), 8u);
    const auto yellow = marksOf(doc(s), kYellow);
    ASSERT_EQ(yellow.size(), 4u);
    EXPECT_EQ(yellow[0].Radius, 6.0f);
    // The counts of the first (brightest) star, as the finder's procedures leave them.
    StarDataExtractor::CandidateList list;
    // The same procedures, run in the same order as Extract, rebuild the list. Its first entry
    // after the sort by magnitude gives the pixel counts the header must show.
    StarDataExtractor::FindStarCandidates(s, w.StarSigma, 6, 1.2f, 0, 199, 0, 159, list);
    StarDataExtractor::SortCandidatesByPeak(list);
    StarDataExtractor::RemoveCloseCandidates(6, list);
    ASSERT_EQ(StarDataExtractor::MeasureCandidates(s, w.StarD, w.inner, w.outer, 1, 10, 1, 60, 25, 1, 25, 1, list), 4);
    StarDataExtractor::SortCandidatesByMagnitude(list);
    EXPECT_GT(list[1].SkPix, 0);
    EXPECT_EQ(headerValue(log, "   Sky annulus pixels:"), QString::number(list[1].SkPix));
    EXPECT_EQ(headerValue(log, "   Star aperture pixels:"), QString::number(list[1].StPix));
    EXPECT_EQ(headerValue(log, "   Zero point:"), w.txtZconstant->text());
    EXPECT_EQ(headerValue(log, "   Filter:"), QStringLiteral("undefined"));
    // The log starts with an empty line, then the title, then the version line.
    EXPECT_TRUE(log.startsWith(QStringLiteral("\r\nKorvane Extractive Photometry Tool\r\n   Korvane v. ") +
                               KOR::VersionNumber() + QStringLiteral("\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("  Star_X   Star_Y    Max_ADU    Sky_ADU   Star_ADU      Mag \u00b1 Sigma\r\n")));
}

TEST_F(ExtractiveTest, AllStarsTooFaintLeavesNoMark) {
    const int16_t s = field(FourStars());
    mdiExtractivePhotometry& w = tool();
    // A faintest-magnitude limit of 0 refuses every star. Extract then only advises: it leaves no
    // marks and writes nothing to the log.
    w.txtMaximumStarMag->setText("0");
    w.cmdExtract_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane Advisory|Limit parameters eliminated every star."});
    EXPECT_TRUE(marks(doc(s)).empty());
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(ExtractiveTest, CloserCandidateWithTheLowerPeakLosesItsCross) {
    VBArray<float> p = photfix::Plane(100, 80, 100);
    // Two narrow stars 3 px apart, with peaks 6000 and 3000. The finder returns both before
    // Extract runs.
    photfix::AddStar(p, 50, 40, 6000, 0.7, 0.7);
    photfix::AddStar(p, 53, 40, 3000, 0.7, 0.7);
    const int16_t s = field(p);
    mdiExtractivePhotometry& w = tool();
    w.txtStarSigma->setText("0.7");
    w.txtStarD->setText("2.0");
    // Both peaks are candidates of the finder.
    StarDataExtractor::CandidateList list;
    ASSERT_EQ(StarDataExtractor::FindStarCandidates(s, float(2.35 * 0.7f), 2, 1.2f, 0, 99, 0, 79, list), 2);
    w.cmdExtract_Click();
    const auto crosses = marksOf(doc(s), kBlue);
    // Only one cross (two glyphs) is left. Its horizontal arm runs from 46 to 54 at y 40, centred
    // on the brighter star at 50.
    ASSERT_EQ(crosses.size(), 2u);
    EXPECT_EQ(crosses[0].X1, 46.0f);
    EXPECT_EQ(crosses[0].X2, 54.0f);
    EXPECT_EQ(crosses[0].Y1, 40.0f);
}

// A grid of n narrow stars 8 pixels apart.
VBArray<float> Grid(int n) {
    // Up to 40 stars per row, 8 px apart. For 1000 stars, 25 rows reach y = 202 and the last
    // column reaches x = 322, inside the 333 x 213 plane. Each star is a peak of 3000 with four
    // neighbours of 600.
    VBArray<float> p = photfix::Plane(333, 213, 100);
    for (int k = 0; k < n; ++k) {
        const int x = 10 + 8 * (k % 40), y = 10 + 8 * (k / 40);
        p(x, y) += 3000;
        for (int j = -1; j <= 1; j += 2) {
            p(x + j, y) += 600;
            p(x, y + j) += 600;
        }
    }
    return p;
}

TEST_F(ExtractiveTest, AThousandCandidatesAsk) {
    // 1000 candidates ask whether to go on and 999 do not. The one Cancel answer queued ends the
    // run at the question.
    for (const auto& [n, asks] : {std::pair{1000, true}, std::pair{999, false}}) {
        const int16_t s = field(Grid(n));
        StarDataExtractor::CandidateList list;
        ASSERT_EQ(StarDataExtractor::FindStarCandidates(s, float(2.35 * 0.5f), 2, 1.2f, 0, 332, 0, 212, list), n);
        mdiExtractivePhotometry& w = tool();
        w.txtStarSigma->setText("0.5");
        w.txtStarD->setText("2.0");
        w.txtInner->setText("2.5");
        w.txtOuter->setText("3.5");
        w.txtMinimumStarDistance->setText("2");
        ui.calls.clear();
        ui.answers = {Ui::Cancel};
        w.cmdExtract_Click();
        // The count is printed with a leading space.
        const QString question = QStringLiteral(" 1000 candidate stars found.\r\nIf this is too many, click on Cancel."
                                                "\r\nReduce Sensitivity, then try again.");
        bool asked = false;
        for (const auto& c : ui.calls) asked |= c.kind == QStringLiteral("message") && c.text == question;
        EXPECT_EQ(asked, asks) << n;
        if (asks) {
            EXPECT_EQ(marksOf(doc(s), kBlue).size(), 2000u);  // Cancel leaves the crosses
        }
        ui.answers.clear();
        // Closing the image before the next case makes the next field the current image.
        DocManagement::CloseDoc(s);
    }
}

class ExtractiveFileTest : public ExtractiveTest {
protected:
    // Every report file lives in this test's own temporary directory.
    QString pathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QString read(const QString& path) {
        QFile f(path);
        // A file that cannot be opened reads as "<missing>", so the comparison fails with a
        // visible value.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Selecting the file output option makes Extract open a save dialog, and the queued result
    // answers it with this path.
    void chooseFile(mdiExtractivePhotometry& w, const QString& path) {
        option(w, "opbOutputReport", 1)->setChecked(true);
        Ui::SaveResult r;
        r.path = path;
        ui.saves.push_back(r);
    }
    QTemporaryDir dir;
};

TEST_F(ExtractiveFileTest, FileHoldsExactlyTheDataLogText) {
    field(FourStars());
    mdiExtractivePhotometry& w = tool();
    // The first run writes to the log. The second, to a file, must write that same text and add
    // nothing to the log.
    w.cmdExtract_Click();
    const QString log = logText();
    ASSERT_FALSE(log.isEmpty());
    chooseFile(w, pathOf("Photo.txt"));
    w.cmdExtract_Click();
    EXPECT_EQ(read(pathOf("Photo.txt")), log);
    EXPECT_EQ(logText(), log);  // nothing more in the log
    // The chosen file's directory becomes the stored photometry path.
    EXPECT_EQ(KOR::PhotoPath, dir.path());
}

TEST_F(ExtractiveFileTest, ExistingFileIsReplacedOnlyAfterYesWithACompleteReport) {
    field(FourStars());
    mdiExtractivePhotometry& w = tool();
    const QString path = pathOf("old.txt");
    write(path, "old report\r\n");
    chooseFile(w, path);
    ui.answers = {Ui::No};
    // Answering No to the overwrite question leaves the old file as it was.
    w.cmdExtract_Click();
    EXPECT_EQ(read(path), QStringLiteral("old report\r\n"));
    EXPECT_EQ(boxes().front(), QStringLiteral("|Overwrite existing file?"));
    // Yes, but every star is refused: the old file stays whole.
    w.txtMaximumStarMag->setText("0");
    chooseFile(w, path);
    ui.answers = {Ui::Yes};
    // Yes with every star refused must still leave the old file whole, so the file is replaced
    // only when a report exists to go in it.
    w.cmdExtract_Click();
    EXPECT_EQ(read(path), QStringLiteral("old report\r\n"));
    w.txtMaximumStarMag->setText("25");
    chooseFile(w, path);
    ui.answers = {Ui::Yes};
    w.cmdExtract_Click();
    EXPECT_EQ(reportLines(read(path)).size(), 4);
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(ExtractiveFileTest, ImageFileCannotBeTheReport) {
    const int16_t s = field(FourStars());
    // The image's own file is chosen as the report. Extract refuses it with a warning and leaves
    // the bytes untouched.
    doc(s).OriginalFilePath = dir.path();
    doc(s).OriginalFileName = QStringLiteral("stars.fts");
    write(pathOf("stars.fts"), "image");
    mdiExtractivePhotometry& w = tool();
    chooseFile(w, pathOf("stars.fts"));
    w.cmdExtract_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows Warning|" + pathOf("stars.fts") +
                                            " is being measured; choose another name."});
    EXPECT_EQ(read(pathOf("stars.fts")), QStringLiteral("image"));
}

TEST_F(ExtractiveTest, CommaSeparatorWritesNumbersWithAPoint) {
    // German uses a comma as its decimal mark, which would clash with the comma separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    field(FourStars());
    mdiExtractivePhotometry& w = tool();
    option(w, "opbColSep", 1)->click();
    w.cmdExtract_Click();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("   Korvane v.,") + KOR::VersionNumber() + QStringLiteral("\r\n")));
    // Each header value follows the separator at index 29, here ",6".
    EXPECT_TRUE(log.contains(QStringLiteral("   Star aperture radius:     ,6\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("   Exposure Time:            ,60 seconds\r\n")));
    const QStringList lines = reportLines(log);
    ASSERT_EQ(lines.size(), 4);
    for (const QString& l : lines) {
        const QStringList f = l.split(',');
        ASSERT_EQ(f.size(), 7) << l.toStdString();
        // With the comma separator, the x and magnitude fields carry a point, so each line still
        // splits into exactly 7 fields.
        EXPECT_TRUE(f[0].contains('.')) << l.toStdString();
        EXPECT_TRUE(f[5].contains('.')) << l.toStdString();
    }
    // With a space, the user's separator.
    frmMLog::unload();
    option(w, "opbColSep", 0)->click();
    w.cmdExtract_Click();
    const QStringList spaced = reportLines(logText());
    ASSERT_EQ(spaced.size(), 4);
    // With a space separator the locale's own decimal comma returns.
    EXPECT_TRUE(spaced[0].split(' ', Qt::SkipEmptyParts)[0].contains(','));
}

TEST_F(ExtractiveTest, AstrometryLinesGiveTheSkyPositions) {
    const int16_t s = field(FourStars());
    mdiDoc& d = doc(s);
    d.AstrometrySet = true;
    d.PixelWidth = 9;
    d.PixelHeight = 9;
    d.FocalLength = 1000;
    d.RA0 = 150;
    d.DEC0 = 20;
    // Identity plate constants about a tangent point of 150 and 20 degrees. The brightest star's
    // offset is about 9/1000 * 100.4 / 1000, roughly 0.0009 rad or 0.05 degrees. So its RA lies
    // within 0.01 hours of 150 / 15 = 10.
    d.AstromA = 1, d.AstromE = 1;
    mdiExtractivePhotometry& w = tool();
    option(w, "opbOutputData", 1)->setChecked(true);
    w.cmdExtract_Click();
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("   Star_RA   Star_Dec    Max_ADU")));
    const QStringList lines = reportLines(log);
    ASSERT_EQ(lines.size(), 4);
    const QStringList f = lines[0].split(' ', Qt::SkipEmptyParts);
    double AA = 0, DD = 0;
    // The window's own conversion gives the expected values, so the report's first two fields are
    // checked against it.
    w.ConvertXYtoRADEC(100.4f, 110.3f, AA, DD);
    EXPECT_NEAR(f[0].toDouble(), AA, 2e-5);
    EXPECT_NEAR(f[1].toDouble(), DD, 2e-4);
    EXPECT_NEAR(AA, 10, 0.01);
}

// ---- Pixel to sky --------------------------------------------------------------

TEST_F(ExtractiveTest, PixelToSkyAtTheOriginAndAcrossZeroHours) {
    const int16_t s = field(photfix::Plane(10, 10, 0));
    mdiDoc& d = doc(s);
    d.PixelWidth = 9;
    d.PixelHeight = 7;
    d.FocalLength = 1250;
    d.AstromA = 0.98, d.AstromB = -0.17, d.AstromD = 0.16, d.AstromE = 0.99;
    mdiExtractivePhotometry& w = tool();
    struct Case {
        double RA0, DEC0;
        double AA, DD;
    };
    // Pixel (0, 0) with no offsets maps to the tangent point itself, with RA in hours: 83.8 / 15.
    // An RA0 of 359.5 and a dec of -89.5 test the wrap point and the pole.
    for (const Case& c : {Case{83.8, -5.4, 83.8 / 15, -5.4}, Case{359.5, 60, 359.5 / 15, 60},
                          Case{0, -89.5, 0, -89.5}}) {
        d.RA0 = c.RA0;
        d.DEC0 = c.DEC0;
        double AA = -1, DD = -1;
        w.ConvertXYtoRADEC(0, 0, AA, DD);
        EXPECT_NEAR(AA, c.AA, 1e-12);
        EXPECT_NEAR(DD, c.DD, 1e-12);
    }
    // Tangent point at 0.01 degrees, the point 0.05 degrees west of it.
    d.RA0 = 0.01;
    d.DEC0 = 0;
    // An offset of -0.05 degrees, in radians, moves the point 0.05 degrees west of a tangent point
    // at 0.01 degrees, to 0.04 degrees west of zero. That is 24 - 0.04/15 hours, just under 24 and
    // not negative.
    d.AstromC = -0.05 * 0.017453292519943278;
    double AA = 0, DD = 0;
    w.ConvertXYtoRADEC(0, 0, AA, DD);
    EXPECT_GT(AA, 23.99);
    EXPECT_LT(AA, 24);
    EXPECT_NEAR(AA, 24 - 0.04 / 15, 1e-9);
    // A focal length of zero cannot be converted and must throw KorError.
    d.FocalLength = 0;
    EXPECT_THROW(w.ConvertXYtoRADEC(0, 0, AA, DD), KorError);
}

}  // namespace
