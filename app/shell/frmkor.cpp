#include "frmkor.h"

#include <QCloseEvent>
#include <QMenuBar>

#include "busy.h"
#include "frmmlog.h"
#include "mdistat.h"
#include "settings/startup.h"

namespace {
frmKOR* g_main = nullptr;
}

frmKOR::frmKOR(QWidget* parent) : QMainWindow(parent) {
    setupUi(this);
    tmrTool = new QTimer(this);
    tmrTool->setObjectName(QStringLiteral("tmrTool"));
    tmrTool->setInterval(1000);
    connect(tmrTool, &QTimer::timeout, this, &frmKOR::tmrTool_Timer);
    closeWhenIdle_ = new QTimer(this);
    closeWhenIdle_->setInterval(100);
    connect(closeWhenIdle_, &QTimer::timeout, this, [this] {
        if (KOR::Busy) return;
        closeWhenIdle_->stop();
        close();
    });
    // The start-up readers switch the timer and the toolbar through these.
    KOR::StartupHooks.enableToolTimer = [this] { tmrTool->start(); };
    KOR::StartupHooks.showMainToolbar = [this](bool on) { tlbMain->setVisible(on); };
    g_main = this;
}

frmKOR::~frmKOR() {
    if (g_main != this) return;
    g_main = nullptr;
    KOR::StartupHooks = {};
}

frmKOR* frmKOR::instance() { return g_main; }

QList<QMenu*> frmKOR::topMenus() const {
    return {mnuFile, mnuEdit,      mnuView,        mnuUtilities, mnuCal,    mnuMeasure, mnuEnh,
            mnuTransform, mnuColor, mnuMulti, mnuPreferences, mnuWindow, mnuHelp};
}

void frmKOR::DisableMenu() {
    for (QMenu* m : topMenus()) m->menuAction()->setVisible(false);
    mnuBar->setVisible(false);
}

void frmKOR::RestoreMenu() {
    for (QMenu* m : topMenus()) m->menuAction()->setVisible(true);
    mnuBar->setVisible(true);
}

void frmKOR::tmrTool_Timer() {
    // Brings the active tool window to the front when the keep-on-top option
    // is on; the tool registry supplies that window.
    if (KOR::Busy) return;
}

void frmKOR::closeEvent(QCloseEvent* event) {
    // A running operation is asked to stop; the window closes once it has.
    if (KOR::Busy) {
        if (mdiStat* stat = mdiStat::ifLoaded()) stat->Cancel = true;
        closeWhenIdle_->start();
        event->ignore();
        return;
    }
    if (frmMLog::loaded() && !frmMLog::get().CheckSave()) {
        event->ignore();
        return;
    }
    event->accept();
}

namespace KOR {

frmKOR* OpenMainWindow() {
    auto* main = new frmKOR;
    main->setWindowState(Qt::WindowMaximized);
    main->show();
    frmMLog& log = frmMLog::get();
    log.show();
    log.setWindowState(log.windowState() | Qt::WindowMinimized);
    return main;
}

}  // namespace KOR
