// The colours of the tool's marks on images and of its preview graphs, red in
// the low byte as the drawing calls take them.
#pragma once
#include "base/plotbox.h"

namespace MMTColours {
constexpr int32_t kRed = PlotBox::RGB(255, 0, 0);
constexpr int32_t kGreen = PlotBox::RGB(0, 255, 0);
constexpr int32_t kYellow = PlotBox::RGB(255, 255, 0);
constexpr int32_t kCyan = PlotBox::RGB(0, 255, 255);
constexpr int32_t kMagenta = PlotBox::RGB(255, 0, 255);
}  // namespace MMTColours
