// Convolutions in place: the separable Gaussian renormalised at the edges, a
// caller's two-dimensional kernel over the plane inside its outer frame, and
// a separable pair of caller kernels mixed with the input.
//
// The separable passes accumulate in single precision with the source
// position ascending; four lanes at a time give the bits of the scalar loop.
#include <memory>
#include <new>
#include <vector>

#include "frame.h"
#include "simd4.h"

using namespace kfp;
using namespace kfp::simd;

namespace {

// One axis of a separable kernel: 2h + 1 weights, k[h + d] weighting the
// source d positions before the output; sum divides wherever no tap falls
// outside the plane.
struct Taps {
    const float* k;
    size_t h;
    float sum;
    bool inside(size_t x, size_t n) const { return x >= h && x + h <= n - 1; }
};

// Divisor of every output position along an axis of n positions: the full
// sum inside, the weights applied (in single precision, source ascending)
// where the range is cut.
std::vector<float> divisors(const Taps& t, size_t n) {
    std::vector<float> d(n);
    for (size_t x = 0; x < n; ++x) {
        if (t.inside(x, n)) {
            d[x] = t.sum;
            continue;
        }
        float s = 0.0f;
        for (size_t m = x >= t.h ? x - t.h : 0; m <= std::min(n - 1, x + t.h); ++m) s = s + t.k[t.h + x - m];
        d[x] = s;
    }
    return d;
}

// Along x: out(x) = sum of weighted row values over the range / divisor(x).
void convolveRow(const float* r, float* out, size_t w, const Taps& t, const float* div) {
    const size_t h = t.h;
    auto cut = [&](size_t x) {
        float acc = 0.0f;
        for (size_t n = x >= h ? x - h : 0; n <= std::min(w - 1, x + h); ++n) acc = acc + t.k[h + x - n] * r[n];
        out[x] = acc / div[x];
    };
    const size_t insideFrom = std::min(h, w), insideTo = w > h ? w - h : 0;
    const size_t taps = 2 * h + 1;
    const float* rk = t.k + 2 * h;  // rk[-j]: weight of the j-th source of the range
    size_t x = 0;
    for (; x < insideFrom; ++x) cut(x);
    for (; x + 16 <= insideTo; x += 16) {
        F4 a0{}, a1{}, a2{}, a3{};
        const float* src = r + x - h;
        for (size_t j = 0; j < taps; ++j) {
            const F4 wj = splat4(rk[-ptrdiff_t(j)]);
            a0 = a0 + wj * load4(src + j);
            a1 = a1 + wj * load4(src + j + 4);
            a2 = a2 + wj * load4(src + j + 8);
            a3 = a3 + wj * load4(src + j + 12);
        }
        store4(out + x, a0 / load4(div + x));
        store4(out + x + 4, a1 / load4(div + x + 4));
        store4(out + x + 8, a2 / load4(div + x + 8));
        store4(out + x + 12, a3 / load4(div + x + 12));
    }
    for (; x + 4 <= insideTo; x += 4) {
        F4 a{};
        for (size_t j = 0; j < taps; ++j) a = a + splat4(rk[-ptrdiff_t(j)]) * load4(r + x - h + j);
        store4(out + x, a / load4(div + x));
    }
    for (; x < w; ++x) cut(x);
}

void passAlongX(const float* src, float* dst, size_t w, size_t h, const Taps& t, const float* div) {
    forRows(h, w, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y) convolveRow(src + y * w, dst + y * w, w, t, div);
    });
}

// Along y into plane: for each row, finish(sum over the rows of work in
// range, divisor, x, old plane value) -> new plane value.
template <typename Finish>
void passAlongY(const float* work, float* plane, size_t w, size_t h, const Taps& t, const float* div,
                Finish finish) {
    constexpr size_t kTile = 1024;
    forRows(h, w, [&](size_t y0, size_t y1) {
        alignas(16) float acc[kTile];
        for (size_t y = y0; y < y1; ++y) {
            const size_t lo = y >= t.h ? y - t.h : 0, hi = std::min(h - 1, y + t.h);
            float* out = plane + y * w;
            for (size_t x0 = 0; x0 < w; x0 += kTile) {
                const size_t len = std::min(kTile, w - x0);
                std::fill(acc, acc + len, 0.0f);
                for (size_t m = lo; m <= hi; ++m) {
                    const float wm = t.k[t.h + y - m];
                    const F4 w4 = splat4(wm);
                    const float* src = work + m * w + x0;
                    size_t x = 0;
                    for (; x + 4 <= len; x += 4) store4(acc + x, load4(acc + x) + w4 * load4(src + x));
                    for (; x < len; ++x) acc[x] = acc[x] + wm * src[x];
                }
                for (size_t x = 0; x < len; ++x) out[x0 + x] = finish(acc[x], div[y], out[x0 + x]);
            }
        }
    });
}

