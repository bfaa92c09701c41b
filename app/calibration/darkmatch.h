// Automatic dark matching: the hot-pixel table of the master dark, and the
// subtraction of the bias-free master dark scaled by a factor measured on the
// image's own hot pixels.
#pragma once
#include <cstdint>
#include <vector>

#include "fileio/masterstore.h"
#include "safearray/vbarray.h"

namespace Calibration {

// The number of table entries for a dark whose largest indexes are X and Y:
// 20 x round(log10(X x Y)) + 60 (180 for a megapixel frame).
int32_t HotPixelTableSize(int32_t X, int32_t Y);

// The N brightest pixels of the dark's central region (both ends at a tenth
// of the largest index from the edges) whose left, right and lower
// neighbours lie in the frame, brightest first, ties in row-by-row order,
// each with its value as provisional amplitude. Only values above 0 are
// taken, so fewer than N entries may come back. The dark is read as 0-based,
// whatever its lower bounds.
std::vector<HotPixel> SelectHotPixels(const VBArray<float>& Dark, int32_t N);
// The entry's height above its local level (the finite ones of the pixels
// left and right of it in its own row and in the row below), at least 1.0.
// False, and the entry unchanged, when none of them is finite.
bool MeasureHotPixel(const VBArray<float>& Dark, HotPixel& Entry);

// Builds HotPixelTable and HotPixelCount from MasterDark, with the status
// window shown meanwhile (Cancel hidden); an entry with no finite neighbour
// is left out. Errors go to the caller.
void BuildHotPixelTable();

// Matches the bias-free master dark to the plane's hot pixels, removes the
// bias and subtracts the dark times the factor. A hot pixel that is blank, or
// has no finite neighbour, gives no ratio. Returns the factor (0.0001 .. 10);
// 1.0 when the plane was refused for its size; 0.0 when an error (a level
// sum past the 32-bit range) came before the factor was found.
float DarkMatchImage(VBArray<float>& Plane);

}  // namespace Calibration
