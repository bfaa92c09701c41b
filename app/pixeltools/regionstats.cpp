/*
 * Computes statistics over a square block of pixels centred on a point. RegionBlockAround gives
 * the block's bounds, and GatherRegion picks the disc or the square-with-hole out of a block
 * copied from those bounds and sums it. RegionStatistics sorts the sample and derives the levels
 * from the total that GatherRegion returned, without adding the values again. The label and report
 * functions then format the results. Bad input surfaces as KorError 9 or 6.
 */
#include "pixeltools/regionstats.h"

#include <cmath>

#include "binder/binder.h"
#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace PixelTools {

namespace {
// Bound by name from the shared library; RegionStatistics reads the sample as ascending once it
// returns.
const binder::Export<int32_t(SAFEARRAY**)> fpQSort{"libkor32fp.so", "fpQSort"};

int32_t nearestPixel(double v) { return int32_t(std::nearbyint(v)); }
}  // namespace

// PixelX 10.5 with R 3 gives nearest(7.5) = 8 and nearest(13.5) = 14, which is 2R + 1 = 7 columns.
RegionBlock RegionBlockAround(float PixelX, float PixelY, int32_t R) {
    return {nearestPixel(double(PixelX) - R), nearestPixel(double(PixelY) - R), nearestPixel(double(PixelX) + R),
            nearestPixel(double(PixelY) + R)};
}

float GatherRegion(const VBArray<float>& block, int32_t R, int32_t I, bool square, VBArray<float>& sample) {
    if (R < 0) throw KorError::standard(9, "cmdOK_Click");
    const int32_t side = 2 * R + 1;
    std::vector<float> values;
    values.reserve(size_t(side) * size_t(side));
    float total = 0;
    const float fI = float(I), fR = float(R);
    for (int32_t j = 0; j < side; ++j) {
        // The block is indexed from 0 on both axes, so the centre pixel is (R, R).
        const int32_t dx = j - R;
        for (int32_t k = 0; k < side; ++k) {
            const int32_t dy = k - R;
            bool in;
            if (square) {
                in = !(std::abs(dx) < I && std::abs(dy) < I);
            } else {
                // The distance is compared as a float. With R 3 and I 1 the centre (d 0) is left
                // out and (1, 0) at d 1 is kept; for the square, I 0 excludes nothing and I 1 only
                // the centre.
                const float d = float(std::sqrt(double(dx) * dx + double(dy) * dy));
                in = fI <= d && d <= fR;
            }
            if (!in) continue;
            const float v = block(j, k);
            values.push_back(v);
            total += v;
        }
    }
    // A NaN pixel also makes the total non-finite; sample is still unchanged when this throws.
    if (!std::isfinite(total)) throw KorError::standard(6, "cmdOK_Click");
    sample.redim({0}, {int32_t(values.size()) - 1});
    std::copy(values.begin(), values.end(), sample.data());
    return total;
}

RegionStats RegionStatistics(VBArray<float>& sample, float total) {
    RegionStats s;
    // The count comes from the sample itself, and an empty one raises KorError 9.
    s.n = int32_t(sample.size());
    if (s.n == 0) throw KorError::standard(9, "cmdOK_Click");
    fpQSort(sample.ppsa());
    const float* v = sample.data();
    const int32_t n = s.n;
    s.Total = total;
    // The mean uses the caller's total, not a fresh sum of the sorted values.
    s.Mean = float(double(total) / n);
    float squares = 0;
    for (int32_t j = 0; j < n; ++j) {
        const double d = double(s.Mean) - double(v[j]);
        // The squared deviations accumulate in single precision, and the variance divides by n.
        squares += float(d * d);
    }
    s.Variance = float(double(squares) / n);
    s.StdDev = float(std::sqrt(double(s.Variance)));
    // For an even n this takes the upper middle value: with n 4 it is v[2].
    s.Median = v[n / 2];
    const int32_t q = n / 4;
    float half = 0;
    for (int32_t j = q; j <= 3 * q; ++j) half += v[j];
    // With q = n / 4 the half spans indices q to 3q, which is 2q + 1 values; n 10 averages v[2] to
    // v[6]. For n below 4, q is 0 and the half is v[0] alone, the minimum.
    s.MeanMedianHalf = float(double(half) / (2 * q + 1));
    s.Min = v[0];
    s.Max = v[n - 1];
    return s;
}

std::array<QString, 9> RegionLabels(const RegionStats& s) {
    using NumberFormat::General;
    using StringOps::SingleToText;
    // Total and Median are formatted with General, the other values with SingleToText.
    return {QStringLiteral("Number of Pixels: ") + QString::number(s.n),
            QStringLiteral("Total Pixel Value: ") + General(s.Total),
            QStringLiteral("Mean: ") + SingleToText(s.Mean),
            QStringLiteral("Variance: ") + SingleToText(s.Variance),
            QStringLiteral("Standard Deviation: ") + SingleToText(s.StdDev),
            QStringLiteral("Median: ") + General(s.Median),
            QStringLiteral("Mean of Median Half: ") + SingleToText(s.MeanMedianHalf),
            QStringLiteral("Minimum Pixel Value: ") + SingleToText(s.Min),
            QStringLiteral("Maximum Pixel Value: ") + SingleToText(s.Max)};
}

QString CenterLabel(float PixelX, float PixelY) {
    return QStringLiteral("Central Pixel:  X: %1,  Y: %2").arg(nearestPixel(PixelX)).arg(nearestPixel(PixelY));
}

QString RegionReportLines(const QString& OutText, const QString& InText, const RegionStats& s, float PixelX,
                          float PixelY) {
    using StringOps::SingleToText;
    const QString crlf = QStringLiteral("\r\n");
    auto line = [&](const char* name, const QString& value) {
        // Two spaces and the name are padded to 23 characters, so every value starts in the same
        // column.
        return (QStringLiteral("  ") + QString::fromLatin1(name)).leftJustified(23, QChar(' ')) + value + crlf;
    };
    // The final CR LF leaves a blank line after the block.
    return line("Outside Radius", OutText) + line("Inside Radius", InText) +
           line("Number of Pixels", QString::number(s.n)) + line("Total Pixel Value", SingleToText(s.Total)) +
           line("Mean", SingleToText(s.Mean)) + line("Variance", SingleToText(s.Variance)) +
           line("Standard Deviation", SingleToText(s.StdDev)) + line("Median", SingleToText(s.Median)) +
           line("Mean of Median Half", SingleToText(s.MeanMedianHalf)) +
           line("Minimum Pixel Value", SingleToText(s.Min)) + line("Maximum Pixel Value", SingleToText(s.Max)) +
           line("Central Pixel (X,Y)", SingleToText(PixelX) + QStringLiteral(",") + NumberFormat::General(PixelY)) +
           crlf;
}

}  // namespace PixelTools