// Smallest offset d >= 1 whose rounded weight is below 0.0001, but no more
// than n: from there on every position of an axis of n is cut and the
// weights beyond n are never read, so the result is the same.
std::vector<float> gaussianTaps(float sigma, size_t n) {
    const double twoSigma2 = 2.0 * double(sigma) * double(sigma);
    auto weight = [&](int64_t d) { return float(std::exp(double(-d * d) / twoSigma2)); };
    size_t h = 1;
    while (h < n && !(weight(int64_t(h)) < 0.0001)) ++h;
    std::vector<float> k(2 * h + 1);
    for (size_t d = 0; d <= h; ++d) k[h + d] = k[h - d] = weight(int64_t(d));
    return k;
}

float singleSum(const std::vector<float>& k) {
    float s = 0.0f;
    for (float v : k) s = s + v;
    return s;
}

// Outputs [x0, x1) of one row whose every tap lies inside the frame: sixteen
// at a time in double lanes held in registers, each the one-by-one sum (zero
// plus the terms, columns outer, rows inner) over kw x kh taps divided by
// sum. src[j] + x + i is the tap (i, j) of output x; kd[i * kh + j] its weight.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void kernelInside(const float* const* src, const double* kd, size_t kw, size_t kh, double sum, float* out,
                  size_t x0, size_t x1) {
    const D4 div = D4{sum, sum, sum, sum};
    size_t x = x0;
    for (; x + 16 <= x1; x += 16) {
        D4 a0{}, a1{}, a2{}, a3{};
        for (size_t i = 0; i < kw; ++i)
            for (size_t j = 0; j < kh; ++j) {
                const double kv = kd[i * kh + j];
                const D4 k4 = D4{kv, kv, kv, kv};
                const float* p = src[j] + x + i;
                a0 = a0 + k4 * __builtin_convertvector(load4(p), D4);
                a1 = a1 + k4 * __builtin_convertvector(load4(p + 4), D4);
                a2 = a2 + k4 * __builtin_convertvector(load4(p + 8), D4);
                a3 = a3 + k4 * __builtin_convertvector(load4(p + 12), D4);
            }
        store4(out + x, __builtin_convertvector(a0 / div, F4));
        store4(out + x + 4, __builtin_convertvector(a1 / div, F4));
        store4(out + x + 8, __builtin_convertvector(a2 / div, F4));
        store4(out + x + 12, __builtin_convertvector(a3 / div, F4));
    }
    for (; x < x1; ++x) {
        double a = 0.0;
        for (size_t i = 0; i < kw; ++i)
            for (size_t j = 0; j < kh; ++j) a += kd[i * kh + j] * src[j][x + i];
        out[x] = float(a / sum);
    }
}

}  // namespace

