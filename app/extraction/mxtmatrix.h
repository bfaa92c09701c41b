// The magnitude extraction tool's results matrix and the rules its cells
// follow: the one date base of a run, the clamp to the faint limit and the
// shift to the guide star's brightness on the master image.
//
// The matrix is W columns by H rows of Singles, the column index running
// fastest: column 0 and 1 hold coordinates, column k + 2 image k; row 0 is
// the header, row 1 the guide star, row q + 2 the q-th qualified candidate.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace MXT {

class MagnitudeMatrix {
public:
    MagnitudeMatrix() = default;
    // A matrix of width x height cells, all 0.
    MagnitudeMatrix(int32_t width, int32_t height);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool empty() const { return cells_.empty(); }
    float& operator()(int32_t col, int32_t row) { return cells_[size_t(row) * size_t(width_) + size_t(col)]; }
    float operator()(int32_t col, int32_t row) const { return cells_[size_t(row) * size_t(width_) + size_t(col)]; }
    // The first `width` columns are kept, the others dropped (a stopped run).
    void KeepColumns(int32_t width);
    // Row after row, each row contiguous.
    const std::vector<float>& Cells() const { return cells_; }

private:
    int32_t width_ = 0, height_ = 0;
    std::vector<float> cells_;
};

// B of a Julian date: J rounded to the nearest whole number (halves to even),
// divided by 100 with the quotient truncated.
double DateBase(double J);

// The header row's dates under one base: the first image that has a date
// sets B (cell (0, 0)); every dated image stores J - 100 x B, an image without
// a date (J = 0) stores 0. So J = 100 x cell(0, 0) + cell(k + 2, 0) for every
// dated image of the run, across hundred-day boundaries too.
class DateHeader {
public:
    // Cell (k + 2, 0) for an image of date J, setting cell (0, 0) to B when
    // this is the first dated image.
    float Store(double J, MagnitudeMatrix& m, int32_t k);
    bool HaveBase() const { return have_; }
    double Base() const { return B_; }

private:
    bool have_ = false;
    double B_ = 0;
};

// The stored magnitude: m below 0, above L or not a number becomes L; a value
// equal to L stays.
float ClampMagnitude(float m, float L);
// The standard w.r.t. the guide star: m + M0 - guideMag, a Single.
float DifferentialMagnitude(float m, float M0, float guideMag);

}  // namespace MXT
