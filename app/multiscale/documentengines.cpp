/*
 * Fills the shared DocEngines table so that the document's deconvolution and wavelet members reach
 * this folder's engines. The deconvolve entry converts the document-side method enum and builds a
 * PSF from its arguments before calling Deconvolution::Run.
 */
#include "multiscale/documentengines.h"

#include "document/docengines.h"
#include "document/dochandle.h"
#include "multiscale/deconvolution.h"
#include "multiscale/wavelets.h"

namespace Multiscale {

namespace {

// SlowRichardsonLucy, and any value outside the three named ones, maps to the slow Richardson-Lucy
// method.
Deconvolution::Method methodOf(DocEngines::DeconvolutionMethod method) {
    switch (method) {
    case DocEngines::DeconvolutionMethod::VanCittert: return Deconvolution::Method::VanCittert;
    case DocEngines::DeconvolutionMethod::FastRichardsonLucy: return Deconvolution::Method::FastRichardsonLucy;
    case DocEngines::DeconvolutionMethod::SlowRichardsonLucy: break;
    }
    return Deconvolution::Method::SlowRichardsonLucy;
}

}  // namespace

void InstallDocumentEngines() {
    DocEngines::Engines& e = DocEngines::engines();
    e.Deconvolve = [](const DocHandle& doc, DocEngines::DeconvolutionMethod method, float Sigma, float AspectRatio,
                      VBArray<float>* Kernel, int16_t MaxIter, float NoiseReduction, bool HFOnly, bool ShowIter,
                      bool RecoverFirstOverflow) {
        // The kernel pointer is passed through unchanged. A null pointer selects the Gaussian of
        // Sigma and AspectRatio.
        Deconvolution::Run(doc, methodOf(method), Deconvolution::PSF{Sigma, AspectRatio, Kernel}, MaxIter,
                           NoiseReduction, HFOnly, ShowIter, RecoverFirstOverflow);
    };
    // The wavelet entries are plain function assignments with no adapter.
    e.WaveletGaussianNoiseEstimate = Wavelets::GaussianNoiseEstimate;
    e.WaveletMultiResolutionSupportImage = Wavelets::MultiResolutionSupportImage;
    e.WaveletNoiseFilter = Wavelets::NoiseFilter;
    e.WaveletSpatialFilter = Wavelets::SpatialFilter;
}

}  // namespace Multiscale
