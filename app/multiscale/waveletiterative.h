// WaveletIterative: the wavelet iterative noise filter. Iteration after
// iteration it estimates the noise of the residual between the image and the
// solution so far, keeps the residual's coefficients that its
// multiresolution support marks significant, and adds their reconstruction
// to the solution, until the noise estimate settles (4 to 21 iterations).
// Every pass shows the residual in the document it works on.
#pragma once
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace WaveletIterative {

// The square-root pre-scaling keeps the sign: sign(v) sqrt|v| on the way in,
// sign(o) o^2 on the way out, so a dark-subtracted background stays below 0.
void SignedSquareRoot(VBArray<float>& plane);
void SignedSquare(VBArray<float>& plane);

// Planes 0..Jmax of the cube keep a coefficient only where Support has the
// scale's bit; the last plane becomes 0.
void KeepSupported(VBArray<float>& W, const VBArray<int16_t>& Support, int16_t Jmax);

// The iteration on made's working plane (a copy of the source), from the
// noise Noise, with the support's significance K sigma; the result replaces
// the plane. Returns the number of iterations. A noise estimate of 0 ends the
// iterations: nothing is left to remove. KorError 11 when the noise cannot be
// estimated; a failing library status raises KorError 5 with its text; a
// document closed during a yield raises KorError 91.
int16_t Run(const DocHandle& made, int16_t Jmax, float Noise, float K, bool SquareRoot);

}  // namespace WaveletIterative
