// The measurement and report of the single-star photometry tool, on a
// document: the aperture circles, the aperture photometry of one star with its
// noise model, and the data-log report texts.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace SingleStar {

struct Radii {
    float StarD = 6, inner = 9, outer = 15;
};

struct Constants {
    float Zconstant = 25, Gain = 1, DarkCurrent = 1, IntegrationTime = 60, ReadoutNoise = 10;
};

// One star's aperture photometry. ok: the aperture call succeeded, the noise
// model could be evaluated and the magnitude is not above 99.
struct Result {
    bool ok = false;
    bool brightness = false;  // the aperture call succeeded
    bool noiseModel = false;  // and its noise model could be evaluated
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    float StarMinusSky = 0, Sky = 0, StarElectrons = 0, Noise = 0, Magnitude = 0, MagSigma = 0;
};

// The aperture (apertureColor) and the two annulus circles (annulusColor)
// centred on (x, y), after the owner's earlier marks are deleted.
void DrawCircles(mdiDoc& d, float x, float y, const Radii& r, int32_t apertureColor, int32_t annulusColor,
                 int32_t tool);

// The sums at (x, y), the magnitude and its sigma. A noise model that cannot
// be evaluated (a zero signal, a negative variance) fails the photometry.
Result Measure(mdiDoc& d, float x, float y, const Radii& r, const Constants& c);

// The texts of the five instrument boxes, as the report prints them.
struct ConstantTexts {
    QString Zconstant, Gain, ReadoutNoise, DarkCurrent, IntegrationTime;
};

// The header block (lines ending CR LF, starting with an empty line) and the
// column line.
QString ReportHeader(const mdiDoc& d, const QString& caption, const Radii& r, int32_t StPix, int32_t SkPix,
                     const ConstantTexts& boxes);
// One data line: x, y, peak, sky, star minus sky, magnitude and sigma.
QString ReportLine(float x, float y, const Result& m);

// The plus-minus sign.
inline constexpr char16_t PlusMinus = u'\u00B1';

}  // namespace SingleStar
