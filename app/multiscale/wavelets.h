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
#include <cstdint>

#include "safearray/vbarray.h"

namespace Wavelets {

// Standard deviation of the coefficients of scale j (0..7) for unit Gaussian
// noise; filled by NoisePerScaleTable.
extern std::array<float, 8> NoisePerScale;

void NoisePerScaleTable();

void ForwardTransform(VBArray<float>& Planes);
void InverseTransform(VBArray<float>& Planes);

// Iterated noise estimate of Image from scales 0 and 1; Sigma is the first
// guess on entry and the estimate on return. KorError 11 when fewer than two
// pixels lie outside the support (a guess of 0 or below on a noisy image).
// Stops after at most 100 passes with the last estimate.
void IterateNoiseEstimate(const VBArray<float>& Image, float& Sigma);

// Bit j of Support(x, y) is set where scale j (0..Jmax) is significant:
// |w| > 3 Sigma NoisePerScale(j). Support is redimensioned to the image's
// bounds. KorError 9 when Jmax lies outside 0..7, before anything changes.
void MultiResolutionSupport(int16_t Jmax, const VBArray<float>& Image, VBArray<int16_t>& Support, float Sigma);

// The noise estimate from guesstimate, then Image := its support over 0..Jmax.
void MultiResolutionSupportImage(VBArray<float>& Image, int16_t Jmax, float& guesstimate);

// The noise estimate from guesstimate (Jmax is not used: scales 0 and 1 only).
float GaussianNoiseEstimate(const VBArray<float>& Image, int16_t Jmax, float& guesstimate);

// Image := sum over k = 0..Jmax+1 of inc(k) Wc(k) plane k, plus
// inc(Jmax+2) Wc(Jmax+2). With NoRings a pixel only ever gets brighter.
// inc and Wc index 0..Jmax+2; KorError 9 when they are shorter.
void SpatialFilter(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                   bool NoRings);

}  // namespace Wavelets
