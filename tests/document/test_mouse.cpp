// Overlay marks and the picture's mouse and keys on an offscreen image
// window: glyph indexes and drawing, rubber bands, the positions each mouse
// mode leaves, the routing to a registered stand-in tool, the status and
// timer hooks, the crop window's arrow keys.
#include <QMouseEvent>
#include <cmath>

#include "document/dochandle.h"
#include "document/picturebox.h"
#include "picturemouse.h"
#include "windowfixture.h"

using namespace ToolManagement;

namespace {

// Colours are 0x00BBGGRR values: Red = 0x0000FF is drawn as qRgb(255, 0, 0).
constexpr int32_t Red = 0x0000FF, Green = 0x00FF00;

class Mouse : public WindowTest {
protected:
    // What the crop tool's release entry saw: slot, button, shift, the release pixel and the
    // window's CenterX at the time of the call.
    struct Call {
        int16_t slot, button, shift;
        float xUp, yUp, centerX;
    };
    void SetUp() override {
        WindowTest::SetUp();
        // A shift-release recentres the window it stays in, as after the user
        // turned automatic sizing off; with it on, the redraw sizes the window anew.
        KOR::AutoSizeWhenZoomed = false;
        SetMouseEntry(ttCrop, MouseEvent::Release, [this](const DocHandle& h, int16_t b, int16_t s) {
            mdiDoc& d = h.require();
            released.push_back({h.slot(), b, s, d.XPixelUp, d.YPixelUp, float(d.CenterX)});
        });
        // Replace the status-window and tool-timer links with counters, so the tests can see when
        // the picture calls them.
        DocManagement::links().ShowImageAndDocumentStatus = [this] { ++statusShown; };
        DocManagement::links().SetToolTimer = [this](bool on) { timer.push_back(on); };
    }
    // Removes the entries whose lambdas capture this fixture, so no later test routes into a
    // destroyed object.
    void TearDown() override {
        SetMouseEntry(ttCrop, MouseEvent::Release, nullptr);
        SetArrowEntries(ttCrop, {});
        WindowTest::TearDown();
    }
    // A displayed grey document of w x h holding x + 100 y.
    mdiDoc& shown(int16_t w, int16_t h, float zoom = 1) {
        panel.CurrentZoom = zoom;
        mdiDoc& d = doc(create(itImageFrame, w, h));
        d.CopyToFPDImage(planeOf(w, h, [](int x, int y) { return float(x + 100 * y); }));
        d.DisplayImage(true, true, false, 0, 0);
        QApplication::processEvents();
        return d;
    }
    // Picture twips of an image pixel position.
    static float tx(const mdiDoc& d, float px) {
        float x = 0, y = 0;
        d.XYPixelsToXYTwips(px, 0, x, y);
        return x;
    }
    static float ty(const mdiDoc& d, float py) {
        float x = 0, y = 0;
        d.XYPixelsToXYTwips(0, py, x, y);
        return y;
    }
    static QImage pic(mdiDoc& d) { return d.Picture()->picture(); }
    // Left press, drag and release at image pixels.
    void drag(mdiDoc& d, QPointF from, QPointF to, QPointF end, int16_t shift = 0) {
        d.picView_MouseDown(1, shift, tx(d, from.x()), ty(d, from.y()));
        d.picView_MouseMove(1, shift, tx(d, to.x()), ty(d, to.y()));
        d.picView_MouseUp(1, shift, tx(d, end.x()), ty(d, end.y()));
    }

