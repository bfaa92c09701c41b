/*
 * Runs the program's start-up. MDIForm_Load sets the title, palette, help path and current folder
 * and restores the main window placement. InitializeProgram then runs the library and display
 * checks and the settings readers, and shows the main window, data log and splash. Finally the
 * command-line file is opened and Paste is enabled from the clipboard's contents. Most steps are
 * wrapped so that a failure skips just that step; only a failed library check, or a check that
 * calls EndProgram, stops the sequence. A lock file lets a running copy be detected.
 */
#include "startup.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <cmath>
#include <unistd.h>
#include <memory>

#include "autoprocess/roiregion.h"
#include "binder/binder.h"
#include "fileio/masterstore.h"
#include "combine/median.h"
#include "dispatch.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/doevents.h"
#include "error/korerror.h"
#include "fileio/cameraformats.h"
#include "fileio/tiffreader.h"
#include "frmkor.h"
#include "settings/frmmlog.h"
#include "frmresmsg.h"
#include "base/greypalette.h"
#include "help.h"
#include "mdisplash.h"
#include "settings/placement.h"
#include "base/reporterror.h"
#include "settings/cameras.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/toolregistry.h"
#include "settings/typedreaders.h"
#include "base/shellfunctions.h"
#include "settings/shellstate.h"
#include "base/systemcolors.h"
#include "ui/ui.h"

