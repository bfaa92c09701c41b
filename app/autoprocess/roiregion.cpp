/*
 * Keeps the region of interest in global bounds that every setter writes through setBounds, so
 * width and height always follow from the inclusive corners. Every setter except SetRegionFromDrag
 * marks the region selected. RegionBounds takes a snapshot of the numbers and puts them back
 * without touching ROISelected.
 */
#include "autoprocess/roiregion.h"

#include <algorithm>
#include <cmath>

#include "document/mdidoc.h"

namespace KOR {

bool ROISelected = false;
int16_t ROIX1 = 0, ROIY1 = 0;
int16_t ROIX2 = 0, ROIY2 = 0;
int16_t ROIWidth = 0, ROIHeight = 0;

namespace {

constexpr int32_t kYellow = 65535;

void setBounds(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ROIX1 = int16_t(x1);
    ROIY1 = int16_t(y1);
    ROIX2 = int16_t(x2);
    ROIY2 = int16_t(y2);
    // Bounds are inclusive, so columns 0..99 give a width of 100.
    ROIWidth = int16_t(x2 - x1 + 1);
    ROIHeight = int16_t(y2 - y1 + 1);
}

}  // namespace

void ClearRegion() {
    ROISelected = false;
    ROIX1 = ROIY1 = ROIX2 = ROIY2 = 0;
    ROIWidth = ROIHeight = 0;
}

bool SetDefaultRegion(int16_t Xmax, int16_t Ymax) {
    // Below 100 on either axis the centred box would reach past index 0, so the whole image is
    // used instead.
    if (Xmax < 100 || Ymax < 100) {
        SetWholeImageRegion(Xmax, Ymax);
        return false;
    }
    const int32_t cx = Xmax / 2, cy = Ymax / 2;
    // Xmax 639 and Ymax 479 give centre (319, 239) and a box of columns 269..368 by rows 189..288.
    setBounds(cx - 50, cy - 50, cx + 49, cy + 49);
    ROISelected = true;
    return true;
}

void SetWholeImageRegion(int16_t Xmax, int16_t Ymax) {
    setBounds(0, 0, Xmax, Ymax);
    ROISelected = true;
}

void SetRegionAroundPoint(int32_t X, int32_t Y, int16_t Xmax, int16_t Ymax) {
    // Near an edge the box is cut, not shifted: X 10 gives columns 0..59.
    setBounds(std::max(X - 50, 0), std::max(Y - 50, 0), std::min<int32_t>(X + 49, Xmax),
              std::min<int32_t>(Y + 49, Ymax));
    ROISelected = true;
}

int32_t SetRegionFromDrag(float X1, float Y1, float X2, float Y2, int16_t Xmax, int16_t Ymax) {
    if (X1 > X2) std::swap(X1, X2);
    if (Y1 > Y2) std::swap(Y1, Y2);
    // Rounded as the program's integer conversion does: halves to even.
    const auto pixel = [](float v) { return int32_t(std::nearbyint(v)); };
    const int32_t x1 = std::max(pixel(X1), 0), y1 = std::max(pixel(Y1), 0);
    const int32_t x2 = std::min<int32_t>(pixel(X2), Xmax), y2 = std::min<int32_t>(pixel(Y2), Ymax);
    setBounds(x1, y1, x2, y2);
    // The count comes from the cut corners; for example, a drag from (2.5, 3.6) to (5.5, 4.4)
    // gives columns 2..6 and row 4, which is 5 pixels.
    return (x2 - x1 + 1) * (y2 - y1 + 1);
}

int32_t DrawRegionRectangle(mdiDoc& Doc, int32_t Tool) {
    // The half-pixel offsets put the outline on the outer edges of the corner pixels, not through
    // their centres.
    return Doc.Draw_Rectangle(float(ROIX1) - 0.5f, float(ROIY1) - 0.5f, float(ROIX2) + 0.5f, float(ROIY2) + 0.5f,
                              kYellow, Tool);
}

RegionBounds RegionBounds::current() { return {ROIX1, ROIY1, ROIX2, ROIY2, ROIWidth, ROIHeight}; }

void RegionBounds::restore() const {
    ROIX1 = X1;
    ROIY1 = Y1;
    ROIX2 = X2;
    ROIY2 = Y2;
    ROIWidth = Width;
    ROIHeight = Height;
}

}  // namespace KOR
