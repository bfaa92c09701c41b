// The image transforms of the deep-sky alignment and 2x resampling: kor32fp's
// generic shift, rotation and scale of a record's planes, followed by the
// pixel-geometry update (PixelWidth / ScaleX, PixelHeight / ScaleY,
// AspectRatio from the two). Each returns the library status and updates the
// geometry only on 0; a scale of 0 raises KorError 11 before anything
// changes. A point at centre + v lands at centre + shift + s R(-Angle) v.
#pragma once
#include <cstdint>

#include "binder/binder.h"
#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"

namespace MultiProc {

// kor32fp's generic transforms, bound by file name on first use.
namespace Calls {
using Plane = SAFEARRAY**;
inline const binder::Export<int32_t(Plane, float, float, float, float, float, float, float)> fpGenericTransformImage{
    "libkor32fp.so", "fpGenericTransformImage"};
inline const binder::Export<int32_t(Plane, Plane, Plane, float, float, float, float, float, float, float)>
    fpGenericTransformColorImage{"libkor32fp.so", "fpGenericTransformColorImage"};
inline const binder::Export<int32_t(Plane, Plane, Plane, float, float, float, float, float, float, float)>
    fpGenericTransformColorBytes{"libkor32fp.so", "fpGenericTransformColorBytes"};
}  // namespace Calls

// Image.FPDImage.
int32_t TransformImage(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY, float Angle,
                       float ScaleX, float ScaleY);
// Image.FPDImage and Coverage (of the same size) with identical geometry.
int32_t TransformImageCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float CenterX, float CenterY,
                               float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY);
// The three byte planes RedArray, GrnArray, BluArray.
int32_t TransformColorBytes(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY,
                            float Angle, float ScaleX, float ScaleY);
// The byte planes, then Coverage; a refusal of the byte planes leaves
// Coverage as it was.
int32_t TransformColorBytesCoverage(CCDImageRecord& Image, VBArray<float>& Coverage, float CenterX, float CenterY,
                                    float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY);

// The two halves every transform shares, for the camera-colour transforms.
void RefuseZeroScale(float ScaleX, float ScaleY);
void UpdatePixelGeometry(CCDImageRecord& Image, float ScaleX, float ScaleY);

// For a stage that moves the record's pixels other than by a whole-pixel
// shift (a turn, a mirroring, a change of scale): neither the program's plate
// solution (AstrometrySet) nor the world-coordinate cards among the other
// cards describe them any more, so both go.
void ForgetPlateSolutions(CCDImageRecord& Image);

}  // namespace MultiProc
