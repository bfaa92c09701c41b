/*
 * Drives the preferences, default-folder, About and new-image windows, and the environment report,
 * through a scripted UI and a temporary settings store. Each test checks three things: the KOR
 * globals, the text written to the store, and the messages and dialog calls that ScriptedUi
 * records. Forms are reached through their static get(), which opens a window on first use.
 * TearDown unloads every form the tests open and flushes deferred deletes, so the next test starts
 * with no window open. The reset tests replace KOR::EndProgram so that the end of the program is
 * counted instead of exiting the test binary.
 */
#include <QComboBox>
#include <QRegularExpression>
#include <memory>

#include "../shell/frameapp.h"
#include <QApplication>
#include <QMouseEvent>

#include "document/docmanagement.h"
#include "fileio/frmcfitsiodisc.h"
#include "settings/cameras.h"
#include "settings/environment.h"
#include "settings/mdidefaultpathselect.h"
#include "settings/mdipref.h"
#include "settings/pathselect.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "settings/windowplacement.h"
#include "base/busy.h"
#include "settings/datalogger.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "shell/frmnew.h"
#include "shell/mdiabout.h"
#include "settings/placement.h"
#include "../base/shelltest.h"
#include "storefixture.h"
#include "filesizelimit.h"
#include "userclick.h"
#include "ui/scriptedui.h"

using namespace ToolManagement;

namespace {

class PrefWindows : public StoreTest {
protected:
    // frameApp() comes first so that an application object exists before any widget is built. The
    // store fixture is set up before the globals are reset, and the program path is fixed to
    // "/opt/korvane" because several tests expect it as a default folder or a dialog start.
    void SetUp() override {
        frameApp();
        StoreTest::SetUp();
        KOR::ResetStartupSettings();
        KOR::ProgramPath = "/opt/korvane";
        ClearToolFlags();
        ActiveTool = ttNone;
        KOR::Busy = false;
    }
    // The forms are unloaded and their deletions flushed before the documents and globals are
    // reset, so no window is still alive when the state it reads is cleared.
    void TearDown() override {
        mdiPref::unload();
        mdiDefaultPathSelect::unload();
        mdiAbout::unload();
        frmNew::unload();
        frmMLog::unload();
        flushDeletes();
        DocManagement::ResetForStartup();
        KOR::ResetStartupSettings();
        KOR::ProgramPath.clear();
        KOR::Busy = false;
        KOR::PathSelectFolder.clear();
        KOR::PathSelectDrive.clear();
        StoreTest::TearDown();
    }
    // Holds the scripted answers, chosen folders and recorded messages for the test; the tests
    // fill answers and folders before the action that asks for them.
    ScriptedUi ui;
};

// The report and the data log end each line with "\r\n", so splitting on that pair gives one entry
// per report line.
QStringList lines(const QString& text) { return text.split("\r\n"); }

}  // namespace

// ---- Environment report ----------------------------------------------------

TEST_F(PrefWindows, SettingLinesPadTheLabelTo44Characters) {
    // The label here is 43 characters long, so one space brings it to column 44. The shorter
    // "PathInfo.Image1" has 15 characters and gets 29 spaces, again reaching 44, and a missing key
    // prints "<not set>".
    Settings::SaveSetting("BrightnessScalingTool", "BrightnessScalingMode", "0");
    EXPECT_EQ(Environment::SettingLine("BrightnessScalingTool", "BrightnessScalingMode"),
              "BrightnessScalingTool.BrightnessScalingMode 0");
    EXPECT_EQ(Environment::SettingLine("PathInfo", "Image1"), "PathInfo.Image1" + QString(29, ' ') + "<not set>");
}

