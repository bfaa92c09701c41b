/*
 * Implements the mosaic and demosaic engine on plain planes. Mosaic turns each pixel's Lum, hue
 * and Sat into red, green and blue, keeps the one value the layout's sensor records there, and
 * stores the result in MosaicPlane and Lum. DeMosaic chooses an interpolation by layout and method
 * name. Every interpolation runs through interpolate: it copies Lum into MosaicPlane, lets the
 * method's fill write red, green and blue planes through MosaicInterpolation, then applies the
 * white-balance factors and converts back. The caller's planes are replaced only after the size
 * checks and the overflow test pass.
 */
#include "cameraraw/clsmosaicdemosaic.h"

#include <algorithm>
#include <cmath>

#include "cameraraw/mosaicinterpolation.h"
#include "error/korerror.h"

using namespace MosaicInterpolation;

namespace {

constexpr const char* kSource = "clsMosaicDemosaic";

struct RGB {
    float r = 0, g = 0, b = 0;
};

// Value, hue and saturation to red, green and blue. A hue outside 0 ... 360
// (NaN included) writes nothing: the pixel keeps the previous pixel's values.
void LumHueSatToRGB(float Lum, float hue, float Sat, RGB& out) {
    // Negative values clip to 0; with Sat 0 the pixel is grey at V, whatever the hue.
    const float V = Lum < 0 ? 0.0f : Lum;
    if (Sat == 0) {
        out = {V, V, V};
        return;
    }
    if (!(hue >= 0 && hue <= 360)) return;
    // Hue 360 wraps to 0, and h is the position among six sectors: hue 90 gives h 1.5, i 1 and f
    // 0.5, so red is V(1 - S/2), green V and blue p.
    const double h = (hue == 360 ? 0.0 : double(hue)) / 60;
    const int i = int(std::floor(h));
    const double f = h - i, S = Sat;
    const float p = float(V * (1 - S)), q = float(V * (1 - S * f)), t = float(V * (1 - S * (1 - f)));
    switch (i) {
        case 0: out = {V, t, p}; break;
        case 1: out = {q, V, p}; break;
        case 2: out = {p, V, t}; break;
        case 3: out = {p, q, V}; break;
        case 4: out = {t, p, V}; break;
        // Only i 5 reaches here, because hue below 360 keeps h below 6.
        default: out = {V, p, q}; break;
    }
}

void RGBToLumHueSat(float R, float G, float B, float& Lum, float& hue, float& Sat) {
    if (R < 0) R = 0;
    if (G < 0) G = 0;
    if (B < 0) B = 0;
    const float mx = std::max({R, G, B}), mn = std::min({R, G, B});
    Lum = mx;
    // Sat is the spread over the largest; an all-zero pixel gets Sat 0 and hue 0 without a
    // division by zero.
    Sat = mx != 0 ? float((double(mx) - mn) / mx) : 0.0f;
    if (Sat == 0) {
        hue = 0;
        return;
    }
    const double d = double(mx) - mn;
    double h;
    // A tie for the largest is decided in favour of red first, then green; e.g. R 200, G 100, B 0
    // gives h 30.
    if (R == mx)
        h = 60 * (double(G) - B) / d;
    else if (G == mx)
        h = 60 * (double(B) - R) / d + 120;
    else
        h = 60 * (double(R) - G) / d + 240;
    // Only a red-largest pixel with blue above green comes out negative: R 200, G 0, B 100 gives
    // -30, stored as 330.
    if (h < 0)
        h += 360;
    else if (h > 360)
        h -= 360;
    hue = float(h);
}

bool rgbLayout(const QString& cfa, RedSite& red) {
    // red holds red's column then row within the 2 x 2 block; GRGB, green-red over blue-green,
    // puts red at column 1, row 0.
    if (cfa == QLatin1String("RGGB")) red = {0, 0};
    else if (cfa == QLatin1String("BGGR")) red = {1, 1};
    else if (cfa == QLatin1String("GRGB")) red = {1, 0};
    else if (cfa == QLatin1String("GBRG")) red = {0, 1};
    else return false;
    return true;
}

// Lum sets the size of every operation: a 0-based plane of two dimensions.
void requireLum(const clsMosaicDemosaic::Plane& Lum) {
    if (Lum.dims() != 2 || Lum.lbound(1) != 0 || Lum.lbound(2) != 0) throw KorError::standard(9, kSource);
}

// A plane read at every index of Lum.
void requireCovers(const clsMosaicDemosaic::Plane& p, const clsMosaicDemosaic::Plane& Lum) {
    // A plane may start below 0 or reach further; it only has to cover every index of Lum.
    if (p.dims() != 2 || p.lbound(1) > 0 || p.lbound(2) > 0 || p.ubound(1) < Lum.ubound(1) ||
        p.ubound(2) < Lum.ubound(2))
        throw KorError::standard(9, kSource);
}

bool allFinite(const clsMosaicDemosaic::Plane& p) {
    return std::all_of(p.vec().begin(), p.vec().end(), [](float v) { return std::isfinite(v); });
}

enum class MosaicKind { RGB, CYGM, CYGMCYMG };

// The sample a sensor of the layout records at (x, y).
float sampleAt(MosaicKind kind, RedSite red, int x, int y, const RGB& c) {
    // The complementary colours are the means of two primaries: r 100, g 50, b 0 gives Cy 25, Ye
    // 75 and Mg 50.
    const float Cy = float((double(c.g) + c.b) / 2), Ye = float((double(c.r) + c.g) / 2),
                Mg = float((double(c.r) + c.b) / 2);
    const bool xEven = x % 2 == 0;
    switch (kind) {
        case MosaicKind::RGB:
            switch (SiteOf(red, x, y)) {
                case Site::Red: return c.r;
                case Site::Blue: return c.b;
                default: return c.g;
            }
        case MosaicKind::CYGM:
            // CYGM repeats every 2 rows: cyan and yellow on even rows, green and magenta on odd
            // rows, with the even column first.
            if (y % 2 == 0) return xEven ? Cy : Ye;
            return xEven ? c.g : Mg;
        case MosaicKind::CYGMCYMG:
            // CYGMCYMG repeats every 4 rows; rows 1 and 3 swap the columns of green and magenta.
            switch (y % 4) {
                case 1: return xEven ? c.g : Mg;
                case 3: return xEven ? Mg : c.g;
                default: return xEven ? Cy : Ye;
            }
    }
    return 0;
}

}  // namespace

