/*
 * Fits a six-constant linear plate solution from reference stars for each image, then turns the
 * target's pixel position into right ascension, declination, focal length and position angle.
 * PrepareToReceiveData must run first: it sizes every per-star and per-image vector and resets the
 * scale, epochs and validity. AddRefStarRADEC and AddRefStarXY then fill stars 1..RefStarCount,
 * and AddTargetXYandSolve solves each image. ComputePlateSolution writes RA0, DC0, A..F and the
 * residuals into members that SkyPosition and ComputeScaleAndAngle read. Numeric failures are
 * thrown through Quot or CheckFinite; AddTargetXYandSolve catches them and logs the image.
 */
#include "mmt/clsastrometry.h"

#include <cmath>

#include "astrometry/platesolution.h"
#include "error/korerror.h"
#include "mmt/mmtreport.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace {

constexpr double DegToRad = 0.017453292519943278;
constexpr double RadToDeg = 57.29577951308238;
constexpr double ArcsecPerRad = 206265;
constexpr const char* Source = "clsAstrometry";

// A quotient with VB's errors: x / 0 is 11, 0 / 0 and an overflow 6.
double Quot(double num, double den) {
    if (den == 0) throw KorError::standard(num == 0 ? 6 : 11, Source);
    const double q = num / den;
    if (!std::isfinite(q)) throw KorError::standard(6, Source);
    return q;
}

void CheckFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) throw KorError::standard(6, Source);
}

// The upper bound is inclusive: stars 0..RefStarCount and images 0..LastImageIndex.
void CheckIndex(int32_t index, int32_t max) {
    if (index < 0 || index > max) throw KorError::standard(9, Source);
}

}  // namespace

void clsAstrometry::PrepareToReceiveData(int32_t NumberOfImages, int32_t NumberofStars) {
    RefStarCount = NumberofStars;
    // One extra slot makes the star arrays 1-based. Negative counts give empty vectors.
    const std::size_t stars = std::size_t(std::max(0, NumberofStars + 1));
    for (auto* v : {&RefStarX, &RefStarY}) v->assign(stars, 0);
    for (auto* v : {&RefStarRA, &RefStarDEC, &RefStarPMRA, &RefStarPMDEC, &RefStarResidualRA, &RefStarResidualDEC})
        v->assign(stars, 0);
    RefStarName.assign(stars, {});
    LastImageIndex = NumberOfImages - 1;
    const std::size_t images = std::size_t(std::max(0, NumberOfImages));
    for (auto* v : {&TargetX, &TargetY, &ImageRArms, &ImageDCrms}) v->assign(images, 0);
    for (auto* v : {&SolvedRA, &SolvedDEC, &TargetJD, &ImageFocalLength, &ImagePA}) v->assign(images, 0);
    ImageFileName.assign(images, {});
    ImageGood.assign(images, false);
    // With the scale reset to 1.0, scaled coordinates equal raw pixels unless SetImageScale is
    // called after this.
    XPixelSize = YPixelSize = FocalLength = 1.0f;
    CatalogEpoch = ObservationEpoch = 2000.0;
    SolutionValid = false;
}

void clsAstrometry::SetImageScale(float xPixelSize, float yPixelSize, float focalLength) {
    XPixelSize = xPixelSize;
    YPixelSize = yPixelSize;
    FocalLength = focalLength;
}

// With both epochs fixed at 2000.0, ObservationEpoch - CatalogEpoch is 0, so proper motions add
// nothing to the positions.
bool clsAstrometry::SetEpochs(double, double) {
    CatalogEpoch = ObservationEpoch = 2000.0;
    return true;
}

void clsAstrometry::AddRefStarRADEC(int32_t ST, double RefRA, double RefDEC) {
    CheckIndex(ST, RefStarCount);
    const std::size_t k = std::size_t(ST);
    RefStarRA[k] = RefRA;
    RefStarDEC[k] = RefDEC;
    RefStarPMRA[k] = RefStarPMDEC[k] = 0;
    RefStarResidualRA[k] = RefStarResidualDEC[k] = 0;
}

// The image argument is ignored. Each call overwrites the star's pixel position, so the solution
// always uses the positions of the latest image.
void clsAstrometry::AddRefStarXY(int32_t, int32_t ST, float xpix, float ypix) {
    CheckIndex(ST, RefStarCount);
    RefStarX[std::size_t(ST)] = xpix;
    RefStarY[std::size_t(ST)] = ypix;
}

