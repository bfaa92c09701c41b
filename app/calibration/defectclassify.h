// The classification of a defect image (every pixel exactly 0 is defective)
// into the class codes the defect correction reads.
#pragma once
#include "safearray/vbarray.h"

namespace Calibration {

// Replaces Map (indexed from 0) by its classified map: dcGood for every good
// pixel (any value but exactly 0, negative ones included) and for the four
// corners; a defect is dcSingle when its neighbourhood is all good, else
// dcColumn when only the pixels above or below it are defective, else dcRow
// when only the pixels left or right of it are, else dcCluster. Neighbours
// outside the plane count as good. A single column or row with a zero between
// its end pixels raises error 9 and leaves Map unchanged.
void ClassifyDefects(VBArray<float>& Map);

}  // namespace Calibration
