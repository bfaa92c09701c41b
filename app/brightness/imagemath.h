// ImageMath: a new grey image from two open grey images A and B by one of
// eight operations, and ImageMask: a new image mixing A and B pixel by pixel
// by a mask image. The result is a full copy of A with its plane replaced.
// Both compute the result plane before they create the document, so a
// refusal or an error leaves nothing behind.
#pragma once
#include <QString>
#include <cstdint>

#include "document/dochandle.h"
#include "safearray/vbarray.h"

namespace ImageMath {

// The operations in the order of the window's list.
enum Operation : int16_t { Plus = 0, Minus, Multiply, Divide, Merge, Average, AbsDiff, Convolve };

// Merge: a x A + b x B + c.
struct MergeCoefficients {
    float a = 1, b = 1, c = 0;
};

// The result plane of A op B (A's size), or empty with the message shown when
// the operation is refused: a kernel B that sums to zero, a failing library
// call. KorError 6 when an absolute difference overflows.
VBArray<float> ComputePlane(VBArray<float>& A, VBArray<float>& B, int16_t op, const MergeCoefficients& k);

// The whole command: checks both documents (gone: "You must select two
// images...") and, except for Convolve, their sizes; computes; creates the
// result with its caption and HISTORY line and displays it. Returns the new
// slot, or 0 when nothing was made.
int16_t Apply(const DocHandle& A, const DocHandle& B, int16_t op, const MergeCoefficients& k);

// The advisories of the image windows, titled "Korvane advisory.".
void Advise(const QString& text);

}  // namespace ImageMath

namespace ImageMask {

// new = A x m + B x (1 - m), m the mask limited to 0..1 (not a number: 0).
void MixPlanes(const VBArray<float>& A, const VBArray<float>& B, VBArray<float>& Mask);

// Checks the three documents ("You must select three images..." when one has
// gone) and their sizes against A; creates the result, a copy of A with its
// caption "[n] Masked: [a] & [b]", and displays it. Returns the new slot, or 0.
int16_t Apply(const DocHandle& A, const DocHandle& B, const DocHandle& Mask);

}  // namespace ImageMask
