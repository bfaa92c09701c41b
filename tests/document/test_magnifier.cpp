// The magnifier: region size and centre, the mapping it shares with the
// document's display, the stretched drawing and the reticle.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "document/mdimag.h"
#include "document/picturebox.h"
#include "document/reticleline.h"
#include "inspectionfixture.h"

namespace {

class MagTest : public InspectionTest {
protected:
    void SetUp() override {
        InspectionTest::SetUp();
        savedMonitor = KOR::MonitorGamma;
    }
    void TearDown() override {
        mdiMag::unload();
        KOR::MonitorGamma = savedMonitor;
        InspectionTest::TearDown();
    }
    // A grey document w x h with pixel values f, displayed.
    template <typename F>
    mdiDoc& shown(int16_t w, int16_t h, F f, int32_t type = itImageFrame) {
        mdiDoc& d = doc(create(type, w, h));
        d.CopyToFPDImage(planeOf(w, h, f));
        d.DisplayImage(true, false, false, 0, 0);
        return d;
    }
    float savedMonitor = 0;
};

TEST_F(MagTest, LoadMakesItTheActiveToolAndCloseClearsIt) {
    mdiDoc& d = shown(8, 8, [](int, int) { return 0.0f; });
    d.PixelX = 5;
    d.PixelY = 6;
    mdiMag& m = mdiMag::showForm();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMag);
    EXPECT_TRUE(ToolManagement::MagLoaded);
    EXPECT_EQ(d.PixelX, 0);
    EXPECT_EQ(d.PixelY, 0);
    EXPECT_EQ(m.cboMag->currentText(), "200%");
    EXPECT_EQ(m.PicWidth, 333);
    EXPECT_EQ(m.PicHeight, 333);
    EXPECT_FALSE(m.chkReticle->isChecked());
    m.cmdClose_Click();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_FALSE(ToolManagement::MagLoaded);
}

TEST_F(MagTest, RegionAroundTheCursorWithZerosOutside) {
    mdiDoc& d = shown(400, 300, [](int x, int y) { return float(x + 1000 * y); });
    mdiMag& m = mdiMag::showForm();
    d.PixelX = 200.4f;
    d.PixelY = 100;
    d.PixelVal = 100200;
    m.DrawRegion();
    EXPECT_EQ(m.RegionWidth, 168);  // nearest(333 / 2 + 1), the half to even
    EXPECT_EQ(m.RegionHeight, 168);
    EXPECT_EQ(m.cenX, 200);
    EXPECT_EQ(m.Region(0, 0), float(116 + 1000 * 16));
    EXPECT_EQ(m.Region(84, 84), float(200 + 1000 * 100));  // the centre pixel at region width \ 2
    EXPECT_EQ(m.lblLoc->text(), "X:  200,  Y:  100");
    EXPECT_EQ(m.lblPV->text(), "PV: 100200.0");
    EXPECT_EQ(m.lblRed->text(), "");

    // Near the top-left corner the offsets are negative and read 0.
    d.PixelX = 3;
    d.PixelY = 2;
    m.DrawRegion();
    EXPECT_EQ(m.Region(0, 0), 0.0f);
    EXPECT_EQ(m.Region(80, 81), 0.0f);
    EXPECT_EQ(m.Region(81, 82), 0.0f);   // image (0, 0) holds 0 as well
    EXPECT_EQ(m.Region(82, 83), 1001.0f);  // image (1, 1)
    EXPECT_EQ(m.View(0, 0), 0);  // black: Black is 0
}

TEST_F(MagTest, ClickRoundsAndMagnificationChangeTakesTheWholePart) {
    mdiDoc& d = shown(64, 64, [](int x, int) { return float(x); });
    mdiMag& m = mdiMag::showForm();
    d.PixelX = 10.6f;
    d.PixelY = 20.5f;
    m.DrawRegion();
    EXPECT_EQ(m.cenX, 11);
    EXPECT_EQ(m.cenY, 20);  // halves to even
    m.cboMag->setCurrentIndex(1);
    EXPECT_EQ(m.MagFactor, 4);
    EXPECT_EQ(m.cenX, 10);
    EXPECT_EQ(m.RegionWidth, 84);  // nearest(333 / 4 + 1)
    const int16_t factors[] = {2, 4, 8, 16};
    for (int i = 0; i < 4; ++i) {
        m.cboMag->setCurrentIndex(i);
        EXPECT_EQ(m.MagFactor, factors[i]);
    }
}

// The magnifier's bytes are the document's own display bytes at the same
// pixels, whichever mapping the gamma product selects, negative included.
TEST_F(MagTest, MapsLikeTheDocumentsDisplay) {
    struct Case {
        float monitor;
        double gamma;
        bool negative;
    };
    const Case cases[] = {{1.0f, 1.0, false}, {1.8f, 1.0, false}, {1.0f, 0.5, false}, {1.0f, 1.0, true},
                          {2.2f, 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.monitor << " " << c.gamma << " " << c.negative);
        DocManagement::ResetForStartup();
        KOR::MonitorGamma = c.monitor;
        panel.CurrentGamma = float(c.gamma);
        panel.CurrentNegative = c.negative;
        mdiDoc& d = shown(40, 30, [](int x, int y) { return float(37 * x + 11 * y); });
        VBArray<uint8_t> view;
        d.CopyFromViewArray(view);
        mdiMag& m = mdiMag::showForm();
        d.PixelX = 20;
        d.PixelY = 15;
        m.DrawRegion();
        const int x0 = 20 - m.RegionWidth / 2, y0 = 15 - m.RegionHeight / 2;
        for (int y = 0; y < 30; y += 7)
            for (int x = 0; x < 40; x += 3) ASSERT_EQ(m.View(x - x0, y - y0), view(x, y)) << x << "," << y;
        // Outside the image: the value 0, black, or white on a negative.
        EXPECT_EQ(m.View(0, 0), c.negative ? 255 : 0);
        mdiMag::unload();
    }
}

