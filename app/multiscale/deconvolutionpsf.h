// The point-spread functions of the deconvolution tool: star patches cut
// from the image, centred and normalised; the pictures of the Gaussian and of
// the star kernel; and the engine run that Execute and the batch share.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

class mdiDoc;

namespace DeconvolutionPSF {

// Half-size and side of star patches and of the star kernel.
constexpr int HalfWidth = 7;
constexpr int Side = 2 * HalfWidth + 1;
// The largest sigma the Gaussian picture draws (a side of 801 pixels).
constexpr float LargestDrawnSigma = 100.0f;

// Moves a patch by (dX, dY) with bilinear resampling, so that a star at that
// offset from a whole pixel lands on it. The first row and column and the
// last two rows and columns keep their values.
void CenterStarInPatch(VBArray<float>& StarImage, float dX, float dY);
// Every element v becomes (v - sk) / Mx, kept within -0.05..1.
void NormalizeStarInPatch(VBArray<float>& StarImage, float Mx, float sk);

// The picture bytes value x 224 + 31, rounded with halves to even.
uint8_t PictureByte(float value);
// The Gaussian of Sigma on a side of 2c + 1 (c = 4 Sigma rounded); false,
// and View emptied, for a sigma that is not above 0 or above LargestDrawnSigma.
bool GaussianPicture(float Sigma, VBArray<uint8_t>& View);
// Kernel / Count on its own side (Count > 0).
void KernelPicture(const VBArray<float>& Kernel, int Count, VBArray<uint8_t>& View);
// The kernel turned by 180 degrees: (x, y) takes (14 - x, 14 - y).
VBArray<float> Flipped(const VBArray<float>& Kernel);
// A Side x Side plane of zeros, bounds 0..Side - 1.
VBArray<float> EmptyKernel();

// The process (0 "Van Cittert", 1 "Lucy-Richardson (Fast)", 2 "Lucy-Richardson
// (Slow)") and its arguments as the tool reads them.
struct RunSettings {
    int Process = 2;
    bool UseKernel = false;  // the star kernel instead of a Gaussian of PSFSigma
    int16_t MaxIter = 16;
    float PSFSigma = 1.6f;
    float NoiseReduction = 0.05f;
    bool HFOnly = true;
    bool ShowIter = true;
};
// Runs the chosen engine member of d (the kernel as given) and answers the
// process name of the HISTORY line: "van Cittert", "LR-Fast" or "LR-Slow".
QString RunEngine(mdiDoc& d, const RunSettings& s, VBArray<float>& Kernel);

}  // namespace DeconvolutionPSF