namespace KOR {


namespace {

const QString kUserInfo = QStringLiteral("UserInfo");

// Function-local static that owns the instance lock; the lock stays held for as long as this
// pointer keeps it.
std::unique_ptr<QLockFile>& instanceLock() {
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

// A load step that fails is skipped without a message.
template <typename F>
void skipOnFailure(F&& f) {
    try {
        f();
    } catch (...) {
    }
}

// From the error reporting on, a failing step is reported (module 0) and
// the next one runs.
template <typename F>
void reportOnFailure(F&& f) {
    try {
        f();
    } catch (...) {
        ReportCurrentError(0);
    }
}

// VB's Str of a whole number: a leading blank unless negative.
QString strNumber(int64_t v) { return v < 0 ? QString::number(v) : QStringLiteral(" ") + QString::number(v); }

const binder::Export<int16_t()> GetKorDllVer{"libkor32.so", "GetKorDllVer"};
const binder::Export<int16_t()> GetKorFPDllVer{"libkor32fp.so", "GetKorFPDllVer"};
const binder::Export<int32_t()> DCRAW_VER{"libkorraw.so", "DCRAW_VER"};

}  // namespace

// Prefers the per-user runtime folder, then the settings folder, then the temporary folder.
QString InstanceLockPath() {
    const QString name = QStringLiteral("/korvane.lock");
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty()) return runtime + name;
    // Without a runtime folder the lock stays the user's own: beside the
    // settings, never a name every user of the machine shares. The temporary
    // folder, with the user's id in the name, only when that cannot be made.
    const QString settings = QFileInfo(Settings::StorePath()).absolutePath();
    if (QDir().mkpath(settings)) return settings + name;
    // Last resort: the effective user id in the file name keeps users apart in the shared
    // temporary folder.
    return QDir::tempPath() + QStringLiteral("/korvane-%1.lock").arg(geteuid());
}

bool AcquireInstanceLock(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    // A lock left by a copy that ended without removing it is taken over
    // (QLockFile checks whether its process still runs).
    lock->setStaleLockTime(0);
    // A zero timeout tries once and returns at once. When another living copy holds the lock, the
    // new lock object is dropped and false is returned.
    if (!lock->tryLock(0)) return false;
    // Only a lock that succeeded is kept.
    instanceLock() = std::move(lock);
    return true;
}

QString CommandLineText(const QStringList& arguments) {
    // The shell has taken its own quotes away: a text that names a file as it
    // stands keeps the quotes of that name.
    const QString text = arguments.join(QLatin1Char(' '));
    // Example: the arguments My and Image.fit join to "My Image.fit". That text is returned only
    // if such a file exists; otherwise every double quote is stripped from it.
    return QFileInfo::exists(text) ? text : RemoveCharacter(text, QLatin1Char('"'));
}

void RestoreMainWindowPlacement(frmKOR& w, QSize screenPixels) {
    using namespace ToolManagement;
    // Settings are stored in twips, so the screen size is turned into twips to give the limits for
    // position and size.
    const float screenW = float(screenPixels.width() * TwipsPerPixel);
    const float screenH = float(screenPixels.height() * TwipsPerPixel);
    const int16_t state = GetSettingInteger(kUserInfo, "KORWindowState", 0, 2, 2);
    const float left = GetSettingSingle(kUserInfo, "KORLeft", 0, screenW / 2, 1000);
    const float top = GetSettingSingle(kUserInfo, "KORTop", 0, screenH / 2, 1000);
    const float width = GetSettingSingle(kUserInfo, "KORWidth", 9600, screenW, 9600);
    const float height = GetSettingSingle(kUserInfo, "KORHeight", 7200, screenH, 7200);
    // State 0 restores the saved normal geometry. State 1 ignores the saved geometry and centres a
    // 9600 x 7200 twip window before minimising it. State 2, the default, and any other value
    // maximise.
    switch (state) {
        case 0:
            w.move(TwipsToPixels(left), TwipsToPixels(top));
            w.resize(TwipsToPixels(width), TwipsToPixels(height));
            w.setWindowState(Qt::WindowNoState);
            break;
        case 1: {
            const int wPx = TwipsToPixels(9600), hPx = TwipsToPixels(7200);
            w.resize(wPx, hPx);
            // Centres in screen pixels. Example: a 640 x 480 window on a 1920 x 1080 screen gets
            // the corner 640, 300.
            w.move(screenPixels.width() / 2 - wPx / 2, screenPixels.height() / 2 - hPx / 2);
            w.setWindowState(Qt::WindowMinimized);
            break;
        }
        default:
            w.setWindowState(Qt::WindowMaximized);
            break;
    }
}

// Resets the document counter and the image flags, installs the camera and TIFF readers and the
// master store, sets SigmaK to 3 and clears the region, all before any settings are read.
void InitializeGlobals() {
    DocManagement::DocsExist = false;
    DocManagement::DocCounter = 0;
    PaletteEntries = 256;
    ImageLoaded = false;
    FileIO::InstallCameraReaders();
    FileIO::InstallTIFFReader();
    Calibration::InitializeMasterStore();
    SigmaK = 3.0f;
    ClearRegion();
}

// Each probe pairs a library file with a call that returns its version and with the lowest version
// accepted. An exception from the call is reported by CheckLibraryVersions as a missing library.
std::vector<LibraryProbe> LibraryRequirements() {
    return {
        {QStringLiteral("libkor32.so"), [] { return int64_t(GetKorDllVer()); }, 20},
        {QStringLiteral("libkor32fp.so"), [] { return int64_t(GetKorFPDllVer()); }, 6},
        // The decoder's version is a 32-bit number taken as a 16-bit one.
        {QStringLiteral("libkorraw.so"),
         [] {
             const int32_t v = DCRAW_VER();
             // Example: a version of 70000 does not fit in 16 bits, so it is thrown and reported
             // as a missing library.
             if (v < INT16_MIN || v > INT16_MAX) throw KorError::standard(6);
             return int64_t(v);
         },
         5},
    };
}

// Stops at the first library that is missing or too old: one message, then EndProgram. Later
// libraries are not probed.
bool CheckLibraryVersions(const std::vector<LibraryProbe>& libraries) {
    for (const LibraryProbe& lib : libraries) {
        int64_t version = 0;
        try {
            version = lib.version();
        } catch (...) {
            Ui::get().msgBox(QStringLiteral("A required DLL, %1 is missing. Sorry, but Korvane must terminate...")
                                 .arg(lib.file),
                             Ui::OKOnly, QStringLiteral("KORVANE"));
            if (EndProgram) EndProgram();
            return false;
        }
        if (version < lib.required) {
            // The installed version is shown through strNumber, so an installed 4 reads "V 4".
            Ui::get().msgBox(QStringLiteral("Required %1 is out-of-date, V %2 is required, V%3 is installed. "
                                            "Contact Corrandell for an updated version")
                                 .arg(lib.file)
                                 .arg(lib.required)
                                 .arg(strNumber(version)),
                             Ui::Exclamation, QStringLiteral("KOR for Windows"));
            if (EndProgram) EndProgram();
            return false;
        }
    }
    return true;
}

DisplayMetrics MeasureDisplay() {
    mdiSplash& splash = mdiSplash::get();
    // Uses the screen the splash is on, else the primary screen. With neither, an empty
    // DisplayMetrics is returned.
    QScreen* screen = splash.screen() ? splash.screen() : QGuiApplication::primaryScreen();
    if (!screen) return {};
    // Multiplying by the device pixel ratio gives physical pixels. Example: 1280 x 800 at ratio 2
    // is 2560 x 1600.
    const QSize size = screen->size() * screen->devicePixelRatio();
    return {size.width(), size.height(), screen->depth()};
}

QString LowResolutionText(const DisplayMetrics& d) {
    return QStringLiteral(
               "This program was designed to run on a display with a resolution of at least 800x600 with at least "
               "16-bit color depth. It is currently running at a resolution of %1x%2 with %3-bit color. Operation "
               "at a lower resolution or with fewer colors may result in user inconvenience or incorrect colors "
               "being displayed. Please consult your system documentation for information on how to change your "
               "video mode.")
        .arg(d.width)
        .arg(d.height)
        .arg(d.bitsPerPixel);
}

void CheckDisplay(const DisplayMetrics& d) {
    // The splash is re-centred only when it is already loaded.
    if (mdiSplash* splash = mdiSplash::ifLoaded()) CentreInMainClient(splash);
    NoShowResMsg = ToolManagement::GetSettingBoolean(kUserInfo, "NoShowResMsg", false);
    // DialogMessage is set before any dialog is built, whether or not one is shown.
    DialogMessage = LowResolutionText(d);
    // A width under 800, a height under 600 or fewer than 16 bits shows the dialog, unless
    // NoShowResMsg was set earlier. Example: 1024 x 768 at 8 bits shows it.
    if ((d.width < 800 || d.height < 600 || d.bitsPerPixel < 16) && !NoShowResMsg) {
        frmResMsg dialog(frmKOR::instance());
        dialog.exec();
        // The dialog may change NoShowResMsg, so its value is saved as "1" or "0" after the dialog
        // closes.
        Settings::SaveSetting(kUserInfo, "NoShowResMsg", NoShowResMsg ? "1" : "0");
    }
}

void CheckDisplay() { CheckDisplay(MeasureDisplay()); }

void RestoreToolbarLayout(frmKOR& w) {
    // The setting is a comma-separated list of the button keys to show. An empty or missing
    // setting leaves every button as it is.
    const QString layout = Settings::GetSetting(QStringLiteral("ToolBar"), "tlbMain", QString()).trimmed();
    if (layout.isEmpty()) return;
    const QStringList shown = layout.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QAction* a : w.tlbMain->actions()) {
        const QString key = a->data().toString();
        // Actions without a key are never touched. A keyed button that is absent from the list is
        // hidden.
        if (!key.isEmpty()) a->setVisible(shown.contains(key));
    }
}

