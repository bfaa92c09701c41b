/*
 * Holds one photometry run. The setters record the observer, camera and aperture constants.
 * PrepareToReceiveData sizes every per-image, per-star and per-filter table, and the adders then
 * fill images, filters, stars and measurements by index. Each measurement is reduced at once by
 * ComputeMagnitude through the Photometry kernel, and saturation and the caller's flag then fold
 * into mMeasGood. Airmass and heliocentric date are derived on demand from the stored positions,
 * the image's Julian date and the observer's site. -100 marks an angle or airmass that is absent.
 * PrepareToReceiveData must run before any adder, since it sets the bounds they check.
 */
#include "mmt/clsphotometry.h"

#include <cmath>
#include <string>

#include "error/korerror.h"
#include "fileio/photometry.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// The adders do not check their indices against the bounds; an index
// outside them is VB's subscript error rather than a write past the arrays.
void CheckPhotometryIndex(int32_t index, int32_t max, const char* source) {
    // Only this range is checked; the error is thrown before the adder writes anything for that
    // index.
    if (index < 0 || index > max) throw KorError::standard(9, source);
}

// -100 is the mark StoredAngle leaves for an angle that was not given; any other value counts as
// given.
bool IsGiven(float angle) { return angle != -100.0f; }

}  // namespace

bool clsPhotometry::ObserverProperties(const QString& ObserverName, double ObserverLongitude,
                                       double ObserverLatitude, double ObserverTimeZone) {
    // The negated range tests also reject NaN, since every comparison with NaN is false; the time
    // zone is taken unchecked.
    if (ObserverName.isEmpty() || !(ObserverLatitude >= -90 && ObserverLatitude <= 90) ||
        !(ObserverLongitude >= -180 && ObserverLongitude <= 180))
        return false;
    mObserverName = ObserverName;
    mObserverLongitude = ObserverLongitude;
    mObserverLatitude = ObserverLatitude;
    mObserverTimeZone = float(ObserverTimeZone);
    return true;
}

bool clsPhotometry::CCDProperties(float CCDGain, float CCDRon, float CCDDark, float CCDZero) {
    // Gain, readout noise and dark current of exactly 0 are refused, but negative values pass; the
    // zero point must lie in 0..25, both ends included, and nothing is stored on refusal.
    if (CCDGain == 0 || CCDRon == 0 || CCDDark == 0 || CCDZero < 0 || CCDZero > 25) return false;
    mCCDGain = CCDGain;
    mCCDRon = CCDRon;
    mCCDDark = CCDDark;
    mCCDZero = CCDZero;
    return true;
}

void clsPhotometry::ApertureProperties(float Aperture, float inner, float outer) {
    // Stored as given with no check; no reduction in this file reads these radii.
    mAperture = Aperture;
    mInner = inner;
    mOuter = outer;
}

void clsPhotometry::PrepareToReceiveData(int32_t NumberOfImages, int32_t NumberofStars, int32_t NumberOfFilters) {
    // The star bound is the count itself, not count - 1, because row 0 is the target. For example,
    // 10 images, 3 comparison stars and 2 filters give mImageMax 9, mStarMax 3 and FArrayMax 1, so
    // the image-by-star grids are 10 by 4 and mCompMag is 4 by 2.
    mImageMax = NumberOfImages - 1;
    mStarMax = NumberofStars;
    FArrayMax = NumberOfFilters - 1;
    // Negative counts clamp to 0, so the tables come out empty; assign discards every value of an
    // earlier run.
    const std::size_t images = std::size_t(std::max(0, NumberOfImages));
    const std::size_t stars = std::size_t(std::max(0, NumberofStars + 1));
    mImageName.assign(images, {});
    mImageExposure.assign(images, 0);
    mImageFilter.assign(images, {});
    mImageFilterIndex.assign(images, 0);
    mImageJD.assign(images, 0);
    mImageGood.assign(images, false);
    mStarName.assign(stars, {});
    mStarFunction.assign(stars, {});
    mStarRA.assign(stars, 0);
    mStarDEC.assign(stars, 0);
    mStarDefined.assign(stars, false);
    mCompMag = MMTGrid<CompMagEntry>(int32_t(stars), std::max(0, NumberOfFilters));
    // Each grid is rebuilt zero-filled, so a new run starts with no measurements.
    for (MMTGrid<float>* g : {&mCentroidX, &mCentroidY, &mStarSum, &mStarPixels, &mSkySum, &mSkyPixels, &mADUMax,
                              &mSignal, &mNoise, &mRawMag, &mRawSigma, &mAirmass})
        *g = MMTGrid<float>(int32_t(images), int32_t(stars));
    mMeasGood = MMTGrid<char>(int32_t(images), int32_t(stars));
    mMagComputed = MMTGrid<char>(int32_t(images), int32_t(stars));
}

