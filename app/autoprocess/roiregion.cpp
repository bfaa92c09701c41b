#include "autoprocess/roiregion.h"

namespace KOR {

bool ROISelected = false;
int16_t ROIX1 = 0, ROIY1 = 0;
int16_t ROIWidth = 0, ROIHeight = 0;

}  // namespace KOR
