// The CCD calculator: its two tables, the aperture, focal length and focal
// ratio that follow each other, and the image scale and field of view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "calcfixture.h"
#include "calculators/ccdcalc.h"
#include "calculators/mdiccdcalc.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/cameras.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"

namespace {

// The name is padded with spaces to NameLength, and the pixels are square.
CameraSpec camera(const char* name, int16_t width, int16_t height, float pixel) {
    CameraSpec c;
    c.Name = QString(name).leftJustified(CameraSpec::NameLength);
    c.Width = width;
    c.Height = height;
    c.PixelWidth = c.PixelHeight = pixel;
    return c;
}

// The ASSERT here only returns from the helper, yet it still marks the test as failed.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// SetUp points ProgramPath at a temporary folder holding the Data tables and replaces the camera
// list. TearDown puts both back.
class CCDCalcWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        calctest::app();
        DocManagement::ResetForStartup();
        DisplayPanel::install(&panel);
        savedPath = KOR::ProgramPath;
        savedCameras = KOR::Cameras;
        KOR::ProgramPath = dir.path();
        QDir(dir.path()).mkdir("Data");
        // The camera combo lists 3 entries, so the first (unknown) entry is left out.
        // DocumentCameraPreselectsTheImager expects camera 2 at position 1 and camera 3 at
        // position 2.
        KOR::Cameras = {KOR::UnknownCamera(), camera("Nine micron", 1000, 1000, 9),
                        camera("Small", 765, 510, 6.45f), camera("Last", 3326, 2504, 5.4f)};
        // The lines end in CRLF. TablesKeepEveryDataLine expects three rows: the comment line is
        // skipped, the blank line stays as a row of spaces with zero values, and the trailing
        // field after 7.5 is dropped.
        writeFile(dir.filePath("Data/Telescopes.dat"),
                  "# name, aperture, focal ratio\r\n"
                  "Test 200 f/10                       200        10\r\n"
                  "\r\n"
                  "Refractor 80                         80       7.5   ignored\r\n");
        writeFile(dir.filePath("Data/AuxOptics.dat"),
                  "# name, factor\r\nNone                               1.00\r\nReducer                            0.63\r\n");
    }
    void TearDown() override {
        mdiCCDCalc::unload();
        // Deferred deletes are flushed so the unloaded window is gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        KOR::ProgramPath = savedPath;
        KOR::Cameras = savedCameras;
        DocManagement::ResetForStartup();
        DisplayPanel::install(nullptr);
    }
    mdiCCDCalc& open() {
        win = &mdiCCDCalc::get();
        return *win;
    }
    void boxes(const char* aperture, const char* focalLength, const char* focalRatio) {
        EXPECT_EQ(win->txtAperture->text(), aperture);
        EXPECT_EQ(win->txtFocalLength->text(), focalLength);
        EXPECT_EQ(win->txtFocalRatio->text(), focalRatio);
    }

    QTemporaryDir dir;
    QString savedPath;
    std::vector<CameraSpec> savedCameras;
    ScriptedUi ui;
    PanelValues panel;
    mdiCCDCalc* win = nullptr;
};

