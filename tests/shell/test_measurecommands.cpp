// The Measure menu's tool windows: a command on a window that is already open
// makes it the active window again, so that the image clicks go to it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <cmath>
#include <functional>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "frameapp.h"
#include "multiscale/mdideconvolution.h"
#include "photometry/mdisingleimagephotometry.h"
#include "shell/frmnew.h"
#include "userclick.h"
#include "pixeltools/mdipixeltool.h"
#include "document/picturebox.h"
#include "base/childwindow.h"
#include "settings/frmmlog.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "picturemouse.h"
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
        // Image pixel (30, 20) wherever the window places the image: the
        // screen pixel under its centre.
        float tx = 0, ty = 0;
        d.XYPixelsToXYTwips(30, 20, tx, ty);
        pressWithReleaseQueued(pic, QPointF(std::floor(tx / 15), std::floor(ty / 15)));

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

// The tools that read the press or release point of the current image, opened
// from the menus on one image: an image brought to the front (its window
// activated, or File > New > Blank Image) takes the tool's mouse mode, and the
// tool measures where the click on it was made, not at (0, 0).
TEST_F(MeasureCommands, ToolsThatReadTheClickFollowTheImageBroughtToTheFront) {
    PanelValues panel;
    DisplayPanel::install(&panel);
    // Sky 100 and one star (sigma 1.6, peak 3000) at (cx, cy).
    auto starPlane = [](int cx, int cy) {
        VBArray<float> p(0, 79, 0, 59);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 80; ++x)
                p(x, y) = float(100 + 3000 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2 * 1.6 * 1.6)));
        return p;
    };
    const struct {
        const char* item;
        ToolType tool;
        int32_t mode;
        QPointF from, to;
        std::function<void()> prepare;
    } tools[] = {
        {"mnuSingleStar", ttSingleStarPhotometry, cgCrossPointer, {50, 30}, {50, 30}, {}},
        {"mnuStarImageTool", ttStarImageTool, cgCrossPointer, {50, 30}, {50, 30}, {}},
        {"mnuSinglePhot", ttSingleImagePhotometry, cgCrossPointer, {50, 30}, {50, 30}, {}},
        {"mnuProfileTool", ttProfileTool, cgLine, {50, 30}, {60, 34}, {}},
        {"mnuDeconvolution", ttDeconvolution, cgCrossPointer, {50, 30}, {50, 30},
         [] { mdiDeconvolution::ifLoaded()->opbPSFMethod[1]->setChecked(true); }},
    };
    for (const auto& t : tools) {
        frmKOR w;
        w.show();
        w.activateWindow();
        auto image = [&](int cx, int cy) {
            DocManagement::CreateNewDocument(80, 60, 0, itImageFrame);
            mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
            d.CopyToFPDImage(starPlane(cx, cy));
            d.DisplayImage(true, true, false, 0, 0);
            QCoreApplication::processEvents();
            return DocManagement::CurrentDoc;
        };
        const int16_t second = image(50, 30);
        const int16_t first = image(20, 20);
        w.item(t.item)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(ActiveTool, t.tool) << t.item;
        if (t.prepare) t.prepare();
        ASSERT_EQ(DocManagement::CurrentDoc, first);

        KOR::ActivateChild(DocManagement::Docs(second).Window()->widget());
        QCoreApplication::processEvents();
        ASSERT_EQ(DocManagement::CurrentDoc, second) << t.item;
        mdiDoc& d = DocManagement::Docs(second);
        EXPECT_EQ(d.CurrentGlyph, t.mode) << t.item;
        dragOnPicture(d, t.from, t.to);
        EXPECT_EQ(d.XPixelUp, float(t.to.x())) << t.item;
        EXPECT_EQ(d.YPixelUp, float(t.to.y())) << t.item;
        // The tool's first mark: its circle on the star, or the profile's line.
        const GlyphEntry* mark = nullptr;
        for (const GlyphEntry& g : d.Glyphs())
            if (g.InUse && g.Tool == t.tool) {
                mark = &g;
                break;
            }
        ASSERT_NE(mark, nullptr) << t.item;
        EXPECT_NEAR(mark->X1, t.from.x(), 0.05) << t.item;
        EXPECT_NEAR(mark->Y1, t.from.y(), 0.05) << t.item;
        EXPECT_TRUE(ui.messages().empty()) << t.item << ": " << ui.messages()[0].text.toStdString();

        // A new blank image made from the menus takes the mode too.
        w.item("mnuNewImages")->trigger();
        QCoreApplication::processEvents();
        ASSERT_NE(frmNew::ifLoaded(), nullptr);
        ASSERT_TRUE(userclick::On(frmNew::ifLoaded()->cmdOK));
        QCoreApplication::processEvents();
        ASSERT_NE(DocManagement::CurrentDoc, second);
        EXPECT_EQ(ActiveTool, t.tool) << t.item;
        EXPECT_EQ(DocManagement::Docs(DocManagement::CurrentDoc).CurrentGlyph, t.mode) << t.item << " new image";

        UnloadAllTools();
        DocManagement::CloseAllDocs();
        flushDeletes();
        ui.calls.clear();
    }
}

}  // namespace
