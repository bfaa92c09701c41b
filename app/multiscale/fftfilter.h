// FFTFilter: the one-step frequency filters of the current image. Both the
// Butterworth filter and the venetian-blind fix put the image into a square
// power-of-two plane (the image in the corner at (0, 0), its median beyond
// it when it does not fill the square), work on its centred spectrum, and
// cut the image out again.
#pragma once
#include <QString>
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace FFTFilter {

// The transform side for a w x h image and whether it must be padded;
// N = 0 when the larger side is over 4096.
struct WorkingSize {
    int16_t N = 0;
    bool padded = false;
};
WorkingSize SizeFor(int w, int h);

// The N x N real plane: Plane (x fastest, from 0) in the corner, Median
// everywhere else.
VBArray<float> PadPlane(const VBArray<float>& Plane, int16_t N, float Median);

// The corner 0..w-1, 0..h-1 of an N x N plane.
VBArray<float> Crop(const VBArray<float>& Plane, int w, int h);

// Forward transform, Mask x Contrast + Base on the magnitude of the centred
// spectrum (the phase kept), inverse transform; Real ends as the filtered
// plane. False when a transform failed (it has shown its own box).
bool FilterSpectrum(VBArray<float>& Real, const VBArray<float>& Mask, int16_t N, float Base, float Contrast);

// The notch mask of the venetian-blind fix: 1 except the cells of the
// strength (0 weakest, 1 normal, 2 strongest) around the highest vertical
// frequency, which are 0. Any other strength leaves it all 1.
void MakeNotchMask(VBArray<float>& Mask, int16_t N, int Strength);

// The venetian-blind notch on the centred spectrum of Real, which ends as the
// fixed plane. Both parts of each notched frequency are zeroed, so banding
// out of phase with the image corner goes too. False when a transform failed.
bool RemoveVenetianBlind(VBArray<float>& Real, int16_t N, int Strength);

// The source's plane at the working size (padded or not) for a w x h image.
VBArray<float> InputPlane(const DocHandle& Source, const WorkingSize& Size);

// A copy of Source (colour planes and all) with Plane (the N x N result,
// cropped to the source's size when padded) as its main plane, captioned
// "[new] " + Caption with the source's number substituted for %1, with one
// HISTORY line; displayed and current.
void MakeResultDocument(const DocHandle& Source, const VBArray<float>& Plane, const WorkingSize& Size,
                        const QString& Caption, const QString& History);

// The main window's keep-on-top timer stopped for the holder's lifetime.
class ToolTimerOff {
public:
    ToolTimerOff();
    ~ToolTimerOff();
    ToolTimerOff(const ToolTimerOff&) = delete;
    ToolTimerOff& operator=(const ToolTimerOff&) = delete;
};

}  // namespace FFTFilter
