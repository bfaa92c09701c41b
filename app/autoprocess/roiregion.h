// The background region of interest: one rectangle of image pixels whose mean
// sets each frame's normalisation factor. None is selected at start-up.
#pragma once
#include <cstdint>

namespace KOR {

extern bool ROISelected;
extern int16_t ROIX1, ROIY1;          // left column, top row
extern int16_t ROIWidth, ROIHeight;

}  // namespace KOR
