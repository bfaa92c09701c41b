// Mapping of float planes to 8-bit views between a black and a white point,
// linear or bent by an exponent, grey or through the colour model.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "colormodel.h"
#include "frame.h"

using namespace kfp;

namespace {

// The luminance mapping of one value; R = white - black, not 0.
struct LinearMap {
    double black, white, range;
    uint8_t operator()(float v) const {
        if (!(v > black)) return 0;  // not a number goes to black too
        if (v >= white) return 255;
        return wrapTo<uint8_t>((double(v) - black) / range * 255.0);
    }
};

struct GammaMap {
    double black, white, range, exponent;
    uint8_t operator()(float v) const {
        if (!(v > black)) return 0;
        if (v >= white) return 255;
        return wrapTo<uint8_t>(std::pow((double(v) - black) / range, exponent) * 255.0);
    }
};

// The gamma mapping without a power per pixel, agreeing with GammaMap byte for
// byte. Between the points the mapped value is fixed by the 255 thresholds at
// which it first reaches 1 ... 255, found by bisection with GammaMap itself.
// The power's rounding (well under 1e-15 relative) can only matter where the
// exact curve passes within that of a step; every value whose ratio
// (v - black) / R lies within a relative 1e-10 of a threshold's is therefore
// mapped directly. Outside those bands the curve is at least 1e-12 away from
// every step (exponent 1/64 or more), so the table and the formula agree.
class GammaTable {
public:
    static bool usable(double exponent, double range) {
        return range > 0 && std::isfinite(range) && exponent >= 1.0 / 64 && exponent <= 64;
    }

    explicit GammaTable(const GammaMap& m) : m_(m), kb_(key(float(m.black))), kw_(key(float(m.white))) {
        th_[0] = bandLo_[0] = bandHi_[0] = -INFINITY;
        constexpr double eta = 1e-10;
        for (int k = 1; k < 256; ++k) {
            const uint32_t at = firstKey([&](float v) { return m_(v) >= k; });
            th_[k] = fromKey(at);
            const double tAt = ratio(th_[k]);
            const double tBefore = at - 1 == kb_ ? 0.0 : ratio(fromKey(at - 1));
            bandLo_[k] = fromKey(firstKey([&](float v) { return ratio(v) >= tBefore * (1 - eta); }));
            bandHi_[k] = fromKey(firstKey([&](float v) { return ratio(v) > tAt * (1 + eta); }) - 1);
        }
        // The two searches below need sorted tables; anything else maps directly.
        sorted_ = std::is_sorted(th_, th_ + 256) && std::is_sorted(bandLo_, bandLo_ + 256) &&
                  std::is_sorted(bandHi_, bandHi_ + 256);
        if (sorted_) fillBuckets();
    }

    bool sorted() const { return sorted_; }

    uint8_t operator()(float v) const {
        if (!(v > m_.black)) return 0;
        if (v >= m_.white) return 255;
        const int b = bucket(v);
        const int16_t e = bucketValue_[b];
        return e >= 0 ? uint8_t(e) : search(v, b);
    }

private:
    // Most values are settled by a bucket of equal width between the points
    // in which the mapping is constant; the rest search the thresholds.
    static constexpr int kBuckets = 4096;

    int bucket(float v) const {
        const double x = (double(v) - m_.black) * bucketScale_;
        return x < kBuckets - 1 ? int(x) : kBuckets - 1;
    }

    // The number of thresholds at or below v, or the formula inside a band.
    // The search starts from what the bucket's first float counts and stops at
    // what its last counts, so a bucket with few steps takes a few compares.
    uint8_t search(float v, int b) const {
        const int k = lastAtOrBelow(th_, range_[b].kLo, range_[b].kHi, v);
        const int j = lastAtOrBelow(bandLo_, range_[b].jLo, range_[b].jHi, v);
        return v <= bandHi_[j] ? m_(v) : uint8_t(k);
    }

    // The last index in lo..hi whose entry is at or below v, for a sorted
    // table whose entry at lo is at or below v.
    static int lastAtOrBelow(const float* a, int lo, int hi, float v) {
        while (hi - lo > 8) {
            const int mid = (lo + hi + 1) / 2;
            if (a[mid] <= v)
                lo = mid;
            else
                hi = mid - 1;
        }
        while (lo < hi && a[lo + 1] <= v) ++lo;
        return lo;
    }

