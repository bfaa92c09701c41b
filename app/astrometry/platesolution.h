// The plate solution: six constants that turn an image point's focal-plane
// position into standard coordinates about a tangent point (RA0, DEC0),
// fitted by least squares to reference stars of known sky position, and the
// inverse gnomonic projection that turns standard coordinates back into
// right ascension and declination. Every pixel-to-sky conversion of the
// program goes through ConvertXYtoRADEC.
#pragma once
#include <cstdint>
#include <vector>

class mdiDoc;

namespace Astrometry {

struct AstrometryStar;

// Right ascension (hours, 0 <= RA < 24) and declination (degrees) of the
// standard coordinates xi, eta (radians) about the tangent point ra0, dec0
// (degrees). The right-ascension offset takes the two-argument arctangent, so
// a field across the pole comes out on the right side of it.
void StandardToRADEC(double xi, double eta, double ra0, double dec0, double& AA, double& DD);

// The sky position of pixel (X, Y) of doc by its plate solution: X and Y as
// they are, scaled by the pixel size (micrometres) and the focal length
// (millimetres). A focal length of 0 raises KorError 11. It does not look at
// AstrometrySet; callers do.
void ConvertXYtoRADEC(const mdiDoc& doc, float X, float Y, double& AA, double& DD);

// The epoch proper motions carry a catalogue position to: the image's
// decimal year, or 2000.0 (no motion) when it is below 1000.
double MotionEpoch(double imageEpoch);

// How far proper motions (arcseconds a year; pmRA is mu-alpha times cos
// delta) carry a star at declination delta (degrees) in years (the epoch
// moved to minus the catalogue's): degrees of right ascension and of
// declination.
void ProperMotionShift(double delta, double pmRA, double pmDec, double years, double& dAlpha, double& dDelta);

// Standard coordinates (radians) about (ra0, dec0) (degrees) of a catalogue
// star at alpha, delta (degrees, equinox and epoch 2000.0) moved to epoch by
// its proper motions (arcseconds a year; pmRA is mu-alpha times cos delta).
// The right-ascension difference is taken within ±180°.
void ReferenceStandardCoordinates(double alpha, double delta, float pmRA, float pmDec, double ra0, double dec0,
                                  double epoch, double& xi, double& eta);

// The text of KorError 5 for references that define no solution.
extern const char* const kDegenerateReferences;

struct PlateSolution {
    double RA0 = 0, DEC0 = 0;  // tangent point, degrees (RA0 not reduced to 0 … 360)
    double AstromA = 0, AstromB = 0, AstromC = 0, AstromD = 0, AstromE = 0, AstromF = 0;
    // Elements 1 … N (0 unused): residuals in arcseconds, 0 with three references.
    std::vector<float> RAResidual, DecResidual;
    float RArms = 0, DECrms = 0;  // arcseconds
};

// Solves the plate from refs 1 … N: plate coordinates X = pixelWidthMM · x /
// focal, Y = pixelHeightMM · y / focal; tangent point the references' mean;
// residuals and rms values only with more than three references. Fewer than
// three references, references on one line, a singular mapping or a focal
// length or pixel size of 0 raise KorError 5 (kDegenerateReferences).
PlateSolution SolvePlate(const std::vector<AstrometryStar>& refs, int32_t N, double pixelWidthMM,
                         double pixelHeightMM, double focal, double imageEpoch);

// Position angle (degrees) and focal length (mm) implied by doc's solution:
// the 20-pixel baseline down the centre column, from row Ymax/2 + 10 to
// Ymax/2 - 10, and the sky angle it spans.
void RefinePositionAngleAndFocalLength(const mdiDoc& doc, float& PA, float& FL);

}  // namespace Astrometry
