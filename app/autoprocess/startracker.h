// The star tracker of the deep-sky alignment: follows one star from frame to
// frame by the intensity-weighted centroid of its core inside a circular
// search window. It reads only the working plane of the record it is given.
#pragma once

#include <QString>

#include "base/numberformat.h"
#include "fileio/ccdimage.h"

namespace MultiProc {

// The centroid of the star within Radius pixels (along x; along y Radius x
// AspectRatio) of (X, Y) on Image.FPDImage. True moves X and Y onto it;
// false leaves them: the search box (with a two-pixel margin) would leave the
// image, nothing stands above 1.01 x the window's mean, no pixel above it has
// four or more bright neighbours, or an input or sum is out of range.
bool TrackStar(const CCDImageRecord& Image, float Radius, float& X, float& Y);

// A star position or shift as the data log writes it: "0.00".
inline QString TwoPlaces(float v) { return NumberFormat::Format(v, QStringLiteral("0.00")); }

}  // namespace MultiProc
