// The ratio transform v / (v + A): case 9 of the document's Compute, and the
// brightness tools' point operation of the same name.
#pragma once
#include "safearray/vbarray.h"

namespace BrightnessOps {

// Every element v becomes v / (v + A), in place. Where some v + A is 0 it
// raises error 11 (6 where v is 0 too) before any element changes.
void RatioTransform(VBArray<float>& Image, float A);
// RatioTransform's fault check alone: the same error, nothing changed.
void CheckRatioTransform(const VBArray<float>& Image, float A);

}  // namespace BrightnessOps
