#include "document/scalebrightness.h"

#include <atomic>
#include <cmath>

#include "document/planefaults.h"
#include "base/mathops.h"
#include "base/overcores.h"

namespace Photometry {
namespace {

constexpr const char* kSource = "ScaleBrightness";
constexpr float kOneThird = 0.333333343f;  // one third as a Single

// Everything a pixel needs, prepared once. Each step of the kernel runs over
// the whole plane in turn, but every step works on one pixel alone, so the
// steps are fused per pixel with the same stores and the same result.
struct Transfer {
    float inMin = 0, d = 0;
    bool clip = false, invert = false;
    float p1 = 0, e = 0;  // prepared parameter, exponent of Gamma and Gammalog
    float outMin = 0, outMax = 0, range = 0;
};

bool forcesClip(int32_t scaling) { return scaling == bsGamma || scaling == bsGammalog || scaling == bsSigmoid; }

// The parameter as the kernel uses it; a division by zero throws before P1 changes.
float preparedP1(int32_t scaling, float inMin, float d, float p1) {
    switch (scaling) {
    case bsGamma:
    case bsGammalog:
    case bsQuantize:
        if (0.001 > double(p1)) p1 = 0.001f;
        break;
    case bsSigmoid:
    case bsNew2: {
        const double num = double(p1) - double(inMin);
        if (d == 0) BrightnessFaults::DivisionByZero(num, kSource);
        p1 = float(num / double(d));
        if (scaling == bsSigmoid && 0.000001 > double(p1)) p1 = 1e-6f;
        break;
    }
    default: break;
    }
    return p1;
}

Transfer prepare(float inMin, float inMax, int32_t scaling, bool clip, float p1) {
    Transfer t;
    t.inMin = inMin;
    t.d = inMax - inMin;
    t.clip = clip || forcesClip(scaling);
    t.p1 = preparedP1(scaling, inMin, t.d, p1);
    if (scaling == bsGamma || scaling == bsGammalog) t.e = float(1.0 / double(t.p1));
    return t;
}

// Step 3: the input window onto 0..1, skipped entirely when it is empty.
inline float normalised(float v, const Transfer& t) {
    if (t.d == 0) return v;
    v = float((double(v) - double(t.inMin)) / double(t.d));
    if (t.clip) {
        if (!(v >= 0)) v = 0;  // NaN included
        if (v > 1) v = 1;
    }
    return v;
}

inline double asinhSigned(double u) {
    if (u > 0) return std::log(u + std::sqrt(u * u + 1));
    if (u < 0) return -std::log(std::sqrt(u * u + 1) - u);
    return u == 0 ? 0.0 : u;
}

// Step 5: the transfer function of the code; unknown codes keep v.
template <int32_t Code>
inline float transfer(float v, const Transfer& t) {
    if constexpr (Code == bsGamma) {
        return float(std::pow(double(v), double(t.e)));
    } else if constexpr (Code == bsGammalog) {
        const float x = float(999.0 * double(v) + 1.0);
        return float(std::pow(Math::Log10Clamped(x) / 3.0, double(t.e)));
    } else if constexpr (Code == bsSquare) {
        return float(double(v) * double(v));
    } else if constexpr (Code == bsSquareRoot) {
        return float(std::sqrt(double(v)));
    } else if constexpr (Code == bsCubeRoot) {
        return float(std::pow(double(v), double(kOneThird)));
    } else if constexpr (Code == bsSawtooth) {
        const float nv = float(double(t.p1) * double(v));
        return float(double(nv) - std::floor(double(nv)));
    } else if constexpr (Code == bsQuantize) {
        return float(std::floor(double(v) * double(t.p1)) / double(t.p1));
    } else if constexpr (Code == bsSigmoid) {
        return float(double(v) / (double(v) + double(t.p1)));
    } else if constexpr (Code == bsNew2) {
        // Negative u keeps its sign: values below InputMin stay below it.
        return float(asinhSigned(double(v) / double(t.p1)));
    } else {
        return v;
    }
}

// Steps 6 to 8: invert, the output window, the final clip.
inline float output(float v, const Transfer& t) {
    if (t.invert) v = float(1.0 - double(v));
    v = float(double(t.range) * double(v) + double(t.outMin));
    if (t.clip) {
        if (!(v >= t.outMin)) v = t.outMin;
        if (v > t.outMax) v = t.outMax;
    }
    return v;
}

template <int32_t Code>
void run(VBArray<float>& image, const Transfer& t) {
    float* p = image.data();
    Parallel::OverCores(image.size(), [p, &t](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i) p[i] = output(transfer<Code>(normalised(p[i], t), t), t);
    });
}

bool fractional(float e) { return std::isfinite(e) && e != std::floor(e); }

// Whether v, normalised, faults in the transfer function of the code.
inline bool faults(int32_t scaling, float v, const Transfer& t) {
    switch (scaling) {
    case bsGamma: return v < 0 && fractional(t.e);
    case bsGammalog: return Math::Log10Clamped(float(999.0 * double(v) + 1.0)) < 0 && fractional(t.e);
    case bsSquareRoot:
    case bsCubeRoot: return v < 0;
    default: return false;
    }
}

void checkPixels(const VBArray<float>& image, int32_t scaling, const Transfer& t) {
    if (scaling == bsNew2 && t.p1 == 0) {
        // Every u = v / h faults; the first pixel visited decides which way.
        BrightnessFaults::DivisionByZero(normalised(image(image.lbound(1), image.lbound(2)), t), kSource);
    }
    if (scaling != bsGamma && scaling != bsGammalog && scaling != bsSquareRoot && scaling != bsCubeRoot) return;
    const float* p = image.data();
    std::atomic<bool> found{false};
    Parallel::OverCores(image.size(), [&](size_t b, size_t e) {
        for (size_t i = b; i < e && !found.load(std::memory_order_relaxed); ++i)
            if (faults(scaling, normalised(p[i], t), t)) found = true;
    });
    if (found) BrightnessFaults::InvalidArgument(kSource);
}

}  // namespace

void CheckScaleBrightness(const VBArray<float>& Image, float InputMin, float InputMax, int32_t Scaling, bool Clip,
                          float P1) {
    BrightnessFaults::RequirePlane(Image, kSource);
    checkPixels(Image, Scaling, prepare(InputMin, InputMax, Scaling, Clip, P1));
}

void ScaleBrightness(VBArray<float>& Image, float InputMin, float InputMax, float OutputMin, float OutputMax,
                     int32_t Scaling, bool Clip, bool Invert, float& P1, float P2) {
    (void)P2;
    BrightnessFaults::RequirePlane(Image, kSource);
    Transfer t = prepare(InputMin, InputMax, Scaling, Clip, P1);
    P1 = t.p1;
    checkPixels(Image, Scaling, t);
    t.invert = Invert;
    t.outMin = OutputMin;
    t.outMax = OutputMax;
    t.range = OutputMax - OutputMin;
    switch (Scaling) {
    case bsGamma: run<bsGamma>(Image, t); break;
    case bsGammalog: run<bsGammalog>(Image, t); break;
    case bsSquare: run<bsSquare>(Image, t); break;
    case bsSquareRoot: run<bsSquareRoot>(Image, t); break;
    case bsCubeRoot: run<bsCubeRoot>(Image, t); break;
    case bsSawtooth: run<bsSawtooth>(Image, t); break;
    case bsQuantize: run<bsQuantize>(Image, t); break;
    case bsSigmoid: run<bsSigmoid>(Image, t); break;
    case bsNew2: run<bsNew2>(Image, t); break;
    default: run<bsLinear>(Image, t); break;
    }
}

}  // namespace Photometry
