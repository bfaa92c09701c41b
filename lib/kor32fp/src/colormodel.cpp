// Colour model conversions between channel planes and the luminance,
// saturation and hue planes, and between hue/saturation and U/V in place.
#include "colormodel.h"

#include <array>
#include <cstring>

#include "frame.h"
#include "simd4.h"

using namespace kfp;

namespace {

void store(const std::array<SAFEARRAY*, 6>& sa, size_t first, size_t i, const color::LumSatHue& m) {
    data<float>(sa[first])[i] = m.lum;
    data<float>(sa[first + 1])[i] = m.sat;
    data<float>(sa[first + 2])[i] = m.hue;
}

// color::toChannels with the sector chosen by selects rather than a jump per
// pixel (the sectors of noisy hues are random), one pixel at a time.
inline void toChannelsOne(const float* lum, const float* sat, const float* hue, float* red, float* grn, float* blu,
                          size_t i) {
    const float v = color::prepared(lum[i]);
    const float s = sat[i];
    float h0 = hue[i];
    if (h0 == 360.0f) h0 = 0.0f;
    const float h = float(double(h0) / 60.0);
    const int64_t k = truncate64(h);
    const float f = float(double(h) - double(k));
    const float p = float(double(v) * (1.0 - double(s)));
    const float q = float(double(v) * (1.0 - double(s) * double(f)));
    const float t = float(double(v) * (1.0 - double(s) * (1.0 - double(f))));
    const bool grey = s == 0 || std::isnan(s);
    if (!grey && (k < 0 || k > 5)) return;  // no sector: the channels keep their values
    float r = k == 0 || k == 5 ? v : (k == 1 ? q : (k == 4 ? t : p));
    float g = k == 1 || k == 2 ? v : (k == 0 ? t : (k == 3 ? q : p));
    float bl = k == 3 || k == 4 ? v : (k == 2 ? t : (k == 5 ? q : p));
    if (grey) r = g = bl = v;
    red[i] = r;
    grn[i] = g;
    blu[i] = bl;
}

// The same over a run, eight lanes at a time in the widest instructions the
// processor has (chosen when the library loads). truncate64 gives the sector
// 0 to 5 exactly for -1 < h < 6, and 0 for a NaN, an infinity or a value past
// 2^63; any other hue has no sector. The sectors are told apart as floats.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx512f", "avx2", "default"), optimize("fp-contract=off")))
#endif
void toChannelsRun(const float* lum, const float* sat, const float* hue, float* red, float* grn, float* blu,
                   size_t n) {
    typedef float F8 __attribute__((vector_size(32)));
    typedef double D8 __attribute__((vector_size(64)));
    typedef int32_t I8 __attribute__((vector_size(32)));
    const F8 zero = F8{} + 0.0f, full = F8{} + 360.0f, lowest = F8{} + -1.0f, six = F8{} + 6.0f;
    const F8 limit = F8{} + 9223372036854775808.0f;
    const D8 one = D8{} + 1.0;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        F8 l, s, hu, oldR, oldG, oldB;
        std::memcpy(&l, lum + i, sizeof l);
        std::memcpy(&s, sat + i, sizeof s);
        std::memcpy(&hu, hue + i, sizeof hu);
        std::memcpy(&oldR, red + i, sizeof oldR);
        std::memcpy(&oldG, grn + i, sizeof oldG);
        std::memcpy(&oldB, blu + i, sizeof oldB);
        const F8 v = l > zero ? l : zero;
        const F8 h0 = hu == full ? zero : hu;
        // A float quotient or difference rounded once from double is the
        // float one: double holds more than twice float's precision.
        const F8 h = h0 / 60.0f;
        const I8 inRange = (h > lowest) & (h < six);
        const F8 absH = (F8)((I8)h & 0x7fffffff);
        const I8 huge = ~(absH < limit);
        const F8 k = __builtin_convertvector(__builtin_convertvector(inRange ? h : zero, I8), F8);
        const D8 df = __builtin_convertvector(h - k, D8);
        const D8 dv = __builtin_convertvector(v, D8), ds = __builtin_convertvector(s, D8);
        const F8 p = __builtin_convertvector(dv * (one - ds), F8);
        const F8 q = __builtin_convertvector(dv * (one - ds * df), F8);
        const F8 t = __builtin_convertvector(dv * (one - ds * (one - df)), F8);
        const I8 grey = (s == zero) | (s != s);
        const I8 keep = ~grey & ~inRange & ~huge;
        const I8 k0 = k == F8{} + 0.0f, k1 = k == F8{} + 1.0f, k2 = k == F8{} + 2.0f;
        const I8 k3 = k == F8{} + 3.0f, k4 = k == F8{} + 4.0f, k5 = k == F8{} + 5.0f;
        const F8 r = (grey | k0 | k5) ? v : (k1 ? q : (k4 ? t : p));
        const F8 g = (grey | k1 | k2) ? v : (k0 ? t : (k3 ? q : p));
        const F8 bl = (grey | k3 | k4) ? v : (k2 ? t : (k5 ? q : p));
        const F8 outR = keep ? oldR : r, outG = keep ? oldG : g, outB = keep ? oldB : bl;
        std::memcpy(red + i, &outR, sizeof outR);
        std::memcpy(grn + i, &outG, sizeof outG);
        std::memcpy(blu + i, &outB, sizeof outB);
    }
    for (; i < n; ++i) toChannelsOne(lum, sat, hue, red, grn, blu, i);
}

