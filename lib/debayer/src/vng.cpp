// VNG (variable number of gradients): refines the bilinear planes. For each
// interior pixel eight directional gradients are summed from pairs of
// same-colour bilinear values; the directions at most gmin + gmax / 2 vote,
// and each missing colour is the pixel's own value plus the mean colour
// difference over the voting directions.
//
// Every result is a function of the bilinear planes only, so results are
// written back into the planes only once no pixel still to be computed reads
// those rows: within a band two rows behind the row being computed, and the
// two rows at each end of a band (which the neighbouring bands read) after
// every band is done. The bands then give exactly the serial result.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "mosaic.h"
#include "parallel.h"

namespace debayer {

namespace {

// The gradient terms: two positions relative to the pixel, a weight exponent
// and the directions (bit g = direction g, clockwise from the upper left)
// whose gradient the term feeds.
struct TermSpec {
    signed char y1, x1, y2, x2, weight;
    unsigned char dirs;
};
constexpr TermSpec kTerms[64] = {
    {-2, -2, +0, -1, 0, 0x01}, {-2, -2, +0, +0, 1, 0x01}, {-2, -1, -1, +0, 0, 0x01}, {-2, -1, +0, -1, 0, 0x02},
    {-2, -1, +0, +0, 0, 0x03}, {-2, -1, +0, +1, 1, 0x01}, {-2, +0, +0, -1, 0, 0x06}, {-2, +0, +0, +0, 1, 0x02},
    {-2, +0, +0, +1, 0, 0x03}, {-2, +1, -1, +0, 0, 0x04}, {-2, +1, +0, -1, 1, 0x04}, {-2, +1, +0, +0, 0, 0x06},
    {-2, +1, +0, +1, 0, 0x02}, {-2, +2, +0, +0, 1, 0x04}, {-2, +2, +0, +1, 0, 0x04}, {-1, -2, -1, +0, 0, 0x80},
    {-1, -2, +0, -1, 0, 0x01}, {-1, -2, +1, -1, 0, 0x01}, {-1, -2, +1, +0, 1, 0x01}, {-1, -1, -1, +1, 0, 0x88},
    {-1, -1, +1, -2, 0, 0x40}, {-1, -1, +1, -1, 0, 0x22}, {-1, -1, +1, +0, 0, 0x33}, {-1, -1, +1, +1, 1, 0x11},
    {-1, +0, -1, +2, 0, 0x08}, {-1, +0, +0, -1, 0, 0x44}, {-1, +0, +0, +1, 0, 0x11}, {-1, +0, +1, -2, 1, 0x40},
    {-1, +0, +1, -1, 0, 0x66}, {-1, +0, +1, +0, 1, 0x22}, {-1, +0, +1, +1, 0, 0x33}, {-1, +0, +1, +2, 1, 0x10},
    {-1, +1, +1, -1, 1, 0x44}, {-1, +1, +1, +0, 0, 0x66}, {-1, +1, +1, +1, 0, 0x22}, {-1, +1, +1, +2, 0, 0x10},
    {-1, +2, +0, +1, 0, 0x04}, {-1, +2, +1, +0, 1, 0x04}, {-1, +2, +1, +1, 0, 0x04}, {+0, -2, +0, +0, 1, 0x80},
    {+0, -1, +0, +1, 1, 0x88}, {+0, -1, +1, -2, 0, 0x40}, {+0, -1, +1, +0, 0, 0x11}, {+0, -1, +2, -2, 0, 0x40},
    {+0, -1, +2, -1, 0, 0x20}, {+0, -1, +2, +0, 0, 0x30}, {+0, -1, +2, +1, 1, 0x10}, {+0, +0, +0, +2, 1, 0x08},
    {+0, +0, +2, -2, 1, 0x40}, {+0, +0, +2, -1, 0, 0x60}, {+0, +0, +2, +0, 1, 0x20}, {+0, +0, +2, +1, 0, 0x30},
    {+0, +0, +2, +2, 1, 0x10}, {+0, +1, +1, +0, 0, 0x44}, {+0, +1, +1, +2, 0, 0x10}, {+0, +1, +2, -1, 1, 0x40},
    {+0, +1, +2, +0, 0, 0x60}, {+0, +1, +2, +1, 0, 0x20}, {+0, +1, +2, +2, 0, 0x10}, {+1, -2, +1, +0, 0, 0x80},
    {+1, -1, +1, +1, 0, 0x88}, {+1, +0, +1, +2, 0, 0x08}, {+1, +0, +2, -1, 0, 0x40}, {+1, +0, +2, +1, 0, 0x10},
};
constexpr int kDir[8][2] = {{-1, -1}, {-1, 0}, {-1, +1}, {0, +1}, {+1, +1}, {+1, 0}, {+1, -1}, {0, -1}};

struct Term {
    int colour;
    ptrdiff_t off1, off2;
    float factor;
    int ndirs;
    unsigned char dir[8];
};

// The resolved terms and neighbours of one position class.
struct VngClass {
    std::vector<Term> terms;
    ptrdiff_t neighbour[8];
    ptrdiff_t twoStep[8];  // 0: take the neighbour itself
    int own;
};

void buildClasses(const Mosaic& m, std::vector<VngClass>& cls) {
    cls.resize(16);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c) {
            VngClass& k = cls[r * 2 + c];
            for (const TermSpec& t : kTerms) {
                int colour = m.code(r + t.y1, c + t.x1);
                if (m.code(r + t.y2, c + t.x2) != colour) continue;
                int diag = (m.code(r, c + 1) == colour && m.code(r + 1, c) == colour) ? 2 : 1;
                if (std::abs(t.y1 - t.y2) == diag && std::abs(t.x1 - t.x2) == diag) continue;
                Term e{colour, t.y1 * m.W + t.x1, t.y2 * m.W + t.x2, float(1 << t.weight), 0, {}};
                for (int g = 0; g < 8; ++g)
                    if (t.dirs & (1u << g)) e.dir[e.ndirs++] = static_cast<unsigned char>(g);
                k.terms.push_back(e);
            }
            k.own = m.code(r, c);
            for (int g = 0; g < 8; ++g) {
                const int dy = kDir[g][0], dx = kDir[g][1];
                k.neighbour[g] = dy * m.W + dx;
                const bool farIsOwn = m.code(r + dy, c + dx) != k.own && m.code(r + 2 * dy, c + 2 * dx) == k.own;
                k.twoStep[g] = farIsOwn ? 2 * (dy * m.W + dx) : 0;
            }
        }
}

// One output row, colour c's run at out + c * W, columns 2 .. W - 3. The
// gradients are summed term by term over all pixels of one column parity
// (one class) at a time, so each gradient still adds its terms in table
// order; `scratch` holds the eight gradient runs and one term's differences.
void vngRow(const Mosaic& m, const std::vector<VngClass>& cls, ptrdiff_t row, float* out, std::vector<float>& scratch) {
    float* const* pl = m.plane;
    const ptrdiff_t half = (m.W - 3) / 2 + 1;
    scratch.resize(size_t(9 * half));
    for (int parity = 0; parity < 2; ++parity) {
        const ptrdiff_t start = 2 + parity, n = (m.W - 2 - start + 1) / 2;
        if (n <= 0) continue;
        const VngClass& k = cls[(row & 7) * 2 + parity];
        float* grad[8];
        for (int g = 0; g < 8; ++g) {
            grad[g] = scratch.data() + g * half;
            std::fill(grad[g], grad[g] + n, 0.0f);
        }
        float* d = scratch.data() + 8 * half;
        const ptrdiff_t p0 = row * m.W + start;
        for (const Term& t : k.terms) {
            const float* q1 = pl[t.colour] + p0 + t.off1;
            const float* q2 = pl[t.colour] + p0 + t.off2;
            const float f = t.factor;
            for (ptrdiff_t i = 0; i < n; ++i) d[i] = std::fabs(q1[2 * i] - q2[2 * i]) * f;
            for (int j = 0; j < t.ndirs; ++j) {
                float* gj = grad[t.dir[j]];
                for (ptrdiff_t i = 0; i < n; ++i) gj[i] += d[i];
            }
        }
        for (ptrdiff_t i = 0; i < n; ++i) {
            const ptrdiff_t col = start + 2 * i, p = p0 + 2 * i;
            float gmin = grad[0][i], gmax = grad[0][i];
            for (int g = 1; g < 8; ++g) {
                gmin = std::min(gmin, grad[g][i]);
                gmax = std::max(gmax, grad[g][i]);
            }
            if (gmax == 0) {
                for (int c = 0; c < m.colours; ++c) out[c * m.W + col] = pl[c][p];
                continue;
            }
            const float threshold = gmin + gmax * 0.5f;
            float sum[4] = {0, 0, 0, 0};
            int count = 0;
            for (int g = 0; g < 8; ++g) {
                if (!(grad[g][i] <= threshold)) continue;
                for (int c = 0; c < m.colours; ++c) {
                    if (c == k.own && k.twoStep[g])
                        sum[c] += (pl[c][p] + pl[c][p + k.twoStep[g]]) * 0.5f;
                    else
                        sum[c] += pl[c][p + k.neighbour[g]];
                }
                ++count;
            }
            const float own = pl[k.own][p];
            for (int c = 0; c < m.colours; ++c) {
                float v = own;
                if (c != k.own) v += (sum[c] - sum[k.own]) / float(count);
                out[c * m.W + col] = v;
            }
        }
    }
}

void storeRow(const Mosaic& m, ptrdiff_t row, const float* buf) {
    const size_t n = size_t(m.W - 4) * sizeof(float);
    for (int c = 0; c < m.colours; ++c) std::memcpy(m.plane[c] + row * m.W + 2, buf + c * m.W + 2, n);
}

// Rows [b, e) of one band. Rows b, b + 1, e - 2 and e - 1 go to `ends`
// (slots 0 to 3), for the caller to store once every band is done.
void vngBand(const Mosaic& m, const std::vector<VngClass>& cls, ptrdiff_t b, ptrdiff_t e, float* ends) {
    const size_t rowSize = size_t(m.colours) * size_t(m.W);
    std::vector<float> ring(3 * rowSize), scratch;
    auto endSlot = [&](ptrdiff_t row) -> ptrdiff_t {
        if (row < b + 2) return row - b;
        if (row >= e - 2) return 2 + row - (e - 2);
        return -1;
    };
    for (ptrdiff_t row = b; row < e; ++row) {
        ptrdiff_t slot = endSlot(row);
        vngRow(m, cls, row, slot >= 0 ? ends + slot * rowSize : ring.data() + (row % 3) * rowSize, scratch);
        const ptrdiff_t done = row - 2;  // no later row of this band reads it
        if (done >= b && endSlot(done) < 0) storeRow(m, done, ring.data() + (done % 3) * rowSize);
    }
}

}  // namespace

