// BrightnessOps: point operations on whole planes, and the three that make a
// new document from the current one (threshold, invert, min/max replacement).
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace BrightnessOps {

// Every element v becomes v / (v + A), in place. Where some v + A is 0 it
// raises error 11 (6 where v is 0 too) before any element changes.
void RatioTransform(VBArray<float>& Image, float A);
// RatioTransform's fault check alone: the same error, nothing changed.
void CheckRatioTransform(const VBArray<float>& Image, float A);

// Each makes a new document from the current one: a full copy of it whose
// pixel plane (the luminance of a colour image) holds the rule's result, with
// its caption and FITS HISTORY line, and shows it. They return the new slot.
// They trap nothing: no current document raises 9.
// 65535 where pv >= Threshold, else 0.
int16_t ThresholdImage(float Threshold);
// MaxFPD - pv, MaxFPD being the source's maximum statistic.
int16_t InvertImage();
// A value below Min becomes MinRep; then a value above Max becomes MaxRep
// (both comparisons strict, the second on the possibly replaced value).
int16_t ReplaceMinMax(float Min, float Max, float MinRep, float MaxRep);

}  // namespace BrightnessOps
