// The windows that take the main window over while they are open (the movie
// and the slide show): the question before they open, the hiding of the
// menus, toolbar, documents, tools and display panel when they open, and
// their giving back when they close.
#pragma once
#include <QString>
#include <functional>

class QWidget;

namespace KOR {

// "All open images will be closed before <ToolName> is started" (OK and
// Cancel, title "KOR for Windows"), asked also with no image open; true on OK.
bool AskToCloseAllImages(const QString& ToolName);

// The main window's tool timer, switched on or off outright: a takeover
// window's opening switches it off, and its dialogs leave it running.
void SetMainToolTimer(bool on);

class MainWindowTakeover {
public:
    // Remembers the toolbar's visibility, hides the thirteen menus and the
    // toolbar, unloads every tool window and, when a document is open, closes
    // every document, hides the display panel and brings Panel to the front.
    // Close is what closing the main window runs first while the takeover lasts.
    void Begin(QWidget* Panel, std::function<void()> Close);
    // The display panel back to its normal state when a document is open, the
    // menus back and the toolbar as it was.
    void End();
    bool ToolbarWasVisible = true;

    // Runs the Close of the takeover that lasts, if any (the main window closes).
    static void CloseActive();

private:
    bool active_ = false;
};

}  // namespace KOR
