// Shared steps: the per-colour scale, the frame fill at the image edges, the
// layout test and the worker count.
#include "korthreads.h"
#include "mosaic.h"
#include "parallel.h"

namespace debayer {

// Takes its count from KorThreads::Workers(), which every band split and forEachTask default uses.
unsigned workerCount() { return unsigned(KorThreads::Workers()); }

std::vector<ptrdiff_t> rowBands(ptrdiff_t rows, size_t parts, ptrdiff_t minRows) {
    // The band count is the smaller of parts and rows / minRows, but at least 1; e.g. rows 100,
    // parts 8, minRows 32 gives 3 bands, and rows 10 gives 1.
    ptrdiff_t n = std::max<ptrdiff_t>(1, std::min<ptrdiff_t>(ptrdiff_t(parts), rows / std::max<ptrdiff_t>(minRows, 1)));
    std::vector<ptrdiff_t> starts;
    // Integer division spreads the remainder, so 100 rows in 3 bands start at 0, 33, 66 and end at
    // 100; rows 0 gives {0, 0}, one empty band.
    for (ptrdiff_t i = 0; i <= n; ++i) starts.push_back(rows * i / n);
    return starts;
}

bool isBayerLayout(uint32_t filters) {
    auto greenParity = [filters](int row) {
        int c0 = DeBayerColorCode(filters, row, 0), c1 = DeBayerColorCode(filters, row, 1);
        if (c0 == 1 && (c1 == 0 || c1 == 2)) return 0;
        if (c1 == 1 && (c0 == 0 || c0 == 2)) return 1;
        return -1;
    };
    for (int row = 0; row < 8; ++row) {
        // Row 7 is compared with row 0 through & 7, so the alternation must hold around the whole
        // 8-row cycle.
        int g = greenParity(row), next = greenParity((row + 1) & 7);
        if (g < 0 || next < 0 || g == next) return false;
    }
    return true;
}

void scaleByColour(const Mosaic& m, const float* scale) {
    auto bands = rowBands(m.H, workerCount(), 64);
    forEachTask(bands.size() - 1, [&](size_t b, size_t) {
        for (ptrdiff_t row = bands[b]; row < bands[b + 1]; ++row) {
            float* v = m.v + row * m.W;
            // Colour codes repeat every two columns, so one row needs only two scales; an odd
            // width leaves the last column for the check below.
            const float s0 = scale[m.code(row, 0)], s1 = scale[m.code(row, 1)];
            ptrdiff_t col = 0;
            for (; col + 1 < m.W; col += 2) {
                v[col] *= s0;
                v[col + 1] *= s1;
            }
            if (col < m.W) v[col] *= s0;
        }
    });
}

// Each frame pixel takes, for every colour, the mean of that colour's values
// in its 3 x 3 window (the part inside the image), its own value included.
void borderFill(const Mosaic& m, int n) {
    for (ptrdiff_t row = 0; row < m.H; ++row) {
        const bool interiorRow = row >= n && row < m.H - n;
        for (ptrdiff_t col = 0; col < m.W; ++col) {
            // In interior rows this jumps from column n to W - n, so only the frame is visited;
            // when W - n <= n there is no jump and every column is a frame column.
            if (interiorRow && col == n && m.W - n > n) col = m.W - n;
            float sum[4] = {0, 0, 0, 0};
            int count[4] = {0, 0, 0, 0};
            for (ptrdiff_t y = row - 1; y <= row + 1; ++y) {
                if (y < 0 || y >= m.H) continue;
                for (ptrdiff_t x = col - 1; x <= col + 1; ++x) {
                    if (x < 0 || x >= m.W) continue;
                    int c = m.code(y, x);
                    sum[c] += m.v[y * m.W + x];
                    ++count[c];
                }
            }
            const ptrdiff_t p = row * m.W + col;
            // A colour absent from the window keeps whatever its plane held.
            for (int c = 0; c < m.colours; ++c)
                if (count[c]) m.plane[c][p] = sum[c] / float(count[c]);
        }
    }
}

}  // namespace debayer