// The sky levels and ratios of the three channels.
struct Levels {
    std::array<float, 3> sky, ratio;
};

// color::toLumSatHue of the prepared channels (v - sky) * ratio, elements
// [b, e), eight at a time in the widest instructions the processor has:
// each lane does one pixel's operations in the same order, in single or
// double as they do. An output plane may be an input plane: a block's
// inputs are read before its outputs are written.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx512f", "avx2", "default"), optimize("fp-contract=off")))
#endif
void toLumSatHueRun(const std::array<const float*, 3>& in, const std::array<float*, 3>& out, const Levels& L,
                    size_t b, size_t e) {
    typedef float F8 __attribute__((vector_size(32)));
    typedef double D8 __attribute__((vector_size(64)));
    typedef int32_t I8 __attribute__((vector_size(32)));
    typedef int64_t L8 __attribute__((vector_size(64)));
    const F8 zero = F8{} + 0.0f;
    const D8 dzero = D8{} + 0.0;
    size_t i = b;
    for (; i + 8 <= e; i += 8) {
        F8 c[3];
        for (int k = 0; k < 3; ++k) {
            F8 v;
            std::memcpy(&v, in[size_t(k)] + i, sizeof v);
            const D8 d = (__builtin_convertvector(v, D8) - double(L.sky[size_t(k)])) * double(L.ratio[size_t(k)]);
            const F8 f = __builtin_convertvector(d, F8);
            c[k] = f > zero ? f : zero;
        }
        const F8 r = c[0], g = c[1], bl = c[2];
        F8 mx = g > r ? g : r;
        mx = bl > mx ? bl : mx;
        F8 mn = g < bl ? g : bl;
        mn = r < mn ? r : mn;
        const D8 dr = __builtin_convertvector(r, D8), dg = __builtin_convertvector(g, D8);
        const D8 db = __builtin_convertvector(bl, D8), dmx = __builtin_convertvector(mx, D8);
        const D8 dmn = __builtin_convertvector(mn, D8);
        const I8 nonzero = mx != zero;
        const F8 satq = __builtin_convertvector((dmx - dmn) / (dmx != dzero ? dmx : D8{} + 1.0), F8);
        const F8 sat = nonzero ? satq : zero;
        // Red wins a tie with either, green a tie with blue.
        const L8 isR = dr == dmx, isG = dg == dmx;
        const D8 num = isR ? dg - db : (isG ? db - dr : dr - dg);
        const D8 d = dmx - dmn;
        const D8 q = num * 60.0 / (d == dzero ? D8{} + 1.0 : d);
        D8 h = isR ? q : q + (isG ? D8{} + 120.0 : D8{} + 240.0);
        h = h < dzero ? h + 360.0 : h;
        h = h > 360.0 ? h - 360.0 : h;
        const F8 hue = sat == zero ? zero : __builtin_convertvector(h, F8);
        std::memcpy(out[0] + i, &mx, sizeof mx);
        std::memcpy(out[1] + i, &sat, sizeof sat);
        std::memcpy(out[2] + i, &hue, sizeof hue);
    }
    for (; i < e; ++i) {
        float c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = color::prepared(
                float((double(in[size_t(k)][i]) - double(L.sky[size_t(k)])) * double(L.ratio[size_t(k)])));
        const color::LumSatHue m = color::toLumSatHue(c[0], c[1], c[2]);
        out[0][i] = m.lum;
        out[1][i] = m.sat;
        out[2][i] = m.hue;
    }
}

}  // namespace

