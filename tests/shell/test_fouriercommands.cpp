// The main window's Manual FFT Operations items: which are on, the tool
// timer around the two transforms, and the windows the other two open.
#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "frameapp.h"
#include "multiscale/mdibutt.h"
#include "multiscale/mdifftmask.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "base/mdistat.h"
#include "ui/scriptedui.h"

namespace {

// ResetForStartup leaves no document open, so the first checks see the start states: the
// mask-making item mnuFFTB is on without an image, and the forward transform mnuFFTD stays off
// until an image is shown.
TEST(FourierCommands, ItemsRunTheTransformsWithTheTimerOffAndOpenTheTools) {
    frameApp();
    ScriptedUi ui;
    PanelValues panel;
    DisplayPanel::install(&panel);
    DocManagement::ResetForStartup();
    {
        frmKOR w;
        EXPECT_TRUE(w.item("mnuFFTB")->isEnabled());
        EXPECT_FALSE(w.item("mnuFFTD")->isEnabled());
        DocManagement::CreateNewDocument(16, 16, 3, itImageFrame);
        DocManagement::Docs(DocManagement::CurrentDoc).DisplayImage(true, false, false, 0, 0);
        EXPECT_TRUE(w.item("mnuFFTD")->isEnabled());
        EXPECT_TRUE(w.item("mnuFFTMask")->isEnabled());

        // The timer is off while the transform runs and on again after it.
        bool timerDuring = true;
        // The zero-delay call runs only once the event loop turns, which happens inside the
        // transform's trigger; if it never ran, timerDuring would stay true and the next check
        // would fail.
        QTimer::singleShot(0, [&] { timerDuring = w.tmrTool->isActive(); });
        // Stopping the timer first means the isActive check after the trigger proves the command
        // restarted it, not that it was left running.
        w.tmrTool->stop();
        w.item("mnuFFTD")->trigger();
        EXPECT_FALSE(timerDuring);
        EXPECT_TRUE(w.tmrTool->isActive());
        mdiDoc& f = DocManagement::Docs(DocManagement::CurrentDoc);
        EXPECT_EQ(f.ImageType, itFFT);
        EXPECT_TRUE(w.item("mnuFFTI")->isEnabled());
        // The inverse transform turns the itFFT document back into an itImageFrame one, with no
        // message box raised along the way.
        w.item("mnuFFTI")->trigger();
        EXPECT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).ImageType, itImageFrame);
        EXPECT_TRUE(ui.messages().empty());

        w.item("mnuFFTB")->trigger();
        EXPECT_TRUE(ToolManagement::ButtLoaded);
        w.item("mnuFFTMask")->trigger();
        EXPECT_TRUE(ToolManagement::FFTMaskLoaded);
        // Tool windows and documents are removed while the main window still exists, before its
        // scope ends.
        mdiButt::unload();
        mdiFFTMask::unload();
        DocManagement::CloseAllDocs();
    }
    flushDeletes();
    mdiStat::unload();
    DocManagement::ResetForStartup();
    DisplayPanel::install(nullptr);
}

}  // namespace
