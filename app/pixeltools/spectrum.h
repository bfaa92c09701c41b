// The spectroscopy tool without a window: the three bands of rows read from
// their boxes, the extraction (column sums of the spectrum band, the sky
// background by "Slit" or "Objective", the difference), the chart's rows and
// the spectrum file's text.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

#include "safearray/vbarray.h"

namespace PixelTools {

enum class SkyMode { Slit, Objective };

// Rows of the sky band above (A), the spectrum (S) and the sky band below
// (B), each pair in order.
struct SpectrumBands {
    int32_t A1 = 0, A2 = 0, S1 = 0, S2 = 0, B1 = 0, B2 = 0;
    int32_t nS() const { return S2 - S1 + 1; }
    int32_t nB() const { return (A2 - A1 + 1) + (B2 - B1 + 1); }
    bool ZeroSized() const { return S1 == S2; }
};

// A row box's row: its leading number rounded to the nearest integer, halves
// to even; 0 when the text starts with no number.
int32_t RowOfText(const QString& text);
// The six boxes (indices 0..5) as three ordered bands.
SpectrumBands ReadBands(const std::array<QString, 6>& texts);

// The spectrum arrays, indexed minsam..maxsam (0..Xmax of the image).
struct SpectrumArrays {
    int32_t minsam = 0, maxsam = 0;
    VBArray<float> Spectrum, Background, Delta;
    // Sized to the plane's columns, every element 0.
    void Resize(int32_t columns);
};

// The sky level of the "Objective" mode: the mean of the middle half of the
// k finite values sorted, indices k \ 4 .. 3 (k \ 4), summed in single
// precision; a blank (NaN) or infinite pixel takes no place, and none finite
// gives NaN. Sorts values in place when all are finite.
float MiddleHalfMean(VBArray<float>& values);

// Fills the arrays (already sized to the plane's width) from plane, a
// working copy indexed (x, y) from 0. Delta is the column's sum less nS
// times its sky level. A band outside the plane raises KorError 9 before
// anything is summed.
void ExtractSpectrum(const VBArray<float>& plane, const SpectrumBands& b, SkyMode mode, SpectrumArrays& out);

// The chart's values: Delta less its smallest element, so the curve's lowest
// point is 0; and the label of row j (from 1): the sample number every 100
// samples from minsam, otherwise empty.
std::vector<double> ChartValues(const SpectrumArrays& s);
QString ChartLabel(const SpectrumArrays& s, int32_t row);

// Fields in print zones of 14 columns: each field after the first starts at
// the next zone boundary past the end of the one before.
QString PrintZones(const QStringList& fields);
// The spectrum file: the header line and one line per sample (the sample,
// Spectrum, Background and Delta rounded down), each ending in CR LF.
QString SpectrumFileText(const SpectrumArrays& s);

}  // namespace PixelTools
