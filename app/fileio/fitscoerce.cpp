#include "fileio/fitscoerce.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "binder/binder.h"
#include "document/displaypanel.h"
#include "document/documenttypes.h"
#include "fileio/ccdimage.h"

struct SAFEARRAY;

namespace FileIO {

FITSUserRange FITSSaveUserRange;
std::function<void(float&, float&)> CurrentDisplayLevels = [](float& black, float& white) {
    DisplayPanel::get().GetBoxBlackWhite(black, white);
};

namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**, SAFEARRAY**)>
    fpColor_ConvertLumSatHue_to_RGBImages{"libkor32fp.so", "fpColor_ConvertLumSatHue_to_RGBImages"};

using Planes = std::vector<VBArray<float>*>;

struct Extremes {
    double min, max;
};

// Smallest and largest value over all planes; NaN never counts.
Extremes extremes(const Planes& planes) {
    float lo = 3.4028230e38f, hi = -3.4028230e38f;
    for (auto* p : planes)
        for (float v : p->vec()) {
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    return {lo, hi};
}

void clip(const Planes& planes, double lo, double hi) {
    for (auto* p : planes)
        for (float& v : p->vec()) v = float(std::clamp(double(v), lo, hi));
}

// v -> lo + (hi - lo) * t, t = (v - min) / (max - min) limited to 0..1; an
// undefined t (uniform image) counts as 0.
void stretch(const Planes& planes, Extremes e, double lo, double hi) {
    const double range = e.max - e.min;
    for (auto* p : planes)
        for (float& v : p->vec()) {
            double t = range > 0 ? (double(v) - e.min) / range : 0.0;
            if (!(t > 0)) t = 0;
            if (t > 1) t = 1;
            v = float(lo + (hi - lo) * t);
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

    double span, offset;
    switch (r.FITSSaveBitpix) {
    case 8: span = 255; offset = 0; break;
    case 16: span = 65535; offset = 32768; break;
    case 32: span = 4294967295.0; offset = 2147483648.0; break;
    default: return;
    }
    const int mode = r.FITSSaveCoerce;
    if (mode < 0 || mode > 3) return;
    const Planes planes = colour ? Planes{&r.RedImage, &r.GrnImage, &r.BluImage} : Planes{&r.FPDImage};

    if (mode == fcClipMinMax) {
        // Whole-number limits, so that whole-number data keep their values.
        Extremes e = extremes(planes);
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
        CurrentDisplayLevels(black, white);
        lo = black;
        hi = white;
    } else if (mode == fcStretchUserRange) {
        lo = FITSSaveUserRange.Min;
        hi = FITSSaveUserRange.Max;
    }
    stretch(planes, extremes(planes), float(lo), float(hi));
    const Extremes e = extremes(planes);
    r.FITSSaveBZero = e.min + offset;
    if (e.max - e.min > span) clip(planes, e.min, e.min + span);
    r.FITSSaveBScale = 1;
}

}  // namespace FileIO
