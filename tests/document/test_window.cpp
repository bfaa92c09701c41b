// Document windows in an MDI area (offscreen): created with the document,
// activation makes their document current, closing one ends its document.
#include <QMdiSubWindow>
#include <QScrollBar>

#include "document/displaypanel.h"
#include "document/mdidocwindow.h"
#include "windowfixture.h"

TEST_F(WindowTest, DocumentHasAWindowWithItsParts) {
    mdiDoc& d = doc(create());
    QMdiSubWindow* w = d.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);
    auto* inner = qobject_cast<mdiDocWindow*>(w->widget());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->document(), &d);
    EXPECT_NE(inner->findChild<QWidget*>("picView"), nullptr);
    EXPECT_TRUE(inner->findChild<QScrollBar*>("hsbScroll")->isHidden());
    EXPECT_TRUE(inner->findChild<QScrollBar*>("vsbScroll")->isHidden());
    d.SetCaption("[1] test");
    EXPECT_EQ(w->windowTitle(), "[1] test");
    EXPECT_EQ(w->pos(), QPoint(8, 8));  // 120 twips from the top and from the panel
}

TEST_F(WindowTest, ANewWindowStaysInSightWhenThePanelFillsTheAreaAcross) {
    struct WidePanel : PanelValues {
        int width = 0;
        int PanelWidth() override { return width; }
    } panel;
    DisplayPanel::install(&panel);
    panel.width = 200;
    EXPECT_EQ(doc(create()).Window()->pos(), QPoint(208, 8));
    // Tiled horizontally, the panel spans the whole area: right of it the
    // window could not be seen or reached.
    panel.width = area->viewport()->width();
    EXPECT_EQ(doc(create()).Window()->pos(), QPoint(8, 8));
    DisplayPanel::uninstall(&panel);
}

TEST_F(WindowTest, ActivatingAWindowMakesItsDocumentCurrent) {
    int16_t first = create(itImageFrame);
    create(itColor);
    EXPECT_EQ(DocManagement::CurrentDoc, 2);
    menus.clear();
    area->setActiveSubWindow(doc(first).Window());
    EXPECT_EQ(DocManagement::CurrentDoc, first);
    EXPECT_EQ(menus, std::vector<int32_t>{itImageFrame});
}

TEST_F(WindowTest, ClosingTheWindowEndsItsDocument) {
    create();
    int16_t s = create();
    doc(s).Window()->close();
    QApplication::processEvents();
    EXPECT_EQ(DocManagement::DocOrNull(s), nullptr);
    EXPECT_TRUE(DocManagement::DocSlots[size_t(s)].Free);
    EXPECT_EQ(DocManagement::CurrentDoc, 1);

    DocManagement::CloseDoc(1);  // a command closing it closes the window too
    QApplication::processEvents();
    EXPECT_FALSE(DocManagement::DocsExist);
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(WindowTest, CopyTakesTheSourceWindowSize) {
    int16_t src = create();
    doc(src).SetWindowSize(300, 200);
    int16_t dst = create();
    DocManagement::CopyDocument(src, dst);
    EXPECT_EQ(doc(dst).WindowWidth(), 300);
    EXPECT_EQ(doc(dst).WindowHeight(), 200);
}
