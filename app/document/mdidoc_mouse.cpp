// Mouse and keys on the picture: the pixel readout, the rubber band or
// aperture of the active tool's mouse mode, the press and release pixels, and
// the call of the active tool's entry on release.
#include <cmath>

#include "base/doevents.h"
#include "colorplaneops.h"
#include "displaypanel.h"
#include "dochandle.h"
#include "docmanagement.h"
#include "mdidoc.h"
#include "picturebox.h"
#include "settings/toolregistry.h"
#include "ui/ui.h"

using namespace ToolManagement;

namespace {
// Turns mouse and key events on the picture into a pixel readout, rubber-band drawing and calls
// into the active tool. Every mouse handler first runs mouseCommonStart, which stores the clamped
// pixel position and its value and refreshes the display panel. A left press in a band mode
// records the press point and draws the band. Moves erase the band and redraw it by drawing twice
// in invert mode. The release stores the release pixel and uses PressRecorded_ and PointsRecorded_
// to decide whether the active tool's release entry is called.
constexpr int16_t vbLeftButton = 1, vbRightButton = 2;
// Tested as a bit in MouseUp but compared whole in KeyDown, so in KeyDown Shift held with any
// other modifier gives no step.
constexpr int16_t vbShiftMask = 1;

// Rests on the glyph constants being ordered so that cgPoint through cgCrossPointer form one
// range; the two pointer modes inside it draw no band.
bool bandMode(int32_t mode) { return mode >= cgPoint && mode <= cgCrossPointer; }
// The modes whose press records XPixelDown (the others record the release alone).
bool pressMode(int32_t mode) { return bandMode(mode) && mode != cgTextPointer && mode != cgCrossPointer; }

int32_t nearest(float v) { return int32_t(std::nearbyint(v)); }

// A null picture is ignored.
void setPointer(PictureBox* pic, Qt::CursorShape shape) {
    if (pic) pic->setCursor(shape);
}
void defaultPointer(PictureBox* pic) {
    if (pic) pic->unsetCursor();
}

}  // namespace

// Converts the event's twips to pixels and clamps them to 0..Xmax and 0..Ymax. The clamped float
// stays in PixelX/PixelY for the other handlers, while the value shown is read at the rounded
// pixel, e.g. x = 12.6 reads column 13.
void mdiDoc::mouseCommonStart(float X, float Y) {
    float x = 0, y = 0;
    XYTwipsToXYPixels(X, Y, x, y);
    if (x > Xmax) x = Xmax;
    // Written as a negated test so that a NaN coordinate also becomes 0.
    if (!(x >= 0)) x = 0;
    if (y > Ymax) y = Ymax;
    if (!(y >= 0)) y = 0;
    PixelX = x;
    PixelY = y;
    const int32_t ix = nearest(x), iy = nearest(y);
    PixelVal = FPDImage_(ix, iy);
    DisplayPanel::get().UpdateXYPV();
    // Colour documents also read Hue and Sat at the same pixel, so those planes must cover the
    // image.
    if (ImageType == itColor) {
        ColorOps::ConvertPixelToRGB(HueImage_(ix, iy), SatImage_(ix, iy), FPDImage_(ix, iy), RedVal, GrnVal, BluVal);
        DisplayPanel::get().UpdateXYColor();
    }
}

// Drawn in invert mode, so drawing the same band again removes it.
void mdiDoc::drawRubberBand() {
    // With no picture nothing is drawn, so the paired draws in the move handler still balance.
    PictureBox* pic = Picture();
    if (!pic) return;
    const float dx = XTwipsDown_, dy = YTwipsDown_, mx = XTwipsMove_, my = YTwipsMove_;
    switch (CurrentGlyph) {
    case cgPoint: pic->PSet(dx, dy); break;
    // The radius is the twip distance from press to current point, e.g. press (0,0) and move
    // (300,400) give 500.
    case cgCircle: pic->Circle(dx, dy, std::sqrt((mx - dx) * (mx - dx) + (my - dy) * (my - dy))); break;
    case cgRectangle: pic->Box(dx, dy, mx, my); break;
    // The current point is one corner and its mirror through the press point is the other, e.g.
    // press (100,100) and move (130,120) give corners (130,120) and (70,80).
    case cgCenteredRectangle: pic->Box(mx, my, dx + (dx - mx), dy + (dy - my)); break;
    case cgLine: pic->Line(dx, dy, mx, my); break;
    // Aperture shapes ignore the move point and use the fixed TwipRadius around the press point.
    case cgApertureCircle: pic->Circle(dx, dy, TwipRadius); break;
    case cgApertureSquare: pic->Box(dx - TwipRadius, dy - TwipRadius, dx + TwipRadius, dy + TwipRadius); break;
    default: break;
    }
}

