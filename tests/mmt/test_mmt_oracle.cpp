// The store's airmass and heliocentric dates and the astrometry's plate
// solution against erfa and astropy.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "mmt/clsastrometry.h"
#include "mmt/clsphotometry.h"
#include "mmtfixture.h"
#include "oracle.h"

namespace {

// Quiet, offline astropy: no downloads, no warnings in the printed numbers.
const char* const AstropyPreamble =
    "import warnings\n"
    "warnings.simplefilter('ignore')\n"
    "import numpy as np, erfa\n"
    "from astropy import log\n"
    "log.setLevel('ERROR')\n"
    "from astropy.utils import iers\n"
    "iers.conf.auto_download = False\n"
    "iers.conf.iers_degraded_accuracy = 'warn'\n"
    "import astropy.units as u\n"
    "from astropy.time import Time\n"
    "from astropy.coordinates import SkyCoord, EarthLocation\n"
    "from astropy.wcs import WCS\n";

}  // namespace

// The case's altitude comes from a Python script run through erfa. The hour angle is gmst82 plus
// the east longitude less the right ascension, hd2ae turns it into an altitude, and the script
// prints that altitude with Hardie's polynomial in its secant. The store then computes the same
// case, and both airmasses must agree wherever the star stands high enough.
TEST(MMTOracle, AirmassIsHardiesFormulaOnTheErfaAltitude) {
    struct Case {
        double jd, lat, lon;
        float ra, dec;
    };
    // A fixed seed makes the 1500 random skies the same on every run, so the minimum counts
    // checked at the end hold for this one sequence.
    std::mt19937 rng(79);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // First the fault report's target 1.03 degrees high (observer 10 E, 50 N)
    // and a star 30 degrees high seen from the pole; then random skies.
    std::vector<Case> cases{{2451560.372, 50, 10, 180, 10}, {2460000.5, 90, 12, 150, 30}};
    for (int i = 0; i < 1500; ++i)
        cases.push_back({uniform(2440000, 2470000), uniform(-80, 80), uniform(-180, 180), float(uniform(0, 360)),
                         float(uniform(-85, 85))});
    std::ostringstream script;
    // Seventeen significant digits carry each double unchanged into Python, including each float
    // widened to a double. Both sides therefore compute from identical inputs, including the float
    // right ascension and declination the store is given.
    script.precision(17);
    script << AstropyPreamble << "cases = [";
    for (const Case& c : cases) script << "(" << c.jd << "," << c.lat << "," << c.lon << "," << c.ra << "," << c.dec << "),";
    script << "]\n"
              "for jd, lat, lon, ra, dec in cases:\n"
              "    ha = erfa.gmst82(jd, 0) + np.radians(lon) - np.radians(ra)\n"
              "    az, alt = erfa.hd2ae(ha, np.radians(dec), np.radians(lat))\n"
              "    X = 1 / np.sin(alt)\n"
              "    print(repr(float(np.degrees(alt))), repr(float(X - 0.0018167 * (X - 1) - 0.002875 * (X - 1)**2"
              " - 0.0008083 * (X - 1)**3)))\n";
    // The script prints one line per case in case order, and the stream reads them back as
    // whitespace-separated pairs in that same order.
    std::istringstream expected(oracle::runPython(script.str()));
    int compared = 0, tooLow = 0;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        double altitude = 0, airmass = 0;
        ASSERT_TRUE(expected >> altitude >> airmass);
        // The first two cases check the oracle itself: seen from latitude 90 the altitude equals
        // the declination, so the star at Dec 30 must stand exactly 30 degrees high.
        if (k == 0) { EXPECT_NEAR(altitude, 1.03, 0.005); }
        if (k == 1) { EXPECT_NEAR(altitude, 30, 1e-6); }
        // At or below the horizon the store is not asked for an airmass at all.
        if (altitude <= 0) continue;
        // A fresh store per case carries no observer, target or image over from the previous case.
        clsPhotometry p;
        ASSERT_TRUE(p.ObserverProperties("KOR", c.lon, c.lat, 0));
        p.PrepareToReceiveData(1, 0, 1);
        p.AddTargetStar(0, "VAR", "V", c.ra, c.dec);
        p.AddAnImage(0, "a.fits", 10, "V", c.jd, false);
        // Below 2.8 degrees (secant above 20.47) Hardie's polynomial has
        // turned down: no airmass. Between 2.8 and 2.9 lies the top itself.
        const double secant = 1 / std::sin(altitude * M_PI / 180);
        // Here ComputeAirmass must refuse and leave the marker value -100 in the table.
        if (altitude < 2.8) {
            EXPECT_FALSE(p.ComputeAirmass(0, 0)) << c.jd << " " << altitude << " " << secant;
            EXPECT_EQ(p.mAirmass(0, 0), -100.0f);
            ++tooLow;
        } else if (altitude > 2.9) {
            ASSERT_TRUE(p.ComputeAirmass(0, 0)) << c.jd << " " << altitude;
            EXPECT_NEAR(p.mAirmass(0, 0), airmass, 1e-6 * airmass) << c.jd << " " << c.lat << " " << c.ra;
            ++compared;
        }
    }
    // Both floors make sure the random draw reached each branch: at least 300 compared and at
    // least two refused.
    EXPECT_GE(compared, 300);
    EXPECT_GE(tooLow, 2);
}

