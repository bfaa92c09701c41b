// RankProc: neighbourhood operators over an elliptical neighbourhood, a circle
// in physical units: R pixels across, c = R x AspectRatio rows down. Each one
// computes into a new plane from the unchanged input and replaces the caller's
// plane only at the end, so a fault (KorError, raised in the loop order's
// first faulting pixel) or a refusal leaves it as it was. Rows run on all
// cores; results and faults do not depend on the thread count.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace RankProc {

// The offsets of the neighbourhood in list order: rows dy = -c..c from the
// top, in each row dx ascending. In an ellipse every row's offsets are one
// run -Half(dy)..Half(dy) (Half -1: the row is empty).
struct Neighbourhood {
    int32_t R = 1, c = 0;
    std::vector<int16_t> dx, dy;
    std::vector<int32_t> Half;  // index dy + c
    size_t n() const { return dx.size(); }
};

// Raises Radius below 1 to 1 (in the caller's variable); c = R x AspectRatio
// rounded halves to even; (dx, dy) belongs when dy^2 / A^2 + dx^2 <= R^2 in
// single precision. A radius or c beyond 181 overflows the 16-bit squares
// (KorError 6); an aspect ratio that is not a positive finite number raises 5.
Neighbourhood BuildOffsets(int16_t& Radius, float AspectRatio);

// Op 1 "min|max": each interior pixel becomes the nearer of its
// neighbourhood's minimum and maximum (a tie gives the minimum). Op 2
// "min|avg|max" also weighs the whole-number average (the Single sum rounded,
// integer-divided by n); ties prefer min, then avg. Pixels within R columns
// or c rows of an edge are 0.0. A rounded sum beyond 32 bits raises 6.
void ExtremeValue(VBArray<float>& Image, int16_t Op, int16_t& Radius, float AspectRatio);

// Each interior pixel v becomes v + mean / (sigma + 1) x (v - mean) x
// Contrast / 4 over its neighbourhood (population sigma); the border is 0.0.
// A result beyond the Single range from finite input raises 6.
void LocalAdaptiveSharpen(VBArray<float>& Image, int16_t& Radius, float Contrast, float AspectRatio);

// Proc 1 minimum, 2 maximum, 3 the j-th smallest (j = Fraction x n rounded,
// within 1..n), 4 the centre's rank (L + E \ 2) / n, 5 the mean of the
// i0-th to i1-th smallest (0.25 n and 0.75 n rounded); other Procs write
// nothing. NaN ranks above every number. Rows 0..c and Ymax-c..Ymax, then
// columns 0..R and Xmax-R..Xmax, become copies of the line just inside them.
// The status window shows StatusCaption with Cancel; a Cancel after a block of
// rows skips the rest, finishes the borders and returns false. An image below
// 2R + 2 columns or 2c + 2 rows raises 9, a NaN Fraction 6.
bool RankFilter(VBArray<float>& Image, int32_t Proc, int16_t& Radius, float Fraction, float AspectRatio,
                const QString& StatusCaption = QStringLiteral("Status"));

// Each pixel becomes (1 - Mix) v + Mix x MaxValue x sqrt(v / MaxValue x r),
// r its rank among the neighbours it accepts: the interior all of them, then
// the top, bottom, left and right strips only those off the outermost rows
// and columns. Cancel as for RankFilter. A division by zero (MaxValue 0, a
// border pixel with no neighbour) raises 11, or 6 for 0 / 0; a negative root
// argument 5; an image below 2R + 1 columns or 2c + 1 rows 9.
bool MultiplicativeRank(VBArray<float>& Image, int16_t& Radius, float Mix, float AspectRatio, float MaxValue);

}  // namespace RankProc