KOR32FP_API int32_t fpConvolveWithGaussian(SAFEARRAY** Img, float Sigma, float AspectRatio) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        Plane<float> img(sa[0]);
        const float sigmaX = Sigma, sigmaY = Sigma * AspectRatio;
        if (img.n() == 0) return int32_t(fsOK);
        // A zero width is no blur along that axis (its weights would be 0/0).
        const bool alongX = sigmaX != 0.0f, alongY = sigmaY != 0.0f;
        if (!alongX && !alongY) return int32_t(fsOK);

        std::vector<float> kx, ky, divX, divY;
        float sumX = 0.0f, sumY = 0.0f;
        WorkPlane<float> work;
        try {
            kx = alongX ? gaussianTaps(sigmaX, img.w) : std::vector<float>{1.0f};
            ky = alongY ? gaussianTaps(sigmaY, img.h) : std::vector<float>{1.0f};
            sumX = singleSum(kx);
            sumY = singleSum(ky);
            divX = divisors(Taps{kx.data(), kx.size() / 2, sumX}, img.w);
            divY = divisors(Taps{ky.data(), ky.size() / 2, sumY}, img.h);
            work = workPlane<float>(img.n());
        } catch (const std::bad_alloc&) {
            return int32_t(fsDivideByZero);
        }
        const Taps tx{kx.data(), kx.size() / 2, sumX}, ty{ky.data(), ky.size() / 2, sumY};
        passAlongX(img.p, work.get(), img.w, img.h, tx, divX.data());
        passAlongY(work.get(), img.p, img.w, img.h, ty, divY.data(),
                   [](float acc, float div, float) { return acc / div; });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpConvolveWithKernal(SAFEARRAY** Img, SAFEARRAY** Kernel) {
    return frame<2>({{{Img, 2, 4}, {Kernel, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        Plane<float> img(sa[0]);
        Plane<float> k(sa[1]);
        double kernelSum = 0.0;
        for (size_t e = 0; e < k.n(); ++e) kernelSum += k.p[e];
        if (img.n() == 0) return int32_t(fsOK);
        if (k.n() == 0) {
            // No terms at all: every output is the empty sum over the kernel's.
            std::fill(img.p, img.p + img.n(), float(0.0 / kernelSum));
            return int32_t(fsOK);
        }

        // Source positions count only strictly inside the outer frame.
        const int64_t w = int64_t(img.w), h = int64_t(img.h);
        const int64_t kw = int64_t(k.w), kh = int64_t(k.h);
        const int64_t a = (kw - 1) / 2, b = (kh - 1) / 2;
        std::vector<double> kd(k.n());
        for (int64_t i = 0; i < kw; ++i)
            for (int64_t j = 0; j < kh; ++j) kd[size_t(i * kh + j)] = k.at(size_t(i), size_t(j));
        // Outputs x in [insideX0, insideX1) of a row y in [insideY0, insideY1)
        // have every tap inside the frame.
        const int64_t insideX0 = 1 + a, insideX1 = std::max(insideX0, w - kw + a);
        const int64_t insideY0 = 1 + b, insideY1 = h - kh + b;

        // Every output must see the plane as it was before the call, yet
        // results go straight into it: a plane-sized copy would be written
        // and read back once more, and above 32 MiB be fresh memory on every
        // call. Instead the rows are cut into bands, one per worker, each at
        // least a kernel high. A band keeps the source rows its outputs still
        // need in a ring of its own, copied just before it overwrites them;
        // the rows around a border between bands, which the neighbour
        // overwrites, are copied before any band starts.
        const size_t grainRows = std::max<size_t>(1, kParallelGrain / img.w);
        const size_t bands = std::max<size_t>(
            1, std::min<size_t>(KorThreads::Workers(), img.h / std::max<size_t>(grainRows, size_t(kh))));
        const int64_t haloRows = kh - 1, ringRows = std::min(kh, h);
        auto bandStart = [&](size_t band) { return int64_t(img.h * band / bands); };
        std::vector<float> halo, ring;
        try {
            halo.resize((bands - 1) * size_t(haloRows) * img.w);
            ring.resize(bands * size_t(ringRows) * img.w);
        } catch (const std::bad_alloc&) {
            return int32_t(fsDivideByZero);
        }
        // Border k (between bands k - 1 and k) keeps rows [start - b, start - b + kh - 1).
        for (size_t border = 1; border < bands; ++border)
            for (int64_t r = 0; r < haloRows; ++r) {
                const int64_t sy = bandStart(border) - b + r;
                if (sy >= 1 && sy <= h - 2)
                    std::memcpy(halo.data() + ((border - 1) * size_t(haloRows) + size_t(r)) * img.w, img.row(size_t(sy)),
                                img.w * sizeof(float));
            }

        constexpr int64_t kTile = 512;
        parallelFor(bands, 1, [&](size_t firstBand, size_t endBand) {
            std::vector<double> acc(static_cast<size_t>(kTile));
            std::vector<const float*> rows(static_cast<size_t>(kh));
            for (size_t band = firstBand; band < endBand; ++band) {
                const int64_t y0 = bandStart(band), y1 = bandStart(band + 1);
                float* own = ring.data() + band * size_t(ringRows) * img.w;
                // The source row sy as it was before the call; null outside 1 .. h - 2.
                auto source = [&](int64_t sy) -> const float* {
                    if (sy < 1 || sy > h - 2) return nullptr;
                    if (sy < y0) return halo.data() + ((band - 1) * size_t(haloRows) + size_t(sy - (y0 - b))) * img.w;
                    if (sy >= y1) return halo.data() + (band * size_t(haloRows) + size_t(sy - (y1 - b))) * img.w;
                    return own + size_t(sy % ringRows) * img.w;
                };
                // Outputs [from, to) of row y, term by term, taps outside the frame left out.
                auto edge = [&](int64_t y, int64_t from, int64_t to) {
                    float* out = img.row(size_t(y));
                    for (int64_t x0 = from; x0 < to; x0 += kTile) {
                        const int64_t x1 = std::min(to, x0 + kTile);
                        std::fill(acc.begin(), acc.end(), 0.0);
                        for (int64_t i = 0; i < kw; ++i) {
                            // Outputs x of this tile whose source column x + i - a lies in 1 .. w - 2.
                            const int64_t xs = std::max(x0, 1 - i + a), xe = std::min(x1, w - 1 - i + a);
                            if (xs >= xe) continue;
                            for (int64_t j = 0; j < kh; ++j) {
                                const float* row = source(y + j - b);
                                if (!row) continue;
                                const double kij = kd[size_t(i * kh + j)];
                                const float* src = row + (x0 + i - a);
                                for (int64_t x = xs - x0; x < xe - x0; ++x) acc[size_t(x)] += kij * src[x];
                            }
                        }
                        for (int64_t x = x0; x < x1; ++x) out[x] = float(acc[size_t(x - x0)] / kernelSum);
                    }
                };
                int64_t loaded = y0;  // the band's next row still to be copied into its ring
                for (int64_t y = y0; y < y1; ++y) {
                    // Rows up to y - b + kh - 1 (row y among them) before row y is written.
                    for (; loaded < y1 && loaded <= y - b + kh - 1; ++loaded)
                        std::memcpy(own + size_t(loaded % ringRows) * img.w, img.row(size_t(loaded)),
                                    img.w * sizeof(float));
                    if (y < insideY0 || y >= insideY1 || insideX0 >= insideX1) {
                        edge(y, 0, w);
                        continue;
                    }
                    for (int64_t j = 0; j < kh; ++j) rows[size_t(j)] = source(y + j - b) - a;
                    edge(y, 0, insideX0);
                    kernelInside(rows.data(), kd.data(), size_t(kw), size_t(kh), kernelSum, img.row(size_t(y)),
                                 size_t(insideX0), size_t(insideX1));
                    edge(y, insideX1, w);
                }
            }
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpCross(SAFEARRAY** Img, SAFEARRAY** KX, float SumX, int32_t HalfX, SAFEARRAY** KY, float SumY,
                            int32_t HalfY, float A, float B) {
    // Each vector holds its 2h + 1 weights.
    auto counts = [HalfX, HalfY](const std::array<SAFEARRAY*, 3>& s) {
        return HalfX >= 0 && HalfY >= 0 && s[1]->rgsabound[0].cElements >= 2 * uint64_t(HalfX) + 1 &&
               s[2]->rgsabound[0].cElements >= 2 * uint64_t(HalfY) + 1;
    };
    return frame<3>({{{Img, 2, 4}, {KX, 1, 4}, {KY, 1, 4}}}, counts, [&](const auto& sa) {
        Plane<float> img(sa[0]);
        if (img.n() == 0) return int32_t(fsOK);
        const Taps tx{data<float>(sa[1]), size_t(HalfX), SumX}, ty{data<float>(sa[2]), size_t(HalfY), SumY};
        std::vector<float> divX, divY;
        WorkPlane<float> work;
        try {
            divX = divisors(tx, img.w);
            divY = divisors(ty, img.h);
            work = workPlane<float>(img.n());
        } catch (const std::bad_alloc&) {
            return int32_t(fsNoMemory);
        }
        passAlongX(img.p, work.get(), img.w, img.h, tx, divX.data());
        passAlongY(work.get(), img.p, img.w, img.h, ty, divY.data(), [A, B](float acc, float div, float old) {
            return float(double(B) * acc / div + double(A) * old);
        });
        return int32_t(fsOK);
    });
}
