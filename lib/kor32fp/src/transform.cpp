// Shift-rotate-scale transforms in place (one float plane, three float
// planes, three byte planes sharing one mapping) and bilinear resampling onto
// a plane of another size.
#include <bit>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "colormodel.h"
#include "frame.h"
#include "simd4.h"

using namespace kfp;

namespace {

// The inverse mapping of one call: destination point to source point.
struct Mapping {
    double cx, cy, shiftX, shiftY, scaleX, scaleY;
    double s, c;  // single-precision sine and cosine, as stored once per call

    Mapping(float centerX, float centerY, float sx, float sy, float angle, float scaleXIn, float scaleYIn)
        : cx(centerX), cy(centerY), shiftX(sx), shiftY(sy), scaleX(limited(scaleXIn)), scaleY(limited(scaleYIn)) {
        const double a = double(angle) * color::kDegToRad;
        s = float(std::sin(a));
        c = float(std::cos(a));
    }

    static double limited(float k) {
        if (!(double(k) >= 0.01)) return double(0.01f);
        if (double(k) > 100.0) return 100.0;
        return k;
    }
};

// Where a destination pixel samples the source: the top-left of its four
// neighbours, the steps to the right and lower ones, and their weights.
struct Sample {
    size_t at, right, down;
    double w00, w10, w01, w11;
};

// The bilinear combination at fractions fx, fy from the top-left neighbour.
inline Sample sampleAt(size_t at, size_t right, size_t down, double fx, double fy) {
    return {at, right, down, (1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
}

template <typename T>
inline double bilinear(const T* p, const Sample& s) {
    return s.w00 * double(p[s.at]) + s.w10 * double(p[s.at + s.right]) + s.w01 * double(p[s.at + s.down]) +
           s.w11 * double(p[s.at + s.right + s.down]);
}

template <typename T>
inline T stored(double v) {
    if constexpr (std::is_same_v<T, uint8_t>)
        return wrapTo<uint8_t>(v);
    else
        return T(v);
}

// Columns begin .. end - 1 of a row that a translation samples with one set
// of weights: source points inside the plane, side by side on one source
// row, with the same fractions, each with a neighbour to its right. at is
// the first one's top-left neighbour, down the step to the row below it.
struct Span {
    size_t begin = 0, end = 0, at = 0, down = 0;
    double fx = 0, fy = 0;
};

Span translatedSpan(const double* xs, const double* ys, size_t w, size_t h) {
    Span r;
    const double lastY = double(h) - 1;
    // Source points from 0 to before the last column: inside, with a
    // neighbour to the right.
    const double before = double(w) - 1;
    size_t x = 0;
    while (x < w && !(xs[x] >= 0 && xs[x] < before)) ++x;
    size_t e = x;
    while (e < w && xs[e] >= 0 && xs[e] < before) ++e;
    if (e == x) return r;
    const double sy = ys[x];
    if (!(sy >= 0 && sy <= lastY)) return r;
    const int64_t x0 = int64_t(xs[x]), y0 = int64_t(sy);
    const double fx = xs[x] - double(x0), fy = sy - double(y0);
    const uint64_t fxBits = std::bit_cast<uint64_t>(fx), syBits = std::bit_cast<uint64_t>(sy);
    // Every point of the run one column on from the last, with the same
    // fraction, on the same source row; else the row goes pixel by pixel.
    uint64_t differs = 0;
    for (size_t i = x; i < e; ++i) {
        const int64_t xi = int64_t(xs[i]);
        differs |= uint64_t(xi - x0 - int64_t(i - x)) | (std::bit_cast<uint64_t>(xs[i] - double(xi)) ^ fxBits) |
                   (std::bit_cast<uint64_t>(ys[i]) ^ syBits);
    }
    if (differs) return r;
    r.begin = x;
    r.end = e;
    r.at = size_t(y0) * w + size_t(x0);
    r.down = size_t(y0) + 1 < h ? w : 0;
    r.fx = fx;
    r.fy = fy;
    return r;
}

// n pixels of such a span: the bilinear sum of every pixel with one set of
// weights, term by term in the same order, each product and sum rounded on
// its own as in bilinear(): no product is fused into a sum (statements of
// their own for one compiler, the option for the other).
#if defined(__clang__)
#define KOR_STENCIL_OPTIONS target_clones("avx512f", "avx2", "default")
#else
#define KOR_STENCIL_OPTIONS target_clones("avx512f", "avx2", "default"), optimize("tree-vectorize", "fp-contract=off")
#endif
__attribute__((KOR_STENCIL_OPTIONS)) void stencilRow(const float* p, float* out, size_t n, size_t down, double w00,
                                                     double w10, double w01, double w11) {
    for (size_t i = 0; i < n; ++i) {
        const double a = w00 * double(p[i]);
        const double b = w10 * double(p[i + 1]);
        const double c = w01 * double(p[i + down]);
        const double d = w11 * double(p[i + 1 + down]);
        const double ab = a + b;
        const double abc = ab + c;
        out[i] = float(abc + d);
    }
}
#undef KOR_STENCIL_OPTIONS

// Every source point inside the plane (0 .. W-1 by 0 .. H-1) is
// interpolated, the neighbour past the last column or row being the last
// one; points outside give 0. Results go to work planes first so that every
// output pixel sees the untouched input, then replace the planes.
template <typename T, size_t N>
int32_t transform(const std::array<Arg, N>& args, const Mapping& m) {
    return frame<N>(args, SameShapeAsFirst{}, [&](const auto& sa) {
        const size_t w = width(sa[0]), h = height(sa[0]);
        std::array<T*, N> planes;
        std::array<WorkPlane<T>, N> work;
        std::vector<double> ec, es;  // e x cos and e x sin: they depend only on the column
        try {
            for (size_t k = 0; k < N; ++k) {
                planes[k] = data<T>(sa[k]);
                work[k] = workPlane<T>(w * h);
            }
            ec.resize(w);
            es.resize(w);
        } catch (const std::bad_alloc&) {
            return int32_t(fsDivideByZero);
        }
        for (size_t x = 0; x < w; ++x) {
            const double e = double(x) - m.cx - m.shiftX;
            ec[x] = e * m.c;
            es[x] = e * m.s;
        }
        const double lastX = double(w) - 1, lastY = double(h) - 1;
        simd::forRows(h, w, [&](size_t y0, size_t y1) {
            std::vector<double> xs(w), ys(w);
            for (size_t y = y0; y < y1; ++y) {
                const double g = double(y) - m.cy - m.shiftY;
                const double gs = g * m.s, gc = g * m.c;
                // The row's source points first, then the samples. A scale
                // of 1 divides nothing: v / 1 is v, bit for bit.
                if (m.scaleX == 1.0)
                    for (size_t x = 0; x < w; ++x) xs[x] = m.cx + (ec[x] - gs);
                else
                    for (size_t x = 0; x < w; ++x) xs[x] = m.cx + (ec[x] - gs) / m.scaleX;
                if (m.scaleY == 1.0)
                    for (size_t x = 0; x < w; ++x) ys[x] = m.cy + (es[x] + gc);
                else
                    for (size_t x = 0; x < w; ++x) ys[x] = m.cy + (es[x] + gc) / m.scaleY;
                const auto pixels = [&](size_t from, size_t to) {
                    for (size_t x = from; x < to; ++x) {
                        const size_t out = y * w + x;
                        const double sx = xs[x], sy = ys[x];
                        if (!(sx >= 0 && sx <= lastX && sy >= 0 && sy <= lastY)) {
                            for (size_t k = 0; k < N; ++k) work[k][out] = T(0);
                            continue;
                        }
                        const int64_t x0 = int64_t(sx), ys0 = int64_t(sy);
                        const Sample s = sampleAt(size_t(ys0) * w + size_t(x0), size_t(x0) + 1 < w ? 1 : 0,
                                                  size_t(ys0) + 1 < h ? w : 0, sx - double(x0), sy - double(ys0));
                        for (size_t k = 0; k < N; ++k) work[k][out] = stored<T>(bilinear(planes[k], s));
                    }
                };
                if constexpr (std::is_same_v<T, float>) {
                    const Span run = translatedSpan(xs.data(), ys.data(), w, h);
                    if (run.end > run.begin) {
                        pixels(0, run.begin);
                        const Sample s = sampleAt(run.at, 1, run.down, run.fx, run.fy);
                        for (size_t k = 0; k < N; ++k)
                            stencilRow(planes[k] + run.at, work[k].get() + y * w + run.begin, run.end - run.begin,
                                       run.down, s.w00, s.w10, s.w01, s.w11);
                        pixels(run.end, w);
                        continue;
                    }
                }
                pixels(0, w);
            }
        });
        simd::forRows(h, w, [&](size_t y0, size_t y1) {
            for (size_t k = 0; k < N; ++k)
                std::memcpy(planes[k] + y0 * w, work[k].get() + y0 * w, (y1 - y0) * w * sizeof(T));
        });
        return int32_t(fsOK);
    });
}

// Source positions 1 + i * step along one side, truncated, with fractions.
struct Axis {
    std::vector<size_t> first;
    std::vector<double> frac;
};

Axis resampleAxis(size_t src, size_t dst) {
    const float step = float((double(src) - 3) / double(dst));
    Axis a{std::vector<size_t>(dst), std::vector<double>(dst)};
    for (size_t i = 0; i < dst; ++i) {
        const double pos = 1 + double(i) * double(step);
        // Never past the second-last source pixel, whatever the rounding of step.
        const size_t p = std::min(size_t(pos), src - 2);
        a.first[i] = p;
        a.frac[i] = pos - double(p);
    }
    return a;
}

}  // namespace

KOR32FP_API int32_t fpGenericTransformImage(SAFEARRAY** Img, float CenterX, float CenterY, float ShiftX,
                                            float ShiftY, float Angle, float ScaleX, float ScaleY) {
    return transform<float, 1>({{{Img, 2, 4}}}, Mapping(CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY));
}

KOR32FP_API int32_t fpGenericTransformColorImage(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float CenterX,
                                                 float CenterY, float ShiftX, float ShiftY, float Angle,
                                                 float ScaleX, float ScaleY) {
    return transform<float, 3>({{{Red, 2, 4}, {Grn, 2, 4}, {Blu, 2, 4}}},
                               Mapping(CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY));
}

KOR32FP_API int32_t fpGenericTransformColorBytes(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float CenterX,
                                                 float CenterY, float ShiftX, float ShiftY, float Angle,
                                                 float ScaleX, float ScaleY) {
    return transform<uint8_t, 3>({{{Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}},
                                 Mapping(CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY));
}

KOR32FP_API int32_t fpResample(SAFEARRAY** Src, SAFEARRAY** Dst) {
    // A source under 3 pixels on a side has no inner part to sample.
    auto bigEnough = [](const std::array<SAFEARRAY*, 2>& sa) { return width(sa[0]) >= 3 && height(sa[0]) >= 3; };
    return frame<2>({{{Src, 2, 4}, {Dst, 2, 4}}}, bigEnough, [&](const auto& sa) {
        const Plane<float> src(sa[0]), dst(sa[1]);
        const Axis ax = resampleAxis(src.w, dst.w), ay = resampleAxis(src.h, dst.h);
        simd::forRows(dst.h, dst.w, [&](size_t y0, size_t y1) {
            for (size_t y = y0; y < y1; ++y) {
                const size_t rowAt = ay.first[y] * src.w;
                const double fy = ay.frac[y];
                float* out = dst.row(y);
                for (size_t x = 0; x < dst.w; ++x) {
                    out[x] = float(bilinear(src.p, sampleAt(rowAt + ax.first[x], 1, src.w, ax.frac[x], fy)));
                }
            }
        });
        return int32_t(fsOK);
    });
}
