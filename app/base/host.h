// The main window as the code below the shell sees it: the parent of dialogs,
// the area that holds the child windows, the keep-on-top timer, the menus and
// the toolbar. The main window installs itself when it is made and removes
// itself when it goes; without one (tests of a single subsystem, early
// start-up) host() is nullptr and each caller does what it did without a
// main window.
#pragma once
#include <QString>

class QAction;
class QMainWindow;
class QMdiArea;
class QTimer;
class QToolBar;
class MenuArray;

namespace KOR {

// The help context number of the main window: the module number its
// trapping commands report.
inline constexpr int MainWindowHelpContextID = 3200;

class Host {
public:
    virtual ~Host() = default;
    // The main window itself: dialog parent, geometry, activation.
    virtual QMainWindow* mainWindow() = 0;
    // The MDI area of the child windows.
    virtual QMdiArea* childArea() = 0;
    // The keep-on-top timer.
    virtual QTimer* toolTimer() = 0;
    // The toolbar.
    virtual QToolBar* mainToolbar() = 0;
    // A menu item or submenu by its name ("mnuOpenImage"); nullptr if none.
    virtual QAction* item(const QString& name) const = 0;
    // A toolbar button by its key ("iload"); nullptr if none.
    virtual QAction* button(const QString& key) const = 0;
    // A menu control array by name (mnuFilearray, mnuDarkArray, ...).
    virtual MenuArray& menuArray(const QString& name) = 0;
    // Hides the top-level menus and the menu bar; RestoreMenu shows them again.
    virtual void DisableMenu() = 0;
    virtual void RestoreMenu() = 0;
};

// The installed main window, nullptr when there is none.
Host* host();
// Installs h (nullptr removes it).
void SetHost(Host* h);
// host()->mainWindow(), or nullptr without a main window.
QMainWindow* MainWindow();

}  // namespace KOR
