// frmKOR: the main window, the multiple-document frame around which the whole
// program lives. It holds the menu bar (thirteen top-level menus built from
// the tables of mainmenus.h), the toolbar tlbMain, the MDI area with every
// child window, and the keep-on-top timer tmrTool. Start-up and shutdown are
// in startup.h and shutdown.h; the commands in dispatch.h.
#pragma once
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include "base/host.h"
#include "base/menuarray.h"
#include "ui_frmkor.h"

class frmKOR : public QMainWindow, public Forms::Ui_frmKOR, public KOR::Host {
    Q_OBJECT
public:
    // The main window's help context number: the module number its trapping
    // commands report.
    static constexpr int HelpContextID = KOR::MainWindowHelpContextID;
    // The number standing for the main window's device context in the palette
    // protocol.
    static constexpr int32_t hDC = 1;

    explicit frmKOR(QWidget* parent = nullptr);
    ~frmKOR() override;

    // The open main window, nullptr when there is none.
    static frmKOR* instance();

    // 1000 ms; switched off while a common dialog is open or during some long
    // operations, on when the keep-on-top option is set.
    QTimer* tmrTool;

    // The main window as the lower layers see it (KOR::Host).
    QMainWindow* mainWindow() override { return this; }
    QMdiArea* childArea() override { return mdiArea; }
    QTimer* toolTimer() override { return tmrTool; }
    QToolBar* mainToolbar() override { return tlbMain; }

    // The thirteen top-level menus, in menu-bar order.
    QList<QMenu*> topMenus() const;
    // Hides the top-level menus, leaving the window without a menu bar
    // (movie and slide-show windows); RestoreMenu shows them again as they were.
    void DisableMenu() override;
    void RestoreMenu() override;

    // A menu item or submenu by its name ("mnuOpenImage"); nullptr if none.
    QAction* item(const QString& name) const override;
    // A toolbar button by its key ("iload"); nullptr if none.
    QAction* button(const QString& key) const override;
    // A menu control array by name: mnuFilearray, mnuDarkArray, mnuFlatArray,
    // mnuBiasArray, mnuDefectArray.
    MenuArray& menuArray(const QString& name) override;
    void addMenuArray(const QString& name, QMenu* menu);
    // The recent-file entries of the File menu (at most 8, newest first); the
    // separator before them shows once an entry exists.
    void ShowRecentFiles(const QStringList& paths);

    // The windowing system's arrangement of the child windows: cascade 0,
    // tile horizontally 1, tile vertically 2, arrange icons 3.
    enum Arrangement { Cascade = 0, TileHorizontal = 1, TileVertical = 2, ArrangeIcons = 3 };
    void Arrange(int arrangement);

    // The drag origin of the background brightness drag, in twips.
    float DragX = 0, DragY = 0;

signals:
    // A Shift-drag over the empty background: the display panel moves its
    // user black and white points by these amounts (twips / 60 from the origin).
    void BackgroundDrag(float DeltaX, float DeltaY);

public slots:
    // Runs the command of the toolbar button with this key (exact,
    // case-sensitive); any other key does nothing. Errors are reported with
    // the window's help context.
    void tlbMain_ButtonClick(const QString& key);
    void tmrTool_Timer();
    // Mouse events over the empty background; Shift: 1 (Shift), 2 (Ctrl),
    // 4 (Alt) added; X, Y in twips.
    void MDIForm_MouseDown(int Button, int Shift, float X, float Y);
    void MDIForm_MouseMove(int Button, int Shift, float X, float Y);
    // The main window became active: the paste item follows the clipboard.
    void MDIForm_Activate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillWindowList();

    // True when nothing of a command is below this close: it may run now.
    bool nothingBelowTheClose() const;

    QTimer* closeWhenIdle_;
    bool closingWhenIdle_ = false;  // the kept close is being carried out
    QHash<QString, MenuArray*> arrays_;
    bool timerPaused_ = false;  // the timer ran when a file dialog paused it
    QList<QAction*> windowList_;
};

namespace KOR {
// Opens the main window with the data log shown minimised, as the program
// starts; returns the window (owned by the caller).
frmKOR* OpenMainWindow();
}  // namespace KOR
