// The background region of interest: one rectangle of image pixels whose mean
// sets each frame's normalisation factor. None is selected at start-up. The
// auto-process window and the region dialog set it through the members
// below, which keep the bounds, width and height in step.
#pragma once
#include <cstdint>

class mdiDoc;

namespace KOR {

extern bool ROISelected;
extern int16_t ROIX1, ROIY1;          // left column, top row
extern int16_t ROIX2, ROIY2;          // right column, bottom row
extern int16_t ROIWidth, ROIHeight;

// Start-up: nothing selected, every bound, width and height 0.
void ClearRegion();

// The default region of an image with these largest indexes: the 100 x 100
// box about the centre (true: the caller draws it) when both are at least
// 100, else the whole image (false: nothing to draw). Selected either way.
bool SetDefaultRegion(int16_t Xmax, int16_t Ymax);
// The whole image, selected.
void SetWholeImageRegion(int16_t Xmax, int16_t Ymax);
// The 100 x 100 box about pixel (X, Y), cut at the image's edges; selected.
void SetRegionAroundPoint(int32_t X, int32_t Y, int16_t Xmax, int16_t Ymax);
// A dragged rectangle between two points in either order: each corner taken
// to the nearest pixel (halves to even) and cut at the image's edges. The
// selection is left as it was. Returns the region's pixel count.
int32_t SetRegionFromDrag(float X1, float Y1, float X2, float Y2, int16_t Xmax, int16_t Ymax);

// The region as a yellow rectangle along its outer pixel edges, owned by
// Tool; the overlay index.
int32_t DrawRegionRectangle(mdiDoc& Doc, int32_t Tool);

// The bounds, width and height, to put back after a cancelled drag.
struct RegionBounds {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Width = 0, Height = 0;
    static RegionBounds current();
    void restore() const;
};

}  // namespace KOR
