// The gradient tool without a window: the four background models that add a
// correction surface to a pixel plane in place, the preview's size and place
// in its frame, and the value under the pointer on the preview.
//
// Every model first checks that it can run (a zero divisor raises KorError 11,
// a term beyond the 32-bit float range KorError 6) and only then writes, so a
// failing model leaves the plane as it was. Arithmetic is in 32-bit floats;
// the hot spot's sum and the rubber sheet's centre value are doubles.
#pragma once
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"

namespace PixelTools {

// The inputs of the models as the window reads them from its boxes.
struct GradientParameters {
    std::array<float, 4> Plane{};  // T, R, B, L
    float CenterSam = 50, CenterLin = 50, Radius = 33;  // per cent of Xmax (x, sigma) and Ymax (y)
    float HotSpot = 100;  // the amplitude
    float AspectRatio = 1;  // the current document's pixel width / height
    std::array<float, 12> Rubber{};  // the control points clockwise from the top-left corner
    float X0 = 0, Y0 = 0;  // origin shift in normalised coordinates
    std::array<float, 6> X{}, Y{};  // coefficients of u^1 .. u^6 and v^1 .. v^6
};

// The models. MaxPV is the image's maximum; no model reads it.
void CorrectPlaneGradient(VBArray<float>& ImageArray, const GradientParameters& p);
void CorrectHotSpot(VBArray<float>& ImageArray, float MaxPV, const GradientParameters& p);
void CorrectRubberSheet(VBArray<float>& ImageArray, float MaxPV, const GradientParameters& p);
void CorrectRadialPolynomial(VBArray<float>& ImageArray, float MaxPV, const GradientParameters& p);

// The rubber sheet's border thirds: 0.3333 and 0.6667 of (max - 1), nearest.
struct BorderThirds {
    int32_t x1, x2, y1, y2;
};
BorderThirds RubberSheetThirds(int32_t Xmax, int32_t Ymax);

// The preview of a W x H image in a frame of the given size (twips): its
// size in preview pixels and the picture's size and place in twips.
struct PreviewGeometry {
    int32_t Width, Height;  // preview pixels
    int32_t PictureWidth, PictureHeight, Left, Top;  // twips
};
PreviewGeometry PreviewLayout(int32_t W, int32_t H, float FrameWidth, float FrameHeight, float TwipsPerPixelX,
                              float TwipsPerPixelY);

// The value shown under the pointer at preview pixel (x, y): 0 on the two
// outer rows and columns, else the mean of the middle 13 of the 25 values
// around it (of m finite ones, the middle half m \ 4 .. 3 (m \ 4); NaN when
// none is finite).
float PreviewPixelValue(const VBArray<float>& Preview, float X, float Y);

}  // namespace PixelTools
