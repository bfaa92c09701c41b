// The library's colour model, one pixel at a time: luminance = the largest
// channel, saturation = (largest - smallest) / largest, hue in degrees (red 0,
// green 120, blue 240). Every export that converts between channels and the
// model's planes goes through these two functions.
#pragma once
#include <cmath>
#include <cstdint>

#include "frame.h"

namespace kfp::color {

struct LumSatHue {
    float lum, sat, hue;
};
struct Channels {
    float r, g, b;
};

// A prepared channel: below 0 or not a number counts as 0.
inline float prepared(float c) { return c > 0 ? c : 0.0f; }

// Forward conversion of channels that are already prepared (0 or more).
inline LumSatHue toLumSatHue(float r, float g, float b) {
    float mx = r;
    if (g > mx) mx = g;
    if (b > mx) mx = b;
    float mn = b;
    if (g < mn) mn = g;
    if (r < mn) mn = r;
    LumSatHue out{mx, 0.0f, 0.0f};
    if (mx != 0) out.sat = float((double(mx) - double(mn)) / double(mx));
    if (out.sat == 0) return out;
    const double d = double(mx) - double(mn);
    double h;
    // Red wins a tie with either, green a tie with blue.
    if (r == mx)
        h = (double(g) - double(b)) * 60.0 / d;
    else if (g == mx)
        h = (double(b) - double(r)) * 60.0 / d + 120.0;
    else
        h = (double(r) - double(g)) * 60.0 / d + 240.0;
    if (h < 0) h += 360.0;
    if (h > 360) h -= 360.0;
    out.hue = float(h);
    return out;
}

// Inverse conversion. v is taken as it is (callers clamp it where they must);
// a saturation of 0 or not a number gives grey. Returns false, writing
// nothing, when the hue falls outside the six sectors (-60 or below, above 360).
inline bool toChannels(float v, float s, float hue, Channels& out) {
    if (s == 0 || std::isnan(s)) {
        out = {v, v, v};
        return true;
    }
    if (hue == 360.0f) hue = 0.0f;
    const float h = float(double(hue) / 60.0);
    const int64_t i = truncate64(h);
    const float f = float(double(h) - double(i));
    const float p = float(double(v) * (1.0 - double(s)));
    const float q = float(double(v) * (1.0 - double(s) * double(f)));
    const float t = float(double(v) * (1.0 - double(s) * (1.0 - double(f))));
    switch (i) {
        case 0: out = {v, t, p}; return true;
        case 1: out = {q, v, p}; return true;
        case 2: out = {p, v, t}; return true;
        case 3: out = {p, q, v}; return true;
        case 4: out = {t, p, v}; return true;
        case 5: out = {v, p, q}; return true;
        default: return false;
    }
}

// Degrees to radians and back, with the factors the model has always used
// (not pi/180), so stored U, V planes convert back as they always have.
constexpr double kDegToRad = 0.0174532;
constexpr double kRadToDeg = 57.2958;

}  // namespace kfp::color
