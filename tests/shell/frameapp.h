// The one application object of the shell's window tests, and helpers to
// run the event work that a test has no event loop for.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdlib>

#include "shell/korapplication.h"

inline KorApplication& frameApp() {
    // Closing the main window saves its placement: never into the user's store.
    static QTemporaryDir settingsDir;
    static const bool storeSet = [] {
        setenv("KORVANE_SETTINGS", settingsDir.filePath("korvane.ini").toLocal8Bit().constData(), 0);
        return true;
    }();
    (void)storeSet;
    static int argc = 1;
    static char arg0[] = "test_shell";
    static char* argv[] = {arg0, nullptr};
    static KorApplication* app = new KorApplication(argc, argv);
    return *app;
}

// Unloaded windows are destroyed by the event loop; this runs that now.
inline void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
