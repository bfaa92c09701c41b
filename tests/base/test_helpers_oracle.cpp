// Julian days against ERFA and sexagesimal text against astropy.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "oracle.h"
#include "base/mathops.h"
#include "base/stringops.h"
#include "shelltest.h"

// The Python script is seeded, so it prints the same 7 fixed dates and 300 random ones on every
// run. Days stop at 28 so every random date exists. ERFA's two-part result is summed into one
// Julian date.
TEST(HelpersOracle, GregorianJulianDaysAgreeWithErfa) {
    std::string out = oracle::runPython(R"(
import erfa, random
random.seed(11)
dates = [(2000, 1, 1), (1582, 10, 15), (1600, 2, 29), (1900, 2, 28), (1900, 3, 1), (2024, 12, 31), (9999, 12, 31)]
for _ in range(300):
    y = random.randint(1583, 9999); m = random.randint(1, 12); d = random.randint(1, 28)
    dates.append((y, m, d))
for y, m, d in dates:
    a, b = erfa.cal2jd(y, m, d)
    print(y, m, d, repr(float(a + b)))
)");
    std::istringstream in(out);
    int y, m, d, n = 0;
    double jd;
    while (in >> y >> m >> d >> jd) {
        // The fourth argument is an hour count: 12 hours adds half a day. The comparisons are
        // exact.
        EXPECT_EQ(Math::JulianDay(y, m, d, 0), jd) << y << "-" << m << "-" << d;
        EXPECT_EQ(Math::JulianDay(y, m, d, 12), jd + 0.5) << y << "-" << m << "-" << d;
        ++n;
    }
    // Counting the lines catches script output that is empty or cut short, and prints the output
    // when it is.
    EXPECT_EQ(n, 307) << out;
}

TEST(HelpersOracle, JulianCalendarDaysAgreeWithTheIntegerFormula) {
    // ERFA's calendar is proleptic Gregorian; before 1582-10-15 the program
    // counts Julian-calendar dates, checked here with the integer day-number
    // formula of the Julian calendar (noon-based, so minus 0.5 at 0 h).
    std::string out = oracle::runPython(R"(
import random
random.seed(5)
dates = [(1582, 10, 4), (1, 1, 1), (1000, 2, 29), (1500, 3, 1)]
for _ in range(200):
    dates.append((random.randint(1, 1581), random.randint(1, 12), random.randint(1, 28)))
for y, m, d in dates:
    jdn = 367 * y - (7 * (y + 5001 + int((m - 9) / 7))) // 4 + (275 * m) // 9 + d + 1729777  # C division
    print(y, m, d, jdn)
)");
    std::istringstream in(out);
    int y, m, d, n = 0;
    long jdn;
    while (in >> y >> m >> d >> jdn) {
        // The formula gives the day number at noon, so midnight is 0.5 earlier.
        EXPECT_EQ(Math::JulianDay(y, m, d, 0), double(jdn) - 0.5) << y << "-" << m << "-" << d;
        ++n;
    }
    // 4 fixed dates plus 200 random ones.
    EXPECT_EQ(n, 204) << out;
}

TEST(HelpersOracle, SexagesimalTextAgreesWithAstropy) {
    std::string out = oracle::runPython(R"(
import random
from astropy.coordinates import Angle
import astropy.units as u
random.seed(3)
for _ in range(400):
    h = random.uniform(0, 23.99)
    d = random.uniform(-359, 359)
    dec = random.uniform(-90, 90)
    print(repr(h), Angle(h, unit=u.hourangle).to_string(unit=u.hourangle, sep=' ', precision=2, pad=True), sep='|', end='|')
    print(repr(d), Angle(d, unit=u.deg).to_string(unit=u.deg, sep=' ', precision=2, pad=True), sep='|', end='|')
    print(repr(dec), Angle(dec, unit=u.deg).to_string(unit=u.deg, sep=' ', precision=1, pad=True, alwayssign=True), sep='|')
# Negative hours (sidereal times west of Greenwich, hour angles).
for h in [-1.26977, -1.5, -0.25, 1.5] + [random.uniform(-23.99, 0) for _ in range(100)]:
    print(repr(h), Angle(h, unit=u.hourangle).to_string(unit=u.hourangle, sep=' ', precision=2, pad=True), sep='|')
)");
    // The point locale lets the text match astropy's "." output.
    LocaleScope scope(Sep::Point);
    std::istringstream in(out);
    std::string line;
    int n = 0, hoursOnly = 0;
    while (std::getline(in, line)) {
        QStringList f = QString::fromStdString(line).split('|');
        // Lines from the first loop carry three value-text pairs. The negative-hour lines carry
        // only an hour pair.
        ASSERT_TRUE(f.size() == 6 || f.size() == 2) << line;
        // Every line starts with an hour pair, so HoursToHMS is checked on all 504 lines.
        EXPECT_EQ(StringOps::HoursToHMS(f[0].toDouble()), f[1]) << f[0].toStdString();
        if (f.size() == 2) {
            ++hoursOnly;
            continue;
        }
        EXPECT_EQ(StringOps::DegreesToDMS(f[2].toDouble()), f[3]) << f[2].toStdString();
        EXPECT_EQ(StringOps::DeclinationToDMS(f[4].toDouble()), f[5]) << f[4].toStdString();
        ++n;
    }
    EXPECT_EQ(n, 400);
    EXPECT_EQ(hoursOnly, 104);
}
