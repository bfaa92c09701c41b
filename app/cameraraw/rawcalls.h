// The library calls the camera-raw conversions share (kor32fp and debayer,
// bound by file name on first use) and the white-balance steps that the
// document conversion and the batch conversion of the auto-process both make.
#pragma once
#include <cstdint>

#include "binder/binder.h"
#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"

namespace DSLR::Calls {

using Plane = SAFEARRAY**;
inline const binder::Export<int32_t(Plane, Plane, Plane, Plane, Plane, int32_t, Plane, int32_t, uint32_t, int32_t,
                                    Plane)>
    DeBayer{"libdebayer.so", "DeBayer"};
inline const binder::Export<int32_t(Plane, float, float)> fpClip{"libkor32fp.so", "fpClip"};
inline const binder::Export<int32_t(Plane, Plane)> fpDrkSub{"libkor32fp.so", "fpDrkSub"};
inline const binder::Export<int32_t(Plane, Plane)> fpDivArrays{"libkor32fp.so", "fpDivArrays"};
inline const binder::Export<int32_t(Plane, Plane)> fpAddArrays{"libkor32fp.so", "fpAddArrays"};
inline const binder::Export<int32_t(Plane, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};
inline const binder::Export<int32_t(Plane, float, float, float, float)> fpStretch{"libkor32fp.so", "fpStretch"};
inline const binder::Export<int32_t(Plane, float, float, float, Plane, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};

// Both dimensions' upper bounds agree (0-based planes of one size).
inline bool SameUpperBounds(const VBArray<float>& a, const VBArray<float>& b) {
    return a.dims() == 2 && b.dims() == 2 && a.ubound(1) == b.ubound(1) && a.ubound(2) == b.ubound(2);
}

// The Bayer settings' working limits: histogram fractions 0 .. 0.1 and
// 0.99 .. 1, the exponent 1 / gamma within 0.5 .. 2.5.
struct BalanceLimits {
    float lo, hi, exponent;
    static BalanceLimits fromSettings();
};

// Each of the record's red, green and blue planes stretched from its own low
// to its own high histogram point (border 10) onto 0 .. 65535.
void AutoStretchPlanes(CCDImageRecord& r, const BalanceLimits& l);
// Red, green and blue weighted by the Bayer settings' scales and summed into
// all three planes.
void MonochromeSum(CCDImageRecord& r);

}  // namespace DSLR::Calls