bool InitializeProgram(frmKOR& w) {
    // An end ordered by a check (library, camera table) stops the sequence.
    bool ended = false;
    // Wraps EndProgram so that any check calling it also sets ended. The wrapper still calls the
    // earlier handler, and RestoreEnd puts that handler back on every return.
    const std::function<void()> endProgram = EndProgram;
    EndProgram = [&ended, endProgram] {
        ended = true;
        if (endProgram) endProgram();
    };
    struct RestoreEnd {
        std::function<void()> previous;
        ~RestoreEnd() { EndProgram = previous; }
    } restore{endProgram};

    skipOnFailure(InitializeShellVariables);  // program and data folders, decimal separator
    // ActiveTool is none while the tool flags and globals are reset. It becomes the main window
    // before the checks and settings reads.
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    skipOnFailure(ToolManagement::ClearToolFlags);
    skipOnFailure(InitializeGlobals);
    ToolManagement::ActiveTool = ToolManagement::ttMainWindow;
    // A failed library check stops start-up here, before the system colours are saved.
    if (!CheckLibraryVersions()) return false;
    skipOnFailure(SaveSystemColors);
    skipOnFailure([] { CheckDisplay(); });
    // Checked after each group of steps that may call EndProgram.
    if (ended) return false;
    // Each reader guarded; ends with the camera table.
    ReadStartupSettings([] { ToolManagement::GetSettingToolParameters(ToolManagement::ttMainWindow); });
    if (ended) return false;

    // From here on, each step's failure is reported and the next step still runs.
    reportOnFailure([&w] { RestoreToolbarLayout(w); });
    reportOnFailure([&w] { w.show(); });
    reportOnFailure([] {
        frmMLog& log = frmMLog::get();
        log.show();
        // The data log is shown and at once minimised, keeping any other window-state flags it
        // has.
        log.setWindowState(log.windowState() | Qt::WindowMinimized);
    });
    reportOnFailure([] {
        mdiSplash& splash = mdiSplash::get();
        CentreInMainClient(&splash);
        mdiSplash::showForm();
    });
    reportOnFailure(DoEvents);
    return true;
}

