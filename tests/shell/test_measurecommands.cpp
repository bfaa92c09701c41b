// The Measure menu's tool windows: a command on a window that is already open
// makes it the active window again, so that the image clicks go to it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "frameapp.h"
#include "photometry/mdisingleimagephotometry.h"
#include "pixeltools/mdipixeltool.h"
#include "document/picturebox.h"
#include "base/childwindow.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "ui/scriptedui.h"

namespace {

using namespace ToolManagement;

// The main window with no document and no tool; a test installs a panel of
// its own when the main window's real panel is not what it looks at.
class MeasureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        frameApp();
        DocManagement::ResetForStartup();
        ActiveTool = ttNone;
    }
    void TearDown() override {
        UnloadAllTools();
        DocManagement::CloseAllDocs();
        frmMLog::unload();
        flushDeletes();
        DocManagement::ResetForStartup();
        DisplayPanel::install(nullptr);
    }
    ScriptedUi ui;
};

// A user's click on a widget of a window that is not the active one: the
// release is already queued when the press gives the widget the focus, which
// activates its window, and only then is the press delivered.
void pressWithReleaseQueued(QWidget* target, QPointF at) {
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
    target->setFocus(Qt::MouseFocusReason);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::processEvents();
}

TEST_F(MeasureCommands, ShowingAnOpenToolMakesItTheActiveToolAgain) {
    PanelValues panel;
    DisplayPanel::install(&panel);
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
}

// The single-image photometry window redraws the image when it becomes the
// active window; a click on one of its buttons while the image was active
// activates it and must still press the button.
TEST_F(MeasureCommands, TheFirstClickOnTheSingleImageWindowAfterTheImagePressesItsButton) {
    PanelValues panel;
    DisplayPanel::install(&panel);
    {
        frmKOR w;
        w.show();
        w.activateWindow();
        DocManagement::CreateNewDocument(64, 48, 100, itImageFrame);
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        d.DisplayImage(true, false, false, 0, 0);
        w.item("mnuSinglePhot")->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(ActiveTool, ttSingleImagePhotometry);
        mdiSingleImagePhotometry& sipt = *mdiSingleImagePhotometry::ifLoaded();
        KOR::ActivateChild(d.Window()->widget());
        QCoreApplication::processEvents();
        ASSERT_EQ(d.Window()->mdiArea()->activeSubWindow(), d.Window());
        auto* getMag = sipt.findChild<QPushButton*>(QStringLiteral("cmdGetMag"));
        ASSERT_NE(getMag, nullptr);
        pressWithReleaseQueued(getMag, QPointF(getMag->width() / 2.0, getMag->height() / 2.0));
        EXPECT_EQ(d.Window()->mdiArea()->activeSubWindow(), KOR::OuterWindow(&sipt));
        EXPECT_FALSE(getMag->isDown());
        // With no star picked the button's answer is the advisory.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, QStringLiteral("Select a variable star and at least one comparison star."));
        UnloadAllTools();
        DocManagement::CloseAllDocs();
    }
}

// The first click on an image window while a tool window is the active one:
// the press activates the image window with the release already queued, and
// the tool must still measure from that press. The main window's own display
// panel takes part: it refreshes when an image window becomes active.
TEST_F(MeasureCommands, TheFirstClickOnAnInactiveImageMeasuresFromItsOwnPress) {
    {
        frmKOR w;
        w.show();
        w.activateWindow();
        DocManagement::CreateNewDocument(64, 48, 100, itImageFrame);
        mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
        d.DisplayImage(true, false, false, 0, 0);
        w.item("mnuPixelTool")->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(ActiveTool, ttPixelTool);
        mdiPixelTool& tool = *mdiPixelTool::ifLoaded();
        ASSERT_NE(d.Window()->mdiArea()->activeSubWindow(), d.Window());

        PictureBox* pic = d.Picture();
        ASSERT_NE(pic, nullptr);
        // Image pixel (30, 20) wherever the window places the image.
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(30, 20, tx, ty);
        pressWithReleaseQueued(pic, QPointF(tx / 15, ty / 15));

        EXPECT_EQ(d.Window()->mdiArea()->activeSubWindow(), d.Window());
        // A click without a drag: the circle from the press pixel, 2 pixels wide.
        EXPECT_EQ(tool.Sample.Xc, int32_t(std::nearbyint(d.XPixelDown)));
        EXPECT_EQ(tool.Sample.Yc, int32_t(std::nearbyint(d.YPixelDown)));
        EXPECT_GT(d.XPixelDown, 10.0f);
        EXPECT_GT(d.YPixelDown, 10.0f);
        UnloadAllTools();
        DocManagement::CloseAllDocs();
    }
}

}  // namespace
