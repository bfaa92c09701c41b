/*
 * Fits and applies the plate solution. SolvePlate takes reference stars (index 1 … N) with pixel
 * and catalogue positions, moves the catalogue positions to the image epoch and projects them
 * gnomonically about their mean with ReferenceStandardCoordinates, then fits by least squares an
 * affine map from plate to standard coordinates. ConvertXYtoRADEC applies the six constants a
 * document holds, and StandardToRADEC inverts the projection. RefinePositionAngleAndFocalLength
 * reads orientation and scale back out of a solved document through two such conversions.
 */
#include "astrometry/platesolution.h"

#include <cmath>

#include "astrometry/astrotool.h"
#include "document/mdidoc.h"
#include "error/korerror.h"

namespace Astrometry {

namespace {
constexpr double DegToRad = 0.017453292519943278;
constexpr double RadToDeg = 57.29577951308238;
// Radians to arcseconds.
constexpr double kArcsec = 206265;
// The focal-length refinement's own constant.
constexpr double kRefineRadToDeg = 57.2958;

// a within -range/2 … +range/2.
double wrapped(double a, double range) {
    while (a > range / 2) a -= range;
    while (a < -range / 2) a += range;
    return a;
}

// Each rejection in SolvePlate goes through here, so all of them raise KorError 5 with the one
// message.
[[noreturn]] void degenerate() { throw KorError(5, kDegenerateReferences, "ReduceAstrometry"); }
}  // namespace

const char* const kDegenerateReferences =
    "The reference stars do not define a plate solution: select at least three stars that do not lie on one line.";

void StandardToRADEC(double xi, double eta, double ra0, double dec0, double& AA, double& DD) {
    const double s = std::sin(dec0 * DegToRad), c = std::cos(dec0 * DegToRad);
    const double t = c - s * eta;
    const double rho = std::sqrt(t * t + xi * xi);
    const double dAlpha = std::atan2(xi, t) * RadToDeg;
    DD = std::atan((s + c * eta) / rho) * RadToDeg;
    // ra0 is not reduced, so the sum can fall below 0: ra0 = -2°, dAlpha = 1° gives -0.067 h, then
    // 23.933 h. Only one correction is made in each direction.
    AA = (ra0 + dAlpha) / 15;
    if (AA < 0) AA += 24;
    if (AA >= 24) AA -= 24;
}

void ConvertXYtoRADEC(const mdiDoc& doc, float X, float Y, double& AA, double& DD) {
    if (doc.FocalLength == 0) throw KorError::standard(11);
    // Micrometres / 1000 give millimetres, and over a focal length in millimetres a dimensionless
    // plate coordinate: 9 µm, X = 100 and 1000 mm give u = 0.0009.
    const double u = double(doc.PixelWidth) / 1000 * X / doc.FocalLength;
    const double v = double(doc.PixelHeight) / 1000 * Y / doc.FocalLength;
    const double xi = doc.AstromA * u + doc.AstromB * v + doc.AstromC;
    const double eta = doc.AstromD * u + doc.AstromE * v + doc.AstromF;
    StandardToRADEC(xi, eta, doc.RA0, doc.DEC0, AA, DD);
}

double MotionEpoch(double imageEpoch) { return imageEpoch < 1000 ? 2000.0 : imageEpoch; }

void ProperMotionShift(double delta, double pmRA, double pmDec, double years, double& dAlpha, double& dDelta) {
    // pmRA is the motion on the sky (mu-alpha cos delta); the right
    // ascension moves by its secant. Without motion no secant is formed, so
    // a star at the pole stays finite.
    dAlpha = years != 0 && pmRA != 0 ? years * pmRA / (3600 * std::cos(delta * DegToRad)) : 0;
    // Example: pmDec 0.5″ a year over 10 years moves the star 5″, that is 0.00139°.
    dDelta = years * pmDec / 3600;
}

void ReferenceStandardCoordinates(double alpha, double delta, float pmRA, float pmDec, double ra0, double dec0,
                                  double epoch, double& xi, double& eta) {
    double shiftA = 0, shiftD = 0;
    ProperMotionShift(delta, pmRA, pmDec, epoch - 2000, shiftA, shiftD);
    // Wrapping to ±180° lets a tangent point outside 0 … 360 work: alpha 359° and ra0 -1° give
    // 360, which wraps to 0.
    const double dAlpha = wrapped(alpha - ra0, 360) + shiftA;
    const double d = (shiftD + delta) * DegToRad;
    const double da = dAlpha * DegToRad;
    const double d0 = dec0 * DegToRad;
    const double H = std::cos(d) * std::cos(d0) * std::cos(da) + std::sin(d) * std::sin(d0);
    xi = std::cos(d) * std::sin(da) / H;
    eta = (std::sin(d) * std::cos(d0) - std::cos(d) * std::sin(d0) * std::cos(da)) / H;
}

PlateSolution SolvePlate(const std::vector<AstrometryStar>& refs, int32_t N, double pixelWidthMM,
                         double pixelHeightMM, double focal, double imageEpoch) {
    // refs is indexed 1 … N, so it needs more than N elements; a zero focal length or pixel size
    // would divide by zero or collapse the plate coordinates below.
    if (N < 3 || size_t(N) >= refs.size() || focal == 0 || pixelWidthMM == 0 || pixelHeightMM == 0)
        degenerate();
    const double epoch = MotionEpoch(imageEpoch);
    const size_t n = size_t(N);
    std::vector<double> X(n + 1), Y(n + 1), xi(n + 1), eta(n + 1), alpha(n + 1);
    PlateSolution s;

    // Tangent point: the references' mean, right ascensions near 0 h taken
    // on the side of the first one.
    const double alpha1 = refs[1].RA * 15;
    double sumA = 0, sumD = 0;
    for (size_t i = 1; i <= n; ++i) {
        double a = refs[i].RA * 15;
        // Example: with the first reference at 359° and another at 1°, the second is taken as 361°
        // and the mean is 360°, not 180°.
        if (a < 90 && alpha1 > 270) a += 360;
        if (a > 270 && alpha1 < 90) a -= 360;
        alpha[i] = a;
        sumA += a;
        sumD += refs[i].Dec;
    }
    s.RA0 = sumA / N;
    s.DEC0 = sumD / N;

    double Xbar = 0, Ybar = 0, xiBar = 0, etaBar = 0;
    for (size_t i = 1; i <= n; ++i) {
        X[i] = pixelWidthMM * refs[i].X / focal;
        Y[i] = pixelHeightMM * refs[i].Y / focal;
        // This takes the raw right ascension, not alpha[i]; the wrapping inside handles the
        // whole-turn difference.
        ReferenceStandardCoordinates(refs[i].RA * 15, refs[i].Dec, refs[i].PMRA, refs[i].PMDec, s.RA0, s.DEC0,
                                     epoch, xi[i], eta[i]);
        Xbar += X[i], Ybar += Y[i], xiBar += xi[i], etaBar += eta[i];
    }
    Xbar /= N, Ybar /= N, xiBar /= N, etaBar /= N;

    // Differences between standard and plate coordinates, regressed on the
    // standard coordinates (all centred).
    std::vector<double> u(n + 1), v(n + 1);
    double Sxx = 0, Syy = 0, Sxy = 0, Sxu = 0, Syu = 0, Sxv = 0, Syv = 0;
    for (size_t i = 1; i <= n; ++i) {
        xi[i] -= xiBar, eta[i] -= etaBar;
        // This fits xi - X = p0 + p1·xi + p2·eta, and eta - Y the same way with q0, q1 and q2.
        u[i] = xi[i] - (X[i] - Xbar);
        v[i] = eta[i] - (Y[i] - Ybar);
        Sxx += xi[i] * xi[i], Syy += eta[i] * eta[i], Sxy += xi[i] * eta[i];
        Sxu += xi[i] * u[i], Syu += eta[i] * u[i], Sxv += xi[i] * v[i], Syv += eta[i] * v[i];
    }
    const double G = Syy * Sxx - Sxy * Sxy;
    // References on one line (or fewer than three distinct ones) leave the
    // normal equations singular up to rounding.
    if (!(G > 1e-12 * Sxx * Syy)) degenerate();
    const double p1 = (Syy * Sxu - Sxy * Syu) / G, p2 = (Sxx * Syu - Sxy * Sxu) / G;
    const double q1 = (Syy * Sxv - Sxy * Syv) / G, q2 = (Sxx * Syv - Sxy * Sxv) / G;
    const double p0 = xiBar - Xbar - p1 * xiBar - p2 * etaBar;
    const double q0 = etaBar - Ybar - q1 * xiBar - q2 * etaBar;
    // K is the determinant of the fitted map X = (1 - p1)xi - p2·eta - p0, Y = -q1·xi + (1 -
    // q2)eta - q0. A … F below are its inverse, giving xi and eta from X and Y.
    const double K = 1 - p1 - q2 + p1 * q2 - p2 * q1;
    if (K == 0 || !std::isfinite(K)) degenerate();

    s.RAResidual.assign(n + 1, 0);
    s.DecResidual.assign(n + 1, 0);
    // With three references the three parameters per axis fit exactly and leave no degree of
    // freedom; N - 3 below is that count.
    if (N > 3) {
        float sumX = 0, sumY = 0;
        for (size_t i = 1; i <= n; ++i) {
            const float rx = float(u[i] - p1 * xi[i] - p2 * eta[i]);
            const float ry = float(v[i] - q1 * xi[i] - q2 * eta[i]);
            // kArcsec turns radians into arcseconds: 1e-5 rad is about 2.06″.
            s.RAResidual[i] = float(rx * kArcsec);
            s.DecResidual[i] = float(ry * kArcsec);
            sumX += rx * rx;
            sumY += ry * ry;
        }
        s.RArms = float(std::sqrt(double(sumX) / (N - 3)) * kArcsec);
        s.DECrms = float(std::sqrt(double(sumY) / (N - 3)) * kArcsec);
    }

    s.AstromA = (1 - q2) / K;
    s.AstromB = p2 / K;
    s.AstromC = ((1 - q2) * p0 + p2 * q0) / K;
    s.AstromD = q1 / K;
    s.AstromE = (1 - p1) / K;
    s.AstromF = (q1 * p0 + (1 - p1) * q0) / K;
    return s;
}

void RefinePositionAngleAndFocalLength(const mdiDoc& doc, float& PA, float& FL) {
    const double h = double(doc.PixelHeight) / 1000;
    const float xc = float(doc.Xmax / 2.0);
    double RA1 = 0, Dec1 = 0, RA2 = 0, Dec2 = 0;
    ConvertXYtoRADEC(doc, xc, float(doc.Ymax / 2.0 - 10), RA1, Dec1);
    ConvertXYtoRADEC(doc, xc, float(doc.Ymax / 2.0 + 10), RA2, Dec2);
    // A centre column across 0 h gives hours a whole turn apart.
    const double dRA = wrapped(RA1 - RA2, 24) * 15 * std::cos(((Dec2 + Dec1) / 2) / kRefineRadToDeg);
    const double dDec = Dec1 - Dec2;
    double pa = 0;
    // The branches pick the quadrant: a negative dDec adds 180°, and a zero dDec gives ±90° or 0
    // without dividing.
    if (dDec > 0)
        pa = std::atan(dRA / dDec) * kRefineRadToDeg;
    else if (dDec == 0)
        pa = dRA > 0 ? 90 : dRA < 0 ? -90 : 0;
    else
        pa = std::atan(dRA / dDec) * kRefineRadToDeg + 180;
    PA = float(pa);
    // The 20 pixels in millimetres over the spanned angle in radians: 9 µm pixels (0.18 mm)
    // spanning 0.01° give about 1031 mm.
    FL = float((20 * h) / (std::sqrt(dDec * dDec + dRA * dRA) / kRefineRadToDeg));
}

}  // namespace Astrometry
