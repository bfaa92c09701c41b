// The main window's Statistics, Magnifying Glass and Copy Image to Clipboard
// items: on with a grey image, off with none, and what each one opens.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdidocinformation.h"
#include "document/mdimag.h"
#include "frameapp.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "ui/scriptedui.h"

namespace {

TEST(InspectionCommands, ItemsFollowTheImageAndOpenTheirWindows) {
    frameApp();
    ScriptedUi ui;
    PanelValues panel;
    DisplayPanel::install(&panel);
    DocManagement::ResetForStartup();
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    {
        frmKOR w;
        const char* items[] = {"mnuInfo", "mnuMag", "mnuCopyClip"};
        for (const char* name : items) EXPECT_FALSE(w.item(name)->isEnabled()) << name;
        DocManagement::CreateNewDocument(6, 4, 100, itImageFrame);
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        d.DisplayImage(true, false, false, 0, 0);
        for (const char* name : items) EXPECT_TRUE(w.item(name)->isEnabled()) << name;

        w.item("mnuInfo")->trigger();
        ASSERT_TRUE(mdiDocInformation::loaded());
        EXPECT_TRUE(frmMLog::get().logText().contains("Image Statistics for " + d.Caption() + ":"));
        EXPECT_FALSE(ui.isBusy());

        w.item("mnuMag")->trigger();
        EXPECT_TRUE(mdiMag::loaded());
        EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMag);

        w.item("mnuCopyClip")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(6, 4));

        mdiMag::unload();
        mdiDocInformation::unload();
        // A right press on the image brings the report back.
        d.picView_MouseDown(2, 0, 30, 30);
        EXPECT_TRUE(mdiDocInformation::loaded());
        mdiDocInformation::unload();
        DocManagement::CloseAllDocs();
        for (const char* name : items) EXPECT_FALSE(w.item(name)->isEnabled()) << name;
    }
    // The report went to the data log; later tests expect no log to save.
    frmMLog::unload();
    flushDeletes();
    DocManagement::ResetForStartup();
    DisplayPanel::install(nullptr);
}

}  // namespace
