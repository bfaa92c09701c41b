// The sky background fixer without a window: the Auto-Spot grid, which spot a
// click falls in, a spot's background level, the spots' offsets from their
// mean and the correction that spreads them over the whole plane.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "safearray/vbarray.h"

namespace PixelTools {

// Spot centres in image pixels, in list order.
struct SpotList {
    std::vector<float> X, Y;
    int32_t count() const { return int32_t(X.size()); }
    void append(float x, float y) {
        X.push_back(x);
        Y.push_back(y);
    }
    void removeAt(int32_t i) {
        X.erase(X.begin() + i);
        Y.erase(Y.begin() + i);
    }
    void clear() {
        X.clear();
        Y.clear();
    }
};

// The Auto-Spot grid of an image with largest indices Xmax, Ymax for spot
// radius r and Pixels/Spot P: margin m = nearest(1.5 r), nx columns stepped
// sx apart and ny rows stepped sy apart, spots column by column, each column
// from the top down. False (spots empty) when the image is narrower or lower
// than 2m + 1 or the grid would have a single column or row. KorError 6 when
// the count passes the 32-bit range.
bool AutoSpotGrid(int32_t Xmax, int32_t Ymax, float r, float P, SpotList& spots);

// The indices (from 0, ascending) of the spots that contain the point
// (X, Y): |dx| < r, |dy| < r and dx² + dy² < r², in single precision.
std::vector<int32_t> SpotsContaining(const SpotList& spots, float X, float Y, float r);

// The level of the spot at (X, Y) from its block of plane, nearest(X - r) ..
// nearest(X + r) across and likewise down: of the block's pixels on or
// outside the circle of radius r about (X, Y), the element at index m / 2 of
// the ascending order of the m finite ones (NaN when none is). False when the
// block does not lie inside the plane.
bool SpotLevel(const VBArray<float>& plane, float X, float Y, float r, float& level);

// The offset of every level from their mean: the levels are added in list
// order into a whole-number total, each sum rounded, and the mean rounded
// too. KorError 6 when a sum passes the 32-bit range.
std::vector<float> SpotOffsets(const std::vector<float>& levels);

// Result = source - 1.2 x the rounded weighted mean of the offsets, the
// weight of spot i at (x, y) being 1 / (|x - Xi|² + P + |y - Yi|²). Columns
// run over the cores; each pixel sums its spots in list order, so the result
// is that of one pass. After each group of columns, on the calling thread,
// columnDone(x) with the last column finished.
void CorrectSkyBackground(const VBArray<float>& source, VBArray<float>& result, const SpotList& spots,
                          const std::vector<float>& offsets, float P,
                          const std::function<void(int32_t)>& columnDone = {});

}  // namespace PixelTools
