// The magnitude extraction tool: its window and stored settings, the master
// image, the star, sky and search-box readings, the test star, the automatic
// location and the manual candidate edits.
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

#include "calibration/calibrate.h"
#include "fileio/masterstore.h"
#include "extraction/magextract.h"
#include "extraction/mdimagnitudeextraction.h"
#include "magextractwindowfixture.h"
#include "picturemouse.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitswrite.h"
#include "document/openimagedocs.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "base/mdistat.h"
#include "planefits.h"

namespace {

using ToolManagement::ttMagnitudeExtractionTool;
using MagExtract::State;
// Colour values the tests compare against the Color field of the marks the tool draws; each
// constant is named for the use it is checked in.
constexpr int32_t kCyan = 16776960, kBlue = 16711680, kGreen = 65280, kRed = 255;
// Prompt texts expected when a measurement or location is tried without a live master, and after a
// master selection that was cancelled or opened nothing.
const QString kSelectMaster = QStringLiteral("Select the master image first.");
const QString kCanceled = QStringLiteral("Master Image Selection canceled.");

// Stars (peak 5000, sigma 2) on a sky of 100 at 20-pixel spacing: columns and
// rows from 30, count of them, in a 260 x 260 plane.
VBArray<float> starGrid(int count) {
    // A flat sky of 100 to which the stars are added; the plane is large enough for 101 stars,
    // since row index 10 lands at row 230.4.
    VBArray<float> p = photfix::Plane(260, 260, 100);
    // Ten stars per row with a sub-pixel offset. For example, i = 12 gives column 30 + 20 × 2 +
    // 0.3 = 70.3 and row 30 + 20 × 1 + 0.4 = 50.4.
    for (int i = 0; i < count; ++i) photfix::AddStar(p, 30 + 20 * (i % 10) + 0.3, 30 + 20 * (i / 10) + 0.4, 5000, 2, 2);
    return p;
}

// Adds small helpers to the window fixture. The tests reach the window, master images, clicks,
// drags, scripted dialogs and message boxes through the base fixture.
class MagExtractTest : public MagExtractWindowTest {
protected:
    // Returns the radio button at index i of the named option group. The tests click it, or read
    // its checked state, to drive the separator, output and click-mode options.
    static QRadioButton* option(Tool& w, const char* name, int i) { return w.option(name, i); }
    // Keeps only glyphs that are in use and belong to the extraction tool, in the document's own
    // order. Assertions can therefore index m[0], m[1] in drawing order, and glyphs from other
    // tools never count.
    static std::vector<GlyphEntry> marks(const mdiDoc& d) {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == ttMagnitudeExtractionTool) out.push_back(g);
        return out;
    }
    // Puts text in the box and fires its Enter signal, so the box's handler validates, reformats
    // and stores the value as it does for a user.
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        emit box->returnPressed();
    }
};

// ---- Window and settings -------------------------------------------------------

TEST_F(MagExtractTest, OpeningShowsBuiltInLimitsAndRecallTheStoredOnes) {
    // These settings are stored before the window opens. Opening still shows the built-in values,
    // and only Recall brings the stored ones in.
    Settings::SaveSetting("ExtractivePhotometry", "StarSigma", "3");
    Settings::SaveSetting("ExtractivePhotometry", "MaximumSigmaMag", "0.8");
    Tool& w = tool();
    EXPECT_EQ(ToolManagement::ActiveTool, ttMagnitudeExtractionTool);
    EXPECT_TRUE(ToolManagement::MagnitudeExtractionToolLoaded);
    // The window opens on the first of its six tabs.
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(w.SSTab1->count(), 6);
    EXPECT_EQ(w.txtStarSigma->text(), "2.0");
    EXPECT_EQ(w.txtMaximumSigmaMag->text(), "0.5");
    EXPECT_EQ(w.txtMaximumStarMag->text(), "20.0");
    EXPECT_EQ(w.txtMinimumStarADUs->text(), "10.0");
    EXPECT_EQ(w.txtMaximumStarADUs->text(), "60000.0");
    EXPECT_EQ(w.lblPrompt->text(), "Welcome to the Korvane Magnitude Extraction Tool...");
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
    EXPECT_FALSE(w.cmdGenerateReport->isEnabled());
    EXPECT_EQ(w.txtTolerance->text(), "0.2");
    EXPECT_EQ(w.txtSearchRadius->text(), "15");
    // Recall reads stored values into both the boxes and State. MaximumStarMag was never stored,
    // so the reader's own default of 25.0 replaces the 20.0 shown at opening.
    w.cmdRecall_Click();
    EXPECT_EQ(w.txtStarSigma->text(), "3.0");
    EXPECT_EQ(w.txtMaximumSigmaMag->text(), "0.8");
    EXPECT_FLOAT_EQ(State.StarSigma, 3);
    EXPECT_EQ(w.txtMaximumStarMag->text(), "25.0");  // not stored: the reader's default
    EXPECT_EQ(w.txtMaximumStarADUs->text(), "60000.0");
}

TEST_F(MagExtractTest, SliderControlsAndTheLaterPagesButtons) {
    Tool& w = tool();
    // The slider spans 0 to 200 and starts at 100. SliderToThresholdFactor shows that 100 maps to
    // a threshold factor of 1.
    EXPECT_EQ(w.sldThreshold->minimum(), 0);
    EXPECT_EQ(w.sldThreshold->maximum(), 200);
    EXPECT_EQ(w.sldThreshold->pageStep(), 5);
    EXPECT_EQ(w.sldThreshold->singleStep(), 1);
    EXPECT_EQ(w.sldThreshold->tickInterval(), 10);
    EXPECT_EQ(w.sldThreshold->value(), 100);
    // Clicks on the "Qualify List" and "Execute" pages do nothing; on "Select
    // Images" they pick the guide star.
    const int16_t s = master(w, StarField());
    // On tabs 3 and 5 a click must change nothing. Setting the prompt to "kept" first makes any
    // write to it visible.
    for (int tab : {3, 5}) {
        w.SSTab1->setCurrentIndex(tab);
        w.lblPrompt->setText("kept");
        tap(s, 61, 50);
        EXPECT_EQ(w.lblPrompt->text(), "kept");
        EXPECT_TRUE(marks(doc(s)).empty());
    }
    // On tab 4 a click picks the guide star. The prompt reports the centroided position (60,51),
    // not the clicked (61,50).
    w.SSTab1->setCurrentIndex(4);
    tap(s, 61, 50);
    EXPECT_TRUE(w.lblPrompt->text().startsWith("Guide Star (60,51). Magnitude = ")) << w.lblPrompt->text().toStdString();
}

