#include "combine/lanesort.h"

#include <algorithm>
#include <cstring>

#include "error/korerror.h"

namespace Median {
namespace {

using Lanes = float __attribute__((vector_size(LaneSorter::kLanes * sizeof(float))));
using LaneBits = uint32_t __attribute__((vector_size(LaneSorter::kLanes * sizeof(float))));
using Pair = std::pair<LaneSorter::Index, LaneSorter::Index>;

// The sort on a processor whose vectors hold V: each comparator runs on the
// sixteen lanes a V at a time. A selection on vectors wider than the
// processor's own is left to single values by the compiler, which made the
// network of a few hundred frames most of a combine's time.
template <typename V>
__attribute__((always_inline)) inline bool sortLanesIn(const float* const* rows, const float* factors, size_t at,
                                                      int n, const Pair* net, size_t comparators, float* out) {
    constexpr size_t parts = sizeof(Lanes) / sizeof(V);
    V x[LaneSorter::kMaxFrames * parts];
    LaneBits bad = {};
    for (int j = 0; j < n; ++j) {
        Lanes v;
        std::memcpy(&v, rows[j] + at, sizeof v);
        if (factors) v *= factors[j];
        LaneBits b;
        std::memcpy(&b, &v, sizeof b);
        // The top bit of bad marks a NaN (magnitude bits above infinity's)
        // or a -0 (the sign bit alone, z = 0), in arithmetic rather than
        // comparisons, which the compiler keeps in vectors for every width.
        const LaneBits z = b ^ 0x80000000u;
        bad |= (0x7f800000u - (b & 0x7fffffffu)) | ((z - 1u) & ~z);
        std::memcpy(&x[size_t(j) * parts], &v, sizeof v);
    }
    uint32_t any = 0;
    for (size_t p = 0; p < LaneSorter::kLanes; ++p) any |= bad[p];
    if (any >> 31) return false;
    for (size_t c = 0; c < comparators; ++c) {
        V* lo = x + size_t(net[c].first) * parts;
        V* hi = x + size_t(net[c].second) * parts;
        for (size_t k = 0; k < parts; ++k) {
            const V a = lo[k], b = hi[k];
            const auto less = b < a;
            lo[k] = less ? b : a;
            hi[k] = less ? a : b;
        }
    }
    std::memcpy(out, x, size_t(n) * sizeof(Lanes));
    return true;
}

using Sorter = bool (*)(const float* const*, const float*, size_t, int, const Pair*, size_t, float*);

__attribute__((target("avx512f"))) bool sortLanes16(const float* const* rows, const float* factors, size_t at,
                                                    int n, const Pair* net, size_t comparators, float* out) {
    return sortLanesIn<float __attribute__((vector_size(64)))>(rows, factors, at, n, net, comparators, out);
}
__attribute__((target("avx2"))) bool sortLanes8(const float* const* rows, const float* factors, size_t at, int n,
                                               const Pair* net, size_t comparators, float* out) {
    return sortLanesIn<float __attribute__((vector_size(32)))>(rows, factors, at, n, net, comparators, out);
}
bool sortLanes4(const float* const* rows, const float* factors, size_t at, int n, const Pair* net,
                size_t comparators, float* out) {
    return sortLanesIn<float __attribute__((vector_size(16)))>(rows, factors, at, n, net, comparators, out);
}

// The widest of the three that the processor runs.
const Sorter sortLanes = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) return &sortLanes16;
    if (__builtin_cpu_supports("avx2")) return &sortLanes8;
    return &sortLanes4;
}();

}  // namespace

// Batcher's odd-even merge sort on the next power of two, the inputs past
// N held at +infinity. Such an input never moves down: a comparator puts
// the larger of its two values on the higher position, so a position past
// N meets either another one past N or a value no larger than +infinity.
// A comparator whose upper input is past N thus leaves both as they are
// and is dropped, whatever N.
LaneSorter::LaneSorter(int N) : n_(N) {
    // The lanes are held in arrays of kMaxFrames.
    if (N > kMaxFrames) throw KorError::standard(5);
    int m = 1;
    while (m < N) m *= 2;
    for (int p = 1; p < m; p *= 2)
        for (int k = p; k >= 1; k /= 2)
            for (int j = k % p; j + k < m; j += 2 * k)
                for (int i = 0; i < std::min(k, m - j - k); ++i) {
                    const int a = i + j, b = i + j + k;
                    if (a / (2 * p) == b / (2 * p) && b < N) net_.emplace_back(Index(a), Index(b));
                }
}

bool LaneSorter::Sort(const float* const* Rows, const float* Factors, size_t I, float* Out) const {
    return sortLanes(Rows, Factors, I, n_, net_.data(), net_.size(), Out);
}

}  // namespace Median