bool clsPhotometry::AddAnImage(int32_t imagenumber, const QString& ImageName, float ImageExposure,
                               const QString& ImageFilter, double ImageJD, bool BadImage) {
    // All fields are written before the validity test, so a rejected image still keeps its name,
    // filter and date.
    CheckPhotometryIndex(imagenumber, mImageMax, "clsPhotometry.AddAnImage");
    const std::size_t i = std::size_t(imagenumber);
    mImageName[i] = ImageName;
    mImageExposure[i] = ImageExposure;
    mImageFilter[i] = ImageFilter.isEmpty() ? QStringLiteral("n/a") : ImageFilter;
    // The index is looked up in the list as it stands now, so AddFilters must come first or every
    // image gets -1.
    mImageFilterIndex[i] = FilterIndex(mImageFilter[i]);
    mImageJD[i] = ImageJD;
    mImageGood[i] = true;
    // "0 or less" is how documents say the exposure was not given.
    const bool exposureGiven = ImageExposure > 0 && std::isfinite(ImageExposure);
    // A JD of exactly 0 or an empty name counts like a missing exposure: the image is marked bad
    // and false is returned.
    if (!exposureGiven || BadImage || ImageJD == 0 || ImageName.isEmpty()) {
        mImageGood[i] = false;
        return false;
    }
    return true;
}

int32_t clsPhotometry::FilterIndex(const QString& name) const {
    // There is no early exit, so the last match wins; the scan stops at whichever is smaller,
    // FArrayMax or the list's last index.
    int32_t found = -1;
    for (int32_t f = 0; f <= FArrayMax && f < mFilterArray.size(); ++f)
        if (mFilterArray[f] == name) found = f;
    return found;
}

void clsPhotometry::AddFilters(const QStringList& FArray, const QString& AAVSOChart) {
    // FArrayMax comes from PrepareToReceiveData, so that call must precede this one; on a mismatch
    // the message is shown and the old list and chart are kept.
    if (FArray.size() - 1 != FArrayMax) {
        Ui::get().message({QStringLiteral("Error: UBound(mFilterArray) does not agree with FArrayMax."),
                           QStringLiteral("clsPhotometry.AddFilters"), Ui::OKOnly, Ui::NoIcon, 1});
        return;
    }
    mFilterArray = FArray;
    mAAVSOChart = AAVSOChart;
}

namespace {

float StoredAngle(double value, double low, double high) {
    // Out of range or NaN becomes -100: RA 361 or DEC -91 is stored as not given, while RA 360 and
    // DEC 90 are kept.
    return value >= low && value <= high ? float(value) : -100.0f;
}

}  // namespace