// Save writes numbers with two decimals ("17.50") and the aperture diameter as "6". The
// MaximumStarADUs key stays absent, which shows up as the "none" fallback.
TEST_F(MagExtractTest, SaveStoresTheFaintestMagnitudeAndRecallBringsItBack) {
    Tool& w = tool();
    w.txtMaximumStarMag->setText("17.5");
    w.txtMaximumSigmaMag->setText("0.3");
    w.cmdSave_Click();
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "MaximumStarMag", ""), "17.50");
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "MaximumSigmaMag", ""), "0.30");
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "StarSigma", ""), "2.00");
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "PhotomDiaphragm", ""), "6");
    EXPECT_EQ(Settings::GetSetting("ExtractivePhotometry", "MaximumStarADUs", "none"), "none");
    // State is zeroed and Defaults pressed first, so the values seen after Recall can only come
    // from the stored settings.
    State.MaximumStarMag = 0;
    w.cmdDefaults_Click();
    w.cmdRecall_Click();
    EXPECT_FLOAT_EQ(State.MaximumStarMag, 17.5f);
    EXPECT_FLOAT_EQ(State.MaximumSigmaMag, 0.3f);
    EXPECT_EQ(w.txtMaximumStarMag->text(), "17.5");
}

TEST_F(MagExtractTest, StoredAnnulusBelowItsInnerBoundReadsAsTheDefault) {
    Settings::SaveSetting("PhotometryConstants", "PhotomDiaphragm", "8");
    Settings::SaveSetting("PhotometryConstants", "PhotomInnerAnnulus", "5");
    Settings::SaveSetting("PhotometryConstants", "PhotomOuterAnnulus", "9");
    Tool& w = tool();
    EXPECT_EQ(w.txtStarD->text(), "8.0");
    EXPECT_EQ(w.txtInner->text(), "11.0");
    EXPECT_EQ(w.txtOuter->text(), "20.0");
    EXPECT_FLOAT_EQ(State.outer, 20);
}

TEST_F(MagExtractTest, SeparatorOption) {
    Tool& w = tool();
    // Index 3 (";") is the separator chosen when no valid setting exists.
    EXPECT_TRUE(option(w, "opbColSep", 3)->isChecked());
    option(w, "opbColSep", 2)->click();
    EXPECT_EQ(State.ColSep, "\t");
    // Unloading stores the chosen index as text, clears the loaded flag and resets the active
    // tool. Reopening then restores both the button and State.ColSep.
    Tool::unload();
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "ColSepOption", ""), "2");
    EXPECT_FALSE(ToolManagement::MagnitudeExtractionToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    Tool& again = tool();
    EXPECT_TRUE(option(again, "opbColSep", 2)->isChecked());
    EXPECT_EQ(State.ColSep, "\t");
    Tool::unload();
    // An absent key, an out-of-range "7" and a non-numeric "x" all fall back to index 3 and ";";
    // "0" gives a space and "1" a comma.
    const struct {
        const char* stored;
        int index;
        const char* sep;
    } cases[] = {{nullptr, 3, ";"}, {"7", 3, ";"}, {"0", 0, " "}, {"1", 1, ","}, {"x", 3, ";"}};
    for (const auto& c : cases) {
        // The null case deletes the key, so the reader sees it missing rather than empty.
        if (c.stored)
            Settings::SaveSetting("PhotometryConstants", "ColSepOption", c.stored);
        else
            Settings::DeleteSetting("PhotometryConstants", "ColSepOption");
        Tool& t = tool();
        EXPECT_TRUE(option(t, "opbColSep", c.index)->isChecked()) << (c.stored ? c.stored : "none");
        EXPECT_EQ(State.ColSep, QString::fromLatin1(c.sep)) << (c.stored ? c.stored : "none");
        Tool::unload();
    }
}

TEST_F(MagExtractTest, ParameterBoxesOnLeaving) {
    Tool& w = tool();
    // A pointer-to-member table lets one loop drive many boxes. Each row is the text typed and the
    // text the box shows after validation.
    const struct {
        QLineEdit* Tool::*box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {&Tool::txtStarSigma, "25", "20.0"},       {&Tool::txtStarSigma, "0.1", "0.5"},
        {&Tool::txtStarSigma, "", "1.6"},          {&Tool::txtStarSigma, "3", "3"},
        {&Tool::txtMaximumStarADUs, "500", "1000.0"}, {&Tool::txtMaximumStarADUs, "", "65535.0"},
        {&Tool::txtMaximumStarMag, "-3", "0"},     {&Tool::txtMaximumStarMag, "20.0", "20"},
        {&Tool::txtMaximumStarMag, "", "25"},      {&Tool::txtStarD, "6.25", "6.2"},
        {&Tool::txtStarD, "6.75", "6.8"},          {&Tool::txtStarD, "6.26", "6.3"},
        {&Tool::txtOuter, "14.96", "15.0"},        {&Tool::txtSkyBackground, "-5", "0"},
        {&Tool::txtSkyBackground, "", "1000"},     {&Tool::txtMinimumStarADUs, "0.5", "1"},
        {&Tool::txtMaximumSigmaMag, "0.001", "0.01"}, {&Tool::txtGain, "1.30", "1.3"},
        {&Tool::txtExposure, "120", "120.0"},
    };
    // Pairs of rows trace the rules. StarSigma is clamped to 0.5..20 and an empty box gives 1.6,
    // while "3" stays as typed. MaximumStarADUs has a floor of 1000. StarD rounds to tenths, ties
    // to the even tenth, so 6.25 becomes 6.2 and 6.75 becomes 6.8.
    for (const auto& c : cases) {
        QLineEdit* box = w.*c.box;
        enter(box, QString::fromLatin1(c.typed));
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << box->objectName().toStdString() << " " << c.typed;
    }
    // Besides reformatting, the handler stores the clamped value in State: 20 for sigma and 1000
    // for the ADU limit.
    enter(w.txtStarSigma, "25");
    EXPECT_FLOAT_EQ(State.StarSigma, 20);
    enter(w.txtMaximumStarADUs, "500");
    EXPECT_FLOAT_EQ(State.MaximumStarADUs, 1000);
    // State.MaximumStarMag is preset to 20 so the check after typing 12 shows that this box leaves
    // the variable alone.
    State.MaximumStarMag = 20;
    enter(w.txtMaximumStarMag, "12");
    EXPECT_FLOAT_EQ(State.MaximumStarMag, 20);  // this box sets no variable
    enter(w.txtExposure, "45");
    EXPECT_FLOAT_EQ(State.ExposureTime, 45);
    // A tenfold beyond 32 bits overflows.
    w.txtStarD->setText("1e9");
    EXPECT_THROW(w.ParameterBox_LostFocus(w.txtStarD), KorError);
    EXPECT_EQ(MagExtract::TenthsText(1e8f), "100000000.0");
}

