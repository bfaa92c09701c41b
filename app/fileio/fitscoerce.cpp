#include "fileio/fitscoerce.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "binder/binder.h"
#include "fileio/documenttypes.h"
#include "fileio/ccdimage.h"
#include "base/hooks.h"
#include "base/overcores.h"

struct SAFEARRAY;

namespace FileIO {

FITSUserRange FITSSaveUserRange;
std::function<void(float&, float&)> CurrentDisplayLevels;

namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    fpColor_ConvertLumSatHue_to_RGBImages{"libkor32fp.so", "fpColor_ConvertLumSatHue_to_RGBImages"};

using Planes = std::vector<VBArray<float>*>;

struct Extremes {
    double min, max;
    bool nan = false;       // some element is NaN
    bool infinite = false;  // some element is +inf or -inf
};

// Smallest and largest finite value over all planes; NaN and the infinities
// never count, but are noted. Pieces of a plane are scanned on the cores and
// their results taken in order with the same strict tests, so the value
// found (down to the sign of a zero) is the one a single pass finds. Without
// a finite value both are 0.
Extremes extremes(const Planes& planes) {
    constexpr float kLo = 3.4028230e38f, kHi = -3.4028230e38f;
    float lo = kLo, hi = kHi;
    bool nan = false, infinite = false, finite = false;
    for (auto* p : planes) {
        const float* d = p->data();
        const size_t n = p->size();
        const size_t pieces = n < (size_t(1) << 18) ? 1 : Parallel::CoreCount();
        struct Found {
            float lo, hi;
            bool nan, infinite, finite;
        };
        std::vector<Found> found(pieces, {kLo, kHi, false, false, false});
        Parallel::ForPieces(n, pieces, [&](size_t k, size_t b, size_t e) {
            Found f{kLo, kHi, false, false, false};
            for (size_t i = b; i < e; ++i) {
                const float v = d[i];
                if (!std::isfinite(v)) {
                    (std::isnan(v) ? f.nan : f.infinite) = true;
                    continue;
                }
                f.finite = true;
                if (v < f.lo) f.lo = v;
                if (v > f.hi) f.hi = v;
            }
            found[k] = f;
        });
        for (const Found& f : found) {
            if (f.lo < lo) lo = f.lo;
            if (f.hi > hi) hi = f.hi;
            nan = nan || f.nan;
            infinite = infinite || f.infinite;
            finite = finite || f.finite;
        }
    }
    if (!finite) lo = hi = 0;
    return {lo, hi, nan, infinite};
}

// +inf becomes the largest finite value, -inf the smallest: an integer file
// has no infinity, and the range the file is made for is the finite one.
void pinInfinities(const Planes& planes, Extremes e) {
    if (!e.infinite) return;
    const float lo = float(e.min), hi = float(e.max);
    for (auto* p : planes) {
        float* d = p->data();
        Parallel::OverCores(p->size(), [=](size_t b, size_t end) {
            for (size_t i = b; i < end; ++i)
                if (std::isinf(d[i])) d[i] = d[i] > 0 ? hi : lo;
        });
    }
}

void clip(const Planes& planes, double lo, double hi) {
    for (auto* p : planes) {
        float* d = p->data();
        Parallel::OverCores(p->size(), [=](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) d[i] = float(std::clamp(double(d[i]), lo, hi));
        });
    }
}

// v -> lo + (hi - lo) * t, t = (v - min) / (max - min) limited to 0..1; an
// undefined t (uniform image) counts as 0. NaN stays NaN: the writer stores
// it as the file's blank.
void stretch(const Planes& planes, Extremes e, double lo, double hi) {
    const double range = e.max - e.min;
    for (auto* p : planes) {
        float* d = p->data();
        Parallel::OverCores(p->size(), [=](size_t b, size_t end) {
            for (size_t i = b; i < end; ++i) {
                if (std::isnan(d[i])) continue;
                double t = range > 0 ? (double(d[i]) - e.min) / range : 0.0;
                if (!(t > 0)) t = 0;
                if (t > 1) t = 1;
                d[i] = float(lo + (hi - lo) * t);
            }
        });
    }
}

double limitAndRound(double v) { return std::nearbyint(std::clamp(v, -1.0e9, 1.0e9)); }

void makeRGBFromLumSatHue(CCDImageRecord& r) {
    for (auto* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) p->redim2(0, r.FPDImage.ubound(1), 0, r.FPDImage.ubound(2));
    fpColor_ConvertLumSatHue_to_RGBImages(r.FPDImage.ppsa(), r.SatImage.ppsa(), r.HueImage.ppsa(), r.RedImage.ppsa(),
                                          r.GrnImage.ppsa(), r.BluImage.ppsa());
}

}  // namespace

void CoerceFITSData() {
    CCDImageRecord& r = KOR::CCDImage;
    const bool colour = r.ImageType == itColor || r.ImageType == itColorDark;
    if (r.ImageType == itColor) makeRGBFromLumSatHue(r);
    const Planes planes = colour ? Planes{&r.RedImage, &r.GrnImage, &r.BluImage} : Planes{&r.FPDImage};

    double span, offset;
    switch (r.FITSSaveBitpix) {
    case 8: span = 255; offset = 0; break;
    case 16: span = 65535; offset = 32768; break;
    case 32: span = 4294967295.0; offset = 2147483648.0; break;
    case 64: pinInfinities(planes, extremes(planes)); return;
    default: return;
    }
    const int mode = r.FITSSaveCoerce;
    if (mode < 0 || mode > 3) return;

    Extremes e = extremes(planes);
    pinInfinities(planes, e);
    // NaN is stored as the writer's BLANK, the highest stored value of
    // BITPIX 8 and the lowest of the others: every other value keeps clear
    // of it.
    if (e.nan) {
        span -= 1;
        if (r.FITSSaveBitpix != 8) offset -= 1;
    }

    if (mode == fcClipMinMax) {
        // Whole-number limits, so that whole-number data keep their values.
        e.min = limitAndRound(e.min);
        e.max = limitAndRound(e.max);
        if (r.FITSSaveBitpix == 32 && !colour) {
            r.FITSSaveBZero = 0;
            r.FITSSaveBScale = 1;
            return;
        }
        if (e.max - e.min > span) clip(planes, e.min, e.min + span);
        r.FITSSaveBZero = e.min + offset;
        r.FITSSaveBScale = 1;
        return;
    }

    double lo = 0, hi = span;
    if (mode == fcStretchBlackWhite) {
        float black = 0, white = 0;
        KOR::RequireHook(CurrentDisplayLevels, "FileIO::CurrentDisplayLevels")(black, white);
        lo = black;
        hi = white;
    } else if (mode == fcStretchUserRange) {
        lo = FITSSaveUserRange.Min;
        hi = FITSSaveUserRange.Max;
    }
    stretch(planes, e, float(lo), float(hi));
    e = extremes(planes);
    r.FITSSaveBZero = e.min + offset;
    if (e.max - e.min > span) clip(planes, e.min, e.min + span);
    r.FITSSaveBScale = 1;
}

}  // namespace FileIO
