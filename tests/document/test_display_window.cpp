// Image windows on the offscreen platform: New Image, sizing, scrolling,
// resizing, drawing the chunk and the whole view, the saved window state.
#include <QMdiSubWindow>
#include <QScrollBar>

#include "document/mdidocwindow.h"
#include "document/picturebox.h"
#include "settings/startup.h"
#include "shell/frmnew.h"
#include "windowfixture.h"

namespace {

constexpr QRgb FillGrey = 0xFF202020;  // byte 32 where the chunk leaves the image

class DisplayWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        KOR::MonitorGamma = 1;
    }
    void TearDown() override {
        frmNew::unload();
        KOR::MonitorGamma = 1.8f;
        KOR::AutoSizeWhenZoomed = false;
        WindowTest::TearDown();
    }
    // A displayed grey document holding p.
    mdiDoc& shown(const VBArray<float>& p) {
        mdiDoc& d = doc(create(itImageFrame, int16_t(p.count(1)), int16_t(p.count(2))));
        d.CopyToFPDImage(p);
        d.DisplayImage(true, true, false, 0, 0);
        QApplication::processEvents();
        return d;
    }
    static mdiDocWindow* form(mdiDoc& d) { return qobject_cast<mdiDocWindow*>(d.Window()->widget()); }
    static QRgb at(mdiDoc& d, int x, int y) { return d.Picture()->picture().pixel(x, y); }
    static QRgb grey(int v) { return qRgb(v, v, v); }
    static uint8_t viewAt(mdiDoc& d, int x, int y) {
        VBArray<uint8_t> v;
        d.CopyFromViewArray(v);
        return v(x, y);
    }
};

// x + 2y over w x h, levels 0 .. w + 2h - 3 (auto min/max).
VBArray<float> gradient(int w, int h) { return planeOf(w, h, [](int x, int y) { return float(x + 2 * y); }); }

TEST_F(DisplayWindow, NewImageShowsAGreyWindow) {
    KOR::MonitorGamma = 1.8f;
    frmNew& n = frmNew::get();
    n.txtWidth->setText("512");
    n.txtHeight->setText("384");
    n.txtPV->setText("1000");
    n.cmdOK->click();
    QApplication::processEvents();
    EXPECT_FALSE(frmNew::loaded());
    ASSERT_EQ(DocManagement::CurrentDoc, 1);
    mdiDoc& d = doc(1);
    EXPECT_EQ(d.Caption(), "[1] New Image");
    EXPECT_EQ(DocManagement::DocSlots[1].Caption, "[1] New Image");
    EXPECT_TRUE(d.PreviouslyDisplayed);
    EXPECT_FLOAT_EQ(d.Black, 999);  // a flat image widened by a thousandth of its mean
    EXPECT_FLOAT_EQ(d.White, 1001);
    // The window holds the image: no bars, the picture the image's size, all one grey.
    EXPECT_TRUE(form(d)->hsbScroll->isHidden());
    EXPECT_EQ(d.Picture()->size(), QSize(512, 384));
    EXPECT_EQ(d.ChunkWidth, 512);
    EXPECT_EQ(at(d, 0, 0), grey(173));  // halfway at exponent 1 / 1.8
    EXPECT_EQ(at(d, 511, 383), grey(173));
}

TEST_F(DisplayWindow, SmallImageIsDrawnPixelForPixel) {
    // Wide enough for the window's title bar, so the picture is the image.
    mdiDoc& d = shown(gradient(200, 30));
    EXPECT_EQ(d.Picture()->size(), QSize(200, 30));
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 29}, {17, 11}, {199, 29}})
        EXPECT_EQ(at(d, x, y), grey(viewAt(d, x, y))) << x << "," << y;
    EXPECT_EQ(at(d, 0, 0), grey(0));
    EXPECT_EQ(at(d, 199, 29), grey(255));
}

