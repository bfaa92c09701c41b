// The rolling pin without a window: the region dragged on the image, kept
// inside its central 90 %, and the two passes that level the row (column)
// medians of a plane, optionally bridging the offsets across the region.
#pragma once
#include <QStringList>
#include <cstdint>

#include "safearray/vbarray.h"

namespace PixelTools {

// The indicated region as drawn (corners in image pixels) and as kept
// (ZoneX1 .. ZoneX2 by ZoneY1 .. ZoneY2, rounded), with the messages that its
// clamps gave, in order.
struct RollRegion {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    int32_t ZoneX1 = 0, ZoneX2 = 0, ZoneY1 = 0, ZoneY2 = 0;
    QStringList Messages;
};

// The region of a press (XDown, YDown) and release (XUp, YUp) on an image
// with largest indices Xmax, Ymax: corners ordered, then each near edge kept
// 5 % of the way in (only the near limit of each edge is tested).
RollRegion IndicatedRegion(float XDown, float YDown, float XUp, float YUp, int32_t Xmax, int32_t Ymax);

// Vertical pass: each row loses its offset, its median (the element at index
// nearest((m - 1) / 2) of its m finite pixels sorted, index nearest(Xmax / 2)
// for a row without blanks) less the sum of the row medians divided by the
// count of rows with a median less one (Ymax when every row has one); a row
// without a finite pixel keeps its pixels. With bridge, the offsets of rows Zone1 .. Zone2 (clipped
// to the plane) run in a straight line between those of the two end rows.
// A plane of one row is left as it is.
void FlattenVertical(VBArray<float>& work, bool bridge, int32_t Zone1, int32_t Zone2);
// Horizontal pass: the same with columns for rows (divisor Xmax).
void FlattenHorizontal(VBArray<float>& work, bool bridge, int32_t Zone1, int32_t Zone2);

}  // namespace PixelTools
