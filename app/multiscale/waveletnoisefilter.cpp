// Wavelets::NoiseFilter: the wavelet K-sigma noise filter and its steps.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "binder/binder.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "document/parallelblocks.h"
#include "base/mathops.h"
#include "base/statussession.h"
#include "ui/ui.h"
#include "wavelets.h"

namespace {

// Entry in libkor32fp.so resolved by name; a nonzero return is a failure status.
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**, float)> fpNoise{"libkor32fp.so", "fpNoise"};

const QString kCaption = QStringLiteral("Wavelet Median Noise Filter...");
// The first clip limit is large enough that the first pass samples every finite value; a NaN is
// never sampled, because its comparison is false.
constexpr float kStartLimit = 1.0E+32f;
constexpr int kMaxClipPasses = 16;

// Ratio rule: the noise of scale k for unit noise at scale 0 (k = 0 turns the
// scale-0 threshold into the image noise). Per-scale rule: the factor of k.
constexpr float kRatio[8] = {0.8002f, 0.2735f, 0.1201f, 0.0585f, 0.0291f, 0.0152f, 0.0081f, 0.0044f};
// Scales 0 and 1 keep their threshold, scale 2 takes 0.8 of it, and each later scale halves the
// factor.
constexpr float kFactor[8] = {1.0f, 1.0f, 0.8f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f};

// True for a one-dimensional array whose bounds span 0..last.
bool covers(const VBArray<float>& a, int last) { return a.dims() == 1 && a.lbound() <= 0 && a.ubound() >= last; }

}  // namespace

namespace Wavelets {

// max/10 clamped to 1..10: a max of 511 gives 10, 35 gives 3 and 5 gives 1.
int32_t SamplingStep(int32_t max) { return std::max<int32_t>(1, std::min<int32_t>(max / 10, 10)); }

// Iterated 3-sigma clipping over a grid sampled every u columns and v rows. It returns the last
// deviation found, or 0 when the first pass has fewer than two samples or a zero deviation.
float ClippedSigma(const float* plane, int32_t Xmax, int32_t Ymax) {
    const int32_t u = SamplingStep(Xmax), v = SamplingStep(Ymax);
    const size_t width = size_t(Xmax) + 1;
    float M = kStartLimit, last = 0;
    for (int pass = 1; pass <= kMaxClipPasses; ++pass) {
        float sum = 0;
        int32_t k = 0;
        for (int32_t x = 0; x <= Xmax; x += u)
            for (int32_t y = 0; y <= Ymax; y += v) {
                const float w = plane[size_t(y) * width + size_t(x)];
                if (std::fabs(w) < M) {
                    sum += w;
                    ++k;
                }
            }
        // Two samples are the least a deviation needs.
        if (k < 2) break;
        const float mean = sum / float(k);
        float Q = 0;
        for (int32_t x = 0; x <= Xmax; x += u)
            for (int32_t y = 0; y <= Ymax; y += v) {
                const float w = plane[size_t(y) * width + size_t(x)];
                if (std::fabs(w) < M) Q += (w - mean) * (w - mean);
            }
        // Sample deviation with k-1 in the denominator, computed in double.
        const float sigma = float(std::sqrt(double(Q) / double(k - 1)));
        // A deviation of 0 leaves no limit to clip at.
        if (!(sigma > 0) || !std::isfinite(sigma)) break;
        last = sigma;
        if (pass == kMaxClipPasses) break;
        // The loop stops when the new limit 3·sigma is within 0.1% of the old one; with M 30 and
        // sigma 10, r is 0.
        const float r = std::fabs(M - 3.0f * sigma) / M;
        if (r < 0.001f) break;
        M = 3.0f * sigma;
    }
    return last;
}

// The base threshold of each included scale is sigma_j·Wc(j)/3; excluded scales keep 0. s returns
// the image noise derived from scale 0.
std::vector<float> KSigmaThresholds(const std::vector<float>& sigma, int16_t Jmax, const VBArray<float>& inc,
                                    const VBArray<float>& Wc, int16_t NoiseType, float& s) {
    std::vector<float> h(size_t(Jmax) + 1, 0.0f);
    for (int j = 0; j <= Jmax; ++j)
        if (inc(j) > 0) h[size_t(j)] = float(double(sigma[size_t(j)]) * double(Wc(j)) / 3.0);
    // With sigma0 3 and Wc(0) 1, h[0] is 1 and s is 1/0.8002, about 1.25.
    s = float(double(h[0]) / double(kRatio[0]));
    // top is capped at 7 because both tables have eight entries.
    const int top = std::min<int>(Jmax, 7);
    // Ratio rule: h[0] becomes s, and every other scale's threshold derives from s alone.
    if (NoiseType == -1) {
        h[0] = s;
        for (int k = 1; k <= top; ++k) h[size_t(k)] = Wc(k) * s * kRatio[k] * inc(k);
    } else {
        // Per-scale rule: each base threshold is multiplied again by its weight, flag and factor.
        // With sigma 3 and weight 2 at scale 2, the base is 3·2/3 = 2, and 2·2·1·0.8 gives 3.2.
        for (int k = 0; k <= top; ++k) h[size_t(k)] = Wc(k) * h[size_t(k)] * inc(k) * kFactor[k];
    }
    return h;
}

// Zeroes coefficients whose magnitude is below h; an h of 0 keeps every coefficient.
void HardThreshold(float* plane, size_t n, float h) {
    ForPixelRanges(n, [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i)
            if (std::fabs(plane[i]) < h) plane[i] = 0;
    });
}

