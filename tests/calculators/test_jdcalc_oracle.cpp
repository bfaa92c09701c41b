// The sidereal time and zenith distance against ERFA (the IAU's SOFA routines
// for Python): gmst82 with UT1 = UTC, and hd2ae's elevation.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

#include "calcfixture.h"
#include "calculators/jdcalc.h"
#include "oracle.h"

namespace {

std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    return v;
}

TEST(JDCalcOracle, GreenwichSiderealTimeMatchesGmst82) {
    // Julian dates from 1583 to 3000, whole and fractional days.
    std::mt19937 rng(20261213);
    std::uniform_real_distribution<double> jd(2299238.5, 2816787.5);
    std::vector<double> dates(50);
    std::ostringstream script;
    script.precision(17);
    script << "import erfa, math\nfor jd in [";
    for (double& d : dates) {
        d = jd(rng);
        script << d << ",";
    }
    script << "]:\n    print(repr(erfa.gmst82(jd, 0.0) * 12 / math.pi))\n";
    const std::vector<double> gmst = numbers(oracle::runPython(script.str()));
    ASSERT_EQ(gmst.size(), dates.size());
    for (size_t i = 0; i < dates.size(); ++i) {
        double diff = JDCalc::GreenwichSiderealTime(dates[i]) - gmst[i];
        diff -= 24 * std::nearbyint(diff / 24);
        EXPECT_NEAR(diff, 0, 1e-6) << "JD " << dates[i];
    }
}

TEST(JDCalcOracle, ZenithDistanceMatchesHd2ae) {
    calctest::app();  // the arc cosine is bound through the program's binder
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ha(-M_PI, M_PI), lat(-1.5, 1.5), dec(-1.5, 1.5);
    struct Case {
        double h, phi, d;
    };
    std::vector<Case> cases;
    std::ostringstream script;
    script.precision(17);
    script << "import erfa, math\nfor h, d, p in [";
    while (cases.size() < 50) {
        const Case c{ha(rng), lat(rng), dec(rng)};
        // Away from the zenith, where an arc cosine has few digits to give.
        const double cz = std::cos(c.d) * std::cos(c.phi) * std::cos(c.h) + std::sin(c.d) * std::sin(c.phi);
        if (cz > 0.9998) continue;
        cases.push_back(c);
        script << "(" << c.h << "," << c.d << "," << c.phi << "),";
    }
    script << "]:\n    az, el = erfa.hd2ae(h, d, p)\n    print(repr((math.pi / 2 - el) * 57.2958))\n";
    const std::vector<double> zd = numbers(oracle::runPython(script.str()));
    ASSERT_EQ(zd.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(JDCalc::ZenithDistance(cases[i].h, cases[i].phi, cases[i].d).ZD, zd[i], 1e-6) << i;
}

}  // namespace
