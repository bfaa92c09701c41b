#include "runlock.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "base/host.h"

namespace KOR {

RunLock::RunLock(std::initializer_list<QWidget*> windows) {
    for (QWidget* w : windows) add(w);
    if (QMainWindow* m = KOR::MainWindow()) {
        add(m->menuBar());
        for (QToolBar* t : m->findChildren<QToolBar*>()) add(t);
    }
}

RunLock::~RunLock() {
    for (const QPointer<QWidget>& w : off_)
        if (w) w->setEnabled(true);
}

void RunLock::add(QWidget* w) {
    // A window already disabled stays as its owner left it.
    if (!w || !w->isEnabled()) return;
    w->setEnabled(false);
    off_.append(w);
}

}  // namespace KOR
