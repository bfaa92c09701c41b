// KorApplication: the program's QApplication. Every event passes through
// notify(), so an error that no handler trapped ends there: it is reported
// with module 0 and the event loop goes on. It also records the main thread's
// event deliveries (base/doevents.h), so that a close can tell whether a
// command is below it.
#pragma once
#include <QApplication>

class KorApplication : public QApplication {
public:
    KorApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Deliveries on the stack of the main thread now: 1 inside a handler that
    // an event loop (or a yield outside any handler) called, more inside
    // whatever that handler delivers or lets run. 0 outside any delivery, and
    // always 0 under another application object.
    static int deliveryDepth();
    // The outermost delivery now: its receiver, and its event's type.
    static const QObject* outermostReceiver();
    static QEvent::Type outermostType();

    // Runs as a dialog of the program's Ui is about to go up (main.cpp hands
    // it to QtUi). The dialog will block every other window, and Qt drops
    // the window system's close of a blocked window; so what already waits
    // for the windows runs first, as a yield of whatever is below, and a
    // close of the main window reaches it and is kept. Waiting input, and a
    // close of any other window, are dropped, as the dialog would drop them.
    // (Qt counts a close as user input: a yield that held input back would
    // hold the close back too.)
    static void BeforeDialog();
};
