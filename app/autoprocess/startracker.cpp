#include "autoprocess/startracker.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace MultiProc {

namespace {

// Rounds to the nearest integer, halves to even (the default rounding mode).
double roundEven(double v) { return std::nearbyint(v); }

bool fitsInt16(double v) { return v >= -32768.0 && v <= 32767.0; }

// The circular window over the search box: which pixels are inside, with the
// widths the results depend on (each distance and the sum of squares rounded
// to single precision).
struct Window {
    float X, Y, Aspect, RadiusSq;
    bool inside(int x, int y) const {
        const float dx = X - float(x);
        const float dy = (Y - float(y)) / Aspect;
        const float d2 = dx * dx + dy * dy;
        return d2 <= RadiusSq;
    }
};

}  // namespace

bool TrackStar(const CCDImageRecord& Image, float Radius, float& X, float& Y) {
    const float aspect = Image.AspectRatio;
    if (!std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Radius) || !std::isfinite(aspect)) return false;
    // A y distance divided by an aspect of 0 is a division error.
    if (aspect == 0.0f) return false;

    // 1. Search box, 16-bit.
    const float ry = Radius * aspect;
    const double xs = roundEven(double(X - Radius)) - 2, xe = roundEven(double(X + Radius)) + 2;
    const double ys = roundEven(double(Y - ry)) - 2, ye = roundEven(double(Y + ry)) + 2;
    for (double v : {xs, xe, ys, ye})
        if (!fitsInt16(v)) return false;
    if (xs < 0 || xe > Image.Xmax || ys < 0 || ye > Image.Ymax) return false;
    const VBArray<float>& plane = Image.FPDImage;
    if (plane.dims() != 2 || plane.lbound(1) != 0 || plane.lbound(2) != 0 || plane.ubound(1) < Image.Xmax ||
        plane.ubound(2) < Image.Ymax)
        return false;
    const int x0 = int(xs), x1 = int(xe), y0 = int(ys), y1 = int(ye);
    const size_t stride = plane.count(1);
    const float* px = plane.data();
    auto at = [px, stride](int x, int y) { return px[size_t(y) * stride + size_t(x)]; };
    const Window win{X, Y, aspect, Radius * Radius};

    // 2. Threshold: the running sum is a 32-bit integer, rounded after every
    // addition; the counts are 16-bit.
    double sum = 0;
    int count = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            if (!win.inside(x, y)) continue;
            const float v = at(x, y);
            if (!std::isfinite(v)) return false;
            sum = roundEven(sum + double(v));
            if (sum < double(std::numeric_limits<int32_t>::min()) || sum > double(std::numeric_limits<int32_t>::max()))
                return false;
            if (++count > 32767) return false;
        }
    if (count == 0) return false;
    const float threshold = float(sum * double(1.01f) / double(count));

    // 3. Background: the mean of the pixels at or below the threshold.
    float belowSum = 0;
    int below = 0, above = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            if (!win.inside(x, y)) continue;
            const float v = at(x, y);
            if (v > threshold) {
                ++above;
            } else {
                belowSum += v;
                ++below;
            }
        }
    if (!std::isfinite(belowSum)) return false;
    const float background = below >= 1 ? belowSum / float(below) : 0.0f;
    if (above == 0) return false;

    // 4. Centroid of the core: pixels above the threshold with at least four
    // of their eight neighbours above it too.
    float sx = 0, sy = 0, sw = 0;
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
            if (!win.inside(x, y)) continue;
            const float v = at(x, y);
            if (!(v > threshold)) continue;
            int bright = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny)
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx == x && ny == y) continue;
                    const float n = at(nx, ny);
                    if (!std::isfinite(n)) return false;
                    if (n > threshold) ++bright;
                }
            if (bright > 3) {
                const float w = v - background;
                sx += float(x) * w;
                sw += w;
                sy += float(y) * w;
            }
        }
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sw)) return false;

    // 5. Result.
    if (!(sw > 0)) return false;
    X = sx / sw;
    Y = sy / sw;
    return true;
}

}  // namespace MultiProc
