// FFT: the program's own two-dimensional Fourier transform of a pair of
// square Single planes (real and imaginary, indexed (x, y) from 0), and the
// plane routines of Fourier filtering: the quadrant swap that centres zero
// frequency, the log-magnitude display plane, the polar forms and the
// spectrum multiplication by a mask.
//
// Transform2D reports its own errors (box "KOR for Windows: FFT") and returns
// -1; LastTransformError() keeps what it reported. The plane routines raise
// KorError 9 when a plane does not cover N x N and leave it to the caller.
#pragma once
#include <cstdint>

#include "error/korerror.h"
#include "safearray/vbarray.h"

namespace FFT {

// Direction 1 forward (positive exponent, each pass divided by N, so 1/N²
// overall), -1 inverse (negative exponent, no scaling). Both planes are
// replaced by the result; frequency (u, v) at (u, v), zero at (0, 0).
// N: a power of two from 4 to 4096. Returns 1, or -1 after an error box.
int16_t Transform2D(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N, int16_t Direction);

// The error the last failed Transform2D reported.
const KorError& LastTransformError();

// Exchanges diagonal quadrants of both planes: (x, y) goes to
// ((x + N/2) mod N, (y + N/2) mod N); twice restores them.
void SwapQuadrants(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N);

// Display(x, y) = ln(|F| + 1), |F| rounded to a Single first.
void LogMagnitudePlane(const VBArray<float>& Real, const VBArray<float>& Imaginary, VBArray<float>& Display,
                       int16_t N);

// Real/imaginary to magnitude/phase (phase in -pi/2..3pi/2) and back, in
// place. Both advance the status window's progress by one per column from
// where it stands, when the window is loaded.
void RectToPolar(VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N);
void PolarToRect(VBArray<float>& Magnitude, VBArray<float>& Phase, int16_t N);

// Multiplies the spectrum's magnitude and the display plane by
// g = Mask x Contrast + Base at every frequency, with its own status window
// "Applying Filter Mask to FFT"; the phase is kept.
void ApplyMask(const VBArray<float>& Mask, VBArray<float>& Display, VBArray<float>& Real, VBArray<float>& Imaginary,
               int16_t N, float Base, float Contrast);
// The same on the spectrum alone.
void ApplyMask(const VBArray<float>& Mask, VBArray<float>& Real, VBArray<float>& Imaginary, int16_t N, float Base,
               float Contrast);

}  // namespace FFT