// The sum of bit flags: 1 for text, 2 for an image, 4 for a bitmap, 8 for rich text or HTML.
// Example: a copied web page carrying text and HTML gives 9.
int ClipboardFormatSum(const QMimeData* data) {
    if (!data) return 0;
    int sum = 0;
    if (data->hasText()) sum += 1;
    if (data->hasImage()) sum += 2;
    if (data->hasFormat(QStringLiteral("image/bmp")) || data->hasFormat(QStringLiteral("image/x-bmp"))) sum += 4;
    if (data->hasHtml() || data->hasFormat(QStringLiteral("text/rtf")) ||
        data->hasFormat(QStringLiteral("text/richtext")))
        sum += 8;
    return sum;
}

void ApplyPasteAvailability(frmKOR& w) {
    skipOnFailure([&w] {
        const QClipboard* clip = QGuiApplication::clipboard();
        QAction* paste = w.item(QStringLiteral("mnuPasteClip"));
        // Paste follows PasteAllowed's verdict on the sum. With no clipboard or no menu item,
        // nothing changes.
        if (clip && paste) paste->setEnabled(PasteAllowed(ClipboardFormatSum(clip->mimeData())));
    });
}

void OpenCommandLineFile() {
    // When Dispatch::Run returns true, nothing more is done here.
    if (Dispatch::Run(QStringLiteral("OpenCommandLine"))) return;
    // Without a registered open command the file is only checked.
    if (!QFileInfo(CommandLine).isFile()) {
        // Without a registered command, a missing file gets "File not found:" and an existing one
        // a notice that it cannot be opened.
        Ui::get().msgBox(QStringLiteral("File not found:") + CommandLine, Ui::OKOnly, QStringLiteral("Korvane"));
        return;
    }
    Ui::get().msgBox(QStringLiteral("Unable to open image.\r\nOpening image files is not available in this "
                                    "version of Korvane: ") +
                         CommandLine,
                     Ui::OKOnly, QStringLiteral("Korvane Advisory"));
}

QString CommandLinePath(const QString& text, const QString& startFolder) {
    // Empty and absolute paths pass unchanged. A relative one is joined to the start folder and
    // cleaned; for example, "../a.fit" from /home/u/img gives /home/u/a.fit.
    if (text.isEmpty() || !QDir::isRelativePath(text)) return text;
    return QDir::cleanPath(QDir(startFolder).absoluteFilePath(text));
}

void MDIForm_Load(frmKOR& w, const QString& commandLine) {
    // A relative command-line path names a file of the folder the program was
    // started from, which the start-up leaves for the program's folder.
    const QString startFolder = QDir::currentPath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    skipOnFailure([&w] { w.setWindowTitle(QStringLiteral("Lumivast")); });
    skipOnFailure([] {
        Win32_Declarations::CreateGreyPalette();
        Win32_Declarations::SelectGreyPalette(frmKOR::hDC);
    });
    HelpFile = programFolder + QStringLiteral("/help/index.html");
    skipOnFailure([&] { QDir::setCurrent(programFolder); });
    skipOnFailure([&w] {
        QScreen* screen = QGuiApplication::primaryScreen();
        // Without a primary screen, an 800 x 600 screen is assumed for the placement limits.
        RestoreMainWindowPlacement(w, screen ? screen->size() : QSize(800, 600));
    });
    // When initialisation stopped, the command-line open and the paste update are skipped.
    if (!InitializeProgram(w)) return;
    skipOnFailure([&] {
        CommandLine = commandLine;
        if (CommandLine.isEmpty()) return;
        const QString asGiven = CommandLinePath(CommandLine, startFolder);
        // The path as given is tried first, so a file name containing quotes still opens.
        // Otherwise the quotes are stripped and the path is resolved again.
        CommandLine = QFileInfo::exists(asGiven)
                          ? asGiven
                          : CommandLinePath(RemoveCharacter(CommandLine, QLatin1Char('"')), startFolder);
        OpenCommandLineFile();
    });
    // Runs even when the command-line step failed, because that step swallows its failure.
    ApplyPasteAvailability(w);
}

}  // namespace KOR