bool clsPhotometry::AddTargetStar(int32_t TargetNumber, const QString& TargetName, const QString& TargetFunction,
                                  double TargetRA, double TargetDEC) {
    CheckPhotometryIndex(TargetNumber, mStarMax, "clsPhotometry.AddTargetStar");
    const std::size_t n = std::size_t(TargetNumber);
    mStarName[n] = TargetName;
    mStarFunction[n] = TargetFunction;
    mStarRA[n] = StoredAngle(TargetRA, 0, 360);
    mStarDEC[n] = StoredAngle(TargetDEC, -90, 90);
    mStarDefined[n] = true;
    return true;
}

bool clsPhotometry::AddCompStar(int32_t StarNumber, const QString& StarName, const QString& StarFunction,
                                double StarRA, double StarDEC, const std::vector<float>& Mg,
                                const std::vector<float>& sg) {
    CheckPhotometryIndex(StarNumber, mStarMax, "clsPhotometry.AddCompStar");
    // Both vectors need an entry for every filter 0..FArrayMax; one that is short raises the
    // subscript error before anything is written.
    if (int64_t(Mg.size()) <= FArrayMax || int64_t(sg.size()) <= FArrayMax)
        throw KorError::standard(9, "clsPhotometry.AddCompStar");
    AddTargetStar(StarNumber, StarName, StarFunction, StarRA, StarDEC);
    for (int32_t f = 0; f <= FArrayMax; ++f) mCompMag(StarNumber, f) = {Mg[std::size_t(f)], sg[std::size_t(f)]};
    return true;
}

void clsPhotometry::AddAMeasurement(int32_t imagenumber, int32_t StarNumber, float CentroidX, float CentroidY,
                                    float StarSum, float starpixels, float SkySum, float skypixels, float ADUMax,
                                    bool MeasGood) {
    // Indices above the bounds return silently without storing; only negative ones reach the
    // subscript error below.
    if (imagenumber > mImageMax || StarNumber > mStarMax) return;
    CheckPhotometryIndex(imagenumber, mImageMax, "clsPhotometry.AddAMeasurement");
    CheckPhotometryIndex(StarNumber, mStarMax, "clsPhotometry.AddAMeasurement");
    const int32_t i = imagenumber, s = StarNumber;
    mCentroidX(i, s) = CentroidX;
    mCentroidY(i, s) = CentroidY;
    mStarSum(i, s) = StarSum;
    mStarPixels(i, s) = starpixels;
    mSkySum(i, s) = SkySum;
    mSkyPixels(i, s) = skypixels;
    mADUMax(i, s) = ADUMax;
    // Saturated stars keep their magnitude and sigma but are marked bad;
    // exactly 64000 is still good.
    if (!ComputeMagnitude(i, s) || ADUMax > 64000 || !MeasGood) mMeasGood(i, s) = false;
}

bool clsPhotometry::ComputeMagnitude(int32_t image, int32_t star) {
    const float t = mImageExposure[std::size_t(image)];
    const float S = mStarSum(image, star), npix = mStarPixels(image, star);
    const float B = mSkySum(image, star), nsky = mSkyPixels(image, star);
    // A failure clears the magnitude, the sigma and both flags; mSignal and mNoise keep whatever
    // they held.
    auto fail = [&] {
        mRawMag(image, star) = 0;
        mRawSigma(image, star) = 0;
        mMeasGood(image, star) = false;
        mMagComputed(image, star) = false;
        return false;
    };
    // A negative or NaN sky sum, or a non-finite exposure, fails before the kernel is called.
    if (!(B >= 0) || !std::isfinite(t)) return fail();
    float m = 0, s = 0, E = 0, noise = 0;
    try {
        // The kernel's CCD equation: -999 when the sums leave no net signal
        // or the exposure is not above 0; a sigma of 0 when the noise is not
        // above 0 or the SNR is 1.11 or less.
        m = Photometry::SoftApertureMagnitude(S, B, npix, nsky, t, mCCDZero);
        if (m == -999) return fail();
        s = Photometry::SoftApertureMagnitudeSigma(S, B, npix, nsky, mCCDGain, mCCDDark, mCCDRon, E, noise);
    } catch (const KorError&) {
        return fail();
    }
    // A zero sigma from the kernel counts as failure here, and so does NaN.
    if (!(s > 0)) return fail();
    mRawMag(image, star) = m;
    mRawSigma(image, star) = s;
    mSignal(image, star) = E;
    mNoise(image, star) = noise;
    mMeasGood(image, star) = true;
    mMagComputed(image, star) = true;
    return true;
}

