// Median and sigma-clip combining. Over files and in the master builders the
// median of N values is element (N - 1) \ 2 of the values in ascending order
// (two frames give the lower value); over open images it is element N \ 2.
// The sigma-clipped mean rejects values further than K times the spread
// from the centre and estimates centre and spread again, up to 11 times.
// Every order puts NaN after every number. File runs stage their frames in
// temporary files (FrameFiles) that are gone when the run ends, whichever way.
#pragma once
#include <QStringList>
#include <cstdint>

#include "combine/combineframes.h"
#include "safearray/vbarray.h"

class QWidget;

namespace KOR {
extern float SigmaK;         // the sigma-clip multiplier; 3 at start-up
extern bool SigmaDialogOK;   // frmEnterK was closed with an accepted K
}  // namespace KOR

namespace Median {

// The sigma-clipped mean of Values (sorted ascending in place) with
// multiplier K. Positions count from Values' lower bound: the centre is
// the middle position rounded half to even. A single value is returned as
// it is. When K x spread passes the float range every number is accepted.
float SigmaClipMean(VBArray<float>& Values, float K);
// The same over V[0 .. Hi - Lo], V[0] being position Lo.
float SigmaClipMeanOf(float* V, int Lo, int Hi, float K);
// The same over values already in NumbersFirst order.
float SigmaClipMeanOfSorted(const float* V, int Lo, int Hi, float K);
// SigmaClipMeanOfSorted(pixel p's values, 0, N - 1, K) of sixteen pixels at
// once into Out[p]: Sorted[k * 16 + p] is pixel p's k-th smallest of N
// values, none of them NaN or -0. N from 1 to LaneSorter::kMaxFrames,
// error 5 past it.
void SigmaClipMeanLanes(const float* Sorted, int N, float K, float* Out);

// What the file commands compute.
enum class FileCombine { Median, SigmaClip };

// The file commands' core, after the dialogs: loads Paths (one grey kind,
// checked by the caller) into the staging record one after the other, each
// joining the recent files, stages them and combines them (SigmaClip with
// KOR::SigmaK). True with Result and the first frame's attributes; false
// after the user was told why (the temporary files are gone either way).
bool CombineFrameFiles(const QStringList& Paths, FileCombine How, VBArray<float>& Result, FirstFrame& First);

// Multi-Image > Median Combine > Files... / Images...; true when a window
// was made.
bool MedianCombineFiles();
bool MedianCombineImages();
// Multi-Image > Sigma-Clip Average Combine > Files... / Images...
bool SigmaClipCombineFiles();
bool SigmaClipCombineImages();

// The calibration setup window's median master: FileNames(1..Count)
// (element 0 not used) of one grey or camera raw kind become the master
// bias, dark or flat, or, for itFlatDarkFrame, the staging record's plane.
// With Normalize every frame is first scaled to the mean of the frames'
// levels (their means less the display panel's ignored border). FileNames
// is emptied on every path; LockedWindow takes no input during the run.
// True when the master was stored.
bool MedianCombineMaster(QStringList& FileNames, int Count, int32_t FrameType, bool Normalize,
                         QWidget* LockedWindow = nullptr);
// The master flat from flats less FlatDark (their levels taken before the
// subtraction).
bool MedianCombineMasterFlat(QStringList& FileNames, int Count, int32_t FrameType, const VBArray<float>& FlatDark,
                             bool Normalize, QWidget* LockedWindow = nullptr);

}  // namespace Median
