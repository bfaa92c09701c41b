// Element-wise arithmetic and conversions: one formula per element, each
// result computed in double and rounded to single where it is stored.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "frame.h"
#include "simd4.h"

#pragma GCC diagnostic ignored "-Wpsabi"  // the vector helpers are inlined

using namespace kfp;

namespace {

using namespace kfp::simd;

// Bits 7F7FFFFD: what a logarithm of a value that is not positive gives.
constexpr float kLogSentinel = 3.402823E+38f;

// The formulas below are written once, on sixteen lanes; the last few
// elements of a run go through the same code in lane 0. A Single sum,
// difference, product or quotient formed in double and rounded once to
// single is the Single operation itself (double carries more than twice the
// bits), so the lanes work in single precision and give the bits the double
// form gave. The runs are built for the widest instructions the processor
// has (chosen when the library loads): a plane that stays in the shared
// cache moves at the rate of loads and stores, not of memory, and sixteen
// lanes take one instruction where four take four.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define KOR_WIDEST __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define KOR_WIDEST
#endif

typedef float F16 __attribute__((vector_size(64)));
typedef int32_t I16 __attribute__((vector_size(64)));

inline I16 bits16(F16 v) { return (I16)v; }
inline F16 fromBits16(I16 v) { return (F16)v; }
// x in every lane, by its bits: a float sum with zero would turn -0 into +0.
inline F16 splat16(float x) {
    int32_t b;
    std::memcpy(&b, &x, sizeof b);
    return fromBits16(I16{} + b);
}
// m ? a : b lane by lane, by bits (a NaN passes through unchanged).
inline F16 select16(I16 m, F16 a, F16 b) { return fromBits16((m & bits16(a)) | (~m & bits16(b))); }

// Sixteen elements of a plane as Singles.
inline F16 load16As(const float* p) {
    F16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline F16 load16As(const uint8_t* p) {
    typedef uint8_t B16 __attribute__((vector_size(16)));
    B16 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, F16);
}
inline void store16(float* p, F16 v) { std::memcpy(p, &v, sizeof v); }

// Four integers of a plane as Singles, for the conversions below.
inline F4 load4As(const int32_t* p) {
    I4 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, F4);
}
inline F4 load4As(const int16_t* p) {
    typedef int16_t S4 __attribute__((vector_size(8)));
    S4 v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, F4);
}

// The elements before p's first 64-byte boundary (at most n): sixteen lanes
// loaded or stored across two cache lines cost a quarter more time on some
// processors (AMD EPYC), and planes start 16 bytes into a page.
inline size_t headToLine(const float* p, size_t n) {
    const size_t h = ((64 - (reinterpret_cast<uintptr_t>(p) & 63)) & 63) / sizeof(float);
    return h < n ? h : n;
}

// p[i] = op(p[i]) over a run.
template <typename Op>
KOR_WIDEST void mapRun(float* p, size_t n, Op op) {
    auto one = [&](size_t k) { p[k] = op(splat16(p[k]))[0]; };
    const size_t head = headToLine(p, n);
    for (size_t k = 0; k < head; ++k) one(k);
    size_t i = head;
    for (; i + 16 <= n; i += 16) store16(p + i, op(load16As(p + i)));
    for (; i < n; ++i) one(i);
}

// a[i] = op(a[i], b[i]) over a run; b may be a itself but never a shifted
// part of it (planes are separate blocks or one and the same).
template <typename TB, typename Op>
KOR_WIDEST void zipRun(float* a, const TB* b, size_t n, Op op) {
    auto one = [&](size_t k) { a[k] = op(splat16(a[k]), splat16(float(b[k])))[0]; };
    const size_t head = headToLine(a, n);
    for (size_t k = 0; k < head; ++k) one(k);
    size_t i = head;
    for (; i + 16 <= n; i += 16) store16(a + i, op(load16As(a + i), load16As(b + i)));
    for (; i < n; ++i) one(i);
}

