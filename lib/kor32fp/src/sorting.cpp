// Sorting of float vectors and the sky level of a plane from a sorted sample.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>


#include "frame.h"
#include "quicksort.h"

using namespace kfp;

namespace {

// Equal values with other bits (+0 and -0) or NaNs make the sorted vector
// depend on the algorithm; without them every ascending sort gives the same one.
bool orderIsUnique(const float* v, size_t n) {
    bool pos = false, neg = false;
    for (size_t i = 0; i < n; ++i) {
        const float x = v[i];
        if (std::isnan(x)) return false;
        if (x == 0) (std::signbit(x) ? neg : pos) = true;
    }
    return !(pos && neg);
}

// Iterative quicksort, pivot from the middle position, left parts first, the
// right parts waiting on a stack of pending ranges.
int middlePivotQuickSort(float* v, size_t n) {
    if (n < 2) return 0;
    std::vector<ptrdiff_t> stack;
    try {
        // Pending ranges never overlap and hold two positions at least.
        stack.resize(n);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    size_t sp = 0;
    ptrdiff_t lo = 0, hi = ptrdiff_t(n) - 1;
    for (;;) {
        while (lo < hi) {
            const float pivot = v[(lo + hi) / 2];
            ptrdiff_t i = lo, j = hi;
            // The last exchange leaves a stop for each scan inside the range,
            // also when NaNs compare false both ways.
            do {
                while (v[i] < pivot) ++i;
                while (v[j] > pivot) --j;
                if (i > j) break;
                if (i < j) std::swap(v[i], v[j]);
                ++i;
                --j;
            } while (i <= j);
            if (i < hi) {
                stack[sp++] = i;
                stack[sp++] = hi;
            }
            hi = j;
        }
        if (sp == 0) return 0;
        hi = stack[--sp];
        lo = stack[--sp];
    }
}

// Adjacent exchanges until a pass makes none: stable, and a NaN never takes
// part, so it stays where it is and the runs between NaNs sort on their own.
// A stable sort of each run gives exactly that order in n log n.
void exchangeSort(float* v, size_t n) {
    size_t b = 0;
    while (b < n) {
        while (b < n && std::isnan(v[b])) ++b;
        size_t e = b;
        while (e < n && !std::isnan(v[e])) ++e;
        std::stable_sort(v + b, v + e);
        b = e;
    }
}

// Floats as unsigned keys in the same order (for the values a unique order
// allows: no NaN, not both zeros): negative values have every bit flipped,
// others their sign bit set.
inline uint32_t sortKey(uint32_t b) { return (b & 0x80000000u) ? ~b : (b | 0x80000000u); }
inline uint32_t keyBits(uint32_t k) { return (k & 0x80000000u) ? (k & 0x7fffffffu) : ~k; }

// Least significant digit first, four digits of 8 bits (few enough output
// streams for the caches); a digit every key shares is skipped. The keys are unique up to equal values, so the result is
// the one any ascending sort gives.
bool radixSort(float* v, size_t n) {
    typedef uint32_t __attribute__((may_alias)) Bits;  // the floats' storage seen as keys
    // Not cleared: every element is written before it is read. The kept
    // work plane: sorting planes one after another faults it in once.
    WorkPlane<uint32_t> buffer;
    try {
        buffer = workPlane<uint32_t>(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    constexpr int kBits = 8, kDigits = 4;
    constexpr size_t kBuckets = size_t(1) << kBits;
    std::vector<size_t> count(kDigits * kBuckets, 0);
    Bits* keys = reinterpret_cast<Bits*>(v);
    static_assert(sizeof(float) == sizeof(uint32_t));
    for (size_t i = 0; i < n; ++i) {
        uint32_t b;
        std::memcpy(&b, v + i, 4);
        const uint32_t k = sortKey(b);
        std::memcpy(keys + i, &k, 4);
        ++count[k & 0xff];
        ++count[kBuckets + ((k >> 8) & 0xff)];
        ++count[2 * kBuckets + ((k >> 16) & 0xff)];
        ++count[3 * kBuckets + (k >> 24)];
    }
    Bits* from = keys;
    Bits* to = buffer.get();
    for (int d = 0; d < kDigits; ++d) {
        size_t* c = count.data() + size_t(d) * kBuckets;
        const int shift = d * kBits;
        if (c[(from[0] >> shift) & (kBuckets - 1)] == n) continue;  // every key has this digit
        size_t sum = 0;
        for (size_t j = 0; j < kBuckets; ++j) {
            const size_t t = c[j];
            c[j] = sum;
            sum += t;
        }
        for (size_t i = 0; i < n; ++i) {
            const uint32_t k = from[i];
            to[c[(k >> shift) & (kBuckets - 1)]++] = k;
        }
        std::swap(from, to);
    }
    for (size_t i = 0; i < n; ++i) {
        const uint32_t b = keyBits(from[i]);
        std::memcpy(v + i, &b, 4);
    }
    return true;
}

// Where the sorted vector is unique, any correct sort gives it: short vectors
// by comparison, long ones by their bits.
void sortUnique(float* v, size_t n) {
    if (n < (size_t(1) << 12) || !radixSort(v, n)) std::sort(v, v + n);
}

struct NullResult {};

}  // namespace

int kfp::quickSort(float* v, size_t n) {
    if (orderIsUnique(v, n)) {
        sortUnique(v, n);
        return 0;
    }
    return middlePivotQuickSort(v, n);
}

int kfp::orderStatistic(float* v, size_t n, size_t k, float& out) {
    if (orderIsUnique(v, n)) {
        std::nth_element(v, v + k, v + n);
    } else if (middlePivotQuickSort(v, n) != 0) {
        return -1;
    }
    out = v[k];
    return 0;
}

KOR32FP_API int32_t fpQSort(SAFEARRAY** V) {
    return frame<1>({{{V, 1, 4}}}, NoCountTest{}, [](const auto& sa) {
        return int32_t(quickSort(data<float>(sa[0]), elements(sa[0])) == 0 ? fsOK : fsNoMemory);
    });
}

KOR32FP_API int32_t fpSort(SAFEARRAY** V) {
    return frame<1>({{{V, 1, 4}}}, NoCountTest{}, [](const auto& sa) {
        exchangeSort(data<float>(sa[0]), elements(sa[0]));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpGetSky(SAFEARRAY** Img, int32_t Border, float* Sky, float Fraction) {
    // A negative border would sample outside the plane.
    auto borderFits = [&](const auto&) { return Border >= 0; };
    return frame<1>({{{Img, 2, 4}}}, borderFits, [&](const auto& sa) {
        if (!Sky) throw NullResult{};
        Plane<const float> p(sa[0]);
        const int64_t rw = int64_t(p.w) - 2 * int64_t(Border), rh = int64_t(p.h) - 2 * int64_t(Border);
        if (rw <= 0 || rh <= 0) return int32_t(fsDivideByZero);  // no pixel to sample
        // About 65535 grid points whatever the plane's size; the sample is
        // sized from the grid, so that wide thin regions fit too.
        const size_t s = size_t(std::floor(std::sqrt(double(rw) * double(rh) / 65535.0))) + 1;
        const size_t kx = (size_t(rw) + s - 1) / s, ky = (size_t(rh) + s - 1) / s;
        std::vector<float> sample;
        try {
            sample.resize(kx * ky);
        } catch (const std::bad_alloc&) {
            return int32_t(fsNoMemory);
        }
        float* out = sample.data();
        for (size_t y = size_t(Border); y < size_t(Border) + size_t(rh); y += s) {
            const float* row = p.row(y);
            for (size_t x = size_t(Border); x < size_t(Border) + size_t(rw); x += s) *out++ = row[x];
        }
        const size_t k = sample.size();
        // A fraction outside 0..1 (or a NaN) picks the nearest end instead of
        // reading outside the sample.
        const double at = double(k - 1) * double(Fraction);
        const size_t index = !(at > 0) ? 0 : (at >= double(k - 1) ? k - 1 : size_t(at));
        float sky;
        if (orderStatistic(sample.data(), k, index, sky) != 0) return int32_t(fsNoMemory);
        *Sky = sky;
        return int32_t(fsOK);
    });
}
