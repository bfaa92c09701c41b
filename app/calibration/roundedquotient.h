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

// The terms of a mean that are finite, summed in 32-bit floats in the order
// they are added. A blank pixel (NaN) or an infinite one is left out of the
// sum and the count, so that one such pixel costs one term, not the mean;
// starting from 0 keeps the bits of a sum whose terms are all finite.
struct FiniteSum {
    float sum = 0;
    int32_t terms = 0;
    void add(float v) {
        if (std::isfinite(v)) {
            sum += v;
            ++terms;
        }
    }
    // The whole-number mean of the terms kept; call only when there is one.
    int32_t mean() const { return RoundedQuotient(sum, terms); }
};

}  // namespace Calibration
