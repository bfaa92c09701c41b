#include "korapplication.h"

#include <QThread>

#include "base/doevents.h"
#include "base/reporterror.h"

KorApplication::KorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Korvane"));
}

bool KorApplication::notify(QObject* receiver, QEvent* event) {
    // Only the main thread's deliveries are recorded: closes are decided
    // there. Taken off again on every way out.
    struct Record {
        bool counted;
        Record(QObject* receiver, QEvent* event, bool mainThread) : counted(mainThread) {
            if (counted) KOR::EnterDelivery(receiver, event->type());
        }
        ~Record() {
            if (counted) KOR::LeaveDelivery();
        }
    } record(receiver, event, QThread::currentThread() == thread());
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        KOR::ReportCurrentError(0);
        return false;
    }
}

int KorApplication::deliveryDepth() { return KOR::DeliveryDepth(); }
const QObject* KorApplication::outermostReceiver() { return KOR::OutermostReceiver(); }
QEvent::Type KorApplication::outermostType() { return KOR::OutermostType(); }
