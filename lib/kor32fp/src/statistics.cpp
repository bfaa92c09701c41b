// Statistics and histograms: extremes, mean, the 65536-bin unit histogram
// with its moments and black and white points, and the endpoints of an
// integer plane. Sums keep their stated precision and storage order.
#include <vector>

#include "frame.h"

using namespace kfp;

namespace {

constexpr size_t kBins = 65536;
// The largest finite single less two units in the last place.
constexpr float kNearMaxSingle = 3.4028230E+38f;

// Max is replaced whenever Max >= v does not hold, so a NaN is taken and
// dropped again by the next value; Min never takes a NaN.
inline void track(float v, float& mn, float& mx) {
    if (!(mx >= v)) mx = v;
    if (mn > v) mn = v;
}

// Unit bins over 0 .. 65535: negatives and NaN in bin 0, 65535 and above in
// the last bin.
inline uint32_t binOf(float v) {
    if (v >= 65535.0f) return 65535;
    return v >= 0.0f ? uint32_t(v) : 0;
}

// Extremes of one run from the given start values, with what the run does to
// any Max it is given: a run holding a NaN sets Max to its own final value.
struct Extremes {
    float mn, mx;
    bool hasNaN = false;
};
Extremes runExtremes(const float* p, size_t n, float startMin) {
    Extremes e{startMin, std::numeric_limits<float>::quiet_NaN()};
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != p[i]) e.hasNaN = true;
        track(p[i], e.mn, e.mx);
    }
    return e;
}

// Storage-order extremes, computed in chunks on several cores and combined
// in order by the same two tests, which gives the serial result bit for bit.
void minMax(const float* p, size_t n, float startMin, float startMax, float& mn, float& mx) {
    const size_t chunks = std::clamp<size_t>(n / kParallelGrain, 1, 64);
    const size_t len = (n + chunks - 1) / chunks;
    std::vector<Extremes> part(chunks);
    parallelFor(chunks, 1, [&](size_t b, size_t e) {
        for (size_t c = b; c < e; ++c) {
            size_t from = std::min(n, c * len);
            part[c] = runExtremes(p + from, std::min(n, from + len) - from, startMin);
        }
    });
    mn = startMin;
    mx = startMax;
    for (size_t c = 0; c < chunks; ++c) {
        if (c * len >= n) break;
        const Extremes& e = part[c];
        if (e.hasNaN || mx != mx)
            mx = e.mx;  // the run started afresh after a NaN
        else if (!(mx >= e.mx))
            mx = e.mx;
        if (mn > e.mn) mn = e.mn;
    }
}

// Histogram of the plane into the caller's 65536 elements, counted as
// integers in place and then stored as singles.
void unitHistogram(const float* p, size_t n, float* hist) {
    auto* counts = reinterpret_cast<uint32_t*>(hist);
    std::fill(counts, counts + kBins, 0u);
    for (size_t i = 0; i < n; ++i) ++counts[binOf(p[i])];
    for (size_t b = 0; b < kBins; ++b) hist[b] = float(counts[b]);
}

auto histogramCounts = [](const std::array<SAFEARRAY*, 2>& a) { return a[1]->rgsabound[0].cElements == kBins; };

}  // namespace

