// The interactive FITS save: the file name, the overwrite question, then the
// "Save Image as FITS File" window, whose Save File runs SaveStagedFITS.
#pragma once
#include <QString>
#include <functional>

namespace FileIO {

// Asks for the path of the staged image (CCDImage), confirms replacing an
// existing file and shows the save window. Writes nothing itself. Accept,
// when given, may refuse the chosen path (it tells the user why); nothing
// further happens then. onWritten runs after the save window has written the
// file, and only then.
void SaveFITSAs(const std::function<bool(const QString& Path)>& Accept = {},
                const std::function<void()>& onWritten = {});

// What the save window's Save File does: the chosen format and mode become
// the defaults, the pixels are coerced and the file written (three planes for
// the colour kinds). Answers whether the file was written.
bool SaveStagedFITS();

// When a file Path exists: "Overwrite existing file?" (Yes and No, No the
// default). True when the file may be written.
bool MayOverwrite(const QString& Path);

// The main window's tool timer and the save window; the shell installs both.
// Unset, the timer is left alone; the window is mdiFITSsave, a child window
// centred on the main window.
extern std::function<void(bool on)> SetToolTimer;
extern std::function<void(const std::function<void()>& onWritten)> ShowFITSSaveWindow;

// Pauses the tool timer while a file dialog is open and resumes it after, on
// every way out.
struct ToolTimerPause {
    ToolTimerPause() { SetToolTimer(false); }
    ~ToolTimerPause() { SetToolTimer(true); }
    ToolTimerPause(const ToolTimerPause&) = delete;
    ToolTimerPause& operator=(const ToolTimerPause&) = delete;
};

}  // namespace FileIO
