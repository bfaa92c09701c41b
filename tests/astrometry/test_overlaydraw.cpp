// Drawing the overlay as glyphs of tool 14 and the commands that show,
// shift, rotate, rescale and limit it.
#include <gtest/gtest.h>

#include <cmath>

#include "astrometry/overlay/overlaypanel.h"
#include "errorof.h"
#include "overlayfixture.h"
#include "settings/startup.h"
#include "base/mdistat.h"

using Astrometry::AstroOverlay;

namespace {

// Projected coordinates of a star 0.01 h east of a (10 h, +30°) centre.
void tenHoursField(AstroOverlay& ov, int16_t mag = 1000) {
    // Dimension(1) gives two entries: 0 for the centre and 1 for the star.
    ov.List.Dimension(1);
    ov.List.OverlayRA[0] = 10, ov.List.OverlayDec[0] = 30;
    ov.List.OverlayRA[1] = 10.01, ov.List.OverlayDec[1] = 30;
    ov.List.OverlayMag[1] = mag;
    Astrometry::FormatOverlay(ov.List);
}

}  // namespace

TEST_F(OverlayTest, StarIsDrawnAtTheScaleOfFocalLengthAndPixelSize) {
    mdiDoc& d = image(1200, 800, 9);
    tenHoursField(ov);
    ov.focal = 2000;
    ov.hsamoff = 600, ov.hlinoff = 400;
    ov.ToggleOverlay();
    ASSERT_TRUE(ov.Overlay);
    auto circles = glyphs(d, gkCircle);
    ASSERT_EQ(circles.size(), 1u);
    // East to the left: 2000 mm / 9 µm × 2.26725e-3 rad = 503.83 pixels.
    EXPECT_NEAR(circles[0].X1, 600 - 503.83, 0.005);
    // In the projection the +30° parallel bends towards the pole, so a star at the centre's
    // declination sits about a third of a pixel above the centre's row.
    EXPECT_NEAR(circles[0].Y1, 400 - 0.33, 0.005);
    EXPECT_EQ(circles[0].Radius, 7.5f);
    EXPECT_EQ(circles[0].Color, 255);
    // The centre cross, yellow.
    auto lines = glyphs(d, gkLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Color, 65535);
    // The scale is minus the focal length over the pixel size, times 1000, in pixels per radian:
    // -(2000 / 9) × 1000 ≈ -222222.
    EXPECT_EQ(ov.OverlayScaleX(), -(2000.f / 9.f) * 1000.f);
    // Toggling again hides it: no glyph of the tool is left.
    ov.ToggleOverlay();
    EXPECT_FALSE(ov.Overlay);
    EXPECT_TRUE(glyphs(d, gkCircle).empty());
    EXPECT_TRUE(glyphs(d, gkLine).empty());
}

// Circles are drawn for magnitudes 10.00, 18.82 and 18.83, which are held in hundredths. Their
// radii fall from 7.5 to 0.003 to 0, and the entries with magnitude 0 and -150 are dropped.
TEST_F(OverlayTest, RadiusFollowsTheMagnitudeAndTheLimitSelects) {
    // Scale −1 pixel per unit: 1 mm focal length over 1000 µm pixels.
    mdiDoc& d = image(100, 100, 1000);
    ov.focal = 1;
    ov.hsamoff = 50, ov.hlinoff = 50;
    placed({{-10, 0}, {-20, 0}, {-30, 0}, {-40, 0}, {-1, -1}});
    const int16_t mags[] = {1000, 1882, 1883, 0, -150};
    for (int i = 0; i < 5; ++i) ov.List.OverlayMag[size_t(i) + 1] = mags[i];
    ov.Overlay = true;
    ov.DrawOverlay();
    auto circles = glyphs(d, gkCircle);
    ASSERT_EQ(circles.size(), 3u);  // magnitudes 0 and below are never drawn
    // The column is the offset plus scale times X: 50 + (-1)(-10) = 60.
    EXPECT_EQ(circles[0].X1, 60);
    EXPECT_EQ(circles[0].Radius, 7.5f);
    EXPECT_NEAR(circles[1].Radius, 0.003, 1e-6);
    EXPECT_EQ(circles[2].Radius, 0);  // still added at radius 0

    // A box without a number: limit 0, the centre cross alone.
    ov.MagLimitChanged("none");
    EXPECT_EQ(ov.DisplayLimit, 0);
    EXPECT_TRUE(glyphs(d, gkCircle).empty());
    auto lines = glyphs(d, gkLine);
    ASSERT_EQ(lines.size(), 2u);
    // The cross has arms reaching 4 pixels on each side of the offset point (50, 50).
    EXPECT_EQ(std::tuple(lines[0].X1, lines[0].Y1, lines[0].X2, lines[0].Y2), std::tuple(54.f, 50.f, 46.f, 50.f));
    EXPECT_EQ(std::tuple(lines[1].X1, lines[1].Y1, lines[1].X2, lines[1].Y2), std::tuple(50.f, 54.f, 50.f, 46.f));

    // The limit is the typed value in hundredths and includes its own value: 1882 keeps magnitudes
    // 1000 and 1882 and drops 1883, leaving two circles.
    ov.MagLimitChanged("18.82");
    EXPECT_EQ(ov.DisplayLimit, 1882);
    EXPECT_EQ(glyphs(d, gkCircle).size(), 2u);
    ov.MagLimitChanged("12.5");
    EXPECT_EQ(ov.DisplayLimit, 1250);
    // A hundredfold beyond 32 bits stays at the end of the range.
    ov.MagLimitChanged("1e12");
    // 1e12 in hundredths is 1e14, which does not fit 32 bits, so the limit is clamped to the
    // largest int32.
    EXPECT_EQ(ov.DisplayLimit, 2147483647);
}

