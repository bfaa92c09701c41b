#include "korapplication.h"

#include <QMainWindow>
#include <QThread>
#include <QWindow>

#include "base/doevents.h"
#include "base/host.h"
#include "base/reporterror.h"
#include "settings/toolregistry.h"

namespace {

// How many BeforeDialog yields are on the stack.
int dialogsComing = 0;
// How many closes of the main window are being delivered (decided) now.
int mainClosing = 0;

bool isMainWindow(const QObject* o) { return o && o == KOR::MainWindow(); }
bool isMainNativeWindow(const QObject* o) {
    const QMainWindow* main = KOR::MainWindow();
    return main && o == main->windowHandle();
}

// Events of the main thread dropped before they reach anything.
bool dropped(const QObject* receiver, const QEvent* event) {
    // A close of the main window that comes while one is being decided (its
    // data log question up): Qt would take it as done and take the window's
    // native window down under the first.
    if (event->type() == QEvent::Close && mainClosing > 0 && isMainNativeWindow(receiver)) return true;
    if (dialogsComing == 0) return false;
    // What the dialog about to go up would drop from the window system:
    // input, drags, the close of any window but the main window; shortcuts
    // come of input.
    if (event->type() == QEvent::Shortcut) return true;
    if (!event->spontaneous()) return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    case QEvent::Close: return !isMainWindow(receiver) && !isMainNativeWindow(receiver);
    default: return event->isInputEvent();
    }
}

}  // namespace

KorApplication::KorApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Korvane"));
}

bool KorApplication::notify(QObject* receiver, QEvent* event) {
    const bool mainThread = QThread::currentThread() == thread();
    if (mainThread && dropped(receiver, event)) return true;
    // Nothing is freed under a running command: a tool window's close waits
    // for its own command to return.
    if (mainThread && event->type() == QEvent::Close &&
        ToolManagement::KeepToolCloseWhileItsCommandYields(receiver)) {
        event->ignore();
        return true;
    }
    // Only the main thread's deliveries are recorded: closes are decided
    // there. Taken off again on every way out.
    struct Record {
        bool counted;
        bool mainClose;
        Record(QObject* receiver, QEvent* event, bool mainThread)
            : counted(mainThread), mainClose(mainThread && event->type() == QEvent::Close && isMainWindow(receiver)) {
            if (!counted) return;
            KOR::EnterDelivery(receiver, event->type());
            mainClosing += mainClose;
        }
        ~Record() {
            if (!counted) return;
            KOR::LeaveDelivery();
            mainClosing -= mainClose;
        }
    } record(receiver, event, mainThread);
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

void KorApplication::BeforeDialog() {
    struct Coming {
        Coming() { ++dialogsComing; }
        ~Coming() { --dialogsComing; }
    } coming;
    KOR::DoEvents();
}
