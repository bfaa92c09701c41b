// The application the multiscale tests need for their status windows and
// tool windows, and the document fixture with the status window unloaded
// after every test.
#pragma once
#include <QApplication>

#include "../document/docfixture.h"
#include "base/mdistat.h"
#include "multiscale/documentengines.h"

inline void multiscaleApp() {
    static int argc = 1;
    static char name[] = "test_multiscale";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    (void)a;
}

class MultiscaleDocTest : public DocTest {
protected:
    void SetUp() override {
        multiscaleApp();
        DocTest::SetUp();
        Multiscale::InstallDocumentEngines();
    }
    void TearDown() override {
        mdiStat::unload();
        DocTest::TearDown();
    }
};
