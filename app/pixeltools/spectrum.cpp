/*
 * Turns six row-box texts into three ordered row bands and extracts a spectrum from an image plane
 * with them. Each column's spectrum-band pixels are summed, and a sky level is taken from the two
 * sky bands. In Slit mode that level is a middle order statistic per column; in Objective mode it
 * is one middle-half mean shared by every column. Delta is each sum less nS sky levels. The arrays
 * must already be sized by Resize to the plane's width, and the results then feed the chart values
 * and the CR LF text of the spectrum file.
 */
#include "pixeltools/spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binder/binder.h"
#include "error/korerror.h"
#include "base/arrayops.h"
#include "base/numberformat.h"
#include "base/overcores.h"

namespace PixelTools {

namespace {
const binder::Export<int32_t(SAFEARRAY**)> fpQSort{"libkor32fp.so", "fpQSort"};
constexpr int ZoneWidth = 14;
}  // namespace

int32_t RowOfText(const QString& text) {
    const double v = NumberFormat::Val(text);
    // A row far beyond any image stays far beyond it: the bounds check refuses it.
    return int32_t(std::clamp(std::nearbyint(v), -2147483647.0, 2147483647.0));
}

SpectrumBands ReadBands(const std::array<QString, 6>& texts) {
    SpectrumBands b;
    // The pointers follow the box order 0..5, so a single loop can fill all six rows.
    int32_t* rows[6] = {&b.A1, &b.A2, &b.S1, &b.S2, &b.B1, &b.B2};
    for (size_t i = 0; i < 6; ++i) *rows[i] = RowOfText(texts[i]);
    // Each band is put in order so that nS, nB and the row loops count upward; for example, boxes
    // "40" and "30" give A1 = 30 and A2 = 40.
    if (b.A1 > b.A2) std::swap(b.A1, b.A2);
    if (b.S1 > b.S2) std::swap(b.S1, b.S2);
    if (b.B1 > b.B2) std::swap(b.B1, b.B2);
    return b;
}

void SpectrumArrays::Resize(int32_t columns) {
    minsam = 0;
    // For example, 800 columns give indices 0..799.
    maxsam = columns - 1;
    for (VBArray<float>* a : {&Spectrum, &Background, &Delta}) {
        a->redim({minsam}, {maxsam});
        a->fill(0.0f);
    }
}

float MiddleHalfMean(VBArray<float>& values) {
    const int32_t k = int32_t(values.size());
    // An empty array raises error 9 before anything is sorted.
    if (k == 0) throw KorError::standard(9, "SpectrumExtraction");
    // The middle half of the finite values: a blank (NaN) or infinite pixel
    // takes no place in the order, which the sort cannot give a NaN. Values
    // without blanks are sorted in place as ever.
    const bool all = ArrayOps::AllFinite(values);
    VBArray<float> finite;
    if (!all) finite = ArrayOps::FiniteValues(values);
    VBArray<float>& sorted = all ? values : finite;
    // When no value is finite, the result is NaN instead of an average over zero values.
    if (sorted.empty()) return std::numeric_limits<float>::quiet_NaN();
    fpQSort(sorted.ppsa());
    // For 10 values q is 2, so indices 2..6 are averaged, which is 2q+1 = 5 values; with fewer
    // than 4 values q is 0 and only the smallest value counts.
    const int32_t q = int32_t(sorted.size()) / 4;
    const float* v = sorted.data();
    float sum = 0;
    for (int32_t i = q; i <= 3 * q; ++i) sum += v[i];
    return float(double(sum) / (2 * q + 1));
}

void ExtractSpectrum(const VBArray<float>& plane, const SpectrumBands& b, SkyMode mode, SpectrumArrays& out) {
    const int32_t width = int32_t(plane.count(1)), height = int32_t(plane.count(2));
    // All six rows are checked before the outputs are touched, so a refused band leaves out
    // unchanged.
    for (int32_t row : {b.A1, b.A2, b.S1, b.S2, b.B1, b.B2})
        if (row < 0 || row >= height) throw KorError::standard(9, "SpectrumExtraction");
    if (out.Spectrum.size() != size_t(width)) throw KorError::standard(9, "SpectrumExtraction");
    float* spec = out.Spectrum.data();
    float* back = out.Background.data();
    float* delta = out.Delta.data();
    // The spectrum is built up with +=, so all three arrays must start at 0.
    std::fill(spec, spec + width, 0.0f);
    std::fill(back, back + width, 0.0f);
    std::fill(delta, delta + width, 0.0f);
    const float* px = plane.data();
    auto rowOf = [&](int32_t y) { return px + size_t(y) * size_t(width); };

    // Column sums in increasing row order: each column alone, so the pieces
    // over the cores give the serial sums.
    Parallel::OverCores(size_t(width), [&](size_t x0, size_t x1) {
        // Rows form the outer loop so that each row is read contiguously, and each column still
        // adds its rows in the same order however the columns are split.
        for (int32_t y = b.S1; y <= b.S2; ++y) {
            const float* r = rowOf(y);
            for (size_t x = x0; x < x1; ++x) spec[x] += r[x];
        }
    }, 4096);

    // Each column sums nS rows, each with its own sky: nS sky levels come off.
    const int32_t nS = b.nS(), nB = b.nB();
    // The subtraction is done in double; for example, a sum of 1000 with sky 10 and nS 5 gives
    // 950.
    auto corrected = [nS](float sum, float sky) { return float(double(sum) - double(nS) * double(sky)); };
    if (mode == SkyMode::Slit) {
        // A single buffer of nB values is refilled for each column.
        VBArray<float> sky(0, nB - 1);
        float* s = sky.data();
        for (int32_t x = 0; x < width; ++x) {
            int32_t k = 0;
            for (int32_t y = b.A1; y <= b.A2; ++y) s[k++] = rowOf(y)[x];
            for (int32_t y = b.B1; y <= b.B2; ++y) s[k++] = rowOf(y)[x];
            // The upper middle of the finite sky values: a blank pixel takes
            // no place in the order.
            back[x] = ArrayOps::FiniteOrderStatistic(sky, [](int32_t m) { return m / 2; });
            delta[x] = corrected(spec[x], back[x]);
        }
        return;
    }
    // Every sky value of every column, column by column.
    const int64_t count = int64_t(nB) * width;
    if (count > 2147483647) throw KorError::standard(6, "SpectrumExtraction");
    VBArray<float> sky(0, int32_t(count) - 1);
    float* s = sky.data();
    Parallel::OverCores(size_t(width), [&](size_t x0, size_t x1) {
        for (size_t x = x0; x < x1; ++x) {
            // Column x owns s[x*nB .. x*nB+nB-1], so the parallel pieces never write the same
            // element.
            float* col = s + x * size_t(nB);
            int32_t k = 0;
            for (int32_t y = b.A1; y <= b.A2; ++y) col[k++] = rowOf(y)[x];
            for (int32_t y = b.B1; y <= b.B2; ++y) col[k++] = rowOf(y)[x];
        }
    }, 4096);
    // MiddleHalfMean may reorder sky in place; the buffer is not read again afterwards.
    const float M = MiddleHalfMean(sky);
    for (int32_t x = 0; x < width; ++x) {
        back[x] = M;
        delta[x] = corrected(spec[x], M);
    }
}

std::vector<double> ChartValues(const SpectrumArrays& s) {
    const VBArray<float>& d = s.Delta;
    std::vector<double> out;
    // Empty arrays give an empty chart.
    if (d.empty() || d.size() == 0) return out;
    float m = d(s.minsam);
    for (int32_t x = s.minsam; x <= s.maxsam; ++x) m = std::min(m, d(x));
    out.reserve(d.size());
    // For example, Delta {5, -3, 2} becomes {8, 0, 5}.
    for (int32_t x = s.minsam; x <= s.maxsam; ++x) out.push_back(double(d(x) - m));
    return out;
}

QString ChartLabel(const SpectrumArrays& s, int32_t row) {
    // Row 1 maps to minsam, so rows 1, 101, 201 and so on get labels; with minsam 0, row 101 is
    // labelled "100".
    const int32_t sample = s.minsam + row - 1;
    return (sample - s.minsam) % 100 == 0 ? QString::number(sample) : QString();
}

QString PrintZones(const QStringList& fields) {
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            // The next boundary always lies strictly past the end of the line, so a 6-character
            // line pads to 14, a 13-character line gets one space, and a 14-character line pads to
            // 28.
            const qsizetype next = (line.size() / ZoneWidth + 1) * ZoneWidth;
            line += QString(next - line.size(), QChar(' '));
        }
        line += fields[i];
    }
    return line;
}

QString SpectrumFileText(const SpectrumArrays& s) {
    using NumberFormat::PrintNumber;
    const QString crlf = QStringLiteral("\r\n");
    QString text = PrintZones({QStringLiteral("Sample"), QStringLiteral("Spectrum"), QStringLiteral("Background"),
                               QStringLiteral("Delta")}) +
                   crlf;
    // Unsized arrays produce the header line alone.
    if (s.Spectrum.empty()) return text;
    for (int32_t x = s.minsam; x <= s.maxsam; ++x)
        text += PrintZones({PrintNumber(double(x)), PrintNumber(s.Spectrum(x)),
                            PrintNumber(std::floor(s.Background(x))), PrintNumber(std::floor(s.Delta(x)))}) +
                crlf;
    return text;
}

}  // namespace PixelTools
