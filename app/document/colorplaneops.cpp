/*
 * Wraps colour-plane routines of libkor32fp.so, bound by binder::Export, over VBArray planes and
 * ignores their statuses. The per-pixel hexcone conversion and the luminance-driven saturation
 * shaper are computed here. Hue equalisation goes to the brightness module's histogram shaper.
 * Every routine changes the planes it is given in place.
 */
#include "document/colorplaneops.h"

#include <algorithm>
#include <cmath>

#include "binder/binder.h"
#include "document/shapehistogram.h"

namespace {
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpConvertArraysHStoUV{"libkor32fp.so", "fpConvertArraysHStoUV"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpConvertArraysUVtoHS{"libkor32fp.so", "fpConvertArraysUVtoHS"};
binder::Export<int32_t(SAFEARRAY**, float)> fpColorSaturation{"libkor32fp.so", "fpColorSaturation"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float, float, float)> fpColorRollOff{"libkor32fp.so",
                                                                                             "fpColorRollOff"};
binder::Export<int32_t(SAFEARRAY**, float)> fpRotateHue{"libkor32fp.so", "fpRotateHue"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float, float)> fpColorUVBalance{"libkor32fp.so",
                                                                                 "fpColorUVBalance"};
}  // namespace

namespace ColorOps {

void ConvertPixelToRGB(float Hue, float Sat, float Lum, float& Red, float& Green, float& Blue) {
    const float V = std::max(Lum, 0.0f);
    if (Sat == 0) {
        Red = Green = Blue = V;
        return;
    }
    // A hue of exactly 360 is the same colour as 0; without this it would land in sector 6, which
    // the range test below rejects.
    const float H = Hue == 360.0f ? 0.0f : Hue;
    const float h = H / 60.0f;
    const float fi = std::floor(h);
    // A NaN hue, or one below 0 or above 360, fails this test and returns with the outputs
    // untouched. Example: Hue 90, Sat 0.5, Lum 1 gives h 1.5, sector 1, f 0.5, p 0.5, q 0.75, so
    // red 0.75, green 1, blue 0.5.
    if (!(fi >= 0 && fi <= 5)) return;
    const int i = int(fi);
    const float f = h - fi;
    const float p = V * (1 - Sat), q = V * (1 - Sat * f), t = V * (1 - Sat * (1 - f));
    switch (i) {
    case 0: Red = V, Green = t, Blue = p; break;
    case 1: Red = q, Green = V, Blue = p; break;
    case 2: Red = p, Green = V, Blue = t; break;
    case 3: Red = p, Green = q, Blue = V; break;
    case 4: Red = t, Green = p, Blue = V; break;
    default: Red = V, Green = p, Blue = q; break;
    }
}

// The statuses are not examined: the planes are the document's own, of one size.
void ConvertArraysHStoUV(VBArray<float>& Hue, VBArray<float>& Sat) { fpConvertArraysHStoUV(Hue.ppsa(), Sat.ppsa()); }
void ConvertArraysUVtoHS(VBArray<float>& U, VBArray<float>& V) { fpConvertArraysUVtoHS(U.ppsa(), V.ppsa()); }
void ColorSaturation(VBArray<float>& Sat, float Factor) { fpColorSaturation(Sat.ppsa(), Factor); }

// The library takes the high cut before the high roll.
void ColorRolloff(VBArray<float>& Lum, VBArray<float>& Sat, float LoCut, float LoRoll, float HiRoll, float HiCut) {
    fpColorRollOff(Lum.ppsa(), Sat.ppsa(), LoCut, LoRoll, HiCut, HiRoll);
}

void RotateHue(VBArray<float>& Hue, float RotationInDegrees) { fpRotateHue(Hue.ppsa(), RotationInDegrees); }

void HueEqualization(VBArray<float>& Hue) {
    float P1 = 0, P2 = 0, P3 = 0;
    // The input and output ranges are both 0..360; P1, P2 and P3 are passed by reference and not
    // read afterwards.
    BrightnessOps::ShapeHistogram(Hue, 0, 360, 0, 360, BrightnessOps::hsEqualize, true, false, P1, P2, P3);
}

void ColorUVBalance(VBArray<float>& U, VBArray<float>& V, float Uadjust, float Vadjust) {
    fpColorUVBalance(U.ppsa(), V.ppsa(), Uadjust, Vadjust);
}

void ColorSaturationShaper(VBArray<float>& Lum, VBArray<float>& Sat, float BlackLevel, float WhiteLevel,
                           float HighlightParameter, float ShadowParameter) {
    constexpr double Pi = 3.14159265358979;
    // When WhiteLevel is not above BlackLevel, every luminance meets the cut test below, so all
    // saturation becomes 0 and d0 is never divided by.
    const float d0 = WhiteLevel - BlackLevel;
    // Loops over Lum's bounds and indexes Sat with the same pair, so Sat must cover at least those
    // bounds.
    const int32_t x0 = Lum.lbound(1), x1 = Lum.ubound(1), y0 = Lum.lbound(2), y1 = Lum.ubound(2);
    for (int32_t i = x0; i <= x1; ++i) {
        for (int32_t j = y0; j <= y1; ++j) {
            const float L = Lum(i, j);
            if (L <= BlackLevel || L >= WhiteLevel) {
                Sat(i, j) = 0;
                continue;
            }
            // The clamp keeps d within 0..1 against rounding. Example: d 0.5 with both parameters
            // 1 gives about 0.707 from the cosine and about 0.293 from the sine term, so
            // saturation is scaled by about 0.207.
            const float d = std::clamp((L - BlackLevel) / d0, 0.0f, 1.0f);
            const double hi = std::pow(std::cos(d * Pi / 2), double(HighlightParameter));
            const double lo = std::pow(1 - std::sin((1 - d) * Pi / 2), double(ShadowParameter));
            Sat(i, j) = float(Sat(i, j) * hi * lo);
        }
    }
}

}  // namespace ColorOps
