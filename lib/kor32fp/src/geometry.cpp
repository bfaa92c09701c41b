// Mirrors, quarter turns, region copy, weighted merge and linear stretch of
// float planes.
#include <cmath>

#include "frame.h"
#include "simd4.h"

using namespace kfp;

namespace {

// Side of the square tiles a quarter turn walks, so that the strided side of
// the copy stays in cache.
constexpr size_t kTurnTile = 64;

// Dst[index(x, y)] = Src(x, y), tiled; the source columns are split over threads.
template <typename Index>
void turn(const float* src, float* dst, size_t w, size_t h, Index index) {
    parallelFor(w, std::max<size_t>(kTurnTile, kParallelGrain / std::max<size_t>(h, 1)), [&](size_t b, size_t e) {
        for (size_t xt = b; xt < e; xt += kTurnTile) {
            const size_t xe = std::min(e, xt + kTurnTile);
            for (size_t yt = 0; yt < h; yt += kTurnTile) {
                const size_t ye = std::min(h, yt + kTurnTile);
                // The destination runs along y: each tile writes whole lines.
                for (size_t x = xt; x < xe; ++x)
                    for (size_t y = yt; y < ye; ++y) dst[index(x, y)] = src[y * w + x];
            }
        }
    });
}

// Src W x H into Dst H x W: Src's height against Dst's width, then Src's
// width against Dst's height.
bool turnedShape(const std::array<SAFEARRAY*, 2>& sa) {
    return height(sa[0]) == width(sa[1]) && width(sa[0]) == height(sa[1]);
}

template <typename Index>
int32_t quarterTurn(SAFEARRAY** Src, SAFEARRAY** Dst, Index index) {
    return frame<2>({{{Src, 2, 4}, {Dst, 2, 4}}}, turnedShape, [&](const auto& sa) {
        Plane<const float> s(sa[0]);
        turn(s.p, data<float>(sa[1]), s.w, s.h, [&](size_t x, size_t y) { return index(x, y, s.w, s.h); });
        return int32_t(fsOK);
    });
}

}  // namespace

KOR32FP_API int32_t fpMirY(SAFEARRAY** Img) {
    // Swapping in place gives the same plane as going through a copy, and
    // needs no buffer that could fail.
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [](const auto& sa) {
        Plane<float> p(sa[0]);
        parallelFor(p.h, std::max<size_t>(1, kParallelGrain / std::max<size_t>(p.w, 1)), [&](size_t b, size_t e) {
            for (size_t y = b; y < e; ++y) std::reverse(p.row(y), p.row(y) + p.w);
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpMirX(SAFEARRAY** Img) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [](const auto& sa) {
        Plane<float> p(sa[0]);
        parallelFor(p.h / 2, std::max<size_t>(1, kParallelGrain / std::max<size_t>(p.w, 1)), [&](size_t b, size_t e) {
            for (size_t y = b; y < e; ++y) std::swap_ranges(p.row(y), p.row(y) + p.w, p.row(p.h - 1 - y));
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpRotR(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return quarterTurn(Src, Dst, [](size_t x, size_t y, size_t, size_t h) { return x * h + (h - 1 - y); });
}

KOR32FP_API int32_t fpRotL(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return quarterTurn(Src, Dst, [](size_t x, size_t y, size_t w, size_t h) { return (w - 1 - x) * h + y; });
}

KOR32FP_API int32_t fpCopyRegion(SAFEARRAY** Src, SAFEARRAY** Dst, int32_t X1, int32_t X2, int32_t Y1, int32_t Y2) {
    const bool empty = X2 < X1 || Y2 < Y1;
    // A rectangle that reaches outside Src or does not fit Dst would read or
    // write outside the arrays.
    auto fits = [&](const std::array<SAFEARRAY*, 2>& sa) {
        if (empty) return true;
        const int64_t ws = width(sa[0]), hs = height(sa[0]), wd = width(sa[1]), hd = height(sa[1]);
        return X1 >= 0 && Y1 >= 0 && X2 < ws && Y2 < hs && int64_t(X2) - X1 + 1 <= wd && int64_t(Y2) - Y1 + 1 <= hd;
    };
    return frame<2>({{{Src, 2, 4}, {Dst, 2, 4}}}, fits, [&](const auto& sa) {
        if (empty) return int32_t(fsOK);
        Plane<const float> s(sa[0]);
        Plane<float> d(sa[1]);
        const size_t n = size_t(int64_t(X2) - X1 + 1);
        for (int64_t y = Y1; y <= Y2; ++y)
            std::memcpy(d.row(size_t(y - Y1)), s.row(size_t(y)) + X1, n * sizeof(float));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpMerge(float Wa, SAFEARRAY** A, float Wb, SAFEARRAY** B, float K, SAFEARRAY** Out) {
    return frame<3>({{{A, 2, 4}, {B, 2, 4}, {Out, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const float* pa = data<float>(sa[0]);
        const float* pb = data<float>(sa[1]);
        float* po = data<float>(sa[2]);
        // Out may be A or B: element i of both is read before it is written.
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) {
            for (size_t i = s; i < e; ++i)
                po[i] = float((double(Wb) * double(pb[i]) + double(Wa) * double(pa[i])) + double(K));
        });
        return int32_t(fsOK);
    });
}

namespace {

// The stretch of a run, eight lanes at a time in the widest instructions the
// processor has (chosen when the library loads): each lane does the double
// operations of one element, the tail goes element by element.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void stretchRun(float* p, size_t n, float lo, float r, float outLo, float s) {
    typedef float F8 __attribute__((vector_size(32)));
    typedef double D8 __attribute__((vector_size(64)));
    typedef int32_t I8 __attribute__((vector_size(32)));
    // Set lane by lane: adding to a zero vector would turn -0 into +0.
    D8 dLo, dR, dOutLo, dS;
    for (int l = 0; l < 8; ++l) {
        dLo[l] = lo;
        dR[l] = r;
        dOutLo[l] = outLo;
        dS[l] = s;
    }
    const F8 zero = F8{} + 0.0f, one = F8{} + 1.0f;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        F8 v;
        std::memcpy(&v, p + i, sizeof v);
        F8 t = __builtin_convertvector((__builtin_convertvector(v, D8) - dLo) / dR, F8);
        // By bits, as the scalar tests: a NaN fails t >= 0 and becomes 0.
        const I8 keep = t >= zero;
        t = (F8)(((I8)t & keep) | ((I8)zero & ~keep));
        const I8 over = t > one;
        t = (F8)(((I8)one & over) | ((I8)t & ~over));
        const F8 out = __builtin_convertvector(dOutLo + dS * __builtin_convertvector(t, D8), F8);
        std::memcpy(p + i, &out, sizeof out);
    }
    for (; i < n; ++i) {
        // With Hi = Lo the quotient is an infinity or a NaN; the limits send
        // it to OutHi or OutLo.
        float t = float((double(p[i]) - double(lo)) / double(r));
        if (!(t >= 0)) t = 0;
        if (t > 1) t = 1;
        p[i] = float(double(outLo) + double(s) * double(t));
    }
}

}  // namespace

KOR32FP_API int32_t fpStretch(SAFEARRAY** Img, float Lo, float Hi, float OutLo, float OutHi) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        const float r = float(double(Hi) - double(Lo));
        const float s = float(double(OutHi) - double(OutLo));
        float* p = data<float>(sa[0]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) { stretchRun(p + b, e - b, Lo, r, OutLo, s); });
        return int32_t(fsOK);
    });
}
