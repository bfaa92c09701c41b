// MagExtract: what the magnitude extraction tool computes on its master image,
// apart from its window: the slider's threshold factor, the radius boxes'
// tenths, the star, sky and search-box measurements of a press and release,
// the soft-edged measurement of a clicked star, the manual candidate edits and
// the candidate marks. Everything works on a document and the tool state it
// is given; none of it shows a window or a message.
#pragma once
#include <QString>
#include <cstdint>

#include "extraction/magextractstate.h"

class mdiDoc;

namespace MagExtract {

constexpr int32_t kTool = 113;  // owner of the tool's marks
constexpr int32_t kRed = 255, kGreen = 65280, kBlue = 16711680, kCyan = 16776960;

// The finder's threshold factor of slider value v: v / 100 up to 100, then
// (v / 100)^4, so 0 .. 1 over the left half and 1 .. 16 over the right.
float ThresholdFactor(int32_t v);

// A radius box's text: the value rounded to the nearest tenth (ties to the
// even tenth) as "#0.0". KorError 6 when the tenfold leaves 32 bits.
QString TenthsText(float value);

// What one press and release on the master image measured.
enum class Characteristic { Nothing, Star, Sky, SearchBox };

// The press-and-release reading of the "Master Image" page on d with the
// state's StarD, inner and outer: a release within 2 x StarD of the press
// measures the star at the press (StarSigma), a longer one under 200 pixels
// samples the sky in the circle on the drag (SkyLevel, SkyNoise), a longer one
// sets the search box. Deletes the tool's marks first and draws its own.
Characteristic GetImageCharacteristics(ToolState& s, mdiDoc& d);

// The values a soft-edged star measurement reads from the window.
struct SoftInputs {
    float StarD = 0, inner = 0, outer = 0, Zconstant = 0, Gain = 0, ReadoutNoise = 0, DarkCurrent = 0;
    float Exposure = 0;
};

struct SoftMeasurement {
    enum Outcome { Measured, NoCentroid, NoPhotometry } outcome = NoCentroid;
    float X = 0, Y = 0;  // the centroid
    float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
    float Mag = 0, Sig = 0, Electrons = 0, Noise = 0;
};

// The star under (x, y): centroid of radius StarD, soft-edged aperture
// photometry, magnitude and error. A fault of the error computation counts
// as failed photometry.
SoftMeasurement MeasureSoft(mdiDoc& d, float x, float y, const SoftInputs& in);

// "Test Star (x,y). Magnitude = m Sigma: s ADU(max) = a".
QString TestStarPrompt(const SoftMeasurement& m);

// Appends the measured star to the candidates as a present one: StPix the
// rounded weight sum, the net signal and sky from the fractional counts.
void AppendCandidate(ToolState& s, const SoftMeasurement& m);
// "Added star at (x,y) to candidate list. Mag: m Sig: s".
QString AddedPrompt(const SoftMeasurement& m);

// Every candidate within 2 pixels of (x, y) in both X and Y made not Okay;
// the prompt names the last one ("" when none).
QString RemoveCandidatesNear(ToolState& s, float x, float y);

// The tool's marks deleted and each candidate marked: cyan radius StarD when
// present, blue StarD - 1 when dropped.
void MarkCandidates(const ToolState& s, mdiDoc& d);

}  // namespace MagExtract
