// Defect correction: the pixels the classified defect map marks are replaced
// by whole-number means of their neighbours, one rule per class code.
#pragma once
#include "safearray/vbarray.h"

namespace Calibration {

// Applies Calibration::DefectMap to one grey plane in place. Each mean takes
// only its finite terms (a blank neighbour is left out; a defect with no
// finite term keeps its value). A plane of another size is refused with a
// message; an error (a rule that would read outside a map one or two pixels
// wide or high, a sum beyond the 32-bit range) is reported under "KOR for
// Windows: DefectCorrectImage" and leaves the plane as it was. Neighbours are
// always read from the uncorrected plane.
void DefectCorrectImage(VBArray<float>& Plane);

// The size refusal's warning, titled "KOR for Windows".
void WarnDefectMapSize();

}  // namespace Calibration
