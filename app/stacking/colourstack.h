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

namespace MultiProc {

void AverageStackColor(bool& IsAverage);
void MedianStackColor(bool& SigmaClip);
void IndividualFilesColor();
void AverageStackDSLR(bool& IsAverage);
void MedianStackDSLR(bool& SigmaClip);
void IndividualFilesDSLR();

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
    enum class Mode { Stack, Median, Individual };
    enum class Outcome { Used, Rejected, Ended };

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

    // The master window's colour planes from the three planes.
    void CombineIntoMaster(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu);
    // The interpolation and white-balance lines on the master window, for a
    // run on mosaics (itBayer) only.
    void ConversionHistory(bool StackWording);

    const Mode mode;
    const int align;  // 0 none, 1 one star, 2 two stars

private:
    void announce(int i) const;
    void loadFailed(const QString& path);
    bool sizeDiffers();
    bool elongated();
    bool alignFrame(VBArray<float>* Coverage, bool FloatPlanes);
    void showCaption(int i);
};

}  // namespace MultiProc
