/*
 * Implements the ArrayOps procedures on VBArray planes, vectors and histograms, with sorting and
 * histogram statistics bound from kor32fp by file name. Every refusal goes through fail, which
 * throws the numbered KorError with the procedure's name. The order statistics choose between
 * std::nth_element and fpQSort by whether the values could sort in more than one way, and the
 * finite variant first drops NaN and infinite values.
 */
#include "base/arrayops.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binder/binder.h"
#include "error/korerror.h"
#include "base/numberformat.h"

namespace ArrayOps {

namespace {

const binder::Export<int32_t(SAFEARRAY**)> fpQSort{"libkor32fp.so", "fpQSort"};
const binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*,
                             float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};

[[noreturn]] void fail(int number, const char* where) { throw KorError::standard(number, where); }

using NumberFormat::RoundToInt32;

// The plane loops run from 0: a plane with other lower bounds would be read
// outside its block.
template <typename T>
void requirePlane(const VBArray<T>& a, const char* where) {
    if (a.dims() != 2 || a.lbound(1) != 0 || a.lbound(2) != 0) fail(9, where);
}

template <typename T>
void decimate(const VBArray<T>& image, VBArray<T>& out, int stepX, int stepY, const char* where) {
    requirePlane(image, where);
    const int w = image.ubound(1) + 1, h = image.ubound(2) + 1;
    if (stepX == 0 || stepY == 0) fail(11, where);
    // The counts round halves to even and the output runs 0..cols: width 10 with step 4 gives
    // round(2.5) = 2, so columns 0..2 receive x = 0, 4, 8; width 6 with step 4 gives round(1.5) =
    // 2, yet only x = 0 and 4 are sampled, so the loop never writes column 2.
    const int cols = RoundToInt32(double(w) / stepX), rows = RoundToInt32(double(h) / stepY);
    if (cols < 0 || rows < 0) fail(9, where);
    out.redim2(0, cols, 0, rows);
    int r = 0;
    for (int y = 0; y <= h - 1; y += stepY, ++r) {
        int c = 0;
        for (int x = 0; x <= w - 1; x += stepX, ++c) out(c, r) = image(x, y);
    }
}

}  // namespace

void HistogramEndpoints(VBArray<float>& image, float& lo, float& hi, float loFraction, float hiFraction) {
    VBArray<int32_t> histo(0, 100000);
    float mn = 0, mx = 0, median = 0, low = lo, high = hi;
    // The status is not used: on failure the levels keep their values.
    fpStats_BigHisto(image.ppsa(), 0.05f, loFraction, hiFraction, histo.ppsa(), &mn, &mx, &median, &low, &high);
    lo = low;
    hi = high;
}

void ResampleNearest(VBArray<float>& image, int newWidth, int newHeight) {
    requirePlane(image, "ResampleNearest");
    if (newWidth < 1 || newHeight < 1) fail(9, "ResampleNearest");
    const int w = image.ubound(1) + 1, h = image.ubound(2) + 1;
    // The ratios are target over source size, and source() maps an output index back by dividing:
    // shrinking 8 columns to 4 (ratio 0.5) reads columns 0, 2, 4, 6; enlarging 4 to 8 maps i = 7
    // to 3.5, rounded to 4 and clamped to 3.
    const float rx = static_cast<float>(double(newWidth) / w), ry = static_cast<float>(double(newHeight) / h);
    // Enlarging more than twofold rounds the last columns past the source's
    // edge; they repeat the edge.
    auto source = [](int i, float ratio, int size) {
        double s = std::nearbyint(double(static_cast<float>(i) / ratio));
        return static_cast<int>(std::min(s, double(size - 1)));
    };
    VBArray<float> resampled(0, newWidth - 1, 0, newHeight - 1);
    for (int j = 0; j < newHeight; ++j) {
        const int sy = source(j, ry, h);
        for (int i = 0; i < newWidth; ++i) resampled(i, j) = image(source(i, rx, w), sy);
    }
    image = std::move(resampled);
}

void DecimateSingle(const VBArray<float>& image, VBArray<float>& out, int stepX, int stepY) {
    decimate(image, out, stepX, stepY, "DecimateSingle");
}

void DecimateBytes(const VBArray<uint8_t>& image, VBArray<uint8_t>& out, int stepX, int stepY) {
    decimate(image, out, stepX, stepY, "DecimateBytes");
}

