// Window tests of the inspection windows: document windows in an MDI area,
// the settings store in a file of the test's own, and the data log's text.
#pragma once
#include <QTemporaryDir>
#include <cstdlib>

#include "settings/frmmlog.h"
#include "windowfixture.h"

inline void useTestSettings() {
    static QTemporaryDir dir;
    static const bool set = [] {
        setenv("KORVANE_SETTINGS", dir.filePath("korvane.ini").toLocal8Bit().constData(), 1);
        return true;
    }();
    (void)set;
}

class InspectionTest : public WindowTest {
protected:
    void SetUp() override {
        useTestSettings();
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString logText() { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
};