    std::vector<Call> released;
    int statusShown = 0;
    std::vector<bool> timer;
};

TEST_F(Mouse, GlyphsTakeTheLowestFreeIndex) {
    mdiDoc& d = doc(create());
    // Each draw call returns the glyph's index; the trailing argument is the owner.
    EXPECT_EQ(d.Draw_Circle(1, 1, 1, Red, 5), 0);
    EXPECT_EQ(d.Draw_Line(0, 0, 1, 1, Red, 7), 1);
    EXPECT_EQ(d.Draw_Point(1, 1, Red, 5), 2);
    EXPECT_EQ(d.Draw_Rectangle(0, 0, 1, 1, Red, 7), 3);
    EXPECT_EQ(d.Draw_Text(0, 0, "a", 8, Red, 5), 4);
    // Owner 7 held indexes 1 and 3. Freeing them means the next points take 1, then 3, then 5,
    // because 0, 2 and 4 are still in use.
    d.Draw_ClearMyGlyphs(7);
    EXPECT_EQ(d.Draw_Point(0, 0, Green, 9), 1);
    EXPECT_EQ(d.Draw_Point(0, 0, Green, 9), 3);
    EXPECT_EQ(d.Draw_Point(0, 0, Green, 9), 5);
    // Undrawing only clears InUse; the glyph's fields remain.
    d.Draw_UndrawOneGlyph(4);
    EXPECT_EQ(d.Glyphs()[4].Text, "a");  // only freed
    EXPECT_FALSE(d.Glyphs()[4].InUse);
    EXPECT_THROW(
        try { d.Draw_UndrawOneGlyph(6); } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 9);
            throw;
        },
        KorError);
    // InitDoc resets the glyph list, so the next glyph is index 0 again.
    d.InitDoc(4, 3, 0);
    EXPECT_EQ(d.Draw_Point(0, 0, Green, 9), 0);
}

TEST_F(Mouse, CircleRadiusFollowsTheZoom) {
    mdiDoc& d = shown(40, 30, 2);
    // At zoom 2 a radius of 5 image pixels is 10 screen pixels. AspectRatio 2 does not widen it,
    // so both the horizontal and vertical extremes are 10 away.
    d.AspectRatio = 2;  // radii use the zoom only
    const QImage before = pic(d);
    d.Draw_Circle(10, 10, 5, Red, 5);
    const QImage after = pic(d);
    float cx = 0, cy = 0;
    d.XYPixelsToXYTwips(10, 10, cx, cy);
    const int x = int(cx / 15), y = int(cy / 15);
    EXPECT_EQ(after.pixel(x + 10, y), qRgb(255, 0, 0));
    EXPECT_EQ(after.pixel(x, y - 10), qRgb(255, 0, 0));
    // Offsets 12 and 8 are unchanged, so the outline is one pixel wide at radius 10.
    EXPECT_EQ(after.pixel(x + 12, y), before.pixel(x + 12, y));
    EXPECT_EQ(after.pixel(x + 8, y), before.pixel(x + 8, y));
}

TEST_F(Mouse, ClearingRemovesEveryMarkAndRedrawAllBringsTheOthersBack) {
    mdiDoc& d = shown(40, 30);
    const QImage clean = pic(d);
    d.Draw_Rectangle(2, 2, 20, 20, Red, 5);
    d.Draw_Line(25, 5, 25, 25, Green, 7);
    EXPECT_NE(pic(d), clean);
    // Clearing one owner's marks redraws the plain picture, which removes every mark. The line of
    // owner 7 comes back only with RedrawAllGlyphs, and the cleared rectangle does not.
    d.Draw_ClearMyGlyphs(5);
    EXPECT_EQ(pic(d), clean);
    d.Draw_RedrawAllGlyphs();
    float x = 0, y = 0;
    d.XYPixelsToXYTwips(25, 15, x, y);
    EXPECT_EQ(pic(d).pixel(int(x / 15), int(y / 15)), qRgb(0, 255, 0));
    d.XYPixelsToXYTwips(2, 10, x, y);
    EXPECT_EQ(pic(d).pixel(int(x / 15), int(y / 15)), clean.pixel(int(x / 15), int(y / 15)));
    d.Draw_ClearAllGlyphs();
    EXPECT_EQ(pic(d), clean);
}

