#include "astrometry/platesolution.h"

#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"

namespace Astrometry {

namespace {
constexpr double DegToRad = 0.017453292519943278;
constexpr double RadToDeg = 57.29577951308238;
}  // namespace

void StandardToRADEC(double xi, double eta, double ra0, double dec0, double& AA, double& DD) {
    const double s = std::sin(dec0 * DegToRad), c = std::cos(dec0 * DegToRad);
    const double t = c - s * eta;
    const double rho = std::sqrt(t * t + xi * xi);
    const double dAlpha = std::atan2(xi, t) * RadToDeg;
    DD = std::atan((s + c * eta) / rho) * RadToDeg;
    AA = (ra0 + dAlpha) / 15;
    if (AA < 0) AA += 24;
    if (AA >= 24) AA -= 24;
}

void ConvertXYtoRADEC(const mdiDoc& doc, float X, float Y, double& AA, double& DD) {
    if (doc.FocalLength == 0) throw KorError::standard(11);
    const double u = double(doc.PixelWidth) / 1000 * X / doc.FocalLength;
    const double v = double(doc.PixelHeight) / 1000 * Y / doc.FocalLength;
    const double xi = doc.AstromA * u + doc.AstromB * v + doc.AstromC;
    const double eta = doc.AstromD * u + doc.AstromE * v + doc.AstromF;
    StandardToRADEC(xi, eta, doc.RA0, doc.DEC0, AA, DD);
}

}  // namespace Astrometry
