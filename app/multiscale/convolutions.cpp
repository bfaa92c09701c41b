/*
 * Binds two exports of libkor32fp.so and wraps them: the Gaussian call throws KorError 5 on a
 * nonzero status, the kernel call returns success instead.
 */
#include "convolutions.h"

#include "binder/binder.h"
#include "document/procerror.h"

namespace {
binder::Export<int32_t(SAFEARRAY**, float, float)> fpConvolveWithGaussian{"libkor32fp.so",
                                                                          "fpConvolveWithGaussian"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpConvolveWithKernal{"libkor32fp.so", "fpConvolveWithKernal"};
}

namespace Convolutions {

void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio) {
    const int32_t status = fpConvolveWithGaussian(Image.ppsa(), Sigma, AspectRatio);
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "ConvolveWithGaussian");
}

bool ConvolveWithKernal(VBArray<float>& Image, VBArray<float>& Kernel, int32_t* Status) {
    const int32_t status = fpConvolveWithKernal(Image.ppsa(), Kernel.ppsa());
    // A null Status means the caller wants only the result.
    if (Status) *Status = status;
    return status == 0;
}

}  // namespace Convolutions
