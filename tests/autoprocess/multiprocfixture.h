// The auto-process window opened through its menu command, offscreen with the
// scripted Ui, a settings file and a folder of the test's own, and the
// program state the window changes put back afterwards.
#pragma once
#include <QLocale>
#include <QTemporaryDir>

#include "../document/windowfixture.h"
#include "autoprocess/mdimultiproc.h"
#include "fileio/masterstore.h"
#include "settings/startup.h"
#include "shell/dispatch.h"

class MultiProcFixture : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Calibration::CalibrationReady = 0;
    }
    void TearDown() override {
        mdiMultiProc::unload();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Calibration::CalibrationReady = 0;
        KOR::DefaultBayerType = 1;
        WindowTest::TearDown();
    }
    static mdiMultiProc& open() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run("mnuAutoProc", 0));
        return mdiMultiProc::get();
    }

    QTemporaryDir dir;
};