template <typename Op>
int32_t onePlane(SAFEARRAY** img, Op op) {
    return frame<1>({{{img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        float* p = data<float>(sa[0]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) { mapRun(p + b, e - b, op); });
        return int32_t(fsOK);
    });
}

// One element at a time, for the formulas a library function computes.
template <typename Op>
int32_t onePlaneScalar(SAFEARRAY** img, Op op) {
    return frame<1>({{{img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        float* p = data<float>(sa[0]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) p[i] = op(p[i]);
        });
        return int32_t(fsOK);
    });
}

// Result into A from A and B; B's element type is TB.
template <typename TB, typename Op>
int32_t twoPlanes(SAFEARRAY** a, SAFEARRAY** b, Op op) {
    return frame<2>({{{a, 2, 4}, {b, 2, sizeof(TB)}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        float* pa = data<float>(sa[0]);
        const TB* pb = data<TB>(sa[1]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) { zipRun(pa + s, pb + s, e - s, op); });
        return int32_t(fsOK);
    });
}

// Source to destination of one shape.
template <typename TS, typename TD, typename Run>
int32_t copyPlane(SAFEARRAY** src, SAFEARRAY** dst, Run run) {
    return frame<2>({{{src, 2, sizeof(TS)}, {dst, 2, sizeof(TD)}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const TS* ps = data<TS>(sa[0]);
        TD* pd = data<TD>(sa[1]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) { run(ps + s, pd + s, e - s); });
        return int32_t(fsOK);
    });
}

// Integers to Singles, exact or rounded as a conversion rounds.
template <typename TS>
void toSingles(const TS* ps, float* pd, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store4(pd + i, load4As(ps + i));
    for (; i < n; ++i) pd[i] = float(ps[i]);
}

// Singles to integers by wrapTo. Four lanes below 2^31 in magnitude
// truncate exactly as the 64-bit road does and keep the same low bits; a
// group with a NaN or a larger value goes element by element.
template <typename TD>
void fromSingles(const float* ps, TD* pd, size_t n) {
    const F4 limit = splat4(2147483648.0f);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const F4 v = load4(ps + i);
        const I4 small = fromBits4(bits4(v) & 0x7fffffff) < limit;
        if (!all4(small)) {
            for (size_t k = i; k < i + 4; ++k) pd[k] = wrapTo<TD>(ps[k]);
            continue;
        }
        const U4 t = (U4)__builtin_convertvector(v, I4);
        if constexpr (sizeof(TD) == 4) {
            std::memcpy(pd + i, &t, sizeof t);
        } else if constexpr (sizeof(TD) == 2) {
            typedef uint16_t H4 __attribute__((vector_size(8)));
            const H4 h = __builtin_convertvector(t, H4);
            std::memcpy(pd + i, &h, sizeof h);
        } else {
            typedef uint8_t B4 __attribute__((vector_size(4)));
            const B4 h = __builtin_convertvector(t, B4);
            std::memcpy(pd + i, &h, sizeof h);
        }
    }
    for (; i < n; ++i) pd[i] = wrapTo<TD>(ps[i]);
}

// fromSingles to bytes, sixteen lanes at a time in the widest instructions
// the processor has (chosen when the library loads), for the view bytes of
// every redraw: the same test and the same low bits.
KOR_WIDEST void singlesToBytes(const float* ps, uint8_t* pd, size_t n) {
    typedef uint8_t B16 __attribute__((vector_size(16)));
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        I16 bits;
        std::memcpy(&bits, ps + i, sizeof bits);
        // Below 2^31 in magnitude, compared as bits: a NaN's bits lie above.
        const I16 large = (bits & 0x7fffffff) >= 0x4f000000;
        int32_t any = 0;
        for (size_t l = 0; l < 16; ++l) any |= large[l];
        if (any) {
            for (size_t k = i; k < i + 16; ++k) pd[k] = wrapTo<uint8_t>(ps[k]);
            continue;
        }
        F16 v;
        std::memcpy(&v, ps + i, sizeof v);
        const B16 b = __builtin_convertvector(__builtin_convertvector(v, I16), B16);
        std::memcpy(pd + i, &b, sizeof b);
    }
    for (; i < n; ++i) pd[i] = wrapTo<uint8_t>(ps[i]);
}

// a[i] /= b[i] where b[i] is neither zero nor NaN; true when one was. The
// quotient is formed everywhere and masked: a Single quotient is the same in
// any lane width. b may be a itself. The loop is left to the vectoriser, and
// the mask selects bits, not floats: a float select is a branch to the
// compiler, which then leaves the loop scalar wherever there are no mask
// registers (AVX2, SSE2), and a mask kept as a vector of integers is
// scalarised where mask registers lack the move to a vector (AVX-512F).
// Eight lanes at most: the divider gives no more quotients per cycle at
// sixteen, and the AVX-512 form's mask-register steps cost a third more
// time on a plane that stays in the shared cache (measured on AMD EPYC).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default"), optimize("tree-vectorize")))
#endif
bool divideRun(float* a, const float* b, size_t n) {
    uint32_t met = 0;
    for (size_t i = 0; i < n; ++i) {
        const float x = a[i], y = b[i];
        const float q = x / y;
        uint32_t xb, qb;
        std::memcpy(&xb, &x, sizeof xb);
        std::memcpy(&qb, &q, sizeof qb);
        const uint32_t keep = -uint32_t((y == 0) | (y != y));
        const uint32_t r = (xb & keep) | (qb & ~keep);
        std::memcpy(a + i, &r, sizeof r);
        met |= keep;
    }
    return met != 0;
}

}  // namespace

