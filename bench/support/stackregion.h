// The background region the normalising stacking benchmarks choose: 1000 x
// 1000 pixels in the middle of a 6000 x 4000 frame.
#pragma once
#include "autoprocess/roiregion.h"

inline void selectStackBackground() {
    KOR::ROISelected = true;
    KOR::ROIX1 = 2500, KOR::ROIY1 = 1500;
    KOR::ROIX2 = 3499, KOR::ROIY2 = 2499;
    KOR::ROIWidth = 1000, KOR::ROIHeight = 1000;
}