// An image narrower than the title bar needs: the window keeps the caption's
// start and the buttons within reach, and shows the image at its zoom in the
// middle of the fill grey.
TEST_F(DisplayWindow, ANarrowImageGetsAWindowWideEnoughForItsTitleBar) {
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        panel.CurrentZoom = zoom;
        mdiDoc& d = shown(gradient(21, 20));
        QMdiSubWindow* sub = d.Window();
        const int least = sub->minimumSizeHint().width();
        ASSERT_GT(least, int(21 * zoom) + sub->width() - form(d)->width());
        EXPECT_EQ(sub->width(), least);
        EXPECT_EQ(d.Picture()->size(), QSize(form(d)->width(), int(20 * zoom)));
        EXPECT_TRUE(form(d)->hsbScroll->isHidden());
        EXPECT_EQ(d.ChunkWidth, int(std::nearbyint(form(d)->width() / zoom)));
        EXPECT_EQ(d.ChunkHeight, 20);
        EXPECT_EQ(d.CenterX, 10);
        const int x0 = int(-d.StartOffsetX * zoom);  // image column 0 on the screen
        EXPECT_EQ(at(d, 0, 0), FillGrey);
        EXPECT_EQ(at(d, x0, 0), grey(0));
        EXPECT_EQ(at(d, x0 + int(20 * zoom), int(19 * zoom)), grey(255));
        EXPECT_EQ(at(d, d.Picture()->width() - 1, 0), FillGrey);
    }
}

TEST_F(DisplayWindow, LargeImageScrollsWithoutTouchingTheLevels) {
    mdiDoc& d = shown(gradient(2000, 1500));
    mdiDocWindow* f = form(d);
    ASSERT_FALSE(f->hsbScroll->isHidden());
    EXPECT_FALSE(f->vsbScroll->isHidden());
    EXPECT_FALSE(f->filler->isHidden());
    EXPECT_EQ(f->hsbScroll->maximum(), 1999);
    EXPECT_EQ(f->vsbScroll->maximum(), 1499);
    EXPECT_EQ(f->hsbScroll->value(), 1000);  // 999.5 up
    EXPECT_EQ(f->hsbScroll->pageStep(), int(std::nearbyint(d.ChunkWidth / 6.0 + 1)));
    // The picture covers the client area; the bars lie over its edges.
    EXPECT_EQ(d.Picture()->size(), f->size());
    EXPECT_EQ(f->vsbScroll->geometry().right(), f->width() - 1);
    EXPECT_EQ(f->hsbScroll->geometry().bottom(), f->height() - 1);
    EXPECT_EQ(d.ChunkWidth, int(std::nearbyint(double(f->width()) / 2000 * 2000)));

    const float black = d.Black, white = d.White;
    f->hsbScroll->setValue(10);  // the chunk now starts left of the image
    EXPECT_EQ(d.CenterX, 10);
    EXPECT_EQ(d.StartOffsetX, int16_t(std::nearbyint(10 - d.ChunkWidth / 2.0)));
    EXPECT_EQ(at(d, 0, 0), FillGrey);
    const int x0 = -d.StartOffsetX;  // image column 0 on the screen
    EXPECT_EQ(at(d, x0, 0), grey(viewAt(d, 0, d.StartOffsetY)));
    EXPECT_EQ(d.Black, black);
    EXPECT_EQ(d.White, white);
    f->vsbScroll->setValue(1499);
    EXPECT_EQ(d.CenterY, 1499);
    EXPECT_EQ(at(d, x0, d.Picture()->height() - 1), FillGrey);  // below the last row
}

TEST_F(DisplayWindow, ResizingRefitsTheChunkAndSavesTheWindowState) {
    mdiDoc& d = shown(gradient(64, 48));
    QMdiSubWindow* sub = d.Window();
    mdiDocWindow* f = form(d);
    const QSize fitted = sub->size();
    const QSize border = fitted - f->size();

    sub->resize(border + QSize(128, 96));  // enlarged beyond the image
    QApplication::processEvents();
    EXPECT_TRUE(f->hsbScroll->isHidden());
    EXPECT_EQ(d.ChunkWidth, 128);
    EXPECT_EQ(d.ChunkHeight, 96);
    EXPECT_EQ(d.StartOffsetX, -32);
    EXPECT_EQ(at(d, 0, 0), FillGrey);                    // the margin shows the fill grey
    EXPECT_EQ(at(d, 32, 24), grey(viewAt(d, 0, 0)));    // image pixel (0, 0)
    EXPECT_EQ(at(d, 127, 95), FillGrey);

    d.SetDisplayCenter(20, 15);
    sub->resize(border + QSize(32, 24));  // shrunk below it: bars, the centre stays
    QApplication::processEvents();
    EXPECT_FALSE(f->hsbScroll->isHidden());
    EXPECT_EQ(d.CenterX, 20);
    EXPECT_EQ(f->hsbScroll->value(), 20);
    EXPECT_EQ(f->vsbScroll->value(), 15);
    EXPECT_EQ(d.ChunkWidth, 32);

    // The resize kept the window state; putting it back restores size and bars.
    sub->resize(border + QSize(200, 150));
    QApplication::processEvents();
    EXPECT_TRUE(f->hsbScroll->isHidden());
    d.Display_SizeDisplay();
    d.RestoreFormState();
    EXPECT_EQ(sub->size(), border + QSize(200, 150));
}

