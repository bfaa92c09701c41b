// The fixed stages every frame of a run goes through (calibration, noise
// filter and prescale; brightness scaling or histogram shaping; quarter
// turns and mirrorings) and the HISTORY lines that describe the run on the
// master. They work on the record and the variables they are given, so the
// pipelines, the master loader and the tests call them alike.
#pragma once
#include <cstdint>

#include "autoprocess/multiprocstate.h"
#include "fileio/ccdimage.h"

namespace MultiProc {

// The window's controls that the stages read themselves rather than through
// a variable (mdiMultiProc::StageControls fills it from the window).
struct StageControls {
    bool PreScaleBox = false;    // chkPreScale ticked
    bool SquareBox = false;      // chkSquare ticked
    int Align = 0;               // optAlign: 0 none, 1 one star, 2 two stars
    bool AutomaticStars = true;  // optStarSelect(0) "Automatic"
    int GammaSlider = 100;       // slrGamma, the histogram shaping's skew x 100
};

// The histogram shaping's peak skew for a slider value: value / 100 held to
// 0.2 .. 1.8.
float HistogramSkew(int slider);

// Calibration (when Calibrate), noise filter with Deviation (when
// NoiseFilter) and multiplication by scaler (when the Prescale box is
// ticked), on Image.FPDImage in place.
void PreprocessImage(CCDImageRecord& Image, const MultiProcVariables& v, const StageControls& c);
// The enhancement of the Enhancement tab on Image.FPDImage: brightness
// scaling (PostProc 1, kind MScaleType) or histogram shaping (PostProc 2,
// shape MHistType) between the histogram levels at Param's low and high
// fractions; MinFPD and MaxFPD follow whenever statistics are taken.
// Logarithmic scaling (MScaleType 7) takes the statistics and changes no
// pixel.
void PostProcessImage(CCDImageRecord& Image, const MultiProcVariables& v, const StageControls& c);
// Whether PostProcessImage changes pixels with these settings.
bool EnhancementChangesPixels(const MultiProcVariables& v);
// Whether RotateFlipImage changes anything with these settings.
bool TurnsImage(const MultiProcVariables& v);
// Rot90CW, Rot90CCW, Rot180, Flip, Flop in that order on every plane of the
// record (hue and saturation too for itColor). A quarter turn exchanges the
// sizes and pixel sizes; any option clears AstrometrySet and leaves the
// world-coordinate cards out (ForgetPlateSolutions). A quarter turn that
// would leave a pixel height of 0 raises KorError 11 before anything changes.
void RotateFlipImage(CCDImageRecord& Image, const MultiProcVariables& v);
// Appends the run's processing lines to the master's HISTORY (numbers with
// "."): the tool line, the source images (replacing the "Original image"
// lines unless each frame is saved by itself), calibration, noise filter,
// prescale, 2x resample, the alignment line and the enhancement line. A
// master closed meanwhile raises its handle's error 91.
void AddProcessHistory(const MultiProcVariables& v, const StageControls& c);
// One HISTORY line per geometric option, in the order square pixels, the
// three rotations, mirror about X, mirror about Y.
void AddGeometryHistory(const MultiProcVariables& v, const StageControls& c);

}  // namespace MultiProc
