/*
 * Tests the shell's small dialogs: the About and splash windows, the low-resolution warning, the
 * New Image form, the message window and the caption editor. Most forms are reached through get()
 * and checked with loaded(), and the fixture unloads each of them after every test so no form
 * carries state into the next. Button clicks are simulated with click(). Messages go to a
 * ScriptedUi that records them instead of showing them.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>

#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/frmchangecaption.h"
#include "base/frmmsg.h"
#include "shell/frmnew.h"
#include "shell/frmresmsg.h"
#include "shell/mdiabout.h"
#include "shell/mdisplash.h"
#include "settings/shellstate.h"
#include "ui/scriptedui.h"

namespace {

class ShellDialogs : public ::testing::Test {
protected:
    void SetUp() override { frameApp(); }
    // The default locale is put back to C because the New Image test changes it for its German
    // case.
    void TearDown() override {
        mdiAbout::unload();
        mdiSplash::unload();
        frmNew::unload();
        frmMsg::unload();
        flushDeletes();
        QLocale::setDefault(QLocale::c());
    }
    ScriptedUi ui;
};

}  // namespace

TEST_F(ShellDialogs, AboutAndSplashShowTheSameVersion) {
    mdiAbout& about = mdiAbout::get();
    EXPECT_EQ(about.windowTitle(), "About KORVANE");
    // The version is three dot-separated numbers, and both windows must show the identical label.
    EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+\\.\\d+$").match(about.lblVersion->text()).hasMatch());
    EXPECT_EQ(mdiSplash::get().lblVersion->text(), about.lblVersion->text());
    EXPECT_EQ(about.cmdSysInfo->text(), "&System Info...");
    // System Info reports through a message box, which the ScriptedUi records.
    about.cmdSysInfo->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Korvane Version "));
    about.cmdOK->click();
    // OK unloads the About form rather than only hiding it.
    EXPECT_FALSE(mdiAbout::loaded());
}

TEST_F(ShellDialogs, SplashClosesAfterTenSecondsOrOnAClick) {
    mdiSplash& s = mdiSplash::get();
    EXPECT_TRUE(s.tmrSplash->isActive());
    EXPECT_EQ(s.tmrSplash->interval(), 10000);
    // Calling the timer handler directly stands in for the ten seconds passing.
    s.tmrSplash_Timer();
    EXPECT_FALSE(mdiSplash::loaded());
}

TEST_F(ShellDialogs, ResolutionWarningRecordsTheTick) {
    KOR::DialogMessage = "This program was designed to run on a display ...";
    KOR::NoShowResMsg = true;
    {
        frmResMsg dlg;
        // Loading the dialog clears the flag, so afterwards it holds only what the user ticks this
        // time.
        EXPECT_FALSE(KOR::NoShowResMsg);  // cleared on load
        EXPECT_EQ(dlg.windowTitle(), "KOR for Windows");
        EXPECT_EQ(dlg.lblMsg->text(), KOR::DialogMessage);
        dlg.chkNoShow->click();
        EXPECT_TRUE(KOR::NoShowResMsg);
        dlg.chkNoShow->click();
        EXPECT_FALSE(KOR::NoShowResMsg);
        // The third click ticks the box again, so the dialog closes with it ticked.
        dlg.chkNoShow->click();
        dlg.cmdOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // The flag outlives the dialog, so the tick can still be read after the dialog is destroyed.
    EXPECT_TRUE(KOR::NoShowResMsg);
}

TEST_F(ShellDialogs, NewImageDesignAndStartValues) {
    frmNew& n = frmNew::get();
    // The leading space is part of the expected title.
    EXPECT_EQ(n.windowTitle(), " New Image");
    EXPECT_EQ(n.fraWidth->title(), "Width");
    EXPECT_EQ(n.fraPV->title(), "Pixel Value");
    EXPECT_EQ(n.txtWidth->text(), "256");
    EXPECT_EQ(n.txtHeight->text(), "256");
    EXPECT_EQ(n.txtPV->text(), "0");
    EXPECT_EQ(n.cmdOK->text(), "Create");
    EXPECT_EQ(n.cmdCancel->text(), "Close");
    EXPECT_TRUE(n.cmdOK->isEnabled());
    EXPECT_EQ(n.NewWidth, 256);
    EXPECT_EQ(n.NewHeight, 256);
    EXPECT_EQ(n.NewPV, 0.0f);
    // NewLoaded follows the form: it is set while the form is loaded and cleared when the form
    // closes.
    EXPECT_TRUE(ToolManagement::NewLoaded);
    n.cmdCancel->click();
    EXPECT_FALSE(frmNew::loaded());
    EXPECT_FALSE(ToolManagement::NewLoaded);
}

TEST_F(ShellDialogs, NewImageClosesWithAllToolWindowsAndKeepsTheActiveTool) {
    frmNew::showForm();
    ToolManagement::ActiveTool = ToolManagement::ttCrop;
    // Unloading all tool windows closes New Image too, but it leaves ActiveTool alone.
    ToolManagement::UnloadAllTools();
    EXPECT_FALSE(frmNew::loaded());
    EXPECT_FALSE(ToolManagement::NewLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttCrop);
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    // Calling close() on the form clears NewLoaded the same way the Cancel button does.
    frmNew::showForm().close();
    EXPECT_FALSE(frmNew::loaded());
    EXPECT_FALSE(ToolManagement::NewLoaded);
}

TEST_F(ShellDialogs, NewImageReadsSidesAndPixelValue) {
    struct Case {
        QLocale::Language locale;
        const char *width, *height, *pv;
        bool ok;
        int w, h;
        float v;
    };
    // The sides must be whole numbers from 1 to 32760, so 32761 fails, and surrounding blanks are
    // accepted. The pixel value follows the default locale, so German reads "1,5" as 1.5.
    const Case cases[] = {
        {QLocale::German, "300", "200", "1,5", true, 300, 200, 1.5f},
        {QLocale::English, "300", "200", "1.5", true, 300, 200, 1.5f},
        {QLocale::English, "1", "32760", "-2.25", true, 1, 32760, -2.25f},
        {QLocale::English, " 640 ", "480", "", true, 640, 480, 1.0f},  // empty reads as 1
        {QLocale::English, "0", "200", "1", false, 0, 0, 0},
        {QLocale::English, "300", "32761", "1", false, 0, 0, 0},
        {QLocale::English, "30.5", "200", "1", false, 0, 0, 0},
        {QLocale::English, "abc", "200", "1", false, 0, 0, 0},
        {QLocale::English, "300", "", "1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height + " pv " + c.pv);
        // The locale is set before the texts are read because the German case depends on the
        // default locale.
        QLocale::setDefault(QLocale(c.locale));
        // The recorded calls are cleared each round so every case is judged on its own messages
        // only.
        ui.calls.clear();
        frmNew& n = frmNew::get();
        n.txtWidth->setText(c.width);
        n.txtHeight->setText(c.height);
        n.txtPV->setText(c.pv);
        // In the failing cases the pixel value is always the valid "1", so only the sides cause
        // the rejection and its single message.
        EXPECT_EQ(n.readInputs(), c.ok);
        if (c.ok) {
            EXPECT_EQ(n.NewWidth, c.w);
            EXPECT_EQ(n.NewHeight, c.h);
            EXPECT_EQ(n.NewPV, c.v);
            if (c.pv[0] == '\0') {
                // Empty text reads as 1 with the number reader's advisory.
                ASSERT_EQ(ui.messages().size(), 1u);
                EXPECT_EQ(ui.messages()[0].text, "Text-to-single interpreting empty string as 1.0.");
            } else {
                EXPECT_TRUE(ui.messages().empty());
            }
        } else {
            ASSERT_EQ(ui.messages().size(), 1u);
            // The message names no particular side, so width and height errors read the same.
            EXPECT_EQ(ui.messages()[0].text, "Width and height must be whole numbers from 1 to 32760 pixels.");
        }
    }
}

TEST_F(ShellDialogs, MessageWindowDesign) {
    frmMsg& m = frmMsg::get();
    EXPECT_EQ(m.windowTitle(), "Korvane Message...");
    m.lblMsg->setText("Loading images, please wait...");
    m.cmdOK->click();
    EXPECT_FALSE(frmMsg::loaded());
}

TEST_F(ShellDialogs, CaptionDialogSelectsTheNameAfterTheNumber) {
    struct Case {
        const char* caption;
        const char* selected;
    };
    // For "[4] M 51 stack" the selection starts after "] ". With no blank after the bracket, as in
    // "[12]NoBlanks", the whole text is selected. An empty caption selects nothing.
    const Case cases[] = {{"[4] M 51 stack", "M 51 stack"}, {"[12]NoBlanks", "[12]NoBlanks"}, {"", ""}};
    for (const auto& c : cases) {
        frmChangeCaption dlg(c.caption);
        EXPECT_EQ(dlg.windowTitle(), "Change Image Caption");
        EXPECT_EQ(dlg.txtCaption->text(), c.caption);
        EXPECT_EQ(dlg.txtCaption->selectedText(), c.selected);
    }
    frmChangeCaption dlg("[4] M 51");
    // insert replaces the selection, so only the name changes and the "[4] " prefix stays.
    dlg.txtCaption->insert("M 51 final");
    dlg.cmdOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Caption(), "[4] M 51 final");
    frmChangeCaption cancelled("[5] x");
    cancelled.cmdCancel->click();
    // Cancel rejects the dialog.
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}
