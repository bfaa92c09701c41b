// AHD (adaptive homogeneity-directed): for every pixel a horizontal and a
// vertical full-colour estimate, both taken to CIELab through the camera
// matrix; the estimate whose neighbourhood is more homogeneous wins, a tie
// averages them. Overlapping 256 x 256 tiles bound the work memory; each tile
// reads only what it computed itself and writes its own output rectangle, so
// tiles run on any worker in any order with the serial result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "mosaic.h"
#include "parallel.h"

namespace debayer {

namespace {

constexpr int TS = 256;

// One worker's tile block: rgb and lab estimates in both directions and the
// homogeneity counts.
struct TileWork {
    float rgb[2][TS][TS][3];
    float lab[2][TS][TS][3];
    signed char homo[2][TS][TS];
};

struct Colour {
    float cbrt[0x10000];
    float xyzCam[3][3];
};

void buildColour(Colour& k, const float (&cam)[3][4]) {
    for (int i = 0; i < 0x10000; ++i) {
        float r = float(i * (1.0 / 65535));
        k.cbrt[i] = r > 0.008856 ? float(std::pow(double(r), 1 / 3.0)) : float(7.787 * r + 16 / 116.0);
    }
    static const double xyzRgb[3][3] = {{0.412453, 0.357580, 0.180423},
                                        {0.212671, 0.715160, 0.072169},
                                        {0.019334, 0.119193, 0.950227}};
    static const double white[3] = {0.950456, 1.0, 1.088754};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float acc = 0;
            for (int k2 = 0; k2 < 3; ++k2) acc = float(acc + xyzRgb[i][k2] * cam[k2][j] / white[i]);
            k.xyzCam[i][j] = acc;
        }
}

inline float clip16(float x) { return std::clamp(x, 0.0f, 65535.0f); }

// The table entry for an XYZ value: truncated toward zero, limited to 0..65535.
inline float cbrtOf(const Colour& k, float x) {
    // Written as selects, which the compiler keeps free of branches: a NaN
    // or a value not above 0 takes entry 0, 65535 and more entry 65535.
    const float above = x > 0 ? x : 0.0f;
    const float limited = above < 65535.0f ? above : 65535.0f;
    return k.cbrt[static_cast<int>(limited)];
}

void cielab(const Colour& k, const float (&x)[3], float (&lab)[3]) {
    float xyz[3] = {0.5f, 0.5f, 0.5f};
    for (int c = 0; c < 3; ++c) {
        xyz[0] += k.xyzCam[0][c] * x[c];
        xyz[1] += k.xyzCam[1][c] * x[c];
        xyz[2] += k.xyzCam[2][c] * x[c];
    }
    const float fx = cbrtOf(k, xyz[0]), fy = cbrtOf(k, xyz[1]), fz = cbrtOf(k, xyz[2]);
    lab[0] = 64 * (116 * fy - 16);
    lab[1] = 32000 * (fx - fy);
    lab[2] = 12800 * (fy - fz);
}

// |d| truncated toward zero (the magnitude of d truncated); 0 from 2^63 on
// or for a NaN.
inline int64_t truncAbs(float d) {
    const float a = std::fabs(d);
    return a < 9223372036854775808.0f ? static_cast<int64_t>(a) : 0;
}

void tile(const Mosaic& m, const Colour& k, TileWork& w, ptrdiff_t top, ptrdiff_t left, bool clear) {
    const float* v = m.v;
    const ptrdiff_t W = m.W, H = m.H;
    if (clear) std::memset(w.rgb, 0, sizeof w.rgb);

    // Green in both directions at red and blue positions.
    for (ptrdiff_t row = top; row < top + TS && row < H - 2; ++row)
        for (ptrdiff_t col = left + (m.code(row, left) & 1); col < left + TS && col < W - 2; col += 2) {
            const ptrdiff_t p = row * W + col;
            float* h = w.rgb[0][row - top][col - left];
            float* vt = w.rgb[1][row - top][col - left];
            float g = ((v[p - 1] + v[p] + v[p + 1]) * 2 - v[p - 2] - v[p + 2]) * 0.25f;
            h[1] = std::clamp(g, std::min(v[p - 1], v[p + 1]), std::max(v[p - 1], v[p + 1]));
            g = ((v[p - W] + v[p] + v[p + W]) * 2 - v[p - 2 * W] - v[p + 2 * W]) * 0.25f;
            vt[1] = std::clamp(g, std::min(v[p - W], v[p + W]), std::max(v[p - W], v[p + W]));
        }

    // Red and blue, then CIELab.
    for (int d = 0; d < 2; ++d)
        for (ptrdiff_t row = top + 1; row < top + TS - 1 && row < H - 3; ++row)
            for (ptrdiff_t col = left + 1; col < left + TS - 1 && col < W - 3; ++col) {
                const ptrdiff_t p = row * W + col, tr = row - top, tc = col - left;
                auto& rgb = w.rgb[d];
                float(&x)[3] = rgb[tr][tc];
                const int own = m.code(row, col);
                if (own == 1) {
                    int c = m.code(row + 1, col);
                    x[2 - c] = clip16(v[p] + (v[p - 1] + v[p + 1] - rgb[tr][tc - 1][1] - rgb[tr][tc + 1][1]) * 0.5f);
                    x[c] = clip16(v[p] + (v[p - W] + v[p + W] - rgb[tr - 1][tc][1] - rgb[tr + 1][tc][1]) * 0.5f);
                } else {
                    int c = 2 - own;
                    x[c] = clip16(x[1] + (v[p - W - 1] + v[p - W + 1] + v[p + W - 1] + v[p + W + 1] -
                                          rgb[tr - 1][tc - 1][1] - rgb[tr - 1][tc + 1][1] -
                                          rgb[tr + 1][tc - 1][1] - rgb[tr + 1][tc + 1][1] + 1) *
                                             0.25f);
                }
                x[own] = v[p];
                cielab(k, x, w.lab[d][tr][tc]);
            }

    // Homogeneity: neighbours whose L and ab differences are within the
    // smaller of the two directions' own spreads.
    std::memset(w.homo, 0, sizeof w.homo);
    static const int dr[4] = {0, 0, -1, 1}, dc[4] = {-1, 1, 0, 0};
    for (ptrdiff_t row = top + 2; row < top + TS - 2 && row < H - 4; ++row)
        for (ptrdiff_t col = left + 2; col < left + TS - 2 && col < W - 4; ++col) {
            const ptrdiff_t tr = row - top, tc = col - left;
            int64_t ldiff[2][4];
            float abdiff[2][4];
            for (int d = 0; d < 2; ++d) {
                const float* l = w.lab[d][tr][tc];
                for (int i = 0; i < 4; ++i) {
                    const float* a = w.lab[d][tr + dr[i]][tc + dc[i]];
                    ldiff[d][i] = truncAbs(l[0] - a[0]);
                    const float da = l[1] - a[1], db = l[2] - a[2];
                    abdiff[d][i] = da * da + db * db;
                }
            }
            const int64_t leps = std::min(std::max(ldiff[0][0], ldiff[0][1]), std::max(ldiff[1][2], ldiff[1][3]));
            const float abeps = std::min(std::max(abdiff[0][0], abdiff[0][1]), std::max(abdiff[1][2], abdiff[1][3]));
            // Counted without branches (the tests go either way at random)
            // and stored once: a count kept in the byte array is reloaded
            // after every float store, which may alias it.
            for (int d = 0; d < 2; ++d) {
                int count = 0;
                for (int i = 0; i < 4; ++i) count += int(ldiff[d][i] <= leps) & int(abdiff[d][i] <= abeps);
                w.homo[d][tr][tc] = static_cast<signed char>(count);
            }
        }

    // The more homogeneous estimate over the 3 x 3 neighbourhood: each row's
    // sums down three rows first, then three of those across.
    int down[2][TS];
    for (ptrdiff_t row = top + 3; row < top + TS - 3 && row < H - 5; ++row) {
        const ptrdiff_t tr = row - top;
        const ptrdiff_t lastCol = std::min<ptrdiff_t>(left + TS - 3, W - 5);  // one past the last output
        for (int d = 0; d < 2; ++d)
            for (ptrdiff_t tc = 2; tc <= lastCol - left; ++tc)
                down[d][tc] = w.homo[d][tr - 1][tc] + w.homo[d][tr][tc] + w.homo[d][tr + 1][tc];
        for (ptrdiff_t col = left + 3; col < lastCol; ++col) {
            const ptrdiff_t p = row * W + col, tc = col - left;
            const int hm[2] = {down[0][tc - 1] + down[0][tc] + down[0][tc + 1],
                               down[1][tc - 1] + down[1][tc] + down[1][tc + 1]};
            const float* a = w.rgb[0][tr][tc];
            const float* b = w.rgb[1][tr][tc];
            // One test of the counts for all three colours: which way they
            // go is as good as random.
            if (hm[0] != hm[1]) {
                const float* more = hm[1] > hm[0] ? b : a;
                for (int c = 0; c < 3; ++c) m.plane[c][p] = more[c];
            } else {
                for (int c = 0; c < 3; ++c) m.plane[c][p] = (a[c] + b[c]) * 0.5f;
            }
        }
    }
}

}  // namespace

void ahdInterpolate(const Mosaic& m, const float (&cam)[3][4]) {
    if (m.colours != 3) return;
    auto colour = std::make_unique<Colour>();
    buildColour(*colour, cam);
    borderFill(m, 5);

    std::vector<std::pair<ptrdiff_t, ptrdiff_t>> tiles;
    for (ptrdiff_t top = 2; top < m.H - 5; top += TS - 6)
        for (ptrdiff_t left = 2; left < m.W - 5; left += TS - 6) tiles.emplace_back(top, left);
    if (tiles.empty()) return;

    // Outside the Bayer layouts a position's neighbours may be estimates this
    // tile never wrote: start each tile from zeros so the result does not
    // depend on which tiles a worker did before.
    const bool clear = !isBayerLayout(m.filters);
    const size_t workers = std::min<size_t>(workerCount(), tiles.size());
    std::vector<std::unique_ptr<TileWork>> work(workers);
    for (auto& w : work) w = std::make_unique<TileWork>();
    forEachTask(tiles.size(), [&](size_t i, size_t worker) {
        tile(m, *colour, *work[worker], tiles[i].first, tiles[i].second, clear);
    }, workers);
}

}  // namespace debayer
