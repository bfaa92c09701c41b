// The region statistics window without a window: the block around the last
// release point, the disc or square (with its hole) gathered from it, the
// statistics of the sample and the data-log report.
#pragma once
#include <QString>
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"

namespace PixelTools {

// The (2R + 1)-pixel block centred on (PixelX, PixelY): each edge the nearest
// pixel, halves to even.
struct RegionBlock {
    int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    bool Inside(int32_t Xmax, int32_t Ymax) const { return X0 >= 0 && Y0 >= 0 && X1 <= Xmax && Y1 <= Ymax; }
};
RegionBlock RegionBlockAround(float PixelX, float PixelY, int32_t R);

// Appends the region's pixels of block ((2R + 1) square, first index x from
// 0) to sample, column by column, and returns their total (a single-precision
// running sum). The disc keeps the pixels with I <= d <= R, the square all
// but those with both |dx| < I and |dy| < I. A negative R raises KorError 9;
// a total beyond the float range KorError 6.
float GatherRegion(const VBArray<float>& block, int32_t R, int32_t I, bool square, VBArray<float>& sample);

struct RegionStats {
    int32_t n = 0;
    float Total = 0, Mean = 0, Variance = 0, StdDev = 0, Median = 0, MeanMedianHalf = 0, Min = 0, Max = 0;
};
// Sorts sample (never empty) with the library's sort and computes the
// statistics: the variance divided by n, the median the upper middle value,
// the mean of the median half over indices n \ 4 .. 3 (n \ 4).
RegionStats RegionStatistics(VBArray<float>& sample, float total);

// The window's result labels, top to bottom.
std::array<QString, 9> RegionLabels(const RegionStats& s);
QString CenterLabel(float PixelX, float PixelY);

// The report block of one command; the headings are the caller's.
QString RegionReportLines(const QString& OutText, const QString& InText, const RegionStats& s, float PixelX,
                          float PixelY);

}  // namespace PixelTools