namespace {
// Hardie's coefficients of u = X - 1, u^2 and u^3.
constexpr double kHardie1 = 0.0018167, kHardie2 = 0.002875, kHardie3 = 0.0008083;
}  // namespace

// Example: X = 2 gives u = 1 and 2 - 0.0018167 - 0.002875 - 0.0008083 = 1.99450.
double clsPhotometry::HardieAirmass(double X) {
    const double u = X - 1;
    return X - kHardie1 * u - kHardie2 * u * u - kHardie3 * u * u * u;
}

double clsPhotometry::HardieLimit() {
    // Where the polynomial's slope in X falls to 0: the root of
    // 3 c3 u^2 + 2 c2 u - (1 - c1) = 0 with u = X - 1.
    static const double limit = [] {
        // With a = 0.0024249, b = 0.00575 and c = -0.9981833, the positive root is u ≈ 19.14, so
        // the limit is X ≈ 20.14; it is computed once and cached.
        const double a = 3 * kHardie3, b = 2 * kHardie2, c = -(1 - kHardie1);
        return 1 + (-b + std::sqrt(b * b - 4 * a * c)) / (2 * a);
    }();
    return limit;
}

bool clsPhotometry::ComputeAirmass(int32_t image, int32_t star) {
    constexpr double pi = 3.1415926535;
    const double ra = mStarRA[std::size_t(star)], dec = mStarDEC[std::size_t(star)];
    if (!IsGiven(float(ra)) || !IsGiven(float(dec))) {
        mAirmass(image, star) = -100;
        return false;
    }
    // d counts days from JD 2451545 and T counts centuries of 36525 days; theta is the sidereal
    // angle in degrees.
    const double d = mImageJD[std::size_t(image)] - 2451545;
    const double T = d / 36525;
    const double theta = 280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000;
    double hours = theta / 15;
    // Whole days are subtracted so the hours fall in [0, 24) even for negative d.
    hours -= 24 * std::floor(hours / 24);
    // This is the hour angle in hours (sidereal time minus RA plus east-positive longitude),
    // turned into radians by pi/12.
    const double H = (hours - ra / 15 + mObserverLongitude / 15) * pi / 12;
    const double phi = mObserverLatitude * pi / 180, delta = dec * pi / 180;
    const double cosz = std::cos(delta) * std::cos(phi) * std::cos(H) + std::sin(delta) * std::sin(phi);
    // A cos z of exactly 0 is the horizon, where the secant is infinite.
    if (cosz == 0) {
        mAirmass(image, star) = -100;
        return false;
    }
    const double X = 1 / cosz;
    // A secant just below 1 from rounding is raised to 1 so acos gets a valid argument; a negative
    // secant (a star below the horizon) gives a zenith distance above 90 and is refused next.
    const double Xc = X > 0 && X < 1 ? 1.0 : X;
    const double zenith = std::acos(1 / Xc) * 57.2958;
    if (!(zenith < 90)) {
        mAirmass(image, star) = -100;
        return false;
    }
    // Past its maximum the polynomial falls with the secant, below 1 and then
    // below 0: a star that low has no airmass the formula can give.
    if (X > HardieLimit()) {
        mAirmass(image, star) = -100;
        return false;
    }
    mAirmass(image, star) = float(HardieAirmass(X));
    return true;
}

