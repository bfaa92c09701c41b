// Deconvolution: the iterative Van Cittert and Richardson-Lucy engines that
// the image document's Deconvolution_ members run on their own plane.
#pragma once
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace Deconvolution {

enum class Method { VanCittert, FastRichardsonLucy, SlowRichardsonLucy };

// The point-spread function of a run: a Gaussian of Sigma across and
// Sigma x AspectRatio down, or, when Kernel is set, that kernel as given
// (not mirrored, divided by its sum).
struct PSF {
    float Sigma = 0;
    float AspectRatio = 1;
    VBArray<float>* Kernel = nullptr;
    // The plane blurred in place; a plane or kernel the library refuses
    // raises KorError 5 with the library's status text.
    void Blur(VBArray<float>& plane) const;
};

// Per-pixel correction weight: 0 at or below Black, NoiseReduction at or
// above White, in proportion between them.
void RelaxationMap(const VBArray<float>& Image, float Black, float White, float NoiseReduction, VBArray<float>& R);

// One run on the document of doc: MaxIter (kept within 1..256) iterations
// of the method on its plane (or on its high-frequency part when HFOnly),
// in the status window with a Stop button, the document's caption and plane
// shown after every iteration when ShowIter. Stop keeps the estimate from
// before the iteration it interrupted. A stored value beyond the Single
// range, or NaN, raises KorError 6; with RecoverFirstOverflow the first one
// instead ends the run normally with the estimate from before its
// iteration. A document closed while events ran ends the run with KorError
// 91 and nothing written. The status window closes on every way out.
void Run(const DocHandle& doc, Method method, const PSF& psf, int16_t MaxIter, float NoiseReduction, bool HFOnly,
         bool ShowIter, bool RecoverFirstOverflow = false);

}  // namespace Deconvolution
