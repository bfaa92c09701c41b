// The magnitude extraction window over documents made by the test: a fresh
// tool state and stored settings, the images folder in a temporary folder,
// the master image and left releases routed to the tool.
#pragma once
#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include "fileio/masterstore.h"
#include "extraction/magextractstate.h"
#include "extraction/mdimagnitudeextraction.h"
#include "extractionfixture.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "shell/openhooks.h"

class MagExtractWindowTest : public StarWindowTest {
protected:
    using Tool = mdiMagnitudeExtractionTool;

    void SetUp() override {
        StarWindowTest::SetUp();
        MagExtract::State = MagExtract::ToolState{};
        ToolManagement::Parameters.MagnitudeExtractionTool = {};
        Calibration::InitializeMasterStore();
        // Images open calibrated for the tool as under the main window.
        KOR::InstallOpenHooks();
        saved_ = KOR::ImagePath;
        KOR::ImagePath = dir.path();
    }
    void TearDown() override {
        Tool::unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Calibration::InitializeMasterStore();
        MagExtract::State = MagExtract::ToolState{};
        KOR::ImagePath = saved_;
        StarWindowTest::TearDown();
    }
    static Tool& tool() { return Tool::showForm(); }
    // A document of plane p made the master image; its slot.
    int16_t master(Tool& w, const VBArray<float>& p, float exposure = 60) {
        const int16_t s = image(p, exposure);
        doc(s).AspectRatio = 1;
        MagExtract::State.MasterDoc = DocHandle::ofSlot(s);
        w.InitImage();
        return s;
    }
    // A left press at (xd, yd) and release at (xu, yu) on the document of the
    // slot, routed to the active tool.
    void drag(int16_t slot, float xd, float yd, float xu, float yu, int16_t button = 1) {
        mdiDoc& d = doc(slot);
        d.XPixelDown = xd;
        d.YPixelDown = yd;
        d.XPixelUp = xu;
        d.YPixelUp = yu;
        ToolManagement::CallMouseEntry(ToolManagement::ActiveTool, ToolManagement::MouseEvent::Release,
                                       DocHandle::ofSlot(slot), button, 0);
    }
    void tap(int16_t slot, float x, float y) { drag(slot, x, y, x, y); }

    QTemporaryDir dir;
    QString saved_;
};
