// Element-wise arithmetic and conversions: one formula per element, each
// result computed in double and rounded to single where it is stored.
#include <atomic>
#include <cmath>
#include <limits>

#include "frame.h"

using namespace kfp;

namespace {

// Bits 7F7FFFFD: what a logarithm of a value that is not positive gives.
constexpr float kLogSentinel = 3.402823E+38f;

template <typename Op>
int32_t onePlane(SAFEARRAY** img, Op op) {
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
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) {
            for (size_t i = s; i < e; ++i) pa[i] = op(pa[i], pb[i]);
        });
        return int32_t(fsOK);
    });
}

// Source to destination of one shape.
template <typename TS, typename TD, typename Op>
int32_t copyPlane(SAFEARRAY** src, SAFEARRAY** dst, Op op) {
    return frame<2>({{{src, 2, sizeof(TS)}, {dst, 2, sizeof(TD)}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const TS* ps = data<TS>(sa[0]);
        TD* pd = data<TD>(sa[1]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) {
            for (size_t i = s; i < e; ++i) pd[i] = op(ps[i]);
        });
        return int32_t(fsOK);
    });
}

}  // namespace

KOR32FP_API int32_t fpFillSingle(SAFEARRAY** Img, float Value) {
    // Four-byte elements of either type take the Single's bits.
    return onePlane(Img, [Value](float) { return Value; });
}

KOR32FP_API int32_t fpAddConst(SAFEARRAY** Img, float K) {
    return onePlane(Img, [K](float v) { return float(double(v) + double(K)); });
}

KOR32FP_API int32_t fpMultConst(SAFEARRAY** Img, float K) {
    return onePlane(Img, [K](float v) { return float(double(v) * double(K)); });
}

KOR32FP_API int32_t fpLog10(SAFEARRAY** Img) {
    return onePlane(Img, [](float v) { return v > 0 ? float(std::log10(double(v))) : kLogSentinel; });
}

KOR32FP_API int32_t fpLog(SAFEARRAY** Img) {
    return onePlane(Img, [](float v) { return v > 0 ? float(std::log(double(v))) : kLogSentinel; });
}

KOR32FP_API int32_t fpExp(SAFEARRAY** Img) {
    return onePlane(Img, [](float v) { return float(std::exp(double(v))); });
}

KOR32FP_API int32_t fpSqrt(SAFEARRAY** Img) {
    return onePlane(Img, [](float v) { return float(std::sqrt(v < 0 ? -double(v) : double(v))); });
}

KOR32FP_API int32_t fpClip(SAFEARRAY** Img, float Lo, float Hi) {
    // The upper test first; a NaN fails it and counts as below Lo.
    return onePlane(Img, [Lo, Hi](float v) { return v > Hi ? Hi : (!(v >= Lo) ? Lo : v); });
}

KOR32FP_API int32_t fpAbs(SAFEARRAY** Img) {
    return onePlane(Img, [](float v) { return std::fabs(v); });
}

KOR32FP_API int32_t fpAddArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<float>(A, B, [](float a, float b) { return float(double(a) + double(b)); });
}

KOR32FP_API int32_t fpAddByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<uint8_t>(A, B, [](float a, uint8_t b) { return float(double(a) + double(b)); });
}

KOR32FP_API int32_t fpCopyByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<uint8_t>(A, B, [](float, uint8_t b) { return float(b); });
}

KOR32FP_API int32_t fpMultArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return twoPlanes<float>(A, B, [](float a, float b) { return float(double(a) * double(b)); });
}

KOR32FP_API int32_t fpDivArrays(SAFEARRAY** A, SAFEARRAY** B) {
    return frame<2>({{{A, 2, 4}, {B, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        float* pa = data<float>(sa[0]);
        const float* pb = data<float>(sa[1]);
        std::atomic<bool> zeroMet{false};
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t s, size_t e) {
            bool met = false;
            for (size_t i = s; i < e; ++i) {
                float b = pb[i];
                if (b == 0 || std::isnan(b)) {
                    met = true;
                } else {
                    pa[i] = float(double(pa[i]) / double(b));
                }
            }
            if (met) zeroMet.store(true, std::memory_order_relaxed);
        });
        return int32_t(zeroMet.load() ? fsDivideByZero : fsOK);
    });
}

KOR32FP_API int32_t fpDrkSub(SAFEARRAY** Img, SAFEARRAY** Dark) {
    return twoPlanes<float>(Img, Dark, [](float a, float b) { return float(double(a) - double(b)); });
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
    return copyPlane<uint32_t, uint32_t>(Src, Dst, [](uint32_t v) { return v; });
}

KOR32FP_API int32_t fpCopyLong2Single(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<int32_t, float>(Src, Dst, [](int32_t v) { return float(v); });
}

KOR32FP_API int32_t fpCopyInteger2Single(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<int16_t, float>(Src, Dst, [](int16_t v) { return float(v); });
}

KOR32FP_API int32_t fpCopySingle2Long(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, int32_t>(Src, Dst, [](float v) { return wrapTo<int32_t>(v); });
}

KOR32FP_API int32_t fpCopySingle2Integer(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, int16_t>(Src, Dst, [](float v) { return wrapTo<int16_t>(v); });
}

KOR32FP_API int32_t fpCopySingle2Byte(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return copyPlane<float, uint8_t>(Src, Dst, [](float v) { return wrapTo<uint8_t>(v); });
}
