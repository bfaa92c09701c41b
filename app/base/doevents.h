// KOR::DoEvents: the one way a long loop lets pending window events run
// (painting, its status window's Cancel button, timers). Beside it, what the
// program knows of the main thread's stack: how many yields are on it, which
// event deliveries, and whether anything of a command holds the loop, so
// that a close asked for during a command can wait until it has returned.
#pragma once
#include <QEvent>
#include <functional>

class QObject;

namespace KOR {
void DoEvents();
// How many yields are on the stack now (DoEvents, or a run's own wait for the
// user): more than 0 means a command (or the start-up) is below whatever
// those events do.
int YieldDepth();

// A run's own event loop (a wait for the user's decision, a timed wait)
// counts as a yield while it is in scope.
class YieldScope {
public:
    YieldScope();
    ~YieldScope();
    YieldScope(const YieldScope&) = delete;
    YieldScope& operator=(const YieldScope&) = delete;
};

// The main thread's event deliveries, as the program's application object
// records them (nothing is recorded under another application object).
void EnterDelivery(const QObject* receiver, QEvent::Type type);
void LeaveDelivery();
// Deliveries on the stack now: 1 inside a handler that an event loop called,
// more inside whatever that handler delivers or lets run.
int DeliveryDepth();
// The outermost delivery now (nullptr and QEvent::None outside any).
const QObject* OutermostReceiver();
QEvent::Type OutermostType();
// True when a delivery to window or to something inside it is on the stack
// and has yielded since it began: a command of that window waits below.
bool CommandYieldingIn(const QObject* window);

// Nothing of a command holds the loop: no yield of a command or of the
// start-up on the stack, no local or modal loop, no modal window up, no
// operation busy.
bool NothingHoldsTheLoop();
// Runs job once, from a tick that the main event loop itself delivers with
// nothing holding the loop; a job given again under the same key replaces
// the one waiting.
void WhenLoopIsFree(const void* key, std::function<void()> job);
}  // namespace KOR
