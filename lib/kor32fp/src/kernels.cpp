// Kernel filters: fixed and caller 3 x 3 and 5 x 5 neighbourhoods and the
// impulse-noise median. Sums run term by term in single precision; a lane of
// four pixels gives the bits of the scalar loop, so rows go four at a time.
#include <type_traits>

#include "frame.h"
#include "simd4.h"

using namespace kfp;
using namespace kfp::simd;

namespace {

// The neighbour at (dx, dy) of the centre at c, in a plane w wide; T is
// float for one pixel or F4 for four neighbouring centres.
template <typename T>
struct Around {
    const float* c;
    ptrdiff_t w;
    T operator()(int dx, int dy) const {
        const float* p = c + dy * w + dx;
        if constexpr (std::is_same_v<T, F4>)
            return load4(p);
        else
            return *p;
    }
};

struct NoPost {
    void operator()(float*, size_t) const {}
};

// Dst interior (a frame of R pixels kept out) from op(Around<T>) -> T; post
// runs over each computed row span; the frame is copied from Src.
template <int R, typename Op, typename Post = NoPost>
void filterPlane(const float* s, float* d, size_t w, size_t h, Op op, Post post = {}) {
    if (w < 2 * R + 1 || h < 2 * R + 1) {
        std::memcpy(d, s, w * h * sizeof(float));
        return;
    }
    forRows(h, w, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y) {
            const float* sr = s + y * w;
            float* dr = d + y * w;
            if (y < R || y >= h - R) {
                std::memcpy(dr, sr, w * sizeof(float));
                continue;
            }
            std::memcpy(dr, sr, R * sizeof(float));
            std::memcpy(dr + w - R, sr + w - R, R * sizeof(float));
            size_t x = R;
            const size_t end = w - R;
            for (; x + 4 <= end; x += 4) store4(dr + x, op(Around<F4>{sr + x, ptrdiff_t(w)}));
            for (; x < end; ++x) dr[x] = op(Around<float>{sr + x, ptrdiff_t(w)});
            post(dr + R, end - R);
        }
    });
}

// Src and Dst of one shape, both two-dimensional floats.
template <int R, typename Op>
int32_t fixedFilter(SAFEARRAY** src, SAFEARRAY** dst, Op op) {
    return frame<2>({{{src, 2, 4}, {dst, 2, 4}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        Plane<float> s(sa[0]);
        filterPlane<R>(s.p, data<float>(sa[1]), s.w, s.h, op);
        return int32_t(fsOK);
    });
}

// Offsets of caller kernel elements: 0..8 run down the columns of the inner
// block, 9..24 round the outer ring.
struct Offset {
    int dx, dy;
};
constexpr Offset kKernelOffsets[25] = {
    {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 0}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
    {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2},
    {-1, -2}, {-1, 2}, {0, -2}, {0, 2}, {1, -2}, {1, 2},
    {2, -2}, {2, -1}, {2, 0}, {2, 1}, {2, 2},
};

template <int R>
int32_t customFilter(SAFEARRAY** src, SAFEARRAY** dst, SAFEARRAY** kernel, float mult, float add) {
    constexpr int n = R == 1 ? 9 : 25;
    auto counts = [](const std::array<SAFEARRAY*, 3>& a) {
        return sameShape(a[0], a[1]) && a[2]->rgsabound[0].cElements >= uint32_t(n);
    };
    return frame<3>({{{src, 2, 4}, {dst, 2, 4}, {kernel, 1, 4}}}, counts, [&](const auto& sa) {
        Plane<float> s(sa[0]);
        const float* k = data<float>(sa[2]);
        auto op = [k](auto at) {
            auto sum = k[0] * at(kKernelOffsets[0].dx, kKernelOffsets[0].dy);
            for (int i = 1; i < n; ++i) sum = sum + k[i] * at(kKernelOffsets[i].dx, kKernelOffsets[i].dy);
            return sum;
        };
        auto post = [mult, add](float* p, size_t len) {
            for (size_t i = 0; i < len; ++i) p[i] = float(double(p[i]) * mult + add);
        };
        filterPlane<R>(s.p, data<float>(sa[1]), s.w, s.h, op, post);
        return int32_t(fsOK);
    });
}

// Orders a and b by a strict less-than; equal values keep their places.
template <typename T>
inline void exchange(T& a, T& b) {
    auto m = b < a;
    T lo = m ? b : a, hi = m ? a : b;
    a = lo;
    b = hi;
}

// The nine values sorted ascending by rounds of adjacent exchanges: stable,
// so the list is the one any adjacent-exchange sort of the same values gives.
template <typename T>
inline void sortNine(T (&v)[9]) {
    for (int round = 0; round < 9; ++round)
        for (int i = round & 1; i + 1 < 9; i += 2) exchange(v[i], v[i + 1]);
}

inline float noiseValue(float p, float median, float lo, float hi, float deviation) {
    float spread = hi - lo;
    float threshold = spread * deviation;
    return std::fabs(double(p) - double(median)) > double(threshold) ? median : p;
}

}  // namespace

