/*
 * Drives the TIFF and JPEG option dialogs through their widgets and checks the global export
 * settings they read when they open and write back. The TIFF dialog changes the depth only when OK
 * is clicked. The JPEG dialog writes the type and the quality as soon as a control changes, and
 * its reset button brings back the defaults. Installing the option windows registers both dialogs
 * with the export. Each test resets the startup settings before and after it runs, so values set
 * here do not carry into other tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "fileio/exportimage.h"
#include "fileio/exportoptions.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

namespace {

class ExportOptions : public ::testing::Test {
protected:
    void SetUp() override {
        widgetApp();
        KOR::ResetStartupSettings();
    }
    void TearDown() override { KOR::ResetStartupSettings(); }
    // Sets the text, then delivers a Return key press synchronously, so each case is committed the
    // way a user would commit it.
    static void enter(QLineEdit* box, const QString& text) {
        box->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    ScriptedUi ui;
};

TEST_F(ExportOptions, TiffDepthOpensOnItsOptionAndIsSetOnOk) {
    KOR::TIFFDepth = 16;
    {
        frmTIFFSelect w;
        EXPECT_EQ(w.windowTitle(), "TIFF Options");
        EXPECT_TRUE(w.optDepth_1->isChecked());
        w.cmdOK->click();
    }
    EXPECT_EQ(KOR::TIFFDepth, 16);
    frmTIFFSelect w;
    w.optDepth_0->setChecked(true);
    EXPECT_EQ(KOR::TIFFDepth, 16);  // only OK sets it
    w.cmdOK->click();
    EXPECT_EQ(KOR::TIFFDepth, 8);
}

TEST_F(ExportOptions, JpegOpensOnTheStoredTypeAndEditsLive) {
    KOR::JPEGType = 1;
    KOR::JPEGQuality = 70;
    frmJPEGpref w;
    EXPECT_EQ(w.windowTitle(), "JPEG Options");
    // A stored type of 1 checks the button with index 0, and clicking button 1 below stores 0, so
    // button indexes and stored values differ.
    EXPECT_TRUE(w.optJPEGType_0->isChecked());  // "Lossless"
    EXPECT_TRUE(w.fraQuality->isHidden());
    EXPECT_EQ(w.sldJPEGQuality->value(), 70);
    EXPECT_EQ(w.txtJPEGQuality->text(), "70");
    w.optJPEGType_2->click();
    EXPECT_EQ(KOR::JPEGType, 2);
    EXPECT_FALSE(w.fraQuality->isHidden());
    w.optJPEGType_1->click();
    EXPECT_EQ(KOR::JPEGType, 0);
    struct Case {
        const char* typed;
        const char* box;
        int quality;
    } cases[] = {{"150", "100", 100}, {"0", "1", 1}, {"letters", "1", 1}, {"50.7", "51", 51}, {"42abc", "42", 42}};
    for (const Case& c : cases) {
        enter(w.txtJPEGQuality, c.typed);
        EXPECT_EQ(w.txtJPEGQuality->text(), c.box) << c.typed;
        EXPECT_EQ(w.sldJPEGQuality->value(), c.quality) << c.typed;
        EXPECT_EQ(KOR::JPEGQuality, c.quality) << c.typed;
    }
}

TEST_F(ExportOptions, ResetGivesTheJpegDefaults) {
    KOR::JPEGType = 2;
    KOR::JPEGQuality = 30;
    KOR::JPEGPredictor = 7;
    KOR::JPEGDecimation = 4;
    frmJPEGpref w;
    w.cmdResetJPEG->click();
    w.cmdOK->click();
    EXPECT_EQ(KOR::JPEGQuality, 85);
    EXPECT_EQ(w.txtJPEGQuality->text(), "85");
    EXPECT_EQ(KOR::JPEGType, 0);
    EXPECT_TRUE(w.optJPEGType_1->isChecked());
    EXPECT_EQ(KOR::JPEGPredictor, 5);
    EXPECT_EQ(KOR::JPEGDecimation, 1);
}

TEST_F(ExportOptions, InstalledAsTheExportsOptionWindows) {
    // The registry is emptied before and after, so what the test sees comes only from
    // InstallExportOptionWindows.
    FileIO::exportOptionWindows() = {};
    FileIO::InstallExportOptionWindows();
    EXPECT_TRUE(FileIO::exportOptionWindows().TIFFOptions);
    EXPECT_TRUE(FileIO::exportOptionWindows().JPEGOptions);
    FileIO::exportOptionWindows() = {};
}

}  // namespace