// A right press only shows the image and document status under a busy cursor. A left press in a
// band mode sets the pointer and records the press in pixels and twips. The crop tool clears its
// glyphs on every non-right press, and the magnifier is the only tool called on a press.
void mdiDoc::picView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    mouseCommonStart(X, Y);
    if (Button == vbRightButton) {
        BusyCursor hourglass;
        if (auto& show = DocManagement::links().ShowImageAndDocumentStatus) show();
        return;
    }
    // Checked after each call that can redraw or run events; once life_ has expired the handler
    // returns without touching members.
    std::weak_ptr<int> alive = life_;
    // Cleared on every non-right press, so a release only counts a press recorded by the press
    // just before it.
    PressRecorded_ = false;
    if (Button == vbLeftButton && bandMode(CurrentGlyph)) {
        PictureBox* pic = Picture();
        const int32_t mode = CurrentGlyph;
        if (mode == cgTextPointer) setPointer(pic, Qt::IBeamCursor);
        if (mode == cgCrossPointer) setPointer(pic, Qt::CrossCursor);
        if (mode == cgApertureCircle || mode == cgApertureSquare) {
            setPointer(pic, Qt::CrossCursor);
            // When an aperture glyph already exists, the shown chunk and all glyphs are redrawn
            // first. The square mode then also lets pending events run.
            if (GlyphExists) {
                Display_DrawChunk();
                if (alive.expired()) return;
                Draw_RedrawAllGlyphs();
                if (mode == cgApertureSquare) {
                    KOR::DoEvents();
                    if (alive.expired()) return;
                }
            }
        }
        // Pointer modes record no press; their release is judged without one (see pressMode).
        if (mode != cgTextPointer && mode != cgCrossPointer) {
            XPixelDown = PixelX;
            YPixelDown = PixelY;
            // Down and move start out equal, so the first band is drawn from the press point to
            // itself.
            XTwipsDown_ = XTwipsMove_ = X;
            YTwipsDown_ = YTwipsMove_ = Y;
            drawRubberBand();
            PressRecorded_ = true;
            PointsRecorded_ = false;
            // Marks an aperture as present, so the next aperture press redraws before drawing.
            if (mode == cgApertureCircle || mode == cgApertureSquare) GlyphExists = true;
        }
    }
    if (ActiveTool == ttCrop) {
        Draw_ClearMyGlyphs(ttCrop);
        if (alive.expired()) return;
    }
    if (ActiveTool == ttMag && Button == vbLeftButton)
        CallMouseEntry(ttMag, MouseEvent::Press, DocHandle::ofSlot(Tag), Button, Shift);
}

// Any exception from the readout, the drawing or a tool entry is swallowed, so a failing step
// never stops later moves.
void mdiDoc::picView_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
    try {
        mouseCommonStart(X, Y);
        if (Button == vbLeftButton && bandMode(CurrentGlyph)) {
            switch (CurrentGlyph) {
            case cgPoint:
                // Two inverted draws of the press pixel cancel out, so the point drawn on the
                // press stays as it was.
                drawRubberBand();
                drawRubberBand();
                XTwipsMove_ = X;
                YTwipsMove_ = Y;
                break;
            case cgCircle:
            case cgRectangle:
            case cgCenteredRectangle:
            case cgLine:
                // Erases with the old move point, then draws with the new one; drawing before the
                // update would leave trails.
                drawRubberBand();
                XTwipsMove_ = X;
                YTwipsMove_ = Y;
                drawRubberBand();
                break;
            case cgApertureCircle:
            case cgApertureSquare:
                // Apertures follow the mouse: the old one is erased, the press point moves to the
                // current point and the new one is drawn there.
                drawRubberBand();
                XPixelDown = PixelX;
                YPixelDown = PixelY;
                XTwipsDown_ = XTwipsMove_ = X;
                YTwipsDown_ = YTwipsMove_ = Y;
                drawRubberBand();
                break;
            default: break;
            }
            // Only the modes up to cgLine keep a move pixel; apertures update XPixelDown instead.
            if (CurrentGlyph <= cgLine) {
                XPixelMove = PixelX;
                YPixelMove = PixelY;
            }
        }
        // The astro tool gets every move with or without a button; the magnifier only gets moves
        // with the left button held.
        if (ActiveTool == ttAstroTool)
            CallMouseEntry(ttAstroTool, MouseEvent::Move, DocHandle::ofSlot(Tag), Button, Shift);
        else if (ActiveTool == ttMag && Button == vbLeftButton)
            CallMouseEntry(ttMag, MouseEvent::Move, DocHandle::ofSlot(Tag), Button, Shift);
    } catch (...) {
    }
}

