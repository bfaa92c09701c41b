// Display statistics of a plane's central region: extremes, histogram with
// black, white and median points, and the moments. Pixels that are not finite
// numbers (NaN, infinities in FITS data) are left out of every figure.
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

#include "frame.h"

using namespace kfp;

namespace {

// Columns x0 .. x1 - 1 and rows y0 .. y1 - 1 of the plane.
struct Region {
    size_t x0, x1, y0, y1;
    size_t rows() const { return y1 - y0; }
    size_t cols() const { return x1 - x0; }
};

// Border / 2 of each side is left out; the whole plane when fewer than two
// columns or rows would remain.
Region regionOf(const Plane<float>& p, float border) {
    const int64_t w = int64_t(p.w), h = int64_t(p.h);
    const int64_t bx = truncate64(double(w) * double(border) / 2);
    const int64_t by = truncate64(double(h) * double(border) / 2);
    if (bx >= w - 1 - bx || by >= h - 1 - by) return {0, p.w, 0, p.h};
    return {size_t(bx), size_t(w - bx), size_t(by), size_t(h - by)};
}

// A negative border would put the region outside the plane.
bool borderOk(float border) { return !(border < 0); }

// Rows handed to one thread: enough pixels to be worth a thread.
size_t rowGrain(const Region& r) { return std::max<size_t>(1, kParallelGrain / std::max<size_t>(1, r.cols())); }

// The integrals of the moments over one row: two sums and the count of
// finite pixels.
struct Sums {
    double a = 0, b = 0;
    int64_t n = 0;
};

using Doubles4 = double __attribute__((vector_size(4 * sizeof(double))));
using Longs4 = int64_t __attribute__((vector_size(4 * sizeof(double))));

// Four rows' sums side by side, one lane a row, each lane adding its row's
// terms in column order with the operations of one row alone: the first
// pass v and v * v, the second |v - mean| and, when sd > 0, z * z * z with
// z = (v - mean) / sd. A pixel that is not finite adds +0 to each sum,
// which leaves it as it is: a sum starts at +0 and no sum of numbers comes
// to -0 from +0. Products are not fused with the sums.
#if defined(__clang__)
#define KOR_MOMENT_OPTIONS target_clones("avx2", "default")
#else
#define KOR_MOMENT_OPTIONS target_clones("avx2", "default"), optimize("fp-contract=off")
#endif
__attribute__((KOR_MOMENT_OPTIONS)) void fourRows(const float* const* q, size_t x0, size_t x1, bool second,
                                                  double mean, double sd, Sums* out) {
    Doubles4 a = {}, b = {};
    Longs4 n = {};
    const Doubles4 infinity = Doubles4{} + std::numeric_limits<double>::infinity();
    const Longs4 magnitude = Longs4{} + 0x7fffffffffffffffll;
    // Column i of the four rows (a macro: a function returning a vector
    // would change its ABI between clones).
#define COLUMN(i) Doubles4{double(q[0][i]), double(q[1][i]), double(q[2][i]), double(q[3][i])}
    if (!second) {
        for (size_t i = x0; i < x1; ++i) {
            const Doubles4 v = COLUMN(i);
            const Longs4 finite = (Doubles4)((Longs4)v & magnitude) < infinity;
            const Doubles4 square = v * v;
            a += (Doubles4)((Longs4)v & finite);
            b += (Doubles4)((Longs4)square & finite);
            n -= finite;
        }
    } else {
        for (size_t i = x0; i < x1; ++i) {
            const Doubles4 v = COLUMN(i);
            const Longs4 finite = (Doubles4)((Longs4)v & magnitude) < infinity;
            const Doubles4 d = v - mean;
            const Doubles4 deviation = (Doubles4)((Longs4)d & magnitude);
            Doubles4 cube = {};
            if (sd > 0) {
                const Doubles4 z = d / sd;
                const Doubles4 zz = z * z;
                cube = zz * z;
            }
            a += (Doubles4)((Longs4)deviation & finite);
            b += (Doubles4)((Longs4)cube & finite);
            n -= finite;
        }
    }
    for (size_t l = 0; l < 4; ++l) out[l] = {a[l], b[l], n[l]};
#undef COLUMN
}
#undef KOR_MOMENT_OPTIONS

// Each region row's Sums (first or second pass), rows spread over threads,
// four at a time.
std::vector<Sums> momentRows(const Plane<float>& p, const Region& r, bool second, double mean, double sd) {
    std::vector<Sums> rows(r.rows());
    parallelFor(r.rows(), rowGrain(r), [&](size_t b, size_t e) {
        for (size_t j = b; j < e; j += 4) {
            const size_t k = std::min<size_t>(4, e - j);
            const float* q[4];
            for (size_t l = 0; l < 4; ++l) q[l] = p.row(r.y0 + j + std::min(l, k - 1));
            Sums all[4];
            fourRows(q, r.x0, r.x1, second, mean, sd, all);
            for (size_t l = 0; l < k; ++l) rows[j + l] = all[l];
        }
    });
    return rows;
}

struct Extremes {
    float min = 1e32f, max = -1e32f;
    int64_t finite = 0;
};

void addExtreme(float v, Extremes& x) {
    ++x.finite;
    if (v < x.min) x.min = v;
    if (v > x.max) x.max = v;
}

using Lanes = float __attribute__((vector_size(16 * sizeof(float))));
using Ints = int32_t __attribute__((vector_size(16 * sizeof(float))));

// One row's extremes, sixteen columns side by side. Equal numbers are the
// same bits but for -0 and 0, of which the row must keep the first it meets:
// a row whose extreme is a zero goes again one pixel at a time.
__attribute__((target_clones("avx512f", "avx2", "default"))) Extremes rowExtremes(const float* row, size_t n) {
    Extremes x;
    size_t i = 0;
    if (n >= 16) {
        Lanes lo = Lanes{} + x.min, hi = Lanes{} + x.max;
        Ints count = {};
        const Ints above = Ints{} + std::bit_cast<int32_t>(x.min), below = Ints{} + std::bit_cast<int32_t>(x.max);
        for (; i + 16 <= n; i += 16) {
            Ints b;
            std::memcpy(&b, row + i, sizeof b);
            // All ones where the pixel is finite: its magnitude's bits lie
            // below infinity's.
            const Ints finite = ((b & 0x7fffffff) - 0x7f800000) >> 31;
            const Ints forMin = (b & finite) | (above & ~finite), forMax = (b & finite) | (below & ~finite);
            Lanes a, c;
            std::memcpy(&a, &forMin, sizeof a);
            std::memcpy(&c, &forMax, sizeof c);
            lo = a < lo ? a : lo;
            hi = c > hi ? c : hi;
            count -= finite;
        }
        for (size_t l = 0; l < 16; ++l) {
            if (lo[l] < x.min) x.min = lo[l];
            if (hi[l] > x.max) x.max = hi[l];
            x.finite += count[l];
        }
        if (x.min == 0 || x.max == 0) {
            x = Extremes();
            i = 0;
        }
    }
    for (; i < n; ++i)
        if (std::isfinite(row[i])) addExtreme(row[i], x);
    return x;
}

Extremes extremesOf(const Plane<float>& p, const Region& r) {
    Extremes all;
    std::vector<Extremes> rows(r.rows());
    parallelFor(r.rows(), rowGrain(r), [&](size_t b, size_t e) {
        for (size_t j = b; j < e; ++j) rows[j] = rowExtremes(p.row(r.y0 + j) + r.x0, r.cols());
    });
    for (const Extremes& x : rows) {
        all.finite += x.finite;
        if (x.min < all.min) all.min = x.min;
        if (x.max > all.max) all.max = x.max;
    }
    return all;
}

using Floats8 = float __attribute__((vector_size(8 * sizeof(float))));
using Doubles8 = double __attribute__((vector_size(8 * sizeof(double))));
using Ints8 = int32_t __attribute__((vector_size(8 * sizeof(int32_t))));

// The bins of 16 values by binRegion's formula, each operation as there;
// -1 for a value that is not finite. last (n - 1) is below 2^31.
__attribute__((target_clones("avx512f", "avx2", "default"))) void binsOf16(const float* v, double min, double range,
                                                                             double last, int32_t* out) {
    for (size_t half = 0; half < 2; ++half) {
        Floats8 f;
        std::memcpy(&f, v + 8 * half, sizeof f);
        const Doubles8 x = (__builtin_convertvector(f, Doubles8) - min) / range * last;
        const Doubles8 c = x >= last ? Doubles8{} + last : (x > 0 ? x : Doubles8{});
        const Ints8 bin = __builtin_convertvector(c, Ints8);
        Ints8 bits;
        std::memcpy(&bits, &f, sizeof bits);
        // All ones where finite: the magnitude's bits lie below infinity's.
        const Ints8 finite = ((bits & 0x7fffffff) - 0x7f800000) >> 31;
        const Ints8 result = (bin & finite) | ~finite;
        std::memcpy(out + 8 * half, &result, sizeof result);
    }
}

// Counts of the region's finite pixels into bins 0 .. n - 1; bin =
// truncate((v - min) / range * (n - 1)), kept inside the histogram.
void binRegion(const Plane<float>& p, const Region& r, double min, double range, int32_t* hist, size_t n) {
    const double last = double(n - 1);
    const auto binOf = [&](float v) {
        const double x = (double(v) - min) / range * last;
        return x >= last ? n - 1 : (x > 0 ? size_t(x) : 0);
    };
    // A large region of whole 16-bit numbers takes each one's bin from a
    // table made with the same formula.
    std::vector<uint32_t> table;
    if (r.rows() * r.cols() >= kWholeTableFrom && n <= UINT32_MAX &&
        startsWhole(p.row(r.y0) + r.x0, std::min<size_t>(r.cols(), 256))) {
        table.resize(kWholeTableSize);
        for (size_t k = 0; k < kWholeTableSize; ++k) table[k] = uint32_t(binOf(float(int32_t(k) + kWholeLo)));
    }
    const uint32_t* t = table.empty() ? nullptr : table.data();
    auto count = [&](size_t rowBegin, size_t rowEnd, int32_t* h) {
        int32_t k[kWholeLanes];
        for (size_t j = rowBegin; j < rowEnd; ++j) {
            const float* row = p.row(r.y0 + j);
            const auto byFormula = [&](size_t i) {
                if (std::isfinite(row[i])) ++h[binOf(row[i])];
            };
            if (t) {
                byWholeIndex(row, r.x0, r.x1, [&](size_t, int32_t w) { ++h[t[w]]; }, byFormula);
                continue;
            }
            size_t i = r.x0;
            if (n - 1 < (size_t(1) << 31)) {
                for (; i + kWholeLanes <= r.x1; i += kWholeLanes) {
                    binsOf16(row + i, min, range, last, k);
                    for (size_t l = 0; l < kWholeLanes; ++l)
                        if (k[l] >= 0) ++h[k[l]];
                }
            }
            for (; i < r.x1; ++i) byFormula(i);
        }
    };
    std::fill(hist, hist + n, 0);
    size_t parts = std::min<size_t>({KorThreads::Workers(), r.rows(), r.rows() * r.cols() / kParallelGrain});
    // Private histograms per thread only while they stay small.
    if (n > (size_t(1) << 20)) parts = 1;
    if (parts <= 1) {
        count(0, r.rows(), hist);
        return;
    }
    // The private histograms stay between calls (a few megabytes at most):
    // made anew, their pages would be fresh on every call. A call meeting
    // another in flight makes its own.
    static std::mutex keptLock;
    static std::vector<int32_t> kept;
    const std::unique_lock<std::mutex> hold(keptLock, std::try_to_lock);
    std::vector<int32_t> own;
    std::vector<int32_t>& partial = hold.owns_lock() ? kept : own;
    partial.assign(parts * n, 0);
    parallelFor(parts, 1, [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k)
            count(r.rows() * k / parts, r.rows() * (k + 1) / parts, partial.data() + k * n);
    });
    for (size_t k = 0; k < parts; ++k)
        for (size_t i = 0; i < n; ++i) hist[i] += partial[k * n + i];
}

