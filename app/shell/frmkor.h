// frmKOR: the main window, the multiple-document frame around which the whole
// program lives. It holds the menu bar (thirteen top-level menus, whose items
// other parts of the shell add), the toolbar tlbMain, the MDI area with every
// child window, and the keep-on-top timer tmrTool.
#pragma once
#include <QList>
#include <QMainWindow>
#include <QTimer>

#include "ui_frmkor.h"

class frmKOR : public QMainWindow, public Forms::Ui_frmKOR {
    Q_OBJECT
public:
    // The main window's help context number: the module number its trapping
    // commands report.
    static constexpr int HelpContextID = 3200;

    explicit frmKOR(QWidget* parent = nullptr);
    ~frmKOR() override;

    // The open main window, nullptr when there is none.
    static frmKOR* instance();

    // 1000 ms; switched off while a common dialog is open or during some long
    // operations, on when the keep-on-top option is set.
    QTimer* tmrTool;

    // The thirteen top-level menus, in menu-bar order.
    QList<QMenu*> topMenus() const;
    // Hides the top-level menus, leaving the window without a menu bar
    // (movie and slide-show windows); RestoreMenu shows them again as they were.
    void DisableMenu();
    void RestoreMenu();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void tmrTool_Timer();

private:
    QTimer* closeWhenIdle_;
};

namespace KOR {
// Opens the main window with the data log shown minimised, as the program
// starts; returns the window (owned by the caller).
frmKOR* OpenMainWindow();
}  // namespace KOR
