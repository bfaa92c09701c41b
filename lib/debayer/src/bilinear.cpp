// Bilinear interpolation: every missing colour is the weighted mean of that
// colour in the 3 x 3 window, edge neighbours weighing 2 and corners 1.
#include "mosaic.h"
#include "parallel.h"

namespace debayer {

namespace {

struct Neighbour {
    ptrdiff_t offset;
    float weight;
    int code;
};

// One of the 16 position classes (row mod 8, column mod 2).
struct BilinearClass {
    Neighbour n[8];
    float weightSum[4];
    int own;
};

void buildClasses(const Mosaic& m, BilinearClass (&cls)[16]) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 2; ++c) {
            BilinearClass& k = cls[r * 2 + c];
            k.own = m.code(r, c);
            for (float& s : k.weightSum) s = 0;
            int i = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dy == 0 && dx == 0) continue;
                    Neighbour& e = k.n[i++];
                    e.offset = dy * m.W + dx;
                    e.weight = (dy == 0 || dx == 0) ? 2.0f : 1.0f;
                    e.code = m.code(r + dy, c + dx);
                    k.weightSum[e.code] += e.weight;
                }
            // The own colour is replaced by the mosaic value below; the extra
            // weight only keeps its quotient finite.
            k.weightSum[k.own] += 4;
        }
}

}  // namespace

void bilinearInterpolate(const Mosaic& m) {
    borderFill(m, 1);
    if (m.H < 3 || m.W < 3) return;
    BilinearClass cls[16];
    buildClasses(m, cls);
    auto bands = rowBands(m.H - 2, workerCount(), 32);
    forEachTask(bands.size() - 1, [&](size_t b, size_t) {
        for (ptrdiff_t row = 1 + bands[b]; row < 1 + bands[b + 1]; ++row) {
            for (ptrdiff_t col = 1; col < m.W - 1; ++col) {
                const BilinearClass& k = cls[(row & 7) * 2 + (col & 1)];
                const ptrdiff_t p = row * m.W + col;
                float sum[4] = {0, 0, 0, 0};
                for (const Neighbour& e : k.n) sum[e.code] += e.weight * m.v[p + e.offset];
                for (int c = 0; c < m.colours; ++c) m.plane[c][p] = sum[c] / k.weightSum[c];
                if (k.own < m.colours) m.plane[k.own][p] = m.v[p];
            }
        }
    });
}

}  // namespace debayer
