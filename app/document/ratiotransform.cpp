#include "document/ratiotransform.h"

#include "error/korerror.h"

namespace {

// The error of the first zero divisor in the loop order, the first index
// outside: the lowest x, then the lowest y.
[[noreturn]] void raiseAtFirstPole(const VBArray<float>& Image, float A) {
    const float* p = Image.data();
    const int32_t w = int32_t(Image.count(1));
    const int32_t h = int32_t(Image.size() / size_t(w));
    for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
            const float v = p[size_t(y) * size_t(w) + size_t(x)];
            if (v + A == 0.0f) throw KorError::standard(v == 0.0f ? 6 : 11, "RatioTransform");
        }
    throw KorError::standard(11, "RatioTransform");
}

}  // namespace

namespace BrightnessOps {

void CheckRatioTransform(const VBArray<float>& Image, float A) {
    const float* p = Image.data();
    for (size_t i = 0, n = Image.size(); i < n; ++i)
        if (p[i] + A == 0.0f) raiseAtFirstPole(Image, A);
}

void RatioTransform(VBArray<float>& Image, float A) {
    CheckRatioTransform(Image, A);
    float* p = Image.data();
    for (size_t i = 0, n = Image.size(); i < n; ++i) p[i] = p[i] / (p[i] + A);
}

}  // namespace BrightnessOps
