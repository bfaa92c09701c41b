// Defect maps made from image windows: the menu commands that classify the
// current image as a defect image (the classification itself is in
// defectclassify.h) and take an image's plane as the store's defect map.
#pragma once
#include "calibration/defectclassify.h"

namespace CalibrateMenu {

// "&Classify Defects": the current document's plane classified in place;
// errors are reported with the main window's help context and leave it.
void mnuClassifyDefects_Click();
// "Copy &Image to Defect Map": the plane of a picked greyscale window becomes
// the defect map, unchecked, with the window's caption as its list entry.
void mnuImage2Defect_Click();

}  // namespace CalibrateMenu