// Every line that looks like "Section.Key " must be exactly 44 + 9 characters: the padded label
// plus "<not set>". A total of 320 such lines is expected, with a few keys listed twice.
TEST_F(PrefWindows, ReportOnAnEmptyStoreListsEverySettingAsNotSet) {
    // The point-separator locale is pinned so that the number-format line reads "1,000.00"
    // whatever the machine's locale is.
    LocaleScope point(Sep::Point);
    KOR::UserName = "Ada";
    Environment::ReportUserEnvironment();
    const QString log = frmMLog::get().logText();
    const QStringList all = lines(log);
    const QRegularExpression setting("^[A-Za-z_]+\\.[A-Za-z_0-9]+ +");
    int settings = 0;
    for (const QString& l : all) {
        if (!setting.match(l).hasMatch()) continue;
        ++settings;
        EXPECT_TRUE(l.endsWith("<not set>")) << l.toStdString();
        EXPECT_EQ(l.size(), 44 + 9) << l.toStdString();
    }
    EXPECT_EQ(settings, 320);
    EXPECT_EQ(log.count("UserInfo.AssumeCamera "), 2);
    EXPECT_EQ(log.count("WinPos.SkyBackgroundFixerTop "), 2);
    EXPECT_EQ(log.count("WinPos.SkyBackgroundFixerLeft "), 2);
    // The non-setting lines keep the same 44-column layout: "Software Version" (16) plus 28
    // spaces, "TRUE" plus 40, "FALSE" plus 39, and "Program Path" (12) plus 32.
    EXPECT_TRUE(log.startsWith("\r\nKorvane V2 Environment for Ada\r\n\r\nSoftware Version" + QString(28, ' ')));
    EXPECT_TRUE(log.contains("\r\nFloating point number representation        1,000.00\r\n"));
    EXPECT_TRUE(log.contains("\r\nTRUE" + QString(40, ' ') + "True\r\nFALSE" + QString(39, ' ') + "False\r\n"));
    EXPECT_TRUE(log.contains("\r\nProgram Path" + QString(32, ' ') + "/opt/korvane\r\nPathInfo.DataDirectoryPath"));
    // The groups follow each other; the last part ends the report.
    EXPECT_TRUE(log.contains("UserInfo.TIFFDepth"));
    EXPECT_TRUE(log.endsWith("WinPos.DSLRSettingsLeft" + QString(21, ' ') + "<not set>\r\n"));
    // The report ends with exactly one message box, which says where the text went.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "User environment copied to Data Log");
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
}

// The store holds 1200 while the global in force is 900, and the report must print the stored
// 1200. "UserInfo.UserFocalLength" has 24 characters, so 20 spaces follow it.
TEST_F(PrefWindows, ReportShowsStoredValuesNotTheValuesInForce) {
    Settings::SaveSetting("UserInfo", "UserFocalLength", "1200");
    KOR::UserFocalLength = 900;
    Environment::ReportUserEnvironment();
    EXPECT_TRUE(frmMLog::get().logText().contains("UserInfo.UserFocalLength" + QString(20, ' ') + "1200\r\n"));
}

// ---- Preferences window ----------------------------------------------------

TEST_F(PrefWindows, PreferencesOpensOnErrorRecoveryFilledFromTheGlobals) {
    // With TimeZone at position 17, the list shows "UT-5" and carries -5 as its item data, out of
    // 25 entries. The focal length 1234.5 is shown as "1234.5". The auto-size box is checked
    // because the reset leaves that switch on.
    KOR::UserLoc = "Backyard";
    KOR::TimeZone = 17;
    KOR::UserFocalLength = 1234.5f;
    KOR::SaveAlignData = 0;
    mdiPref& p = mdiPref::get();
    EXPECT_EQ(p.windowTitle(), "Preferences");
    EXPECT_EQ(p.tabPref->currentWidget(), p.tabErrorRecovery);
    EXPECT_EQ(p.txtObservat->text(), "Backyard");
    EXPECT_EQ(p.cboTZ->currentText(), "UT-5");
    EXPECT_EQ(p.cboTZ->currentData().toInt(), -5);
    EXPECT_EQ(p.cboTZ->count(), 25);
    EXPECT_EQ(p.txtFocalLength->text(), "1234.5");
    EXPECT_FALSE(p.chkSaveAlignData->isChecked());
    EXPECT_TRUE(p.chkAutoSizeWhenZoomed->isChecked());
    EXPECT_TRUE(PrefLoaded);
    // Form_Activate is called directly to mark the window as the active tool. Cancel must then
    // clear both PrefLoaded and ActiveTool, and leave the store file uncreated.
    p.Form_Activate();
    EXPECT_EQ(ActiveTool, ttPref);
    p.cmdCancel->click();
    EXPECT_FALSE(PrefLoaded);
    EXPECT_EQ(ActiveTool, ttNone);
    EXPECT_FALSE(fileExists());  // Close writes nothing
    EXPECT_EQ(KOR::UserFocalLength, 1234.5f);
}

