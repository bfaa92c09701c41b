// The histogram shaping engine: remaps a plane so that its histogram takes a
// chosen target shape, by cumulative matching over 1,000,001 bins of the
// input window. Shared by the histogram shaping tool, hue equalisation and
// the stacking post-processing.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace BrightnessOps {

// Target shape codes.
enum HistogramShape : int32_t {
    hsEqualize = 2, hsGaussian = 3, hsExponential = 4, hsRayleigh = 5, hsSinewave = 6, hsCosine = 7,
    hsRooftop = 8, hsHyperbolic = 9, hsExponential2 = 10, hsTangent = 11
};

// Finds, without changing anything, the fault ShapeHistogram would meet and
// throws it as KorError: an empty input window is a division by zero (11, or
// 6 when the first pixel lies at InputMin), 9 a plane without two dimensions.
void CheckShapeHistogram(const VBArray<float>& Image, float InputMin, float InputMax);

// Remaps Image in place onto OutputMin..OutputMax. P2 is first limited to
// 0.2..1.8; P1, P2 and P3 receive the values the shape used. Clip and Invert
// are accepted and not used. A shape code outside 2..11 shows an advisory and
// leaves the plane unchanged.
void ShapeHistogram(VBArray<float>& Image, float InputMin, float InputMax, float OutputMin, float OutputMax,
                    int32_t Hist, bool Clip, bool Invert, float& P1, float& P2, float& P3);

}  // namespace BrightnessOps
