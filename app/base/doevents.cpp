/*
 * Keeps counters of the main thread's stack: a yield depth that YieldScope raises around DoEvents
 * and local waits, and a stack of deliveries, each stamped with the yield depth at its start.
 * CommandYieldingIn and NothingHoldsTheLoop read them. WhenLoopIsFree queues keyed jobs for a 50
 * ms timer that runs them only when nothing holds the loop and its tick is the only delivery, and
 * the timer stops once the queue is empty.
 */
#include "doevents.h"

#include <QApplication>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <vector>

#include "busy.h"

namespace KOR {

namespace {

int yieldDepth = 0;

struct Delivery {
    const QObject* receiver;
    QEvent::Type type;
    int yieldsBelow;  // the yield depth when it began
};
std::vector<Delivery>& deliveries() {
    static std::vector<Delivery> stack;
    return stack;
}

// In the order they were first given.
std::vector<std::pair<const void*, std::function<void()>>>& waiting() {
    static std::vector<std::pair<const void*, std::function<void()>>> jobs;
    return jobs;
}

void runWaitingJobs();

QTimer& idleTimer() {
    // Made once on first use, with the application object as its parent.
    static QTimer* timer = [] {
        auto* t = new QTimer(QCoreApplication::instance());
        t->setInterval(50);
        QObject::connect(t, &QTimer::timeout, [] { runWaitingJobs(); });
        return t;
    }();
    return *timer;
}

void runWaitingJobs() {
    // A tick nested in another delivery, or arriving while something holds the loop, leaves the
    // jobs queued, and the timer keeps running for a later tick.
    if (!NothingHoldsTheLoop() || DeliveryDepth() > 1) return;
    // A job may give new ones; those wait for the next tick.
    auto jobs = std::move(waiting());
    // The moved-from vector is cleared, so jobs that queue new ones start from an empty list.
    waiting().clear();
    for (auto& [key, job] : jobs) job();
    // Stops only when no job queued a new one during this run.
    if (waiting().empty()) idleTimer().stop();
}

}  // namespace

void DoEvents() {
    if (!QCoreApplication::instance()) return;
    // The nested processing counts as a yield, so deliveries begun before it count as yielding for
    // CommandYieldingIn.
    const YieldScope nested;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int YieldDepth() { return yieldDepth; }

YieldScope::YieldScope() { ++yieldDepth; }
YieldScope::~YieldScope() { --yieldDepth; }

void EnterDelivery(const QObject* receiver, QEvent::Type type) {
    deliveries().push_back({receiver, type, yieldDepth});
}

void LeaveDelivery() {
    if (!deliveries().empty()) deliveries().pop_back();
}

int DeliveryDepth() { return int(deliveries().size()); }

const QObject* OutermostReceiver() { return deliveries().empty() ? nullptr : deliveries().front().receiver; }

QEvent::Type OutermostType() { return deliveries().empty() ? QEvent::None : deliveries().front().type; }

bool CommandYieldingIn(const QObject* window) {
    if (!window) return false;
    // Receivers are compared, never dereferenced: one may have gone meanwhile.
    const QList<QObject*> inside = window->findChildren<QObject*>();
    for (const Delivery& d : deliveries()) {
        // A delivery that began at the present yield depth or deeper has not yielded since; only
        // those beneath a later yield count.
        if (d.yieldsBelow >= yieldDepth) continue;
        if (d.receiver == window || inside.contains(const_cast<QObject*>(d.receiver))) return true;
    }
    return false;
}

bool NothingHoldsTheLoop() {
    return !Busy && yieldDepth == 0 && QThread::currentThread()->loopLevel() <= 1 &&
           !(qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget());
}

void WhenLoopIsFree(const void* key, std::function<void()> job) {
    if (!QCoreApplication::instance()) return;
    // A job given again under a known key replaces the old one and keeps its place in the order.
    for (auto& [k, j] : waiting())
        if (k == key) {
            j = std::move(job);
            return;
        }
    waiting().emplace_back(key, std::move(job));
    if (!idleTimer().isActive()) idleTimer().start();
}

}  // namespace KOR