// The rounded column must lie in 1 to Xmax - 1 and the row in 1 to Ymax - 1. Rounding goes half to
// even, so -0.5 gives column 0 and is dropped, while -1.5 gives 2 and is drawn.
TEST_F(OverlayTest, OnlyStarsStrictlyInsideTheImageAreDrawn) {
    mdiDoc& d = image(100, 80, 1000);  // Xmax 99, Ymax 79
    ov.focal = 1;
    // Scale −1: column = −X, row = −Y (offsets 0).
    struct Case {
        double x, y;
        bool drawn;
    } cases[] = {
        {0, -40, false},     {-1, -40, true},      {-99, -40, false}, {-98, -40, true},
        {-50, 0, false},     {-50, -1, true},      {-50, -79, false}, {-50, -78, true},
        {-0.4, -40, false},  {-98.6, -40, false},  {-0.5, -40, false},  // 0.5 rounds to even 0
        {-1.5, -40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        placed({{c.x, c.y}});
        ov.Overlay = true;
        // Each case expects at most one circle, which shows that Redraw leaves no circle from the
        // case before.
        ov.Redraw();
        EXPECT_EQ(glyphs(d, gkCircle).size(), c.drawn ? 1u : 0u);
    }
}

TEST_F(OverlayTest, DrawingFailuresRaiseTheirErrors) {
    mdiDoc& d = image();
    placed({{-1e-3, 0}});
    ov.Overlay = true;
    // At this focal length a star only 1e-3 rad from the centre lands beyond the 32-bit range,
    // which raises error 6. A zero pixel width then raises error 11.
    ov.focal = 1e30f;  // a position beyond 32 bits
    EXPECT_EQ(errorOf([&] { ov.DrawOverlay(); }), 6);
    ov.focal = 2000;
    d.PixelWidth = 0;
    EXPECT_EQ(errorOf([&] { ov.DrawOverlay(); }), 11);
}

TEST_F(OverlayTest, ToggleWithoutPixelSizeShowsTheMessage) {
    mdiDoc& d = image();
    d.PixelSizeSet = false;
    tenHoursField(ov);
    ov.ToggleOverlay();
    EXPECT_FALSE(ov.Overlay);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Korvane|Pixel size is unknown, it must be set using the 'Imager' tab on Image Display Control.");
    EXPECT_TRUE(glyphs(d, gkLine).empty());
}

// The toggle, the press and the tick each redraw once and call DrawMarks after the overlay, which
// makes three calls.
TEST_F(OverlayTest, MarksAreDrawnAfterTheOverlayOnEveryRedraw) {
    mdiDoc& d = image();
    int marks = 0;
    ov.DrawMarks = [&](mdiDoc& m) {
        EXPECT_EQ(&m, &d);
        ++marks;
    };
    ov.ToggleOverlay();
    ov.ShiftPress(1);
    ov.ShiftTick();
    EXPECT_EQ(marks, 3);
}

TEST_F(OverlayTest, RotationTurnsTheUnrotatedProjection) {
    image(1000, 1000, 9);
    ov.List.Dimension(1);
    // 0.00381972 h is 0.0573°, which is 1e-3 rad, and the stereographic X of 2 tan(ρ/2) is about
    // 1e-3 at that distance.
    ov.List.OverlayRA[1] = 0.00381972;  // X = 1e-3, Y = 0 about (0 h, 0°)
    ov.List.OverlayMag[1] = 1000;
    Astrometry::FormatOverlay(ov.List);
    ASSERT_NEAR(ov.List.OverlayX[1], 1e-3, 1e-9);
    OverlayPanel panel(ov);

    // Hidden: only the angle and its box change.
    panel.hsbRotate->setValue(9000);
    EXPECT_EQ(ov.Angle, 90);
    EXPECT_EQ(panel.txtRotate->text(), "90.00");
    EXPECT_NEAR(ov.List.OverlayX[1], 1e-3, 1e-9);

    ov.Overlay = true;
    // Stepping to 9001 and back makes the slider's value change, so the rotation handler runs
    // again with the overlay shown.
    panel.hsbRotate->setValue(9001);
    panel.hsbRotate->setValue(9000);
    EXPECT_LT(std::fabs(ov.List.OverlayX[1]), 2e-9);
    EXPECT_NEAR(ov.List.OverlayY[1], 1e-3, 1e-9);  // from +X towards +Y

    // 30° twice is 30°: each turn starts again from the projection.
    panel.hsbRotate->setValue(3000);
    panel.hsbRotate->setValue(3001);
    panel.hsbRotate->setValue(3000);
    EXPECT_NEAR(ov.List.OverlayX[1], 1e-3 * std::cos(3.14159 / 6), 1e-9);
    EXPECT_NEAR(ov.List.OverlayY[1], 1e-3 * std::sin(3.14159 / 6), 1e-9);
}

TEST_F(OverlayTest, RotationBoxLimitsToHalfATurn) {
    image();
    struct Case {
        const char* typed;
        bool enter;
        const char* box;
        int scroll;
        const char* shown;
    } cases[] = {
        {"200", true, "180.0", 18000, "180.00"},
        {"-200", true, "-180.0", -18000, "-180.00"},
        {"200", false, "180.0", 18000, "180.00"},
        {"12.345", true, "12.345", 1235, "12.35"},  // 12.345f is above the half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both the entered and the not-entered path clamp the box to ±180 and give the slider the
        // value in hundredths, rounded.
        const auto entry = ov.RotateBoxEntered(c.typed, c.enter);
        EXPECT_EQ(entry.box, c.box);
        EXPECT_EQ(entry.scroll, c.scroll);
        OverlayPanel panel(ov);
        panel.txtRotate->setText(c.typed);
        panel.txtRotate_Entered(c.enter);
        EXPECT_EQ(panel.hsbRotate->value(), c.scroll);
        EXPECT_EQ(panel.txtRotate->text(), c.shown);
    }
}

TEST_F(OverlayTest, FocalLengthBoxAndItsFallBack) {
    image();
    KOR::UserFocalLength = 1234.5f;
    EXPECT_EQ(ov.FocalBoxEntered("2500"), "2500.0");
    EXPECT_EQ(ov.focal, 2500);
    // Up to 30 digits are printed before one decimal place.
    EXPECT_EQ(ov.FocalBoxEntered("1e30"), "1000000000000000000000000000000.0");  // hidden: no drawing
    // Shown, the overlay cannot be drawn at that scale.
    placed({{-1e-3, 0}});
    ov.Overlay = true;
    // With the overlay shown, a focal length that cannot be drawn is refused, and the user focal
    // length of 1234.5 is put back.
    EXPECT_EQ(ov.FocalBoxEntered("1e30"), "1234.5");
    EXPECT_EQ(ov.focal, 1234.5f);
}

TEST_F(OverlayTest, FocalUpDownRedrawsTheOverlayOnly) {
    mdiDoc& d = image(2000, 2000, 9);
    OverlayPanel panel(ov);
    panel.txtFL->setText("2000");
    // While the overlay is hidden only the box's text steps.
    panel.updFL_Change(1);  // hidden: the box steps, the focal length stays
    EXPECT_EQ(panel.txtFL->text(), "2001");
    EXPECT_NE(ov.focal, 2001);
    tenHoursField(ov);
    ov.hsamoff = ov.hlinoff = 1000;
    ov.ToggleOverlay();
    const size_t before = glyphs(d, gkCircle).size();
    panel.updFL_Change(1);
    EXPECT_EQ(ov.focal, 2002);
    EXPECT_EQ(panel.txtFL->text(), "2002.0");
    // Not cleared first: the earlier circle stays listed beside the new one.
    EXPECT_EQ(glyphs(d, gkCircle).size(), before + 1);
}

// The timer fires every 50 ms. A press moves one step at once and each tick moves another. Buttons
// 0 to 3 are up, right, down and left, and x10 multiplies the step, so a press plus one tick moves
// 20 pixels.
TEST_F(OverlayTest, ShiftMovesOnThePressAndOnEveryTick) {
    image();
    OverlayPanel panel(ov);
    EXPECT_EQ(panel.tmrShift.interval(), 50);
    panel.cmdShift_MouseDown(1);  // hidden: nothing
    EXPECT_EQ(ov.hsamoff, 0);
    EXPECT_FALSE(panel.tmrShift.isActive());

    ov.ToggleOverlay();
    panel.cmdShift_MouseDown(1);
    EXPECT_EQ(ov.hsamoff, 1);
    EXPECT_TRUE(panel.tmrShift.isActive());
    panel.tmrShift_Timer();
    panel.tmrShift_Timer();
    EXPECT_EQ(ov.hsamoff, 3);
    panel.cmdShift_MouseUp();
    EXPECT_FALSE(panel.tmrShift.isActive());

    panel.cmdFast_Click();
    EXPECT_EQ(panel.cmdFast->text(), "x10");
    const int32_t steps[4][2] = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}};
    for (int i = 0; i < 4; ++i) {
        const int32_t x = ov.hsamoff, y = ov.hlinoff;
        panel.cmdShift_MouseDown(i);
        panel.tmrShift_Timer();
        panel.cmdShift_MouseUp();
        EXPECT_EQ(ov.hsamoff - x, 2 * steps[i][0]) << i;
        EXPECT_EQ(ov.hlinoff - y, 2 * steps[i][1]) << i;
    }
    panel.cmdFast_Click();
    EXPECT_EQ(panel.cmdFast->text(), "x1");
}

