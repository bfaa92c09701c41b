// The pixel the pointer names on an image window, delivered as the window
// system delivers it: a move onto every screen pixel of a block of image
// pixels, at zooms 0.5, 1 and 2, at the display scale the program runs at;
// the scales 1.25, 1.5 and 2 run this program again with QT_SCALE_FACTOR.
#include <QMdiSubWindow>
#include <QProcess>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "document/picturebox.h"
#include "picturemouse.h"
#include "windowfixture.h"

namespace {

class PointerPixel : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        KOR::MonitorGamma = 1;
    }
    void TearDown() override {
        KOR::MonitorGamma = 1.8f;
        WindowTest::TearDown();
    }
};

// The pointer moved onto screen pixel device of window w: the window system
// reports screen pixels, which Qt turns into logical ones.
void pointerOnto(QWindow* w, QPoint device, qreal scale) {
    static int time = 0;
    const QPointF local(device.x() / scale, device.y() / scale);
    qt_handleMouseEvent(w, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, QEvent::MouseMove,
                        Qt::NoModifier, time += 1000);
}

int nearest(double v) { return int(std::nearbyint(v)); }

// The centre of screen pixel i along an axis, in logical pixels of the window.
// A centre on the line between two logical pixels (scales 1.25, 1.5) lies in
// the one Qt paints there, the first: the centre of that pixel's part of it.
double centreOf(int i, qreal scale) {
    const double c = (i + 0.5) / scale, line = std::round(c);
    return std::fabs(c - line) < 1e-9 ? line - 0.25 / scale : c;
}

TEST_F(PointerPixel, EachScreenPixelNamesThePixelDrawnThere) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area));
    QWindow* window = area->windowHandle();
    const qreal scale = window->devicePixelRatio();
    if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
        ASSERT_DOUBLE_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
    }
    for (const float zoom : {0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << ", zoom " << zoom);
        // A checker of 16 greys in 4 x 4 blocks: the grey on the screen names
        // the pixel drawn there among its neighbours.
        panel.CurrentZoom = zoom;
        mdiDoc& d = doc(create(itImageFrame, 2400, 1800));
        d.CopyToFPDImage(planeOf(2400, 1800, [](int x, int y) { return float(x % 4 + 4 * (y % 4)); }));
        d.DisplayImage(true, true, false, 0, 0);
        d.SetDisplayCenter(901, 603);  // scrolled away from the corner
        d.DisplayImage(false, false, false, 0, 0);
        d.Window()->raise();
        QApplication::processEvents();
        ASSERT_GT(d.StartOffsetX, 0);
        ASSERT_GT(d.StartOffsetY, 0);
        VBArray<uint8_t> view;
        d.CopyFromViewArray(view);
        const QPixmap grabbed = area->grab();  // in screen pixels
        ASSERT_DOUBLE_EQ(grabbed.devicePixelRatio(), scale);
        const QImage screen = grabbed.toImage();

        // Image pixels x0..x0+3, y0..y0+3 in the middle of the picture.
        PictureBox* pic = d.Picture();
        const QPoint origin = pic->mapTo(area, QPoint(0, 0));
        const int x0 = d.StartOffsetX + int(pic->width() / 2 / zoom), y0 = d.StartOffsetY + int(pic->height() / 2 / zoom);
        const auto firstScreenPixel = [&](int pixel, int offset, int o) {
            return int(std::floor((o + (pixel - offset) * zoom) * scale));
        };
        const int left = firstScreenPixel(x0, d.StartOffsetX, origin.x()),
                  right = firstScreenPixel(x0 + 4, d.StartOffsetX, origin.x());
        const int top = firstScreenPixel(y0, d.StartOffsetY, origin.y()),
                  bottom = firstScreenPixel(y0 + 4, d.StartOffsetY, origin.y());
        int wrong = 0, tried = 0;
        testing::Message firstWrong;
        for (int sy = top; sy < bottom; ++sy) {
            for (int sx = left; sx < right; ++sx) {
                pointerOnto(window, QPoint(sx, sy), scale);
                const int x = nearest(d.PixelX), y = nearest(d.PixelY);
                bool named = false;
                if (zoom >= 1) {
                    named = qRgb(view(x, y), view(x, y), view(x, y)) == screen.pixel(sx, sy);
                } else {
                    // Below full size the formula's pixel for the screen pixel's centre.
                    const double cx = centreOf(sx, scale) - origin.x(), cy = centreOf(sy, scale) - origin.y();
                    named = x == nearest(d.StartOffsetX + cx / zoom - 0.5) && y == nearest(d.StartOffsetY + cy / zoom - 0.5);
                }
                ++tried;
                if (!named && wrong++ < 6)
                    firstWrong << " screen (" << sx << "," << sy << ") named (" << x << "," << y << ");";
            }
        }
        EXPECT_GE(tried, int(16 * zoom * zoom * scale * scale));
        EXPECT_EQ(wrong, 0) << "of " << tried << ":" << firstWrong;
        DocManagement::CloseDoc(DocManagement::CurrentDoc);
    }
}

// The scene position keeps the fraction of a logical pixel; an event whose
// scene position is not the window's (one came at scale 2 in screen pixels,
// about 1064, 497 logical pixels away) is read from its position.
TEST_F(PointerPixel, AStrayScenePositionGivesWayToThePosition) {
    mdiDoc& d = doc(create(itImageFrame, 200, 150));
    d.DisplayImage(true, true, false, 0, 0);
    QApplication::processEvents();
    PictureBox* pic = d.Picture();
    const QMouseEvent e = eventAt(pic, QEvent::MouseMove, pictureAt(d, {37, 21}), Qt::NoButton, Qt::NoButton);
    const struct {
        const char* what;
        QPointF sceneShift;
        float x, y;
    } cases[] = {
        {"as delivered", {0, 0}, 37, 21},
        {"a quarter pixel on", {0.25, 0.75}, 37.25f, 21.75f},
        {"in screen pixels", {1064, 497}, 37, 21},
        {"stray across only", {-2, 0}, 37, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMouseEvent moved(QEvent::MouseMove, e.position(), e.scenePosition() + c.sceneShift, e.globalPosition(),
                          Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pic, &moved);
        EXPECT_EQ(d.PixelX, c.x);
        EXPECT_EQ(d.PixelY, c.y);
    }
}

// The table above at the other display scales, each in a program of its own.
TEST(PointerPixelScales, EachScreenPixelNamesThePixelDrawnThereAtEveryScale) {
    documentApp();
    for (const char* scale : {"1.25", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", scale);
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=PointerPixel.EachScreenPixelNamesThePixelDrawnThere"});
        ASSERT_TRUE(run.waitForFinished(300000));
        const QString out = QString::fromLocal8Bit(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}

}  // namespace