void clsAstrometry::DumpReferenceStarData(QString& RefStars) const {
    using NumberFormat::General;
    const QString gap = QStringLiteral("  ");
    // Runs over every slot including 0 and appends to RefStars, one CRLF-ended line per star.
    for (std::size_t k = 0; k < RefStarName.size(); ++k)
        RefStars += RefStarName[k] + gap + General(RefStarX[k]) + gap + General(RefStarY[k]) + gap +
                    General(RefStarRA[k]) + gap + General(RefStarDEC[k]) + gap + MMTReport::CRLF;
}

bool clsAstrometry::ReturnCoefficients(double& outRA0, double& outDC0, double& outA, double& outB, double& outC,
                                       double& outD, double& outE, double& outF) {
    // A failed solve throws out of here before any output is written.
    ComputePlateSolution();
    outRA0 = RA0;
    outDC0 = DC0;
    if (!SolutionValid) {
        outA = outB = outC = outD = outE = outF = 0;
        return false;
    }
    outA = A, outB = B, outC = C, outD = D, outE = E, outF = F;
    return true;
}

void clsAstrometry::ComputePlateSolution() {
    const int32_t n = RefStarCount;
    std::vector<double> X(std::size_t(n) + 1), Y(X.size()), alpha(X.size()), delta(X.size());
    for (int32_t k = 1; k <= n; ++k) {
        const std::size_t i = std::size_t(k);
        // Scaled coordinate = pixel * pixel size / focal length, e.g. 100 * 0.009 mm / 1000 mm
        // gives 0.0009.
        X[i] = Quot(double(RefStarX[i]) * XPixelSize, FocalLength);
        Y[i] = Quot(double(RefStarY[i]) * YPixelSize, FocalLength);
        // Proper motion in arcseconds a year, divided by 3600, gives degrees a year.
        alpha[i] = RefStarRA[i] + RefStarPMRA[i] / 3600 * (ObservationEpoch - CatalogEpoch);
        delta[i] = RefStarDEC[i] + RefStarPMDEC[i] / 3600 * (ObservationEpoch - CatalogEpoch);
    }
    // Stars on both sides of RA 0 are taken on star 1's side.
    double sumAlpha = 0, sumDelta = 0;
    for (int32_t k = 1; k <= n; ++k) {
        double& a = alpha[std::size_t(k)];
        // For example, star 1 at 359.5 and a star at 0.3 makes the latter 360.3, so the mean falls
        // near 359.9 rather than near 180.
        if (a < 90 && alpha[1] > 270) a += 360;
        if (a > 270 && alpha[1] < 90) a -= 360;
        sumAlpha += a;
        sumDelta += delta[std::size_t(k)];
    }
    // With no reference stars this is 0 / 0, so Quot throws error 6.
    RA0 = Quot(sumAlpha, n);
    DC0 = Quot(sumDelta, n);

    const double d0 = DC0 * DegToRad;
    std::vector<double> xi(X.size()), eta(X.size());
    double xiMean = 0, etaMean = 0, XMean = 0, YMean = 0;
    for (int32_t k = 1; k <= n; ++k) {
        const std::size_t i = std::size_t(k);
        const double dA = (alpha[i] - RA0) * DegToRad, d = delta[i] * DegToRad;
        // q is the cosine of the star's distance from the tangent point (RA0, DC0). xi and eta are
        // its gnomonic standard coordinates, and a star 90 degrees away makes q 0 and throws.
        const double q = std::cos(dA) * std::cos(d) * std::cos(d0) + std::sin(d) * std::sin(d0);
        xi[i] = Quot(std::cos(d) * std::sin(dA), q);
        eta[i] = Quot(std::sin(d) * std::cos(d0) - std::cos(dA) * std::cos(d) * std::sin(d0), q);
        xiMean += xi[i];
        etaMean += eta[i];
        XMean += X[i];
        YMean += Y[i];
    }
    xiMean /= n;
    etaMean /= n;
    XMean /= n;
    YMean /= n;
    double Sxx = 0, Syy = 0, Sxy = 0, Sux = 0, Suy = 0, Svx = 0, Svy = 0;
    std::vector<double> u(X.size()), v(X.size());
    for (int32_t k = 1; k <= n; ++k) {
        const std::size_t i = std::size_t(k);
        xi[i] -= xiMean;
        eta[i] -= etaMean;
        // After centring, u and v are how far the standard coordinates depart from the scaled
        // ones. The least-squares fit u ≈ a*xi + b*eta and v ≈ c*xi + d*eta uses the 2x2 normal
        // equations below.
        u[i] = xi[i] - (X[i] - XMean);
        v[i] = eta[i] - (Y[i] - YMean);
        Sxx += xi[i] * xi[i];
        Syy += eta[i] * eta[i];
        Sxy += xi[i] * eta[i];
        Sux += u[i] * xi[i];
        Suy += u[i] * eta[i];
        Svx += v[i] * xi[i];
        Svy += v[i] * eta[i];
    }
    // G is 0 exactly when the stars lie on one great circle; rounding leaves
    // a remainder far below the product of the two spreads.
    double G = Syy * Sxx - Sxy * Sxy;
    // Once G is zeroed, Quot throws for all four constants.
    if (std::fabs(G) <= 1e-12 * Sxx * Syy) G = 0;
    const double a = Quot(Syy * Sux - Sxy * Suy, G), b = Quot(Sxx * Suy - Sxy * Sux, G);
    const double c = Quot(Syy * Svx - Sxy * Svy, G), d = Quot(Sxx * Svy - Sxy * Svx, G);
    const double e = (xiMean - XMean) - a * xiMean - b * etaMean;
    const double f = (etaMean - YMean) - c * xiMean - d * etaMean;

    // The residual spread divides by n - 3, e.g. 5 stars divide by 2. With three or fewer stars
    // the residuals and rms keep their previous values.
    if (n > 3) {
        float sumR = 0, sumS = 0;
        for (int32_t k = 1; k <= n; ++k) {
            const std::size_t i = std::size_t(k);
            const float r = float(u[i] - a * xi[i] - b * eta[i]);
            const float s = float(v[i] - c * xi[i] - d * eta[i]);
            RefStarResidualRA[i] = r * ArcsecPerRad;
            RefStarResidualDEC[i] = s * ArcsecPerRad;
            sumR += r * r;
            sumS += s * s;
        }
        CurrentRArms = float(std::sqrt(double(sumR) / (n - 3)) * ArcsecPerRad);
        CurrentDCrms = float(std::sqrt(double(sumS) / (n - 3)) * ArcsecPerRad);
    }

    // From the fit, X = (1-a)*xi - b*eta - e and Y = -c*xi + (1-d)*eta - f. Inverting this 2x2
    // system with determinant H gives xi = A*X + B*Y + C and eta = D*X + E*Y + F.
    const double H = (1 - a) * (1 - d) - b * c;
    A = Quot(1 - d, H);
    B = Quot(b, H);
    C = Quot((1 - d) * e + b * f, H);
    D = Quot(c, H);
    E = Quot(1 - a, H);
    F = Quot(c * e + (1 - a) * f, H);
    CheckFinite({RA0, DC0, A, B, C, D, E, F});
    SolutionValid = true;
}

