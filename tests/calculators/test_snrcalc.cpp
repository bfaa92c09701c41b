// The signal-to-noise calculator: the four groups of results, the saturation
// and stop texts, computing errors, and the dark current scaled by temperature.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "calcfixture.h"
#include "calculators/mdisnrcalc.h"
#include "calculators/snrcalc.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/cameras.h"
#include "ui/scriptedui.h"

namespace {

// Builds a camera table entry with gain 2.5 and readout noise 15; darkCurrent is the rate at the
// reference temperature darkTemp, and the name is padded with spaces to CameraSpec::NameLength.
CameraSpec noiseCamera(const char* name, float darkCurrent, float darkTemp, float fullWell) {
    CameraSpec c;
    c.Name = QString(name).leftJustified(CameraSpec::NameLength);
    c.Gain = 2.5f;
    c.ReadoutNoise = 15;
    c.DarkCurrent = darkCurrent;
    c.DarkTemp = darkTemp;
    c.FullWell = fullWell;
    return c;
}

// Each test starts from an empty document table, this fixture's panel and a three-entry camera
// table: the unknown camera with a full well of 100000, then "Cold" (dark 1 at 0, full well 85000)
// and "Warm" (0.5 at -10, full well 5000).
class SNRCalcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        calctest::app();
        DocManagement::ResetForStartup();
        DisplayPanel::install(&panel);
        // Saved before the table is replaced so TearDown can put it back for later tests.
        savedCameras = KOR::Cameras;
        CameraSpec unknown = KOR::UnknownCamera();
        unknown.FullWell = 100000;
        KOR::Cameras = {unknown, noiseCamera("Cold", 1, 0, 85000), noiseCamera("Warm", 0.5f, -10, 5000)};
    }
    void TearDown() override {
        // With no event loop running, sendPostedEvents with DeferredDelete carries out any pending
        // deleteLater deletions now, before the camera table and document table are reset.
        mdiSNRCalc::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KOR::Cameras = savedCameras;
        DocManagement::ResetForStartup();
        // The panel is a member of this fixture, so it is uninstalled before the fixture goes
        // away.
        DisplayPanel::install(nullptr);
    }
    mdiSNRCalc& open() {
        win = &mdiSNRCalc::get();
        return *win;
    }
    // Requires exactly one recorded message; the ASSERT returns only from this helper, so the
    // calling test goes on.
    void expectComputingError() {
        const auto m = ui.messages();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].text, "One of the input values caused a computing error.");
        EXPECT_EQ(m[0].title, "Alert!");
    }

    std::vector<CameraSpec> savedCameras;
    ScriptedUi ui;
    PanelValues panel;
    mdiSNRCalc* win = nullptr;
};

TEST_F(SNRCalcWindowTest, BuiltInValuesGiveTheFourResults) {
    open();
    EXPECT_EQ(win->windowTitle(), "SNR Calculator");
    EXPECT_EQ(win->txtFWCap->text(), "100000");
    // The dark group's title before any evaluation, spelled as the window shows it.
    EXPECT_EQ(win->lblDarkStats->text(), "Dark Frame Statisitics");
    win->cmdEvaluateSNR_Click();
    EXPECT_EQ(win->lblRawImageSNR->text(), "SNR= 23.06");
    EXPECT_EQ(win->lblRawImageStats->text(),
              "Object Signal:  60.0 ADU\r\nSky Background:  600.0 ADU\r\nDark Current:  6.0 ADU\r\n"
              "Noise:  2.6 ADU r.m.s.");
    EXPECT_EQ(win->lblDarkFrameSNR->text(), "SNR= 14.63");
    EXPECT_EQ(win->lblDarkStats->text(), "Dark Current:  6.0 ADU\r\nNoise:  0.4 ADU r.m.s.");
    EXPECT_EQ(win->lblFlatFrameSNR->text(), "SNR= 444.81");
    EXPECT_EQ(win->lblFlatFrameStats->text(), "Master Flat:  2000.0 ADU\r\nNoise:  4.5 ADU r.m.s.");
    EXPECT_EQ(win->lblCalibratedSNR->text(), "SNR= 22.75");
    EXPECT_EQ(win->lblResults->text(),
              "Object Signal:  60.0 ADU\r\nSky Background:  600.0 ADU\r\nNoise:  2.6 ADU r.m.s.");

    // The flat's SNR depends only on the imager and the flat inputs.
    win->txtNumberOfImages->setText("3");
    // Only the number of images changed, so the same flat SNR shows that input does not enter the
    // flat group.
    win->cmdEvaluateSNR_Click();
    EXPECT_EQ(win->lblFlatFrameSNR->text(), "SNR= 444.81");
    EXPECT_TRUE(ui.messages().empty());
}

