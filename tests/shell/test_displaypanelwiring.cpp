// The display control panel inside the main window: it loads with the first
// image, the View menu's zoom items and the background drag reach it.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "brightness/pixelmath.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "document/openimagedocs.h"
#include "frameapp.h"
#include "shell/frmkor.h"
#include "smallfits.h"
#include "ui/scriptedui.h"
#include "ui_mdiview.h"

namespace {

class PanelWiring : public ::testing::Test {
protected:
    void SetUp() override { frameApp(); }
    void TearDown() override {
        DocManagement::ResetForStartup();
        flushDeletes();
    }
    // The main window shown, with small.fits open in it.
    void openSmall(frmKOR& w) {
        writeSmallFITS(dir.filePath("small.fits"));
        w.resize(1000, 700);
        w.show();
        FileIO::OpenImageAsDocument(dir.path(), "small.fits");
    }
    ScriptedUi ui;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PanelWiring, ZoomItemsDoNothingWithoutAnImage) {
    frmKOR w;
    for (const char* name : {"mnuZoomIn", "mnuZoomOut", "mnuActualPixels"}) {
        QAction* a = w.item(name);
        ASSERT_NE(a, nullptr);
        a->setEnabled(true);
        EXPECT_TRUE(a->isEnabled()) << name;  // the command is built
        a->trigger();
    }
    EXPECT_EQ(mdiView::ifLoaded(), nullptr);
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(PanelWiring, OpeningAGreyImageShowsThePanelAndTheViewItemsZoomIt) {
    frmKOR w;
    openSmall(w);
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    mdiView* panel = mdiView::ifLoaded();
    ASSERT_NE(panel, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(panel->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), w.mdiArea);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(sub->pos(), QPoint(0, 0));
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sub->close());  // it stays until the program ends
    EXPECT_EQ(panel->ui->cboCurrent->currentText(), "[1] small.fits");

    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Zoom, 1.0f);
    w.item("mnuZoomIn")->trigger();
    EXPECT_EQ(d.Zoom, 2.0f);
    w.item("mnuZoomOut")->trigger();
    w.item("mnuZoomOut")->trigger();
    EXPECT_EQ(d.Zoom, 0.5f);
    w.item("mnuActualPixels")->trigger();
    EXPECT_EQ(d.Zoom, 1.0f);

    // A Shift-drag to the left over the background spreads the levels about the median.
    panel->ui->txtBlack->setText("1");
    panel->ui->txtWhite->setText("5");
    panel->DisplayUserBlackWhiteGammaNegZoom();
    panel->ReferenceLevel = 3;
    w.MDIForm_MouseDown(1, 1, 3000, 600);
    w.MDIForm_MouseMove(1, 1, 0, 600);
    EXPECT_EQ(d.Black, 0.98f);
    EXPECT_EQ(d.White, 5.02f);
}

// A command whose result opens in a new window names that window after the
// window exists; the panel's list shows the name, not an empty entry.
TEST_F(PanelWiring, AResultWindowIsListedUnderItsCaption) {
    frmKOR w;
    openSmall(w);
    mdiView* panel = mdiView::ifLoaded();
    ASSERT_NE(panel, nullptr);
    const int16_t made = PixelMath::Apply(DocHandle::current(), PixelMath::Multiply, 0.5f);
    ASSERT_NE(made, 0);
    QComboBox* list = panel->ui->cboCurrent;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "[1] small.fits");
    EXPECT_EQ(list->itemText(1), "[2] Multiplied by 0.5: [1]");
    EXPECT_EQ(list->currentText(), "[2] Multiplied by 0.5: [1]");
    EXPECT_EQ(DocManagement::CurrentDoc, made);
}
