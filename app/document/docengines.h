// The tool subsystems' runs that some document members make on the
// document's own plane: deconvolution and the wavelet filters (multiscale)
// and the automatic calibration (calibration). Those subsystems sit above the
// document, so each installs its entries at start-up, where the main window
// fills in DocManagement::links(); a headless caller installs them itself.
// A member whose entry nobody installed raises std::logic_error.
#pragma once
#include <cstdint>
#include <functional>

#include "safearray/vbarray.h"

class DocHandle;

namespace DocEngines {

enum class DeconvolutionMethod { VanCittert, FastRichardsonLucy, SlowRichardsonLucy };

struct Engines {
    // One deconvolution run on the document of doc against a Gaussian of
    // Sigma across and Sigma x AspectRatio down, or, when Kernel is set,
    // that kernel.
    std::function<void(const DocHandle& doc, DeconvolutionMethod method, float Sigma, float AspectRatio,
                       VBArray<float>* Kernel, int16_t MaxIter, float NoiseReduction, bool HFOnly, bool ShowIter,
                       bool RecoverFirstOverflow)>
        Deconvolve;
    // The wavelet filters on a plane.
    std::function<float(const VBArray<float>& Image, int16_t Jmax, float& guesstimate)> WaveletGaussianNoiseEstimate;
    std::function<void(VBArray<float>& Image, int16_t Jmax, float& guesstimate)> WaveletMultiResolutionSupportImage;
    std::function<void(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                       const VBArray<float>& enh, int16_t NoiseType, int16_t ZapDeltas, int16_t Enhance,
                       int16_t AddNoise)>
        WaveletNoiseFilter;
    std::function<void(VBArray<float>& Image, int16_t Jmax, const VBArray<float>& inc, const VBArray<float>& Wc,
                       bool NoRings)>
        WaveletSpatialFilter;
    // The calibration steps on a grey plane; returns the dark coefficient.
    std::function<float(VBArray<float>& Plane)> Calibrate;
};

Engines& engines();

[[noreturn]] void missing(const char* name);

// The installed entry, or std::logic_error naming it.
template <typename F>
const F& require(const F& entry, const char* name) {
    if (!entry) missing(name);
    return entry;
}

}  // namespace DocEngines