KOR32FP_API int32_t fpCrisp(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return fixedFilter<1>(Src, Dst, [](auto at) {
        auto s = at(0, 0) * 5.0f;
        s = s - at(-1, 0);
        s = s - at(0, -1);
        s = s - at(0, 1);
        s = s - at(1, 0);
        return s;
    });
}

KOR32FP_API int32_t fpSharp(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return fixedFilter<1>(Src, Dst, [](auto at) {
        auto s = at(0, 0) * 9.0f;
        s = s - at(-1, 0);
        s = s - at(0, -1);
        s = s - at(0, 1);
        s = s - at(1, 0);
        s = s - at(-1, -1);
        s = s - at(1, -1);
        s = s - at(1, 1);
        s = s - at(-1, 1);
        return s;
    });
}

KOR32FP_API int32_t fpBlurr(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return fixedFilter<1>(Src, Dst, [](auto at) {
        auto s = at(0, 0) + at(-1, 0);
        s = s + at(0, -1);
        s = s + at(0, 1);
        s = s + at(1, 0);
        return s / 5.0f;
    });
}

namespace {
// P, L, U, D, R, UL, UR, DR, DL.
template <typename At>
auto sumOfNine(At at) {
    auto s = at(0, 0) + at(-1, 0);
    s = s + at(0, -1);
    s = s + at(0, 1);
    s = s + at(1, 0);
    s = s + at(-1, -1);
    s = s + at(1, -1);
    s = s + at(1, 1);
    s = s + at(-1, 1);
    return s;
}
}  // namespace

KOR32FP_API int32_t fpAvg3(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return fixedFilter<1>(Src, Dst, [](auto at) { return sumOfNine(at) / 9.0f; });
}

KOR32FP_API int32_t fpAvg5(SAFEARRAY** Src, SAFEARRAY** Dst) {
    return fixedFilter<2>(Src, Dst, [](auto at) {
        auto s = sumOfNine(at);
        for (int dx = -2; dx <= 2; ++dx) s = s + at(dx, -2);
        for (int dx = -2; dx <= 2; ++dx) s = s + at(dx, 2);
        for (int dy = -1; dy <= 1; ++dy) s = s + at(-2, dy);
        for (int dy = -1; dy <= 1; ++dy) s = s + at(2, dy);
        return s / 25.0f;
    });
}

KOR32FP_API int32_t fpCust3(SAFEARRAY** Src, SAFEARRAY** Dst, SAFEARRAY** Kernel, float Multiplier, float Adder) {
    return customFilter<1>(Src, Dst, Kernel, Multiplier, Adder);
}

KOR32FP_API int32_t fpCust5(SAFEARRAY** Src, SAFEARRAY** Dst, SAFEARRAY** Kernel, float Multiplier, float Adder) {
    return customFilter<2>(Src, Dst, Kernel, Multiplier, Adder);
}

KOR32FP_API int32_t fpNoise(SAFEARRAY** Src, SAFEARRAY** Dst, float Deviation) {
    return fixedFilter<1>(Src, Dst, [Deviation](auto at) {
        using T = decltype(at(0, 0));
        T v[9] = {at(-1, -1), at(0, -1), at(1, -1), at(-1, 0), at(0, 0), at(1, 0), at(-1, 1), at(0, 1), at(1, 1)};
        T p = v[4];
        sortNine(v);
        if constexpr (std::is_same_v<T, F4>) {
            F4 out;
            for (int i = 0; i < 4; ++i) out[i] = noiseValue(p[i], v[4][i], v[1][i], v[7][i], Deviation);
            return out;
        } else {
            return noiseValue(p, v[4], v[1], v[7], Deviation);
        }
    });
}
