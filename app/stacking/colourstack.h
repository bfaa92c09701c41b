// The automatic colour stacking pipelines: 8-bit colour frames (itColor, the
// raster files of the imaging kit) and camera colour frames (camera raw
// files, grey files read as a Bayer mosaic, colour FITS and 16-bit colour
// TIFF), each by average or sum, median / normalized median / sigma-clip, and
// individual files. They share the greyscale run frame (StackRun): the run's
// own record, the counts, the status, the size check and the rejections.
#pragma once
#include <QString>
#include <cstdint>

#include "stacking/stackrun.h"

namespace KOR {
class StatusSession;
}

namespace MultiProc {

void AverageStackColor(bool& IsAverage);
void MedianStackColor(bool& SigmaClip);
void IndividualFilesColor();
void AverageStackDSLR(bool& IsAverage);
void MedianStackDSLR(bool& SigmaClip);
void IndividualFilesDSLR();
// Manual tracking of the two kinds: the first pass shows slave 1 and returns;
// the window's manual OK (Skip false) and Skip (Skip true) carry the run on.
void ManTrackStartColor();
void ManTrackNextColor(bool& Skip);
void ManTrackStartDSLR();
void ManTrackNextDSLR(bool& Skip);

// Registers the pipelines above in the run dispatch under their names.
void RegisterColourPipelines();

// The HISTORY lines of a run on mosaics: the interpolation method
// (KOR::DeBayerMethod) and the white balance (KOR::WhiteBalance), in the
// wording of a stack (StackWording: average and sum) or of a converted frame
// (median modes and individual files). Empty for a value without a line.
QString InterpolationHistory(int32_t Method, bool StackWording);
QString WhiteBalanceHistory(int32_t Balance, bool StackWording);

// The colour run frame: one slave loaded, shown in the master window,
// checked for size, tested for elongation and aligned.
class ColourRun : public StackRun {
public:
    // Manual: a manual tracking run, whose camera frames interpolate with
    // their own description as individual files do.
    enum class Mode { Stack, Median, Individual, Manual };
    enum class Outcome { Used, Rejected, Ended };
    // Why a load ended the run.
    enum class Failure { None, Load, RawOpen, Interpolation, Unsupported };

    ColourRun(mdiMultiProc& window, Mode mode);

    // An 8-bit colour slave: its three byte planes, the tracking plane
    // R + G + B, the elongation test, then the channel planes RedImage,
    // GrnImage, BluImage aligned (calibrated first, as float planes, when
    // "Calibrate Image" is ticked). Coverage (1.0) moves with the frame when
    // given. Ended after a load failure ("Aborted").
    Outcome PrepareColour8(int i, VBArray<float>* Coverage);
    // A camera colour slave: loaded by its kind, interpolated or calibrated,
    // noise-filtered, its colour model (luminance the tracking plane) shown in
    // the master window; then marks, size check, elongation and alignment of
    // the colour planes. Ended after "Unsupported image type, quitting." (the
    // status kept), a load or an interpolation failure ("Aborted").
    Outcome PrepareCamera(int i, VBArray<float>* Coverage);

    // The loads alone: an 8-bit slave's byte planes and size, or a camera
    // slave loaded by kind, prepared and shown as its colour model in the
    // master window (its luminance the tracking plane). Progress, when given,
    // follows the load in the status window (2 interpolating, 3 building the
    // colour model, 4 displaying, 5 shown; FirstPass captions the display).
    // False / Ended after the failure's message and "Aborted" (Unsupported:
    // the status kept); failure says which.
    bool LoadColour8(int i);
    Outcome LoadCamera(int i, KOR::StatusSession* Progress = nullptr, bool FirstPass = false);
    // The channel planes RedImage, GrnImage, BluImage of an 8-bit frame's bytes.
    void ChannelPlanes();
    // The tracking plane of an 8-bit frame: R + G + B of its byte planes.
    void TrackingPlane();
    // The 8-bit frame aligned as the automatic runs align it (channel planes
    // calibrated first when "Calibrate Image" is ticked) and its channel
    // planes made. Judge false: a star not found leaves the frame unmoved and
    // is no rejection. False when judged and rejected.
    bool AlignColour8(VBArray<float>* Coverage, bool Judge);
    // The camera frame's colour planes aligned without a verdict.
    void AlignCameraAccepted(VBArray<float>* Coverage);
    // The frame as slave i's output file: the master window's colour image
    // with one block of process lines, saved under the slave's name.
    void SaveIndividual(int i, bool Camera);
    // The master window saved as the output file of Source (the master's own
    // or a slave's), with the prepared master's world-coordinate cards when
    // the run aligns.
    void SaveOutput(const QString& Source);
    // "[n]Slave File i: path" on the master window.
    void ShowCaption(int i);

    // The master window's colour planes from the three planes.
    void CombineIntoMaster(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu);
    // The interpolation and white-balance lines on the master window, for a
    // run on mosaics (itBayer) only.
    void ConversionHistory(bool StackWording);

    const Mode mode;
    const int align;  // 0 none, 1 one star, 2 two stars
    Failure failure = Failure::None;

private:
    void announce(int i) const;
    void loadFailed(const QString& path);
    bool sizeDiffers();
    bool elongated();
    bool alignFrame(VBArray<float>* Coverage, bool FloatPlanes, bool Judge = true);
};

}  // namespace MultiProc
