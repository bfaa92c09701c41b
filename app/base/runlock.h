// KOR::RunLock: while a long run lets events through, the windows that could
// change what it reads take no input: the main window's menu bar and
// toolbars (another open would refill the staging record under the run) and
// the windows its caller names (a tool's own window). Holds KOR::Busy. Every
// status session holds one (statussession.h).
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
    friend class LockReleased;
    void add(QWidget* w);
    QList<QPointer<QWidget>> off_;
    BusyGuard busy_;
};

// While in scope, what every lock holds takes input again, as at idle: a
// run's wait for the user's decision. The locks take it back on the way out.
class LockReleased {
public:
    LockReleased();
    ~LockReleased();
    LockReleased(const LockReleased&) = delete;
    LockReleased& operator=(const LockReleased&) = delete;

private:
    QList<QPointer<QWidget>> on_;
};

}  // namespace KOR
