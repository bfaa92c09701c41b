// The photometric analysis of one star: its curve of growth (magnitude and
// sigma against aperture radius, 1 pixel out to the inner annulus radius in
// half pixels) and its radial profile out to the outer radius.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

class mdiDoc;

namespace StarAnalysis {

struct Analysis {
    // The curve of growth at indices 1..n (element 0 unused): radius,
    // magnitude and sigma; a radius whose photometry fails is left out.
    VBArray<float> R{0, 0}, M{0, 0}, S{0, 0};
    // The chosen aperture: ok when its photometry succeeded.
    bool ok = false;
    float StSum = 0, SkSum = 0, StarMax = 0, Sky = 0, Magnitude = 0;
    int32_t StPix = 0, SkPix = 0;
    // The radial profile at indices 1..m: distance and pixel value.
    VBArray<float> ProfileRad{0, 0}, ProfilePV{0, 0};
};

// Centroids once more (X and Y change only on success), then measures. The
// profile is taken only when the chosen aperture succeeded.
Analysis Analyse(mdiDoc& d, float& X, float& Y, float Apert, float inner, float outer, float Gain,
                 float ReadoutNoise, float DarkCurrent, float IntegrationTime, float Zconstant);

// The curve point of aperture A: nearest(2 A - 1), halves to even, kept
// within 1..n (a point beyond the curve's end is its last one).
int32_t ReferencePoint(float A, int32_t n);

}  // namespace StarAnalysis
