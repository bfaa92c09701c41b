// The current image inside the real main window: it stays the image window
// the user last activated while tool windows, the status window and the
// FITS save window open and close around it, and what is on top, the display
// panel's list and the document commands agree.
#include <QMenu>
#include <QPushButton>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>

#include <map>

#include "calibration/characterize.h"
#include "calibration/mdicharacterize.h"
#include "fileio/mdifitssave.h"
#include "series/mdiblink.h"
#include "series/mdimultiblink.h"
#include "base/stringops.h"
#include "settings/settingsstore.h"
#include "settings/toolregistry.h"
#include "settings/windowplacement.h"
#include "settings/placement.h"
#include "base/mdistat.h"
#include "threeimages.h"
#include "userclick.h"

using CurrentImage = ThreeImages;

namespace {

// A real click on the close box of a child window's title bar: the pointer
// moves over the box first, as the window only takes a press on the control
// under the pointer.
void clickCloseBox(QMdiSubWindow* sub) {
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.subControls = QStyle::SC_All;
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = int(sub->windowState());
    const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height - border);
    const QPoint at =
        sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub).center();
    QTest::mouseMove(sub, at);
    QTest::mouseClick(sub, Qt::LeftButton, {}, at);
}

}  // namespace

TEST_F(CurrentImage, ClosingBlinkKeepsTheImageTheUserActivated) {
    // Close button, close box, and Close after blinking [1] with [3].
    for (int way = 0; way < 3; ++way) {
        activate(2);
        w.item("mnuBlink")->trigger();
        settle();
        auto* blink = w.mdiArea->findChild<mdiBlink*>();
        ASSERT_NE(blink, nullptr) << way;
        if (way == 2) {
            ASSERT_TRUE(userclick::Item(blink->cboSelIm_0, 0));
            ASSERT_TRUE(userclick::Item(blink->cboSelIm_1, 2));
            settle();
            ASSERT_TRUE(blink->cmdBlink->isEnabled());
            for (int step = 0; step < 2; ++step) {
                QTest::mouseClick(blink->cmdBlink, Qt::LeftButton);
                settle();
            }
            ASSERT_TRUE(blink->Session.BlinkImage.alive());
            EXPECT_EQ(blink->Session.BlinkImage.get()->Caption(), QStringLiteral("Blink ") + DocManagement::Docs(slots_[1]).Caption());
        }
        if (way == 1)
            clickCloseBox(qobject_cast<QMdiSubWindow*>(blink->parentWidget()));
        else
            QTest::mouseClick(blink->cmdClose, Qt::LeftButton);
        settle();
        ASSERT_EQ(w.mdiArea->findChild<mdiBlink*>(), nullptr) << way;
        EXPECT_EQ(int(w.mdiArea->subWindowList().size()), 4) << way;  // the panel and the three images
        expectCurrent(2, way == 0 ? "Close" : way == 1 ? "close box" : "Close after blinking");
        EXPECT_EQ(w.mdiArea->activeSubWindow(), windowOf(2)) << way;
    }
}

// Multi-Blink makes its display and pair documents hidden: opening it leaves
// the image the user activated current, on top, in the panel with its black
// and white, and with its menus; closing it too.
TEST_F(CurrentImage, MultiBlinkKeepsTheImageTheUserActivated) {
    activate(2);
    const QString black = mdiView::ifLoaded()->ui->txtBlack->text();
    const QString white = mdiView::ifLoaded()->ui->txtWhite->text();
    ASSERT_EQ(black, StringOps::SingleToText(DocManagement::Docs(slots_[2]).Black));
    w.item("mnuFileBlink")->trigger();
    settle();
    auto* blink = w.mdiArea->findChild<mdiMultiBlink*>();
    ASSERT_NE(blink, nullptr);
    expectCurrent(2, "Multi-Blink opened");
    // The panel offers the three images, none of the hidden documents.
    EXPECT_EQ(mdiView::ifLoaded()->ui->cboCurrent->count(), 3);
    EXPECT_EQ(mdiView::ifLoaded()->ui->txtBlack->text(), black);
    EXPECT_EQ(mdiView::ifLoaded()->ui->txtWhite->text(), white);
    EXPECT_TRUE(w.item("mnuImFITSSave")->isEnabled());
    clickCloseBox(qobject_cast<QMdiSubWindow*>(blink->parentWidget()));
    settle();
    ASSERT_EQ(w.mdiArea->findChild<mdiMultiBlink*>(), nullptr);
    expectCurrent(2, "Multi-Blink closed");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CurrentImage, ClosingAToolOrStatusWindowKeepsTheImageTheUserActivated) {
    activate(2);
    expectCurrent(2, "activation");
    for (const char* name : {"mnuInfo", "mnuHist", "mnuMag", "mnuCalSetup"}) {
        w.item(name)->trigger();
        settle();
        QMdiSubWindow* tool = activeTool();
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_EQ(DocManagement::CurrentDoc, slots_[2]) << name;
        tool->close();
        settle();
        expectCurrent(2, name);
        EXPECT_EQ(w.mdiArea->activeSubWindow(), windowOf(2)) << name;
    }
    {
        KOR::StatusSession status(QStringLiteral("Building master dark"), 10);
        settle();
        status.setProgress(5);
    }
    settle();
    expectCurrent(2, "status window");
    EXPECT_EQ(w.mdiArea->activeSubWindow(), windowOf(2));
}

