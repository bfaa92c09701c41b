// ColorCalc: the colour calculator's arithmetic without its window: the
// extinction factor of a band at an altitude, the channel weights of a filter
// set from the fluxes of a G2V reference star, the radius limits of the
// photometer and the flux of a star through the star measurement kernel.
#pragma once
#include <array>
#include <cstdint>

class mdiDoc;

namespace ColorCalc {

// Filter indexes of every per-filter control and value.
enum Filter { Red = 0, Green, Blue, Cyan, Magenta, Yellow };
// The filter sets in the order of the list.
enum FilterSet { SetRGB = 0, SetCMY = 1, SetRGBCMY = 2 };

using Six = std::array<float, 6>;

// Airmass at an altitude in degrees: 1 / cos of the zenith distance.
double Airmass(double altitude);
// The share of the zenith flux of a band with coefficient k (magnitudes per
// airmass) that arrives through airmass X.
float ExtinctionFactor(float k, double X);

// True when the set uses the flux of that filter (checked for zero first).
bool NeedsFlux(int set, int filter);

// The six weights of a set from the six fluxes, the altitude and the red,
// green and blue coefficients. The caller has refused a zero flux the set
// needs. KorError 11 when no corrected red, green or blue flux is positive
// or, in "RGB + CMY", a pair sum of the raw fluxes is 0.
Six CalculateWeights(int set, const Six& flux, float altitude, float redExtinct, float greenExtinct,
                     float blueExtinct);

// Flux of the star at (x, y): aperture sum less the trimmed sky mean per
// pixel times the aperture's pixel count. False when the kernel refuses the
// star or its annulus.
bool MeasureFlux(mdiDoc& doc, float x, float y, int16_t insideRadius, int16_t outsideRadius, float& flux);

// Largest outer radius: half the smaller side of the image (integer halving),
// 12 without an image.
int16_t OutsideRadiusLimit(const mdiDoc* doc);

}  // namespace ColorCalc
