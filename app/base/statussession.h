// KOR::StatusSession: how a long operation shows its progress and hears a
// Cancel. Declared apart from the status window so that computations can
// report progress without including any widget header; the window side
// lives in mdistat.cpp.
#pragma once
#include <QString>
#include <memory>

#include "busy.h"

namespace KOR {

class RunLock;

// One long operation's use of the status window. It shows the window with its
// caption and range, holds KOR::Busy and the main window's menus and toolbars
// (KOR::RunLock; a session inside another leaves them to the outer one), lets
// the window paint, and unloads the window on every way out. step() sets the progress, lets pending events run
// through KOR::DoEvents and says whether the user asked to stop;
// setProgress() only sets it.
//
//     KOR::StatusSession status("Applying filter...", rows);
//     for (int y = 0; y < rows; ++y) {
//         ...
//         if (status.step(y + 1)) break;
//     }
class StatusSession {
public:
    enum class Button { Hidden, Cancel, Stop };

    StatusSession(const QString& caption, float maximum, Button button = Button::Cancel, float minimum = 0);
    ~StatusSession();
    StatusSession(const StatusSession&) = delete;
    StatusSession& operator=(const StatusSession&) = delete;

    void setCaption(const QString& text);
    void setRange(float minimum, float maximum);
    bool step(float value);
    // Sets the progress and lets no event run: for runs that yield only at
    // the points they name.
    void setProgress(float value);
    bool cancelled() const;

    // For the steps of a run that hold no session of their own: the
    // progress set on the status window only when it is up (no events run),
    // and where its bar stands (0 when no window is up).
    static void setProgressIfShown(float value);
    static float shownProgress();
    // Closes the status window in the middle of a session; progress set
    // afterwards goes to a window that is not shown.
    static void closeWindow();

private:
    std::unique_ptr<RunLock> lock_;
};

}  // namespace KOR
