/*
 * Colour-calculator arithmetic: CalculateWeights combines Airmass and ExtinctionFactor to turn six
 * reference-star fluxes into weights scaled so the largest corrected red, green or blue weight is
 * 1. Every division there goes through divide, which throws KorError 11 on a zero divisor.
 */
#include "colour/colorcalc.h"

#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"

namespace ColorCalc {

namespace {

// VB's Single division, which raises error 11 where C++ gives an infinity.
float divide(float a, float b) {
    if (b == 0) throw KorError::standard(11, "ColorCalc");
    return a / b;
}

}  // namespace

double Airmass(double altitude) {
    // Example: altitude 30 gives a zenith distance of 60 degrees, cos 0.5, airmass 2.
    const double z = (90.0 - altitude) * 0.017453292519943278;
    return 1.0 / std::cos(z);
}

// Example: k 0.2 at X 2 gives 10^-0.08, about 0.832; at X 1 the factor is 1.
float ExtinctionFactor(float k, double X) { return float(std::pow(10.0, (X - 1.0) * (double(k) * -0.4))); }

bool NeedsFlux(int set, int filter) {
    switch (set) {
    case SetRGB: return filter <= Blue;
    case SetCMY: return filter >= Cyan;
    default: return true;
    }
}

Six CalculateWeights(int set, const Six& flux, float altitude, float redExtinct, float greenExtinct,
                     float blueExtinct) {
    const double X = Airmass(altitude);
    const float fr = ExtinctionFactor(redExtinct, X), fg = ExtinctionFactor(greenExtinct, X),
                fb = ExtinctionFactor(blueExtinct, X);
    float R = flux[Red], G = flux[Green], B = flux[Blue];
    const float Cy = flux[Cyan], Mg = flux[Magenta], Ye = flux[Yellow];
    // CMY fluxes are turned into red, green and blue first; the CMY weights then become 1.
    if (set == SetCMY) {
        R = Mg + Ye - Cy;
        G = Cy + Ye - Mg;
        B = Cy + Mg - Ye;
    }
    // Raw pair sums for the complementary weights of "RGB + CMY".
    const float GB = G + B, BR = B + R, GR = G + R;

    const float r = divide(R, fr), g = divide(G, fg), b = divide(B, fb);
    // n is the largest positive corrected flux, or 0 when none is positive, so the divisions
    // throw. Example: r 2, g 4, b 1 give 0.5, 1, 0.25.
    float n = 0;
    if (r > 0) n = r;
    if (g > n) n = g;
    if (b > n) n = b;
    Six w{divide(r, n), divide(g, n), divide(b, n), 0, 0, 0};
    if (set == SetCMY) {
        w[Cyan] = w[Magenta] = w[Yellow] = 1;
    } else if (set == SetRGBCMY) {
        w[Cyan] = divide(Cy, GB);
        w[Magenta] = divide(Mg, BR);
        w[Yellow] = divide(Ye, GR);
    }
    return w;
}

bool MeasureFlux(mdiDoc& doc, float x, float y, int16_t insideRadius, int16_t outsideRadius, float& flux) {
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    if (!doc.Photometry_StarBrightness(x, y, float(insideRadius), float(insideRadius), float(outsideRadius), StSum,
                                       StPix, SkSum, SkPix, StarMax))
        return false;
    // Example: 100 aperture pixels summing 5000, with sky 2000 over 200 pixels, give 100 x (50 -
    // 10) = 4000.
    flux = float(StPix) * (StSum / float(StPix) - SkSum / float(SkPix));
    return true;
}

int16_t OutsideRadiusLimit(const mdiDoc* doc) {
    if (!doc) return 12;
    return int16_t(std::min(doc->ImageWidth, doc->ImageHeight) / 2);
}

}  // namespace ColorCalc
