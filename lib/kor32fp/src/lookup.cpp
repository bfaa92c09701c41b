// Lookup-table mapping of integer images to 8-bit views: the stretch and
// gamma tables, the mapping through them, and a count of a view's values.
#include <cmath>

#include "frame.h"

using namespace kfp;

namespace {

constexpr size_t kIndexEntries = 65536;
constexpr size_t kOutputEntries = 256;

inline int32_t clampTo(int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

struct NullResult {};

}  // namespace

KOR32FP_API int32_t saMapImage(SAFEARRAY** View, SAFEARRAY** Image, SAFEARRAY** First, SAFEARRAY** Second,
                               SAFEARRAY** Output, int16_t Invert, int16_t OneTable, int16_t Levels) {
    auto countsFit = [](const std::array<SAFEARRAY*, 5>& sa) {
        return sameShape(sa[0], sa[1]) && elements(sa[2]) == kIndexEntries && elements(sa[3]) == kIndexEntries &&
               elements(sa[4]) == kOutputEntries;
    };
    return frame<5>({{{View, 2, 1}, {Image, 2, 4}, {First, 1, 4}, {Second, 1, 4}, {Output, 1, 1}}}, countsFit,
                    [&](const auto& sa) {
        uint8_t* view = data<uint8_t>(sa[0]);
        const int32_t* image = data<int32_t>(sa[1]);
        const int32_t* first = data<int32_t>(sa[2]);
        const int32_t* second = data<int32_t>(sa[3]);
        const uint8_t* output = data<uint8_t>(sa[4]);
        const bool oneTable = OneTable == 1, invert = Invert == 1;
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) {
            for (size_t i = b; i < e; ++i) {
                int32_t c = clampTo(image[i], 65535);
                // Table entries are clamped too, so that a bad entry cannot
                // index past the next table.
                if (!oneTable) c = clampTo(first[c], 65535);
                const uint8_t value = output[clampTo(second[c], 255)];
                view[i] = invert ? uint8_t(int32_t(Levels) - 1 - value) : value;
            }
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t saStretchLoad(SAFEARRAY** Table, int32_t Lo, int32_t Hi, int32_t Max) {
    // Lo and Hi index the table.
    auto argsFit = [&](const auto&) { return Lo >= 0 && Lo <= 65535 && Hi >= 0 && Hi <= 65535; };
    return frame<1>({{{Table, 1, 4}}}, argsFit, [&](const auto& sa) {
        if (elements(sa[0]) != kIndexEntries) return int32_t(fsWrongElementCount);
        int32_t* t = data<int32_t>(sa[0]);
        const int32_t m = int32_t(uint32_t(Max) - 1u);
        const float scale = Hi == Lo ? float(m) : float(double(m) / double(Hi - Lo));
        // In this order, so that entry Lo is 0 and entry Hi is M.
        for (int32_t i = 0; i <= Lo; ++i) t[i] = 0;
        for (int32_t i = Lo; i <= Hi; ++i) t[i] = wrapTo<int32_t>(double(i - Lo) * double(scale));
        for (int32_t i = Hi; i <= 65535; ++i) t[i] = m;
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t saGammaLoad(SAFEARRAY** Table, float Gamma, int32_t N) {
    // N entries are computed, and the table has 256.
    auto argsFit = [&](const auto&) { return N <= 256; };
    return frame<1>({{{Table, 1, 1}}}, argsFit, [&](const auto& sa) {
        if (elements(sa[0]) != kOutputEntries) return int32_t(fsWrongElementCount);
        uint8_t* t = data<uint8_t>(sa[0]);
        const float e = float(1.0 / double(Gamma));
        const double top = double(N) - 1;
        t[0] = 0;
        for (int32_t i = 1; i < N; ++i) {
            const float x = float(double(i) / 235.0);
            // x = 1 stated outright: with a gamma of 0, e is infinite and
            // e × ln 1 would be a NaN; full scale stays full scale.
            const double p = x == 1.0f ? 1.0 : std::exp(double(e) * std::log(double(x)));
            const double v = p * top + 0.5;
            // Limited before truncating, so that an infinite power also gives N − 1.
            t[i] = uint8_t(v >= top ? N - 1 : int32_t(truncate64(v)));
        }
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t saCntGray(SAFEARRAY** View, int32_t* Min, int32_t* Max, int32_t* Levels) {
    return frame<1>({{{View, 2, 1}}}, NoCountTest{}, [&](const auto& sa) {
        if (!Min || !Max || !Levels) throw NullResult{};
        const uint8_t* v = data<uint8_t>(sa[0]);
        const size_t n = elements(sa[0]);
        std::array<size_t, 256> counts{};
        for (size_t i = 0; i < n; ++i) ++counts[v[i]];
        int32_t lo = 65536, hi = 0, used = 0;
        for (int32_t k = 0; k < 256; ++k) {
            if (!counts[size_t(k)]) continue;
            lo = std::min(lo, k);
            hi = std::max(hi, k);
            if (k < 255) ++used;  // the value 255 is never counted
        }
        *Min = lo;
        *Max = hi;
        *Levels = used;
        return int32_t(fsOK);
    });
}
