// The Photometric Analysis window as the measuring runs reach it: declared
// apart from the window (mdistarprofile.h, which defines these) so that a run
// includes no window header.
#pragma once
#include <cstdint>

namespace StarProfileView {

// mdiStarProfile::StarImageAnalysis: centroids the star of document slot
// DocNum again (StarX and StarY become the refined position when that
// succeeds), draws the curve of growth and the radial profile in the window
// (loaded when it is not open) and brings it to the front. Always false.
bool StarImageAnalysis(int16_t DocNum, float& StarX, float& StarY, float Apert, float inner, float outer, float Gain,
                       float ReadoutNoise, float DarkCurrent, float IntegrationTime, float Zconstant);

}  // namespace StarProfileView
