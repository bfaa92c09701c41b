// The Pixel Tool without its window: the region of a shape from the press and
// release points, the pixels inside it gathered into a sample, the sample's
// statistics, the location texts, the histogram of the sample and its
// readout, and the data-log block.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace PixelTools {

// The option index of each shape, as the settings store keeps it.
enum SampleShape : int16_t {
    shCircleFromCenter = 0,
    shRectangleFromCenter = 1,
    shAnnulus = 2,
    shHollowSquare = 3,
    shRectangleFromCorner = 4,
    shEntireImage = 5,
};

// The image window's mouse mode (rubber band) of a shape.
int32_t ShapeMouseMode(int16_t shape);

// Where the last sample lies. The box is inclusive and clipped to the image;
// the inner square of the hollow square is not. Whole-pixel fields are 32-bit
// so that no radius or drag can overflow them.
struct SampleRegion {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t InnerX1 = 0, InnerY1 = 0, InnerX2 = 0, InnerY2 = 0;
    int32_t Xc = 0, Yc = 0;
    float Radius = 0, InnerRadius = 0;
    float HalfWidth = 0, HalfHeight = 0;
};

// The region of shape from the press (XD, YD) and release (XU, YU) points on
// an image whose largest indices are Xmax, Ymax. A release on the press point
// acts as a drag of 2 pixels right and down. Outer and Inner are the preset
// radii of the annulus and the hollow square. The entire image keeps the
// centre that region held.
void ComputeRegion(int16_t shape, float XD, float YD, float XU, float YU, float Outer, float Inner, int32_t Xmax,
                   int32_t Ymax, SampleRegion& region);

// True when pixel (x, y) of the box belongs to the region of shape.
bool InRegion(int16_t shape, const SampleRegion& region, int32_t x, int32_t y);

// The values of the region's pixels, column by column (the entire image row
// by row), into sample from index 0, sized exactly; the count. plane is
// indexed by image coordinates and covers at least the region's box (the
// whole plane or a copy of the box). An empty region leaves an empty sample.
int64_t GatherSample(const VBArray<float>& plane, int16_t shape, const SampleRegion& region, VBArray<float>& sample);

struct SampleStats {
    float Min = 0, Mean = 0, Max = 0, Median = 0, MMHalf = 0, Variance = 0, StdDev = 0;
};
// The statistics of the finite ones among the n values of sample (sorted
// ascending in place when all are finite); a blank (NaN) or infinite pixel
// takes no place in them. One value is its own minimum, mean, maximum, median
// and median-half mean, with no spread; no value gives zeros, and values none
// of which is finite give NaN.
SampleStats ComputeStatistics(VBArray<float>& sample, int64_t n);

// The three location labels: centre, size, pixel count.
struct LocationTexts {
    QString XY, Size, NumPix;
};
LocationTexts DescribeLocation(int16_t shape, const SampleRegion& region, int64_t numPixels);

// ---- Histogram ----

// Per bin 0..n the number of sample values, then the bar height: log10 of
// the count, -0.3 for an empty bin. Top is the whole decade above the
// highest bar; Under and Over count the values outside the bins.
struct SampleHistogram {
    int32_t Bins = 0;  // n: the last bin index
    std::vector<float> Height;
    float Top = 0;
    int64_t Under = 0, Over = 0;
};

// The bin count above which a range is not drawn.
constexpr double MaxHistogramBins = 10000000;

// Bins the first n values between black (centre of bin 0) and white in steps
// of increment. False, h untouched, for a range that cannot be drawn: white
// not above black, an increment not above 0 (or not a number), or more than
// MaxHistogramBins bins.
bool BinSample(const float* values, int64_t n, float black, float white, float increment, SampleHistogram& h);

// The spacing of the vertical grid lines for n bins of width increment.
float GridStep(int32_t bins, float increment);

// The readout at pixel value X with the boxes' black end and increment: the
// bin (held to 0..Bins) and its count. False when the increment is not above
// 0 (or no histogram has been made), the readout then unchanged.
bool ReadoutBin(const SampleHistogram& h, float X, float black, float increment, int32_t& bin, int32_t& count);

// ---- Report ----

// The data-log block of the last sample for shape (the option selected when
// the report is asked for), every line ending in CR LF. With no pixel the
// heading and value lines are left out.
QString SampleReport(const QString& fileName, int16_t shape, const SampleRegion& region, int64_t numPixels,
                     const SampleStats& stats);

}  // namespace PixelTools
