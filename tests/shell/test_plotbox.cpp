// The plot widget: user coordinates, the record of what was drawn, and the
// picture kept across a resize.
#include <gtest/gtest.h>

#include <cmath>

#include "frameapp.h"
#include "base/plotbox.h"

namespace {

// Scale takes the user coordinates of the top-left corner and then of the bottom-right one. Here y
// falls from 3 at the top to -0.3 at the bottom, so a larger y lies higher on screen.
TEST(PlotBox, UserCoordinatesMapBothWaysWithEitherAxisDirection) {
    frameApp();
    PlotBox p;
    p.resize(101, 201);
    // x from -15 to 1015, y growing upwards (top 3, bottom -0.3).
    p.Scale(-15, 3, 1015, -0.3);
    const QPointF a = p.toPixel(-15, 3), b = p.toPixel(1015, -0.3), c = p.toPixel(500, 1.35);
    EXPECT_DOUBLE_EQ(a.x(), 0);
    EXPECT_DOUBLE_EQ(a.y(), 0);
    EXPECT_DOUBLE_EQ(b.x(), 101);
    EXPECT_DOUBLE_EQ(b.y(), 201);
    // Worked numbers: x 500 lies (500 + 15)/1030 = 0.5 of the way across, and 0.5 × 101 = 50.5. y
    // 1.35 lies (3 − 1.35)/3.3 = 0.5 of the way down, giving 100.5. The far corner maps onto the
    // width and height themselves, not one less.
    EXPECT_NEAR(c.x(), 50.5, 1e-9);
    EXPECT_NEAR(c.y(), 100.5, 1e-9);
    // toUser inverts the same mapping, so the centre pixel gives back the user point.
    const QPointF u = p.toUser(QPointF(50.5, 100.5));
    EXPECT_NEAR(u.x(), 500, 1e-9);
    EXPECT_NEAR(u.y(), 1.35, 1e-9);
}

TEST(PlotBox, DrawsIntoThePictureKeepsARecordAndClears) {
    frameApp();
    PlotBox p;
    p.resize(100, 100);
    p.Scale(0, 0, 100, 100);
    p.Cls();
    p.DrawWidth = 2;
    p.Line(10, 0, 10, 99, PlotBox::RGB(255, 255, 0));
    p.DrawWidth = 1;
    p.PSet(50, 50, PlotBox::RGB(0, 0, 255));
    ASSERT_EQ(p.marks().size(), 2u);
    EXPECT_FALSE(p.marks()[0].point);
    EXPECT_EQ(p.marks()[0].Width, 2);
    // RGB packs red into the lowest byte, so yellow (255, 255, 0) is stored as 0x00FFFF.
    EXPECT_EQ(p.marks()[0].Color, 0x00FFFF);
    EXPECT_TRUE(p.marks()[1].point);
    // With Scale(0, 0, 100, 100) one user unit is one pixel, so the two-pixel line at x 10 covers
    // (10, 60).
    EXPECT_EQ(p.picture().pixelColor(10, 60), QColor(255, 255, 0));
    EXPECT_EQ(p.picture().pixelColor(50, 50), QColor(0, 0, 255));
    // Untouched pixels keep the white that Cls painted.
    EXPECT_EQ(p.picture().pixelColor(80, 20), QColor(255, 255, 255));

    // A resize redraws the record at the new size.
    p.resize(200, 200);
    ASSERT_EQ(p.picture().size(), QSize(200, 200));
    // On the doubled widget the line's user point (10, 75) lands at pixel (20, 150), and the
    // point's (50, 50) at (100, 100).
    EXPECT_EQ(p.picture().pixelColor(20, 150), QColor(255, 255, 0));
    EXPECT_EQ(p.picture().pixelColor(100, 100), QColor(0, 0, 255));

    p.BackColor = PlotBox::RGB(0, 0, 0);
    p.Cls();
    // Cls empties the record, so a later resize draws nothing back, and it fills the picture with
    // the current BackColor.
    EXPECT_TRUE(p.marks().empty());
    EXPECT_EQ(p.picture().pixelColor(20, 150), QColor(0, 0, 0));
}

TEST(PlotBox, MarkersKeepTheirPixelSizeAcrossAResize) {
    frameApp();
    PlotBox p;
    p.resize(100, 100);
    p.Scale(0, 100, 100, 0);
    p.Marker(50, 50, 12, PlotBox::RGB(255, 0, 0), PlotBox::RGB(0, 0, 0));
    ASSERT_EQ(p.marks().size(), 1u);
    EXPECT_EQ(p.marks()[0].Size, 12);
    EXPECT_EQ(p.picture().pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(p.picture().pixelColor(53, 50), QColor(255, 0, 0));
    // The marker's extent is measured in pixels: 3 pixels from its centre is red, and 8 pixels out
    // is background.
    EXPECT_EQ(p.picture().pixelColor(58, 50), QColor(255, 255, 255));
    p.resize(300, 300);
    EXPECT_EQ(p.picture().pixelColor(150, 150), QColor(255, 0, 0));
    EXPECT_EQ(p.picture().pixelColor(153, 150), QColor(255, 0, 0));
    // After tripling the widget the centre moves to (150, 150), but the same 3- and 8-pixel
    // offsets give the same colours, so Size does not scale with the widget.
    EXPECT_EQ(p.picture().pixelColor(158, 150), QColor(255, 255, 255));
}

TEST(PlotBox, LogarithmicValueAxisPlacesDecadesEvenlyAndZeroAtTheBottom) {
    frameApp();
    PlotBox p;
    p.resize(100, 300);
    p.Scale(0, 1000, 10, 1);
    p.SetLogY(true);
    const struct {
        double value, pixel;
    } cases[] = {{1000, 0}, {100, 100}, {10, 200}, {1, 300}, {0, 300}, {-5, 300}};
    // The top 1000 and bottom 1 have log10 values 3 and 0 over 300 pixels, so each decade takes
    // 100 pixels. Zero and negative values, which have no logarithm, are pinned to the bottom
    // edge.
    for (const auto& c : cases) EXPECT_NEAR(p.toPixel(5, c.value).y(), c.pixel, 1e-9) << c.value;
    // Pixel row 150 is halfway down, which is log10 1.5, so the value read back is 10^1.5.
    EXPECT_NEAR(p.toUser(QPointF(50, 150)).y(), std::pow(10.0, 1.5), 1e-9);
    // The record is redrawn on the axis it is switched to.
    p.Line(0, 10, 10, 10, PlotBox::RGB(255, 0, 0));
    EXPECT_EQ(p.picture().pixelColor(50, 200), QColor(255, 0, 0));
    p.SetLogY(false);
    EXPECT_FALSE(p.LogY());
    EXPECT_EQ(p.picture().pixelColor(50, 200), QColor(255, 255, 255));
    // On the linear axis y 10 sits 990/999 of the way down, about row 297, so the redraw moved the
    // line away from row 200.
    EXPECT_EQ(p.picture().pixelColor(50, int(300 * 990.0 / 999)), QColor(255, 0, 0));
}

}  // namespace
