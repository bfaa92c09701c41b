// The Fourier document commands: "&Forward FFT" turns the current image into
// a Fourier document (ImageType itFFT: the centred spectrum in its real and
// imaginary planes, ln(|F| + 1) as its displayed plane, a colour source's hue
// and saturation riding along); "&Inverse FFT" turns the current Fourier
// document back into an image; MaskFourierDocument is the FFT mask tool's
// Apply. Each makes a new document and leaves its sources unchanged.
#pragma once

#include "document/dochandle.h"

namespace FFT {

// Both trap their own run-time errors (box "KOR for Windows: FFTD" or "FFTI").
void ForwardFFT();
void InverseFFT();

// Multiplies the chosen Fourier document's spectrum by Mask x Contrast + Base
// into a new Fourier document captioned "[k] [f] Masked with [m]". A closed
// or non-Fourier choice, a missing mask and differing sizes give their
// messages and make nothing (false). Run-time errors reach the caller.
bool MaskFourierDocument(const DocHandle& fourier, const DocHandle& mask, float Base, float Contrast);

}  // namespace FFT
