// The constant-sigma transform: CCD pixel values, whose noise grows with the
// signal, mapped to values whose noise is the same at every brightness (the
// generalised Anscombe transform), then scaled to a chosen bias and sigma.
#pragma once

#include "safearray/vbarray.h"

namespace BrightnessOps {

// Finds, without changing anything, the fault ConstantSigmaTransform would
// meet and throws it as KorError: 11 for Gain 0, 5 for a negative radicand
// (only a negative Gain gives one), 9 for a plane without two dimensions.
void CheckConstantSigmaTransform(const VBArray<float>& Image, float Offset, float Gain, float Noise);

// out = (2 / Gain) sqrt(Noise^2 + 3/8 Gain^2 + (max(pv, Offset) - Offset) Gain) Scale + Shift,
// in place. With Gain in ADU per electron and Noise in ADU the output sigma is
// Scale; with Gain in electrons per ADU and Noise in electrons it is Scale / Gain.
void ConstantSigmaTransform(VBArray<float>& Image, float Offset, float Gain, float Noise, float Shift, float Scale);

}  // namespace BrightnessOps