TEST_F(MagExtractTest, DefaultEmptiesTheListAndTheSliderTalksOnThePromptLine) {
    Tool& w = tool();
    // Three stars, so after location the list holds four entries: slot 0, kept for the guide star,
    // plus the three candidates.
    master(w, starGrid(3));
    w.SSTab1->setCurrentIndex(2);
    w.cmdExtract_Click();
    ASSERT_EQ(State.Candidates.size(), 4u);
    State.Candidates[0].X = 5;  // a guide star
    State.GuideX = 5;
    State.GuideY = 6;
    option(w, "opbColSep", 1)->click();
    w.cmdRunExtraction->setEnabled(true);
    w.cmdGenerateReport->setEnabled(true);
    // Defaults resets the list to a single empty slot and clears the guide position. It also
    // restores the ";" separator, disables both run buttons and refills the photometry boxes. The
    // ZeroPoint check shows nothing is written to settings.
    w.cmdDefaults_Click();
    EXPECT_EQ(State.Candidates, StarDataExtractor::CandidateList(1));
    EXPECT_EQ(State.GuideX, 0);
    EXPECT_EQ(State.GuideY, 0);
    EXPECT_TRUE(option(w, "opbColSep", 3)->isChecked());
    EXPECT_EQ(State.ColSep, ";");
    EXPECT_FALSE(w.cmdRunExtraction->isEnabled());
    EXPECT_FALSE(w.cmdGenerateReport->isEnabled());
    EXPECT_EQ(w.txtZconstant->text(), "20");
    EXPECT_EQ(w.txtGain->text(), "1.3");
    EXPECT_EQ(w.txtDarkCurrent->text(), "0.1");
    EXPECT_EQ(w.txtStarD->text(), "6.0");
    EXPECT_EQ(w.txtOuter->text(), "15.0");
    EXPECT_EQ(w.txtExposure->text(), "60");
    EXPECT_EQ(Settings::GetSetting("PhotometryConstants", "ZeroPoint", "none"), "none");  // nothing stored

    // While the slider moves, its value is echoed on the prompt line; leaving the slider clears
    // the prompt.
    w.sldThreshold->setValue(150);
    EXPECT_EQ(w.lblPrompt->text(), "Threshold = 150");
    w.sldThreshold_LostFocus();
    EXPECT_EQ(w.lblPrompt->text(), "");
}

TEST_F(MagExtractTest, UnloadAllToolsLeavesTheWindowOpen) {
    tool();
    // UnloadAllTools leaves this window loaded and its flag set.
    ToolManagement::UnloadAllTools();
    EXPECT_TRUE(Tool::loaded());
    EXPECT_TRUE(ToolManagement::MagnitudeExtractionToolLoaded);
}

// ---- Master image ------------------------------------------------------------------

TEST_F(MagExtractTest, MasterImageTakesOverSizeExposureAndAstrometry) {
    Tool& w = tool();
    // The expected numbers fit a centre of half the size, truncated (1023/2 = 511, 21/2 = 10), and
    // a radius of 0.4 × (width − 1): 0.4 × 1023 = 409.2 and 0.4 × 1022 = 408.8.
    const struct {
        int width, height;
        bool astrometry;
        const char* cx;
        const char* cy;
        const char* radius;
        const char* status;
    } cases[] = {{1024, 20, true, "512", "10", "409.2", "TRUE"}, {1023, 21, false, "511", "10", "408.8", "False"}};
    for (const auto& c : cases) {
        const int16_t s = image(photfix::Plane(c.width, c.height, 100), 45);
        doc(s).AstrometrySet = c.astrometry;
        // The exclusion tick and the enabled radius box are set first, so the asserts show that
        // InitImage clears them for each new master.
        w.chkExcludeInside->setChecked(true);
        w.txtRadiusInside->setEnabled(true);
        State.MasterDoc = DocHandle::ofSlot(s);
        w.InitImage();
        EXPECT_EQ(w.txtCenterInsideX->text(), c.cx);
        EXPECT_EQ(w.txtCenterOutsideX->text(), c.cx);
        EXPECT_EQ(w.txtCenterOutsideY->text(), c.cy);
        EXPECT_EQ(w.txtRadiusOutside->text(), c.radius);
        EXPECT_EQ(w.txtRadiusInside->text(), c.radius);
        EXPECT_EQ(w.lblAstrometryStatus->text(), c.status);
        EXPECT_EQ(w.txtXmax->text(), QString::number(c.width - 1));
        EXPECT_EQ(w.txtYmax->text(), QString::number(c.height - 1));
        EXPECT_EQ(w.txtXmin->text(), "0");
        EXPECT_EQ(w.txtExposure->text(), "45.0");
        EXPECT_FALSE(w.chkExcludeInside->isChecked());
        EXPECT_FALSE(w.txtRadiusInside->isEnabled());
        EXPECT_FALSE(w.txtCenterOutsideX->isEnabled());
    }
}