// Astropy's heliocentric light-travel time, taken at the geocentre (an EarthLocation at 0, 0, 0),
// is the oracle for ComputeHJD less the date; 1.1e-4 day is about 9.5 seconds.
TEST(MMTOracle, HeliocentricDateWithinTheFixedLightTimeOfAstropy) {
    std::mt19937 rng(7979);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    struct Case {
        double jd, ra, dec;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 300; ++i) cases.push_back({uniform(2448000, 2460000), uniform(0, 360), uniform(-89, 89)});
    std::ostringstream script;
    script.precision(17);
    // An N by 3 array lets the script slice dates, right ascensions and declinations as columns.
    script << AstropyPreamble << "cases = np.array([";
    for (const Case& c : cases) script << "(" << c.jd << "," << c.ra << "," << c.dec << "),";
    script << "])\n"
              "t = Time(cases[:, 0], format='jd', scale='utc')\n"
              "loc = EarthLocation.from_geocentric(0, 0, 0, unit=u.m)\n"
              "ltt = t.light_travel_time(SkyCoord(cases[:, 1], cases[:, 2], unit='deg'), kind='heliocentric',"
              " location=loc)\n"
              "for d in ltt.to_value(u.day):\n"
              "    print(repr(float(d)))\n";
    std::istringstream expected(oracle::runPython(script.str()));
    for (const Case& c : cases) {
        double lightTime = 0;
        ASSERT_TRUE(expected >> lightTime);
        EXPECT_NEAR(clsPhotometry::ComputeHJD(c.jd, c.ra, c.dec) - c.jd, lightTime, 1.1e-4)
            << c.jd << " " << c.ra << " " << c.dec;
    }
}

