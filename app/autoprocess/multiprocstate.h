// The contract between the auto-process window, the per-frame stages and the
// stacking pipelines: the module state of MultiProc (the six numeric
// parameters of a run and the run's planes) and the window's public
// variables. Nothing here needs a widget, so the stages and pipelines can be
// tested on a MultiProcVariables of their own.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

class mdiDoc;

namespace MultiProc {

// The process types of the window's "Process Type" list, by list index.
enum ProcessMode : int32_t {
    pmAverageStack = 0,
    pmSumStack = 1,
    pmMedianStack = 2,
    pmSigmaClipStack = 3,
    pmIndividualFiles = 4,
};

// Indexes into Param.
enum ParamIndex : int {
    prmScaleFactor = 0,  // prescale factor
    prmDeviation = 1,    // noise-filter deviation
    prmEnhance = 2,      // gamma, gamma-log mix or log mix, whichever scaling is chosen
    prmHighPoint = 3,    // histogram fraction above which values show white
    prmLowPoint = 4,     // histogram fraction below which values show black
    prmElongation = 5,   // elongation limit of the tracking-error rejection
};

// The six numeric parameters of a run. They outlive the window; each opening
// sets them again.
extern std::array<float, 6> Param;

// The image kind of the series, set when the window loads the master.
extern int32_t SourceImageType;

// The running planes of a stack (grey sum and coverage, colour sums), filled
// by the pipelines; the window erases them when it unloads.
extern VBArray<float> StackSum, FrameCoverage, StackCoverage, StackSumRed, StackSumGreen, StackSumBlue;
// The selected files other than the master, in selection order: entry i of
// the run (1 .. Files) at list position i - 1, the last entry empty.
extern QStringList SlaveFiles;

// The running positions of the two alignment stars: where the aligners found
// them in the last frame, the starting point for the next.
extern float TrackStar1X, TrackStar1Y, TrackStar2X, TrackStar2Y;

// Erases the running planes and the slave list (the window's unload).
void EraseRunArrays();

// Which tool the save-folder dialog serves: 0 the auto-process window, 1 the
// planetary tool.
extern int32_t SaveDirTarget;

}  // namespace MultiProc

// The public variables of mdiMultiProc, with the values they hold before the
// window's opening sets them. Booleans are bool; Integer int16_t; Long
// int32_t; Single float.
struct MultiProcVariables {
    bool MultiStop = false;    // a stop of the running sequence was requested
    bool cmdGo = true;         // true: OK starts a run; false: a run is under way ("Stop")
    int16_t Files = 0;         // number of selected files
    QString SourceImages;      // "Original images: <first> - <last>"
    float Radius = 6;          // track radius in image pixels
    QString MasterFileName;    // the master frame's file name as loaded
    int16_t MasterDoc = 0;     // document slot of the master, 0 = none
    DocHandle MasterHandle;    // the master's document, checked before every use
    float Star1X = 0, Star1Y = 0, Star2X = 0, Star2Y = 0;  // alignment stars on the master
    int16_t FileType = 0;      // index in "Save Files as Type"
    int32_t MScaleType = 0;    // 0 none, 1 linear, 2 gamma, 3 gamma-log, 7 logarithmic
    int32_t MHistType = 0;     // histogram shape 3..9
    QString SaveDrive;         // folder of the individual files (there are no drives)
    QString SaveDir;           // output folder for individual files
    bool PromptOverWrite = true;
    int32_t ProcMode = MultiProc::pmAverageStack;
    int32_t PostProc = 0;      // 0 none, 1 brightness scaling, 2 histogram shaping
    int16_t MaxWidth = 0, MaxHeight = 0;  // largest sides among the selected files
    bool Calibrate = false;
    bool Resample2X = false;
    bool PreScale = false;     // mirrors the Prescale box; the stages read the box
    bool NoiseFilter = false;
    bool Rot90CW = false, Rot90CCW = false, Rot180 = false;
    bool Flip = false;         // mirror about the X axis ("Flip Vertical")
    bool Flop = false;         // mirror about the Y axis ("Flip Horizontal")
    bool SquarePixels = false;
    float Deviation = 0;       // copy of Param(1)
    float scaler = 0;          // copy of Param(0)
    float RoundnessLimit = 0;  // copy of Param(5), made when a run starts
    float ManStar1X = 0, ManStar1Y = 0, ManStar2X = 0, ManStar2Y = 0;  // manual picks on the frame shown
    bool MasterLoaded = false;
    bool FilesSelected = false;
    float k = 0;               // sigma multiplier of sigma-clip stacking
    bool Normalize = false;    // normalise the frames by the background region
    int16_t RectangleIndex = -1;  // overlay index of the background rectangle, -1 none
    DocHandle RectangleDoc;       // the master RectangleIndex was drawn on
    // The folder of the selected files. Their names (the master list, the
    // master's and the slaves' names) are kept bare and opened through
    // PathOfSelected, so a run never depends on the current folder.
    QString SelectionFolder;
    QString PathOfSelected(const QString& Name) const;
};

namespace MultiProc {
// The master document the window names (MasterHandle, else the slot
// MasterDoc); one that has gone raises KorError 91.
mdiDoc& MasterDocument(const MultiProcVariables& window);
}  // namespace MultiProc
