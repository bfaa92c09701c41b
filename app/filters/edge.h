// Module Edge: the morphological commands of Enhance > Morphological
// Operations. Dilation, erosion, opening, closing, skeletonization and
// pruning read the current document's float plane and show the result in a
// new document that is a full copy of the source; the contour commands turn
// it into bright contour lines on a zero background. The source is never
// changed. Every pass computes the pixels one inside each edge from a copy
// and leaves the outermost rows and columns as the pass defines them.
#pragma once
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace Edge {

// ---- Morphology ----

// One dilation of S: each inner pixel becomes the sum of its eight
// neighbours (the pixel itself left out) divided by the number of positive
// ones, or 0 when the sum is not positive; the outer frame is 0.
VBArray<float> Dilated(const VBArray<float>& S);
// One erosion of S: an inner pixel keeps its value unless a neighbour counts
// as zero, then it is 0; the outer frame is 0. Rounded: a neighbour within
// -0.5..0.5 counts (the "Erosion" command); otherwise only an exact 0.
VBArray<float> Eroded(const VBArray<float>& S, bool Rounded);

// Image is replaced by its dilation / its exact-zero erosion.
void DilateArray(VBArray<float>& Image);
void ErodeArray(VBArray<float>& Image);

// The four menu commands. Opening and closing ask for the repeat count
// (frmHowMany) and end without effect unless it is confirmed.
void ApplyDilation();
void ApplyErosion();
void ApplyOpening();
void ApplyClosing();

// ---- Skeleton and pruning ----

// Zhang-Suen thinning of S in place, neighbour bits taken against the
// centre value (a neighbour at least as bright counts); the number of
// iterations run, the last one deleting nothing.
int32_t ThinPlane(VBArray<float>& S);
// Count passes that keep a pixel only where at least two of its neighbours
// are positive; the outer frame becomes 0.
VBArray<float> PrunedPlane(const VBArray<float>& S, int32_t Count);

void Skeletonize();
void PruneSkeleton(int16_t& Count);

// ---- Contours ----

// Writes Value into R at every pixel of rows y0..y1 (1..Ymax) and columns
// 1..Xmax where S equals L or L lies strictly between S and its left, upper
// or upper-left neighbour.
void MarkContour(const VBArray<float>& S, VBArray<float>& R, float L, float Value, int32_t y0, int32_t y1);
// The same for rows 1..Ymax, spread over the cores.
void MarkContourPlane(const VBArray<float>& S, VBArray<float>& R, float L, float Value);
// The map's levels: line i of N at the first histogram bin whose running
// count reaches i / (N + 1) x P, as MinFPD + bin x Range / 100000; a line
// whose count is never reached keeps the level before it (0 for the first).
struct MapLine {
    float Level;
    float Value;  // i / N x 65535, halves to even
};
std::vector<MapLine> MapLines(const VBArray<int32_t>& H, float MinFPD, float MaxFPD, int32_t P, int32_t N);

// Both commands work on the current document and return true when they made
// a new document; false when cancelled in the status window (and, for the
// map, when the image holds one value only, after its message).
bool MakeContourLine(float& Level);
bool MakeContourMap(int32_t& NumLines);

}  // namespace Edge
