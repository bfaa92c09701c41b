// The main window's brightness scaling, histogram shaping and histogram items
// and toolbar buttons: on with a grey image, and the windows they open.
#include <gtest/gtest.h>

#include <QAction>

#include "brightness/mdibrightnessscaling.h"
#include "brightness/mdihistogram.h"
#include "brightness/mdihistogramshaping.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"

namespace {

// Checks that the three menu items and two toolbar buttons are disabled with no image, enabled
// once a grey 16 x 8 image is created and displayed, and that each opens its window and makes its
// tool the active one.
TEST(BrightnessCommands, ItemsAndButtonsFollowTheImageAndOpenTheirWindows) {
    frameApp();
    ScriptedUi ui;
    PanelValues panel;
    DisplayPanel::install(&panel);
    // Clears documents left by earlier tests, so the actions start disabled.
    DocManagement::ResetForStartup();
    {
        frmKOR w;
        QAction* actions[] = {w.item("mnuBrightnessScaling"), w.item("mnuHistShape"), w.item("mnuHist"),
                              w.button("brightness"), w.button("histshape")};
        for (QAction* a : actions) EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        DocManagement::CreateNewDocument(16, 8, 100, itImageFrame);
        DocManagement::Docs(DocManagement::CurrentDoc).DisplayImage(true, false, false, 0, 0);
        for (QAction* a : actions) EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

        w.button("brightness")->trigger();
        EXPECT_TRUE(mdiBrightnessScaling::loaded());
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttBrightnessScaling);
        w.item("mnuHistShape")->trigger();
        EXPECT_TRUE(mdiHistogramShaping::loaded());
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttHistogramShaping);
        w.item("mnuHist")->trigger();
        EXPECT_TRUE(mdiHistogram::loaded());
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttHistogram);

        // Unloads the tool windows and closes the document while the main window still exists.
        mdiHistogram::unload();
        mdiHistogramShaping::unload();
        mdiBrightnessScaling::unload();
        DocManagement::CloseAllDocs();
    }
    // Runs the deferred deletes of the unloaded windows now that the main window is gone, then
    // resets the program state and removes the panel for later tests.
    flushDeletes();
    DocManagement::ResetForStartup();
    DisplayPanel::install(nullptr);
}

}  // namespace
