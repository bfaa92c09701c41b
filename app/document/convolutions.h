// Convolutions: whole-plane filters over kor32fp, the rank filter and the
// split of a plane into its low and high frequencies.
#pragma once
#include "safearray/vbarray.h"

namespace Convolutions {

// Gaussian blur in place, sigma across and sigma x AspectRatio down; a
// failing library status raises KorError 5 with its status text.
void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio);

// Image convolved in place with the whole of Kernel (not mirrored, centred
// at ((KW - 1) \ 2, (KH - 1) \ 2)), over the sources strictly inside the
// plane's outer frame, divided by the kernel's sum: kor32fp
// fpConvolveWithKernal. True when the library returned 0; its status in
// Status when asked for.
bool ConvolveWithKernal(VBArray<float>& Image, VBArray<float>& Kernel, int32_t* Status = nullptr);

// Every pixel at least r from each edge (r = Radius rounded, halves to even)
// becomes the k-th smallest of the N = (2r + 1)^2 values of its square
// window in the unchanged input, k = N x RankFraction rounded (halves to
// even) and kept within 1..N; NaN ranks above every number. Pixels nearer an
// edge keep their values. A Radius beyond the 16-bit range or a NaN
// RankFraction raises KorError 6, a negative radius KorError 9, before
// anything changes.
void RankFilter(VBArray<float>& Image, float Radius, float RankFraction);

// Image becomes its high-frequency part, the input less 0.9 x its smoothed
// plane (9 x 9 rank pick 27 of 81, then a Gaussian of sigma 4), never below
// 0: what would fall below 0 moves into the low part. LowFrequency becomes
// the smoothed plane plus those amounts, with Image's bounds, so that
// Image + LowFrequency = input + 0.1 x smoothed plane. Always true.
bool SplitLowFrequencies(VBArray<float>& Image, VBArray<float>& LowFrequency);

}  // namespace Convolutions