void vngInterpolate(const Mosaic& m) {
    bilinearInterpolate(m);
    // Too few rows or columns for the 5 x 5 window: the bilinear result stays.
    if (m.H < 6 || m.W < 5) return;

    std::vector<VngClass> cls;
    buildClasses(m, cls);

    const ptrdiff_t first = 2, rows = m.H - 4;
    auto bands = rowBands(rows, workerCount(), 16);
    const size_t nb = bands.size() - 1;
    const size_t rowSize = size_t(m.colours) * size_t(m.W);
    std::vector<float> ends(nb * 4 * rowSize);
    forEachTask(nb, [&](size_t i, size_t) {
        vngBand(m, cls, first + bands[i], first + bands[i + 1], ends.data() + i * 4 * rowSize);
    });
    for (size_t i = 0; i < nb; ++i) {
        const ptrdiff_t b = first + bands[i], e = first + bands[i + 1];
        const float* slots = ends.data() + i * 4 * rowSize;
        for (ptrdiff_t row = b; row < e; ++row) {
            if (row < b + 2)
                storeRow(m, row, slots + (row - b) * rowSize);
            else if (row >= e - 2)
                storeRow(m, row, slots + (2 + row - (e - 2)) * rowSize);
        }
    }
}

}  // namespace debayer
