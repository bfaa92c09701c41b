/*
 * Drives two settings dialogs directly as widgets. The FITS preferences window is checked for the
 * format option it shows for each saved format, and for what its Set button writes back to the
 * startup and batch-save settings. The save-folder window is checked to leave its record alone on
 * Cancel and to write the chosen folder and prompt flag back on OK. Each test starts and ends with
 * the startup settings reset, so values set here do not leak into other tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "document/batchfits.h"
#include "fileio/frmfitspref.h"
#include "fileio/frmsetsave.h"
#include "settings/startup.h"
#include "ui/scriptedui.h"
#include "widgetfixture.h"

namespace {

class FITSPrefWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt widgets need an application object before any dialog is built.
        widgetApp();
        KOR::ResetStartupSettings();
    }
    void TearDown() override { KOR::ResetStartupSettings(); }
    ScriptedUi ui;
};

TEST_F(FITSPrefWindows, PreferencesOpenOnTheDefaultsAndSetThemForBatchSaving) {
    struct Case {
        int32_t format, mode;
        QRadioButton* (*option)(frmFITSPref&);
        bool coercion;
    } cases[] = {
        {16, 2, [](frmFITSPref& w) { return w.optFormat_1; }, true},
        {64, 2, [](frmFITSPref& w) { return w.optFormat_3; }, false},
        {12, 1, [](frmFITSPref& w) { return w.optFormat_4; }, false},
    };
    for (const Case& c : cases) {
        KOR::FITSSaveFormat = c.format;
        KOR::FITSCoersion = c.mode;
        frmFITSPref w;
        EXPECT_EQ(w.windowTitle(), "Setup FITS Preferences");
        EXPECT_TRUE(c.option(w)->isChecked()) << c.format;
        EXPECT_EQ(w.fraCoerce->isEnabled(), c.coercion) << c.format;
        // WorkingMode follows the saved mode only when the coercion frame is enabled, as it is for
        // 16-bit; for the other formats it reads 0.
        EXPECT_EQ(w.WorkingMode, c.coercion ? c.mode : 0) << c.format;
    }
    KOR::FITSSaveFormat = -32;
    // Nonzero scale and offset are set first so the checks below show Set putting them back to 1
    // and 0.
    MultiProc::FITSSaveBScale = 3;
    MultiProc::FITSSaveBZero = 7;
    frmFITSPref w;
    w.optFormat_1->click();
    w.optCoerce_1->click();
    w.cmdSetPref->click();
    EXPECT_EQ(KOR::FITSSaveFormat, 16);
    EXPECT_EQ(MultiProc::FITSSaveBitpix, 16);
    EXPECT_EQ(KOR::FITSCoersion, 1);
    EXPECT_EQ(MultiProc::FITSSaveCoersion, 1);
    EXPECT_EQ(MultiProc::FITSSaveBScale, 1.0f);
    EXPECT_EQ(MultiProc::FITSSaveBZero, 0.0f);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST_F(FITSPrefWindows, SaveFolderShowsEachToolItsOwnAndCancelChangesNothing) {
    QTemporaryDir a, b;
    SaveFolderRecord planetary{"/", a.path(), false};
    SaveFolderRecord multiProc{"/", b.path(), true};
    {
        // The block scope ends the dialog before its record is checked, so each check sees only
        // what Cancel or OK left.
        frmSetSave w(planetary);
        EXPECT_EQ(w.windowTitle(), "Save Files In:");
        EXPECT_EQ(w.CurrentFolder(), a.path());
        EXPECT_FALSE(w.chkOverwritePrompt->isChecked());
        w.SelectFolder(b.path());
        w.chkOverwritePrompt->setChecked(true);
        w.cmdCancel->click();
    }
    EXPECT_EQ(planetary.SaveDir, a.path());
    EXPECT_FALSE(planetary.PromptOverWrite);
    {
        frmSetSave w(multiProc);
        EXPECT_EQ(w.CurrentFolder(), b.path());
        EXPECT_TRUE(w.chkOverwritePrompt->isChecked());
        w.SelectFolder(a.path());
        w.chkOverwritePrompt->setChecked(false);
        w.cmdOK->click();
    }
    EXPECT_EQ(multiProc.SaveDir, a.path());
    EXPECT_FALSE(multiProc.PromptOverWrite);
    // OK rewrites only the folder and the prompt flag; the drive given at construction is
    // unchanged.
    EXPECT_EQ(multiProc.SaveDrive, "/");
    EXPECT_EQ(planetary.SaveDir, a.path());
}

}  // namespace