// The JPEG predictor and decimation are not touched here, so their stored "5" and "1" come from
// the values the reset left. AutoSizeWhenZoomed is written as the word "True", while the other
// switches are written as 0 or 1.
TEST_F(PrefWindows, SavePreferencesWritesTheThirteenKeys) {
    KOR::UserInst = "Scope 1";
    KOR::JPEGQuality = 70;
    KOR::JPEGType = 2;
    KOR::AutoSizeWhenZoomed = false;
    KOR::SaveAlignData = 0;
    mdiPref& p = mdiPref::get();
    p.chkAutoSizeWhenZoomed->click();
    p.chkCleanupAAFITS->click();
    p.chkNoFITSErrs->click();
    p.chkSaveAlignData->click();
    p.txtObservat->setText("Hill");
    p.txtFocalLength->setText("1200.5");
    // Changing the selection alone leaves TimeZone at the reset position 4. Only cboTZ_LostFocus
    // copies index 17 into the global, and OK then stores "17".
    p.cboTZ->setCurrentIndex(17);
    EXPECT_EQ(KOR::TimeZone, 4);  // the list takes effect when it loses the focus
    p.cboTZ_LostFocus();
    EXPECT_EQ(KOR::TimeZone, 17);
    p.cmdOK->click();
    EXPECT_FALSE(mdiPref::loaded());
    const std::pair<const char*, const char*> want[] = {
        {"ToolOnTop", "0"},       {"AutoSizeWhenZoomed", "True"}, {"CleanupAAFITS", "1"},
        {"UserLoc", "Hill"},      {"UserInst", "Scope 1"},         {"TimeZone", "17"},
        {"UserFocalLength", "1200.5"}, {"JPEGPredictor", "5"},     {"JPEGQuality", "70"},
        {"JPEGDecimation", "1"},  {"JPEGType", "2"},               {"FITSErrNoTell", "1"},
        {"SaveAlignData", "1"}};
    for (const auto& [key, text] : want) EXPECT_EQ(stored("UserInfo", key), text) << key;
}

// A full disk: Save Preferences says so and stays open, and the store keeps
// every key it held, as for a folder that cannot be written.
TEST_F(PrefWindows, SavePreferencesOnAFullDiskShowsError75AndKeepsTheStore) {
    // 150 folder keys are written first, so the store file already has a known size before the
    // save.
    for (int i = 0; i < 150; ++i) Settings::SaveSetting("PathInfo", QString("Folder%1").arg(i), "/data/night/frames");
    const QString before = fileText();
    mdiPref& p = mdiPref::get();
    p.show();
    p.txtObservat->setText("Hill");
    {
        // The size limit equals the current file length, so the save fails while the limit is in
        // scope. The window must then show error 75, stay open and leave the file byte-for-byte
        // unchanged.
        FileSizeLimit full(before.size());
        ASSERT_TRUE(userclick::On(p.cmdOK));
    }
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().text, "Error number 75 occurred:\r\nPath/File access error\r\nIn module # 0");
    EXPECT_TRUE(mdiPref::loaded());
    EXPECT_EQ(fileText(), before);

    // With the limit gone, the same OK writes the new location, closes the window and keeps the
    // earlier keys.
    ASSERT_TRUE(userclick::On(p.cmdOK));  // room again
    EXPECT_FALSE(mdiPref::loaded());
    EXPECT_EQ(stored("UserInfo", "UserLoc"), "Hill");
    EXPECT_EQ(stored("PathInfo", "Folder149"), "/data/night/frames");
}

// Clearing the field sets the focal length to 1 and raises exactly one advisory message.
TEST_F(PrefWindows, EmptiedFocalLengthGivesOneWithTheAdvisory) {
    mdiPref& p = mdiPref::get();
    p.txtFocalLength->clear();
    EXPECT_EQ(KOR::UserFocalLength, 1.0f);
    EXPECT_EQ(ui.messages().size(), 1u);
}