EarthDirection clsPhotometry::SunToEarth(double JD) {
    constexpr double k = 0.017453292519943278, twoPi = 6.28318530717958, pi = 3.14159265358979;
    const double d = JD - 2451545.0;
    // The mean orbital elements drift linearly with d; from them the Earth's heliocentric
    // longitude perihelion + nu is solved and then turned to equatorial axes.
    const double perihelion = (102.94719 + 9.11309e-6 * d) * k;
    const double a = 1.00000011 - 1.36893e-12 * d;
    const double e = 0.01671022 - 1.04148e-9 * d;
    const double L = (100.46435 + 0.985609101 * d) * k;
    const double f = (L - perihelion) / twoPi;
    // f is the mean anomaly in revolutions; its whole part is removed toward zero and a negative
    // remainder is raised by 2 pi, so M lies in [0, 2 pi).
    double M = (f >= 0 ? f - std::floor(std::fabs(f)) : f + std::floor(std::fabs(f))) * twoPi;
    if (M < 0) M += twoPi;
    // Kepler's equation by Newton steps; no events run here, so nothing can
    // replace the store under a report that asks for a date.
    double E = M, step = 0;
    do {
        step = E - e * std::sin(E) - M;
        // This is a Newton step on E - e sin E = M; with e near 0.0167 it settles in a few rounds.
        E -= step / (1 - e * std::cos(E));
    } while (std::fabs(step) > 1e-11);
    // The true anomaly comes from the eccentric anomaly; atan gives (-pi, pi), which is lifted
    // into [0, 2 pi).
    double nu = 2 * std::atan(std::tan(E / 2) * std::sqrt((1 + e) / (1 - e)));
    if (nu < 0) nu += twoPi;
    const double r = a * (1 - e * e) / (1 + e * std::cos(nu));
    const double x = r * std::cos(perihelion + nu), y = r * std::sin(perihelion + nu);
    constexpr double obliquity = 0.4089182868111669;
    // Rotating about x by the obliquity turns ecliptic (x, y, 0) into equatorial (x, Y, Zc).
    const double Y = y * std::cos(obliquity), Zc = y * std::sin(obliquity);
    // (-x, -Y) points from the Earth to the Sun, so this is the Sun's right ascension; adding 12
    // hours flips it back to the Sun-to-Earth direction.
    double sunHours = std::atan2(-Y, -x) * 12 / pi;
    if (sunHours < 0) sunHours += 24;
    double earthHours = sunHours + 12;
    if (earthHours > 24) earthHours -= 24;
    return {earthHours, std::atan(Zc / std::sqrt(x * x + Y * Y)) * 180 / pi};
}

double clsPhotometry::ComputeHJD(double JD, double RAdeg, double DECdeg) {
    if (!(RAdeg >= 0 && RAdeg <= 360) || !(DECdeg >= -90 && DECdeg <= 90))
        throw KorError::standard(5, "clsPhotometry.ComputeHJD");
    constexpr double pi = 3.14159265358979;
    const EarthDirection earth = SunToEarth(JD);
    const double alpha = RAdeg * pi / 180, delta = DECdeg * pi / 180;
    const double alphaE = earth.alphaHours * pi / 12, deltaE = earth.deltaDegrees * pi / 180;
    // c is the cosine of the angle between the star and the Sun-to-Earth direction, in -1..1, so
    // the shift is at most about 0.00578 days either way; the distance r is not used.
    const double c = std::cos(delta) * std::cos(alpha) * std::cos(deltaE) * std::cos(alphaE) +
                     std::cos(delta) * std::sin(alpha) * std::cos(deltaE) * std::sin(alphaE) +
                     std::sin(delta) * std::sin(deltaE);
    // 8.3168775 minutes of light time for the astronomical unit.
    return JD + c * 8.3168775 / 1440;
}

QString clsPhotometry::Pad(const QString& Old, int DesiredLength) {
    return DesiredLength < 0 ? StringOps::PadLeft(Old, -DesiredLength) : StringOps::PadRight(Old, DesiredLength);
}
