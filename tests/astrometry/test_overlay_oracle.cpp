// The overlay projection against astropy's stereographic projection
// (RA---STG, identity CD): intermediate coordinates in radians.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "astrometry/overlay/overlaystarlist.h"
#include "oracle.h"

// Three centres are tried: an ordinary one, one at 0.05 h whose 2° disc runs past 0 h in right
// ascension, and one at +88° whose disc reaches almost to the pole. Each gets 1000 random stars,
// and the overlay's X and Y must match astropy's intermediate coordinates to within 1e-6 radians.
TEST(OverlayProjectionOracle, AgreesWithAstropyStereographic) {
    struct Centre {
        double raHours, decDegrees;
    } centres[] = {{10, 30}, {0.05, -45}, {3, 88}};
    std::mt19937 rng(95);
    std::uniform_real_distribution<double> unit(0, 1);
    constexpr double pi = 3.14159265358979323846, rad = pi / 180;
    for (const Centre& c : centres) {
        SCOPED_TRACE(testing::Message() << c.raHours << " h " << c.decDegrees);
        Astrometry::OverlayStarList list;
        // Entry 0 holds the centre and entries 1 to 1000 hold the stars, so the list is
        // dimensioned to reach index 1000.
        list.Dimension(1000);
        list.OverlayRA[0] = c.raHours, list.OverlayDec[0] = c.decDegrees;
        // Points within 2° of the centre, at a random distance and bearing.
        const double a0 = c.raHours * 15 * rad, d0 = c.decDegrees * rad;
        for (int i = 1; i <= 1000; ++i) {
            // Taking the square root of a uniform variable spreads the points evenly over the
            // disc's area instead of crowding them at the centre.
            const double rho = 2 * rad * std::sqrt(unit(rng)), bearing = 2 * pi * unit(rng);
            // These are the spherical destination formulas: the declination and the
            // right-ascension offset reached by going rho from the centre along the bearing.
            const double d = std::asin(std::sin(d0) * std::cos(rho) + std::cos(d0) * std::sin(rho) * std::cos(bearing));
            const double a = a0 + std::atan2(std::sin(bearing) * std::sin(rho) * std::cos(d0),
                                             std::cos(rho) - std::sin(d0) * std::sin(d));
            // Adding 24 before fmod keeps the hours in [0, 24) when a is negative, as it can be
            // near the 0.05 h centre.
            list.OverlayRA[size_t(i)] = std::fmod(a / rad / 15 + 24, 24);
            list.OverlayDec[size_t(i)] = d / rad;
        }
        Astrometry::FormatOverlay(list);

        const std::string path = oracle::tempPath("overlay_stars.txt");
        {
            std::ofstream f(path);
            f.precision(17);
            for (int i = 1; i <= 1000; ++i)
                f << list.OverlayRA[size_t(i)] * 15 << ' ' << list.OverlayDec[size_t(i)] << '\n';
        }
        std::ostringstream script;
        script.precision(17);
        // With crpix 0 and an identity CD, s2p's imgcrd is the intermediate world coordinate in
        // degrees, and np.radians turns it into the overlay's units.
        script << "import numpy as np\nfrom astropy.wcs import WCS\n"
               << "w = WCS(naxis=2)\nw.wcs.ctype = ['RA---STG', 'DEC--STG']\n"
               << "w.wcs.crval = [" << c.raHours * 15 << ", " << c.decDegrees << "]\n"
               << "w.wcs.crpix = [0, 0]\nw.wcs.cd = [[1, 0], [0, 1]]\n"
               << "xy = np.radians(w.wcs.s2p(np.loadtxt('" << path << "'), 1)['imgcrd'])\n"
               << "for x, y in xy: print(repr(float(x)), repr(float(y)))\n";
        std::istringstream out(oracle::runPython(script.str()));
        std::remove(path.c_str());
        double worst = 0;
        for (int i = 1; i <= 1000; ++i) {
            double x = 0, y = 0;
            ASSERT_TRUE(out >> x >> y) << "star " << i;
            worst = std::max({worst, std::fabs(list.OverlayX[size_t(i)] - x), std::fabs(list.OverlayY[size_t(i)] - y)});
        }
        EXPECT_LT(worst, 1e-6);
    }
}