TEST_F(DisplayWindow, ResizesBeforeTheFirstDisplayOrWhileMaximisedChangeNothing) {
    mdiDoc& d = doc(create(itImageFrame, 64, 48));
    d.Window()->resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(d.ChunkWidth, 0);  // never sized yet

    d.DisplayImage(true, true, false, 0, 0);
    const int16_t chunk = d.ChunkWidth;
    d.Window()->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(d.ChunkWidth, chunk);
    d.Window()->showNormal();
}

TEST_F(DisplayWindow, ZoomAndAspectRatioScaleTheDrawing) {
    panel.CurrentZoom = 2;
    mdiDoc& d = shown(gradient(100, 10));
    EXPECT_EQ(d.Picture()->size(), QSize(200, 20));
    EXPECT_EQ(at(d, 7, 5), grey(viewAt(d, 3, 2)));

    panel.CurrentZoom = 1;
    mdiDoc& e = doc(create(itImageFrame, 200, 10));
    e.CopyToFPDImage(gradient(200, 10));
    e.PixelWidth = 9;
    e.PixelHeight = 7.5f;
    e.DisplayImage(true, true, false, 0, 0);
    EXPECT_FLOAT_EQ(e.AspectRatio, 1.2f);
    EXPECT_EQ(e.Picture()->size(), QSize(240, 10));  // 1.2 times wider, height unchanged
}

TEST_F(DisplayWindow, ColourBelowFullSizeIsReducedByWholeSteps) {
    panel.CurrentZoom = 0.3f;
    mdiDoc& d = doc(create(itColor, 700, 30));
    d.CopyToFPDImage(planeOf(700, 30, [](int x, int y) { return float(x * 30 + y); }));
    d.CopyToSatImage(planeOf(700, 30, [](int, int) { return 0.0f; }));
    d.DisplayImage(true, true, false, 0, 0);
    QApplication::processEvents();
    EXPECT_EQ(d.Picture()->size(), QSize(210, 9));
    VBArray<uint8_t> r, g, b;
    d.CopyFromRGBArrays(r, g, b);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 3}, {8, 8}})
        EXPECT_EQ(at(d, x, y), grey(r(3 * x, 3 * y))) << x << "," << y;  // steps of 3 (1 / 0.3)
}

TEST_F(DisplayWindow, FitToScreenChoosesTheZoomAndDraws) {
    mdiDoc& d = shown(gradient(10, 10));
    panel.calls.clear();
    d.Display_SizeToFullScreen();
    EXPECT_FLOAT_EQ(d.Zoom, 16);
    EXPECT_EQ(panel.calls, std::vector<QString>{"UpdateView"});
    EXPECT_EQ(d.Picture()->size(), QSize(160, 160));
    EXPECT_EQ(at(d, 159, 159), grey(255));
    EXPECT_EQ(at(d, 16 * 3 + 5, 16 * 2 + 5), grey(viewAt(d, 3, 2)));
}

TEST_F(DisplayWindow, PaintCCDImageDrawsTheWholeViewFromTheCorner) {
    mdiDoc& d = shown(gradient(2000, 1500));
    d.PaintCCDImage();
    EXPECT_EQ(at(d, 0, 0), grey(viewAt(d, 0, 0)));
    EXPECT_EQ(at(d, 100, 50), grey(viewAt(d, 100, 50)));
}

}  // namespace