TEST_F(MagExtractTest, SelectMasterImageOpensTheChosenFile) {
    Tool& w = tool();
    const QString path = dir.filePath("master.fts");
    WritePlaneFITS(path, StarField(), 30);
    // Queues the answer the scripted file dialog will give. The tool opens that file, makes it the
    // current document and the master, and takes its exposure of 30 from the header.
    ui.opens.push_back({{path}, dir.path(), 1});
    w.cmdGetMasterImage_Click();
    ASSERT_TRUE(State.MasterDoc.alive());
    const mdiDoc& m = *State.MasterDoc.get();
    EXPECT_EQ(State.MasterDoc.slot(), DocManagement::CurrentDoc);
    EXPECT_EQ(m.GetFPDPixel(60, 51), StarField()(60, 51));
    EXPECT_EQ(w.lblPrompt->text(), "Master Image = master.fts");
    EXPECT_EQ(w.txtExposure->text(), "30.0");
    EXPECT_EQ(w.txtXmax->text(), "119");
    // The first recorded dialog call carries the title, filter string and starting folder the tool
    // passed.
    ASSERT_FALSE(ui.calls.empty());
    const auto& open = ui.calls.front();
    EXPECT_EQ(open.title, "Select the MASTER IMAGE...");
    EXPECT_EQ(open.text, "FITS images (*.FTS)|*.FIT|All files (*.*)| *.*");
    EXPECT_EQ(open.initialFolder, dir.path());

    // Cancel, and a file that opens nothing, keep the master.
    const DocHandle before = State.MasterDoc;
    w.cmdGetMasterImage_Click();
    EXPECT_EQ(w.lblPrompt->text(), kCanceled);
    const QString junk = dir.filePath("junk.fts");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a FITS file");
    f.close();
    ui.opens.push_back({{junk}, dir.path(), 1});
    w.cmdGetMasterImage_Click();
    EXPECT_EQ(w.lblPrompt->text(), kCanceled);
    EXPECT_EQ(State.MasterDoc.slot(), before.slot());
    EXPECT_EQ(State.MasterDoc.number(), before.number());
    EXPECT_TRUE(State.MasterDoc.alive());
}

TEST_F(MagExtractTest, MasterIsCalibratedAsItOpensWhenReadyAndTicked) {
    // A dark of 10 with the flags at -1 makes calibration ready, so the window opens with
    // calibrate-on-opening enabled and ticked.
    Calibration::MasterDark = photfix::Plane(120, 100, 10);
    Calibration::DarkLoaded = -1;
    Calibration::DarkEnabled = -1;
    Calibration::CalibrationReady = -1;
    Tool& w = tool();
    EXPECT_TRUE(w.chkCalibrateImages->isEnabled());
    EXPECT_TRUE(w.chkCalibrateImages->isChecked());
    EXPECT_TRUE(State.CalibrateOnOpening);
    const QString path = dir.filePath("master.fts");
    WritePlaneFITS(path, StarField(), 60);
    ASSERT_TRUE(FileIO::LoadImage(path));
    // The expected image is loaded and calibrated independently, then compared pixel for pixel
    // with the master the tool opened.
    VBArray<float> expected = KOR::CCDImage.FPDImage;
    FileIO::ClearCCDImage();
    Calibration::Calibrate(expected);
    ui.opens.push_back({{path}, dir.path(), 1});
    w.cmdGetMasterImage_Click();
    ASSERT_TRUE(State.MasterDoc.alive());
    VBArray<float> got;
    State.MasterDoc.get()->CopyFromFPDImage(got);
    EXPECT_EQ(got.vec(), expected.vec());
    EXPECT_EQ(got(3, 3), 90.0f);  // sky 100 less the dark

    // The estimation tool's flag does not calibrate for the extraction tool,
    // nor the extraction tool's for another active tool.
    const struct {
        bool estimation, extraction;
        int32_t active;
        float pixel;
    } cases[] = {{true, false, ttMagnitudeExtractionTool, 100},
                 {false, true, ToolManagement::ttMagnitudeEstimationTool, 100},
                 {false, true, ttMagnitudeExtractionTool, 90},
                 {true, false, ToolManagement::ttMagnitudeEstimationTool, 90}};
    for (const auto& c : cases) {
        mdiMagnitudeEstimationTool::CalibrateOnOpening = c.estimation;
        State.CalibrateOnOpening = c.extraction;
        ToolManagement::ActiveTool = ToolManagement::ToolType(c.active);
        const DocHandle h = FileIO::OpenImageAsDocument(dir.path(), "master.fts");
        ASSERT_TRUE(h.alive());
        EXPECT_EQ(h.get()->GetFPDPixel(3, 3), c.pixel) << c.active;
    }
    mdiMagnitudeEstimationTool::CalibrateOnOpening = false;
    w.lblPrompt->clear();
    State.CalibrateOnOpening = false;
    // With calibration no longer ready, InitOptions disables and unticks the checkbox.
    Calibration::CalibrationReady = 0;
    w.InitOptions();
    EXPECT_FALSE(w.chkCalibrateImages->isEnabled());
    EXPECT_FALSE(w.chkCalibrateImages->isChecked());
}

// ---- Image characteristics --------------------------------------------------------------

TEST_F(MagExtractTest, ShortDragMeasuresTheStarAtThePress) {
    Tool& w = tool();
    const int16_t s = master(w, StarField());
    // A drag shorter than twice the diameter is taken as a star click. Sigma is fitted close to
    // the generator's 2 and shown with two decimals. The cyan aperture mark sits at the drag
    // midpoint, (60 + 68) / 2 = 64.
    drag(s, 60, 51, 68, 51);  // 8 pixels: under 2 x 6
    EXPECT_NEAR(StringOps::TextToSingle(w.txtStarSigma->text()), 2.0f, 0.05f);
    EXPECT_EQ(w.txtStarSigma->text(), NumberFormat::Format(State.StarSigma, QStringLiteral("##0.00")));
    const auto m = marks(doc(s));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Color, kCyan);
    EXPECT_EQ(m[0].X1, 64);  // the middle of the drag
    EXPECT_EQ(m[0].Y1, 51);
    EXPECT_EQ(m[0].Radius, 6);
    EXPECT_EQ(doc(s).CurrentGlyph, 5);
    EXPECT_EQ(w.lblPrompt->text(), "Click typical star images, select starless sky, and draw a bounding box...");

    // A plain click is a star for an aperture above half a pixel's diagonal:
    // with 0.72 the centroid finds nothing and nothing is measured, no sky.
    w.txtStarD->setText("0.72");
    // -1 is a sentinel: if it survives, no sky reading was taken.
    State.SkyLevel = -1;
    tap(s, 60, 51);
    EXPECT_EQ(State.SkyLevel, -1);
    EXPECT_TRUE(marks(doc(s)).empty());
    w.txtStarD->setText("6.0");
    // An unparseable sigma box does not stop the measurement; the fitted value replaces it.
    w.txtStarSigma->setText("x");
    tap(s, 60, 51);
    EXPECT_NEAR(StringOps::TextToSingle(w.txtStarSigma->text()), 2.0f, 0.05f);
    // A right release does nothing.
    w.txtStarSigma->setText("x");
    // Button 2 marks a right-button release, which is ignored, so the "x" survives.
    drag(s, 60, 51, 60, 51, 2);
    EXPECT_EQ(w.txtStarSigma->text(), "x");
}

