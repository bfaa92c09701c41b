// BrightnessOps: the three point operations that make a new document from the
// current one (threshold, invert, min/max replacement); the ratio transform,
// which the document itself runs, is in document/ratiotransform.h.
#pragma once
#include <cstdint>

#include "document/ratiotransform.h"
#include "safearray/vbarray.h"

namespace BrightnessOps {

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