void RebinHistogram(const VBArray<int32_t>& counts, VBArray<float>& bins, float valueLo, float valueHi,
                    float windowLo, float windowHi) {
    if (counts.empty() || bins.empty()) fail(9, "RebinHistogram");
    const int L = bins.lbound(), M = bins.ubound(), U = counts.ubound();
    bins.fill(0);
    // A histogram with no value span puts its whole total into the middle bin, after the fill has
    // zeroed the rest.
    if (valueLo == valueHi) {
        double total = 0;
        for (int k = counts.lbound(); k <= U; ++k) total += counts(k);
        bins(L + (M - L) / 2) = static_cast<float>(total);
        return;
    }
    const float d = valueHi - valueLo;
    // c and e are the window ends as count indices from 0 to U: values 0..100 over U = 1000 with
    // window 10..20 give c = 100 and e = 200; with bins 0..255, f = 2.55, so count 150 goes to bin
    // round(127.5) = 128 and counts outside the window fall outside the bins and are dropped.
    int c = RoundToInt32(double(windowLo - valueLo) / d * U);
    int e = RoundToInt32(double(windowHi - valueLo) / d * U);
    // A window narrower than one count index is widened by one on each side, so e - c is not 0 in
    // the division below.
    if (c == e) {
        --c;
        ++e;
    }
    const float f = static_cast<float>(double(M - L) / (e - c));
    for (int k = counts.lbound(); k <= U; ++k) {
        const int t = RoundToInt32(double(f) * (double(k) - c));
        if (t >= L && t <= M) bins(t) += static_cast<float>(counts(k));
    }
}

void Smooth3(VBArray<float>& v) {
    if (v.empty() || v.ubound() - v.lbound() < 1) fail(9, "Smooth3");
    const int L = v.lbound(), U = v.ubound();
    // Written into a separate array and copied back, so each mean uses unsmoothed neighbours: 3,
    // 6, 9 becomes 4.5, 6, 7.5.
    VBArray<float> w(L, U);
    w(L) = static_cast<float>((double(v(L)) + v(L + 1)) / 2);
    for (int i = L + 1; i <= U - 1; ++i) w(i) = static_cast<float>((double(v(i - 1)) + v(i) + v(i + 1)) / 3);
    w(U) = static_cast<float>((double(v(U - 1)) + v(U)) / 2);
    v.vec() = w.vec();
}

namespace {
VBArray<float> sortedCopy(const VBArray<float>& values, const char* where) {
    if (values.empty() || values.size() == 0) fail(9, where);
    // The sort works on a copy, so the caller's values keep their order.
    VBArray<float> copy = values;
    fpQSort(copy.ppsa());
    return copy;
}
}  // namespace

float OrderStatistic(VBArray<float>& values, int32_t k) {
    if (values.empty() || k < 0 || size_t(k) >= values.size()) fail(9, "OrderStatistic");
    float* v = values.data();
    const size_t n = values.size();
    bool unique = true, positiveZero = false, negativeZero = false;
    // The scan stops at the first NaN; zero flags not reached by then do not matter, as a NaN
    // already sends the values to fpQSort.
    for (size_t i = 0; i < n && unique; ++i) {
        if (std::isnan(v[i])) unique = false;
        if (v[i] == 0) (std::signbit(v[i]) ? negativeZero : positiveZero) = true;
    }
    // nth_element treats +0 and -0 as equal, so with both present the zero it leaves at k could
    // differ from the one fpQSort's order puts there.
    if (unique && !(positiveZero && negativeZero)) {
        std::nth_element(v, v + k, v + n);
    } else {
        fpQSort(values.ppsa());
    }
    return v[k];
}

