// PPG (patterned pixel grouping): green at red and blue positions from the
// direction of smaller gradient, then red and blue from colour differences
// against that green. Works on the mosaic in place, no work memory.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mosaic.h"
#include "parallel.h"

namespace debayer {

namespace {

// |t(a - b)|: the float difference truncated toward zero to a 32-bit integer
// (out-of-range and NaN as the libraries convert: low bits of the 64-bit
// truncation, 0 for NaN), then its magnitude.
inline int64_t absTrunc(float a, float b) {
    double d = double(a - b);
    int64_t t = std::fabs(d) < 9223372036854775808.0 ? static_cast<int64_t>(d) : 0;
    return std::llabs(static_cast<int64_t>(static_cast<int32_t>(static_cast<uint64_t>(t))));
}

// Runs rowFn over rows [first, last] either in bands or in order.
template <typename F>
void overRows(ptrdiff_t first, ptrdiff_t last, bool parallel, F&& rowFn) {
    if (last < first) return;
    if (!parallel) {
        for (ptrdiff_t row = first; row <= last; ++row) rowFn(row);
        return;
    }
    auto bands = rowBands(last - first + 1, workerCount(), 32);
    forEachTask(bands.size() - 1, [&](size_t b, size_t) {
        for (ptrdiff_t row = first + bands[b]; row < first + bands[b + 1]; ++row) rowFn(row);
    });
}

}  // namespace

void pixelGroupingInterpolate(const Mosaic& m) {
    if (m.colours != 3) return;
    borderFill(m, 3);

    const float* v = m.v;
    float* G = m.plane[1];
    const ptrdiff_t W = m.W;

    // Green at red and blue positions: reads the mosaic only.
    overRows(3, m.H - 4, true, [&](ptrdiff_t row) {
        for (ptrdiff_t col = 3 + (m.code(row, 3) & 1); col < W - 3; col += 2) {
            const ptrdiff_t p = row * W + col;
            const ptrdiff_t step[2] = {1, W};
            float guess[2];
            float gradient[2];
            for (int i = 0; i < 2; ++i) {
                const ptrdiff_t d = step[i];
                guess[i] = (v[p - d] + v[p] + v[p + d]) * 2 - v[p - 2 * d] - v[p + 2 * d];
                int64_t g = (absTrunc(v[p - d], v[p + d]) + absTrunc(v[p - 2 * d], v[p]) + absTrunc(v[p + 2 * d], v[p])) * 3 +
                            (absTrunc(v[p - 3 * d], v[p - d]) + absTrunc(v[p + 3 * d], v[p + d])) * 2;
                gradient[i] = float(g);
            }
            const int i = gradient[0] > gradient[1] ? 1 : 0;
            const ptrdiff_t d = step[i];
            const float lo = std::min(v[p - d], v[p + d]), hi = std::max(v[p - d], v[p + d]);
            G[p] = std::clamp(guess[i] * 0.25f, lo, hi);
        }
    });

    // Red and blue at green positions. In a Bayer layout this reads green
    // only at red and blue positions, which it never writes, so rows are
    // independent; other layouts run in row order.
    const bool bayer = isBayerLayout(m.filters);
    overRows(1, m.H - 2, bayer, [&](ptrdiff_t row) {
        for (ptrdiff_t col = 1 + (m.code(row, 2) & 1); col < W - 1; col += 2) {
            const ptrdiff_t p = row * W + col;
            int c = m.code(row, col + 1);
            G[p] = v[p];
            for (ptrdiff_t d : {ptrdiff_t(1), W}) {
                m.plane[c][p] = (v[p - d] + v[p + d] + 2 * v[p] - G[p - d] - G[p + d]) * 0.5f;
                c = 2 - c;
            }
        }
    });

    // Blue at red positions and red at blue positions.
    overRows(1, m.H - 2, bayer, [&](ptrdiff_t row) {
        for (ptrdiff_t col = 1 + (m.code(row, 1) & 1); col < W - 1; col += 2) {
            const ptrdiff_t p = row * W + col;
            const int own = m.code(row, col), c = 2 - own;
            m.plane[own][p] = v[p];
            const ptrdiff_t diag[2] = {W + 1, W - 1};
            float difference[2], guess[2];
            for (int i = 0; i < 2; ++i) {
                const ptrdiff_t d = diag[i];
                difference[i] = float(absTrunc(v[p - d], v[p + d]) + absTrunc(G[p - d], G[p]) + absTrunc(G[p + d], G[p]));
                guess[i] = 2 * G[p] + v[p - d] + v[p + d] - G[p - d] - G[p + d];
            }
            if (difference[0] != difference[1])
                m.plane[c][p] = (difference[0] > difference[1] ? guess[1] : guess[0]) * 0.5f;
            else
                m.plane[c][p] = (guess[0] + guess[1]) * 0.25f;
        }
    });
}

}  // namespace debayer