void clsAstrometry::SkyPosition(double x, double y, double& ra, double& dec) const {
    const double X = Quot(x * XPixelSize, FocalLength), Y = Quot(y * YPixelSize, FocalLength);
    const double xi = A * X + B * Y + C, eta = D * X + E * Y + F;
    // The Astrometry Tool's inverse projection: its two-argument arctangent
    // keeps a point beyond the pole on the far side of it.
    double hours = 0, decl = 0;
    Astrometry::StandardToRADEC(xi, eta, RA0, DC0, hours, decl);
    CheckFinite({decl});
    dec = decl;
    // Hours times 15 gives degrees, e.g. 1.5 h is 22.5.
    const double r = hours * 15;
    CheckFinite({r});
    ra = r;
}

void clsAstrometry::ComputeScaleAndAngle(int32_t IM) {
    const std::size_t i = std::size_t(IM);
    double a1 = 0, d1 = 0, a2 = 0, d2 = 0;
    // Two points 10 pixels either side of the target along y, 20 pixels apart.
    SkyPosition(TargetX[i], double(TargetY[i]) - 10, a1, d1);
    SkyPosition(TargetX[i], double(TargetY[i]) + 10, a2, d2);
    // The two points may straddle RA 0.
    double dA = a1 - a2;
    // For example, a1 = 359.9 and a2 = 0.1 give dA = -0.2, not 359.8.
    if (dA > 180) dA -= 360;
    if (dA < -180) dA += 360;
    // P is the RA difference scaled by the cosine of the mean declination, giving an arc on the
    // sky in degrees.
    const double P = dA * std::cos(((d1 + d2) / 2) / RadToDeg);
    const double Q = d1 - d2;
    double pa = 0;
    // Adding 180 for Q < 0 keeps the angle in -90..270.
    if (Q > 0)
        pa = std::atan(P / Q) * RadToDeg;
    else if (Q == 0)
        pa = P > 0 ? 90 : P < 0 ? -90 : 0;
    else
        pa = std::atan(P / Q) * RadToDeg + 180;
    // The span measured runs along y, so it is y pixels that it covers.
    const double focal = Quot(double(YPixelSize) * 20, Quot(std::sqrt(P * P + Q * Q), RadToDeg));
    CheckFinite({pa, focal});
    ImagePA[i] = pa;
    ImageFocalLength[i] = focal;
}

