/*
 * Turns a mouse press and release into a clipped pixel region for one of six shapes, tests pixels
 * against that shape, and copies the pixels inside it into a flat sample. From that sample it
 * derives the statistics, the location labels, a log-scaled histogram with its readout, and a text
 * report. ComputeRegion fills the SampleRegion that InRegion, GatherSample, DescribeLocation and
 * SampleReport all read. GatherSample's count then gates ComputeStatistics. BinSample fills the
 * SampleHistogram that ReadoutBin reads back, and both use the caller's black level and increment.
 */
#include "pixeltools/pixelsample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fileio/documenttypes.h"
#include "base/arrayops.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace PixelTools {

namespace {

// Nearest integer, halves to even, held to the 32-bit range: an inner radius
// has no lower limit, so its square may lie anywhere.
int32_t nearestHeld(double v) {
    const double r = std::nearbyint(v);
    // The negated comparison also sends a NaN here, giving the minimum instead of an undefined
    // conversion; a value at or beyond either limit is held to that limit.
    if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (!(r < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

// A disc's centre on the press pixel and its box.
void centredBox(float XD, float YD, float R, SampleRegion& r) {
    // The box edges come from the rounded centre, not the raw press point, so the box is symmetric
    // about Xc, Yc: XD 10.6 with R 3.2 gives Xc 11, X1 nearest(7.8) = 8 and X2 nearest(14.2) = 14.
    r.Xc = nearestHeld(XD);
    r.Yc = nearestHeld(YD);
    r.X1 = nearestHeld(float(r.Xc) - R);
    r.X2 = nearestHeld(float(r.Xc) + R);
    r.Y1 = nearestHeld(float(r.Yc) - R);
    r.Y2 = nearestHeld(float(r.Yc) + R);
}

// The distance of a pixel from the centre as the comparisons see it: a float.
float distance(int32_t x, int32_t y, const SampleRegion& r) {
    // Worked in double, then narrowed to float so the test compares float with float; (3, 4) from
    // the centre gives exactly 5.0, which a Radius of 5.0 includes.
    const double dx = double(x) - r.Xc, dy = double(y) - r.Yc;
    return float(std::sqrt(dx * dx + dy * dy));
}

const QString crlf = QStringLiteral("\r\n");

QString point(int32_t x, int32_t y) { return QStringLiteral("(%1,%2)").arg(x).arg(y); }

}  // namespace

// The circle and the annulus drag a circle, and the centred rectangle and the hollow square drag a
// centred rectangle; the corner rectangle, the entire image and any other value drag a plain
// rectangle.
int32_t ShapeMouseMode(int16_t shape) {
    switch (shape) {
        case shCircleFromCenter:
        case shAnnulus: return cgCircle;
        case shRectangleFromCenter:
        case shHollowSquare: return cgCenteredRectangle;
        default: return cgRectangle;
    }
}

void ComputeRegion(int16_t shape, float XD, float YD, float XU, float YU, float Outer, float Inner, int32_t Xmax,
                   int32_t Ymax, SampleRegion& r) {
    // A drag of zero length on an axis becomes 2 pixels; a click on (5, 5) for a circle gives a
    // radius of sqrt(8), about 2.83.
    if (XU == XD) XU = XD + 2;
    if (YU == YD) YU = YD + 2;
    switch (shape) {
        case shCircleFromCenter: {
            const double dx = float(XD - XU), dy = float(YD - YU);
            r.Radius = float(std::sqrt(dy * dy + dx * dx));
            centredBox(XD, YD, r.Radius, r);
            break;
        }
        // The edges come from the raw press point, not from Xc, so the box can sit off centre: XD
        // 10.6 with HalfWidth 2.3 gives Xc 11 but X1 8 and X2 13.
        case shRectangleFromCenter:
            r.Xc = nearestHeld(XD);
            r.Yc = nearestHeld(YD);
            r.HalfWidth = std::fabs(XU - XD);
            r.HalfHeight = std::fabs(YU - YD);
            r.X1 = nearestHeld(XD - r.HalfWidth);
            r.X2 = nearestHeld(XD + r.HalfWidth);
            r.Y1 = nearestHeld(YD - r.HalfHeight);
            r.Y2 = nearestHeld(YD + r.HalfHeight);
            break;
        // Both of these shapes ignore the release point and use the preset radii; the inner square
        // stays unclipped, so it may extend past the image.
        case shAnnulus:
        case shHollowSquare:
            r.Radius = Outer;
            r.InnerRadius = Inner;
            centredBox(XD, YD, Outer, r);
            if (shape == shHollowSquare) {
                r.InnerX1 = nearestHeld(float(r.Xc) - Inner);
                r.InnerY1 = nearestHeld(float(r.Yc) - Inner);
                r.InnerX2 = nearestHeld(float(r.Xc) + Inner);
                r.InnerY2 = nearestHeld(float(r.Yc) + Inner);
            }
            break;
        // The swap puts the press values at the low edges. The centre is the mean of the rounded
        // edges, halves to even, so X1 3 and X2 6 give 4.5 and then 4.
        case shRectangleFromCorner:
            if (XD > XU) Math::SwapSingles(XD, XU);
            if (YD > YU) Math::SwapSingles(YD, YU);
            r.X1 = nearestHeld(XD);
            r.X2 = nearestHeld(XU);
            r.Y1 = nearestHeld(YD);
            r.Y2 = nearestHeld(YU);
            r.Xc = nearestHeld((double(r.X1) + r.X2) / 2);
            r.Yc = nearestHeld((double(r.Y1) + r.Y2) / 2);
            r.HalfWidth = std::fabs(XU - XD);
            r.HalfHeight = std::fabs(YU - YD);
            break;
        // The entire image, or any unknown shape, takes the whole image and returns before
        // clipping, leaving Xc, Yc and the radii as they were.
        default:
            r.X1 = 0;
            r.Y1 = 0;
            r.X2 = Xmax;
            r.Y2 = Ymax;
            return;
    }
    // Each side is clipped on its own, so a region wholly off the image can end with X2 below X1;
    // GatherSample then returns an empty sample.
    r.X1 = std::max(r.X1, 0);
    r.X2 = std::min(r.X2, Xmax);
    r.Y1 = std::max(r.Y1, 0);
    r.Y2 = std::min(r.Y2, Ymax);
}

bool InRegion(int16_t shape, const SampleRegion& r, int32_t x, int32_t y) {
    switch (shape) {
        case shCircleFromCenter: return distance(x, y, r) <= r.Radius;
        case shAnnulus: {
            const float d = distance(x, y, r);
            return r.InnerRadius <= d && d <= r.Radius;
        }
        case shHollowSquare:
            // Only pixels strictly inside the inner square are excluded. With Xc 10 and Inner 2,
            // InnerX1 is 8 and InnerX2 is 12: columns 9 to 11 are dropped, while 8 and 12 stay in
            // the sample.
            return !(r.InnerX1 < x && x < r.InnerX2 && r.InnerY1 < y && y < r.InnerY2);
        default: return true;
    }
}

int64_t GatherSample(const VBArray<float>& plane, int16_t shape, const SampleRegion& r, VBArray<float>& sample) {
    // The sample is erased first, so every early return leaves it empty.
    sample.erase();
    if (r.X2 < r.X1 || r.Y2 < r.Y1) return 0;
    // The sides are computed in 64 bits so that a box spanning the 32-bit range cannot overflow.
    const int64_t width = int64_t(r.X2) - r.X1 + 1, height = int64_t(r.Y2) - r.Y1 + 1;
    if (shape == shEntireImage) {
        // Row by row straight from the plane, sized once.
        const int64_t n = width * height;
        sample.redim({0}, {int32_t(n - 1)});
        float* out = sample.data();
        // Each row is one memcpy of width floats starting at (X1, y), which relies on x being the
        // contiguous index of the plane's storage.
        for (int32_t y = r.Y1; y <= r.Y2; ++y, out += width) std::memcpy(out, &plane(r.X1, y), size_t(width) * 4);
        return n;
    }
    // A counting pass runs first so the sample can be sized exactly; the second pass fills it in
    // the same column-major order.
    int64_t n = 0;
    for (int32_t x = r.X1; x <= r.X2; ++x)
        for (int32_t y = r.Y1; y <= r.Y2; ++y) n += InRegion(shape, r, x, y);
    if (n == 0) return 0;
    sample.redim({0}, {int32_t(n - 1)});
    float* out = sample.data();
    for (int32_t x = r.X1; x <= r.X2; ++x)
        for (int32_t y = r.Y1; y <= r.Y2; ++y)
            if (InRegion(shape, r, x, y)) *out++ = plane(x, y);
    return n;
}

SampleStats ComputeStatistics(VBArray<float>& sample, int64_t n) {
    SampleStats s;
    // n only decides the empty case, which returns all zeros; the levels come from every value
    // held in sample.
    if (n <= 0) return s;
    // A blank (NaN) or infinite pixel takes no place in the levels: the sort
    // cannot place a NaN, so one blank left the median, minimum and maximum
    // arbitrary. The finite values are measured in a copy; a sample without
    // blanks is sorted and measured in place as ever.
    const bool all = ArrayOps::AllFinite(sample);
    VBArray<float> finite;
    // A copy is made only when some value is NaN or infinite.
    if (!all) finite = ArrayOps::FiniteValues(sample);
    VBArray<float>& values = all ? sample : finite;
    // When no value is finite, all seven fields are NaN, the spread fields included.
    if (values.empty()) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return {nan, nan, nan, nan, nan, nan, nan};
    }
    const int64_t m = int64_t(values.size());
    // With a single value, Variance and StdDev keep their zero defaults.
    if (m == 1) {
        // No spread to divide by m - 1: the one value stands for every level.
        s.Min = s.Mean = s.Max = s.Median = s.MMHalf = values(0);
        return s;
    }
    ArrayOps::SampleStatistics(values, s.Min, s.Mean, s.Max, s.Median, s.MMHalf, s.Variance, s.StdDev);
    return s;
}

LocationTexts DescribeLocation(int16_t shape, const SampleRegion& r, int64_t numPixels) {
    using NumberFormat::Str;
    LocationTexts t;
    t.XY = Str(r.Xc) + QStringLiteral(", ") + Str(r.Yc);
    switch (shape) {
        case shCircleFromCenter:
        case shAnnulus: t.Size = StringOps::SingleToText(r.Radius) + QStringLiteral(" radius"); break;
        case shEntireImage:
            // The entire image starts at 0, so its sides are X2 + 1 and Y2 + 1.
            t.Size = Str(std::abs(int64_t(r.X2) + 1)) + QStringLiteral(" x ") + Str(std::abs(int64_t(r.Y2) + 1));
            break;
        default:
            // Other shapes report the inclusive extent: X1 3 and X2 7 read as 5.
            t.Size = Str(std::abs(int64_t(r.X2) - r.X1) + 1) + QStringLiteral(" x ") +
                     Str(std::abs(int64_t(r.Y2) - r.Y1) + 1);
    }
    t.NumPix = Str(numPixels);
    return t;
}

bool BinSample(const float* values, int64_t n, float black, float white, float increment, SampleHistogram& h) {
    // The negated comparisons also reject a NaN black, white or increment before h is touched.
    if (!(white > black) || !(increment > 0)) return false;
    // Bin 0 is centred on black, so there are last + 1 bins. Black 0, white 100 and increment 10
    // give last 10 and 11 bins.
    const double bins = std::nearbyint(double((white - black) / increment));
    // This test also rejects a NaN bin count, and h is still unwritten on this return.
    if (!(bins <= MaxHistogramBins)) return false;
    const int32_t last = int32_t(bins);
    std::vector<int64_t> counts(size_t(last) + 1, 0);
    int64_t under = 0, over = 0;
    for (int64_t i = 0; i < n; ++i) {
        // Values round to the nearest bin, halves to even. With black 0 and increment 10, 14 goes
        // to bin 1 and 15 to bin 2. A value of -4 rounds to -0 and lands in bin 0, while -6 counts
        // as under.
        const double k = std::nearbyint(double((values[i] - black) / increment));
        if (k < 0)
            ++under;
        else if (k > last)
            ++over;
        else if (k >= 0)  // a NaN value belongs to no bin
            ++counts[size_t(k)];
    }
    h.Bins = last;
    h.Under = under;
    h.Over = over;
    h.Height.resize(counts.size());
    float top = -1e32f;
    for (size_t k = 0; k < counts.size(); ++k) {
        // An empty bin gets -0.3, which sits below a bin holding one value, whose log10 is 0.
        h.Height[k] = counts[k] > 0 ? float(std::log10(double(counts[k]))) : -0.3f;
        top = std::max(top, h.Height[k]);
    }
    // A highest bar of 2.5 gives Top 3, and so does a bar of exactly 2 (a count of 100); if every
    // bin is empty, the top of -0.3 gives 0.
    h.Top = std::floor(top + 1);
    return true;
}

// The step is one decade below the order of the bin count: 120 bins of width 0.5 give 5.0. A count
// of 0, a negative count, or 500000 or more gives the plain increment.
float GridStep(int32_t bins, float increment) {
    if (bins >= 1 && bins < 5) return increment / 10;
    if (bins >= 5 && bins < 50) return increment;
    if (bins >= 50 && bins < 500) return 10 * increment;
    if (bins >= 500 && bins < 5000) return 100 * increment;
    if (bins >= 5000 && bins < 50000) return 1000 * increment;
    if (bins >= 50000 && bins < 500000) return 10000 * increment;
    return increment;
}

bool ReadoutBin(const SampleHistogram& h, float X, float black, float increment, int32_t& bin, int32_t& count) {
    if (h.Height.empty() || !(increment > 0)) return false;
    const double k = std::nearbyint(double((X - black) / increment));
    // The bin uses the same rounding as BinSample. A NaN or non-positive k gives bin 0, and a k
    // above Bins gives Bins.
    bin = !(k > 0) ? 0 : k > h.Bins ? h.Bins : int32_t(k);
    const float height = h.Height[size_t(bin)];
    // Undoing the log recovers the count, so a height of 2.0 reads 100; the -0.3 of an empty bin
    // reads 0.
    count = height < 0 ? 0 : NumberFormat::RoundToInt32(std::pow(10.0, double(height)));
    return true;
}

QString SampleReport(const QString& fileName, int16_t shape, const SampleRegion& r, int64_t numPixels,
                     const SampleStats& s) {
    using StringOps::SingleToText;
    const QString box = point(r.X1, r.Y1) + QStringLiteral("-") + point(r.X2, r.Y2);
    const QString centre = point(r.Xc, r.Yc);
    QString t = QStringLiteral("Pixel Statistics Tool: ") + fileName + crlf;
    switch (shape) {
        case shCircleFromCenter:
            t += QStringLiteral("Region = Circle ") + centre + QStringLiteral(", ") + SingleToText(r.Radius) + crlf;
            break;
        case shRectangleFromCenter:
        case shRectangleFromCorner: t += QStringLiteral("Region = Rectangle ") + box + crlf; break;
        case shAnnulus:
            t += QStringLiteral("Region = Annulus") + crlf;
            t += QStringLiteral("Center = ") + centre + crlf;
            t += QStringLiteral("Inner radius = ") + SingleToText(r.InnerRadius) + crlf;
            t += QStringLiteral("Outer radius = ") + SingleToText(r.Radius) + crlf;
            break;
        case shHollowSquare:
            t += QStringLiteral("Region = Annular Square") + crlf;
            t += QStringLiteral("Center = ") + centre + crlf;
            t += QStringLiteral("Inner radius = ") + SingleToText(r.InnerRadius) + crlf;
            t += QStringLiteral("Inner region = ") + point(r.InnerX1, r.InnerY1) + QStringLiteral("-") +
                 point(r.InnerX2, r.InnerY2) + crlf;
            t += QStringLiteral("Outer radius = ") + SingleToText(r.Radius) + crlf;
            t += QStringLiteral("Outer region = ") + box + crlf;
            break;
        default: t += QStringLiteral("Region = Entire Image ") + box + crlf;
    }
    t += QStringLiteral("Number of pixels = ") + NumberFormat::Str(numPixels) + crlf;
    if (numPixels > 0) {
        t += QStringLiteral("Min       Mean      Max       Median    MMHalf    StdDev    ") + crlf;
        // Each value is padded to 10 characters to sit under its 10-wide heading; Variance is not
        // printed.
        for (float v : {s.Min, s.Mean, s.Max, s.Median, s.MMHalf, s.StdDev}) t += StringOps::PadRight(SingleToText(v), 10);
        t += crlf;
    }
    // The trailing extra CR LF ends the block with a blank line.
    return t + crlf;
}

}  // namespace PixelTools
