/*
 * Tests the program's start-up and shutdown. It covers the single-instance lock and where it
 * lives, reading the command line and opening its file, and restoring and saving the main window's
 * placement and other settings. It also covers the required-library checks, the full load of the
 * main window, the low-resolution warning, the hooks the main window installs and the clipboard
 * rule for Paste. Each test points KORVANE_SETTINGS at a settings file in its own temporary folder
 * and replaces the program's end with a counter, so a test can see the program end without the
 * test process exiting. Placement values are in twips, 15 per pixel, and tests that need the built
 * libraries skip when they are absent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

#include "binder/binder.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "document/openimagedocs.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitstext.h"
#include "fileio/mdifitssave.h"
#include "frameapp.h"
#include "settings/cameras.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "shell/frmresmsg.h"
#include "base/greypalette.h"
#include "shell/mdisplash.h"
#include "settings/shellstate.h"
#include "shell/shutdown.h"
#include "shell/startup.h"
#include "base/systemcolors.h"
#include "ui/scriptedui.h"
#include "menushows.h"

namespace {

// Each test gets a store of its own; the program's libraries are found
// through KORVANE_LIBDIR as ctest sets it.
class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        ASSERT_TRUE(dir.isValid());
        store = dir.filePath("korvane.ini");
        // The previous value is kept so TearDown can put it back for the suites that run later.
        previousStore = qgetenv("KORVANE_SETTINGS");
        qputenv("KORVANE_SETTINGS", store.toLocal8Bit());
        libDir = qEnvironmentVariable("KORVANE_LIBDIR");
        // EndProgram would otherwise exit the process; counting its calls lets a test see the
        // program end and carry on.
        KOR::EndProgram = [this] { ++ends; };
    }
    void TearDown() override {
        frmMLog::unload();
        mdiSplash::unload();
        flushDeletes();
        qputenv("KORVANE_SETTINGS", previousStore);
        // This restores the library folder, which one test points elsewhere.
        qputenv("KORVANE_LIBDIR", libDir.toLocal8Bit());
        binder::resetForTests();
        // The real end is restored for code that runs outside these tests.
        KOR::EndProgram = [] { std::exit(0); };
        KOR::HubblePath.clear();
        Dispatch::Unregister("OpenCommandLine");
    }
    QString stored(const QString& section, const QString& key) {
        // The "<missing>" default tells an absent key apart from a key stored empty.
        return Settings::GetSetting(section, key, "<missing>");
    }
    QStringList messages() const {
        QStringList out;
        // Title and text are joined so that a failing check can print every message it saw.
        for (const auto& c : ui.calls) out << c.title + " | " + c.text;
        return out;
    }

    QTemporaryDir dir;
    QString store, libDir;
    QByteArray previousStore;
    int ends = 0;
    ScriptedUi ui;
};

// The arguments come in the order file, required, version, but the LibraryProbe is built as file,
// version, required.
KOR::LibraryProbe probe(const char* file, int required, std::function<int64_t()> version) {
    return {QString::fromLatin1(file), std::move(version), required};
}

}  // namespace

TEST_F(Startup, ASecondCopyFindsTheLockTakenAndEndsSilently) {
    const QString lockPath = dir.filePath("korvane.lock");
    QLockFile other(lockPath);
    ASSERT_TRUE(other.tryLock(0));
    // tryLock(0) returns at once, so another QLockFile in this process holds the lock and
    // AcquireInstanceLock must report it as taken.
    EXPECT_FALSE(KOR::AcquireInstanceLock(lockPath));

    // The program itself, started while the lock is held, ends at once
    // without a window or a word.
    const QString program = libDir + "/korvane";
    if (!QFile::exists(program)) GTEST_SKIP() << "korvane not built beside the libraries";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With XDG_RUNTIME_DIR set to the test folder, the child's lock path is the korvane.lock held
    // above, since InstanceLockPath is the runtime folder plus "/korvane.lock".
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(program, {});
    // Twenty seconds allows for start-up; a child that keeps running fails here.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    // systemEnvironment includes the KORVANE_SETTINGS set in SetUp, so the child was pointed at
    // this very store.
    EXPECT_FALSE(QFile::exists(store));  // nothing read or written
}

// Without a runtime folder of the user's own (Qt refuses one that is not a
// folder or belongs to someone else, and gives none), the lock is the user's
// own still: another user's copy holding the machine's shared temporary name
// does not keep this user's copy from starting.
TEST_F(Startup, WithoutARuntimeFolderTheLockIsTheUsersOwn) {
    // PutBack records each variable's state when it is constructed and restores or unsets it at
    // scope end, even after a failed ASSERT. name is declared first, so it is already set when was
    // and value read it.
    struct PutBack {
        const char* name;
        bool was = qEnvironmentVariableIsSet(name);
        QByteArray value = qgetenv(name);
        ~PutBack() { was ? qputenv(name, value) : qunsetenv(name); }
    } runtimeVar{"XDG_RUNTIME_DIR"}, tmpVar{"TMPDIR"};
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QTemporaryDir tmp;
    const QString notAFolder = dir.filePath("runtime-file");
    ASSERT_TRUE(write(notAFolder, "x"));
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // A plain file takes the runtime-<user> name that Qt falls back to in the temporary folder.
    // Together with a file given as XDG_RUNTIME_DIR, this leaves no runtime location at all.
    ASSERT_TRUE(write(tmp.filePath(QString("runtime-") + pw->pw_name), "x"));
    qputenv("XDG_RUNTIME_DIR", notAFolder.toLocal8Bit());
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    // These two ASSERTs confirm the setup took effect before the lock path is judged.
    ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), "");
    ASSERT_EQ(QDir::tempPath(), tmp.path());

    // This lock stands in for another user's copy holding the shared temporary-folder name.
    QLockFile otherUser(tmp.filePath("korvane.lock"));
    ASSERT_TRUE(otherUser.tryLock(0));
    const QString path = KOR::InstanceLockPath();
    EXPECT_EQ(path, dir.filePath("korvane.lock"));  // beside the user's settings
    EXPECT_TRUE(KOR::AcquireInstanceLock(path));
    QLockFile second(path);
    EXPECT_FALSE(second.tryLock(0));  // the rule of one copy holds for the user

    // A runtime folder of the user's own keeps the lock as before.
    QTemporaryDir runtime;
    // Qt accepts a runtime folder only when it is owner-only, so the permissions are narrowed to
    // owner read, write and execute first.
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    EXPECT_EQ(KOR::InstanceLockPath(), runtime.path() + "/korvane.lock");
}

TEST_F(Startup, CommandLineIsOnePathWithoutQuotes) {
    // Surrounding quotes are removed and separate arguments are joined with one blank, so a path
    // the shell split is put back together. A text of quotes only gives an empty path.
    EXPECT_EQ(KOR::CommandLineText({"\"/data/M 31 lum.fits\""}), "/data/M 31 lum.fits");
    EXPECT_EQ(KOR::CommandLineText({"/data/M", "31.fits"}), "/data/M 31.fits");
    EXPECT_EQ(KOR::CommandLineText({"\"\"\""}), "");
    EXPECT_EQ(KOR::CommandLineText({}), "");
    // The shell has removed its own quotes: a text that names a file keeps
    // those of the file's name, beside the file its removal would name.
    for (const char* name : {"q\"q.fits", "qq.fits"}) QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    EXPECT_EQ(KOR::CommandLineText({dir.filePath("q\"q.fits")}), dir.filePath("q\"q.fits"));
    // As given, this text names no file, while without its quotes it names qq.fits, so the quotes
    // are removed.
    EXPECT_EQ(KOR::CommandLineText({dir.filePath("\"q\"q.fits\"")}), dir.filePath("qq.fits"));
}

TEST_F(Startup, CommandLineFileGoesToTheOpenOrGetsItsMessage) {
    // A name that is no file.
    KOR::CommandLine = dir.filePath("no such.fits");
    // A missing file gives one message, with the path appended straight after the colon.
    KOR::OpenCommandLineFile();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "Korvane");
    EXPECT_EQ(ui.calls[0].text, "File not found:" + KOR::CommandLine);

    // With the open built, the start-up hands it the path and the file
    // becomes a document named after it.
    Dispatch::RegisterBuiltCommands();
    QByteArray fits;
    // This builds a minimal FITS file. Each header card is padded to 80 characters and the header
    // to one 2880-byte block. Four big-endian 16-bit values, 1 to 4, follow and are zero-padded to
    // a second block.
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                    2",
                             "NAXIS2  =                    2", "END"})
        fits += QByteArray(card).leftJustified(80, ' ');
    fits = fits.leftJustified(2880, ' ') + QByteArray::fromHex("0001000200030004").leftJustified(2880, '\0');
    QFile f(dir.filePath("m 31.fits"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(fits);
    f.close();
    KOR::CommandLine = f.fileName();
    KOR::ImagePath = dir.path();
    ui.calls.clear();
    KOR::OpenCommandLineFile();
    EXPECT_TRUE(ui.calls.empty()) << messages().join("\n").toStdString();
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    const mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Caption(), QString("[%1] m 31.fits").arg(d.Number));
    // Pixel (1, 1) of the 2 × 2 image holds 4, the last of the four stored values.
    EXPECT_EQ(d.GetFPDPixel(1, 1), 4.0f);
    EXPECT_EQ(DocManagement::RecentFiles, QStringList{f.fileName()});
    // The document and the recent list are cleared so later tests start with neither.
    DocManagement::ResetForStartup();
    DocManagement::RecentFiles.clear();
}

TEST_F(Startup, PlacementFromTheStore) {
    const QSize screen(1920, 1080);  // 28800 x 16200 twips
    struct Case {
        const char* state;
        const char* left;
        const char* top;
        const char* width;
        const char* height;
        Qt::WindowStates expectState;
        QRect expectGeometry;  // checked when not null
    };
    // Worked numbers at 15 twips per pixel: left 1500 gives 100, top 3000 gives 200, width 15000
    // gives 1000 and height 9000 gives 600. In the third case 9600 gives 640, and 1000 gives 66.7,
    // rounded to 67. The minimised 640 × 480 window is centred at (1920 − 640)/2 = 640 and (1080 −
    // 480)/2 = 300.
    const Case cases[] = {
        // Nothing stored: maximised.
        {nullptr, nullptr, nullptr, nullptr, nullptr, Qt::WindowMaximized, {}},
        {"0", "1500", "3000", "15000", "9000", Qt::WindowNoState, QRect(100, 200, 1000, 600)},
        // Too narrow and too far right: the defaults 9600 and 1000 twips.
        {"0", "20000", "3000", "5000", "9000", Qt::WindowNoState, QRect(67, 200, 640, 600)},
        // Minimised: 9600 x 7200 twips centred on the screen.
        {"1", "1500", "3000", "15000", "9000", Qt::WindowMinimized, QRect(640, 300, 640, 480)},
        // Out of range and unreadable states give the default 2.
        {"7", "1500", "3000", "15000", "9000", Qt::WindowMaximized, {}},
        {"x", nullptr, nullptr, nullptr, nullptr, Qt::WindowMaximized, {}},
    };
    for (const Case& c : cases) {
        // The store is removed each round so keys from the previous case cannot leak in; a null
        // value leaves its key unwritten.
        QFile::remove(store);
        const char* keys[] = {"KORWindowState", "KORLeft", "KORTop", "KORWidth", "KORHeight"};
        const char* values[] = {c.state, c.left, c.top, c.width, c.height};
        for (int i = 0; i < 5; ++i)
            if (values[i]) Settings::SaveSetting("UserInfo", keys[i], values[i]);
        frmKOR w;
        KOR::RestoreMainWindowPlacement(w, screen);
        EXPECT_EQ(w.windowState(), c.expectState) << (c.state ? c.state : "none");
        if (!c.expectGeometry.isNull()) { EXPECT_EQ(w.geometry(), c.expectGeometry) << (c.state ? c.state : "none"); }
    }
    // The unreadable state was repaired in the store.
    EXPECT_EQ(stored("UserInfo", "KORWindowState"), "2");

    // On a screen narrower than 9600 twips every stored width gives 9600.
    QFile::remove(store);
    Settings::SaveSetting("UserInfo", "KORWindowState", "0");
    Settings::SaveSetting("UserInfo", "KORWidth", "9000");
    frmKOR w;
    KOR::RestoreMainWindowPlacement(w, QSize(600, 1080));
    // 9600 twips is 640 pixels, and that width is kept even though it exceeds the 600-pixel
    // screen.
    EXPECT_EQ(w.width(), 640);
}

TEST_F(Startup, ShutdownStoresPlacementAndCatalogueFolders) {
    {
        frmKOR w;
        // 2500 pixels × 15 gives 37500 twips; the check below shows the stored width is not capped
        // at 32767.
        w.setGeometry(100, 120, 2500, 700);  // wider than 32767 twips
        KOR::SaveMainWindowPlacement(w);
        // The frame geometry, not the client geometry, is what gets stored, each value multiplied
        // by 15.
        const QRect f = w.frameGeometry();
        EXPECT_EQ(stored("UserInfo", "KORLeft"), QString::number(f.x() * 15));
        EXPECT_EQ(stored("UserInfo", "KORTop"), QString::number(f.y() * 15));
        EXPECT_EQ(stored("UserInfo", "KORWidth"), QString::number(f.width() * 15));
        EXPECT_GE(stored("UserInfo", "KORWidth").toInt(), 37500);
        EXPECT_EQ(stored("UserInfo", "KORHeight"), QString::number(f.height() * 15));
        EXPECT_EQ(stored("UserInfo", "KORWindowState"), "0");
    }

    // Closing while minimised keeps the stored placement; the folders are
    // written as they are (an empty one empty), a set catalogue folder once more.
    Settings::SaveSetting("PathInfo", "HubblePath", "/old/gsc");
    Settings::SaveSetting("UserInfo", "KORWidth", "12345");
    KOR::USNOPath = "/cat/usno";
    {
        frmKOR w;
        w.showMinimized();
        // close() returns true when the close is accepted.
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(stored("UserInfo", "KORWidth"), "12345");
    // HubblePath is empty at this point, and its empty value replaces the stored "/old/gsc".
    EXPECT_EQ(stored("PathInfo", "HubblePath"), "");
    EXPECT_EQ(stored("PathInfo", "USNOPath"), "/cat/usno");
    // Closing the main window leaves ActiveTool set to ttMainWindow.
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMainWindow);
    KOR::USNOPath.clear();

    // A maximised window is stored as state 2.
    frmKOR w;
    w.showMaximized();
    KOR::SaveMainWindowPlacement(w);
    EXPECT_EQ(stored("UserInfo", "KORWindowState"), "2");
}

TEST_F(Startup, ClosingWithTextInTheLogAsksFirstAndChangesNothingWhenKept) {
    frmKOR w;
    w.show();
    frmMLog::get().appendText("R = 12.3\r\n");
    ui.answers.push_back(Ui::Yes);  // "Save DataLog?"; the save dialog is then cancelled
    // The cancelled save refuses the close, so close() returns false and the log stays loaded.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(frmMLog::loaded());
    EXPECT_FALSE(QFile::exists(store));  // no placement saved for a close taken back
    ASSERT_FALSE(ui.calls.empty());
    EXPECT_EQ(ui.calls[0].text, "Save DataLog?");
    ui.answers.push_back(Ui::No);
    // Answering No skips the save and lets the close go on, which unloads the log and stores the
    // placement.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(frmMLog::loaded());
    EXPECT_EQ(stored("UserInfo", "KORWindowState"), "0");
}

TEST_F(Startup, LibraryChecksShowTheirMessageAndEnd) {
    struct Case {
        std::vector<KOR::LibraryProbe> libs;
        const char* title;
        const char* text;
        int icon;
    };
    // A version probe that throws stands for a library that cannot be found.
    const auto missing = [] () -> int64_t { throw KorError(53, "File not found: libkor32.so"); };
    // A missing library gives the message without an icon. A version below the required one gives
    // the out-of-date message with an exclamation icon. A negative version is printed straight
    // after "V", without the blank.
    const Case cases[] = {
        {{probe("libkor32.so", 20, missing), probe("libkor32fp.so", 6, [] { return 6; })},
         "KORVANE", "A required DLL, libkor32.so is missing. Sorry, but Korvane must terminate...", Ui::NoIcon},
        {{probe("libkor32.so", 20, [] { return 20; }), probe("libkor32fp.so", 6, [] { return 5; })},
         "KOR for Windows",
         "Required libkor32fp.so is out-of-date, V 6 is required, V 5 is installed. Contact Corrandell for an "
         "updated version",
         Ui::Exclamation},
        {{probe("libkorraw.so", 5, [] { return 4; })}, "KOR for Windows",
         "Required libkorraw.so is out-of-date, V 5 is required, V 4 is installed. Contact Corrandell for an "
         "updated version",
         Ui::Exclamation},
        {{probe("libkorraw.so", 5, [] { return -3; })}, "KOR for Windows",
         "Required libkorraw.so is out-of-date, V 5 is required, V-3 is installed. Contact Corrandell for an "
         "updated version",
         Ui::Exclamation},
    };
    for (const Case& c : cases) {
        ui.calls.clear();
        ends = 0;
        EXPECT_FALSE(KOR::CheckLibraryVersions(c.libs));
        // Each failed check ends the program exactly once.
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(ui.calls.size(), 1u);  // the first failure ends the checks
        EXPECT_EQ(ui.calls[0].title, c.title);
        EXPECT_EQ(ui.calls[0].text, c.text);
        EXPECT_EQ(ui.calls[0].icon, c.icon);
        EXPECT_EQ(ui.calls[0].buttons, Ui::OKOnly);
    }
    ui.calls.clear();
    // A version above the required one passes, and the end counter stays at 1 from the last
    // failing case.
    EXPECT_TRUE(KOR::CheckLibraryVersions({probe("libkor32.so", 20, [] { return 21; })}));
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(ends, 1);
}

TEST_F(Startup, WithoutKor32TheStartUpShowsTheMessageAndRunsNothingElse) {
    // A library folder holding only the other two libraries.
    for (const char* lib : {"libkor32fp.so", "libkorraw.so"})
        ASSERT_TRUE(QFile::copy(libDir + "/" + lib, dir.filePath(lib))) << lib;
    qputenv("KORVANE_LIBDIR", dir.path().toLocal8Bit());
    binder::resetForTests();
    // SystemColors is emptied so that any saving of the colours would show as a nonzero size.
    KOR::SystemColors = {};
    // A setting is saved first so that the store exists and its bytes can be compared after the
    // load.
    Settings::SaveSetting("UserInfo", "ToolOnTop", "True");
    const QString before = QString::fromUtf8([&] {
        QFile f(store);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());

    frmKOR w;
    KOR::MDIForm_Load(w, QString());
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(messages(), QStringList{"KORVANE | A required DLL, libkor32.so is missing. Sorry, but Korvane must "
                                      "terminate..."});
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMainWindow);
    EXPECT_EQ(KOR::SystemColors.size(), 0u);   // colours not saved
    EXPECT_FALSE(w.tmrTool->isActive());        // settings not read
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(frmMLog::loaded());
    QFile f(store);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The store is byte-for-byte unchanged, so the failed start-up wrote nothing to it.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), before);
}

TEST_F(Startup, TheWholeStartUpShowsTheMainWindowLogAndSplash) {
    if (!QFile::exists(libDir + "/libkor32.so")) GTEST_SKIP() << "libkor32.so is not built yet";
    binder::resetForTests();
    // The camera table sits in Data/ beside the program, here the test program.
    const QString data = QCoreApplication::applicationDirPath() + "/Data";
    QDir().mkpath(data);
    // QFile::copy does not overwrite, so a table left by an earlier run is kept; the result is not
    // checked.
    QFile::copy(qEnvironmentVariable("KOR_SOURCE_DIR") + "/Data/Cameras.dat", data + "/Cameras.dat");
    Settings::SaveSetting("UserInfo", "ToolOnTop", "True");
    // The stored toolbar list names the buttons to show, so iload is visible and isave, which is
    // not listed, is hidden.
    Settings::SaveSetting("ToolBar", "tlbMain", "iload,cal,help");
    frmKOR w;
    KOR::MDIForm_Load(w, QString());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(ui.calls.empty()) << qPrintable(messages().join('\n'));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.isMaximized());
    EXPECT_EQ(w.windowTitle(), "Lumivast");
    EXPECT_TRUE(w.tmrTool->isActive());
    EXPECT_TRUE(w.button("iload")->isVisible());
    EXPECT_FALSE(w.button("isave")->isVisible());
    ASSERT_TRUE(frmMLog::loaded());
    EXPECT_TRUE(frmMLog::get().isMinimized());
    ASSERT_TRUE(mdiSplash::loaded());
    EXPECT_TRUE(mdiSplash::get().isVisible());
    EXPECT_TRUE(mdiSplash::get().tmrSplash->isActive());
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMainWindow);
    // The grey palette is created during the load and released on close, as checked below.
    EXPECT_NE(Win32_Declarations::GreyPalette, 0);
    EXPECT_EQ(KOR::SystemColors.size(), 257u);
    EXPECT_GT(KOR::Cameras.size(), 1u);
    EXPECT_EQ(KOR::PaletteEntries, 256);
    // The load changes the working directory to the program's folder.
    EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());

    EXPECT_TRUE(w.close());
    EXPECT_EQ(Win32_Declarations::GreyPalette, 0);
    EXPECT_FALSE(frmMLog::loaded());
}

TEST_F(Startup, ShutdownSavesTheMainWindowParametersAndTheStartUpRestoresTheRecentFiles) {
    KOR::ImagePath = "/data/images";
    KOR::JPEGQuality = 60;
    KOR::AssumeCamera = true;
    DocManagement::RecentFiles = {"/data/images/m51.fts", "/data/images/m101.fts"};
    {
        frmKOR w;
        EXPECT_TRUE(w.close());
    }
    EXPECT_EQ(stored("PathInfo", "ImagePath"), "/data/images");
    // The recent files are stored from Image1 upwards in list order.
    EXPECT_EQ(stored("PathInfo", "Image1"), "/data/images/m51.fts");
    EXPECT_EQ(stored("PathInfo", "Image2"), "/data/images/m101.fts");
    EXPECT_EQ(stored("UserInfo", "JPEGQuality"), "60");
    // Boolean settings are stored as the text "True".
    EXPECT_EQ(stored("UserInfo", "AssumeCamera"), "True");

    // Settings are reset and the in-memory values changed, so the values seen after the load can
    // only have come from the store.
    KOR::ResetStartupSettings();
    KOR::AssumeCamera = false;
    DocManagement::RecentFiles.clear();
    if (!QFile::exists(libDir + "/libkor32.so")) GTEST_SKIP() << "libkor32.so is not built yet";
    binder::resetForTests();
    const QString data = QCoreApplication::applicationDirPath() + "/Data";
    QDir().mkpath(data);
    QFile::copy(qEnvironmentVariable("KOR_SOURCE_DIR") + "/Data/Cameras.dat", data + "/Cameras.dat");
    Settings::SaveSetting("PathInfo", "DataDirectoryPath", data);
    {
        frmKOR w;
        KOR::MDIForm_Load(w, QString());
        // The load reads the recent files back in their stored order.
        EXPECT_EQ(DocManagement::RecentFiles, (QStringList{"/data/images/m51.fts", "/data/images/m101.fts"}));
        MenuArray& recent = w.menuArray("mnuFilearray");
        ASSERT_EQ(recent.count(), 2);
        EXPECT_EQ(menuShows(recent.element(2)), "/data/images/m101.fts");
        EXPECT_TRUE(recent.element(0)->isVisible());
        EXPECT_TRUE(KOR::AssumeCamera);
        EXPECT_EQ(KOR::JPEGQuality, 60);
        EXPECT_TRUE(w.close());
    }
    DocManagement::RecentFiles.clear();
    KOR::ResetStartupSettings();
    KOR::AssumeCamera = false;
}

TEST_F(Startup, LowResolutionWarningUntilTheUserDeclinesIt) {
    // A display below 16-bit colour counts as low even though 1024 × 768 exceeds 800 × 600.
    const KOR::DisplayMetrics low{1024, 768, 8};
    EXPECT_EQ(KOR::LowResolutionText(low),
              "This program was designed to run on a display with a resolution of at least 800x600 with at least "
              "16-bit color depth. It is currently running at a resolution of 1024x768 with 8-bit color. "
              "Operation at a lower resolution or with fewer colors may result in user inconvenience or incorrect "
              "colors being displayed. Please consult your system documentation for information on how to change "
              "your video mode.");

    // Answers the modal warning: ticks "don't show again" when asked to.
    int shown = 0;
    bool tick = false;
    // CheckDisplay shows the warning modally and returns only after it closes. A timer firing
    // inside the modal loop therefore finds the dialog and presses OK.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<frmResMsg*>(QApplication::activeModalWidget());
        // Ticks that fire while no warning dialog is up do nothing.
        if (!dlg) return;
        ++shown;
        EXPECT_EQ(dlg->lblMsg->text().toStdString(), KOR::DialogMessage.toStdString());
        if (tick) dlg->chkNoShow->click();
        dlg->cmdOK->click();
    });
    answer.start();

    // 800 × 600 at 16 bits meets both minimums, so no warning appears and no key is written.
    KOR::CheckDisplay({800, 600, 16});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(stored("UserInfo", "NoShowResMsg"), "<missing>");

    KOR::CheckDisplay(low);
    EXPECT_EQ(shown, 1);
    // After a warning the choice is stored, "0" for not ticked.
    EXPECT_EQ(stored("UserInfo", "NoShowResMsg"), "0");

    tick = true;
    // 640 × 480 is below the resolution minimum even with 32-bit colour.
    KOR::CheckDisplay({640, 480, 32});
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(stored("UserInfo", "NoShowResMsg"), "1");

    KOR::CheckDisplay(low);
    // Once "1" is stored, the warning is not shown again, even for a low display.
    EXPECT_EQ(shown, 2);
}

// The layers below the shell call these hooks, which refuse when nobody
// installed them: the main window installs every one.
TEST_F(Startup, TheMainWindowInstallsTheHooksTheLowerLayersCall) {
    // Every hook is cleared first, so the checks below can only pass if constructing the main
    // window installs them.
    FileIO::CurrentDisplayLevels = nullptr;
    FileIO::openHooks() = {};
    fitsRecordEditor() = {};
    DocManagement::requests() = {};
    frmKOR w;
    EXPECT_TRUE(FileIO::CurrentDisplayLevels);
    EXPECT_TRUE(FileIO::openHooks().DescribeCameraRaw);
    EXPECT_TRUE(FileIO::openHooks().CalibrateWhileOpening);
    EXPECT_TRUE(fitsRecordEditor().Show);
    EXPECT_TRUE(fitsRecordEditor().InUse);
    EXPECT_TRUE(fitsRecordEditor().CloseFor);
    DocManagement::CreateNewDocument(4, 3, 0, 1);
    // CloseAllDocs, now installed, closes the document just created.
    DocManagement::requests().CloseAllDocs();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
}

TEST_F(Startup, PasteIsOfferedForABitmapAlone) {
    struct Case {
        bool text, image, bmp, html;
        int sum;
        bool allowed;
    };
    // The sum adds 1 for text, 2 for an image, 4 for image/bmp and 8 for HTML. Paste is allowed
    // only for 2, 4 and 6, that is, bitmap forms with nothing else.
    const Case cases[] = {
        {false, false, false, false, 0, false},  // empty clipboard
        {false, true, false, false, 2, true},    // a bitmap
        {false, false, true, false, 4, true},    // a device-independent bitmap
        {false, true, true, false, 6, true},     // both
        {true, false, false, false, 1, false},   // text alone
        {true, true, false, false, 3, false},    // a bitmap with text
        {false, true, false, true, 10, false},   // a bitmap with rich text
    };
    for (const Case& c : cases) {
        QMimeData d;
        if (c.text) d.setText("M 31");
        if (c.image) d.setImageData(QImage(4, 4, QImage::Format_RGB32));
        if (c.bmp) d.setData("image/bmp", QByteArray("BM"));
        if (c.html) d.setHtml("<b>M 31</b>");
        EXPECT_EQ(KOR::ClipboardFormatSum(&d), c.sum);
        EXPECT_EQ(KOR::PasteAllowed(KOR::ClipboardFormatSum(&d)), c.allowed);
    }
    // The main window's activation applies the rule to the paste item.
    frmKOR w;
    // setImage replaces the clipboard's content, and the later setText replaces it again with text
    // alone.
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    w.MDIForm_Activate();
    EXPECT_TRUE(w.item("mnuPasteClip")->isEnabled());
    QGuiApplication::clipboard()->setText("M 31");
    w.MDIForm_Activate();
    EXPECT_FALSE(w.item("mnuPasteClip")->isEnabled());
}
