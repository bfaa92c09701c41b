// The deconvolution members: each runs the deconvolution engine (installed
// by app/multiscale) on this document, which it holds by handle while events
// run.
#include "docengines.h"
#include "dochandle.h"
#include "mdidoc.h"

namespace {

using DocEngines::DeconvolutionMethod;

// Every member below funnels here. The engine gets a handle built from the document's slot tag,
// not a reference, and the same sigma, aspect, kernel and iteration settings. recoverFirstOverflow
// is false unless the caller asks for it.
void deconvolve(int16_t tag, DeconvolutionMethod method, float sigma, float aspectRatio, VBArray<float>* kernel,
                int16_t MaxIter, float NoiseReduction, bool HFOnly, bool ShowIter, bool recoverFirstOverflow = false) {
    // The name passed with the engine is the one require uses for the Deconvolve entry.
    const auto& run = DocEngines::require(DocEngines::engines().Deconvolve, "Deconvolve");
    run(DocHandle::ofSlot(tag), method, sigma, aspectRatio, kernel, MaxIter, NoiseReduction, HFOnly, ShowIter,
        recoverFirstOverflow);
}

}  // namespace

void mdiDoc::Deconvolution_VanCittert(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                      bool ShowIter) {
    // Gaussian variants pass the PSF sigma with the document's AspectRatio and no kernel.
    deconvolve(Tag, DeconvolutionMethod::VanCittert, PSFSigma, AspectRatio, nullptr, MaxIter, NoiseReduction, HFOnly,
               ShowIter);
}

void mdiDoc::Deconvolution_VanCittertKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                            bool HFOnly, bool ShowIter) {
    // Kernel variants pass sigma 0 and aspect 1, because the given kernel takes the place of the
    // Gaussian.
    deconvolve(Tag, DeconvolutionMethod::VanCittert, 0, 1, &PSFKernal, MaxIter, NoiseReduction, HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_FastRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                              bool ShowIter) {
    deconvolve(Tag, DeconvolutionMethod::FastRichardsonLucy, PSFSigma, AspectRatio, nullptr, MaxIter, NoiseReduction,
               HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_FastRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                    bool HFOnly, bool ShowIter) {
    // This is the only member that sets recoverFirstOverflow to true.
    deconvolve(Tag, DeconvolutionMethod::FastRichardsonLucy, 0, 1, &PSFKernal, MaxIter, NoiseReduction, HFOnly,
               ShowIter, true);
}

void mdiDoc::Deconvolution_SlowRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                              bool ShowIter) {
    deconvolve(Tag, DeconvolutionMethod::SlowRichardsonLucy, PSFSigma, AspectRatio, nullptr, MaxIter, NoiseReduction,
               HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_SlowRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                    bool HFOnly, bool ShowIter) {
    // This is the same call as the Van Cittert kernel variant, with the slow Richardson-Lucy
    // method in its place.
    deconvolve(Tag, DeconvolutionMethod::SlowRichardsonLucy, 0, 1, &PSFKernal, MaxIter, NoiseReduction, HFOnly,
               ShowIter);
}