KOR32FP_API int32_t saCombineRGBytes_to_LumSatHue(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue,
                                                  SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu) {
    return perElement<6>({{{Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}, {Red, 2, 1}, {Grn, 2, 1}, {Blu, 2, 1}}},
                         [](const auto& sa, size_t i) {
                             store(sa, 0, i,
                                   color::toLumSatHue(data<uint8_t>(sa[3])[i], data<uint8_t>(sa[4])[i],
                                                      data<uint8_t>(sa[5])[i]));
                         });
}

KOR32FP_API int32_t fpColor_CombineRGBImages_to_LumSatHue(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu,
                                                          float RedSky, float GrnSky, float BluSky,
                                                          float RedRat, float GrnRat, float BluRat,
                                                          SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue) {
    return frame<6>({{{Red, 2, 4}, {Grn, 2, 4}, {Blu, 2, 4}, {Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}}},
                    SameShapeAsFirst{}, [&](const auto& sa) {
        const Levels levels{{RedSky, GrnSky, BluSky}, {RedRat, GrnRat, BluRat}};
        std::array<const float*, 3> in{data<float>(sa[0]), data<float>(sa[1]), data<float>(sa[2])};
        std::array<float*, 3> out{data<float>(sa[3]), data<float>(sa[4]), data<float>(sa[5])};
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) {
            toLumSatHueRun(in, out, levels, b, e);
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpColor_ConvertLumSatHue_to_RGBImages(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue,
                                                          SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu) {
    return frame<6>({{{Lum, 2, 4}, {Sat, 2, 4}, {Hue, 2, 4}, {Red, 2, 4}, {Grn, 2, 4}, {Blu, 2, 4}}},
                    SameShapeAsFirst{}, [&](const auto& sa) {
        const float* lum = data<float>(sa[0]);
        const float* sat = data<float>(sa[1]);
        const float* hue = data<float>(sa[2]);
        float* red = data<float>(sa[3]);
        float* grn = data<float>(sa[4]);
        float* blu = data<float>(sa[5]);
        parallelFor(elements(sa[0]), kParallelGrain, [&](size_t b, size_t e) {
            toChannelsRun(lum + b, sat + b, hue + b, red + b, grn + b, blu + b, e - b);
        });
        return int32_t(fsOK);
    });
}

KOR32FP_API int32_t fpConvertArraysHStoUV(SAFEARRAY** Hue, SAFEARRAY** Sat) {
    return perElement<2>({{{Hue, 2, 4}, {Sat, 2, 4}}}, [](const auto& sa, size_t i) {
        float* hue = data<float>(sa[0]);
        float* sat = data<float>(sa[1]);
        const double s = sat[i];
        const float a = float(double(hue[i]) * color::kDegToRad);
        hue[i] = float(s * std::cos(double(a)));
        sat[i] = float(s * std::sin(double(a)));
    });
}

KOR32FP_API int32_t fpConvertArraysUVtoHS(SAFEARRAY** U, SAFEARRAY** V) {
    return perElement<2>({{{U, 2, 4}, {V, 2, 4}}}, [](const auto& sa, size_t i) {
        float* pu = data<float>(sa[0]);
        float* pv = data<float>(sa[1]);
        const double u = pu[i], v = pv[i];
        double hue;
        if (u > 0)
            hue = std::atan(v / u) * color::kRadToDeg;
        else if (u < 0)
            hue = std::atan(v / u) * color::kRadToDeg + 180.0;
        else
            hue = v > 0 ? 90.0 : (v < 0 ? 270.0 : 0.0);
        if (hue < 0) hue += 360.0;
        pv[i] = float(std::sqrt(u * u + v * v));
        pu[i] = float(hue);
    });
}
