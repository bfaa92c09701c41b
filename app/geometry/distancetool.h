// The distance tool's arithmetic without a window: the separation and
// position angle of two stars in pixels, on the detector and on the sky,
// either from the user's focal length, pixel size and parallactic angle or
// from the plate solution of the image, and the data-log reports.
#pragma once
#include <QString>

class mdiDoc;

namespace DistanceTool {

// Degrees and radians as the tool converts them.
inline constexpr double DegToRad = 0.017453292519943278;
inline constexpr double RadToDeg = 57.29577951308238;

// Separation (arcseconds) and angle (degrees, 0 <= angle < 360, from north
// through east) of star 1 seen from star 2, by the small-angle formula;
// right ascensions in hours, declinations in degrees. The right-ascension
// difference is taken the short way round, so a pair on either side of 0 h
// is as close as it looks.
void SepAndPAofStars(double r0deg, double d0deg, double r1deg, double d1deg, double& sepsec, double& padeg);

// What the user typed, for an image without a plate solution.
struct UserValues {
    QString FocalLength;      // millimetres
    QString ParallacticAngle; // degrees
    QString PixelWidth;       // millimetres
    QString PixelHeight;      // millimetres
};

// One measurement of the pair (X1, Y1), (X2, Y2) in image pixels.
struct Measurement {
    bool PlateSolution = false;
    double Pixels = 0;    // separation in pixels
    double Microns = 0;   // on the detector
    double ArcSec = 0;    // from the focal length
    double PixelPA = 0;   // position angle from the pixel positions, 0..360
    // Plate solution only: the two sky positions (hours, degrees) and the
    // separation and position angle between them.
    double RA1 = 0, Dec1 = 0, RA2 = 0, Dec2 = 0;
    double SkyArcSec = 0, SkyPA = 0;
    // What the labels show: the sky values with a plate solution.
    double ShownArcSec() const { return PlateSolution ? SkyArcSec : ArcSec; }
    double ShownPA() const { return PlateSolution ? SkyPA : PixelPA; }
};

// The pair measured on doc: with doc's plate solution when it has one,
// otherwise with the user's values (read with StringOps::TextToSingle). The
// detector offsets use the pixel width across and the pixel height down.
Measurement Measure(const mdiDoc& doc, float X1, float Y1, float X2, float Y2, const UserValues& user);

// The data-log report of a measurement, every line ended by CR LF.
QString Report(const mdiDoc& doc, float X1, float Y1, float X2, float Y2, const Measurement& m,
               const UserValues& user);

// The text of the plate-constant box.
QString PlateConstantsText(const mdiDoc& doc);

}  // namespace DistanceTool