bool clsMosaicDemosaic::Mosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    MosaicKind kind = MosaicKind::RGB;
    RedSite red{0, 0};
    // The layout is resolved before any check, so an unknown name returns false with nothing read.
    if (rgbLayout(CFAType_, red)) kind = MosaicKind::RGB;
    else if (CFAType_ == QLatin1String("CYGM")) kind = MosaicKind::CYGM;
    else if (CFAType_ == QLatin1String("CYGMCYMG")) kind = MosaicKind::CYGMCYMG;
    else return false;

    requireLum(Lum);
    requireCovers(hue, Lum);
    requireCovers(Sat, Lum);
    const int Xmax = Lum.ubound(1), Ymax = Lum.ubound(2);
    Plane mosaic(0, Xmax, 0, Ymax);
    RGB c;  // carried from pixel to pixel
    bool finiteIn = true, finiteOut = true;
    for (int y = 0; y <= Ymax; ++y)
        for (int x = 0; x <= Xmax; ++x) {
            const float L = Lum(x, y), H = hue(x, y), S = Sat(x, y);
            // Overflow is raised only when finite input gave a non-finite sample, so non-finite
            // input carries through without an error.
            finiteIn = finiteIn && std::isfinite(L) && std::isfinite(H) && std::isfinite(S);
            LumHueSatToRGB(L, H, S, c);
            const float v = sampleAt(kind, red, x, y, c);
            finiteOut = finiteOut && std::isfinite(v);
            mosaic(x, y) = v;
        }
    if (finiteIn && !finiteOut) throw KorError::standard(6, kSource);
    // MosaicPlane also changes only after the check, so a throw keeps the previous mosaic.
    MosaicPlane = std::move(mosaic);
    Lum = MosaicPlane;
    return true;
}

