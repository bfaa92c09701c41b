#include "cameraraw/dslr.h"
#include "document/procerror.h"

namespace DSLR {

bool NormalizeBayerFlat(VBArray<float>&) { KOR::NotAvailable("DSLR.NormalizeBayerFlat"); }

}  // namespace DSLR
