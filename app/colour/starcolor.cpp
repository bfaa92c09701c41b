/*
 * Carries out the star colour edits on a patch copied out of a colour document. PatchAround rounds
 * the centroid and picks the block to edit, and the Limit and Step helpers keep the box values in
 * range. Each edit copies the old Planes whole into the new ones and then changes saturation, and
 * for Blend also hue, inside the disc of radius D. Writes go through the flat index that overPatch
 * hands out, row × width + (x − x1), so each pixel is computed on its own from the old planes.
 */
#include "colour/starcolor.h"

#include <cmath>

#include "base/numberformat.h"
#include "base/overcores.h"

namespace StarColor {

namespace {

int16_t nintSingle(float v) { return NumberFormat::RoundToInt16(double(v)); }

// Distance from the centroid as the edits measure it, in 32-bit floats.
inline float radius(int32_t x, int32_t y, float Xc, float Yc) {
    const float dx = float(x) - Xc, dy = float(y) - Yc;
    return std::sqrt(dx * dx + dy * dy);
}

// The copy of the old planes the edits start from, bounds included.
void copyPlanes(const Planes& from, Planes& to) {
    // All three planes are copied with their bounds, so luminance and every pixel outside the disc
    // carry over as they were.
    to.FPD = from.FPD;
    to.Sat = from.Sat;
    to.Hue = from.Hue;
}

// Runs f(x, y, index) over every pixel of the patch, rows spread over the
// cores (each pixel is computed alone).
template <typename F>
void overPatch(const VBArray<float>& p, F f) {
    // Each call to f writes only its own index, so rows can go to different cores. For a patch x
    // 10..14, y 20..22, w = 5 and pixel (12, 21) is row 1, index 1 × 5 + 2 = 7.
    const int32_t x1 = p.lbound(1), x2 = p.ubound(1), y1 = p.lbound(2), y2 = p.ubound(2);
    const size_t w = size_t(x2 - x1 + 1);
    Parallel::OverCores(
        size_t(y2 - y1 + 1),
        [&](size_t b, size_t e) {
            for (size_t row = b; row < e; ++row) {
                const int32_t y = y1 + int32_t(row);
                for (int32_t x = x1; x <= x2; ++x) f(x, y, row * w + size_t(x - x1));
            }
        },
        64);
}

}  // namespace

// Example: Xc = 100.4, Yc = 50.6, SeekRadius 4, Aggressiveness 1.5 give H = 6, centre (100, 51)
// and the block x 94..106, y 45..57. Only X1 and Y1 are cut at 0, and only X2 and Y2 at Xmax and
// Ymax.
Patch PatchAround(float Xc, float Yc, float SeekRadius, float Aggressiveness, int16_t Xmax, int16_t Ymax) {
    Patch p;
    p.StarCenterX = nintSingle(Xc);
    p.StarCenterY = nintSingle(Yc);
    const float H = Aggressiveness * SeekRadius;
    p.X1 = nintSingle(float(p.StarCenterX) - H);
    p.X2 = nintSingle(float(p.StarCenterX) + H);
    p.Y1 = nintSingle(float(p.StarCenterY) - H);
    p.Y2 = nintSingle(float(p.StarCenterY) + H);
    if (p.X1 < 0) p.X1 = 0;
    if (p.Y1 < 0) p.Y1 = 0;
    if (p.X2 > Xmax) p.X2 = Xmax;
    if (p.Y2 > Ymax) p.Y2 = Ymax;
    return p;
}

float LimitAggressiveness(float A) {
    if (A < 0.4f) A = 0.4f;
    if (A > 12) A = 12;
    return A;
}

float LimitSeekRadius(float R) {
    // The negated test is also true for NaN, which plain comparisons never catch.
    if (!(R >= 2)) R = 2;
    if (R > 32) R = 32;
    return R;
}

float StepAggressiveness(float A, bool up) {
    // The step size depends on the value before the step. 3 goes up to 4 and down to 2, while 2.95
    // goes up to 3.05, which then steps down by 1 to 2.05.
    const float step = A >= 3 ? 1.0f : 0.1f;
    return LimitAggressiveness(up ? A + step : A - step);
}

void DesaturateStarImage(const Planes& oldPatch, Planes& newPatch, float Xc, float Yc, float D) {
    copyPlanes(oldPatch, newPatch);
    const float* oldSat = oldPatch.Sat.data();
    float* sat = newPatch.Sat.data();
    overPatch(oldPatch.Sat, [&](int32_t x, int32_t y, size_t i) {
        const float r = radius(x, y, Xc, Yc);
        // At the centroid r = 0 drains the colour fully, and halfway out (r = D / 2) halves it.
        // Pixels at r ≥ D keep the copied value.
        if (float(r / D) < 1) sat[i] = oldSat[i] * r / D;
    });
}

float CommonHue(float U, float V) {
    float h;
    if (U != 0) {
        const float sgnU = U > 0 ? 1.0f : -1.0f;
        // atan gives −90..90 degrees, and the (1 − sgnU) × 90 term adds 180 when U is negative. U
        // = −1, V = 1 gives −45 + 180 = 135, and U = 1, V = −1 gives −45, lifted to 315 below.
        h = float(std::atan(double(V / U)) * 57.2958 + (1.0 - sgnU) * 90.0);
    } else {
        h = V > 0 ? 90.0f : V < 0 ? -90.0f : 0.0f;
    }
    if (h < 0) h += 360;
    return h;
}

void BlendStarColor(const Planes& oldPatch, Planes& newPatch, float Xc, float Yc, float D) {
    const VBArray<float>& oldSat = oldPatch.Sat;
    const VBArray<float>& oldHue = oldPatch.Hue;
    // The mean runs in one order (x outer, y inner) so its float sums are
    // the same on every run.
    float U = 0, V = 0, W = 0;
    // The hue is turned into radians, and each pixel's chrominance counts by 1 − r / D, so the
    // centre weighs most and the disc's edge almost nothing.
    for (int32_t x = oldSat.lbound(1); x <= oldSat.ubound(1); ++x)
        for (int32_t y = oldSat.lbound(2); y <= oldSat.ubound(2); ++y) {
            const float r = radius(x, y, Xc, Yc);
            const float rD = r / D;
            if (!(rD < 1)) continue;
            const float theta = float(double(oldHue(x, y)) * 0.0174532);
            const float s = oldSat(x, y);
            const float w = 1 - rD;
            U += s * std::cos(theta) * w;
            V += s * std::sin(theta) * w;
            W += w;
        }
    // The copy comes after the sums, which read only the old planes.
    copyPlanes(oldPatch, newPatch);
    // The negated test also stops on a NaN sum, so a NaN W never reaches the division.
    if (!(W > 0)) return;  // no pixel in the disc: nothing to blend
    U /= W;
    V /= W;
    const float hue = CommonHue(U, V);
    const float* oldS = oldSat.data();
    float* sat = newPatch.Sat.data();
    float* hues = newPatch.Hue.data();
    // Every pixel in the disc gets the one mean hue, and its saturation is drained as in
    // DesaturateStarImage.
    overPatch(oldSat, [&](int32_t x, int32_t y, size_t i) {
        const float r = radius(x, y, Xc, Yc);
        if (float(r / D) < 1) {
            hues[i] = hue;
            sat[i] = oldS[i] * r / D;
        }
    });
}

}  // namespace StarColor