// If the release arrives inside the press's redraw, the timer must not start afterwards; otherwise
// a single click would keep shifting.
TEST_F(OverlayTest, AClickWhoseReleaseArrivesDuringThePressRedrawMovesOneStep) {
    image();
    OverlayPanel panel(ov);
    ov.ToggleOverlay();
    // The redraw lets events run, and the release is among them.
    ov.DrawMarks = [&](mdiDoc&) { panel.cmdShift_MouseUp(); };
    panel.cmdShift_MouseDown(1);
    EXPECT_EQ(ov.hsamoff, 1);
    EXPECT_FALSE(panel.tmrShift.isActive());
    ov.DrawMarks = nullptr;
}

// Stopping the timer when a tick fails keeps the same error from being raised on every later tick.
TEST_F(OverlayTest, FailingTickStopsTheShiftTimer) {
    mdiDoc& d = image();
    OverlayPanel panel(ov);
    ov.ToggleOverlay();
    panel.cmdShift_MouseDown(3);
    ASSERT_TRUE(panel.tmrShift.isActive());
    d.PixelHeight = 0;
    EXPECT_EQ(errorOf([&] { panel.tmrShift_Timer(); }), 11);
    EXPECT_FALSE(panel.tmrShift.isActive());
}

// Given the reader's status session, FormatOverlay retitles the window and reports one unit of
// progress per star. The third star, 0.03 h (0.45°) from 0 h, projects to X = 2 tan(0.225°).
TEST_F(OverlayTest, ProjectionShowsItsProgressInTheReadersStatusWindow) {
    ov.List.Dimension(3);
    for (int i = 1; i <= 3; ++i) ov.List.OverlayRA[size_t(i)] = 0.01 * i;
    KOR::StatusSession status("Reading catalogue", 100, KOR::StatusSession::Button::Hidden);
    Astrometry::FormatOverlay(ov.List, &status);
    mdiStat* s = mdiStat::ifLoaded();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), "Formatting overlay stars");
    EXPECT_EQ(s->progress(), 3);
    EXPECT_NEAR(ov.List.OverlayX[3], 2 * std::tan(0.225 * 3.14159265 / 180), 3e-8);  // 0.03 h
}
