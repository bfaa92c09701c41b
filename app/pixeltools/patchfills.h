// The fills of the in-place repair tools (patch tool, pixel pusher, fat star
// fixer) as plain functions on patch arrays: two-dimensional float arrays
// whose bounds are image coordinates (first index x), as mdiDoc::GetPatch and
// PutPatch move them. Every fill reads only the block as it was (Undo) and
// writes only the new block (New, sized like Undo), so the order of visiting
// never changes a value; Gaussian deviates are drawn in the order x outer,
// y inner, one for each pixel that receives noise.
#pragma once
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

class mdiDoc;

namespace PixelTools {

// Inclusive block bounds in image pixels.
struct PatchBox {
    int32_t X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
    bool operator==(const PatchBox&) const = default;
};

// A circle on whole pixels: centre (Xc, Yc), Radius never below 1.0.
struct PatchCircle {
    int32_t Xc = 0, Yc = 0;
    float Radius = 1.0f;
};

// A pixel that feeds the fourth-power interpolation, with its value before the edit.
struct BorderPixel {
    int32_t x = 0, y = 0;
    float v = 0;
};

// A float turned into a coordinate: nearest integer, a half to the even neighbour.
int32_t nearest(float v);

// ---- Shapes of a press (X1, Y1) and release (X2, Y2) ----
// The press point rounded, the drag length as radius (at least 1.0).
PatchCircle CircleFromCenter(float X1, float Y1, float X2, float Y2);
// nearest(Xc - r) .. nearest(Xc + r), likewise in y; not clipped.
PatchBox CircleBox(const PatchCircle& c);
// Centred on the press point, half sides the drag's extents; not clipped.
PatchBox RectangleFromCenter(float X1, float Y1, float X2, float Y2);
// Between the two points, whichever way the drag went; not clipped.
PatchBox RectangleFromCorner(float X1, float Y1, float X2, float Y2);
// The 3 x 3 block about the release point and, in Px, Py, the pixel under it; not clipped.
PatchBox SinglePixelBox(float XUp, float YUp, int32_t& Px, int32_t& Py);
// A trail's box widened by one column on each side when it is taller than
// wide (true: vertical), else, a square included, by one row; not clipped.
bool WidenForTrail(PatchBox& b);
// Each side limited to the image by itself (0 .. Xmax, 0 .. Ymax).
void ClipBox(PatchBox& b, int32_t Xmax, int32_t Ymax);
// A zero patch with the box's bounds.
VBArray<float> PatchOf(const PatchBox& b);
PatchBox BoxOf(const VBArray<float>& patch);

// ---- Patch tool ----
// Every pixel of the box becomes the mean of its border rows and columns,
// a border pixel counted once per visit (a one-row box counts it twice).
void SmoothRectangle(const VBArray<float>& Undo, VBArray<float>& New);
// The disc d^2 <= r^2 becomes the mean of its ring (r - 1)^2 < d^2 <= r^2;
// false, New untouched, when the ring holds no pixel.
bool SmoothCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c);
// The interior becomes the fourth-power weighted mean of the border; a box
// narrower or lower than 3 pixels has no interior and stays as it was.
void BlendedRectangle(const VBArray<float>& Undo, VBArray<float>& New);
// The inner disc d^2 <= (r - 1)^2 from its ring; false as for SmoothCircle.
bool BlendedCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c);
// The block between the two edges of the (already widened) box: the edge
// columns of a vertical trail, the edge rows of a horizontal one.
void BloomingTrail(const VBArray<float>& Undo, VBArray<float>& New, bool vertical);
// Noise x a deviate added to every pixel of New, or with a circle only to
// those within its radius; nothing when noise is 0 or below.
void AddPatchNoise(VBArray<float>& New, float noise, const PatchCircle* circle);

// ---- Pixel pusher: each replaced pixel gets PixelValue + NoiseRMS x a deviate ----
void PushSinglePixel(const VBArray<float>& Undo, VBArray<float>& New, int32_t Px, int32_t Py, float PixelValue,
                     float NoiseRMS);
void PushCircle(const VBArray<float>& Undo, VBArray<float>& New, const PatchCircle& c, float PixelValue,
                float NoiseRMS);
void PushRectangle(VBArray<float>& New, float PixelValue, float NoiseRMS);
// Column nearest(X), rows nearest(YMin) .. nearest(YMax), set to value exactly.
// False, nothing written, when the column or a row bound lies outside the
// image; a YMin above YMax writes nothing and is no error.
bool CreateColumn(mdiDoc& doc, float value, float X, float YMin, float YMax);

// ---- Fat star fixer ----
// Centre (nearest of x, y) and the square patch of SkyRadius about it,
// clipped to the image.
PatchBox StarPatch(float x, float y, float SkyRadius, int32_t Xmax, int32_t Ymax, int32_t& Xc, int32_t& Yc);
// The disc d^2 <= (R - 1)^2 refilled from the one-pixel ring at R, plus
// NoiseRMS x a deviate; the ring and the corners keep their values.
void FillDiscFromRing(const VBArray<float>& Undo, VBArray<float>& New, int32_t Xc, int32_t Yc, float SkyRadius,
                      float NoiseRMS);
void CopyUndoPatch(const VBArray<float>& Undo, VBArray<float>& New);
// Peak x exp(-d^2 / (2 sigma^2)) added over the whole patch, centred on (Xc, Yc).
void AddGaussianStar(VBArray<float>& New, int32_t Xc, int32_t Yc, float Peak, float Sigma);
// The peak of a star of the given net flux: the flux over the star's profile
// summed on the square patch of SkyRadius about (Xc, Yc) as if unclipped.
float PeakForFlux(double NetFlux, int32_t Xc, int32_t Yc, float SkyRadius, float Sigma);

// The fourth-power weighted mean at (x, y): sum w v / sum w with
// w = 1 / ((x - xb)^4 + (y - yb)^4), weights and products in single precision.
float FourthPowerMean(const std::vector<BorderPixel>& border, int32_t x, int32_t y);

}  // namespace PixelTools
