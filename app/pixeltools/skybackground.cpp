#include "pixeltools/skybackground.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "error/korerror.h"
#include "base/arrayops.h"
#include "base/numberformat.h"
#include "base/overcores.h"

using NumberFormat::RoundToInt32;

namespace PixelTools {

bool AutoSpotGrid(int32_t Xmax, int32_t Ymax, float r, float P, SpotList& spots) {
    spots.clear();
    const int32_t m = RoundToInt32(1.5 * r);
    const int32_t W = Xmax + 1, H = Ymax + 1;
    if (W < 2 * int64_t(m) + 1 || H < 2 * int64_t(m) + 1) return false;
    const float N = float(W) * float(H);
    const int32_t nx = RoundToInt32(std::sqrt(double(W) / H) * std::sqrt(double(N / P)));
    if (nx < 2) return false;
    const float sx = float(double(Xmax - 2 * m) / (nx - 1));
    const int32_t ny = RoundToInt32(float(Ymax - 2 * m) / sx);
    if (ny < 2) return false;
    const float sy = float(double(Ymax - 2 * m) / (ny - 1));
    if (int64_t(nx) * ny > std::numeric_limits<int32_t>::max()) throw KorError::standard(6, "AutoSpot");
    spots.X.reserve(size_t(nx) * size_t(ny));
    spots.Y.reserve(size_t(nx) * size_t(ny));
    for (int32_t i = 0; i < nx; ++i)
        for (int32_t j = 0; j < ny; ++j)
            spots.append(float(m + RoundToInt32(float(i) * sx)), float(m + RoundToInt32(float(j) * sy)));
    return true;
}

std::vector<int32_t> SpotsContaining(const SpotList& spots, float X, float Y, float r) {
    std::vector<int32_t> hits;
    const float r2 = r * r;
    for (int32_t j = 0; j < spots.count(); ++j) {
        const float dx = spots.X[size_t(j)] - X, dy = spots.Y[size_t(j)] - Y;
        if (std::fabs(dx) < r && std::fabs(dy) < r && dx * dx + dy * dy < r2) hits.push_back(j);
    }
    return hits;
}

bool SpotLevel(const VBArray<float>& plane, float X, float Y, float r, float& level) {
    const int32_t x1 = RoundToInt32(X - r), x2 = RoundToInt32(X + r);
    const int32_t y1 = RoundToInt32(Y - r), y2 = RoundToInt32(Y + r);
    if (x1 < 0 || y1 < 0 || x2 > plane.ubound(1) || y2 > plane.ubound(2)) return false;
    const float r2 = r * r;
    std::vector<float> outside;
    for (int32_t x = x1; x <= x2; ++x)
        for (int32_t y = y1; y <= y2; ++y) {
            const float dx = float(x) - X, dy = float(y) - Y;
            if (dx * dx + dy * dy >= r2) outside.push_back(plane(x, y));
        }
    // Only a radius below one can leave no pixel outside its circle.
    if (outside.empty()) throw KorError::standard(9, "SpotLevel");
    // A blank (NaN) or infinite pixel takes no place in the order: the level
    // is the middle of the finite pixels, NaN (which the offsets refuse) when
    // none is.
    VBArray<float> values(0, int32_t(outside.size()) - 1);
    std::memcpy(values.data(), outside.data(), outside.size() * sizeof(float));
    level = ArrayOps::FiniteOrderStatistic(values, [](int32_t m) { return m / 2; });
    return true;
}

std::vector<float> SpotOffsets(const std::vector<float>& levels) {
    std::vector<float> offsets;
    if (levels.empty()) return offsets;
    int32_t total = 0;
    for (float level : levels) total = RoundToInt32(double(total) + level);
    const int32_t M = RoundToInt32(double(total) / double(levels.size()));
    offsets.reserve(levels.size());
    for (float level : levels) offsets.push_back(float(double(level) - M));
    return offsets;
}

namespace {

// Eight rows of one column at a time: each lane follows the scalar steps
// exactly (IEEE single and double lanes, no contraction), so the vector loop
// gives the bits of the pixel-by-pixel one.
typedef float F8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));
typedef int32_t I8 __attribute__((vector_size(32)));
constexpr int32_t Lanes = 8;

struct SpotTerms {
    const float* X;
    const float* Y;
    const float* d;
    int32_t n;
    float P;
};

// S and T of the rows y0 .. y0 + 7 of column x.
__attribute__((target_clones("avx2", "default"))) void weighColumn(const SpotTerms& s, int32_t x, int32_t y0,
                                                                    float* quotient) {
    F8 yv;
    for (int32_t k = 0; k < Lanes; ++k) yv[k] = float(y0 + k);
    F8 S = {}, T = {};
    const float fx = float(x);
    const I8 noSign = {0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff,
                       0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    for (int32_t i = 0; i < s.n; ++i) {
        const float ax = std::fabs(fx - s.X[i]);
        const double base = double(ax) * ax + double(s.P);
        F8 dy = yv - s.Y[i];
        const F8 ay = (F8)((I8)dy & noSign);
        const D8 ay2 = __builtin_convertvector(ay, D8);
        const D8 den = (base + ay2 * ay2);
        const F8 w = __builtin_convertvector(1.0 / den, F8);
        S = S + w;
        T = T + w * s.d[i];
    }
    const F8 q = T / S;
    for (int32_t k = 0; k < Lanes; ++k) quotient[k] = q[k];
}

}  // namespace

void CorrectSkyBackground(const VBArray<float>& source, VBArray<float>& result, const SpotList& spots,
                          const std::vector<float>& offsets, float P, const std::function<void(int32_t)>& columnDone) {
    const int32_t Xmax = source.ubound(1), Ymax = source.ubound(2);
    result = VBArray<float>(0, Xmax, 0, Ymax);
    const SpotTerms terms{spots.X.data(), spots.Y.data(), offsets.data(), spots.count(), P};
    const float factor = 1.2f;
    const size_t W = size_t(Xmax) + 1;
    // A rounded correction outside the 32-bit range is the overflow of its
    // conversion; the workers only note it, the caller raises it.
    std::atomic<bool> overflow{false};
    auto column = [&](int32_t x) {
        float q[Lanes];
        for (int32_t y0 = 0; y0 <= Ymax; y0 += Lanes) {
            weighColumn(terms, x, y0, q);
            const int32_t last = std::min(Ymax, y0 + Lanes - 1);
            for (int32_t y = y0; y <= last; ++y) {
                const double c = std::nearbyint(q[y - y0]);
                if (!(c >= -2147483648.0 && c <= 2147483647.0)) overflow = true;
                const size_t at = size_t(y) * W + size_t(x);
                result.data()[at] = float(double(source.data()[at]) - double(factor) * c);
            }
        }
    };
    // Groups of columns, so the caller can show the progress between them.
    const size_t cores = Parallel::CoreCount();
    const int32_t group = int32_t(std::max<size_t>(cores * 4, 1));
    for (int32_t x0 = 0; x0 <= Xmax; x0 += group) {
        const int32_t x1 = std::min(Xmax, x0 + group - 1);
        const size_t n = size_t(x1 - x0) + 1;
        const bool spread = double(n) * (double(Ymax) + 1) * std::max(1, spots.count()) >= 1e6;
        Parallel::ForPieces(n, spread ? cores : 1, [&](size_t, size_t b, size_t e) {
            for (size_t k = b; k < e; ++k) column(x0 + int32_t(k));
        });
        if (overflow) throw KorError::standard(6, "CLng");
        if (columnDone) columnDone(x1);
    }
}

}  // namespace PixelTools
