// The one application object of a benchmark that needs windows: offscreen,
// with the libraries found in the build's bin folder unless KORVANE_LIBDIR
// names another. Include from a program that defines KOR_BENCH_LIBDIR.
#pragma once
#include <QApplication>

inline void benchApplication(const char* program) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(program), nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("KORVANE_LIBDIR")) qputenv("KORVANE_LIBDIR", KOR_BENCH_LIBDIR);
        return new QApplication(argc, argv);
    }();
    (void)app;
}
