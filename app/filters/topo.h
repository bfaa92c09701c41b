// The rendering of Topographic Lighting: the current image as a relief whose
// height is the pixel value, lit by a sun at a chosen elevation and azimuth.
#pragma once
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace Topo {

// Illumination (0..65535) for every slope value -65535..65535; entry i sits
// at index i + TableOffset.
using Table = std::vector<int32_t>;
constexpr int TableOffset = 65535;

// The Lommel-Seeliger reflectance, viewer overhead, for a sun ElevOfSun
// degrees high over facets whose slope is i / Separation; slopes facing away
// at or beyond the sun's elevation lie in shadow (0).
void IlluminationTable(Table& Illum, float ElevOfSun, float Separation);
// The relief P lit from AzimOfSun degrees through Illum: each pixel's slope
// against its horizontal and vertical neighbours on the sun's side, clamped
// to -4095..4095, looked up in the table. The edge rows and columns repeat
// their neighbours; an azimuth above 360 leaves all 0.
VBArray<float> Render(const VBArray<float>& P, const Table& Illum, float AzimOfSun);

}  // namespace Topo
