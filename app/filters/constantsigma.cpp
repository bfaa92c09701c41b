/*
 * Maps every pixel of a plane in place to 2/Gain · sqrt((v − Offset)·Gain + 0.375·Gain² + Noise²)
 * · Scale + Shift, with the work split over the cores. CheckConstantSigmaTransform raises the
 * faults for a missing plane, a zero Gain, or a negative radicand at any pixel. The transform
 * calls it before writing any pixel.
 */
#include "filters/constantsigma.h"

#include <atomic>
#include <cmath>

#include "document/planefaults.h"
#include "base/overcores.h"

namespace BrightnessOps {
namespace {

constexpr const char* kSource = "ConstantSigmaTransform";

struct Constants {
    float offset, gain, n2, g;
};

// g = 0.375·gain² is computed in double and stored as a float.
Constants constants(float offset, float gain, float noise) {
    return {offset, gain, noise * noise, float(0.375 * double(gain) * double(gain))};
}

// The square root's argument for one pixel; values under the bias count as the bias.
inline double radicand(float pv, const Constants& c) {
    // Example: with Offset 100, a pixel of 90 counts as 100, so only 0.375·Gain² + Noise² remains.
    const float v = float(double(pv) - double(c.offset)) < 0 ? c.offset : pv;
    return (double(v) - double(c.offset)) * double(c.gain) + double(c.g) + double(c.n2);
}

}  // namespace

void CheckConstantSigmaTransform(const VBArray<float>& Image, float Offset, float Gain, float Noise) {
    BrightnessFaults::RequirePlane(Image, kSource);
    if (Gain == 0) BrightnessFaults::DivisionByZero(2, kSource);
    // With Gain > 0, every term of the radicand is at least 0, so no scan is needed.
    if (Gain > 0) return;  // the radicand cannot be negative
    const Constants c = constants(Offset, Gain, Noise);
    const float* p = Image.data();
    std::atomic<bool> found{false};
    Parallel::OverCores(Image.size(), [&](size_t b, size_t e) {
        // Each chunk stops once any chunk has set the flag; relaxed ordering is enough because
        // only the flag itself is shared.
        for (size_t i = b; i < e && !found.load(std::memory_order_relaxed); ++i)
            if (radicand(p[i], c) < 0) found = true;
    });
    if (found) BrightnessFaults::InvalidArgument(kSource);
}

void ConstantSigmaTransform(VBArray<float>& Image, float Offset, float Gain, float Noise, float Shift, float Scale) {
    CheckConstantSigmaTransform(Image, Offset, Gain, Noise);
    const Constants c = constants(Offset, Gain, Noise);
    const double twoOverGain = 2.0 / double(Gain);
    float* p = Image.data();
    Parallel::OverCores(Image.size(), [=](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i)
            p[i] = float(twoOverGain * std::sqrt(radicand(p[i], c)) * double(Scale) + double(Shift));
    });
}

}  // namespace BrightnessOps
