// The choices of the auto-process window as tables: the process types and
// the frames each shows, the output file types, the histogram shapes and the
// six enhancement options with what each sets and shows.
#pragma once
#include <QStringList>
#include <cstdint>

namespace MultiProc {

QStringList ProcessTypeTexts();  // by ProcMode
QStringList FileTypeTexts();     // by FileType
QStringList HistogramShapeTexts();  // MHistType = index + 3

// Which of the frames below the tab control a process type shows.
struct ProcessFrames {
    bool median, sigmaClip, fileType;  // the Directory button goes with fileType
};
ProcessFrames FramesOfProcessType(int32_t procMode);

// The enhancement options (optScaling), by index.
enum EnhancementOption : int {
    enLinear = 0,
    enGamma = 1,
    enGammaLog = 2,
    enLogarithmic = 3,
    enNone = 4,
    enHistogram = 5,
};
// Row 2 of the enhancement: hidden, the "Log-mix" row, or the shape list.
enum class Row2 { Hidden, LogMix, Shape };
struct EnhancementSpec {
    int32_t postProc;
    int32_t scaleType;  // -1: MScaleType unchanged
    bool gamma, gammaLog, points;  // rows shown
    Row2 row2;
    bool brightness;  // the " Image Brightness " frame
};
const EnhancementSpec& Enhancement(int option);

}  // namespace MultiProc