TEST_F(Mouse, TextGlyphRedrawsAtItsOwnSize) {
    mdiDoc& d = shown(200, 100);
    const QImage clean = pic(d);
    d.Draw_Text(5, 5, "Vega", 12, Red, 5);
    const QImage only12 = pic(d);
    ASSERT_NE(only12, clean);
    d.Draw_Text(5, 60, "Deneb", 8, Red, 7);
    // Owner 99 has no glyphs, so this only redraws the picture. Redrawing owner 5 must then bring
    // back "Vega" at size 12, identical to the first drawing.
    d.Draw_ClearMyGlyphs(99);  // no owner: only the picture is redrawn
    d.Draw_RedrawMyGlyphs(5);
    EXPECT_EQ(pic(d), only12);
    d.Draw_RedrawAllGlyphs();
    d.Draw_ClearMyGlyphs(7);
    d.Draw_RedrawAllGlyphs();
    EXPECT_EQ(pic(d), only12);
}

TEST_F(Mouse, EachModeLeavesItsPositions) {
    mdiDoc& d = shown(40, 30);
    ActiveTool = ttCrop;
    // CurrentGlyph chooses the mouse mode; every mode from 0 to 9 is run through the same drag
    // from (5, 5) via (10, 8) to (12, 9).
    for (int32_t mode = 0; mode <= 9; ++mode) {
        d.CurrentGlyph = mode;
        d.XPixelDown = d.XPixelUp = d.XPixelMove = -1;
        d.GlyphExists = false;
        drag(d, {5, 5}, {10, 8}, {12, 9});
        // Modes 1 to 5 record the press and the move. Modes 7 and 8 set the down position from the
        // move and leave a glyph. Every mode from 1 up records the release.
        const bool press = mode >= 1 && mode <= 5, follows = mode == 7 || mode == 8;
        EXPECT_FLOAT_EQ(d.XPixelDown, press ? 5.0f : follows ? 10.0f : -1.0f) << mode;
        EXPECT_FLOAT_EQ(d.XPixelMove, press ? 10.0f : -1.0f) << mode;
        EXPECT_FLOAT_EQ(d.XPixelUp, mode >= 1 ? 12.0f : -1.0f) << mode;
        EXPECT_EQ(d.GlyphExists, follows) << mode;
    }
    EXPECT_EQ(released.size(), 10u);  // every release reaches the tool
    // The last release was at (12, 9), whose value is 12 + 100 x 9.
    EXPECT_FLOAT_EQ(d.PixelVal, 12 + 900);
}

TEST_F(Mouse, RubberBandLeavesThePictureAsItWas) {
    mdiDoc& d = shown(40, 30);
    const QImage clean = pic(d);
    d.CurrentGlyph = cgRectangle;
    d.picView_MouseDown(1, 0, tx(d, 5), ty(d, 5));
    d.picView_MouseMove(1, 0, tx(d, 20), ty(d, 12));
    d.picView_MouseMove(1, 0, tx(d, 15), ty(d, 25));
    // A rubber band is drawn while the mouse moves.
    EXPECT_NE(pic(d), clean);
    // The band at its last place, drawn once more in invert mode, is gone.
    PictureBox* p = d.Picture();
    // The band is drawn in invert mode, so drawing the same shape again at its last place restores
    // the picture.
    ASSERT_EQ(p->DrawMode, PictureBox::vbInvert);
    p->Box(tx(d, 5), ty(d, 5), tx(d, 15), ty(d, 25));
    EXPECT_EQ(pic(d), clean);
    // A circle band, and an aperture that follows the cursor.
    d.CurrentGlyph = cgCircle;
    d.picView_MouseDown(1, 0, tx(d, 20), ty(d, 15));
    d.picView_MouseMove(1, 0, tx(d, 24), ty(d, 18));
    d.picView_MouseMove(1, 0, tx(d, 23), ty(d, 15));
    // The circle band's radius is the distance from the press to the last move, here 3 pixels in
    // twips.
    p->Circle(tx(d, 20), ty(d, 15), tx(d, 23) - tx(d, 20));
    EXPECT_EQ(pic(d), clean);
    d.CurrentGlyph = cgApertureCircle;
    // An aperture follows the cursor with the fixed radius TwipRadius, so it is undone at the last
    // move point with radius 60.
    d.TwipRadius = 60;
    d.picView_MouseDown(1, 0, tx(d, 20), ty(d, 15));
    d.picView_MouseMove(1, 0, tx(d, 10), ty(d, 12));
    p->Circle(tx(d, 10), ty(d, 12), 60);
    EXPECT_EQ(pic(d), clean);
}