bool AllFinite(const VBArray<float>& values) {
    const float* v = values.data();
    for (size_t i = 0, n = values.size(); i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

VBArray<float> FiniteValues(const VBArray<float>& values) {
    const float* v = values.data();
    const size_t n = values.size();
    const size_t m = size_t(std::count_if(v, v + n, [](float x) { return std::isfinite(x); }));
    if (m == 0) return {};
    const int32_t L = values.lbound();
    VBArray<float> out(L, L + int32_t(m) - 1);
    std::copy_if(v, v + n, out.data(), [](float x) { return std::isfinite(x); });
    return out;
}

float FiniteOrderStatistic(VBArray<float>& values, int32_t (*index)(int32_t m)) {
    // index receives the count and returns a position from 0; an index returning m / 2 picks
    // position 2 of 5 values.
    if (AllFinite(values)) return OrderStatistic(values, index(int32_t(values.size())));
    VBArray<float> finite = FiniteValues(values);
    if (finite.empty()) return std::numeric_limits<float>::quiet_NaN();
    return OrderStatistic(finite, index(int32_t(finite.size())));
}

float SortedMinimum(const VBArray<float>& values) { return sortedCopy(values, "SortedMinimum").vec().front(); }
float SortedMaximum(const VBArray<float>& values) { return sortedCopy(values, "SortedMaximum").vec().back(); }

void SampleStatistics(VBArray<float>& values, float& min, float& mean, float& max, float& median,
                      float& quartileMean, float& variance, float& stdDev) {
    if (values.empty() || values.size() == 0) fail(9, "SampleStatistics");
    fpQSort(values.ppsa());
    const int L = values.lbound(), U = values.ubound(), n = U - L + 1;
    min = values(L);
    max = values(U);
    double sum = 0;
    for (int i = L; i <= U; ++i) sum += values(i);
    mean = static_cast<float>(sum / n);
    // Counted from the lower bound: the middle element of an odd count, the
    // upper middle one of an even count.
    median = values(L + (n % 2 ? (n - 1) / 2 : n / 2));
    // The central half spans a quarter to three quarters of U - L: for L = 0 and U = 9, q0 = 2 and
    // q1 = 27 / 4 = 6, averaging the five sorted values 2..6.
    const int q0 = L + (U - L) / 4, q1 = L + (3 * (U - L)) / 4;
    double qsum = 0;
    for (int i = q0; i <= q1; ++i) qsum += values(i);
    quartileMean = static_cast<float>(qsum / (q1 - q0 + 1));
    // Checked only after min, mean, max, median and quartile mean are written, so a single value
    // fills those and then raises 11.
    if (n < 2) fail(11, "SampleStatistics");
    double ss = 0;
    for (int i = L; i <= U; ++i) {
        const double dv = double(mean) - values(i);
        ss += dv * dv;
    }
    variance = static_cast<float>(ss / (U - L));
    stdDev = std::sqrt(variance);
}

void CentralHistogram(const VBArray<float>& image, VBArray<int32_t>& counts, float& border, float lo, float hi) {
    requirePlane(image, "CentralHistogram");
    if (counts.empty()) fail(9, "CentralHistogram");
    // Written back when above 0.2 or NaN, for which the test fails. With ux = 99 and border 0.1,
    // columns 10 .. round(89.1) = 89 are counted; a negative border puts x0 below 0 and raises 9.
    if (!(border <= 0.2f)) border = 0.2f;
    const int ux = image.ubound(1), uy = image.ubound(2);
    const int cl = counts.lbound(), u = counts.ubound();
    const float bx = float(ux) * border, by = float(uy) * border;
    const int x0 = RoundToInt32(bx), x1 = RoundToInt32(float(ux) - bx);
    const int y0 = RoundToInt32(by), y1 = RoundToInt32(float(uy) - by);
    if (x0 < 0 || y0 < 0 || x1 > ux || y1 > uy) fail(9, "CentralHistogram");
    if (hi == lo) fail(11, "CentralHistogram");
    const double range = double(hi - lo);
    for (int x = x0; x <= x1; ++x) {
        for (int y = y0; y <= y1; ++y) {
            // Bin indices run from 0 at lo to u at hi: lo 0, hi 1000 and u 100 send 505 to 50.5,
            // rounded to 50; a NaN pixel gives a NaN index and raises 6.
            const double k = std::nearbyint(double(image(x, y) - lo) * u / range);
            if (std::isnan(k)) fail(6, "CentralHistogram");
            // A value below lo or above hi counts in the end bin.
            counts(static_cast<int>(std::clamp(k, double(cl), double(u))))++;
        }
    }
}

void CumulativeHistogram(VBArray<float>& cum, const VBArray<int32_t>& counts) {
    if (counts.empty() || cum.empty() || cum.lbound() > counts.lbound() || cum.ubound() < counts.ubound())
        fail(9, "CumulativeHistogram");
    // Summed in 64 bits rather than int32; a total of 0 raises 11. The last share is 1: counts 1,
    // 3 give 0.25, 1.
    long long total = 0;
    for (int i = counts.lbound(); i <= counts.ubound(); ++i) total += counts(i);
    if (total == 0) fail(11, "CumulativeHistogram");
    long long r = 0;
    for (int i = counts.lbound(); i <= counts.ubound(); ++i) {
        r += counts(i);
        cum(i) = static_cast<float>(double(r) / double(total));
    }
}

void CombineChannelHistograms(const VBArray<int32_t>& red, const VBArray<int32_t>& grn,
                              const VBArray<int32_t>& blu, const VBArray<float>& lo, const VBArray<float>& hi,
                              VBArray<int32_t>& out) {
    const char* where = "CombineChannelHistograms";
    if (out.empty() || lo.empty() || hi.empty() || lo.lbound() > 1 || lo.ubound() < 3 || hi.lbound() > 1 ||
        hi.ubound() < 3)
        fail(9, where);
    const int L = out.lbound(), U = out.ubound();
    const VBArray<int32_t>* channel[3] = {&red, &grn, &blu};
    for (const auto* c : channel)
        if (c->empty() || c->lbound() > L || c->ubound() < U) fail(9, where);
    for (int ch = 1; ch <= 3; ++ch)
        if (hi(ch) == lo(ch)) fail(11, where);
    out.redim({L}, {U});
    for (int i = L; i <= U; ++i) {
        for (int ch = 1; ch <= 3; ++ch) {
            float t = (float(i) - lo(ch)) / (hi(ch) - lo(ch));
            // A NaN t and values below lo go to 0, values above hi to 1.
            if (!(t >= 0)) t = 0;
            else if (t > 1) t = 1;
            // With U = 255, lo 0 and hi 1023, i = 512 gives t of about 0.5005 and index
            // round(127.6) = 128. Index 0 lies below a lower bound above 0 and raises 9.
            const int k = RoundToInt32(double(U) * t);
            if (k < L) fail(9, where);
            out(k) += (*channel[ch - 1])(i);
        }
    }
}

}  // namespace ArrayOps
