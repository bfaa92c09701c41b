// UMask: the profile-kernel blur and unsharp-mask engine. A separable kernel
// from one of six one-dimensional profiles blurs the plane (renormalised at
// the edges) and the blur is mixed with the input: contrast 0 gives the blur,
// 1 the input, above 1 an unsharp mask. The blur and unsharp-mask tools share
// CurrentMaskType and Params; the other callers pass their own values.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace UMask {

enum MaskType : int32_t {
    umBoxcar = 1,
    umParabolic = 2,
    umGaussian = 3,
    umTriangular = 4,
    umPowerLaw = 5,
    umCosine = 6,
};

// Shared by the unsharp-mask and blur tools: the mask type, and radius,
// contrast and threshold (-1 selects the plain step).
extern MaskType CurrentMaskType;
extern std::array<float, 3> Params;

// The profile names the blur and background-smoothing tools put into their
// status captions ("Applying <name> Blur"); those tools set them.
extern QString BlurUMType;
extern QString SmoothBackgroundUMType;

// One axis of the kernel: Weights[HalfWidth + i] is weight(i), i = -h..h, and
// Sum the single-precision sum from -h upwards.
struct Profile {
    std::vector<float> Weights;
    int32_t HalfWidth = 0;
    float Sum = 0;
};

// The kernel of an axis: Radius along x, Radius x Scale (the aspect ratio)
// along y. Offsets beyond Limit are never applied on a plane whose sides are
// at most Limit, so the half-width stops there. KorError 9 for a type
// outside 1..6.
Profile BuildProfile(int32_t Type, float Radius, float Scale, int32_t Limit);

// Blurs Image with the two kernels and mixes the result in place. Errors,
// raised before any pixel changes: 9 for a type outside 1..6, 5 for a radius
// or aspect ratio that is not a positive finite number, 11 for a divisor
// (a kernel sum over the weights applied) of 0. Shows the status window with
// its caption by the active tool while it runs.
void ApplyUnsharpMask(VBArray<float>& Image, float AspectRatio, int32_t Type, float Radius, float Contrast,
                      float Threshold);

// The two passes and the mix: OneMinusContrast is the caller's Single
// -(Contrast - 1). A Threshold of exactly -1 mixes every pixel; any other
// value replaces only pixels below it whose new value exceeds 1.2 times the
// old one.
void ConvolveProfiles(VBArray<float>& Image, const Profile& X, const Profile& Y, float Contrast,
                      float OneMinusContrast, float Threshold);

// The status caption for the active tool.
QString StatusCaption(int32_t activeTool);

}  // namespace UMask
