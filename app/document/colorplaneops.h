// ColorOps: the plane operations behind a colour document's members. A colour
// document keeps luminance (V = max(r, g, b)), saturation ((V - min) / V) and
// hue (degrees, red 0, green 120, blue 240) planes; these routines work on
// those planes in place. The U/V form puts U = S cos H in the hue plane and
// V = S sin H in the saturation plane.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace ColorOps {

// One pixel by the hexcone rule; a hue outside 0..360 (with some saturation)
// leaves the three results as they were.
void ConvertPixelToRGB(float Hue, float Sat, float Lum, float& Red, float& Green, float& Blue);
void ConvertArraysHStoUV(VBArray<float>& Hue, VBArray<float>& Sat);
void ConvertArraysUVtoHS(VBArray<float>& U, VBArray<float>& V);
// Factor above 1: s^(1/Factor); otherwise s x Factor.
void ColorSaturation(VBArray<float>& Sat, float Factor);
// Saturation 0 at and beyond the cuts, rolled off along a square root between
// each cut and its roll value, untouched between the roll values.
void ColorRolloff(VBArray<float>& Lum, VBArray<float>& Sat, float LoCut, float LoRoll, float HiRoll, float HiCut);
void RotateHue(VBArray<float>& Hue, float RotationInDegrees);
// Histogram equalisation of the hues over 0..360 by the histogram shaping
// engine; hues that are all equal (below 360) all become 360.
void HueEqualization(VBArray<float>& Hue);
// Each axis by its own factor: above 1 sign(u)|u|^(1/a), otherwise a x u.
void ColorUVBalance(VBArray<float>& U, VBArray<float>& V, float Uadjust, float Vadjust);
// Saturation shaped by luminance between BlackLevel and WhiteLevel (0 at and
// beyond them): highlight factor cos(d pi/2)^HighlightParameter, shadow factor
// (1 - sin((1 - d) pi/2))^ShadowParameter.
void ColorSaturationShaper(VBArray<float>& Lum, VBArray<float>& Sat, float BlackLevel, float WhiteLevel,
                           float HighlightParameter, float ShadowParameter);

}  // namespace ColorOps
