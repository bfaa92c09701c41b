/*
 * Provides shared wavelet routines: cubes that hold planes 0..last with the image in the last
 * plane, forward and inverse transforms run through libkor32fp.so, the per-scale noise table, an
 * iterated noise estimate, the multiresolution support and the weighted spatial filter. Callers
 * build a cube with CubeOf, transform it, work on plane j at offset j·PlaneSize, and read the
 * rebuilt image from the last plane after InverseTransform. NoisePerScale is global state; the
 * estimate and the support fill it before markScale reads it.
 */
#include "wavelets.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "binder/binder.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "ui/ui.h"

namespace {

using Wavelets::CubeOf;
using Wavelets::PlaneSize;

binder::Export<int32_t(SAFEARRAY**)> fpWaveletTransform{"libkor32fp.so", "fpWaveletTransform"};
binder::Export<int32_t(SAFEARRAY**)> fpWaveletTransform_Inverse{"libkor32fp.so", "fpWaveletTransform_Inverse"};

// The fixed significance factor: a coefficient counts beyond 3 sigma of its scale.
constexpr float kSignificance = 3.0f;
// Scale 0's noise for unit noise as the estimate divides by it (not the table's entry).
constexpr double kScale0Divisor = 0.7875;
constexpr int kMaxNoisePasses = 100;

// The progress has two steps around the library call. A nonzero status raises KorError 5 naming
// source. Only the inverse transform yields first.
void runTransform(int32_t (*call)(SAFEARRAY**), VBArray<float>& Planes, const QString& caption, const char* source,
                  bool yieldFirst) {
    BusyCursor hourglass;
    if (yieldFirst) KOR::DoEvents();
    KOR::StatusSession status(caption, 2, KOR::StatusSession::Button::Hidden);
    status.step(1);
    const int32_t rc = call(Planes.ppsa());
    if (rc != 0) throw KorError(5, KOR::FPStatusText(rc).toStdString(), source);
    status.step(2);
}

// Adds 2^j to Support wherever |plane j| exceeds the threshold of scale j.
void markScale(const VBArray<float>& cube, size_t n, int j, float Sigma, int16_t* support,
               float factor = kSignificance) {
    // With Sigma 10 and the factor 3, the threshold of scale 0 is 10·3·0.800249, about 24.0.
    const float threshold = Sigma * factor * Wavelets::NoisePerScale[size_t(j)];
    const float* w = cube.data() + size_t(j) * n;
    const int16_t bit = int16_t(1 << j);
    for (size_t i = 0; i < n; ++i)
        if (std::fabs(w[i]) > threshold) support[i] = int16_t(support[i] + bit);
}

}  // namespace

