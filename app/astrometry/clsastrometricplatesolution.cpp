/*
 * Keeps a copy of an image plane and, on request, returns it multiplied by 10, appending one log
 * line per step.
 */
#include "astrometry/clsastrometricplatesolution.h"

#include <cmath>

#include "error/korerror.h"

void clsAstrometricPlateSolution::log(const char* line) { log_ += QString::fromLatin1(line) + QStringLiteral("\r\n"); }

void clsAstrometricPlateSolution::AcceptImage(const VBArray<float>& FPDarray) {
    kept_ = FPDarray;
    log("AcceptImage executed.");
}

void clsAstrometricPlateSolution::ReturnImage(VBArray<float>& FPDarray) {
    float* p = kept_.data();
    const size_t n = kept_.size();
    // The first pass only checks, so an overflow raises before any value is scaled. Infinities and
    // NaNs already present pass the test.
    for (size_t i = 0; i < n; ++i)
        if (std::isinf(p[i] * 10.0f) && std::isfinite(p[i])) throw KorError::standard(6, "ReturnImage");
    // kept_ itself is scaled, so a second call returns the original times 100.
    for (size_t i = 0; i < n; ++i) p[i] *= 10.0f;
    log("Multiply x10 executed.");
    FPDarray = kept_;
    log("ReturnImage executed.");
}
