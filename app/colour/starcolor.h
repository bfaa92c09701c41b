// StarColor: the star colour tool's edits without its window. A patch of a
// colour document's planes around a star is copied into new arrays with the
// star's colour drained towards its centroid over a disc of radius D: either
// only the saturation falls (Reduce) or the disc also takes the weighted mean
// hue of its pixels (Blend). Luminance never changes.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace StarColor {

// The patch around a star: the centroid rounded to whole pixels and the
// block of half-width H = aggressiveness × seek radius around it, cut at the
// image's edges (inclusive image coordinates).
struct Patch {
    int16_t StarCenterX = 0, StarCenterY = 0;
    int16_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
};
Patch PatchAround(float Xc, float Yc, float SeekRadius, float Aggressiveness, int16_t Xmax, int16_t Ymax);

// The limits of the boxes.
float LimitAggressiveness(float A);  // 0.4 .. 12
float LimitSeekRadius(float R);      // 2 .. 32; not a number gives 2
// One arrow step of the aggressiveness: ±1 from 3 up, else ±0.1, limited.
float StepAggressiveness(float A, bool up);

// One colour patch: luminance, saturation and hue over the same bounds.
struct Planes {
    VBArray<float> FPD, Sat, Hue;
};

// "Reduce Star Color": in the disc of radius D around (Xc, Yc) the
// saturation becomes old × r / D; everything else is copied.
void DesaturateStarImage(const Planes& oldPatch, Planes& newPatch, float Xc, float Yc, float D);

// The hue in degrees (0 to 360) of a mean chrominance U, V.
float CommonHue(float U, float V);

// "Blend Star Color": the disc's pixels take the hue of their mean
// chrominance, each weighted by 1 - r / D, and the saturation falls as in
// DesaturateStarImage. With no pixel in the disc the patch is copied as it is.
void BlendStarColor(const Planes& oldPatch, Planes& newPatch, float Xc, float Yc, float D);

}  // namespace StarColor
