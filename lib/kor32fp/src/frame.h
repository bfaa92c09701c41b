// The one frame every array export runs in: shape tests (dimensions, element
// size, counts), locks in parameter order, the work under an exception guard,
// unlocks in parameter order. A family file states only its work loop.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <thread>
#include <vector>


#include "kor32fp.h"
#include "korthreads.h"
#include "safearray/safearray.h"
#include "safearray/vbarray.h"

namespace kfp {

// One array argument as the export expects it.
struct Arg {
    SAFEARRAY** pp;
    uint16_t dims;
    uint32_t elementSize;
};

inline SAFEARRAY* desc(SAFEARRAY** pp) { return pp ? *pp : nullptr; }

// Image(x, y) sides: width is the first index's count, stored last.
inline uint32_t width(const SAFEARRAY* s) { return s->cDims >= 2 ? s->rgsabound[s->cDims - 1].cElements : s->rgsabound[0].cElements; }
inline uint32_t height(const SAFEARRAY* s) { return s->cDims >= 2 ? s->rgsabound[s->cDims - 2].cElements : 1; }
inline size_t elements(const SAFEARRAY* s) {
    size_t n = 1;
    for (int d = 0; d < s->cDims; ++d) n *= s->rgsabound[d].cElements;
    return n;
}
// Compared dimension by dimension, the second index's counts first.
inline bool sameShape(const SAFEARRAY* a, const SAFEARRAY* b) {
    if (a->cDims != b->cDims) return false;
    for (int d = 0; d < a->cDims; ++d)
        if (a->rgsabound[d].cElements != b->rgsabound[d].cElements) return false;
    return true;
}

// A two-dimensional plane seen through its descriptor.
template <typename T>
struct Plane {
    T* p;
    size_t w, h;
    explicit Plane(SAFEARRAY* s) : p(static_cast<T*>(s->pvData)), w(width(s)), h(height(s)) {}
    size_t n() const { return w * h; }
    T* row(size_t y) const { return p + y * w; }
    T& at(size_t x, size_t y) const { return p[y * w + x]; }
};

template <typename T>
inline T* data(SAFEARRAY* s) { return static_cast<T*>(s->pvData); }

// Count rules.
struct NoCountTest {
    template <size_t N>
    bool operator()(const std::array<SAFEARRAY*, N>&) const { return true; }
};
// Every array has the shape of the first.
struct SameShapeAsFirst {
    template <size_t N>
    bool operator()(const std::array<SAFEARRAY*, N>& a) const {
        for (size_t i = 1; i < N; ++i)
            if (!sameShape(a[0], a[i])) return false;
        return true;
    }
};

// The frame. Counts: bool(const std::array<SAFEARRAY*,N>&), true when the
// counts fit. Work: int32_t(const std::array<SAFEARRAY*,N>&), the work status.
template <size_t N, typename Counts, typename Work>
int32_t frame(const std::array<Arg, N>& args, Counts&& countsFit, Work&& work,
              int32_t onException = fsMathError) {
    std::array<SAFEARRAY*, N> sa{};
    try {
        for (size_t i = 0; i < N; ++i) {
            sa[i] = desc(args[i].pp);
            if (!sa[i]) return fsWrongDimensions;  // never dimensioned
        }
        for (size_t i = 0; i < N; ++i)
            if (sa[i]->cDims != args[i].dims) return fsWrongDimensions;
        for (size_t i = 0; i < N; ++i)
            if (sa[i]->cbElements != args[i].elementSize) return fsWrongElementSize;
        if (!countsFit(sa)) return fsWrongElementCount;
    } catch (...) {
        return onException;
    }

    size_t locked = 0;
    for (; locked < N; ++locked) {
        if (SafeArrayLock(sa[locked]) != 0) {
            for (size_t j = 0; j < locked; ++j) SafeArrayUnlock(sa[j]);
            return fsLockFailed;
        }
    }

    int32_t status = fsOK;
    try {
        status = work(sa);
    } catch (...) {
        for (size_t j = 0; j < N; ++j) SafeArrayUnlock(sa[j]);
        return onException;
    }

    bool unlockFailed = false;
    for (size_t j = 0; j < N; ++j)
        if (SafeArrayUnlock(sa[j]) != 0) unlockFailed = true;
    return unlockFailed ? fsUnlockFailed : status;
}

// Float to integer: truncate toward zero to 64 bits, keep the low bits.
// NaN or a magnitude of 2^63 or more gives 0.
inline int64_t truncate64(double v) {
    if (!(std::fabs(v) < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(v);
}
template <typename I>
inline I wrapTo(double v) {
    return static_cast<I>(static_cast<uint64_t>(truncate64(v)));
}

// Runs f(begin, end) over [0, n) split into contiguous ranges on several
// threads when n is large enough; ranges never overlap, so any per-element
// result is the serial one. Exceptions from a worker are rethrown here.
template <typename F>
void parallelFor(size_t n, size_t minPerThread, F&& f) {
    size_t threads = std::min<size_t>(KorThreads::Workers(), n / std::max<size_t>(minPerThread, 1));
    if (threads <= 1) {
        f(size_t(0), n);
        return;
    }
    const size_t chunk = (n + threads - 1) / threads;
    KorThreads::RunSideBySide(threads, [&](size_t t) {
        const size_t b = t * chunk, e = std::min(n, b + chunk);
        if (b < e) f(b, e);
    });
}

// A large work plane outlives its call: the last one freed waits for the
// next call of its size, so a run of transforms of one size faults its
// work plane in once. At most one plane is kept.
void* takeWorkBlock(size_t bytes);
// Keeps p (bytes long, from aligned_alloc) for takeWorkBlock in place of
// the block kept so far, which is freed.
void keepWorkBlock(void* p, size_t bytes);

// A work plane of n elements. A large one is the block kept above when it
// fits: a plane under 32 MiB comes back from the heap already faulted in,
// and a larger one would be fresh from the kernel on every call. A fresh one
// goes on 2 MiB pages where they pay (vbarray_detail::onLargePages). Throws
// std::bad_alloc when it cannot be had.
struct FreeWork {
    size_t bytes = 0;  // a large block's length; 0 for one from malloc
    void operator()(void* p) const {
        if (bytes) keepWorkBlock(p, bytes);
        else std::free(p);
    }
};
template <typename T>
using WorkPlane = std::unique_ptr<T[], FreeWork>;

template <typename T>
WorkPlane<T> workPlane(size_t n) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (n > SIZE_MAX / sizeof(T) - kHuge) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < kHuge) {
        void* p = std::malloc(bytes ? bytes : 1);
        if (!p) throw std::bad_alloc();
        return WorkPlane<T>(static_cast<T*>(p));
    }
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    if (void* kept = takeWorkBlock(rounded)) return WorkPlane<T>(static_cast<T*>(kept), FreeWork{rounded});
    void* p = std::aligned_alloc(kHuge, rounded);
    if (!p) throw std::bad_alloc();
    vbarray_detail::onLargePages(p, rounded);
    return WorkPlane<T>(static_cast<T*>(p), FreeWork{rounded});
}

// A plane is worth splitting from this many elements on.
constexpr size_t kParallelGrain = 1u << 18;

// Most frames come from 16-bit cameras: their values are whole numbers in
// -32768 .. 65535. A per-pixel figure of such a value can be tabled once for
// each of them on a plane of this many elements or more.
constexpr int32_t kWholeLo = -32768, kWholeHi = 65535;
constexpr size_t kWholeTableSize = size_t(kWholeHi - kWholeLo + 1);
constexpr size_t kWholeTableFrom = size_t(1) << 20;

// The whole 16-bit number v is, as an index into such a table, or -1 (a
// fraction, -0, NaN, infinities, out of range).
inline int32_t wholeIndex(float v) {
    const float c = v >= float(kWholeLo) ? (v <= float(kWholeHi) ? v : float(kWholeHi)) : float(kWholeLo);
    const int32_t k = int32_t(c);
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return float(k) == v && bits != 0x80000000u ? k - kWholeLo : -1;
}

// wholeIndex of 16 values from in on, into out; nonzero when one of them
// is -1. The same answers in vectors, for the passes over whole planes:
// wholeIndices is cloned for the processor; a loop cloned itself inlines
// wholeIndicesInline and spares a call every 16 values. As wholeIndex, the
// value is clamped to the range (NaN to its top), truncated, and whole when
// the truncation's float has the value's very bits (-0 has not those of 0).
// The tests are arithmetic on the bits, which every clone keeps in vectors.
constexpr size_t kWholeLanes = 16;
uint32_t wholeIndices(const float* in, int32_t* out);

__attribute__((always_inline)) inline uint32_t wholeIndicesInline(const float* in, int32_t* out) {
    using Lanes = float __attribute__((vector_size(kWholeLanes * sizeof(float))));
    using Ints = int32_t __attribute__((vector_size(kWholeLanes * sizeof(float))));
    using Bits = uint32_t __attribute__((vector_size(kWholeLanes * sizeof(float))));
    Lanes v;
    std::memcpy(&v, in, sizeof v);
    const Lanes lo = Lanes{} + float(kWholeLo), hi = Lanes{} + float(kWholeHi);
    Lanes c = v < hi ? v : hi;
    c = c > lo ? c : lo;
    const Ints k = __builtin_convertvector(c, Ints);
    const Lanes back = __builtin_convertvector(k, Lanes);
    Bits a, b;
    std::memcpy(&a, &back, sizeof a);
    std::memcpy(&b, &v, sizeof b);
    const Bits x = a ^ b;
    const Bits bad = (x | (0u - x)) >> 31;
    const Ints index = (k - kWholeLo) | Ints(0u - bad);
    std::memcpy(out, &index, sizeof index);
    uint32_t any = 0;
    for (size_t l = 0; l < kWholeLanes; ++l) any |= bad[l];
    return any;
}

// Over values b .. e - 1 of in: whole(i, k) for a whole 16-bit number (k
// its index, as wholeIndex gives it), other(i) for any other value; sixteen
// values told apart at a time.
template <typename Whole, typename Other>
void byWholeIndex(const float* in, size_t b, size_t e, Whole whole, Other other) {
    size_t i = b;
    int32_t k[kWholeLanes];
    for (; i + kWholeLanes <= e; i += kWholeLanes) {
        const bool all = wholeIndices(in + i, k) == 0;
        for (size_t l = 0; l < kWholeLanes; ++l) {
            if (all || k[l] >= 0)
                whole(i + l, k[l]);
            else
                other(i + l);
        }
    }
    for (; i < e; ++i) {
        const int32_t w = wholeIndex(in[i]);
        if (w >= 0)
            whole(i, w);
        else
            other(i);
    }
}

// Whether most of the n values from in on are whole 16-bit numbers.
inline bool startsWhole(const float* in, size_t n) {
    size_t whole = 0;
    for (size_t i = 0; i < n; ++i) whole += wholeIndex(in[i]) >= 0;
    return whole * 2 > n;
}

// An export whose arrays share one shape and whose work is op(sa, i) for
// every element i, spread over cores.
template <size_t N, typename Op>
int32_t perElement(const std::array<Arg, N>& args, Op op) {
    return frame<N>(args, SameShapeAsFirst{}, [&](const auto& sa) {
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) op(sa, i);
        });
        return int32_t(fsOK);
    });
}

}  // namespace kfp