TEST_F(PrefWindows, KeepToolOnTopStartsAndStopsTheTimer) {
    // A main window is built so that its tmrTool exists. The check box then starts and stops that
    // timer as ToolOnTop goes 1 and 0.
    frmKOR w;
    mdiPref& p = mdiPref::get();
    EXPECT_FALSE(w.tmrTool->isActive());
    p.chkToolOnTop->click();
    EXPECT_EQ(KOR::ToolOnTop, 1);
    EXPECT_TRUE(w.tmrTool->isActive());
    p.chkToolOnTop->click();
    EXPECT_EQ(KOR::ToolOnTop, 0);
    EXPECT_FALSE(w.tmrTool->isActive());
    // The form is unloaded and flushed so that the next get() builds a new window. That new window
    // must start the timer from ToolOnTop = 1 as it loads, with no click.
    mdiPref::unload();
    flushDeletes();
    // A stored "on" starts it as the window loads.
    KOR::ToolOnTop = 1;
    mdiPref::get();
    EXPECT_TRUE(w.tmrTool->isActive());
    mdiPref::unload();
    flushDeletes();
}

namespace {

// The reset's way out, recorded instead of ending the test program.
struct EndRecorder {
    // The constructor saves the current EndProgram and installs one that counts calls and records
    // text() at that moment. The destructor puts the saved one back, so the recorder must be
    // destroyed before anything else changes EndProgram.
    explicit EndRecorder(const std::function<QString()>& text) : saved(KOR::EndProgram) {
        KOR::EndProgram = [this, text] {
            ++ends;
            storeAtEnd = text();
        };
    }
    ~EndRecorder() { KOR::EndProgram = saved; }
    std::function<void()> saved;
    int ends = 0;
    QString storeAtEnd;
};

}  // namespace

TEST_F(PrefWindows, ResetAnsweredNoOrWithAnUnsavedLogChangesNothing) {
    // The recorder captures the store file text at the moment the reset would end the program.
    EndRecorder end([this] { return fileText(); });
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    DataLogger::DataLog("keep me\r\n");
    mdiPref& p = mdiPref::get();
    ui.answers = {Ui::No};
    // The first click is answered No and must do nothing. The second click gets Yes to the reset
    // and Yes to saving the data log. With no file scripted, the save dialog comes back empty and
    // the reset stops there.
    p.cmdRegistry->click();
    // Yes to the reset, Yes to "Save DataLog?", then the save dialog is cancelled.
    ui.answers = {Ui::Yes, Ui::Yes};
    p.cmdRegistry->click();
    EXPECT_EQ(end.ends, 0);
    EXPECT_FALSE(fileExists());
    EXPECT_NE(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(PrefLoaded);
    EXPECT_EQ(frmMLog::get().logText(), "keep me\r\n");
    // Three messages are expected: the first confirmation, the second confirmation and "Save
    // DataLog?". The document, the preferences window and the log text all survive.
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages()[0].title, "Korvane");
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Are you sure you want to Reset all Korvane Registry Settings?"));
    EXPECT_EQ(ui.messages()[2].text, "Save DataLog?");
}

TEST_F(PrefWindows, ConfirmedResetClosesEverythingWritesDefaultsAndEnds) {
    // The log is empty here, so a single Yes is enough. The reset must close the document and the
    // new-image window, end the program once, and replace the stored WinPos.RPTop with the
    // defaults.
    frmKOR w;
    EndRecorder end([this] { return fileText(); });
    Settings::SaveSetting("WinPos", "RPTop", "450");
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    frmNew::get();
    mdiPref& p = mdiPref::get();
    ui.answers = {Ui::Yes};
    p.cmdRegistry->click();
    EXPECT_EQ(end.ends, 1);
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_FALSE(NewLoaded);
    EXPECT_FALSE(PrefLoaded);
    EXPECT_EQ(stored("UserInfo", "UserFocalLength"), "2030");
    EXPECT_EQ(stored("WinPos", "RPTop"), "<missing>");
    // Nothing reached the store after the defaults: no placement, no folders.
    EXPECT_EQ(fileText(), end.storeAtEnd);
    EXPECT_EQ(stored("UserInfo", "KORTop"), "<missing>");
}

