// A document window closed while its own display is running: the real
// display panel lets events run while it redraws its histogram. Run under the
// sanitizers, where any read of the freed document fails the test.
#include <QMdiSubWindow>
#include <QPointer>

#include "document/displaypanel.h"
#include "windowfixture.h"

namespace {

struct ClosingPanel : PanelValues {
    QPointer<QMdiSubWindow> closeMe;
    void UpdateViewHistogram(float NewBlack, float NewWhite) override {
        PanelValues::UpdateViewHistogram(NewBlack, NewWhite);
        if (closeMe) closeMe->close();
        QApplication::processEvents();
    }
};

}  // namespace

TEST_F(WindowTest, AWindowClosedWhileThePanelRedrawsEndsTheDisplay) {
    mdiDoc& d = doc(create(itImageFrame, 40, 30));
    d.CopyToFPDImage(planeOf(40, 30, [](int x, int y) { return float(x + 2 * y); }));
    d.DisplayImage(true, true, false, 0, 0);
    QApplication::processEvents();
    const int16_t slot = DocManagement::CurrentDoc;
    ASSERT_GT(slot, 0);

    ClosingPanel panel;
    panel.closeMe = d.Window();
    DisplayPanel::install(&panel);
    d.DisplayImage(true, false, false, 0, 0);
    DisplayPanel::uninstall(&panel);
    QApplication::processEvents();
    EXPECT_TRUE(DocManagement::DocSlots[slot].Free);
    EXPECT_TRUE(panel.closeMe.isNull());
}
