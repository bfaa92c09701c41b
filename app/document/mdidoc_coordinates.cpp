// Picture twips and image pixels. The picture's scale starts at (0, 0) in
// twips, 15 to a screen pixel; the image is stretched only along the axis of
// its pixels' longer side.
#include "mdidoc.h"
#include "settings/placement.h"

namespace {
constexpr double Tw = KOR::TwipsPerPixel;
constexpr double ScaleLeft = 0, ScaleTop = 0;
}  // namespace

void mdiDoc::DisplayScales(float& sx, float& sy) const {
    if (AspectRatio >= 1) {
        sx = Zoom * AspectRatio;
        sy = Zoom;
    } else {
        sx = Zoom;
        sy = Zoom * (1 / AspectRatio);
    }
}

void mdiDoc::XYTwipsToXYPixels(float X_twips, float Y_twips, float& X_pixels, float& Y_pixels) const {
    float sx = 1, sy = 1;
    DisplayScales(sx, sy);
    X_pixels = float(StartOffsetX + (double(X_twips) - ScaleLeft) / (Tw * sx) - 0.5);
    Y_pixels = float(StartOffsetY + (double(Y_twips) - ScaleTop) / (Tw * sy) - 0.5);
}

void mdiDoc::XYPixelsToXYTwips(float X_pixels, float Y_pixels, float& X_twips, float& Y_twips) const {
    float sx = 1, sy = 1;
    DisplayScales(sx, sy);
    X_twips = float((double(X_pixels) - StartOffsetX + 0.5) * Tw * sx + ScaleLeft);
    Y_twips = float((double(Y_pixels) - StartOffsetY + 0.5) * Tw * sy + ScaleTop);
}

float mdiDoc::TwipsToPixels(float Twips) const { return float(double(Twips) / (Tw * double(Zoom))); }
float mdiDoc::PixelsToTwips(float Pixels) const { return float(Tw * double(Zoom) * double(Pixels)); }

void mdiDoc::SetDisplayCenter(int16_t X, int16_t Y) {
    CenterX = X;
    CenterY = Y;
}
