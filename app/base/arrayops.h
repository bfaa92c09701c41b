// ArrayOps: small procedures on the program's arrays shared by the histogram
// displays, previews, the image document and the colour and photometry tools.
// Planes are VBArray(0..width-1, 0..height-1), x fastest. Indices computed
// from values round to nearest with halves to even. An index outside its
// array, a division by zero or an overflow raises KorError 9, 11 or 6.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace ArrayOps {

// The black and white levels of the plane (border 0.05) at the two fractions,
// by kor32fp's histogram statistics over 100001 bins.
void HistogramEndpoints(VBArray<float>& image, float& lo, float& hi, float loFraction, float hiFraction);
// Replaces the plane by its nearest-neighbour resampling to the new size.
void ResampleNearest(VBArray<float>& image, int newWidth, int newHeight);
// Out = every stepX-th column of every stepY-th row; Out has
// round(W / stepX) + 1 columns and round(H / stepY) + 1 rows, unsampled ones 0.
void DecimateSingle(const VBArray<float>& image, VBArray<float>& out, int stepX, int stepY);
void DecimateBytes(const VBArray<uint8_t>& image, VBArray<uint8_t>& out, int stepX, int stepY);
// Counts span valueLo .. valueHi over their indices; bins receive the window
// windowLo .. windowHi stretched over their index range.
void RebinHistogram(const VBArray<int32_t>& counts, VBArray<float>& bins, float valueLo, float valueHi,
                    float windowLo, float windowHi);
// Three-point running mean in place (two points at the ends).
void Smooth3(VBArray<float>& values);
// Smallest and largest value, from a sorted copy (kor32fp fpQSort).
float SortedMinimum(const VBArray<float>& values);
float SortedMaximum(const VBArray<float>& values);
// Sorts values in place (fpQSort) and gives its statistics: the median is the
// middle element for an odd count and the upper of the two middle ones for an
// even count; the quartile mean averages the central half; the variance
// divides by n - 1.
void SampleStatistics(VBArray<float>& values, float& min, float& mean, float& max, float& median,
                      float& quartileMean, float& variance, float& stdDev);
// The element at position k (from 0) of values sorted ascending by fpQSort.
// values is reordered. Where every ascending order of the values is the same
// one (no NaN, not both zeros), a selection gives that element without the
// sort; otherwise fpQSort itself sorts them. Safe to call on several threads.
float OrderStatistic(VBArray<float>& values, int32_t k);
// Blank (NaN) and infinite pixels take no place in an order: fpQSort cannot
// place a NaN, so one blank would leave the element at any index arbitrary.
// AllFinite tells whether a sample holds none; FiniteValues gives its finite
// values in their order, from values' lower bound (empty when none is).
bool AllFinite(const VBArray<float>& values);
VBArray<float> FiniteValues(const VBArray<float>& values);
// The median of the finite values of a sample: the element at index index(m)
// (from 0) of the m finite values sorted ascending, as OrderStatistic gives
// it; NaN when none is finite. Values without blanks give
// OrderStatistic(values, index(n)) bit for bit, and only they are reordered.
// Safe to call on several threads.
float FiniteOrderStatistic(VBArray<float>& values, int32_t (*index)(int32_t m));
// Adds the central part of the plane (border at most 0.2 of each side,
// written back) to counts, whose indices span lo .. hi; values outside go to
// the end bins.
void CentralHistogram(const VBArray<float>& image, VBArray<int32_t>& counts, float& border, float lo, float hi);
// cum(i) = share of the counts up to and including i.
void CumulativeHistogram(VBArray<float>& cum, const VBArray<int32_t>& counts);
// Out (re-created with its bounds) = the three channel histograms, each
// stretched from its lo(ch) .. hi(ch) (elements 1, 2, 3) over Out's range.
void CombineChannelHistograms(const VBArray<int32_t>& red, const VBArray<int32_t>& grn,
                              const VBArray<int32_t>& blu, const VBArray<float>& lo, const VBArray<float>& hi,
                              VBArray<int32_t>& out);

}  // namespace ArrayOps