// A full well of 5000 puts each group's title back and shows its saturation text, while the
// calibrated SNR stays 22.75, the same as with the full well of 100000.
TEST_F(SNRCalcWindowTest, SmallFullWellSaturatesEveryGroupButTheCalibratedResult) {
    open();
    win->txtFWCap->setText("5000");
    win->cmdEvaluateSNR_Click();
    EXPECT_EQ(win->lblRawImageSNR->text(), "Raw Image SNR");
    EXPECT_EQ(win->lblRawImageStats->text(), "Individual CCD exposures are saturated.");
    EXPECT_EQ(win->lblDarkFrameSNR->text(), "Master Dark SNR");
    EXPECT_EQ(win->lblDarkStats->text(), "Hot pixels may be saturated.");
    EXPECT_EQ(win->lblFlatFrameSNR->text(), "Master Flat SNR");
    EXPECT_EQ(win->lblFlatFrameStats->text(), "Individual flats are saturated.");
    EXPECT_EQ(win->lblCalibratedSNR->text(), "SNR= 22.75");
}

TEST_F(SNRCalcWindowTest, GainZeroStopsAtTheFirstStatisticsWithTheComputingError) {
    open();
    win->txtGain->setText("0");
    win->cmdEvaluateSNR_Click();
    // No quantisation term below a gain of 1: 6000 / sqrt(67600).
    EXPECT_EQ(win->lblRawImageSNR->text(), "SNR= 23.08");
    // The raw statistics are emptied and the dark group keeps its title: the error stops
    // evaluation after the raw SNR.
    EXPECT_EQ(win->lblRawImageStats->text(), "");
    EXPECT_EQ(win->lblDarkFrameSNR->text(), "Master Dark SNR");
    expectComputingError();
}