TEST_F(CurrentImage, SaveAndCancelCloseTheWholeSaveWindowAndKeepTheImage) {
    activate(2);
    const int windows = int(w.mdiArea->subWindowList().size());
    for (int n = 0; n < 3; ++n) {
        ui.saves.push_back({dir.filePath(QStringLiteral("saved%1.fits").arg(n)), 1});
        w.item("mnuImFITSSave")->trigger();
        settle();
        auto* save = w.mdiArea->findChild<mdiFITSsave*>();
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(int(w.mdiArea->subWindowList().size()), windows + 1);
        save->findChild<QPushButton*>(n == 1 ? "cmdCancel" : "cmdSaveFile")->click();
        settle();
        EXPECT_EQ(w.mdiArea->findChild<mdiFITSsave*>(), nullptr);
        EXPECT_EQ(int(w.mdiArea->subWindowList().size()), windows) << "after save " << n;
        expectCurrent(2, "save window");
    }
    // The Window menu lists the image windows and nothing else.
    QMenu* windowMenu = w.item("mnuWindow")->menu();
    emit windowMenu->aboutToShow();
    int listed = 0;
    for (const QAction* a : windowMenu->actions())
        if (a->isCheckable()) ++listed;
    EXPECT_EQ(listed, windows);

    // A float save asks nothing.
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(CurrentImage, SavedPositionsAreWhereEachToolWindowWasMoved) {
    const char* items[] = {"mnuHist",       "mnuHistShape",        "mnuBrightnessScaling",    "mnuAddGaussianNoise",
                           "mnuNoise",      "mnuCustom",           "mnuContour",              "mnuUmask",
                           "mnuBlurTool",   "mnuTopo",             "mnuSmoothBackground",     "mnuRankProcess",
                           "mnuAdapt",      "mnuExtreme",          "mnuSharpenHighValues",    "mnuConstantSigmaScaling",
                           "mnuFFTB",       "mnuFFTAuto",          "mnuFixVenetianBlind"};
    std::map<QMdiSubWindow*, QPoint> moved;
    int k = 0;
    for (const char* name : items) {
        activate(2);
        QAction* a = w.item(name);
        ASSERT_NE(a, nullptr) << name;
        a->setEnabled(true);
        a->trigger();
        settle();
        QMdiSubWindow* tool = activeTool();
        ASSERT_NE(tool, nullptr) << name;
        ++k;
        const QPoint to(3 * k, 2 * k + 1);
        tool->move(to);
        moved[tool] = to;
    }
    w.item("mnuWinSave")->trigger();
    int checked = 0;
    for (const ToolManagement::WindowStem& s : ToolManagement::WindowStems()) {
        auto* tool = dynamic_cast<QWidget*>(ToolManagement::LoadedWindow(QLatin1String(s.window)));
        if (!tool || !s.saved) continue;
        auto it = moved.find(qobject_cast<QMdiSubWindow*>(KOR::OuterWindow(tool)));
        if (it == moved.end()) continue;
        ++checked;
        const QString stem = QLatin1String(s.stem);
        EXPECT_EQ(Settings::GetSetting("WinPos", stem + "Top", "?"), QString::number(it->second.y() * 15)) << s.window;
        EXPECT_EQ(Settings::GetSetting("WinPos", stem + "Left", "?"), QString::number(it->second.x() * 15)) << s.window;
    }
    EXPECT_EQ(checked, int(std::size(items)));
    ToolManagement::UnloadAllTools();
    settle();
}

// Generate Transfer and Linearity Data reads its frames into the staging
// record only: after a whole run, and after a run that stops at a missing
// file, the image the user worked on stays current, on top of the images and
// in the panel, and the Characterize window stays above the images.
TEST_F(CurrentImage, TheTransferRunKeepsTheImageTheUserActivated) {
    VBArray<float> frame(0, 24, 0, 24);
    for (int y = 0; y <= 24; ++y)
        for (int x = 0; x <= 24; ++x) frame(x, y) = float(1000 + 7 * ((x + y) % 2));
    for (const char* missing : {"", "FLAT01B.fits"}) {
        QTemporaryDir set;
        for (int i = 0; i < Characterize::LevelCount; ++i)
            for (const char* which : {"D", "A", "B"}) {
                const QString name = QLatin1String(Characterize::Levels[i].Root) + QLatin1String(which) + ".fits";
                if (name != QLatin1String(missing)) WritePlaneFITS(set.filePath(name), frame);
            }
        activate(2);
        w.item("mnuCharacterize")->trigger();
        settle();
        auto* tool = w.mdiArea->findChild<mdiCharacterize*>();
        ASSERT_NE(tool, nullptr);
        ui.calls.clear();
        ui.folders.push_back(set.path());
        // A window manager gives the main window back its activation after
        // the folder picker closes: that arrives while the run reads frames.
        QTimer::singleShot(0, &w, [this] {
            QApplication::setActiveWindow(nullptr);
            QApplication::setActiveWindow(&w);
        });
        QTest::mouseClick(tool->cmdXferCurve, Qt::LeftButton);
        settle();
        EXPECT_EQ(ui.messages().size(), *missing ? 1u : 0u) << missing;
        expectCurrent(2, missing);
        EXPECT_EQ(mdiView::ifLoaded()->ui->txtBlack->text(),
                  StringOps::SingleToText(DocManagement::Docs(slots_[2]).Black)) << missing;
        const auto order = w.mdiArea->subWindowList(QMdiArea::StackingOrder);
        EXPECT_GT(order.indexOf(qobject_cast<QMdiSubWindow*>(KOR::OuterWindow(tool))), order.indexOf(windowOf(2)))
            << missing;
        ToolManagement::UnloadAllTools();
        mdiCharacterize::unload();
        settle();
    }
}
