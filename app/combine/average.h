// Average combining: the pixel-by-pixel mean of equally sized frames, built
// as a single-precision running sum, one frame at a time, and scaled once by
// the single-precision 1/N. Frames are averaged as the loaders deliver them:
// nothing is calibrated, aligned or normalised. Memory holds one sum plane
// (three for colour masters) besides the staging record, however many frames.
#pragma once
#include <QStringList>
#include <cstdint>

#include "safearray/vbarray.h"

class QWidget;

namespace Median {

// The running sums of one average: Sum alone, or Sum (red), GreenSum and
// BlueSum for frames of three planes. Each addition is one kor32fp call and
// answers its status (0 success).
class AverageSum {
public:
    // Sums of W x H zeros; three when Color.
    void Start(int16_t W, int16_t H, bool Color);
    int32_t Add(VBArray<float>& Plane);
    // The frame the staging record holds, read as Kind (see LoadFrame): its
    // grey plane, or its three colour planes; the first failing status.
    int32_t AddStaged(int32_t Kind);
    // Every sum multiplied by 1/N rounded to single precision.
    void Scale(int32_t N);
    // The single-precision reciprocal the sums are scaled by.
    static float Reciprocal(int32_t N) { return float(1.0 / double(N)); }

    VBArray<float> Sum, GreenSum, BlueSum;
};

// Multi-Image > Average Combine > Files...: grey image files chosen in the
// open dialog into a new window "[n] Average Image" with the exposure and
// date bookkeeping in its header. True when the window was made.
bool AvgCombineFiles();

// Multi-Image > Average Combine > Images...: open grey windows chosen in the
// picker into a new window "[n] Average of N images". True when made.
bool AvgCombineImages();

// The calibration setup window's average master: FileNames(1..Count) (element
// 0 not used), files of one kind, any kind the program reads, become the
// master bias, dark or flat of the store, or, for itFlatDarkFrame, the
// averaged planes of the staging record. A single file is stored unchanged.
// The store changes only when every frame was added; the staging record keeps
// the last frame's header values. LockedWindow (the caller's window) takes no
// input while the build runs. True when the build finished.
bool AvgCombineMaster(const QStringList& FileNames, int Count, int32_t FrameType, QWidget* LockedWindow = nullptr);

}  // namespace Median
