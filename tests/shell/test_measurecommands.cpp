// The Measure menu's tool windows: a command on a window that is already open
// makes it the active window again, so that the image clicks go to it.
#include <gtest/gtest.h>

#include <QAction>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "frameapp.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"

namespace {

using namespace ToolManagement;

TEST(MeasureCommands, ShowingAnOpenToolMakesItTheActiveToolAgain) {
    frameApp();
    ScriptedUi ui;
    PanelValues panel;
    DisplayPanel::install(&panel);
    DocManagement::ResetForStartup();
    ActiveTool = ttNone;
    {
        frmKOR w;
        w.show();
        DocManagement::CreateNewDocument(64, 48, 100, itImageFrame);
        DocManagement::Docs(DocManagement::CurrentDoc).DisplayImage(true, false, false, 0, 0);
        struct {
            const char* item;
            ToolType tool;
        } tools[] = {
            {"mnuSingleStar", ttSingleStarPhotometry}, {"mnuStarImageTool", ttStarImageTool},
            {"mnuSinglePhot", ttSingleImagePhotometry}, {"mnuPixelTool", ttPixelTool},
            {"mnuDistanceTool", ttDistTool},           {"mnuProfileTool", ttProfileTool},
            {"mnuHist", ttHistogram},
        };
        // First openings: each new window is the active tool.
        for (const auto& t : tools) {
            w.item(t.item)->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(ActiveTool, t.tool) << t.item << " opened";
        }
        // The same commands again, on open windows behind the last one.
        for (const auto& t : tools) {
            w.item(t.item)->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(ActiveTool, t.tool) << t.item << " shown again";
        }
        UnloadAllTools();
        DocManagement::CloseAllDocs();
    }
    frmMLog::unload();
    flushDeletes();
    DocManagement::ResetForStartup();
    DisplayPanel::install(nullptr);
}

}  // namespace
