// The Calibrate menu's command tests: a document table with a recording
// display panel and scripted Ui, a clean master store, and a main window whose
// commands are the built ones, so that the items' enabled state and the
// menu triggers are the program's own.
#pragma once
#include <QAction>
#include <memory>

#include "../document/docfixture.h"
#include "../shell/frameapp.h"
#include "actionstate.h"
#include "fileio/masterstore.h"
#include "shell/dispatch.h"
#include "shell/frmkor.h"

namespace caltest {

class CommandTest : public DocTest {
protected:
    void SetUp() override {
        frameApp();
        DocTest::SetUp();
        Calibration::InitializeMasterStore();
        Dispatch::RegisterBuiltCommands();
        w = std::make_unique<frmKOR>();
    }
    void TearDown() override {
        DocManagement::ResetForStartup();
        w.reset();
        flushDeletes();
        Calibration::InitializeMasterStore();
        DocTest::TearDown();
    }

    QAction* item(const char* name) const { return w->item(QString::fromLatin1(name)); }
    bool on(const char* name) const { return EnabledState(item(name)); }
    bool buttonOn(const char* key) const { return EnabledState(w->button(QString::fromLatin1(key))); }

    // A grey document of the plane's size holding it, numbered Number.
    int16_t greyDoc(const VBArray<float>& plane, int32_t Number, int32_t type = itImageFrame) {
        DocManagement::DocCounter = Number - 1;
        const int16_t s = create(type, int16_t(plane.ubound(1) + 1), int16_t(plane.ubound(2) + 1));
        doc(s).CopyToFPDImage(plane);
        doc(s).SetCaption(QStringLiteral("[%1] source").arg(Number));
        return s;
    }
    static VBArray<float> planeOfDoc(mdiDoc& d) {
        VBArray<float> p;
        d.CopyFromFPDImage(p);
        return p;
    }
    static QString lastHistory(const mdiDoc& d) { return d.GetFITSHistory(d.FITSHistoryBound()); }

    std::unique_ptr<frmKOR> w;
};

}  // namespace caltest
