// The camera-raw record and its raw-value conversions.
#include "fileio/dslr.h"

namespace KOR {
// The one camera-raw record for the run, declared extern in dslr.h.
DSLR::DSLRDataRecord DSLRData;
}

namespace DSLR {

int16_t SingleToRawValue(float v) {
    // The negated test sends NaN as well as zero and negatives to 0.
    if (!(v > 0)) return 0;
    if (v >= 65535.0f) return int16_t(uint16_t(65535));
    // Through uint16_t the values above 32767 fit the 16-bit storage: 40000 is stored as -25536
    // and RawValueToSingle reads it back as 40000.
    return int16_t(uint16_t(v));
}

void RawImageToSingle(const VBArray<int16_t>& raw, VBArray<float>& plane) {
    if (raw.dims() != 2) return plane.erase();
    plane.redim2(raw.lbound(1), raw.ubound(1), raw.lbound(2), raw.ubound(2));
    const int16_t* src = raw.data();
    float* dst = plane.data();
    for (size_t i = 0, n = raw.size(); i < n; ++i) dst[i] = RawValueToSingle(src[i]);
}

void SingleToRawImage(const VBArray<float>& plane, VBArray<int16_t>& raw) {
    if (plane.dims() != 2) return raw.erase();
    raw.redim2(plane.lbound(1), plane.ubound(1), plane.lbound(2), plane.ubound(2));
    const float* src = plane.data();
    int16_t* dst = raw.data();
    for (size_t i = 0, n = plane.size(); i < n; ++i) dst[i] = SingleToRawValue(src[i]);
}

}  // namespace DSLR
