// The program's start-up: the main window's load handler and the global
// initialisation it runs (single instance, placement, library version
// checks, display check, settings, camera table, the first windows, the file
// named on the command line and the paste availability).
#pragma once
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "settings/shellstate.h"  // KOR::CommandLine

class frmKOR;
class QLockFile;
class QMimeData;

namespace KOR {

// The lock that keeps a second copy of the user's from running:
// <runtime folder>/korvane.lock, or beside the settings without one.
QString InstanceLockPath();
// Takes the lock for this process (kept until it ends); false when another
// copy holds it.
bool AcquireInstanceLock(const QString& path = InstanceLockPath());

// The program's arguments joined with blanks: as they stand when they name an
// existing file, else with every double quote removed.
QString CommandLineText(const QStringList& arguments);
// The command-line path made absolute: a relative one is taken from
// startFolder, the folder the program was started from.
QString CommandLinePath(const QString& text, const QString& startFolder);

// The main window's load handler after the single-instance test: caption,
// palette, help page, current folder, placement, InitializeProgram, the
// command-line file and the paste availability. A failing step is skipped.
void MDIForm_Load(frmKOR& w, const QString& commandLine);

// "UserInfo" placement, read against a screen of the given size in pixels.
void RestoreMainWindowPlacement(frmKOR& w, QSize screenPixels);

// The start-up sequence; false when it ended the program (a library missing
// or out of date, no camera table).
bool InitializeProgram(frmKOR& w);
// The start values of the program-wide variables.
void InitializeGlobals();

// One library the start-up probes: its file, how to ask its version (throws
// KorError when the library or its export is missing) and the least version.
struct LibraryProbe {
    QString file;
    std::function<int64_t()> version;
    int required;
};
// kor32, kor32fp and korraw in the order they are checked.
std::vector<LibraryProbe> LibraryRequirements();
// Shows the missing or out-of-date message and ends the program (false) at
// the first library that fails.
bool CheckLibraryVersions(const std::vector<LibraryProbe>& libraries = LibraryRequirements());

struct DisplayMetrics {
    int width = 0, height = 0, bitsPerPixel = 0;
};
// The screen the splash window is on (loading the splash window).
DisplayMetrics MeasureDisplay();
QString LowResolutionText(const DisplayMetrics& d);
// Places the splash window and shows the low-resolution warning when needed.
void CheckDisplay(const DisplayMetrics& d);
void CheckDisplay();

// Restores tlbMain's layout: section "ToolBar", key "tlbMain" lists the keys
// of the buttons shown; nothing stored keeps the designed layout.
void RestoreToolbarLayout(frmKOR& w);

// The clipboard format sum: text 1, bitmap 2, device-independent bitmap 4,
// rich text 8. Paste is offered for 2, 4 and 6 only.
int ClipboardFormatSum(const QMimeData* data);
inline bool PasteAllowed(int sum) { return sum == 2 || sum == 4 || sum == 6; }
void ApplyPasteAvailability(frmKOR& w);

// Opens KOR::CommandLine as an image file (the command "OpenCommandLine").
void OpenCommandLineFile();

}  // namespace KOR