TEST_F(CCDCalcWindowTest, OpeningSelectsFirstRowsAndCalculateGivesScaleAndField) {
    open();
    EXPECT_EQ(win->windowTitle(), "CCD Calculator");
    EXPECT_EQ(win->txtImageSource->text(), "Unknown");
    EXPECT_EQ(win->cboCamera->count(), 3);
    EXPECT_EQ(win->cboCamera->currentIndex(), 0);
    EXPECT_EQ(win->txtPixelWidth->text(), "9");
    EXPECT_EQ(win->txtCCDWidth->text(), "9.0");
    EXPECT_EQ(win->txtCCDHeight->text(), "9.0");
    // The first telescope, with a 200 aperture at ratio 10, gives a focal length of 200 * 10 =
    // 2000. Nine-micron pixels across 1000 columns give the 9.0 mm chip.
    boxes("200.0", "2000", "10.0");
    EXPECT_TRUE(win->scope().ApertureGiven && win->scope().FocalLengthGiven && win->scope().FocalRatioGiven);

    win->cmdCalc_Click();
    // The field is 9 * 3439 / 2000 = 15.4755, shown as 15.48.
    EXPECT_EQ(win->txtFOVwidth->text(), "15.48");
    EXPECT_EQ(win->txtFOVheight->text(), "15.48");
    EXPECT_EQ(win->txtResWidth->text(), "0.93");
    EXPECT_EQ(win->txtResHeight->text(), "0.93");
    // 9 mm x 3439 / 2000 mm, as a Single.
    EXPECT_EQ(win->field().FOVWidth, float(9 * 3439.0L / 2000));

    // Another imager changes the boxes, not the results.
    win->cboCamera_Click(1);
    // Small has 765 pixels of 6.45 micron, which make 4934 micron, shown as 4.93 mm. The field
    // keeps 15.48 until Calculate runs again.
    EXPECT_EQ(win->txtPixelWidth->text(), "6.45");
    EXPECT_EQ(win->txtCCDWidth->text(), "4.93");
    EXPECT_EQ(win->txtFOVwidth->text(), "15.48");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CCDCalcWindowTest, OpticsFactorAndTypedAperture) {
    open();
    // The Reducer row's factor is 0.63: 2000 * 0.63 = 1260 and 10 * 0.63 = 6.3. The aperture is
    // unchanged.
    win->cboFR->setCurrentIndex(1);
    win->cboFR_Click(1);
    boxes("200.0", "1260", "6.3");
    EXPECT_FLOAT_EQ(win->scope().FocalLength, 1260);

    // A typed aperture stays when the optics row changes; a typed focal ratio does not.
    calctest::enter(win->txtAperture, "250");
    // 1260 / 250 gives 5.04. After a typed ratio of 4, the focal length becomes 250 * 4 = 1000.
    // Choosing optics row 0, with factor 1, restores ratio 10 on the typed aperture: 2500.
    boxes("250", "1260", "5.04");
    calctest::enter(win->txtFocalRatio, "4");
    boxes("250", "1000", "4");
    win->cboFR_Click(0);
    boxes("250", "2500", "10.0");
}

