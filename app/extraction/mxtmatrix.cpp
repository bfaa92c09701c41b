/*
 * Implements the results matrix's storage and column trimming, the single date base shared by a
 * run's header row, and the clamp and guide-star shift applied to each stored magnitude.
 */
#include "extraction/mxtmatrix.h"

#include <cmath>

namespace MXT {

MagnitudeMatrix::MagnitudeMatrix(int32_t width, int32_t height)
    : width_(width), height_(height), cells_(size_t(width) * size_t(height), 0.0f) {}

void MagnitudeMatrix::KeepColumns(int32_t width) {
    // A width that is negative or not below the current one leaves the matrix unchanged. Otherwise
    // the rows are copied into a new buffer, because the row stride changes.
    if (width >= width_ || width < 0) return;
    std::vector<float> kept(size_t(width) * size_t(height_));
    for (int32_t r = 0; r < height_; ++r)
        for (int32_t c = 0; c < width; ++c) kept[size_t(r) * size_t(width) + size_t(c)] = (*this)(c, r);
    cells_ = std::move(kept);
    width_ = width;
}

// For example, J = 2459123.6 rounds to 2459124; divided by 100 that is 24591.24, truncated to
// 24591.
double DateBase(double J) { return std::trunc(std::nearbyint(J) / 100.0); }

float DateHeader::Store(double J, MagnitudeMatrix& m, int32_t k) {
    float cell = 0;
    if (J != 0) {
        if (!have_) {
            have_ = true;
            B_ = DateBase(J);
            m(0, 0) = float(B_);
        }
        // The difference stays small enough to keep its decimals in a Single; for example
        // 2459123.6 - 2459100 = 23.6.
        cell = float(J - 100.0 * B_);
    }
    m(k + 2, 0) = cell;
    return cell;
}

float ClampMagnitude(float m, float L) {
    if (std::isnan(m) || m < 0 || m > L) return L;
    return m;
}

float DifferentialMagnitude(float m, float M0, float guideMag) {
    // Rounded to a Single where it is stored, as the cell.
    return float(double(m) + double(M0) - double(guideMag));
}

}  // namespace MXT
