// Image windows for a benchmark: the application object, a scripted Ui and
// a 1280 x 960 MDI area that hosts every document the program makes. Made
// once and kept for the life of the program.
#pragma once
#include <QMdiArea>

#include "benchapp.h"
#include "document/docmanagement.h"
#include "ui/scriptedui.h"

struct BenchWindows {
    ScriptedUi ui;
    QMdiArea area;
    BenchWindows() {
        area.resize(1280, 960);
        area.show();
        DocManagement::SetWindowHost(&area);
    }
};

inline BenchWindows& benchWindows(const char* program) {
    benchApplication(program);
    static BenchWindows* w = new BenchWindows;  // lives as long as the application
    return *w;
}