// Without the document table's request, the reset names the missing hook
// before it closes or resets anything.
TEST_F(PrefWindows, ResetWithoutTheCloseRequestRefusesNamingIt) {
    EndRecorder end([this] { return fileText(); });
    const DocManagement::Requests installed = DocManagement::requests();
    // The document request hooks are emptied so that the reset finds CloseAllDocs missing.
    DocManagement::requests() = {};
    Settings::SaveSetting("WinPos", "RPTop", "450");
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    mdiPref& p = mdiPref::get();
    ui.answers = {Ui::Yes};
    try {
        // The click handler is called directly instead of through click(), so that the logic_error
        // reaches this try block rather than passing through Qt's signal dispatch.
        p.cmdRegistry_Click();
        ADD_FAILURE() << "no logic_error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "hook not installed: DocManagement::Requests::CloseAllDocs");
    }
    // The hooks are put back before the checks, so that TearDown can close the document that is
    // still open. The stored key must still read 450.
    DocManagement::requests() = installed;
    EXPECT_EQ(end.ends, 0);
    EXPECT_NE(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(PrefLoaded);
    EXPECT_EQ(stored("WinPos", "RPTop"), "450");
}

// ---- Folder windows --------------------------------------------------------

TEST_F(PrefWindows, PickerCancelKeepsTheAnswerAndOkSetsBoth) {
    // With no folder scripted, the picker is cancelled and the folder and drive keep "/before".
    // The single folder call has the given title and starts at the program path.
    KOR::PathSelectFolder = KOR::PathSelectDrive = "/before";
    KOR::ShowPathSelect("Location of USNO-A2.0 CDROM");
    EXPECT_TRUE(KOR::PathSelectCancelled);
    EXPECT_EQ(KOR::PathSelectFolder, "/before");
    EXPECT_EQ(KOR::PathSelectDrive, "/before");
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].kind, "folder");
    EXPECT_EQ(ui.calls[0].title, "Location of USNO-A2.0 CDROM");
    EXPECT_EQ(ui.calls[0].initialFolder, "/opt/korvane");

    // A scripted folder sets both the folder and the drive to it. Busy is set before the call so
    // the test can check that the picker restores it rather than clearing it.
    ui.folders = {"/data/usno"};
    KOR::Busy = true;
    KOR::ShowPathSelect("Q");
    EXPECT_FALSE(KOR::PathSelectCancelled);
    EXPECT_EQ(KOR::PathSelectFolder, "/data/usno");
    EXPECT_EQ(KOR::PathSelectDrive, "/data/usno");
    EXPECT_TRUE(KOR::Busy);  // put back as it was
}

TEST_F(PrefWindows, FoldersBrowseThenCloseChangesNothing) {
    KOR::ImagePath = "/img";
    // Opening the default-folder window sets Busy. Slot 0 shows ImagePath, and its browse button
    // asks with the title "Image Directory".
    mdiDefaultPathSelect& f = mdiDefaultPathSelect::get();
    EXPECT_EQ(f.windowTitle(), "Select Default Directory Locations");
    EXPECT_EQ(f.tabFolders->currentWidget(), f.tabFiles);
    EXPECT_EQ(f.txtPath(0)->text(), "/img");
    EXPECT_TRUE(KOR::Busy);
    ui.folders = {"/new/img"};
    f.findChild<QPushButton*>("cmdBrowse_0")->click();
    EXPECT_EQ(ui.calls.back().title, "Image Directory");
    EXPECT_EQ(f.txtPath(0)->text(), "/new/img");
    EXPECT_TRUE(KOR::Busy);  // still open
    // Close clears Busy but drops the browsed folder: ImagePath keeps "/img" and nothing is
    // stored.
    f.cmdClose->click();
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(KOR::ImagePath, "/img");
    EXPECT_FALSE(fileExists());
}

