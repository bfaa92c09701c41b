// The kernels of the median and sigma-clip stacks and the normalisation that
// feeds them. The pipelines write each aligned frame to a temporary raw float
// file (MultiProc::TempFiles, ImageHeight rows of ImageWidth floats, no
// header); after the last frame a kernel combines them a band of rows at a
// time, so memory holds one band of every frame and the result. The kernels
// own the files: on every path they are deleted and TempFiles is empty.
#pragma once
#include <array>
#include <initializer_list>
#include <vector>

#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"
#include "tempfile/tempfile.h"

namespace MultiProc {

// The run's temporary files. Monochrome runs use colour 0; colour runs the
// colours 0 red, 1 green, 2 blue, each with the same number of frames. Frame
// j (1 .. Frames()) of a colour is the j-th file added to it; frame 1 is the
// master.
class RunTempFiles {
public:
    // A new, empty "kor…" file for the next frame of Colour; KorError 75
    // when the temporary folder refuses it.
    const TempFile& Add(int Colour = 0);
    const TempFile& operator()(int Colour, int Frame) const { return files_[size_t(Colour)][size_t(Frame - 1)]; }
    // n: the number of frames (of colour 0).
    int Frames() const { return int(files_[0].size()); }
    bool Empty() const { return files_[0].empty() && files_[1].empty() && files_[2].empty(); }
    const std::vector<TempFile>& Colour(int c) const { return files_[size_t(c)]; }
    // Deletes every file now.
    void Erase();

private:
    std::array<std::vector<TempFile>, 3> files_;
};

extern RunTempFiles TempFiles;
// Each frame's mean over the background region and its factor: (1 .. n) for
// monochrome runs, (0 .. 2, 1 .. n) for colour runs.
extern VBArray<float> RoiMeans, FrameFactors;

// The samples of Planes where Coverage (their size, moved with the frame by
// the alignment: 1 inside the frame, 0 where no sample of it lands) is 0
// become NaN, so that the kernels leave them out.
void MarkUncovered(const VBArray<float>& Coverage, std::initializer_list<VBArray<float>*> Planes);

// Image.FPDImage becomes the per-pixel median (the lower middle value for an
// even count) of the n frames of TempFiles, frame j multiplied by
// Factors(j) (1 .. n) first; the size comes from Image. A sample marked NaN
// (MarkUncovered) is left out of its pixel, and a pixel without any other is
// 0. True when it finished; after a failed read the plane keeps what it held.
bool TempFileMedian(CCDImageRecord& Image, const VBArray<float>& Factors);
// The same per colour into OutR, OutG and OutB with Factors(colour, j).
// After a failed read the planes are not a result.
bool TempFileMedianRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG, VBArray<float>& OutB,
                       const VBArray<float>& Factors);
// The sigma-clipped mean with multiplier K in place of the median.
bool TempFileSigmaClip(CCDImageRecord& Image, const VBArray<float>& Factors, float K);
bool TempFileSigmaClipRGB(const CCDImageRecord& Image, VBArray<float>& OutR, VBArray<float>& OutG,
                          VBArray<float>& OutB, const VBArray<float>& Factors, float K);

// The mean of Plane's pixels inside the background region (KOR::ROIX1 ..
// ROIX1 + ROIWidth - 1, ROIY1 .. ROIY1 + ROIHeight - 1), those outside the
// plane left out. KorError 6 when the region covers none of it.
float RoiMean(const VBArray<float>& Plane);

// Factors(i) = the mean of all RoiMeans / RoiMeans(i), so every frame comes
// to the common level. A frame whose mean is not above 0, or a run whose
// mean is not above 0, keeps factor 1: dividing by such a level would turn
// the frame upside down. Factors is dimensioned like RoiMeans here.
void NormFactors(const VBArray<float>& RoiMeans, VBArray<float>& Factors);
// The same per colour over RoiMeans(colour, 1 .. n).
void NormFactorsRGB(const VBArray<float>& RoiMeans, VBArray<float>& Factors);

}  // namespace MultiProc
