// Prepares the staged pixels for an integer FITS file: maps them into the
// range of the chosen BITPIX by one of four modes and sets the BZERO and
// BSCALE the writer puts in the header. The planes keep physical values; the
// writer stores each as the nearest integer of (value - BZERO) / BSCALE.
#pragma once
#include <functional>

namespace FileIO {

enum FITSCoercion : int {
    fcClipMinMax = 0,       // "No coersion. Clip to Min/Max."
    fcStretchMinMax = 1,    // "Stretch between Min/Max."
    fcStretchBlackWhite = 2,  // "Stretch between Black/White."
    fcStretchUserRange = 3, // "Stretch from User Range"
};

// Runs on KOR::CCDImage after it is filled and its FITSSave fields are set,
// before WriteFITSMono or WriteFITSColor. For itColor it first builds the
// red, green and blue planes from luminance, saturation and hue.
void CoerceFITSData();

// The range of mode 3, set by the save window (or a batch saver) before the
// coercion runs.
struct FITSUserRange {
    float Min = 0, Max = 65535;
};
extern FITSUserRange FITSSaveUserRange;

// The black and white levels of mode 2: the levels the display panel's Black
// and White boxes show, installed with the main window
// (InstallCurrentDisplayLevels, app/document/fitslevels.h). A mode-2
// coercion without it raises std::logic_error naming it. Tests replace it.
extern std::function<void(float& black, float& white)> CurrentDisplayLevels;

}  // namespace FileIO