TEST_F(MagExtractTest, LongerDragSamplesTheSky) {
    Tool& w = tool();
    // Each pixel holds its column: the circle's median is its centre column.
    const int16_t s = master(w, planeOf(120, 100, [](int x, int) { return float(x); }));
    drag(s, 40, 50, 70, 50);  // 30 pixels: radius 15 around (55, 50)
    EXPECT_EQ(State.SkyLevel, 55.0f);
    // Recomputes the sample standard deviation (divisor n − 1) over the same disc, where radius 15
    // squared is 225.
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 35; y <= 65; ++y)
        for (int x = 40; x <= 70; ++x)
            if ((x - 55) * (x - 55) + (y - 50) * (y - 50) <= 225) ++n, sum += x, sum2 += double(x) * x;
    const double sd = std::sqrt((sum2 - sum * sum / n) / (n - 1));
    EXPECT_NEAR(State.SkyNoise, sd, 1e-4);
    EXPECT_EQ(w.txtSkyBackground->text(), "55.0");
    EXPECT_EQ(w.txtSkyNoise->text(), QChar(0xB1) + NumberFormat::Format(State.SkyNoise, QStringLiteral("#####0.00")));
    const auto m = marks(doc(s));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].Color, kCyan);
    EXPECT_EQ(m[0].Radius, 15);
    // Just under 200 pixels is still sky.
    drag(s, 0, 50, 119, 50);
    EXPECT_EQ(marks(doc(s)).size(), 1u);
    EXPECT_EQ(w.txtXmax->text(), "119");
}

// A sky drag made with the mouse on the master: the sky level is the median,
// and the noise the standard deviation, of the circle's finite pixels; a
// blank (NaN) or infinite pixel is no sky. A circle without one reads as it
// always has.
TEST_F(MagExtractTest, SkyDragReadsTheFinitePixelsOfTheCircle) {
    const struct {
        const char* name;
        std::vector<QPoint> blanks;
        std::vector<float> values;
    } cases[] = {
        {"no blank", {}, {}},
        {"one NaN", {{50, 47}}, {NAN}},
        {"NaN and infinity", {{55, 50}, {60, 52}}, {NAN, -INFINITY}},
    };
    for (const auto& c : cases) {
        Tool& w = tool();
        // The y² term keeps values distinct across rows, so the median is sensitive to which
        // pixels are dropped.
        VBArray<float> p = planeOf(120, 100, [](int x, int y) { return 100 + float(x) + 0.001f * float(y * y); });
        for (size_t i = 0; i < c.blanks.size(); ++i) p(c.blanks[i].x(), c.blanks[i].y()) = c.values[i];
        const int16_t s = master(w, p);
        // Goes through the picture's mouse path rather than the fixture's drag helper.
        dragOnPicture(doc(s), {40, 50}, {70, 50});
        // The circle of radius 15 about (55, 50) less the blanks.
        const extfix::DiscSky sky = extfix::FiniteDiscSky(p, 55, 50, 225);
        // The radius-15 disc holds 709 lattice pixels, and each NaN or infinite pixel removes one.
        ASSERT_EQ(sky.n, 709 - c.blanks.size()) << c.name;
        EXPECT_EQ(State.SkyLevel, sky.median) << c.name;
        EXPECT_NEAR(State.SkyNoise, sky.sd, 1e-4) << c.name;
        EXPECT_EQ(w.txtSkyBackground->text(), StringOps::SingleToText(sky.median)) << c.name;
        EXPECT_EQ(w.txtSkyNoise->text(), QChar(0xB1) + NumberFormat::Format(State.SkyNoise, QStringLiteral("#####0.00")))
            << c.name;
        // Unloading after each case makes every case start with a fresh window and State.
        Tool::unload();
    }
}

TEST_F(MagExtractTest, SkyCircleOverTheEdgeIsSampledInsideOnly) {
    Tool& w = tool();
    // A diameter of 3 makes the 6-pixel drag no shorter than 2 × 3, so it counts as sky rather
    // than a star click.
    w.txtStarD->setText("3");
    // 7 x 2: the circle of radius 3 about (3, 0) keeps 7 + 5 pixels.
    const int16_t s = master(w, planeOf(7, 2, [](int x, int y) { return float(x + 10 * y); }));
    drag(s, 0, 0, 6, 0);
    // Row 0 keeps x = 0..6, and row 1 keeps x = 1..5 because (x − 3)² + 1 ≤ 9. The sorted values
    // 0..6, 11..15 give element 6 as the level.
    EXPECT_EQ(State.SkyLevel, 6.0f);                   // sorted 0..6, 11..15: element 6
    EXPECT_NEAR(State.SkyNoise, 5.4744587f, 1e-5f);   // numpy std(ddof=1)
    // 7 x 1: 7 pixels, no more than 0.78 x 3^2: nothing happens.
    const int16_t thin = master(w, planeOf(7, 1, [](int x, int) { return float(x); }));
    // The sentinels show that the sky level, box text and marks are all left untouched.
    State.SkyLevel = -1;
    w.txtSkyBackground->setText("keep");
    drag(thin, 0, 0, 6, 0);
    EXPECT_EQ(State.SkyLevel, -1);
    EXPECT_EQ(w.txtSkyBackground->text(), "keep");
    EXPECT_TRUE(marks(doc(thin)).empty());
}

