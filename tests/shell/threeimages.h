// Three FITS images open in the real main window, for the tests of the
// current image: which window is current, on top and listed in the panel.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
#include "planefits.h"
#include "settings/toolregistry.h"
#include "shell/frmkor.h"
#include "settings/frmmlog.h"
#include "ui/scriptedui.h"
#include "ui_mdiview.h"

class ThreeImages : public ::testing::Test {
protected:
    void SetUp() override {
        w.resize(1200, 800);
        w.show();
        for (int i = 1; i <= 3; ++i) {
            VBArray<float> p(0, 7, 0, 5);
            for (int y = 0; y <= 5; ++y)
                for (int x = 0; x <= 7; ++x) p(x, y) = float(100 * i + 8 * y + x);
            const QString name = QStringLiteral("image%1.fits").arg(i);
            WritePlaneFITS(dir.filePath(name), p);
            FileIO::OpenImageAsDocument(dir.path(), name);
            slots_[i] = DocManagement::CurrentDoc;
        }
        settle();
    }
    void TearDown() override {
        ToolManagement::UnloadAllTools();
        frmMLog::unload();  // the statistics went to the data log
        settle();
        DocManagement::ResetForStartup();
        flushDeletes();
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            flushDeletes();
        }
    }
    QMdiSubWindow* windowOf(int n) { return DocManagement::Docs(slots_[n]).Window(); }
    void activate(int n) {
        w.mdiArea->setActiveSubWindow(windowOf(n));
        settle();
    }
    // The active window that is no image window: the tool just opened.
    QMdiSubWindow* activeTool() {
        QMdiSubWindow* a = w.mdiArea->activeSubWindow();
        for (int n = 1; n <= 3; ++n)
            if (a == windowOf(n)) return nullptr;
        return a;
    }
    // The image windows from the top down.
    QMdiSubWindow* topImage() {
        const auto order = w.mdiArea->subWindowList(QMdiArea::StackingOrder);
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            for (int n = 1; n <= 3; ++n)
                if (*it == windowOf(n)) return *it;
        return nullptr;
    }
    void expectCurrent(int n, const char* after) {
        EXPECT_EQ(DocManagement::CurrentDoc, slots_[n]) << after;
        EXPECT_EQ(topImage(), windowOf(n)) << after;
        const QMdiSubWindow* a = w.mdiArea->activeSubWindow();
        EXPECT_TRUE(a == windowOf(n) || activeTool() != nullptr) << after;
        ASSERT_NE(mdiView::ifLoaded(), nullptr);
        // A save renames the image; its number stays.
        EXPECT_TRUE(mdiView::ifLoaded()->ui->cboCurrent->currentText().startsWith(QStringLiteral("[%1] ").arg(n)))
            << after;
    }

    KorApplication& app = frameApp();  // before any widget
    QTemporaryDir dir;
    ScriptedUi ui;
    frmKOR w;
    int16_t slots_[4] = {};
};