// Zeroes every interior pixel that has any nonzero neighbour among its eight in the snapshot, so
// only isolated values survive. The border rows and columns are left unchanged. Decisions read the
// snapshot, so zeroing one pixel does not affect its neighbours' decisions.
void KeepIsolated(float* plane, float* snapshot, int32_t width, int32_t height) {
    std::memcpy(snapshot, plane, size_t(width) * size_t(height) * sizeof(float));
    if (width < 3 || height < 3) return;
    // Ranges cover the height-2 interior rows and are shifted by one row.
    Multiscale::ForEachRange(size_t(height - 2), 64, [&](size_t a, size_t b, size_t) {
        for (size_t y = a + 1; y < b + 1; ++y) {
            const float* up = snapshot + (y - 1) * size_t(width);
            const float* mid = up + width;
            const float* down = mid + width;
            float* out = plane + y * size_t(width);
            for (int32_t x = 1; x < width - 1; ++x) {
                const float around = std::fabs(up[x - 1]) + std::fabs(up[x]) + std::fabs(up[x + 1]) +
                                     std::fabs(mid[x - 1]) + std::fabs(mid[x + 1]) + std::fabs(down[x - 1]) +
                                     std::fabs(down[x]) + std::fabs(down[x + 1]);
                if (around > 0) out[x] = 0;
            }
        }
    });
}

void NoiseFilter(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                 const VBArray<float>& enh, int16_t NoiseType, int16_t ZapDeltas, int16_t Enhance,
                 int16_t AddNoise) {
    const int last = Jmax + 1;
    // The bounds are validated before any work; otherwise KorError 9 is raised.
    if (Jmax < 0 || Image.dims() != 2 || !covers(inc, Jmax) || !covers(Wc, last + 1) ||
        (Enhance != 0 && !covers(enh, Jmax)))
        throw KorError::standard(9, "NoiseFilter");
    // Xmax and Ymax are the extents minus one, counted from the lower bounds.
    const int32_t Xmax = Image.ubound(1) - Image.lbound(1), Ymax = Image.ubound(2) - Image.lbound(2);
    const int32_t width = Xmax + 1, height = Ymax + 1;
    const size_t n = PlaneSize(Image);

    BusyCursor hourglass;
    std::optional<KOR::StatusSession> status;
    status.emplace(kCaption, 12.0f, KOR::StatusSession::Button::Hidden);
    status->setProgress(1);
    VBArray<float> cube = CubeOf(Image, last);
    auto plane = [&](int j) { return cube.data() + size_t(j) * n; };

    // The progress session is closed around each transform, which opens its own, and then reopened
    // at the next step.
    status.reset();
    ForwardTransform(cube);
    status.emplace(kCaption, 12.0f, KOR::StatusSession::Button::Hidden);
    status->setProgress(2);

    std::vector<float> sigma(size_t(Jmax) + 1, 0.0f);
    // The noise is estimated only for included scales. Excluded scales keep 0, which gives a
    // threshold of 0 that keeps all their coefficients.
    Multiscale::ForEachBlock(size_t(Jmax) + 1, [&](size_t j, size_t) {
        if (inc(int32_t(j)) > 0) sigma[j] = ClippedSigma(plane(int(j)), Xmax, Ymax);
    });
    status->setProgress(3);

    float s = 0;
    const std::vector<float> h = KSigmaThresholds(sigma, Jmax, inc, Wc, NoiseType, s);
    status->setProgress(4);

    for (int j = 0; j <= Jmax; ++j) HardThreshold(plane(j), n, h[size_t(j)]);
    status->setProgress(5);

    // The residual plane is scaled by Wc(last) and offset by Wc(last+1). No include flag is
    // applied here.
    const float factor = Wc(last), constant = Wc(last + 1);
    float* residual = plane(last);
    ForPixelRanges(n, [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i) residual[i] = factor * residual[i] + constant;
    });
    status->setProgress(6);

    // Enhancement multiplies only the positive coefficients of each scale.
    if (Enhance != 0) {
        for (int j = 0; j <= Jmax; ++j) {
            float* p = plane(j);
            const float e = enh(j);
            ForPixelRanges(n, [&](size_t a, size_t b) {
                for (size_t i = a; i < b; ++i)
                    if (p[i] > 0) p[i] = p[i] * e;
            });
        }
        status->setProgress(7);
    }

    // The image plane serves as the snapshot; the rebuild overwrites it.
    if (ZapDeltas != 0) {
        // Runs before the inverse transform, on the scale-0 coefficients.
        KeepIsolated(plane(0), Image.data(), width, height);
        status->setProgress(8);
    }

    status.reset();
    InverseTransform(cube);
    status.emplace(kCaption, 12.0f, KOR::StatusSession::Button::Hidden);
    status->setProgress(10);
    // After the inverse transform, the rebuilt image sits in plane last.
    std::memcpy(Image.data(), plane(last), n * sizeof(float));
    status->setProgress(11);

    if (ZapDeltas != 0) {
        VBArray<float> copy(Image);
        // Called only when deltas were zapped, with a copy of the rebuilt image and the image
        // itself.
        const int32_t rc = fpNoise(copy.ppsa(), Image.ppsa(), 1.0f);
        if (rc != 0) throw KorError(5, KOR::FPStatusText(rc).toStdString(), "NoiseFilter");
        status->setProgress(12);
    }

    // Dither in column order, one deviate per pixel, as the generator's
    // sequence is drawn.
    if (AddNoise != 0) {
        float* p = Image.data();
        for (int32_t x = 0; x < width; ++x)
            for (int32_t y = 0; y < height; ++y) {
                float& v = p[size_t(y) * size_t(width) + size_t(x)];
                // Each pixel gets a deviate scaled by half of s, the noise derived in
                // KSigmaThresholds.
                v = v + Math::GaussianDeviate() * s / 2.0f;
            }
    }
}

}  // namespace Wavelets