TEST_F(MagExtractTest, LongDragDrawsTheSearchBoxEitherWay) {
    Tool& w = tool();
    // At 300 pixels wide, a 205-pixel drag exceeds the search-box length.
    const int16_t s = master(w, photfix::Plane(300, 120, 100));
    for (const auto& [xd, yd, xu, yu] : {std::tuple{10.4f, 12.5f, 215.6f, 20.0f}, std::tuple{215.6f, 20.0f, 10.4f, 12.5f}}) {
        // Both directions give the same box, because the ends are ordered. Coordinates round to
        // the nearest integer with ties to even: 10.4 becomes 10, 215.6 becomes 216, 12.5 becomes
        // 12.
        drag(s, xd, yd, xu, yu);
        EXPECT_EQ(w.txtXmin->text(), "10");
        EXPECT_EQ(w.txtXmax->text(), "216");
        EXPECT_EQ(w.txtYmin->text(), "12");  // 12.5 to the even 12
        EXPECT_EQ(w.txtYmax->text(), "20");
        EXPECT_EQ(doc(s).CurrentGlyph, 2);
        const auto m = marks(doc(s));
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].Color, kRed);
        EXPECT_EQ(m[0].X1, 10);
        EXPECT_EQ(m[0].Y1, 12);
        EXPECT_EQ(m[0].X2, 216);
        EXPECT_EQ(m[0].Y2, 20);
    }
    EXPECT_EQ(State.BoxXmax, 216);
}

// ---- Test star -------------------------------------------------------------------------

TEST_F(MagExtractTest, TestStarPromptAndMarks) {
    Tool& w = tool();
    const int16_t s = master(w, StarField(), 60);
    // Tab 1 measures a test star. The test repeats the centroid and soft-aperture calls with
    // diameter 6, inner 9 and outer 15 to build the expected prompt.
    w.SSTab1->setCurrentIndex(1);
    w.txtOuter->setText("15");
    w.txtZconstant->setText("20");
    w.txtGain->setText("1");
    w.txtDarkCurrent->setText("0.1");
    w.txtReadOutNoise->setText("10");
    tap(s, 61, 50);
    float X = 61, Y = 50;
    ASSERT_TRUE(doc(s).Photometry_Centroid(6, X, Y));
    float StSum, StPix, SkSum, SkPix, StarMax, e, n;
    ASSERT_TRUE(doc(s).Photometry_SoftAperture(X, Y, 6, 9, 15, StSum, StPix, SkSum, SkPix, StarMax));
    const float mag = Photometry::SoftApertureMagnitude(StSum, SkSum, StPix, SkPix, 60, 20);
    const float sig = Photometry::SoftApertureMagnitudeSigma(StSum, SkSum, StPix, SkPix, 1, 0.1f, 10, e, n);
    // 2 pi sigma^2 x 5000 ADU in 60 s at zero point 20, less the wings beyond 3 sigma.
    EXPECT_NEAR(mag, 11.697f + 0.012f, 0.01f);
    const QString expected = QStringLiteral("Test Star (60,51). Magnitude = %1 Sigma: %2 ADU(max) = %3")
                                 .arg(NumberFormat::Format(mag, QStringLiteral("#0.000")))
                                 .arg(NumberFormat::Format(sig, QStringLiteral("0.000")))
                                 .arg(NumberFormat::Format(StarMax, QStringLiteral("0.000")));
    EXPECT_EQ(w.lblPrompt->text(), expected);
    const auto m = marks(doc(s));
    // Three rings are drawn in order: green aperture of radius 6, blue inner annulus of 9, then
    // outer of 15. Each is centred on the centroid, not the click.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].Color, kGreen);
    EXPECT_EQ(m[0].Radius, 6);
    EXPECT_EQ(m[1].Color, kBlue);
    EXPECT_EQ(m[1].Radius, 9);
    EXPECT_EQ(m[2].Radius, 15);
    EXPECT_NEAR(m[0].X1, 60.3f, 0.1f);
    EXPECT_EQ(m[0].X1, X);
    EXPECT_TRUE(ui.calls.empty());  // the exposure was known

    // No centroid at the edge; photometry whose annulus leaves the image.
    tap(s, 2, 2);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get a good centroid.");
    EXPECT_TRUE(marks(doc(s)).empty());
    VBArray<float> edge = photfix::Plane(120, 100, 100);
    photfix::AddStar(edge, 10.2, 50.4, 5000, 2, 2);
    const int16_t e2 = master(w, edge);
    tap(e2, 10, 50);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get good photometry.");
    // A negative gain makes the noise's radicand negative: the error
    // computation faults, and the star has no good photometry either.
    EXPECT_THROW(Photometry::SoftApertureMagnitudeSigma(StSum, SkSum, StPix, SkPix, -1, 0, 0, e, n), KorError);
    // The master is pointed back at the star field. With a negative gain the sigma computation
    // raises, and the tool reports failed photometry, draws nothing, and adds no candidate on tab
    // 2.
    State.MasterDoc = DocHandle::ofSlot(s);
    w.txtGain->setText("-1");
    w.txtReadOutNoise->setText("0");
    w.txtDarkCurrent->setText("0");
    tap(s, 61, 50);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get good photometry.");
    EXPECT_TRUE(marks(doc(s)).empty());
    w.SSTab1->setCurrentIndex(2);
    tap(s, 61, 50);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get good photometry.");
    EXPECT_EQ(State.Candidates.size(), 1u);
}

TEST_F(MagExtractTest, TestStarAsksForAMissingExposureEveryTime) {
    Tool& w = tool();
    // An exposure of 0 in the header shows as "0.0". Each test-star click then asks for the time,
    // offering "60".
    const int16_t s = master(w, StarField(), 0);
    ASSERT_EQ(w.txtExposure->text(), "0.0");
    w.SSTab1->setCurrentIndex(1);
    // Two queued answers, 60 and 15. The box is never updated, so the second click asks again.
    ui.inputs.push_back({true, "60"});
    ui.inputs.push_back({true, "15"});
    tap(s, 61, 50);
    const QString first = w.lblPrompt->text();
    tap(s, 61, 50);
    const QString second = w.lblPrompt->text();
    ASSERT_EQ(ui.calls.size(), 2u);
    for (const auto& c : ui.calls) {
        EXPECT_EQ(c.kind, "input");
        EXPECT_EQ(c.title, "Missing Data: Korvane MXT");
        EXPECT_EQ(c.text, "What is the exposure time?");
        EXPECT_EQ(c.initialName, "60");
    }
    // A quarter of the time: 2.5 log10(4) = 1.505 magnitudes brighter.
    const float m1 = StringOps::TextToSingle(first.section("Magnitude = ", 1).section(' ', 0, 0));
    const float m2 = StringOps::TextToSingle(second.section("Magnitude = ", 1).section(' ', 0, 0));
    EXPECT_NEAR(m1 - m2, 1.505f, 0.0015f);
    EXPECT_EQ(w.txtExposure->text(), "0.0");
}

