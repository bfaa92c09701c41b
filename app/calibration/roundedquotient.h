// The whole-number means of the calibration code: a sum of pixel values
// rounded to the nearest integer (halves to even), then divided by the
// number of terms with the fraction dropped toward zero (-7 / 2 gives -3).
#pragma once
#include <cmath>
#include <cstdint>

#include "error/korerror.h"

namespace Calibration {

// A rounded sum outside the 32-bit range (or a NaN) is an overflow, error 6.
inline int32_t RoundedQuotient(float sum, int32_t terms) {
    const double r = std::nearbyint(double(sum));
    if (!(r >= double(INT32_MIN) && r <= double(INT32_MAX))) throw KorError::standard(6);
    return int32_t(r) / terms;
}

}  // namespace Calibration
