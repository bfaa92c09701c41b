// The Calibrate menu's commands on the current image: the manual steps and
// Auto-Calibrate (each result in a new window, the source unchanged), the
// masters shown as image windows, and the Clear commands.
#pragma once

namespace Calibration {

// The command procedures: each acts on the current document and leaves its
// result in a new image window that becomes current. A refused command
// (missing master, other size) creates nothing. Errors are reported with
// module 0.
void AutoCalibrateActiveImage();
void AutoCalibrateActiveColorImage();
void SubtractDarkActiveImage();
void DarkSubtractColorImage();
void ApplyFlatActiveImage();
void FlattenColorImage();
void ApplyDefectMapActiveImage();

}  // namespace Calibration

namespace CalibrateMenu {

// "&Auto-Calibrate" and the toolbar button "calibrate", "Subtract Dark from
// Image" and "Apply Flat to Image": the worker by the current document's
// image type; camera-raw and Bayer documents are calibrated in place (DSLR),
// other types get a refusal.
void AutoCalibrate();
void mnuSubDark_Click();
void mnuDivFlat_Click();
void mnuApplyDefectMap_Click();

// A master as a new grey image window with its header texts.
void mnuCalDark2Image_Click();
void mnuCalFlat2Image_Click();
void mnuCalBias2Image_Click();
void mnuCalDefect2Image_Click();

// Clear > All, Dark, Flat, Bias, Defect Map: empty the masters and switch off
// the commands that used them.
void mnuCalClrAll_Click();
void mnuCalClrDark_Click();
void mnuCalClrFlat_Click();
void mnuCalClrBias_Click();
void mnuCalClrDefect_Click();

}  // namespace CalibrateMenu