namespace Wavelets {

std::array<float, 8> NoisePerScale{};

size_t PlaneSize(const VBArray<float>& Image) {
    return size_t(Image.ubound(1) - Image.lbound(1) + 1) * size_t(Image.ubound(2) - Image.lbound(2) + 1);
}

// The image is copied into the last plane; planes 0..last-1 are left as the cube's constructor
// leaves them. With last 2, planes 0 and 1 are for detail and plane 2 holds the image.
VBArray<float> CubeOf(const VBArray<float>& Image, int last) {
    VBArray<float> cube(Image.lbound(1), Image.ubound(1), Image.lbound(2), Image.ubound(2), 0, last);
    std::memcpy(cube.data() + size_t(last) * PlaneSize(Image), Image.data(), PlaneSize(Image) * sizeof(float));
    return cube;
}

void NoisePerScaleTable() {
    NoisePerScale = {0.800249f, 0.273521f, 0.120193f, 0.058541f, 0.029139f, 0.015182f, 0.007993f, 0.004422f};
}

void ForwardTransform(VBArray<float>& Planes) {
    runTransform(+[](SAFEARRAY** a) { return fpWaveletTransform(a); }, Planes,
                 QStringLiteral("Wavelet Transform..."), "ForwardTransform", false);
}

void InverseTransform(VBArray<float>& Planes) {
    runTransform(+[](SAFEARRAY** a) { return fpWaveletTransform_Inverse(a); }, Planes,
                 QStringLiteral("Inverse Wavelet Transform..."), "InverseTransform", true);
}

// The cube only goes up to scale 2. Each pass marks the significant pixels of scales 0 and 1 at
// the current Sigma, takes the variance of the scale-0 coefficients outside that support, and
// divides the deviation by kScale0Divisor to give the new Sigma.
void IterateNoiseEstimate(const VBArray<float>& Image, float& Sigma) {
    NoisePerScaleTable();
    const size_t n = PlaneSize(Image);
    std::vector<int16_t> support(n);
    VBArray<float> cube = CubeOf(Image, 2);
    ForwardTransform(cube);

    BusyCursor hourglass;
    KOR::StatusSession status(QStringLiteral("Estimating Noise..."), 10, KOR::StatusSession::Button::Hidden);
    const float* w0 = cube.data();
    int counter = 0;
    // At most kMaxNoisePasses passes; the loop may end without settling.
    for (int pass = 0; pass < kMaxNoisePasses; ++pass) {
        const float oldSigma = Sigma;
        std::fill(support.begin(), support.end(), int16_t(0));
        markScale(cube, n, 0, Sigma, support.data());
        markScale(cube, n, 1, Sigma, support.data());
        int64_t count = 0;
        double S = 0, Q = 0;
        // A blank (NaN) or infinite pixel leaves non-finite coefficients around
        // it; they are no sample of the noise.
        for (size_t i = 0; i < n; ++i)
            if (support[i] == 0 && std::isfinite(w0[i])) {
                ++count;
                S += w0[i];
                Q += double(w0[i]) * w0[i];
            }
        // The sample variance needs two pixels outside the support.
        if (count < 2) throw KorError::standard(11, "IterateNoiseEstimate");
        // Clamped at 0 so that rounding cannot produce the square root of a negative number.
        const double variance = std::max(0.0, (Q - S * S / double(count)) / double(count - 1));
        Sigma = float(double(float(std::sqrt(variance))) / kScale0Divisor);
        // The progress climbs 1..10 and then cycles through 5..10.
        if (++counter > 10) counter = 5;
        status.step(float(counter));
        // The estimate stops below 0.1, or once the relative change is under 0.2%.
        if (Sigma < 0.1f) break;
        if (std::fabs(Sigma - oldSigma) / Sigma < 0.002f) break;
    }
}

// K takes the place of the fixed 3-sigma factor. Jmax is limited to 0..7 because the table has
// eight entries.
void MultiResolutionSupport(int16_t Jmax, const VBArray<float>& Image, VBArray<int16_t>& Support, float Sigma,
                            float K) {
    if (Jmax < 0 || Jmax > 7) throw KorError::standard(9, "MultiResolutionSupport");
    NoisePerScaleTable();
    VBArray<float> cube = CubeOf(Image, Jmax + 1);
    ForwardTransform(cube);
    Support.redim2(Image.lbound(1), Image.ubound(1), Image.lbound(2), Image.ubound(2));
    Support.fill(0);
    // Support values sum the bits: a pixel significant at scales 0 and 3 gets 9.
    for (int j = 0; j <= Jmax; ++j) markScale(cube, PlaneSize(Image), j, Sigma, Support.data(), K);
}

// Replaces Image with its support values as floats, after updating guesstimate with the noise
// estimate.
void MultiResolutionSupportImage(VBArray<float>& Image, int16_t Jmax, float& guesstimate) {
    if (Jmax < 0 || Jmax > 7) throw KorError::standard(9, "MultiResolutionSupportImage");
    IterateNoiseEstimate(Image, guesstimate);
    VBArray<int16_t> Support;
    MultiResolutionSupport(Jmax, Image, Support, guesstimate);
    std::transform(Support.vec().begin(), Support.vec().end(), Image.vec().begin(),
                   [](int16_t s) { return float(s); });
}

// The Jmax argument is not used; the result is the refined guesstimate.
float GaussianNoiseEstimate(const VBArray<float>& Image, int16_t, float& guesstimate) {
    IterateNoiseEstimate(Image, guesstimate);
    return guesstimate;
}

void SpatialFilter(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                   bool NoRings) {
    const int last = Jmax + 1;
    if (Jmax < 0 || inc.lbound() > 0 || Wc.lbound() > 0 || inc.ubound() < last + 1 || Wc.ubound() < last + 1)
        throw KorError::standard(9, "SpatialFilter");
    VBArray<float> cube = CubeOf(Image, last);
    ForwardTransform(cube);
    KOR::DoEvents();

    const int32_t x0 = Image.lbound(1), w = Image.ubound(1) - x0 + 1, h = Image.ubound(2) - Image.lbound(2) + 1;
    const size_t n = PlaneSize(Image);
    // The constant is applied only when its flag is set; it is added to the residual plane.
    const float constant = inc(last + 1) * Wc(last + 1);
    {
        BusyCursor hourglass;
        KOR::StatusSession status(QStringLiteral("Wavelet Spatial Filter..."), float(Image.ubound(1)),
                                  KOR::StatusSession::Button::Hidden, float(x0));
        // Bands of columns keep the progress by column while rows stay contiguous.
        const int32_t band = std::max<int32_t>(1, w / 64);
        for (int32_t a = 0; a < w; a += band) {
            const int32_t b = std::min(w, a + band);
            for (int k = 0; k <= last; ++k) {
                // Each plane is multiplied by its flag and its weight, so an excluded scale
                // becomes 0.
                const float s = inc(k), f = Wc(k);
                float* p = cube.data() + size_t(k) * n;
                for (int32_t y = 0; y < h; ++y) {
                    float* row = p + size_t(y) * size_t(w);
                    for (int32_t x = a; x < b; ++x) row[x] = s * row[x] * f;
                }
            }
            float* r = cube.data() + size_t(last) * n;
            for (int32_t y = 0; y < h; ++y) {
                float* row = r + size_t(y) * size_t(w);
                for (int32_t x = a; x < b; ++x) row[x] = row[x] + constant;
            }
            // Progress is reported in image column coordinates counted from x0, ending at
            // ubound(1).
            status.step(float(x0 + b - 1));
        }
    }
    InverseTransform(cube);

    const float* filtered = cube.data() + size_t(last) * n;
    float* out = Image.data();
    // With NoRings the output keeps, at each pixel, the brighter of the filtered and the original
    // value, so it never falls below the input.
    if (NoRings) {
        for (size_t i = 0; i < n; ++i)
            if (filtered[i] > out[i]) out[i] = filtered[i];
    } else {
        std::memcpy(out, filtered, n * sizeof(float));
    }
}

}  // namespace Wavelets