    // A bucket's value where its first and last float count the same
    // thresholds and no band reaches into it; -1 elsewhere.
    void fillBuckets() {
        bucketScale_ = kBuckets / m_.range;
        uint32_t first = firstKey([&](float v) { return bucket(v) >= 0; });
        for (int b = 0; b < kBuckets; ++b) {
            const uint32_t next = firstKey([&](float v) { return bucket(v) >= b + 1; });
            bucketValue_[b] = -1;
            range_[b] = {0, 255, 0, 255};
            if (next > first) {
                const float lo = fromKey(first), hi = fromKey(next - 1);
                range_[b] = {uint8_t(count(lo)), uint8_t(count(hi)), uint8_t(countBand(lo)), uint8_t(countBand(hi))};
                int j = 0;
                for (int step = 128; step > 0; step >>= 1) j += bandLo_[j + step] <= hi ? step : 0;
                const bool banded = bandHi_[j] >= lo;
                const int atLo = count(lo), atHi = count(hi);
                if (!banded && atLo == atHi) bucketValue_[b] = int16_t(atLo);
            }
            first = next;
        }
    }

    int count(float v) const { return int(std::upper_bound(th_ + 1, th_ + 256, v) - (th_ + 1)); }
    int countBand(float v) const { return int(std::upper_bound(bandLo_ + 1, bandLo_ + 256, v) - (bandLo_ + 1)); }

    double ratio(float v) const { return (double(v) - m_.black) / m_.range; }

    // Floats in order as unsigned keys, so that a bisection walks every float.
    static uint32_t key(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
    }
    static float fromKey(uint32_t k) {
        uint32_t u = (k & 0x80000000u) ? (k & 0x7FFFFFFFu) : ~k;
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }

    // The smallest key above black's and up to white's at which pred holds,
    // for a pred that once true stays true; white's when there is none.
    template <typename Pred>
    uint32_t firstKey(Pred pred) const {
        uint32_t lo = kb_, hi = kw_;
        while (hi - lo > 1) {
            uint32_t mid = lo + (hi - lo) / 2;
            if (pred(fromKey(mid)))
                hi = mid;
            else
                lo = mid;
        }
        return hi;
    }

    GammaMap m_;
    uint32_t kb_, kw_;
    float th_[256], bandLo_[256], bandHi_[256];
    bool sorted_ = false;
    double bucketScale_ = 0;
    int16_t bucketValue_[kBuckets];
    // The thresholds and bands the floats of a bucket can lie between.
    struct Range {
        uint8_t kLo, kHi, jLo, jHi;
    };
    Range range_[kBuckets];
};

// Building the table costs about as much as mapping this many values directly.
constexpr size_t kTableFrom = size_t(1) << 16;

// The table's bytes for whole 16-bit numbers, sixteen values at a time from
// in on, up to the first group holding another value or the last values
// short of a group: how many were done.
__attribute__((target_clones("avx512f", "avx2", "default"))) size_t mapWholeGroups(const float* in, uint8_t* out,
                                                                                  size_t n, const uint8_t* t) {
    int32_t k[kWholeLanes];
    size_t i = 0;
    for (; i + kWholeLanes <= n; i += kWholeLanes) {
        if (wholeIndicesInline(in + i, k) != 0) break;
#pragma GCC unroll 16
        for (size_t l = 0; l < kWholeLanes; ++l) out[i + l] = t[k[l]];
    }
    return i;
}

// On a large plane whose first values are whole 16-bit numbers the map is
// tabled once for every one of them; a value the table does not hold (a
// fraction, -0, NaN, out of range) goes through the map itself, so every
// byte is the map's own.
template <typename Map>
int32_t mapGrey(SAFEARRAY* img, SAFEARRAY* view, const Map& map) {
    const float* in = data<float>(img);
    uint8_t* out = data<uint8_t>(view);
    const size_t n = elements(img);
    if (n >= kWholeTableFrom && startsWhole(in, std::min<size_t>(n, 256))) {
        std::vector<uint8_t> table(kWholeTableSize);
        parallelFor(table.size(), 8192, [&](size_t b, size_t e) {
            for (size_t k = b; k < e; ++k) table[k] = map(float(int32_t(k) + kWholeLo));
        });
        const uint8_t* t = table.data();
        parallelFor(n, kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = b; i < e;) {
                i += mapWholeGroups(in + i, out + i, e - i, t);
                // The group holding another value, or the last few values.
                const size_t end = std::min(e, i + kWholeLanes);
                byWholeIndex(
                    in, i, end, [&](size_t j, int32_t k) { out[j] = t[k]; }, [&](size_t j) { out[j] = map(in[j]); });
                i = end;
            }
        });
        return int32_t(fsOK);
    }
    parallelFor(n, kParallelGrain, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) out[i] = map(in[i]);
    });
    return int32_t(fsOK);
}