KOR32FP_API int32_t fpMinMax(SAFEARRAY** Img, float* Min, float* Max) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        float mn, mx;
        minMax(data<float>(sa[0]), elements(sa[0]), 1E+32f, -1E+32f, mn, mx);
        *Min = mn;
        *Max = mx;
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpMean(SAFEARRAY** Img, float* Mean) {
    return frame<1>({{{Img, 2, 4}}}, NoCountTest{}, [&](const auto& sa) {
        const float* p = data<float>(sa[0]);
        const size_t n = elements(sa[0]);
        float sum = 0.0f;
        for (size_t i = 0; i < n; ++i) sum = sum + p[i];
        *Mean = float(double(sum) / double(n));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpCalcHist(SAFEARRAY** Img, SAFEARRAY** Hist, float* Min, float* Max) {
    return frame<2>({{{Img, 2, 4}, {Hist, 1, 4}}}, histogramCounts, [&](const auto& sa) {
        const float* p = data<float>(sa[0]);
        const size_t n = elements(sa[0]);
        unitHistogram(p, n, data<float>(sa[1]));
        float mn, mx;
        minMax(p, n, kNearMaxSingle, -kNearMaxSingle, mn, mx);
        *Min = mn;
        *Max = mx;
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpStats(SAFEARRAY** Img, SAFEARRAY** Hist, float* Min, float* Max, float* Black, float* White,
                            float* Mean, float* Median, float* Mode, float* StdDev, float* LoFraction,
                            float* HiFraction) {
    return frame<2>({{{Img, 2, 4}, {Hist, 1, 4}}}, histogramCounts, [&](const auto& sa) {
        const float* p = data<float>(sa[0]);
        const size_t n = elements(sa[0]);
        const double count = double(n);
        float* hist = data<float>(sa[1]);

        unitHistogram(p, n, hist);
        float mn, mx;
        minMax(p, n, kNearMaxSingle, -kNearMaxSingle, mn, mx);
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) sum += p[i];
        const double mean = sum / count;

        // The lower middle value: the ((N + 1) div 2)-th smallest.
        const double middle = double((n + 1) / 2);
        double running = 0.0;
        size_t median = kBins - 1, mode = 0;
        bool medianFound = false;
        for (size_t b = 0; b < kBins; ++b) {
            running += hist[b];
            if (!medianFound && running >= middle) {
                median = b;
                medianFound = true;
            }
            if (hist[b] > hist[mode]) mode = b;
        }

        double squares = 0.0;
        for (size_t i = 0; i < n; ++i) {
            double d = mean - p[i];
            squares += d * d;
        }

        // White counts in single precision from the top; bin 0 never joins.
        const double whiteLimit = count - double(*HiFraction) * count;
        float fromTop = 0.0f;
        size_t white = 0;
        for (size_t b = kBins - 1; b != 0; --b) {
            fromTop = fromTop + hist[b];
            if (double(fromTop) > whiteLimit) {
                white = b;
                break;
            }
        }
        const double blackLimit = double(*LoFraction) * count;
        double fromBottom = 0.0;
        size_t black = kBins;
        for (size_t b = 0; b < kBins; ++b) {
            fromBottom += hist[b];
            if (fromBottom > blackLimit) {
                black = b;
                break;
            }
        }

        *Min = mn;
        *Max = mx;
        *Black = float(black);
        *White = float(white);
        *Mean = float(mean);
        *Median = float(median);
        *Mode = float(mode);
        *StdDev = float(std::sqrt(squares / count));
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpGetEndpoints(SAFEARRAY** Img, int32_t Border, float* Lo, float* Hi, float LoFraction,
                                   float HiFraction) {
    auto borderFits = [Border](const std::array<SAFEARRAY*, 1>&) { return Border >= 0; };
    return frame<1>({{{Img, 2, 4}}}, borderFits, [&](const auto& sa) {
        Plane<int32_t> img(sa[0]);
        const size_t b = size_t(Border);
        std::vector<uint32_t> counts(kBins, 0u);
        double total = 0.0;
        // A border that leaves no pixel inside counts nothing.
        if (2 * b < img.w && 2 * b < img.h) {
            total = double(img.w - 2 * b) * double(img.h - 2 * b);
            for (size_t y = b; y < img.h - b; ++y) {
                const int32_t* row = img.row(y);
                for (size_t x = b; x < img.w - b; ++x) ++counts[size_t(std::clamp<int32_t>(row[x], 0, 65535))];
            }
        }
        const double hiLimit = total - double(HiFraction) * total;
        double running = 0.0;
        size_t hi = 0;
        for (size_t bin = kBins - 1; bin >= 1; --bin) {
            running += counts[bin];
            if (running > hiLimit) {
                hi = bin;
                break;
            }
        }
        const double loLimit = double(LoFraction) * total;
        running = 0.0;
        size_t lo = kBins;
        for (size_t bin = 1; bin < kBins; ++bin) {
            running += counts[bin];
            if (running > loLimit) {
                lo = bin;
                break;
            }
        }
        if (lo == hi) hi = lo + 4;
        *Lo = float(lo);
        *Hi = float(hi);
        return int32_t(fsOK);
    });
}
