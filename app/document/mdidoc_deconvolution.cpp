// The deconvolution members: each runs its engine of app/multiscale on this
// document, which it holds by handle while events run.
#include "document/dochandle.h"
#include "mdidoc.h"
#include "multiscale/deconvolution.h"

namespace {
using Deconvolution::Method;
using Deconvolution::PSF;
}  // namespace

void mdiDoc::Deconvolution_VanCittert(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                      bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::VanCittert, PSF{PSFSigma, AspectRatio, nullptr}, MaxIter,
                       NoiseReduction, HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_VanCittertKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                            bool HFOnly, bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::VanCittert, PSF{0, 1, &PSFKernal}, MaxIter, NoiseReduction,
                       HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_FastRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                              bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::FastRichardsonLucy, PSF{PSFSigma, AspectRatio, nullptr},
                       MaxIter, NoiseReduction, HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_FastRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                    bool HFOnly, bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::FastRichardsonLucy, PSF{0, 1, &PSFKernal}, MaxIter,
                       NoiseReduction, HFOnly, ShowIter, true);
}

void mdiDoc::Deconvolution_SlowRichardsonLucy(int16_t MaxIter, float PSFSigma, float NoiseReduction, bool HFOnly,
                                              bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::SlowRichardsonLucy, PSF{PSFSigma, AspectRatio, nullptr},
                       MaxIter, NoiseReduction, HFOnly, ShowIter);
}

void mdiDoc::Deconvolution_SlowRichardsonLucyKernal(int16_t MaxIter, VBArray<float>& PSFKernal, float NoiseReduction,
                                                    bool HFOnly, bool ShowIter) {
    Deconvolution::Run(DocHandle::ofSlot(Tag), Method::SlowRichardsonLucy, PSF{0, 1, &PSFKernal}, MaxIter,
                       NoiseReduction, HFOnly, ShowIter);
}
