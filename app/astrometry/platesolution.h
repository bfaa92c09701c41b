// The sky position of an image point from the plate solution a document
// carries: its plate constants turn the point's focal-plane position into
// standard coordinates about the tangent point (RA0, DEC0), and the inverse
// gnomonic projection turns those into right ascension and declination.
#pragma once

class mdiDoc;

namespace Astrometry {

// Right ascension (hours, 0 <= RA < 24) and declination (degrees) of the
// standard coordinates xi, eta (radians) about the tangent point ra0, dec0
// (degrees). The right-ascension offset takes the two-argument arctangent, so
// a field across the pole comes out on the right side of it.
void StandardToRADEC(double xi, double eta, double ra0, double dec0, double& AA, double& DD);

// The sky position of pixel (X, Y) of doc by its plate solution: X and Y as
// they are, scaled by the pixel size (micrometres) and the focal length
// (millimetres). A focal length of 0 raises KorError 11.
void ConvertXYtoRADEC(const mdiDoc& doc, float X, float Y, double& AA, double& DD);

}  // namespace Astrometry