TEST_F(CCDCalcWindowTest, EnterUsesTheValueAndLeavingLimitsIt) {
    open();
    calctest::enter(win->txtAperture, "9000");
    EXPECT_FLOAT_EQ(win->scope().Aperture, 9000);
    // Enter takes 9000 as typed, giving 2000 / 9000 = 0.22. Losing the focus then limits it to
    // 8000, giving 0.25.
    boxes("9000", "2000", "0.22");
    calctest::leave(win->txtAperture);
    boxes("8000.0", "2000", "0.25");

    // A division by zero puts the default back.
    calctest::enter(win->txtAperture, "0");
    EXPECT_FLOAT_EQ(win->scope().Aperture, 200);
    boxes("200", "2000", "10.0");

    // A negative ratio is used on Enter (focal length -1000) and replaced by the row's 10 when the
    // box loses the focus.
    calctest::enter(win->txtFocalRatio, "-5");
    boxes("200", "-1000", "-5");
    calctest::leave(win->txtFocalRatio);
    boxes("200", "2000", "10.0");

    calctest::enter(win->txtFocalLength, "300000");
    calctest::leave(win->txtFocalLength);
    // 300000 is limited to 250000, so the ratio becomes 250000 / 200 = 1250. 1001 / 200 = 5.005 is
    // shown as 5.01.
    boxes("200", "250000", "1250.0");
    calctest::enter(win->txtFocalLength, "1001");
    calctest::leave(win->txtFocalLength);
    boxes("200", "1001", "5.01");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CCDCalcWindowTest, TablesKeepEveryDataLine) {
    open();
    ASSERT_EQ(win->telescopes().size(), 3u);
    // The blank data line becomes a row whose name is 29 spaces.
    EXPECT_EQ(win->cboTelescope->itemText(1), QString(29, ' '));
    EXPECT_EQ(win->telescopes()[1].Aperture, 0);
    EXPECT_EQ(win->telescopes()[1].FocalRatio, 0);
    EXPECT_EQ(win->telescopes()[2].Name, QString("Refractor 80").leftJustified(29));
    EXPECT_FLOAT_EQ(win->telescopes()[2].FocalRatio, 7.5f);
    ASSERT_EQ(win->auxOptics().size(), 2u);
    EXPECT_FLOAT_EQ(win->auxOptics()[1].Factor, 0.63f);
    win->cboTelescope_Click(2);
    // The Refractor row gives 80 * 7.5 = 600.
    boxes("80.0", "600", "7.5");

    // The shipped tables: the first optics row is no optics at all.
    QFile shipped(QStringLiteral(KOR_SOURCE_DATA "/AuxOptics.dat"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const auto optics = CCDCalc::ParseAuxOptics(shipped.readAll());
    ASSERT_FALSE(optics.empty());
    EXPECT_EQ(optics[0].Name.trimmed(), "None");
    EXPECT_FLOAT_EQ(optics[0].Factor, 1);
    QFile scopes(QStringLiteral(KOR_SOURCE_DATA "/Telescopes.dat"));
    ASSERT_TRUE(scopes.open(QIODevice::ReadOnly));
    for (const auto& t : CCDCalc::ParseTelescopes(scopes.readAll())) {
        EXPECT_GT(t.Aperture, 0) << t.Name.toStdString();
        EXPECT_GT(t.FocalRatio, 0) << t.Name.toStdString();
    }
}

TEST_F(CCDCalcWindowTest, DocumentCameraPreselectsTheImager) {
    const struct {
        int camera;  // -1: no document
        int position;
    } cases[] = {{-1, 0}, {0, 0}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        DocManagement::ResetForStartup();
        if (c.camera >= 0) {
            DocManagement::CreateNewDocument(4, 4, 0, itImageFrame);
            DocManagement::Docs(DocManagement::CurrentDoc).CameraType = int16_t(c.camera);
        }
        open();
        EXPECT_EQ(win->cboCamera->currentIndex(), c.position) << c.camera;
        mdiCCDCalc::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(CCDCalcWindowTest, MissingTableShowsItsMessageAndTheWindowStillWorks) {
    QFile::remove(dir.filePath("Data/Telescopes.dat"));
    open();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Telescope Data File: Telescopes.dat not found");
    EXPECT_EQ(m[0].title, "KORVANE");
    EXPECT_EQ(win->cboTelescope->count(), 0);
    // The optics table still loads its two rows when the telescope table is missing.
    EXPECT_EQ(win->cboFR->count(), 2);
    win->cboFR_Click(1);  // no telescope row to scale

    calctest::enter(win->txtAperture, "100");
    calctest::enter(win->txtFocalRatio, "5");
    boxes("100", "500", "5");
    win->cmdCalc_Click();
    // A 500 focal length gives 9 * 3439 / 500 = 61.9.
    EXPECT_EQ(win->txtFOVwidth->text(), "61.9");
    EXPECT_EQ(mdiCCDCalc::ifLoaded(), win);

    QFile::remove(dir.filePath("Data/AuxOptics.dat"));
    mdiCCDCalc::unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui.calls.clear();
    open();
    // With both tables gone, two messages appear, and the second names the optics file.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].text, "Auxiliary Optics Data File: AuxOptics.dat not found");
}

TEST_F(CCDCalcWindowTest, CalculateNeedsNumbersAndAFocalLength) {
    open();
    win->cmdCalc_Click();
    win->txtPixelWidth->setText("nine");
    win->cmdCalc_Click();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Pixel and imager sizes must be numbers.");
    EXPECT_EQ(m[0].title, "KORVANE");
    // The refused Calculate leaves the earlier results in place.
    EXPECT_EQ(win->txtResWidth->text(), "0.93");

    // A focal length of 0 calculates nothing.
    win->txtPixelWidth->setText("9");
    calctest::enter(win->txtFocalRatio, "0");
    EXPECT_FLOAT_EQ(win->scope().FocalLength, 0);
    win->txtCCDWidth->setText("18");
    win->cmdCalc_Click();
    // With a focal length of 0, Calculate leaves the field at its earlier 15.48 even though the
    // chip width changed to 18.
    EXPECT_EQ(win->txtFOVwidth->text(), "15.48");
}

}  // namespace