TEST_F(Mouse, ANewAperturePressRemovesTheLastOne) {
    mdiDoc& d = shown(40, 30);
    const QImage clean = pic(d);
    d.CurrentGlyph = cgApertureSquare;
    d.TwipRadius = 45;
    // A press and release leave a square aperture at (8, 8) with GlyphExists set.
    d.picView_MouseDown(1, 0, tx(d, 8), ty(d, 8));
    d.picView_MouseUp(1, 0, tx(d, 8), ty(d, 8));
    EXPECT_TRUE(d.GlyphExists);
    // The next press erases the old square and draws a new one at (25, 20). Inverting that new one
    // gives back the clean picture.
    d.picView_MouseDown(1, 0, tx(d, 25), ty(d, 20));
    d.Picture()->Box(tx(d, 25) - 45, ty(d, 20) - 45, tx(d, 25) + 45, ty(d, 20) + 45);
    EXPECT_EQ(pic(d), clean);
    EXPECT_FLOAT_EQ(d.XPixelDown, 25);
}

TEST_F(Mouse, PositionsAreClampedToTheImage) {
    mdiDoc& d = shown(40, 30);
    // Positions outside the image are clamped to 0..39 and 0..29.
    d.picView_MouseMove(0, 0, tx(d, 60), ty(d, -3));
    EXPECT_FLOAT_EQ(d.PixelX, 39);
    EXPECT_FLOAT_EQ(d.PixelY, 0);
    d.picView_MouseMove(0, 0, -100, ty(d, 50));
    EXPECT_FLOAT_EQ(d.PixelX, 0);
    EXPECT_FLOAT_EQ(d.PixelY, 29);
}

TEST_F(Mouse, ShiftReleaseRecentresThenRoutes) {
    // An image larger than its window. Shift 1 | 2 = 3 on release moves CenterX to the release
    // point, and this happens before the tool's entry runs.
    mdiDoc& d = shown(3000, 2000);
    ActiveTool = ttCrop;
    d.CurrentGlyph = cgRectangle;
    const float target = float(d.StartOffsetX + 7);
    drag(d, {target, 40}, {target, 40}, {target, 40}, 1 | 2);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].centerX, target);
    EXPECT_EQ(released[0].shift, 3);
    EXPECT_EQ(d.CenterX, int16_t(target));
}

TEST_F(Mouse, RightPressShowsTheStatusAndItsReleaseRoutesNothing) {
    mdiDoc& d = shown(40, 30);
    ActiveTool = ttCrop;
    d.CurrentGlyph = cgRectangle;
    const QImage clean = pic(d);
    // Button 2 shows the status once and leaves the UI not busy. Button 3 shows nothing and draws
    // nothing. Neither release reaches the tool.
    d.picView_MouseDown(2, 0, tx(d, 5), ty(d, 5));
    d.picView_MouseUp(2, 0, tx(d, 5), ty(d, 5));
    EXPECT_EQ(statusShown, 1);
    EXPECT_FALSE(ui.isBusy());
    d.picView_MouseDown(3, 0, tx(d, 5), ty(d, 5));
    d.picView_MouseUp(3, 0, tx(d, 5), ty(d, 5));
    EXPECT_EQ(statusShown, 1);
    EXPECT_EQ(pic(d), clean);
    EXPECT_TRUE(released.empty());

    // A middle release routes, with the positions of the last left click.
    drag(d, {4, 6}, {4, 6}, {8, 9});
    // A middle release routes with button 4 but keeps XPixelUp from the last left release (8).
    // PixelX still follows the cursor to 30.
    d.picView_MouseUp(4, 0, tx(d, 30), ty(d, 20));
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(released[1].button, 4);
    EXPECT_FLOAT_EQ(released[1].xUp, 8);
    EXPECT_FLOAT_EQ(d.PixelX, 30);
}

