// The calibration steps: the masters of the store applied to image planes in
// place. Calibrate (grey) and CalibrateColorImage (red, green, blue) are the
// calls the rest of the program makes; the single steps serve the Calibrate
// menu's commands as well. Each step reads the store at the moment of the
// call, reports its own failures and leaves the plane as far as it got.
#pragma once
#include <QString>
#include <cstdint>

#include "safearray/vbarray.h"

namespace Calibration {

// Dark (or bias) subtraction, flat fielding and defect correction as the
// step settings say. Returns the dark coefficient: the matched factor with
// automatic dark matching, 1.0 otherwise, and 0.0 when a ticked step has no
// master ("Calibration not initialized"; nothing is changed).
float Calibrate(VBArray<float>& Plane);

// Dark subtraction (each plane its own master dark plane, whatever the dark
// method) and flat fielding of a colour image. False when a ticked step has
// no master: the message was shown and nothing was changed.
bool CalibrateColorImage(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue);

// The colour planes minus the three master dark planes, and divided by the
// one master flat. Every plane gets its call, whatever the others answered;
// the result is the sum of the three library statuses (a plane the library
// refused keeps its values). Nothing is shown.
int32_t DarkSubtractColorPlanes(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue);
int32_t FlattenColorPlanes(VBArray<float>& Red, VBArray<float>& Green, VBArray<float>& Blue);

// Plane minus the master dark.
void DarkSubtractImage(VBArray<float>& Plane);
// Bias removed, then the bias-free master dark times DarkScaleConstant.
void ConstScaleDarkSubtractImage(VBArray<float>& Plane);
// The bias constant or the master bias, as BiasMode says.
void BiasSubtractImage(VBArray<float>& Plane);
// Plane divided by the master flat; a pixel whose flat value is 0 is kept.
void FlattenImage(VBArray<float>& Plane);

// Shared by the constant scaling and the dark matching: removes the bias
// from the plane and subtracts Factor times the bias-free master dark. A
// failing library call shows its status under "KOR for Windows: <procedure>"
// and the next call still runs. The caller has checked the sizes.
void SubtractScaledDark(VBArray<float>& Plane, float Factor, const char* procedure);

// A failing library status (not 0): "Error, Return Code = " + the status,
// directly followed by ProcedureText, under the program title.
void ShowReturnCode(int32_t status, const QString& procedureText);

// The size checks' warnings, titled "KOR for Windows".
void WarnDarkSize();
void WarnBiasSize();

// Makes the document's AutoCalibrate member run Calibrate (through
// DocEngines). Idempotent.
void InstallDocumentEngine();

}  // namespace Calibration
