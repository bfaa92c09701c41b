/*
 * Exercises the main window frmKOR across its lifetime: it opens with the data log minimised,
 * refuses to close while the log is kept or an operation runs, closes on a full disk, and serves
 * as host for the lower layers. Other cases check that child forms sit in its MDI area, that the
 * menu bar hides and returns in order, that shell variables follow the default locale, and the
 * grey palette helpers. Each test builds its own window, and the fixture's teardown puts the
 * shared flags back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include "filesizelimit.h"
#include "frameapp.h"
#include "settings/startup.h"
#include "base/busy.h"
#include "settings/datalogger.h"
#include "base/host.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "base/greypalette.h"
#include "base/mdistat.h"
#include "settings/settingsstore.h"
#include "settings/shellstate.h"
#include "ui/scriptedui.h"

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override { frameApp(); }
    // This runs after every test, including one ended early by an assertion. The forms are
    // unloaded and pending deletions flushed before the busy flag and the C locale are restored,
    // so a later test never sees a leftover log window or the German locale.
    void TearDown() override {
        frmMLog::unload();
        mdiStat::unload();
        flushDeletes();
        KOR::Busy = false;
        QLocale::setDefault(QLocale::c());
    }
    ScriptedUi ui;
};

// Collects the object names of the menu bar's top-level menus, in bar order. Actions without a
// menu and hidden actions are skipped, so the list is empty once every menu is hidden.
QStringList menuNames(const frmKOR& w) {
    QStringList out;
    for (QAction* a : w.mnuBar->actions())
        if (a->isVisible() && a->menu()) out << a->menu()->objectName();
    return out;
}

}  // namespace

TEST_F(MainWindow, OpensWithTheDataLogMinimisedAndClosesIt) {
    std::unique_ptr<frmKOR> w(KOR::OpenMainWindow());
    EXPECT_EQ(frmKOR::instance(), w.get());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Lumivast");
    ASSERT_TRUE(frmMLog::loaded());
    EXPECT_TRUE(frmMLog::get().isVisible());
    EXPECT_TRUE(frmMLog::get().windowState() & Qt::WindowMinimized);
    EXPECT_EQ(frmKOR::HelpContextID, 3200);
    EXPECT_EQ(w->tmrTool->interval(), 1000);
    EXPECT_FALSE(w->tmrTool->isActive());

    // An empty log closes without a question, and the main window with it.
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_FALSE(frmMLog::loaded());
    w.reset();
    EXPECT_EQ(frmKOR::instance(), nullptr);
}

TEST_F(MainWindow, CloseKeepsRunningWhenTheLogIsKeptOrAnOperationRuns) {
    frmKOR w;
    w.show();
    DataLogger::DataLog("measured\r\n");
    ui.answers.push_back(Ui::Yes);  // "Save DataLog?", then the save dialog is cancelled
    // Only the answer to the save question is queued, so the save dialog that follows is treated
    // as cancelled. The close is refused and the log stays loaded.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(frmMLog::loaded());

    // A running operation is asked to stop; the window waits for it.
    KOR::StatusSession status("Working...", 10);
    // While the status session is alive, the close is refused and the session is marked cancelled
    // instead of being cut off.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(status.cancelled());
    EXPECT_TRUE(w.isVisible());
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as the marker text rather than as empty. A comparison
    // with expected contents then fails visibly instead of quietly matching.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A store of the test's own, put back when the test ends.
class OwnStore {
public:
    // dir_ is declared before old_, so the temporary directory exists before path() is read in the
    // body. The previous variable value is kept for the destructor.
    OwnStore() : old_(qgetenv("KORVANE_SETTINGS")) { qputenv("KORVANE_SETTINGS", path().toLocal8Bit()); }
    // The destructor body runs before dir_ is destroyed, so the settings variable is restored
    // before the directory disappears.
    ~OwnStore() { qputenv("KORVANE_SETTINGS", old_); }
    QString path() const { return dir_.filePath("korvane.ini"); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

// On a full disk the log's save on closing says why it failed and the program
// stays with the log's text; the store's rewrite on closing says Error 75
// once, keeps every key it held, and the program still ends.
TEST_F(MainWindow, ClosingOnAFullDiskKeepsTheLogAndTheStore) {
    OwnStore store;
    for (int i = 0; i < 150; ++i) Settings::SaveSetting("PathInfo", QString("Folder%1").arg(i), "/data/night/frames");
    const QByteArray before = bytesOf(store.path());
    QTemporaryDir dir;
    const QString log = dir.filePath("log.txt");
    // The 6900-byte old log fits under the 8192-byte limit set below, but the 12000-character log
    // written later does not.
    const QByteArray oldLog(6900, 'o');
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(oldLog);
    }
    frmKOR w;
    w.show();
    DataLogger::DataLog(QString(12000, 'm'));
    {
        // While this object is in scope, writes fail past 8192 bytes. The failed save must leave
        // the old 6900 bytes untouched, as the last check in this block confirms.
        FileSizeLimit full(8192);
        ui.answers.push_back(Ui::Yes);  // "Save DataLog?"
        ui.saves.push_back({log, 1});
        ui.answers.push_back(Ui::Yes);  // "Overwrite existing file?"
        EXPECT_FALSE(w.close());
        ASSERT_EQ(ui.messages().size(), 3u);
        EXPECT_EQ(ui.messages()[2].text, "The DataLog could not be saved to " + log + ".");
        EXPECT_TRUE(w.isVisible());
        ASSERT_TRUE(frmMLog::loaded());
        EXPECT_EQ(frmMLog::get().logText(), QString(12000, 'm'));
        EXPECT_EQ(bytesOf(log), oldLog);
    }
    // Clearing the log lets the next close skip the save question, so the only message left is the
    // one about the store.
    frmMLog::get().mnuClrLog->trigger();
    ui.calls.clear();
    {
        // The 150 keys saved earlier make the store large, and this limit is 20 bytes short of its
        // size. Rewriting the store on close therefore fails, yet the window still closes and the
        // file keeps its earlier bytes.
        FileSizeLimit full(before.size() - 20);
        EXPECT_TRUE(w.close());
    }
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Error number 75 occurred:\r\nPath/File access error\r\nIn module # 0");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(bytesOf(store.path()), before);
}

TEST_F(MainWindow, StartUpReadersReachTheTimerAndToolbar) {
    {
        frmKOR w;
        w.show();
        KOR::StartupHooks.enableToolTimer();
        EXPECT_TRUE(w.tmrTool->isActive());
        KOR::StartupHooks.showMainToolbar(false);
        EXPECT_TRUE(w.tlbMain->isHidden());
    }
    // Once the window is destroyed the hook is empty and converts to false, so a later call finds
    // nothing to run.
    EXPECT_FALSE(KOR::StartupHooks.enableToolTimer);
}

// The layers below the shell reach the main window only through KOR::host():
// it is the newest main window while that exists, and nothing after.
TEST_F(MainWindow, IsTheHostOfTheLowerLayersWhileItExists) {
    EXPECT_EQ(KOR::host(), nullptr);
    EXPECT_EQ(KOR::MainWindow(), nullptr);
    {
        frmKOR w;
        KOR::Host* h = KOR::host();
        ASSERT_EQ(h, static_cast<KOR::Host*>(&w));
        EXPECT_EQ(KOR::MainWindow(), &w);
        EXPECT_EQ(h->childArea(), w.mdiArea);
        EXPECT_EQ(h->toolTimer(), w.tmrTool);
        EXPECT_EQ(h->mainToolbar(), w.tlbMain);
        EXPECT_EQ(h->item("mnuOpenImage"), w.item("mnuOpenImage"));
        EXPECT_NE(h->item("mnuOpenImage"), nullptr);
        EXPECT_EQ(h->button("iload"), w.button("iload"));
        EXPECT_EQ(&h->menuArray("mnuDarkArray"), &w.menuArray("mnuDarkArray"));
        {
            // A second window takes over; the first stays host-less when the
            // second goes, as frmKOR::instance() does.
            frmKOR second;
            EXPECT_EQ(KOR::host(), static_cast<KOR::Host*>(&second));
        }
        EXPECT_EQ(KOR::host(), nullptr);
        EXPECT_EQ(frmKOR::instance(), nullptr);
    }
    EXPECT_EQ(KOR::host(), nullptr);
}

TEST_F(MainWindow, ChildWindowsLiveInTheMdiArea) {
    frmKOR w;
    w.resize(800, 600);
    w.show();
    mdiStat& s = mdiStat::showForm();
    // The form is wrapped in a QMdiSubWindow, so its parent is that sub-window, and the sub-window
    // must belong to the main window's area.
    auto* sub = qobject_cast<QMdiSubWindow*>(s.parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), w.mdiArea);
    mdiStat::unload();
    flushDeletes();
    EXPECT_TRUE(w.mdiArea->subWindowList().isEmpty());
}

TEST_F(MainWindow, DisableAndRestoreMenuKeepOrderAndEnabledState) {
    frmKOR w;
    const QStringList order{"mnuFile",    "mnuEdit",      "mnuView",     "mnuUtilities", "mnuCal",
                            "mnuMeasure", "mnuEnh",       "mnuTransform", "mnuColor",    "mnuMulti",
                            "mnuPreferences", "mnuWindow", "mnuHelp"};
    EXPECT_EQ(menuNames(w), order);
    EXPECT_EQ(w.mnuEnh->title(), "E&nhance");
    EXPECT_EQ(w.mnuMulti->title(), "Multi-&Image");
    // One menu is disabled first. This checks that RestoreMenu gives each menu back its own
    // enabled state rather than enabling everything.
    w.mnuCal->menuAction()->setEnabled(false);
    w.DisableMenu();
    EXPECT_TRUE(menuNames(w).isEmpty());
    EXPECT_TRUE(w.mnuBar->isHidden());
    w.RestoreMenu();
    EXPECT_EQ(menuNames(w), order);
    EXPECT_FALSE(w.mnuCal->menuAction()->isEnabled());
    EXPECT_TRUE(w.mnuFile->menuAction()->isEnabled());
}

TEST_F(MainWindow, ShellVariablesFollowTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    KOR::InitializeShellVariables();
    EXPECT_EQ(KOR::DecimalSeparator, ",");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    KOR::InitializeShellVariables();
    EXPECT_EQ(KOR::DecimalSeparator, ".");
    EXPECT_EQ(KOR::DataPath, KOR::ProgramPath + "/Data");
    EXPECT_EQ(KOR::PaletteEntries, 256);
}

TEST_F(MainWindow, GreyPaletteRecordAndSelectionProtocol) {
    using namespace Win32_Declarations;
    const LogPalette p = GreyPaletteRecord();
    EXPECT_EQ(p.palVersion, 0x300);
    EXPECT_EQ(p.palNumEntries, 256);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(p.palPalEntry[i].peRed, i);
        EXPECT_EQ(p.palPalEntry[i].peGreen, i);
        EXPECT_EQ(p.palPalEntry[i].peBlue, i);
        EXPECT_EQ(p.palPalEntry[i].peFlags, PC_RESERVED);
    }
    CreateGreyPalette();
    ASSERT_NE(GreyPalette, 0);
    // Selecting into 7 the first time returns the default palette as previous. Selecting into 7
    // again returns the grey palette already there, and selecting into 8 returns the default
    // again.
    SelectGreyPalette(7);
    EXPECT_EQ(PreviousPalette, DefaultPaletteHandle);
    SelectGreyPalette(7);
    EXPECT_EQ(PreviousPalette, GreyPalette);  // the latest selection's result
    SelectGreyPalette(8);
    EXPECT_EQ(PreviousPalette, DefaultPaletteHandle);
    ReleaseGreyPalette(8);
    EXPECT_EQ(GreyPalette, 0);
}