TEST(MMTOracle, PlateSolutionOnAstropyTangentPlanes) {
    mmtfix::App();
    const std::vector<std::pair<double, double>> stars{{120, 90},  {900, 140}, {860, 700},
                                                      {150, 650}, {500, 400}, {700, 260}};
    struct Case {
        double ra0, dec0, rotation;
        bool ySouth;
        double targetX, targetY;
    };
    // The tangent points at RA 0.05 and 359.95 put reference stars on both sides of RA 0.
    const Case cases[] = {
        {150, 30, 17, false, 433.25, 371.5},   {0.05, -20, 17, false, 610.5, 222.75},
        {359.95, 70, 17, false, 290, 555.5},   {150, 30, 0, true, 512, 384},
        {150, 30, 0, false, 512, 384},
        // About the pole, which lies 720 pixels north of the tangent point:
        // targets beyond it (RA 270 and 240).
        {90, 89.8, 0, false, 512, 1254},       {90, 89.8, 0, false, 400, 1600},
    };
    std::ostringstream script;
    script.precision(17);
    script << AstropyPreamble << "stars = [";
    for (auto [x, y] : stars) script << "(" << x << "," << y << "),";
    // CRPIX 513, 385 counts from 1 while all_pix2world is called with origin 0, so the tangent
    // point is zero-based pixel (512, 384), the target of the two unrotated cases.
    script << "]\n"
              "def plate(ra0, dec0, rot, south):\n"
              "    w = WCS(naxis=2)\n"
              "    w.wcs.ctype = ['RA---TAN', 'DEC--TAN']\n"
              "    w.wcs.crval = [ra0, dec0]\n"
              "    w.wcs.crpix = [513, 385]\n"
              "    s, r = 1 / 3600, np.radians(rot)\n"
              "    f = -1 if south else 1\n"
              "    w.wcs.cd = [[-s * np.cos(r), f * s * np.sin(r)], [s * np.sin(r), f * s * np.cos(r)]]\n"
              "    return w\n"
              "def angle(w, x, y):\n"
              "    (a1, d1), (a2, d2) = w.all_pix2world([[x, y - 10], [x, y + 10]], 0)\n"
              "    da = (a1 - a2 + 180) % 360 - 180\n"
              "    P, Q = da * np.cos(np.radians((d1 + d2) / 2)), d1 - d2\n"
              "    return np.degrees(np.arctan(P / Q)) + (180 if Q < 0 else 0)\n";
    // Each case prints six star lines and then one target line, the order the reading loop below
    // consumes.
    for (const Case& c : cases) {
        script << "w = plate(" << c.ra0 << "," << c.dec0 << "," << c.rotation << "," << (c.ySouth ? "True" : "False")
               << ")\n"
               << "for ra, dec in w.all_pix2world(stars, 0):\n"
               << "    print(repr(float(ra)), repr(float(dec)))\n"
               << "ra, dec = w.all_pix2world([[" << c.targetX << "," << c.targetY << "]], 0)[0]\n"
               << "print(repr(float(ra)), repr(float(dec)), repr(float(angle(w, " << c.targetX << "," << c.targetY
               << "))))\n";
    }
    std::istringstream expected(oracle::runPython(script.str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra0);
        clsAstrometry a;
        a.PrepareToReceiveData(1, int32_t(stars.size()));
        // 0.009 mm over 1856.4 mm is one arcsecond a pixel, the same scale as the WCS's s.
        a.SetImageScale(0.009f, 0.009f, 1856.4f);
        for (std::size_t k = 0; k < stars.size(); ++k) {
            double ra = 0, dec = 0;
            ASSERT_TRUE(expected >> ra >> dec);
            a.AddRefStarRADEC(int32_t(k + 1), ra, dec);
            a.AddRefStarXY(0, int32_t(k + 1), float(stars[k].first), float(stars[k].second));
        }
        double ra = 0, dec = 0, angle = 0;
        ASSERT_TRUE(expected >> ra >> dec >> angle);
        a.AddTargetXYandSolve(0, "a.fits", float(c.targetX), float(c.targetY), 2460000.5, false);
        ASSERT_TRUE(a.ImageGood[0]);
        // std::remainder folds the difference into -180..180, so a solution at 359.9999 against an
        // oracle at 0.0001 is a small error; the cosine turns it into arc on the sky.
        const double dRA = std::remainder(a.SolvedRA[0] - ra, 360.0) * std::cos(dec * M_PI / 180);
        EXPECT_NEAR(dRA * 3600, 0, 0.01);
        EXPECT_NEAR((a.SolvedDEC[0] - dec) * 3600, 0, 0.01);
        EXPECT_NEAR(a.ImageFocalLength[0], 1856.4, 0.1);
        EXPECT_NEAR(a.ImagePA[0], angle, 0.01);
        // (Beyond the pole north lies the other way.)
        if (c.rotation == 0 && c.dec0 < 89) {
            // Off the pole an unrotated plate points -y north when y grows south, giving 0, and
            // south otherwise, giving 180.
            EXPECT_NEAR(a.ImagePA[0], c.ySouth ? 0 : 180, 0.01);
        }
        // Stars placed exactly on the tangent plane leave a residual rms near zero.
        EXPECT_NEAR(a.CurrentRArms, 0, 0.01);
    }
}
