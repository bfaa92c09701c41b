// Dilation and erosion over the eight neighbours: the plane passes alone.
// The menu commands that run them are in morphologycommands.cpp.
#include <cmath>

#include "filters/edge.h"
#include "filters/edgeplane.h"

namespace Edge {

namespace {

// Each pixel in columns 1 to w-2 of the rows that OverInnerRows hands out keeps its value, unless
// any of its eight neighbours counts as zero by countsAsZero, in which case it becomes 0. Pixels
// outside those columns and rows are never written here.
template <typename Zero>
VBArray<float> erodedBy(const VBArray<float>& S, Zero countsAsZero) {
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    const float* s = S.data();
    float* r = R.data();
    const size_t w = S.count(1);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                float n[8];
                EdgePlane::Neighbours(s, w, i, n);
                bool zero = false;
                // All eight neighbours are tested with no early exit, so the loop does the same
                // work for every pixel.
                for (float v : n) zero |= countsAsZero(v);
                r[i] = zero ? 0.0f : s[i];
            }
    });
    return R;
}

}  // namespace

VBArray<float> Dilated(const VBArray<float>& S) {
    VBArray<float> R(0, S.ubound(1), 0, S.ubound(2));
    const float* s = S.data();
    float* r = R.data();
    const size_t w = S.count(1);
    EdgePlane::OverInnerRows(S, [&](size_t y0, size_t y1) {
        for (size_t y = y0; y < y1; ++y)
            for (size_t x = 1; x + 1 < w; ++x) {
                const size_t i = y * w + x;
                float n[8];
                EdgePlane::Neighbours(s, w, i, n);
                float sum = 0;
                int k = 0;
                for (float v : n) {
                    sum += v;
                    k += v > 0;
                }
                // Negative neighbours add to the sum but not to k, and a positive sum means at
                // least one neighbour is positive, so k is never 0 here. For example, neighbours
                // 4, 2 and six zeros give 6 / 2 = 3.
                r[i] = sum > 0 ? sum / float(k) : 0.0f;
            }
    });
    return R;
}

VBArray<float> Eroded(const VBArray<float>& S, bool Rounded) {
    // In the rounded test a neighbour such as 0.4 counts as zero. ErodeArray, used by opening and
    // closing, tests only for an exact 0.
    if (Rounded) return erodedBy(S, [](float v) { return std::nearbyint(v) == 0; });
    return erodedBy(S, [](float v) { return v == 0; });
}

void DilateArray(VBArray<float>& Image) { Image = Dilated(Image); }

void ErodeArray(VBArray<float>& Image) { Image = Eroded(Image, false); }

}  // namespace Edge
