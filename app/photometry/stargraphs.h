// The two graphs of one star that the analysis window and the magnitude
// measurement tool's preview draw alike, each in a plot box it clears first:
// the radial profile (pixel value against distance, with the aperture and
// annulus radii marked) and the curve of growth (magnitude against aperture
// radius with its sigma bars, the axis centred on the chosen aperture).
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

class PlotBox;

namespace StarGraphs {

// Distances R and values P at 1..n (none when R is empty).
void Profile(PlotBox& p, float Aper, float inner, float outer, float SkyPV, float MaxPV, const VBArray<float>& R,
             const VBArray<float>& P);

// Radius, magnitude and sigma at first..n around the point Reference of
// aperture A; the grid marks radii 1..n. Nothing is drawn without a point
// at 1 or beyond.
void CurveOfGrowth(PlotBox& p, const VBArray<float>& R, const VBArray<float>& m, const VBArray<float>& S, float A,
                   int32_t first);

}  // namespace StarGraphs
