// The brightness transfer kernel: an input window mapped onto 0..1, bent by
// one of the transfer functions, optionally inverted, and mapped onto an
// output window. Shared by the brightness tools, colour joining, planetary
// processing and the stacking post-processing.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace Photometry {

// Transfer-function codes; the others (7, 8, 11, ...) leave v as it is.
enum BrightnessScaling : int32_t {
    bsLinear = 1, bsGamma = 2, bsGammalog = 3, bsSquare = 4, bsSquareRoot = 5, bsCubeRoot = 6,
    bsSawtooth = 9, bsQuantize = 10, bsSigmoid = 12, bsNew2 = 13
};

// Finds, without changing anything, the fault ScaleBrightness would meet with
// these arguments and throws it as KorError: 5 for a square root or a
// fractional power of a negative value, 11 (6 for 0 / 0) for a division by
// zero while preparing P1 or dividing by it, 9 for a plane without two
// dimensions. Tools run it on the source plane before they make a document.
void CheckScaleBrightness(const VBArray<float>& Image, float InputMin, float InputMax, int32_t Scaling, bool Clip,
                          float P1);

// Rescales Image in place. P1 receives the parameter actually used (raised
// to its minimum, or normalised for Sigmoid and New 2); P2 is not used.
// Gamma, Gammalog and Sigmoid always clip. A fault throws before any pixel
// changes.
void ScaleBrightness(VBArray<float>& Image, float InputMin, float InputMax, float OutputMin, float OutputMax,
                     int32_t Scaling, bool Clip, bool Invert, float& P1, float P2);

}  // namespace Photometry