TEST_F(SNRCalcWindowTest, TooFewFramesStopTheEvaluation) {
    open();
    // Both 0 and a fractional 0.5 count as no images; every later group then shows its
    // placeholder.
    for (const char* n : {"0", "0.5"}) {
        win->txtNumberOfImages->setText(n);
        win->cmdEvaluateSNR_Click();
        EXPECT_EQ(win->lblRawImageStats->text(), "No images taken.") << n;
        EXPECT_EQ(win->lblDarkStats->text(), "- - -");
        EXPECT_EQ(win->lblFlatFrameStats->text(), "- - -");
        EXPECT_EQ(win->lblResults->text(), "No results possible.");
        EXPECT_EQ(win->lblRawImageSNR->text(), "Raw Image SNR");
    }
    // Images back but no darks: the raw group is computed, the dark group reports none, the flat
    // group is skipped and the calibrated title is put back.
    win->txtNumberOfImages->setText("10");
    win->txtNumberOfDarks->setText("0");
    win->cmdEvaluateSNR_Click();
    EXPECT_EQ(win->lblRawImageSNR->text(), "SNR= 23.06");
    EXPECT_EQ(win->lblDarkStats->text(), "No dark frames taken.");
    EXPECT_EQ(win->lblFlatFrameStats->text(), "- - -");
    EXPECT_EQ(win->lblCalibratedSNR->text(), "Calibrated SNR");
    win->txtNumberOfDarks->setText("10");
    // A fractional 0.9 flats counts as none, like 0.5 images above.
    win->txtNumberOfFlats->setText("0.9");
    win->cmdEvaluateSNR_Click();
    EXPECT_EQ(win->lblFlatFrameStats->text(), "No flat frames taken.");
    EXPECT_EQ(win->lblResults->text(), "No results possible.");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SNRCalcWindowTest, TemperatureScalesTheTableDarkCurrent) {
    open();
    // With the unknown camera selected, a new temperature leaves the typed 7 alone.
    win->cboCamera->setCurrentIndex(0);
    win->cboCamera_Click(0);
    win->txtDarkCurrent->setText("7");
    calctest::enter(win->txtCCDTemp, "-12");
    EXPECT_EQ(win->txtDarkCurrent->text(), "7");

    win->cboCamera->setCurrentIndex(1);
    win->cboCamera_Click(1);
    // Choosing "Cold" loads its gain and puts its reference temperature 0 in the temperature box.
    EXPECT_EQ(win->txtGain->text(), "2.5");
    EXPECT_EQ(win->txtCCDTemp->text(), "0");
    const struct {
        const char* temperature;
        const char* dark;
    } cases[] = {{"-12", "0.25"}, {"6", "2.0"}, {"0", "1.0"}, {"-3", "0.7071"}};
    for (const auto& c : cases) {
        // Reset to 7 each time so a right result cannot come from the previous case.
        win->txtDarkCurrent->setText("7");
        calctest::enter(win->txtCCDTemp, c.temperature);
        EXPECT_EQ(win->txtDarkCurrent->text(), c.dark) << c.temperature;
    }
    win->txtCCDTemp->setText("12");
    calctest::leave(win->txtCCDTemp);
    // Leaving the box also rescales: 12 degrees above the reference gives 2^2 = 4.
    EXPECT_EQ(win->txtDarkCurrent->text(), "4.0");

    // Beyond a Single: the computing-error message, the box as it was.
    calctest::enter(win->txtCCDTemp, "1000");
    // 1000 degrees would be 2^(1000/6), about 2^167, past the float range, so the box keeps the
    // 4.0 from before.
    EXPECT_EQ(win->txtDarkCurrent->text(), "4.0");
    expectComputingError();
}

// A document of camera type 1 selects "Cold" and takes its full well 85000, while the gain stays
// the built-in 10 rather than the table's 2.5.
TEST_F(SNRCalcWindowTest, DocumentCameraGivesOnlyItsFullWell) {
    DocManagement::CreateNewDocument(4, 4, 0, itImageFrame);
    DocManagement::Docs(DocManagement::CurrentDoc).CameraType = 1;
    open();
    EXPECT_EQ(win->cboCamera->currentIndex(), 1);
    EXPECT_EQ(win->cboCamera->count(), 3);
    EXPECT_EQ(win->txtFWCap->text(), "85000");
    EXPECT_EQ(win->txtGain->text(), "10");
    EXPECT_EQ(win->txtDarkCurrent->text(), "1");
    EXPECT_EQ(win->SSTab1->currentIndex(), 0);
}

// Runs the calculation core directly: one callback supplies each input box's value and the other
// counts label writes, so the count shows how far evaluation got before it threw.
TEST(SNRCalcCore, ErrorsRaiseWhereTheyHappen) {
    // Every box 1 but the ones named; the labels written before the error stay.
    const struct {
        SNRCalc::Box box;
        float value;
        int error;
        int labelsWritten;
    } cases[] = {
        {SNRCalc::Box::ImageTime, 0, 11, 14},  // the dark matched to no exposure
        {SNRCalc::Box::SkyFlux, -100, 5, 0},   // a negative variance
        {SNRCalc::Box::Gain, 0, 11, 2},        // the raw SNR, the emptied statistics
    };
    for (const auto& c : cases) {
        int written = 0;
        try {
            // Every box reads 1 except the case's box and FullWell, which reads 1e6, far above the
            // other inputs.
            SNRCalc::Evaluate([&](SNRCalc::Box b) { return b == c.box ? c.value : b == SNRCalc::Box::FullWell ? 1e6f : 1.0f; },
                              [&](SNRCalc::Label, const QString&) { ++written; });
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        // Checked after the catch, so labels written before the throw are counted; the negative
        // SkyFlux fails before any label.
        EXPECT_EQ(written, c.labelsWritten);
    }
}

}  // namespace