// ---- Automatic location ------------------------------------------------------------------

TEST_F(MagExtractTest, SliderToThresholdFactor) {
    // Up to 100 the factor is v/100 (50 gives 0.5). Above 100 it is (v/100)⁴: 1.5⁴ = 5.0625, 2⁴ =
    // 16, 1.2⁴ = 2.0736.
    for (const auto& [v, f] : {std::pair{0, 0.0f}, {50, 0.5f}, {100, 1.0f}, {150, 5.0625f}, {200, 16.0f}, {120, 2.0736f}})
        EXPECT_FLOAT_EQ(MagExtract::ThresholdFactor(v), f) << v;
}

TEST_F(MagExtractTest, LocationCountsMarksAndEmptiesTheGuideSlot) {
    Tool& w = tool();
    // Up to 100 stars the prompt gives the count after photometry; above 100 it warns that the
    // list is too long.
    for (const auto& [stars, prompt] :
         {std::pair{100, QStringLiteral("Candidates after photometry: 100")},
          {101, QStringLiteral(" 101 candidates found. If this is too many, raise the threshold and try again.")}}) {
        const int16_t s = master(w, starGrid(stars));
        w.sldThreshold->setValue(150);
        // A filled slot 0 checks that location empties the guide slot back to a default
        // StarCandidate.
        State.Candidates[0].X = 7;  // a guide star
        w.txtMaximumStarMag->setText("12");
        w.cmdExtract_Click();
        EXPECT_FLOAT_EQ(State.FinderThreshold, 5.0625f);
        EXPECT_EQ(w.lblPrompt->text(), prompt);
        ASSERT_EQ(State.Candidates.size(), size_t(stars) + 1);
        EXPECT_EQ(State.Candidates[0], StarCandidate{});
        const auto m = marks(doc(s));
        // One cyan mark of radius 6 per located star, and none for slot 0.
        ASSERT_EQ(m.size(), size_t(stars));
        for (const GlyphEntry& g : m) {
            EXPECT_EQ(g.Color, kCyan);
            EXPECT_EQ(g.Radius, 6);
        }
        // The first candidate matches starGrid's first star at column 30.3.
        EXPECT_NEAR(State.Candidates[1].X, 30.3f, 0.1f);
        // The location's own limits; the boxes keep theirs.
        EXPECT_FLOAT_EQ(State.MaximumStarMag, 25);
        EXPECT_FLOAT_EQ(State.MinimumStarADUs, 1);
        EXPECT_FLOAT_EQ(State.MaximumSigmaMag, 1);
        EXPECT_FLOAT_EQ(State.MinimumStarDistance, 6);
        EXPECT_FLOAT_EQ(State.StarSigma, 4.7f);
        EXPECT_EQ(w.txtMaximumStarMag->text(), "12");
    }
    // The picture for the folder's README: the tool beside its master image.
    if (const QByteArray shots = qgetenv("KOR_SHOT_DIR"); !shots.isEmpty()) {
        w.SSTab1->setCurrentIndex(2);
        w.show();
        QApplication::processEvents();
        const QPixmap tool = w.grab(), images = area->grab(QRect(0, 0, 300, tool.height()));
        QPixmap both(images.width() + tool.width() + 8, std::max(images.height(), tool.height()));
        both.fill(Qt::lightGray);
        QPainter painter(&both);
        painter.drawPixmap(0, 0, images);
        painter.drawPixmap(images.width() + 8, 0, tool);
        painter.end();
        both.save(QString::fromUtf8(shots) + "/magnitude-extraction-tool.png");
    }
}

TEST_F(MagExtractTest, LocationRefusals) {
    Tool& w = tool();
    // With no images open, location stops with a warning box.
    w.cmdExtract_Click();
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "KOR for Windows Warning|No images are open.");
    const int16_t s = master(w, StarField());
    doc(s).Draw_Circle(5, 5, 3, kCyan, ttMagnitudeExtractionTool);
    // Output option 1 needs astrometry, which this master lacks. The warning comes after the
    // tool's marks are cleared, and the list stays at its single slot.
    option(w, "opbOutputData", 1)->setChecked(true);
    w.cmdExtract_Click();
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[1], "KOR for Windows Warning|Astrometric coefficients not available.");
    EXPECT_TRUE(marks(doc(s)).empty());
    EXPECT_EQ(State.Candidates.size(), 1u);
}

TEST_F(MagExtractTest, CancelEndsTheLocationWithAnEmptyList) {
    Tool& w = tool();
    // A wide image with stars far apart gives the finder long enough work for the cancel to land
    // mid-run.
    VBArray<float> p = photfix::Plane(1200, 40, 100);
    for (double x : {30.0, 600.0, 1170.0}) photfix::AddStar(p, x, 20, 5000, 2, 2);
    master(w, p);
    w.txtStarSigma->setText("0.5");
    // The list is preloaded so that the reset to one empty slot is visible.
    State.Candidates = extfix::ListOf({extfix::Peak(1, 2, 3)});
    // The zero-delay timer fires only once the extraction pumps events, setting Cancel during the
    // run.
    QTimer::singleShot(0, [] { mdiStat::get().Cancel = true; });
    w.cmdExtract_Click();
    EXPECT_EQ(w.lblPrompt->text(), "Candidates located: 0");
    EXPECT_EQ(State.Candidates, StarDataExtractor::CandidateList(1));
}

TEST_F(MagExtractTest, ClicksWaitWhileTheLocationRuns) {
    Tool& w = tool();
    const int16_t s = master(w, starGrid(3));
    w.SSTab1->setCurrentIndex(2);
    w.txtOuter->setText("15");
    // A click while the finder filters the columns.
    QTimer poll;
    bool tapped = false;
    // Polls on every event-loop pass and taps once, only after the progress window is loaded and
    // shows progress above zero.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (tapped || !mdiStat::loaded() || mdiStat::get().progress() <= 0) return;
        tapped = true;
        tap(s, 50, 30);
    });
    poll.start(0);
    w.cmdExtract_Click();
    poll.stop();
    ASSERT_TRUE(tapped);
    // The mid-run tap adds nothing: the list is slot 0 plus three stars. The same tap after the
    // run adds one.
    EXPECT_EQ(State.Candidates.size(), 4u);
    EXPECT_EQ(w.lblPrompt->text(), "Candidates after photometry: 3");
    tap(s, 50, 30);  // afterwards the click adds a star
    EXPECT_EQ(State.Candidates.size(), 5u);
}