TEST_F(Mouse, DoubleClickReadsTheRoundedPixelAndBeeps) {
    mdiDoc& d = shown(40, 30);
    // The double-click position is kept unrounded, but the value is read at std::nearbyint of it.
    // So 12.5 reads pixel 12 and 13.5 reads 14; row 3 adds 300.
    for (float x : {12.5f, 13.5f}) {
        d.picView_MouseDown(1, 0, tx(d, x), ty(d, 3));
        d.picView_MouseUp(1, 0, tx(d, x), ty(d, 3));
        d.picView_DblClick();
        EXPECT_FLOAT_EQ(d.DblClickX, x);
        EXPECT_FLOAT_EQ(d.DblClickPV, std::nearbyint(x) + 300);
    }
    int beeps = 0;
    for (const auto& c : ui.calls) beeps += c.kind == "beep";
    EXPECT_EQ(beeps, 2);
}

TEST_F(Mouse, KeysMoveTheCropAndSwitchTheTimer) {
    mdiDoc& d = shown(40, 30);
    std::vector<int> moves;
    ArrowEntries crop;
    crop.MoveLeft = [&](int16_t s) { moves.push_back(-s); };
    crop.MoveUp = [&](int16_t s) { moves.push_back(100 * s); };
    SetArrowEntries(ttCrop, crop);
    // Each key-down switches the tool timer off and each key-up switches it on, whatever tool is
    // active. These two make the first two entries.
    d.picView_KeyDown(37, 0);
    d.picView_KeyUp(37, 0);
    EXPECT_TRUE(moves.empty());  // the crop window is not active
    ActiveTool = ttCrop;
    // Shift 1 moves by 10 and shift 2 by 1. Keypad codes 100 and 104 add no move here, and up
    // arrow 38 with no shift moves by 1.
    d.picView_KeyDown(37, 1);
    d.picView_KeyDown(37, 2);
    d.picView_KeyDown(100, 0);
    d.picView_KeyDown(104, 4);
    d.picView_KeyDown(38, 0);
    EXPECT_EQ(moves, (std::vector<int>{-10, -1, 100}));
    EXPECT_EQ(timer, (std::vector<bool>{false, true, false, false, false, false, false}));
}

TEST_F(Mouse, ColourPixelReadout) {
    // Counts the colour-readout calls the picture makes.
    struct ColourPanel : RecordingPanel {
        int colour = 0;
        void UpdateXYColor() override { ++colour; }
    } colourPanel;
    DisplayPanel::install(&colourPanel);
    mdiDoc& d = doc(create(itColor, 4, 4));
    VBArray<float> r = planeOf(4, 4, [](int x, int) { return x == 2 ? 255.0f : 0.0f; }), g(0, 3, 0, 3), b = g;
    // Builds the luminance, hue and saturation planes from an RGB triple in which only column 2 is
    // pure red.
    d.Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1, 1, 1);
    d.DisplayImage(true, true, false, 0, 0);
    // A move over (2, 1) reads back RGB (255, 0, 0) and updates the panel's colour readout once.
    d.picView_MouseMove(0, 0, tx(d, 2), ty(d, 1));
    EXPECT_EQ((std::vector<float>{d.RedVal, d.GrnVal, d.BluVal}), (std::vector<float>{255, 0, 0}));
    EXPECT_EQ(colourPanel.colour, 1);
    DisplayPanel::install(&panel);
}

TEST_F(Mouse, QtEventsReachTheHandlers) {
    mdiDoc& d = shown(40, 30);
    ActiveTool = ttCrop;
    d.CurrentGlyph = cgPoint;
    PictureBox* p = d.Picture();
    // Qt positions are screen pixels, that is twips / 15.
    const QPointF at(tx(d, 6) / 15, ty(d, 4) / 15);
    QMouseEvent press = eventAt(p, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // A middle release with Control arrives at the handlers as button 4 with shift 2.
    QMouseEvent release =
        eventAt(p, QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(p, &press);
    QApplication::sendEvent(p, &release);
    EXPECT_EQ(d.XPixelDown, 6);  // the centre of the screen pixel showing (6, 4)
    EXPECT_EQ(d.YPixelDown, 4);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].button, 4);
    EXPECT_EQ(released[0].shift, 2);
    // Keypad 4 maps to code 100 and the left arrow to 37, the codes the key handlers take.
    EXPECT_EQ(PictureBox::KeyCode(Qt::Key_4, Qt::KeypadModifier), 100);
    EXPECT_EQ(PictureBox::KeyCode(Qt::Key_Left, Qt::NoModifier), 37);
}

