// The run-time errors the brightness engines raise where the arithmetic would
// fault, found before any pixel changes.
#pragma once
#include <cmath>

#include "error/korerror.h"
#include "safearray/vbarray.h"

namespace BrightnessFaults {

// A plane the engines can walk: two dimensions and at least one element
// (VB's UBound fails with 9 otherwise).
inline void RequirePlane(const VBArray<float>& image, const char* source) {
    if (image.dims() != 2 || image.size() == 0) throw KorError::standard(9, source);
}

// x / 0: 11, or 6 when x is itself 0 (VB's overflow for 0 / 0).
[[noreturn]] inline void DivisionByZero(double numerator, const char* source) {
    throw KorError::standard(numerator == 0 || std::isnan(numerator) ? 6 : 11, source);
}

// A square root or a fractional power of a negative value.
[[noreturn]] inline void InvalidArgument(const char* source) { throw KorError::standard(5, source); }

}  // namespace BrightnessFaults
