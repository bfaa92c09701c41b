#include "convolutions.h"

#include "binder/binder.h"
#include "document/procerror.h"

namespace {
binder::Export<int32_t(SAFEARRAY**, float, float)> fpConvolveWithGaussian{"libkor32fp.so",
                                                                          "fpConvolveWithGaussian"};
}

namespace Convolutions {

void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio) {
    const int32_t status = fpConvolveWithGaussian(Image.ppsa(), Sigma, AspectRatio);
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "ConvolveWithGaussian");
}

}  // namespace Convolutions