// Adds columns x0 .. x1 - 1 of a row to the counts of whole 16-bit numbers;
// false at the first other value.
__attribute__((target_clones("avx512f", "avx2", "default"))) bool countWholeRow(const float* row, size_t x0,
                                                                              size_t x1, uint32_t* c) {
    int32_t k[kWholeLanes];
    size_t i = x0;
    for (; i + kWholeLanes <= x1; i += kWholeLanes) {
        if (wholeIndicesInline(row + i, k) != 0) return false;
#pragma GCC unroll 16
        for (size_t l = 0; l < kWholeLanes; ++l) ++c[k[l]];
    }
    for (; i < x1; ++i) {
        const int32_t w = wholeIndex(row[i]);
        if (w < 0) return false;
        ++c[w];
    }
    return true;
}

// How often each whole 16-bit number occurs in a region that holds nothing
// else (counts[k] for the number k + kWholeLo), in one pass: the extremes
// and the histogram follow from the counts exactly as from the pixels, and
// a frame from a 16-bit camera needs no second pass. False when the region
// is small or holds any other value (a fraction, -0, NaN, infinities, out of
// range): the caller then takes the pixels themselves.
bool wholeCounts(const Plane<float>& p, const Region& r, std::vector<uint32_t>& counts) {
    if (r.rows() * r.cols() < kWholeTableFrom || !startsWhole(p.row(r.y0) + r.x0, std::min<size_t>(r.cols(), 256)))
        return false;
    const size_t parts = std::max<size_t>(1, std::min<size_t>({KorThreads::Workers(), r.rows(),
                                                                r.rows() * r.cols() / kParallelGrain}));
    // The private tables stay between calls, as the histogram's do.
    static std::mutex keptLock;
    static std::vector<uint32_t> kept;
    const std::unique_lock<std::mutex> hold(keptLock, std::try_to_lock);
    std::vector<uint32_t> own;
    std::vector<uint32_t>& partial = hold.owns_lock() ? kept : own;
    partial.resize(parts * kWholeTableSize);
    std::atomic<bool> other{false};
    parallelFor(parts, 1, [&](size_t b, size_t e) {
        for (size_t part = b; part < e; ++part) {
            uint32_t* c = partial.data() + part * kWholeTableSize;
            std::fill(c, c + kWholeTableSize, 0u);
            for (size_t j = r.rows() * part / parts, end = r.rows() * (part + 1) / parts; j < end; ++j) {
                if (other.load(std::memory_order_relaxed)) return;
                if (!countWholeRow(p.row(r.y0 + j), r.x0, r.x1, c)) {
                    other.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    });
    if (other.load()) return false;
    counts.resize(kWholeTableSize);
    parallelFor(kWholeTableSize, kWholeTableSize / 8, [&](size_t b, size_t e) {
        std::copy(partial.data() + b, partial.data() + e, counts.data() + b);
        for (size_t t = 1; t < parts; ++t) {
            const uint32_t* c = partial.data() + t * kWholeTableSize;
            for (size_t w = b; w < e; ++w) counts[w] += c[w];
        }
    });
    return true;
}

Extremes extremesOfCounts(const std::vector<uint32_t>& counts) {
    Extremes x;
    for (size_t w = 0; w < counts.size(); ++w) {
        if (!counts[w]) continue;
        const float v = float(int32_t(w) + kWholeLo);
        if (x.finite == 0) x.min = v;
        x.max = v;
        x.finite += counts[w];
    }
    return x;
}

// binRegion's histogram from the counts: every number's pixels go to the bin
// binRegion gives the number.
void binCounts(const std::vector<uint32_t>& counts, double min, double range, int32_t* hist, size_t n) {
    const double last = double(n - 1);
    std::fill(hist, hist + n, 0);
    for (size_t w = 0; w < counts.size(); ++w) {
        if (!counts[w]) continue;
        const double x = (double(float(int32_t(w) + kWholeLo)) - min) / range * last;
        hist[x >= last ? n - 1 : (x > 0 ? size_t(x) : 0)] += int32_t(counts[w]);
    }
}

// The count a fraction of n stands for, truncated.
int64_t threshold(int64_t n, double fraction) { return truncate64(double(n) * fraction); }

// The first bin from the bottom (or the top) at which the running sum reaches
// t; a threshold no sum reaches ends the walk at the far end.
size_t walkUp(const int32_t* hist, size_t n, int64_t t) {
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i)
        if ((sum += hist[i]) >= t) return i;
    return n - 1;
}
size_t walkDown(const int32_t* hist, size_t n, int64_t t) {
    int64_t sum = 0;
    for (size_t i = n; i-- > 0;)
        if ((sum += hist[i]) >= t) return i;
    return 0;
}

float pointOf(size_t bin, size_t n, float range, float base) {
    return float(double(bin) / double(n - 1) * double(range) + double(base));
}

void put(float* out, float v) {
    if (out) *out = v;
}

// A histogram needs two bins: its points divide by n - 1.
bool histogramOk(const SAFEARRAY* h) { return elements(h) >= 2; }

}  // namespace

KOR32FP_API int32_t fpStats_BigHisto(SAFEARRAY** Img, float Border, float LoFraction, float HiFraction,
                                     SAFEARRAY** Histo, float* Min, float* Max, float* Median, float* Lo,
                                     float* Hi) {
    auto counts = [&](const auto& sa) { return borderOk(Border) && histogramOk(sa[1]); };
    return frame<2>({{{Img, 2, 4}, {Histo, 1, 4}}}, counts, [&](const auto& sa) {
        const Plane<float> p(sa[0]);
        const Region r = regionOf(p, Border);
        std::vector<uint32_t> numbers;
        const bool whole = wholeCounts(p, r, numbers);
        const Extremes x = whole ? extremesOfCounts(numbers) : extremesOf(p, r);
        if (x.finite == 0) return int32_t(fsDivideByZero);
        put(Min, x.min);
        put(Max, x.max);

        // A flat region is widened by a fraction of its magnitude, so that
        // black stays below white for negative values too.
        float lo = x.min, hi = x.max;
        if (x.min == x.max) {
            const double d = double(0.0001f) * std::fabs(double(x.min));
            lo = x.min == 0 ? -0.0001f : float(double(x.min) - d);
            hi = x.min == 0 ? 0.0001f : float(double(x.max) + d);
        }
        const float range = float(double(hi) - double(lo));
        if (range == 0) return int32_t(fsDivideByZero);

        int32_t* hist = data<int32_t>(sa[1]);
        const size_t n = elements(sa[1]);
        if (whole)
            binCounts(numbers, x.min, range, hist, n);
        else
            binRegion(p, r, x.min, range, hist, n);

        const int64_t total = x.finite;
        const size_t loBin = walkUp(hist, n, threshold(total, LoFraction));
        const size_t hiBin = walkDown(hist, n, threshold(total, 1.0 - double(HiFraction)));
        // The middle order statistic; the lower of the two for an even count.
        const size_t medBin = walkUp(hist, n, (total + 1) / 2);
        put(Lo, pointOf(loBin, n, range, lo));
        put(Median, pointOf(medBin, n, range, x.min));
        put(Hi, pointOf(hiBin, n, range, lo));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpStats_Moments(SAFEARRAY** Img, float Border, float* Mean, float* AvgDeviation,
                                    float* Variance, float* StdDev, float* Skewness) {
    auto counts = [&](const auto&) { return borderOk(Border); };
    return frame<1>({{{Img, 2, 4}}}, counts, [&](const auto& sa) {
        const Plane<float> p(sa[0]);
        const Region r = regionOf(p, Border);
        auto pass = [&](bool second, double mean, double sd) {
            Sums all;
            for (const Sums& s : momentRows(p, r, second, mean, sd)) {
                all.a += s.a;
                all.b += s.b;
                all.n += s.n;
            }
            return all;
        };

        const Sums first = pass(false, 0, 0);
        if (first.n == 0) return int32_t(fsDivideByZero);
        const double n = double(first.n);
        const double mean = first.a / n;
        // One pixel has no spread; rounding must not make a flat region's
        // variance negative.
        const double variance = first.n > 1 ? std::max(0.0, (first.b - first.a * first.a / n) / (n - 1)) : 0.0;
        const double sd = std::sqrt(variance);

        const Sums second = pass(true, mean, sd);
        put(Mean, float(mean));
        put(AvgDeviation, float(second.a / n));
        put(Variance, float(variance));
        put(StdDev, float(sd));
        put(Skewness, float(second.b / n));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpStats_GetNewBlackAndWhite(float LoFraction, float HiFraction, SAFEARRAY** Histo, float Min,
                                                float Max, float* Black, float* White) {
    auto counts = [&](const auto& sa) { return histogramOk(sa[0]); };
    return frame<1>({{{Histo, 1, 4}}}, counts, [&](const auto& sa) {
        const int32_t* hist = data<int32_t>(sa[0]);
        const size_t n = elements(sa[0]);
        const float range = float(double(Max) - double(Min));
        int64_t total = 0;
        for (size_t i = 0; i < n; ++i) total += hist[i];
        const size_t loBin = walkUp(hist, n, threshold(total, LoFraction));
        const size_t hiBin = walkDown(hist, n, threshold(total, 1.0 - double(HiFraction)));
        put(Black, pointOf(loBin, n, range, Min));
        put(White, pointOf(hiBin, n, range, Min));
        return int32_t(fsOK);
    });
}
