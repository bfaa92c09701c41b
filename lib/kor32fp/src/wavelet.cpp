// À trous wavelet transform on a cube (x, y, plane): the image in the last
// plane is smoothed by a three-tap kernel with taps 1, 2, 4, ... apart, and
// each smoothing's difference is kept as one detail plane.
#include <memory>
#include <new>

#include "frame.h"
#include "simd4.h"

using namespace kfp;
using namespace kfp::simd;

namespace {

struct CubeView {
    float* p;
    size_t w, h, planes;
    explicit CubeView(SAFEARRAY* s)
        : p(static_cast<float*>(s->pvData)), w(width(s)), h(height(s)), planes(s->rgsabound[0].cElements) {}
    size_t planeSize() const { return w * h; }
    float* plane(size_t i) const { return p + i * planeSize(); }
};

// One row smoothed along x with taps f apart; tap positions outside the row
// read its end values.
void smoothRow(const float* c, float* a, size_t w, size_t f) {
    auto clamped = [&](size_t x) { return taps3(c[std::min(x + f, w - 1)], c[x], c[x >= f ? x - f : 0]); };
    const size_t insideFrom = std::min(f, w), insideTo = w > f ? w - f : 0;
    size_t x = 0;
    for (; x < insideFrom; ++x) a[x] = clamped(x);
    for (; x + 4 <= insideTo; x += 4) store4(a + x, taps3(load4(c + x + f), load4(c + x), load4(c + x - f)));
    for (; x < w; ++x) a[x] = clamped(x);
}

// Row y of the column pass: the smoothed row b = taps over rows of a f apart;
// the detail row becomes c - b and c becomes b.
void smoothColumnsOfRow(const float* a, float* detail, float* c, size_t w, size_t h, size_t y, size_t f) {
    const float* down = a + std::min(y + f, h - 1) * w;
    const float* mid = a + y * w;
    const float* up = a + (y >= f ? y - f : 0) * w;
    float* dr = detail + y * w;
    float* cr = c + y * w;
    size_t x = 0;
    for (; x + 4 <= w; x += 4) {
        F4 b = taps3(load4(down + x), load4(mid + x), load4(up + x));
        store4(dr + x, load4(cr + x) - b);
        store4(cr + x, b);
    }
    for (; x < w; ++x) {
        float b = taps3(down[x], mid[x], up[x]);
        dr[x] = cr[x] - b;
        cr[x] = b;
    }
}

}  // namespace

KOR32FP_API int32_t fpWaveletTransform(SAFEARRAY** Cube) {
    return frame<1>({{{Cube, 3, 4}}}, NoCountTest{}, [&](const auto& sa) {
        CubeView cube(sa[0]);
        if (cube.planes < 2 || cube.planeSize() == 0) return int32_t(fsOK);
        // The row pass needs a plane of its own; the column pass writes the
        // detail and the smoothed image straight into the cube.
        WorkPlane<float> work;
        try {
            work = workPlane<float>(cube.planeSize());
        } catch (const std::bad_alloc&) {
            return int32_t(fsDivideByZero);
        }
        float* a = work.get();
        float* c = cube.plane(cube.planes - 1);
        const size_t w = cube.w, h = cube.h;
        for (size_t i = 0; i + 1 < cube.planes; ++i) {
            // Spacings past both sides behave alike: every tap reads an edge.
            const size_t f = i < 40 ? size_t(1) << i : size_t(1) << 40;
            forRows(h, w, [&](size_t y0, size_t y1) {
                for (size_t y = y0; y < y1; ++y) smoothRow(c + y * w, a + y * w, w, f);
            });
            float* detail = cube.plane(i);
            forRows(h, w, [&](size_t y0, size_t y1) {
                for (size_t y = y0; y < y1; ++y) smoothColumnsOfRow(a, detail, c, w, h, y, f);
            });
        }
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpWaveletTransform_Inverse(SAFEARRAY** Cube) {
    return frame<1>({{{Cube, 3, 4}}}, NoCountTest{}, [&](const auto& sa) {
        CubeView cube(sa[0]);
        if (cube.planes < 2) return int32_t(fsOK);
        float* sum = cube.plane(cube.planes - 1);
        // Each pixel adds plane 0, 1, ... in turn; a chunk at a time keeps the
        // order per pixel and the planes streaming.
        parallelFor(cube.planeSize(), kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = 0; i + 1 < cube.planes; ++i) {
                const float* d = cube.plane(i);
                for (size_t k = b; k < e; ++k) sum[k] = sum[k] + d[k];
            }
        });
        return int32_t(fsOK);
    });
}
