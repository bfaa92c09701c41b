/*
 * Each RunLock disables the windows it is given plus the main window's menu bar and toolbars. It
 * keeps only the widgets it disabled itself and registers itself in a static list. LockReleased
 * walks every registered lock, enables again the widgets that are still disabled and disables the
 * same ones when it ends. QPointer lets both skip widgets that were destroyed meanwhile.
 */
#include "runlock.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "base/host.h"

namespace KOR {

namespace {
std::vector<RunLock*>& activeLocks() {
    static std::vector<RunLock*> locks;
    return locks;
}
}  // namespace

RunLock::RunLock(std::initializer_list<QWidget*> windows) {
    for (QWidget* w : windows) add(w);
    if (QMainWindow* m = KOR::MainWindow()) {
        add(m->menuBar());
        for (QToolBar* t : m->findChildren<QToolBar*>()) add(t);
    }
    activeLocks().push_back(this);
}

RunLock::~RunLock() {
    auto& locks = activeLocks();
    // The lock leaves the registry before it enables its widgets, so a LockReleased created later
    // no longer sees them.
    locks.erase(std::remove(locks.begin(), locks.end(), this), locks.end());
    for (const QPointer<QWidget>& w : off_)
        if (w) w->setEnabled(true);
}

LockReleased::LockReleased() {
    for (RunLock* lock : activeLocks())
        for (const QPointer<QWidget>& w : lock->off_)
            if (w && !w->isEnabled()) {
                w->setEnabled(true);
                on_.append(w);
            }
}

LockReleased::~LockReleased() {
    for (const QPointer<QWidget>& w : on_)
        if (w) w->setEnabled(false);
}

void RunLock::add(QWidget* w) {
    // A window already disabled stays as its owner left it.
    if (!w || !w->isEnabled()) return;
    w->setEnabled(false);
    off_.append(w);
}

}  // namespace KOR
