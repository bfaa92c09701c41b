// The single-image photometry tool's star list and its arithmetic: the
// variable star and the comparison stars measured on one image, the ensemble
// of the comparison stars, the differential magnitude of the variable against
// it, the window's magnitude texts and the data-log report.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "photometry/singlestar.h"

class mdiDoc;

namespace SingleImage {

// One star of the list, measured when it was clicked.
struct StarEntry {
    float StarX = 0, StarY = 0;
    float StSum = 0;
    int32_t StPix = 0;
    float SkSum = 0;
    int32_t SkPix = 0;
    float StarMax = 0;
    float StarADU = 0;  // net signal: StPix x (StSum / StPix - SkSum / SkPix)
    float SkyADU = 0;   // SkSum / SkPix
    float StarElectrons = 0, Noise = 0, Magnitude = 0, MagSigma = 0;
};

// The entry of a star measured at (x, y).
StarEntry EntryOf(float x, float y, const SingleStar::Result& m);

// Entry 0 is the ensemble of the comparison stars (all zero until Get
// Magnitude fills it), entry 1 the variable star, entries 2 .. StarCount the
// comparison stars C1, C2, ... in the order they were added.
struct StarList {
    std::vector<StarEntry> Entry{StarEntry{}};

    int32_t StarCount() const { return int32_t(Entry.size()) - 1; }
    // Back to the ensemble entry alone, all zero.
    void Clear() { Entry.assign(1, StarEntry{}); }
    // The highest index whose centre lies within StarD of (x, y), 0 when none.
    int32_t Hit(float x, float y, float StarD) const;
};

// The ensemble of comparison stars 2 .. StarCount: their summed aperture and
// annulus sums and counts, its net signal and sky level, and its magnitude and
// error. A noise model that cannot be evaluated raises the kernel's KorError.
StarEntry Ensemble(const StarList& list, float IntegrationTime, float Zconstant, float Gain, float DarkCurrent,
                   float ReadoutNoise);

// The net-signal magnitude -2.5 log10(StarADU), a net signal <= 0 counting as
// 80 magnitudes.
float NetMagnitude(const StarEntry& e);
// The error of the difference of two stars' magnitudes from their
// signal-to-noise ratios; KorError 6 when it is not a finite number.
float DifferenceSigma(const StarEntry& a, const StarEntry& b);

// "V = 12.345 ±0.012" for n = 1, "C<n-1> = ..." otherwise; for n = 3 a
// second line "C2-C1 = " with the difference and its error.
QString MagnitudeLine(const StarList& list, int32_t n);
// "0.512 ±0.023".
QString DifferentialText(float mag, float sigma);

// What the report reads besides the list and the document.
struct ReportInputs {
    float StarD = 0, inner = 0, outer = 0;
    QString IntegrationTime, Zconstant, Gain, ReadoutNoise, DarkCurrent;  // the boxes' texts
    QString ColSep = QStringLiteral(" ");
    double TimeZone = 0, ClockError = 0, HelioCorr = 0;
};

// The whole report, lines ending CR LF, starting with an empty line.
QString Report(const mdiDoc& d, const StarList& list, const ReportInputs& in);

}  // namespace SingleImage
