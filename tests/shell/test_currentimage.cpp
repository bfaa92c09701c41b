// The current image inside the real main window: it stays the image window
// the user last activated while tool windows, the status window and the
// FITS save window open and close around it, and what is on top, the display
// panel's list and the document commands agree.
#include <QMenu>
#include <QPushButton>

#include <map>

#include "fileio/mdifitssave.h"
#include "settings/settingsstore.h"
#include "settings/toolregistry.h"
#include "settings/windowplacement.h"
#include "settings/placement.h"
#include "base/mdistat.h"
#include "threeimages.h"

using CurrentImage = ThreeImages;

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
