// Planes and an offscreen application for the filter engines (they show the
// status window).
#pragma once
#include <QApplication>

#include "safearray/vbarray.h"

inline QApplication& filtersApp() {
    static int argc = 1;
    static char name[] = "test_filters";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// A plane (0..w-1, 0..h-1) with value f(x, y).
template <typename F>
VBArray<float> planeOf(int w, int h, F f) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) a(x, y) = f(x, y);
    return a;
}
