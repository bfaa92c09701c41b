// Butterworth: the gains of the four Butterworth mask shapes, as the mask
// generator's plot and its N x N mask compute them. The mask is centred on
// (N/2, N/2), where a Fourier document keeps zero frequency. The band shapes
// use |W r / w| (|i d / q| in the plot): the same for every even exponent,
// and for the odd ones a half order gives, gains stay within 0..1 and no
// power of -1 divides by zero.
#pragma once
#include <functional>

#include "safearray/vbarray.h"

namespace Butterworth {

enum Shape : int { LowPass = 1, HighPass = 2, BandPass = 3, BandStop = 4 };

// The shapes with a bandwidth.
inline bool IsBand(int shape) { return shape == BandPass || shape == BandStop; }

// The gain at squared distance r2 from the centre: radius R, bandwidth W,
// exponent e (twice the order); carried in double, stored as a Single.
float MaskGain(int shape, float r2, float R, float W, int e);

// The plot's gain at step i: b the radius in plot steps, c = b², d the
// bandwidth in plot steps.
double PlotGain(int shape, int i, double b, double c, double d, int e);

// Fills Mask (dimensioned 0..N-1 both ways here) column by column, blocks of
// columns spread over the cores; after each block poll(last column done) runs
// on the calling thread, and true from it stops the generation (false).
bool Generate(VBArray<float>& Mask, int N, int shape, float R, float W, int e, const std::function<bool(int)>& poll);

}  // namespace Butterworth
