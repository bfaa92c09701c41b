// BrightnessOps: brightness transfer functions on whole planes.
#pragma once
#include "safearray/vbarray.h"

namespace BrightnessOps {

// Every element v becomes v / (v + A), in place. Where some v + A is 0 it
// raises error 11 (6 where v is 0 too) before any element changes.
void RatioTransform(VBArray<float>& Image, float A);

}  // namespace BrightnessOps
