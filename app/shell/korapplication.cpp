#include "korapplication.h"

#include <QThread>

#include "base/reporterror.h"

namespace {

struct Deliveries {
    int depth = 0;
    const QObject* receiver = nullptr;
    QEvent::Type type = QEvent::None;
};
// Only the main thread's deliveries are counted: the close is decided there.
Deliveries deliveries;

}  // namespace

KorApplication::KorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Korvane"));
}

bool KorApplication::notify(QObject* receiver, QEvent* event) {
    // Put back on every way out; other threads' deliveries are not counted.
    struct Count {
        bool counted;
        Deliveries outer;
        Count(QObject* receiver, QEvent* event, bool mainThread) : counted(mainThread) {
            if (!counted) return;
            outer = deliveries;
            if (deliveries.depth == 0) deliveries = {0, receiver, event->type()};
            ++deliveries.depth;
        }
        ~Count() {
            if (counted) deliveries = outer;
        }
    } count(receiver, event, QThread::currentThread() == thread());
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        KOR::ReportCurrentError(0);
        return false;
    }
}

int KorApplication::deliveryDepth() { return deliveries.depth; }
const QObject* KorApplication::outermostReceiver() { return deliveries.receiver; }
QEvent::Type KorApplication::outermostType() { return deliveries.type; }