// The luminance mapped, then the inverse colour model on it; V goes to view
// when there is one.
template <typename Map>
void mapColour(const float* lum, const float* sat, const float* hue, uint8_t* view, uint8_t* red,
               uint8_t* grn, uint8_t* blu, size_t n, const Map& map) {
    parallelFor(n, kParallelGrain / 4, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) {
            const uint8_t v = map(lum[i]);
            if (view) view[i] = v;
            color::Channels c;
            // A hue outside the six sectors shows grey.
            if (!color::toChannels(float(v), sat[i], hue[i], c)) c = {float(v), float(v), float(v)};
            red[i] = wrapTo<uint8_t>(c.r);
            grn[i] = wrapTo<uint8_t>(c.g);
            blu[i] = wrapTo<uint8_t>(c.b);
        }
    });
}

// The range of the points as the library holds it; 0 refuses the mapping.
float rangeOf(float black, float white) { return float(double(white) - double(black)); }

int32_t greyView(SAFEARRAY** Img, SAFEARRAY** View, float Black, float White, const float* exponent) {
    return frame<2>({{{Img, 2, 4}, {View, 2, 1}}}, SameShapeAsFirst{}, [&](const auto& sa) {
        const float r = rangeOf(Black, White);
        if (r == 0) return int32_t(fsDivideByZero);
        if (!exponent) return mapGrey(sa[0], sa[1], LinearMap{Black, White, r});
        const GammaMap g{Black, White, r, *exponent};
        // The table pays for its 255 bisections only on a plane of some size.
        if (GammaTable::usable(*exponent, r) && elements(sa[0]) >= kTableFrom) {
            const GammaTable table(g);
            if (table.sorted()) return mapGrey(sa[0], sa[1], table);
        }
        return mapGrey(sa[0], sa[1], g);
    });
}

int32_t colourView(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, SAFEARRAY** View, SAFEARRAY** Red,
                   SAFEARRAY** Grn, SAFEARRAY** Blu, float Black, float White, const float* exponent) {
    auto work = [&](const auto& sa) {
        const float r = rangeOf(Black, White);
        if (r == 0) return int32_t(fsDivideByZero);
        const size_t o = View ? 1 : 0;
        const float* lum = data<float>(sa[0]);
        const float* sat = data<float>(sa[1]);
        const float* hue = data<float>(sa[2]);
        uint8_t* view = View ? data<uint8_t>(sa[3]) : nullptr;
        uint8_t* red = data<uint8_t>(sa[3 + o]);
        uint8_t* grn = data<uint8_t>(sa[4 + o]);
        uint8_t* blu = data<uint8_t>(sa[5 + o]);
        const size_t n = elements(sa[0]);
        if (!exponent) {
            mapColour(lum, sat, hue, view, red, grn, blu, n, LinearMap{Black, White, r});
        } else {
            const GammaMap g{Black, White, r, *exponent};
            std::optional<GammaTable> table;
            if (GammaTable::usable(*exponent, r) && n >= kTableFrom) table.emplace(g);
            if (table && table->sorted())
                mapColour(lum, sat, hue, view, red, grn, blu, n, *table);
            else
                mapColour(lum, sat, hue, view, red, grn, blu, n, g);
        }
        return int32_t(fsOK);
    };
    if (View)
        return frame<7>({{{Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}, {View, 2, 1}, {Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}},
                        SameShapeAsFirst{}, work);
    return frame<6>({{{Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}, {Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}},
                    SameShapeAsFirst{}, work);
}

}  // namespace

KOR32FP_API int32_t saMapImage2View(SAFEARRAY** Img, SAFEARRAY** View, float Black, float White) {
    return greyView(Img, View, Black, White, nullptr);
}

KOR32FP_API int32_t saMapImage2ViewWithGamma(SAFEARRAY** Img, SAFEARRAY** View, float Black, float White,
                                             float Exponent) {
    return greyView(Img, View, Black, White, &Exponent);
}

KOR32FP_API int32_t saMapColor2View(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, SAFEARRAY** Red,
                                    SAFEARRAY** Grn, SAFEARRAY** Blu, float Black, float White) {
    return colourView(Lum, Sat, Hue, nullptr, Red, Grn, Blu, Black, White, nullptr);
}

KOR32FP_API int32_t saMapColor2ViewWithGamma(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, SAFEARRAY** View,
                                             SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float Black,
                                             float White, float Exponent) {
    return colourView(Lum, Sat, Hue, View, Red, Grn, Blu, Black, White, &Exponent);
}