// Ignores right releases. A shift release first recentres the display on the release pixel. The
// active tool's release entry is then called, gated per tool on whether this image recorded the
// press and release points.
void mdiDoc::picView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
    mouseCommonStart(X, Y);
    // The right button belongs to the Image Status window its press raised.
    if (Button & vbRightButton) return;
    std::weak_ptr<int> alive = life_;
    // Recentring happens before any tool runs, and the handler stops if the document went away
    // during the redraw.
    if (Shift & vbShiftMask) {
        CenterX = int16_t(nearest(PixelX));
        CenterY = int16_t(nearest(PixelY));
        DisplayImage(false, false, false, 0, 0);
        if (alive.expired()) return;
    }
    // The tools that read the press and release points act only on points
    // this image recorded: a left release when its own drag recorded them (a
    // release in a mode that records nothing would hand them stale points), a
    // release of another button when the last left drag here recorded them.
    bool thisDrag = false;
    if (Button == vbLeftButton && bandMode(CurrentGlyph)) {
        XPixelUp = PixelX;
        YPixelUp = PixelY;
        // Press-recording modes need this image's own press. Pointer modes record only the
        // release, so any left release in them counts.
        thisDrag = PressRecorded_ || !pressMode(CurrentGlyph);
        // Kept for a later release of another button, which reuses it.
        PointsRecorded_ = thisDrag;
        // Modes from cgTextPointer onward got a cursor on the press, and it is reset here.
        if (CurrentGlyph >= cgTextPointer) defaultPointer(Picture());
    }
    // A non-left release falls back on the flag stored by the last left release in a band mode.
    const bool pointsRecorded = Button == vbLeftButton ? thisDrag : PointsRecorded_;
    // Reset so that the next release needs a new press.
    PressRecorded_ = false;
    const DocHandle self = DocHandle::ofSlot(Tag);
    auto route = [&] { CallMouseEntry(ActiveTool, MouseEvent::Release, self, Button, Shift); };
    switch (ActiveTool) {
    // With recorded points the profile tool clears its glyphs and is called like the pix tools;
    // without them nothing happens.
    case ttProfileTool:
        if (!pointsRecorded) break;
        [[fallthrough]];
    case ttPixTool:
    case ttPixelTool:
        Draw_ClearMyGlyphs(ActiveTool);
        if (alive.expired()) return;
        route();
        break;
    case ttMag:
        if (Button == vbLeftButton) route();
        break;
    // The RGB registration tool is not called; it only keeps the release pixel, for any button and
    // mode.
    case ttRegRGB:
        XPixelUp = PixelX;
        YPixelUp = PixelY;
        break;
    // These tools are called on every release, whether or not points were recorded.
    case ttMultipleImagePhotometry:
    case ttExtractivePhotometry:
    case ttAstroTool:
    case ttCrop:
    case ttMagnitudeEstimationTool:
    case ttSelectROI:
    case ttMagnitudeExtractionTool: route(); break;
    // These tools read the press and release points, so they are called only when points were
    // recorded.
    case ttSingleStarPhotometry:
    case ttSingleImagePhotometry:
    case ttStarImageTool:
    case ttDeconvolution:
    case ttSkyBackgroundFixer:
    case ttFatStarFixer:
    case ttPatchTool:
    case ttPixelPusher:
    case ttRollingPinTool:
    case ttStarColorTool:
        if (pointsRecorded) route();
        break;
    default: break;
    }
}

// The pixel the preceding press and release left.
void mdiDoc::picView_DblClick() {
    // PixelX/PixelY are the clamped float position that mouseCommonStart stored for the last
    // event.
    DblClickX = PixelX;
    DblClickY = PixelY;
    DblClickPV = FPDImage_(nearest(PixelX), nearest(PixelY));
    Ui::get().beep();
}

// Any key stops the tool timer. Only the crop tool reacts: its box moves by 1 with no modifier or
// by 10 with Shift alone, through the crop arrow entries. Other modifier sets and other key codes
// do nothing.
void mdiDoc::picView_KeyDown(int16_t KeyCode, int16_t Shift) {
    if (auto& timer = DocManagement::links().SetToolTimer) timer(false);
    if (ActiveTool != ttCrop) return;
    int16_t step = 0;
    if (Shift == 0) step = 1;
    if (Shift == vbShiftMask) step = 10;
    if (step == 0) return;
    const ArrowEntries& crop = GetArrowEntries(ttCrop);
    // Each pair of key codes maps to one crop move entry, and an empty entry is not called.
    const std::function<void(int16_t)>* move = nullptr;
    switch (KeyCode) {
    case 37:
    case 100: move = &crop.MoveLeft; break;
    case 39:
    case 102: move = &crop.MoveRight; break;
    case 38:
    case 104: move = &crop.MoveUp; break;
    case 40:
    case 98: move = &crop.MoveDown; break;
    default: return;
    }
    if (*move) (*move)(step);
}

void mdiDoc::picView_KeyUp(int16_t KeyCode, int16_t Shift) {
    (void)KeyCode;
    (void)Shift;
    // Restarts the tool timer on any key release, pairing with the stop in KeyDown.
    if (auto& timer = DocManagement::links().SetToolTimer) timer(true);
}
