/*
 * Computes, apart from any window, what the magnitude extraction tool reads from its master image,
 * and writes the results into the ToolState it is handed. GetImageCharacteristics turns one press
 * and release into a star sigma, a sky level and noise, or a search box, chosen by half the drag's
 * length. MeasureSoft measures a clicked star with a soft-edged aperture, and AppendCandidate then
 * stores that result as a candidate. RemoveCandidatesNear only flags candidates and MarkCandidates
 * redraws every one of them, so the list keeps its guide-star slot at element 0 and its candidates
 * from element 1 on.
 */
#include "extraction/magextract.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "extraction/skysample.h"
#include "fileio/photometry.h"
#include "base/arrayops.h"
#include "base/numberformat.h"

namespace MagExtract {

namespace {

// Glyph values put in the document's CurrentGlyph: a line while a press is being read, a circle
// once a search box has been set.
constexpr int32_t cgCircle = 2, cgLine = 5;

// Under the default rounding mode, halves go to the even integer: 2.5 gives 2 and 3.5 gives 4.
int32_t nearest(double v) { return int32_t(std::nearbyint(v)); }

}  // namespace

float ThresholdFactor(int32_t v) {
    // Both branches give 1 at v = 100, so the factor is continuous: v = 50 gives 0.5 and v = 200
    // gives 2^4 = 16.
    const double f = double(v) / 100;
    return float(v <= 100 ? f : f * f * f * f);
}

QString TenthsText(float value) {
    const float tenfold = value * 10;
    // The negated test also rejects NaN and infinities, since every comparison with NaN is false.
    // Example: 1.25 becomes 12.5, rounds to 12 and shows as "1.2".
    if (!(std::fabs(tenfold) < 2147483647.5f)) throw KorError::standard(6, "mdiMagnitudeExtractionTool");
    const int32_t tenths = nearest(tenfold);
    return NumberFormat::Format(double(tenths) / 10, QStringLiteral("#0.0"));
}

Characteristic GetImageCharacteristics(ToolState& s, mdiDoc& d) {
    d.CurrentGlyph = cgLine;
    d.Draw_ClearMyGlyphs(kTool);
    const float X1 = d.XPixelDown, Y1 = d.YPixelDown;
    float X2 = d.XPixelUp, Y2 = d.YPixelUp;
    // A click without a drag gets a one-pixel diagonal, so R is about 0.707 and the click counts
    // as a star press instead of dividing nothing.
    if (float(std::fabs(Y1 - Y2) + std::fabs(X1 - X2)) < 1) {
        X2 = X1 + 1;
        Y2 = Y1 + 1;
    }
    const double dx = double(X1) - X2, dy = double(Y1) - Y2;
    // R is half the drag, so the drag is the circle's diameter and its midpoint (Xc, Yc) is the
    // centre.
    const float R = float(std::sqrt(dx * dx + dy * dy) / 2);
    const int32_t Xc = nearest((X1 + X2) / 2), Yc = nearest((Y1 + Y2) / 2);

    if (R < s.StarD) {
        // The star is centroided from the press point, not from the midpoint; the cyan mark is
        // still drawn at the midpoint. A failed centroid leaves StarSigma unchanged, and the
        // result of Photometry_Sigma is not checked.
        float X = X1, Y = Y1;
        if (!d.Photometry_Centroid(s.StarD, X, Y)) return Characteristic::Nothing;
        d.Photometry_Sigma(X, Y, s.StarD, s.inner, s.outer, s.StarSigma);
        d.Draw_Circle(float(Xc), float(Yc), s.StarD, kCyan, kTool);
        return Characteristic::Star;
    }
    if (R < 100) {
        const std::vector<float> sample = SkySample::Gather(d, Xc, Yc, R);
        // The sample must exceed 0.78 x StarD^2 pixels; with StarD = 6 that is 28.08, so at least
        // 29 pixels are needed.
        if (double(sample.size()) <= 0.78 * double(s.StarD * s.StarD)) return Characteristic::Nothing;
        d.Draw_Circle(float(Xc), float(Yc), R, kCyan, kTool);
        const SkySample::Levels sky = SkySample::Statistics(sample);
        s.SkyLevel = sky.Level;
        s.SkyNoise = sky.Noise;
        return Characteristic::Sky;
    }
    // Only a search box switches the glyph back to a circle; the star and sky outcomes leave the
    // line set at the top.
    d.CurrentGlyph = cgCircle;
    s.BoxXmin = nearest(std::min(X1, X2));
    s.BoxXmax = nearest(std::max(X1, X2));
    s.BoxYmin = nearest(std::min(Y1, Y2));
    s.BoxYmax = nearest(std::max(Y1, Y2));
    d.Draw_Rectangle(float(s.BoxXmin), float(s.BoxYmin), float(s.BoxXmax), float(s.BoxYmax), kRed, kTool);
    return Characteristic::SearchBox;
}

SoftMeasurement MeasureSoft(mdiDoc& d, float x, float y, const SoftInputs& in) {
    SoftMeasurement m;
    m.X = x;
    m.Y = y;
    // The centroid moves m.X and m.Y in place. outcome stays NoCentroid until the centroid
    // succeeds and becomes Measured only after both the magnitude and its error are computed.
    if (!d.Photometry_Centroid(in.StarD, m.X, m.Y)) return m;
    m.outcome = SoftMeasurement::NoPhotometry;
    if (!d.Photometry_SoftAperture(m.X, m.Y, in.StarD, in.inner, in.outer, m.StSum, m.StPix, m.SkSum, m.SkPix,
                                   m.StarMax))
        return m;
    // The error's noise step raises on degenerate counts; the star then has
    // no usable photometry.
    try {
        m.Mag = Photometry::SoftApertureMagnitude(m.StSum, m.SkSum, m.StPix, m.SkPix, in.Exposure, in.Zconstant);
        m.Sig = Photometry::SoftApertureMagnitudeSigma(m.StSum, m.SkSum, m.StPix, m.SkPix, in.Gain, in.DarkCurrent,
                                                       in.ReadoutNoise, m.Electrons, m.Noise);
    } catch (const std::exception&) {
        return m;
    }
    m.outcome = SoftMeasurement::Measured;
    return m;
}

QString TestStarPrompt(const SoftMeasurement& m) {
    using NumberFormat::Format;
    return QStringLiteral("Test Star (") + Format(m.X, QStringLiteral("###0")) + QLatin1Char(',') +
           Format(m.Y, QStringLiteral("###0")) + QStringLiteral("). Magnitude = ") +
           Format(m.Mag, QStringLiteral("#0.000")) + QStringLiteral(" Sigma: ") + Format(m.Sig, QStringLiteral("0.000")) +
           QStringLiteral(" ADU(max) = ") + Format(m.StarMax, QStringLiteral("0.000"));
}

void AppendCandidate(ToolState& s, const SoftMeasurement& m) {
    StarCandidate c;
    c.X = m.X;
    c.Y = m.Y;
    c.StSum = m.StSum;
    // StPix is a sum of fractional weights, so it is rounded here; NetADU below uses the unrounded
    // value.
    c.StPix = nearest(m.StPix);
    c.SkSum = m.SkSum;
    c.ADUmax = m.StarMax;
    // The net signal is the mean star pixel less the mean sky pixel, times the weight sum: StSum
    // 5000, StPix 100, SkSum 2000, SkPix 200 give 100 x (50 - 10) = 4000.
    c.NetADU = m.StPix * (m.StSum / m.StPix - m.SkSum / m.SkPix);
    c.SkyADU = m.SkSum / m.SkPix;
    c.Mag = m.Mag;
    c.Sig = m.Sig;
    c.Electrons = m.Electrons;
    c.Noise = m.Noise;
    c.Okay = true;
    // This restores the guide-star slot at element 0, so the first candidate lands at index 1.
    if (s.Candidates.empty()) s.Candidates.resize(1);
    s.Candidates.push_back(c);
}

QString AddedPrompt(const SoftMeasurement& m) {
    using NumberFormat::Format;
    return QStringLiteral("Added star at (") + Format(m.X, QStringLiteral("###0")) + QLatin1Char(',') +
           Format(m.Y, QStringLiteral("###0")) + QStringLiteral(") to candidate list. Mag: ") +
           Format(m.Mag, QStringLiteral("#0.000")) + QStringLiteral(" Sig: ") + Format(m.Sig, QStringLiteral("0.000"));
}

QString RemoveCandidatesNear(ToolState& s, float x, float y) {
    using NumberFormat::Format;
    QString prompt;
    // Index 0 is the guide-star slot and is never removed. Matches stay in the list with Okay
    // false, and the prompt is overwritten on each one, so it names the last match.
    for (size_t i = 1; i < s.Candidates.size(); ++i) {
        StarCandidate& c = s.Candidates[i];
        // Both differences must be under 2 pixels, which makes the test a square and not a circle.
        if (float(std::fabs(c.X - x)) < 2 && float(std::fabs(c.Y - y)) < 2) {
            c.Okay = false;
            prompt = QStringLiteral("Removed star at (") + Format(c.X, QStringLiteral("###0")) + QLatin1Char(',') +
                     Format(c.Y, QStringLiteral("###0")) + QStringLiteral(") from candidate list.");
        }
    }
    return prompt;
}

void MarkCandidates(const ToolState& s, mdiDoc& d) {
    // The tool's marks are cleared first, so each call replaces the earlier marks rather than
    // adding to them.
    d.Draw_ClearMyGlyphs(kTool);
    for (size_t i = 1; i < s.Candidates.size(); ++i) {
        const StarCandidate& c = s.Candidates[i];
        if (c.Okay)
            d.Draw_Circle(c.X, c.Y, s.StarD, kCyan, kTool);
        else
            d.Draw_Circle(c.X, c.Y, s.StarD - 1, kBlue, kTool);
    }
}

}  // namespace MagExtract
