// Wavelets: the à trous wavelet toolkit over kor32fp. A cube is a
// VBArray<float>(x, y, k) with the image's bounds and k = 0..Jmax+1: before
// the forward transform its last plane holds the image; afterwards planes
// 0..Jmax hold the scales (finest first) and the last plane the residual.
// The inverse adds every plane into the last one.
//
// Every procedure runs on the caller's thread and shows its progress in the
// status window. A failing library status raises KorError 5 with its text.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/parallelblocks.h"
#include "safearray/vbarray.h"

namespace Wavelets {

// The pixels of one plane spread over the cores: f(first, last) on pixel
// indices, ranges of 65536.
template <typename F>
void ForPixelRanges(size_t n, F f) {
    Multiscale::ForEachRange(n, 1 << 16, [&](size_t a, size_t b, size_t) { f(a, b); });
}

// Standard deviation of the coefficients of scale j (0..7) for unit Gaussian
// noise; filled by NoisePerScaleTable.
extern std::array<float, 8> NoisePerScale;

void NoisePerScaleTable();

// Pixels in one plane of Image (width x height).
size_t PlaneSize(const VBArray<float>& Image);
// A cube with planes 0..last and a copy of Image in its last plane.
VBArray<float> CubeOf(const VBArray<float>& Image, int last);

void ForwardTransform(VBArray<float>& Planes);
void InverseTransform(VBArray<float>& Planes);

// Iterated noise estimate of Image from scales 0 and 1; Sigma is the first
// guess on entry and the estimate on return. KorError 11 when fewer than two
// pixels lie outside the support (a guess of 0 or below on a noisy image).
// Stops after at most 100 passes with the last estimate.
void IterateNoiseEstimate(const VBArray<float>& Image, float& Sigma);

// Bit j of Support(x, y) is set where scale j (0..Jmax) is significant:
// |w| > K Sigma NoisePerScale(j), K 3 unless the caller chooses another.
// Support is redimensioned to the image's bounds. KorError 9 when Jmax lies
// outside 0..7, before anything changes.
void MultiResolutionSupport(int16_t Jmax, const VBArray<float>& Image, VBArray<int16_t>& Support, float Sigma,
                            float K = 3.0f);

// The noise estimate from guesstimate, then Image := its support over 0..Jmax.
void MultiResolutionSupportImage(VBArray<float>& Image, int16_t Jmax, float& guesstimate);

// The noise estimate from guesstimate (Jmax is not used: scales 0 and 1 only).
float GaussianNoiseEstimate(const VBArray<float>& Image, int16_t Jmax, float& guesstimate);

// Image := sum over k = 0..Jmax+1 of inc(k) Wc(k) plane k, plus
// inc(Jmax+2) Wc(Jmax+2). With NoRings a pixel only ever gets brighter.
// inc and Wc index 0..Jmax+2; KorError 9 when they are shorter.
void SpatialFilter(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                   bool NoRings);

// ---- The K-sigma noise filter (waveletnoisefilter.cpp) ----

// Image := its wavelet planes 0..Jmax hard-thresholded at K-sigma levels of
// their own noise, the residual scaled by Wc(Jmax+1) and raised by
// Wc(Jmax+2), rebuilt. Wc(0..Jmax) are the K values, inc(j) > 0 switches a
// scale's noise estimate on and multiplies its threshold. NoiseType -1 (and
// only -1) derives every threshold from the scale-0 noise (the ratio rule);
// any other value takes each scale's own noise (the per-scale rule).
// Enhance multiplies positive coefficients by enh(j); ZapDeltas keeps only
// stand-alone scale-0 coefficients and runs a 3 x 3 spike filter over the
// result; AddNoise adds Gaussian dither of half the image noise.
// KorError 9 when Jmax < 0 or an array is shorter than its range; a failing
// library status raises KorError 5 with its text.
void NoiseFilter(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                 const VBArray<float>& enh, int16_t NoiseType, int16_t ZapDeltas, int16_t Enhance, int16_t AddNoise);

// The step between noise samples along an axis whose last index is max:
// every tenth pixel, every (max \ 10)-th below 100, never less than 1.
int32_t SamplingStep(int32_t max);
// The 3-sigma-clipped standard deviation of a (Xmax+1) x (Ymax+1) plane over
// its sample grid; at most 16 passes. A pass with fewer than two samples or a
// sigma of 0 ends the clipping with the previous pass's sigma (0 for none).
float ClippedSigma(const float* plane, int32_t Xmax, int32_t Ymax);
// The thresholds h(0..Jmax) from each scale's clipped sigma (0 where inc <= 0)
// under the ratio or the per-scale rule; s receives the image noise.
std::vector<float> KSigmaThresholds(const std::vector<float>& sigma, int16_t Jmax, const VBArray<float>& inc,
                                    const VBArray<float>& Wc, int16_t NoiseType, float& s);
// Coefficients whose magnitude is below h become 0.
void HardThreshold(float* plane, size_t n, float h);
// Scale 0 keeps, off its outermost rows and columns, only the coefficients
// whose eight neighbours are all 0; snapshot receives the plane as it was.
void KeepIsolated(float* plane, float* snapshot, int32_t width, int32_t height);

}  // namespace Wavelets