TEST_F(PrefWindows, SetDirectoriesStoresAllThirteenAsTyped) {
    KOR::FlatDarkPath = "/fd";
    KOR::UCAC2Path = "/ucac";
    mdiDefaultPathSelect& f = mdiDefaultPathSelect::get();
    // Slot 3 is emptied and slot 12 gets padding. The checks show that these slots are
    // FlatDarkPath and UCAC2Path, and that both the global and the store take the text exactly as
    // typed, empty and spaces included.
    f.txtPath(3)->clear();
    f.txtPath(12)->setText(" /cat/ucac2 ");
    f.cmdSetDirectories->click();
    EXPECT_FALSE(mdiDefaultPathSelect::loaded());
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(KOR::FlatDarkPath, "");
    EXPECT_EQ(stored("PathInfo", "FlatDarkPath"), "");
    EXPECT_EQ(KOR::UCAC2Path, " /cat/ucac2 ");
    EXPECT_EQ(stored("PathInfo", "UCAC2Path"), " /cat/ucac2 ");
    // Every one of the FolderCount keys must exist in the store after Set Directories, whether or
    // not its slot was edited.
    for (int i = 0; i < mdiDefaultPathSelect::FolderCount; ++i)
        EXPECT_NE(stored("PathInfo", mdiDefaultPathSelect::FolderKey(i)), "<missing>") << i;
}

TEST_F(PrefWindows, FoldersCloseBoxPutsBusyBack) {
    frmKOR w;
    KOR::Busy = false;
    mdiDefaultPathSelect::showForm();
    EXPECT_TRUE(KOR::Busy);
    // Closing the outer window that holds the form, rather than the form itself, must still unload
    // it and clear Busy.
    KOR::OuterWindow(&mdiDefaultPathSelect::get())->close();
    EXPECT_FALSE(mdiDefaultPathSelect::loaded());
    EXPECT_FALSE(KOR::Busy);
    flushDeletes();
}

// ---- Menus, About and placed windows ---------------------------------------

TEST_F(PrefWindows, MenuItemsOpenTheWindowsAndSavePositions) {
    frmKOR w;
    // The three menu items must be enabled. Triggering them opens the two windows, and mnuWinSave
    // stores WinSave as "1". The About window's user-info button then runs the environment report.
    for (const char* name : {"mnuPref", "mnuSetDefaultPaths", "mnuWinSave"}) EXPECT_TRUE(w.item(name)->isEnabled()) << name;
    w.item("mnuPref")->trigger();
    EXPECT_TRUE(PrefLoaded);
    w.item("mnuSetDefaultPaths")->trigger();
    EXPECT_TRUE(mdiDefaultPathSelect::loaded());
    w.item("mnuWinSave")->trigger();
    EXPECT_EQ(stored("UserInfo", "WinSave"), "1");
    mdiAbout& about = mdiAbout::get();
    EXPECT_TRUE(about.cmdUserInfo->isEnabled());
    about.cmdUserInfo->click();
    EXPECT_EQ(ui.messages().back().text, "User environment copied to Data Log");
}

TEST_F(PrefWindows, NewImageDialogOpensAtItsSavedPlace) {
    KOR::WinSave = 1;
    Settings::SaveSetting("WinPos", "NewTop", "150");
    Settings::SaveSetting("WinPos", "NewLeft", "300");
    // The main window's outer size is faked in twips for the duration of get() only, and is
    // cleared right after so no later test sees it.
    MainWindowOuterTwips = [] { return QSizeF(12000, 9000); };
    frmNew& n = frmNew::get();
    MainWindowOuterTwips = nullptr;
    // The stored twips come back unchanged, while the on-screen position is the twips divided by
    // 15: 300 / 15 = 20 across and 150 / 15 = 10 down.
    EXPECT_EQ(n.pos(), QPoint(20, 10));
    EXPECT_EQ(n.OuterTopTwips(), 150.0f);
    EXPECT_EQ(n.OuterLeftTwips(), 300.0f);
}

TEST_F(PrefWindows, AboutCfitsioNoticeOpensTheDisclaimer) {
    mdiAbout& about = mdiAbout::get();
    // A left-button release is sent straight to the CFITSIO label. The disclaimer it opens is then
    // found among the top-level widgets, because the test holds no pointer to it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(about.lblCFITSIO, &release);
    frmCFITSIOdisc* disc = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmCFITSIOdisc*>(w)) disc = d;
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(disc->windowTitle(), "CFITSIO Disclaimer");
    const QString text = disc->txtDisclaimer->toPlainText();
    EXPECT_TRUE(text.contains("THE SOFTWARE IS PROVIDED 'AS IS' WITHOUT ANY WARRANTY OF ANY KIND"));
    EXPECT_TRUE(text.contains("National Aeronautics and Space Administration"));
    disc->close();
    flushDeletes();
}