bool clsMosaicDemosaic::DeMosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    RedSite red;
    if (rgbLayout(CFAType_, red)) {
        // BLI and VNG share the bilinear route; an RGB layout with any other method name, such as
        // PPG, returns false.
        if (DeMotype_ == QLatin1String("BLI") || DeMotype_ == QLatin1String("VNG"))
            return RGB_BiLinearDeMosaic(Lum, hue, Sat);
        if (DeMotype_ == QLatin1String("GABI")) return RGB_GradientAwareBiLinearDeMosaic(Lum, hue, Sat);
        if (DeMotype_ == QLatin1String("ACP")) return RGB_AdaptiveColorPlaneDeMosaic(Lum, hue, Sat);
        return false;
    }
    // CYGM is the only layout outside RGB with an interpolation, so CYGMCYMG and unknown layouts
    // return false.
    if (CFAType_ == QLatin1String("CYGM")) return CYGM_BiLinearDeMosaic(Lum, hue, Sat);
    return false;
}

template <typename Fill>
bool clsMosaicDemosaic::interpolate(Plane& Lum, Plane& hue, Plane& Sat, Fill fill) {
    requireLum(Lum);
    const int Xmax = Lum.ubound(1), Ymax = Lum.ubound(2);
    // fill works on MosaicPlane, not on Lum, so the adaptive pre-multiplication changes only the
    // stored copy; MosaicPlane is already replaced if the overflow test later throws.
    MosaicPlane = Lum;
    // The factors count as input: a non-finite factor makes non-finite output pass without an
    // overflow error.
    const bool finiteIn = allFinite(MosaicPlane) && std::isfinite(RedFactor_) && std::isfinite(BluFactor_);
    Plane R(0, Xmax, 0, Ymax), G(0, Xmax, 0, Ymax), B(0, Xmax, 0, Ymax);
    fill(MosaicPlane, R, G, B);

    Plane L(0, Xmax, 0, Ymax), H(0, Xmax, 0, Ymax), S(0, Xmax, 0, Ymax);
    bool finiteOut = true;
    // All six planes share the same 0-based shape, so one flat index addresses the same pixel in
    // each.
    for (size_t i = 0; i < L.size(); ++i) {
        // White balance: red and blue only.
        const float r = R.data()[i] * RedFactor_, g = G.data()[i], b = B.data()[i] * BluFactor_;
        finiteOut = finiteOut && std::isfinite(r) && std::isfinite(g) && std::isfinite(b);
        RGBToLumHueSat(r, g, b, L.data()[i], H.data()[i], S.data()[i]);
    }
    if (finiteIn && !finiteOut) throw KorError::standard(6, kSource);
    Lum = std::move(L);
    hue = std::move(H);
    Sat = std::move(S);
    return true;
}

bool clsMosaicDemosaic::RGB_BiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    RedSite red;
    if (!rgbLayout(CFAType_, red)) return false;
    // Each RGB member checks the layout itself, because it can be called without going through
    // DeMosaic.
    return interpolate(Lum, hue, Sat, [red](Plane& M, Plane& R, Plane& G, Plane& B) { BiLinear(M, red, R, G, B); });
}

bool clsMosaicDemosaic::RGB_GradientAwareBiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    RedSite red;
    if (!rgbLayout(CFAType_, red)) return false;
    return interpolate(Lum, hue, Sat, [red](Plane& M, Plane& R, Plane& G, Plane& B) {
        BiLinear(M, red, R, G, B);
        GradientCorrections(M, red, R, G, B);
    });
}

bool clsMosaicDemosaic::RGB_AdaptiveColorPlaneDeMosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    RedSite red;
    if (!rgbLayout(CFAType_, red)) return false;
    return interpolate(Lum, hue, Sat, [&](Plane& M, Plane& R, Plane& G, Plane& B) {
        // The pre-multipliers scale MosaicPlane before the adaptive interpolation reads it.
        PreMultiply(M, red, RedPreMultiplier_, BluPreMultiplier_);
        AdaptiveColorPlane(M, red, R, G, B);
    });
}

bool clsMosaicDemosaic::CYGM_BiLinearDeMosaic(Plane& Lum, Plane& hue, Plane& Sat) {
    return interpolate(Lum, hue, Sat, [](Plane& M, Plane& R, Plane& G, Plane& B) { CYGMBiLinear(M, R, G, B); });
}
