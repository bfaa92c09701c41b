// KOR::RunLock: while a long run lets events through, the windows that could
// change what it reads take no input: the main window's menu bar and
// toolbars (another open would refill the staging record under the run) and
// the windows its caller names (a tool's own window). Holds KOR::Busy.
#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>
#include <initializer_list>

#include "busy.h"

namespace KOR {

class RunLock {
public:
    explicit RunLock(std::initializer_list<QWidget*> windows = {});
    // Enables again what the lock disabled, also when a window closed meanwhile.
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    void add(QWidget* w);
    QList<QPointer<QWidget>> off_;
    BusyGuard busy_;
};

}  // namespace KOR
