// Canvas operations on a staged image: float it onto a larger canvas (centred
// or at the top-left corner), crop it, or resample it to square pixels. They
// take the record they work on, so any tool with a record of its own can use
// them.
#pragma once
#include <cstdint>

#include "fileio/ccdimage.h"

namespace MultiProc {

// Image.FPDImage (ImageWidth x ImageHeight) on a NewWidth x NewHeight canvas
// of Fill at offset (NewWidth \ 2 - ImageWidth \ 2, NewHeight \ 2 -
// ImageHeight \ 2); the sizes follow. An image that does not fit shows "Error
// number 9 occurred.Subscript out of range" under "KOR for Windows:
// FloatCenter" and stays as it was.
void FloatCenter(CCDImageRecord& Image, int16_t NewWidth, int16_t NewHeight, float Fill);
// The same at offset (0, 0), titled "KOR for Windows: FloatTopLeft".
void FloatTopLeft(CCDImageRecord& Image, int16_t NewWidth, int16_t NewHeight, float Fill);
// Image reduced to the inclusive rectangle (X1, Y1) - (X2, Y2), corners in
// either order; for itColor the hue and saturation planes too. A rectangle
// reaching outside shows error 9 under "KOR for Windows: Crop" and leaves the
// image as it was.
void Crop(CCDImageRecord& Image, int16_t X1, int16_t Y1, int16_t X2, int16_t Y2);
// FPDImage resampled so its pixels become square: the axis with the larger
// pixel size stretched by AspectRatio (sides rounded half to even), both pixel
// sizes the smaller one, AstrometrySet cleared and the world-coordinate cards
// left out (ForgetPlateSolutions). A new side above 32760 leaves
// everything unchanged; an AspectRatio or pixel size of 0 or not a number
// raises KorError (11 division by zero, 6 otherwise) before anything changes.
void SquarePixels(CCDImageRecord& Image);

}  // namespace MultiProc
