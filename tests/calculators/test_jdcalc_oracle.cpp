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

TEST(JDCalcOracle, SiderealTimeLabelMatchesGmst82) {
    // The label's sexagesimal part against erfa's a2tf of the same sidereal
    // time, west of Greenwich where it comes out negative and east where it
    // stays below 24 h; 2000-01-02 00:00 UT at 120 W is the fault report's.
    struct Case {
        double jd;
        const char* longitude;
        double hours;
    };
    calctest::app();  // the arc cosine is bound through the program's binder
    const Case cases[] = {{2451545.5, "120 W", -8}, {2451545.5, "150 W", -10}, {2451545.75, "120 W", -8},
                          {2451545.5, "30 E", 2},   {2455000.3, "75 W", -5}};
    std::ostringstream script;
    script.precision(17);
    script << "import erfa, math\nfor jd, lon in [";
    for (const Case& c : cases) script << "(" << c.jd << "," << c.hours << "),";
    script << "]:\n"
              "    lst = erfa.gmst82(jd, 0.0) * 12 / math.pi\n"
              "    lst -= 24 * math.floor(lst / 24)\n"
              "    lst += lon\n"
              "    sign, (h, m, s, f) = erfa.a2tf(2, lst * math.pi / 12)\n"
              "    minus = '-' if sign == b'-' else ''\n"
              "    print('%.5f %s%02d %02d %02d.%02d' % (lst, minus, h, m, s, f))\n";
    std::istringstream expected(oracle::runPython(script.str()));
    for (const Case& c : cases) {
        std::string decimal, hms;
        ASSERT_TRUE(expected >> decimal);
        std::getline(expected, hms);
        const QString label = "LST= " + QString::fromStdString(decimal) + " = " + QString::fromStdString(hms).trimmed().left(8);
        EXPECT_EQ(JDCalc::CalculateAirmass(c.jd, c.longitude, "45", "0", "0").SiderealText, label) << c.jd;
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
