// Convolutions: whole-plane filters over kor32fp.
#pragma once
#include "safearray/vbarray.h"

namespace Convolutions {

// Gaussian blur in place, sigma across and sigma x AspectRatio down; a
// failing library status raises KorError 5 with its status text.
void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio);

}  // namespace Convolutions