void clsAstrometry::AddTargetXYandSolve(int32_t IM, const QString& TargName, float xpix, float ypix, double JD,
                                        bool BadImage) {
    // A bad image index throws here, outside the try, to the caller.
    CheckIndex(IM, LastImageIndex);
    const std::size_t i = std::size_t(IM);
    ImageFileName[i] = TargName;
    TargetX[i] = xpix;
    TargetY[i] = ypix;
    double ra = 0, dec = 0;
    try {
        // A star whose position was not given (-100) cannot enter the fit.
        bool usable = RefStarCount >= 3 && RefStarRA[1] != 0 && RefStarRA[2] != 0 && RefStarRA[3] != 0;
        for (int32_t k = 1; usable && k <= RefStarCount; ++k)
            usable = RefStarRA[std::size_t(k)] != -100 && RefStarDEC[std::size_t(k)] != -100;
        if (!usable) {
            SolvedRA[i] = SolvedDEC[i] = 0;
        } else {
            ComputePlateSolution();
            SkyPosition(xpix, ypix, ra, dec);
            SolvedRA[i] = ra;
            SolvedDEC[i] = dec;
            ComputeScaleAndAngle(IM);
        }
        // When no fit was made, these are the rms values left by the previous fit.
        ImageRArms[i] = CurrentRArms;
        ImageDCrms[i] = CurrentDCrms;
        TargetJD[i] = JD;
        ImageGood[i] = !BadImage;
    } catch (...) {
        using NumberFormat::General;
        // ImageGood is not set here, so an image that fails after PrepareToReceiveData stays out
        // of the report.
        SolvedRA[i] = SolvedDEC[i] = 0;
        DataLogger::DataLog(QStringLiteral("Error in AddTargetXYandSolve: Image=") + General(IM) +
                            QStringLiteral(" Targ=") + TargName + QStringLiteral(" X=") + General(xpix) +
                            QStringLiteral(" Y=") + General(ypix) + QStringLiteral(" RA=") + General(ra) +
                            QStringLiteral(" Dec=") + General(dec) + MMTReport::CRLF);
    }
}

QString clsAstrometry::ReportTargetCoordinates(const QString& ColChar) const {
    using NumberFormat::Format;
    QString out = MMTReport::VersionLine() + QStringLiteral("Astrometry Report") + MMTReport::CRLF +
                  QStringLiteral("Reference stars = ") + QString::number(RefStarCount) + MMTReport::CRLF +
                  MMTReport::NowLine() +
                  QStringLiteral("Seq#;     Julian Day; Focal[mm]; PA[d.d];   X[pix];  Y[pix];    RA[d.d]; "
                                 "Dec[d.d]; RArms; DCrms; HH MM SS.ss; +DD MM SS.s; FileName") +
                  MMTReport::CRLF;
    for (std::size_t i = 0; i < ImageGood.size(); ++i) {
        if (!ImageGood[i]) continue;
        // Seq# is the image index in four digits. RA divided by 15 converts it to hours for the
        // sexagesimal column.
        out += Format(int32_t(i), QStringLiteral("0000")) + ColChar +
               Format(TargetJD[i], QStringLiteral(" ######0.000000")) + ColChar +
               Format(ImageFocalLength[i], QStringLiteral(" ####0.0000")) + ColChar +
               Format(ImagePA[i], QStringLiteral(" ##0.0000")) + ColChar +
               Format(TargetX[i], QStringLiteral(" ###0.000")) + ColChar +
               Format(TargetY[i], QStringLiteral(" ###0.000")) + ColChar +
               Format(SolvedRA[i], QStringLiteral(" ##0.000000")) + ColChar +
               Format(SolvedDEC[i], QStringLiteral(" ##0.000000")) + ColChar +
               Format(ImageRArms[i], QStringLiteral(" ###0.000")) + ColChar +
               Format(ImageDCrms[i], QStringLiteral(" ###0.000")) + ColChar + QStringLiteral(" ") +
               StringOps::HoursToHMS(SolvedRA[i] / 15) + ColChar + QStringLiteral(" ") +
               StringOps::DeclinationToDMS(SolvedDEC[i]) + ColChar + QStringLiteral(" ") + ImageFileName[i] +
               MMTReport::CRLF;
    }
    return out + MMTReport::CRLF;
}