KOR32FP_API int32_t fpFillSingle(SAFEARRAY** Img, float Value) {
    // Four-byte elements of either type take the Single's bits.
    return onePlane(Img, [Value](F16) { return splat16(Value); });
}

KOR32FP_API int32_t fpAddConst(SAFEARRAY** Img, float K) {
    return onePlane(Img, [K](F16 v) { return v + K; });
}

KOR32FP_API int32_t fpMultConst(SAFEARRAY** Img, float K) {
    return onePlane(Img, [K](F16 v) { return v * K; });
}

KOR32FP_API int32_t fpLog10(SAFEARRAY** Img) {
    return onePlaneScalar(Img, [](float v) { return v > 0 ? float(std::log10(double(v))) : kLogSentinel; });
}

KOR32FP_API int32_t fpLog(SAFEARRAY** Img) {
    return onePlaneScalar(Img, [](float v) { return v > 0 ? float(std::log(double(v))) : kLogSentinel; });
}

KOR32FP_API int32_t fpExp(SAFEARRAY** Img) {
    return onePlaneScalar(Img, [](float v) { return float(std::exp(double(v))); });
}

KOR32FP_API int32_t fpSqrt(SAFEARRAY** Img) {
    return onePlaneScalar(Img, [](float v) { return float(std::sqrt(v < 0 ? -double(v) : double(v))); });
}

KOR32FP_API int32_t fpClip(SAFEARRAY** Img, float Lo, float Hi) {
    // The upper test first; a NaN fails it and counts as below Lo.
    return onePlane(Img, [lo = splat16(Lo), hi = splat16(Hi)](F16 v) {
        return select16(v > hi, hi, select16(~(v >= lo), lo, v));
    });
}

KOR32FP_API int32_t fpAbs(SAFEARRAY** Img) {
    return onePlane(Img, [](F16 v) { return fromBits16(bits16(v) & 0x7fffffff); });
}

KOR32FP_API int32_t fpAddArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<float>(A, B, [](F16 a, F16 b) { return a + b; });
}

KOR32FP_API int32_t fpAddByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<uint8_t>(A, B, [](F16 a, F16 b) { return a + b; });
}

KOR32FP_API int32_t fpCopyByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<uint8_t>(A, B, [](F16, F16 b) { return b; });
}

KOR32FP_API int32_t fpMultArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<float>(A, B, [](F16 a, F16 b) { return a * b; });
}

KOR32FP_API int32_t fpDivArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return frame<2>({{{A, 2, 4}, {B, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        float* pa = data<float>(sa[0]);
        const float* pb = data<float>(sa[1]);
        std::atomic<bool> zeroMet{false};
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) {
            if (divideRun(pa + s, pb + s, e - s)) zeroMet.store(true, std::memory_order_relaxed);
        });
        return int32_t(zeroMet.load() ? fsDivideByZero : fsOK);
    });
}

KOR32FP_API int32_t fpDrkSub(SAFEARRAY** Img, SAFEARRAY** Dark) {
    return twoPlanes<float>(Img, Dark, [](F16 a, F16 b) { return a - b; });
}

KOR32FP_API int32_t fpFlat(SAFEARRAY** Img, SAFEARRAY** Flat, float Lo, float Hi) {
    return frame<2>({{{Img, 2, 4}, {Flat, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        float* pa = data<float>(sa[0]);
        const float* pf = data<float>(sa[1]);
        const size_t n = elements(sa[0]);
        float m = -1.0E+32f;
        for (size_t i = 0; i < n; ++i)
            if (pf[i] > m) m = pf[i];
        parallelFor(n, kParallelGrain, [&](size_t s, size_t e) {
            for (size_t i = s; i < e; ++i) {
                float f = pf[i];
                if (f == 0 || std::isnan(f)) continue;
                float c = float(double(m) / double(f) * double(pa[i]));
                pa[i] = c > Hi ? Hi : (!(c >= Lo) ? Lo : c);
            }
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpCopy(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<uint32_t, uint32_t>(Src, Dst, [](const uint32_t* s, uint32_t* d, size_t n) {
        if (s != d) std::memmove(d, s, n * sizeof *d);
    });
}

KOR32FP_API int32_t fpCopyLong2Single(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<int32_t, float>(Src, Dst, toSingles<int32_t>);
}

KOR32FP_API int32_t fpCopyInteger2Single(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<int16_t, float>(Src, Dst, toSingles<int16_t>);
}

KOR32FP_API int32_t fpCopySingle2Long(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, int32_t>(Src, Dst, fromSingles<int32_t>);
}

KOR32FP_API int32_t fpCopySingle2Integer(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, int16_t>(Src, Dst, fromSingles<int16_t>);
}

KOR32FP_API int32_t fpCopySingle2Byte(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, uint8_t>(Src, Dst, singlesToBytes);
}