TEST_F(Mouse, MagnifierAstrometryRegistrationAndProfileRoutes) {
    mdiDoc& d = shown(40, 30);
    std::vector<QString> calls;
    // Each entry records its name, the button and the document's PixelX at the time of the call.
    auto record = [&](const char* what) {
        return [&calls, what](const DocHandle& h, int16_t b, int16_t) {
            calls.push_back(QString("%1 %2 %3").arg(what).arg(b).arg(h.require().PixelX));
        };
    };
    SetMouseEntry(ttMag, MouseEvent::Press, record("magPress"));
    SetMouseEntry(ttMag, MouseEvent::Move, record("magMove"));
    SetMouseEntry(ttMag, MouseEvent::Release, record("magUp"));
    SetMouseEntry(ttAstroTool, MouseEvent::Move, record("astroMove"));
    SetMouseEntry(ttProfileTool, MouseEvent::Release, [&](const DocHandle& h, int16_t, int16_t) {
        mdiDoc& doc = h.require();
        calls.push_back(QString("profile %1").arg(doc.Glyphs()[0].InUse));
    });

    ActiveTool = ttMag;
    // Only button 1 reaches the magnifier's entries; the button-4 pass adds nothing to calls.
    for (int16_t b : {1, 4}) {
        d.picView_MouseDown(b, 0, tx(d, 3), ty(d, 3));
        d.picView_MouseMove(b, 0, tx(d, 4), ty(d, 3));
        d.picView_MouseUp(b, 0, tx(d, 5), ty(d, 3));
    }
    ActiveTool = ttAstroTool;
    d.picView_MouseMove(0, 0, tx(d, 6), ty(d, 3));
    // The profile tool reads the press and release: a release in a mode that
    // recorded neither leaves its marks and calls nothing; a drag in its mode
    // has the marks removed before the call.
    ActiveTool = ttProfileTool;
    // A profile-tool glyph at index 0 shows whether the marks were removed before the profile
    // entry ran.
    d.Draw_Line(1, 1, 9, 9, Red, ttProfileTool);
    // In the mode left from the earlier drawing this release records neither press nor release, so
    // no call is made and the glyph stays.
    d.picView_MouseDown(1, 0, tx(d, 2), ty(d, 3));
    d.picView_MouseUp(1, 0, tx(d, 7), ty(d, 3));
    EXPECT_TRUE(d.Glyphs()[0].InUse);
    // In line mode the drag clears the tool's marks before the call, so the entry sees glyph 0 not
    // in use.
    d.CurrentGlyph = cgLine;
    d.picView_MouseDown(1, 0, tx(d, 2), ty(d, 3));
    d.picView_MouseUp(1, 0, tx(d, 7), ty(d, 3));
    EXPECT_EQ(calls, (std::vector<QString>{"magPress 1 3", "magMove 1 4", "magUp 1 5", "astroMove 0 6", "profile 0"}));

    // The registration window reads the release pixel later; no entry.
    ActiveTool = ttRegRGB;
    d.CurrentGlyph = 0;
    // With ttRegRGB active and no entry registered, the release still stores XPixelUp and
    // YPixelUp.
    d.picView_MouseUp(4, 0, tx(d, 8), ty(d, 2));
    EXPECT_FLOAT_EQ(d.XPixelUp, 8);
    EXPECT_FLOAT_EQ(d.YPixelUp, 2);
    for (ToolType t : {ttMag, ttAstroTool, ttProfileTool})
        for (MouseEvent e : {MouseEvent::Press, MouseEvent::Move, MouseEvent::Release}) SetMouseEntry(t, e, nullptr);
}

}  // namespace