// ---- Manual editing ----------------------------------------------------------------------

TEST_F(MagExtractTest, AddedStarsMayCoincideAndCarrySoftPhotometry) {
    Tool& w = tool();
    const int16_t s = master(w, StarField(), 60);
    w.SSTab1->setCurrentIndex(2);
    w.txtOuter->setText("15");
    // Two taps on the same star both add a candidate, at nearly the same centroid.
    tap(s, 61, 50);
    tap(s, 60, 51);
    ASSERT_EQ(State.Candidates.size(), 3u);
    const StarCandidate& a = State.Candidates[1];
    float X = 61, Y = 50;
    ASSERT_TRUE(doc(s).Photometry_Centroid(6, X, Y));
    float StSum, StPix, SkSum, SkPix, StarMax;
    ASSERT_TRUE(doc(s).Photometry_SoftAperture(X, Y, 6, 9, 15, StSum, StPix, SkSum, SkPix, StarMax));
    EXPECT_EQ(a.X, X);
    EXPECT_EQ(a.Y, Y);
    // The soft aperture's weight sum is fractional, and the candidate keeps it rounded with
    // nearbyint. NetADU uses the unrounded sum; the NE check shows the rounded one would give a
    // different value.
    EXPECT_NE(StPix, std::nearbyint(StPix));  // a fractional weight sum...
    EXPECT_EQ(a.StPix, int32_t(std::nearbyint(StPix)));  // ...kept rounded
    EXPECT_FLOAT_EQ(a.NetADU, StPix * (StSum / StPix - SkSum / SkPix));
    EXPECT_NE(a.NetADU, float(a.StPix) * (StSum / float(a.StPix) - SkSum / SkPix));
    EXPECT_FLOAT_EQ(a.SkyADU, SkSum / SkPix);
    EXPECT_EQ(a.ADUmax, StarMax);
    // Soft photometry leaves SkPix at 0 and marks the entry Okay.
    EXPECT_EQ(a.SkPix, 0);
    EXPECT_TRUE(a.Okay);
    EXPECT_NEAR(State.Candidates[2].X, a.X, 0.01f);  // no close-pair rule by hand
    // The prompt reports the latest entry's Mag and Sig.
    EXPECT_EQ(w.lblPrompt->text(), QStringLiteral("Added star at (60,51) to candidate list. Mag: %1 Sig: %2")
                                       .arg(NumberFormat::Format(State.Candidates[2].Mag, QStringLiteral("#0.000")))
                                       .arg(NumberFormat::Format(State.Candidates[2].Sig, QStringLiteral("0.000"))));
    EXPECT_EQ(marks(doc(s)).size(), 2u);
    // A failed centroid leaves the list unchanged.
    tap(s, 2, 2);
    EXPECT_EQ(w.lblPrompt->text(), "Failed to get a good centroid.");
    EXPECT_EQ(State.Candidates.size(), 3u);
}

TEST_F(MagExtractTest, RemoveDropsEveryCandidateWithinTwoPixels) {
    Tool& w = tool();
    const int16_t s = master(w, StarField());
    w.SSTab1->setCurrentIndex(2);
    // Option 1 puts clicks in remove mode.
    option(w, "opbButtonClickSelector", 1)->setChecked(true);
    State.Candidates = extfix::ListOf(
        {extfix::Peak(59.2f, 51.5f, 1), extfix::Peak(61.9f, 49.1f, 1), extfix::Peak(62.4f, 50.6f, 1), extfix::Peak(20, 20, 1)});
    // Removal is measured from the centroid near the click (x about 60.3), not from (60,50). The
    // peak at 62.4 is 2.1 off and stays; the prompt names the last removed entry, (61.9, 49.1)
    // rounded.
    tap(s, 60, 50);
    EXPECT_FALSE(State.Candidates[1].Okay);
    EXPECT_FALSE(State.Candidates[2].Okay);
    EXPECT_TRUE(State.Candidates[3].Okay);  // 2.1 pixels off in x
    EXPECT_TRUE(State.Candidates[4].Okay);
    EXPECT_EQ(w.lblPrompt->text(), "Removed star at (62,49) from candidate list.");
    auto m = marks(doc(s));
    // The marks are redrawn: removed entries in blue with radius 5, kept ones in cyan with radius
    // 6.
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].Color, kBlue);
    EXPECT_EQ(m[0].Radius, 5);
    EXPECT_EQ(m[2].Color, kCyan);
    EXPECT_EQ(m[2].Radius, 6);
    // Empty sky: no centroid, the marks redrawn, the prompt kept.
    doc(s).Draw_Circle(100, 90, 3, kRed, ttMagnitudeExtractionTool);
    tap(s, 100, 90);
    EXPECT_EQ(w.lblPrompt->text(), "Removed star at (62,49) from candidate list.");
    EXPECT_EQ(marks(doc(s)).size(), 4u);
}

TEST_F(MagExtractTest, WithoutAMasterNothingIsMeasuredOrDrawn) {
    Tool& w = tool();
    const int16_t s = master(w, StarField());
    const int16_t other = image(StarField());
    // Closing the master and flushing deferred deletes leaves State.MasterDoc dead while another
    // image is open.
    DocManagement::CloseDoc(s);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(State.MasterDoc.alive());
    // On tabs 0 to 2, clicks on a non-master image only prompt for a master and draw nothing.
    for (int tab : {0, 1, 2}) {
        w.SSTab1->setCurrentIndex(tab);
        w.lblPrompt->clear();
        tap(other, 61, 50);
        EXPECT_EQ(w.lblPrompt->text(), kSelectMaster) << tab;
        EXPECT_TRUE(marks(doc(other)).empty()) << tab;
    }
    EXPECT_EQ(State.Candidates.size(), 1u);
    w.lblPrompt->clear();
    // Location without a master prompts too, with no warning box.
    w.cmdExtract_Click();
    EXPECT_EQ(w.lblPrompt->text(), kSelectMaster);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(marks(doc(other)).empty());
}

}  // namespace
