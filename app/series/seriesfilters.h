// The file filter of the slide show's and the image sorter's open dialogs:
// the camera formats one by one, the raster formats, and "All Supported
// Filetypes " (entry 19, the one both preselect).
#pragma once
#include <QString>

namespace Series {

// The sorter's "All Supported RGB Formats" names "*.rast" as well; the slide
// show's does not.
QString SlideFilter(bool RastInRgbEntry);
constexpr int AllSupportedFilterIndex = 19;

}  // namespace Series
