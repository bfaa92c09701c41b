#include "filters/topo.h"

#include <algorithm>
#include <cmath>

#include "base/mathops.h"
#include "base/overcores.h"

namespace Topo {

namespace {
// The program's degrees per radian and right angle, not the exact values.
constexpr double kDegreesPerRadian = 57.2956;
constexpr double kRightAngle = 1.5708;
constexpr int kLargestSlope = 4095;

int32_t reflectance(float s, float t) {
    float a = float(65535.0 / (std::cos(double(s)) / std::cos(double(t)) + 1));
    if (a < 0) a = 0;
    if (a > 65535) a = 65535;
    return int32_t(std::nearbyint(a));
}

}  // namespace

void IlluminationTable(Table& Illum, float ElevOfSun, float Separation) {
    const float E = float(double(ElevOfSun) / kDegreesPerRadian);
    Illum.assign(2 * TableOffset + 1, 0);
    for (int i = -TableOffset; i <= TableOffset; ++i) {
        const float s = float(std::atan(std::fabs(double(i) / double(Separation))));
        int32_t& entry = Illum[size_t(i + TableOffset)];
        if (i >= 0)
            entry = reflectance(s, float(kRightAngle - double(s) - double(E)));
        else if (s >= E)
            entry = 0;  // facing away at or beyond the sun's elevation: shadow
        else
            entry = reflectance(s, float(double(s) + kRightAngle - double(E)));
    }
}

VBArray<float> Render(const VBArray<float>& P, const Table& Illum, float AzimOfSun) {
    const int32_t Xmax = P.ubound(1), Ymax = P.ubound(2);
    VBArray<float> R(0, Xmax, 0, Ymax);
    const double A = AzimOfSun;
    if (A > 360) return R;
    const float w = float(std::fabs(std::sin(A / kDegreesPerRadian)));
    const float u = float(std::fabs(1.0 - double(w)));
    // The neighbours on the sun's side: dx for the horizontal one, dy for
    // the vertical one; each quadrant takes its own pair.
    const int dx = A <= 180 ? -1 : 1;
    const int dy = (A >= 90 && A <= 270) ? 1 : -1;
    const int32_t firstRow = dy < 0 ? 1 : 0, lastRow = dy < 0 ? Ymax : Ymax - 1;
    const int32_t width = Xmax + 1;
    const float* p = P.data();
    float* r = R.data();
    const int32_t* table = Illum.data() + TableOffset;
    const int32_t rows = std::max(0, lastRow - firstRow + 1);
    Parallel::OverCores(
        size_t(rows),
        [&](size_t b, size_t e) {
            for (int32_t y = firstRow + int32_t(b); y < firstRow + int32_t(e); ++y) {
                const float* row = p + size_t(y) * width;
                const float* vertical = p + size_t(y + dy) * width;
                float* out = r + size_t(y) * width;
                for (int32_t x = 1; x < Xmax; ++x) {
                    float v = float(double(row[x]) - double(u) * double(vertical[x]) - double(w) * double(row[x + dx]));
                    const int16_t k = int16_t(std::nearbyint(Math::Clamp(-kLargestSlope, v, kLargestSlope)));
                    out[x] = float(table[k]);
                }
                if (Xmax >= 2) {
                    out[0] = out[1];
                    out[Xmax] = out[Xmax - 1];
                }
            }
        },
        std::max<size_t>(1, 65536 / size_t(width)));
    if (Ymax >= 1) {
        const int32_t target = dy < 0 ? 0 : Ymax, from = dy < 0 ? 1 : Ymax - 1;
        std::copy_n(r + size_t(from) * width, width, r + size_t(target) * width);
    }
    return R;
}

}  // namespace Topo