TEST_F(MagTest, ColourDocumentShowsItsPlanesAndValues) {
    mdiDoc& d = doc(create(itColor, 8, 8));
    d.CopyToFPDImage(planeOf(8, 8, [](int x, int) { return float(10 * x); }));
    d.CopyToHueImage(planeOf(8, 8, [](int, int) { return 120.0f; }));
    d.CopyToSatImage(planeOf(8, 8, [](int, int) { return 1.0f; }));
    d.DisplayImage(true, false, false, 0, 0);
    VBArray<uint8_t> r, g, b;
    d.CopyFromRGBArrays(r, g, b);
    mdiMag& m = mdiMag::showForm();
    d.PixelX = 4;
    d.PixelY = 4;
    d.RedVal = 1;
    d.GrnVal = 70;
    d.BluVal = 2.5f;
    m.DrawRegion();
    EXPECT_EQ(m.lblRed->text(), "R: 1.0");
    EXPECT_EQ(m.lblGreen->text(), "G: 70.0");
    EXPECT_EQ(m.lblBlue->text(), "B: 2.5");
    const int x0 = 4 - m.RegionWidth / 2, y0 = 4 - m.RegionHeight / 2;
    EXPECT_GT(g(6, 3), 0);
    EXPECT_EQ(m.GrnView(6 - x0, 3 - y0), g(6, 3));
    EXPECT_EQ(m.RedView(6 - x0, 3 - y0), r(6, 3));
    EXPECT_EQ(m.BluView(6 - x0, 3 - y0), b(6, 3));
}

// Aspect ratio 2: half as many columns, each image pixel 4 screen pixels
// wide and 2 high at 200%, the vertical reticle in the widened centre cell.
TEST_F(MagTest, AspectRatioWidensThePixelsAndTheReticleFollows) {
    mdiDoc& d = shown(200, 200, [](int x, int y) { return float((x % 2) * 200 + (y % 2) * 50); });
    d.AspectRatio = 2;
    mdiMag& m = mdiMag::showForm();
    d.PixelX = 100;
    d.PixelY = 100;
    m.DrawRegion();
    EXPECT_EQ(m.RegionWidth, 84);  // nearest(333 / 4 + 1)
    EXPECT_EQ(m.RegionHeight, 168);
    const QImage pic = m.picMag->picture();
    ASSERT_EQ(pic.size(), QSize(333, 333));
    const QRgb cell = pic.pixel(0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pic.pixel(x, y), cell) << x << "," << y;
    EXPECT_NE(pic.pixel(4, 0), cell);
    EXPECT_NE(pic.pixel(0, 2), cell);
    EXPECT_EQ(qRed(cell), m.View(0, 0));

    // Ticking places the lines where the drawing puts them; unticking hides them.
    m.chkReticle->setChecked(true);
    m.chkReticle_Click();
    EXPECT_TRUE(m.lineX->isVisible());
    EXPECT_EQ(m.LineY->x(), 170);  // (42 x 2) x 15 x 2 + 60 \ 2 = 2550 twips
    EXPECT_EQ(m.lineX->y(), 169);  // (84 x 2) x 15 + 30 \ 2 = 2535 twips
    m.chkReticle->setChecked(false);
    m.chkReticle_Click();
    EXPECT_FALSE(m.lineX->isVisible());
    EXPECT_FALSE(m.LineY->isVisible());

    d.AspectRatio = 0.5f;
    m.DrawRegion();
    EXPECT_EQ(m.RegionWidth, 168);
    EXPECT_EQ(m.RegionHeight, 84);  // nearest(333 x 0.5 / 2 + 1)
    EXPECT_EQ(m.lineX->y(), 170);
    EXPECT_EQ(m.LineY->x(), 169);
}

TEST_F(MagTest, MouseEntryDrawsOnlyWhileOpen) {
    mdiDoc& d = shown(16, 16, [](int, int) { return 5.0f; });
    mdiMag::MouseEntry();
    EXPECT_FALSE(mdiMag::loaded());
    mdiMag& m = mdiMag::showForm();
    d.PixelX = 7;
    mdiMag::MouseEntry();
    EXPECT_EQ(m.cenX, 7);
}

TEST_F(MagTest, LeftPressesOnAnImageRedrawWhileOpenAndNotAfterClose) {
    mdiDoc& d = shown(64, 64, [](int x, int) { return float(x); });
    mdiMag& m = mdiMag::showForm();
    float X = 0, Y = 0;
    d.XYPixelsToXYTwips(20, 30, X, Y);
    d.picView_MouseDown(1, 0, X, Y);
    EXPECT_EQ(m.cenX, 20);
    EXPECT_EQ(m.cenY, 30);
    d.XYPixelsToXYTwips(25, 30, X, Y);
    d.picView_MouseMove(1, 0, X, Y);
    EXPECT_EQ(m.cenX, 25);
    m.cmdClose_Click();
    d.picView_MouseDown(1, 0, X, Y);  // no entry left behind
    EXPECT_FALSE(mdiMag::loaded());
}

}  // namespace
