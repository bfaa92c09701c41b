// The interpolation rules of clsMosaicDemosaic: each fills the red, green and
// blue planes (of the mosaic's size, starting at 0) from the mosaic M where
// its rules reach, and leaves every other element 0. Sums are formed in double
// and stored in single precision.
#pragma once
#include "safearray/vbarray.h"

namespace MosaicInterpolation {

using Plane = VBArray<float>;

// Where the red sample of an RGB layout sits in its 2 x 2 cell.
struct RedSite {
    int x, y;
};

enum class Site { Red, Blue, GreenInRedRow, GreenInBlueRow };

inline Site SiteOf(RedSite red, int x, int y) {
    const bool redColumn = x % 2 == red.x, redRow = y % 2 == red.y;
    if (redColumn && redRow) return Site::Red;
    if (!redColumn && !redRow) return Site::Blue;
    return redRow ? Site::GreenInRedRow : Site::GreenInBlueRow;
}

// Averages of the neighbours over 1 <= x <= Xmax - 1, 1 <= y <= Ymax - 1.
void BiLinear(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B);
// The gradient-aware second pass over 2 <= x <= Xmax - 2, 2 <= y <= Ymax - 2:
// corrections from the mosaic alone added to the two unsampled components.
void GradientCorrections(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B);
// The cyan sites of the "CYGM" layout (x and y even, inside the border) only.
void CYGMBiLinear(const Plane& M, Plane& R, Plane& G, Plane& B);

// Red samples times Red, blue samples times Blu, in place, the border
// included; nothing when both are exactly 1. A product that overflows raises
// KorError 6.
void PreMultiply(Plane& M, RedSite red, float Red, float Blu);
// Edge-directed green over 2 <= x <= Xmax - 2, 2 <= y <= Ymax - 2, then red
// and blue from colour differences against it one pixel wider.
void AdaptiveColorPlane(const Plane& M, RedSite red, Plane& R, Plane& G, Plane& B);

}  // namespace MosaicInterpolation
