/*
 * Holds the widget-free steps of the Julian day and airmass window. The entry checks split the
 * trimmed text at fixed positions and convert each piece with NumberFormat, treating any KorError
 * as a rejection. CalculateAirmass chains the steps: longitude to hours, GreenwichSiderealTime,
 * hour angle, conversion to radians and ZenithDistance. ZenithDistance takes its arc cosine from
 * the ArcCos export of libkor32.so. CalculateAirmass then builds the four label texts from the
 * results.
 */
#include "calculators/jdcalc.h"

#include <cmath>

#include "binder/binder.h"
#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace JDCalc {

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kHoursToRadians = 0.26179938779166667;
constexpr double kRadiansToDegrees = 57.2958;

binder::Export<double(double)> kor32ArcCos{"libkor32.so", "ArcCos"};

// VB's CInt of a text: false when it is no number or does not fit.
bool textToInt(const QString& text, int& value) {
    try {
        value = NumberFormat::CInt(text);
        return true;
    } catch (const KorError&) {
        return false;
    }
}

}  // namespace

const std::array<TimeZoneEntry, 26>& TimeZones() {
    // Offsets have the opposite sign to the label: a zone five hours behind UT adds 5, so 19:00
    // there becomes 24:00 UT. Two entries carry offset 0.
    static const std::array<TimeZoneEntry, 26> zones = {{
        {"  UTC", 0},           {"  UTC-1", 1},           {"  UTC-2", 2},          {"  UTC-3", 3},
        {"  UTC-4 = AST,EDT", 4}, {"  UTC-5 = EST,CDT", 5}, {"  UTC-6 = CST,MDT", 6}, {"  UTC-7 = MST,PDT", 7},
        {"  UTC-8 = PST,ADT", 8}, {"  UTC-9 = AST,HDT", 9}, {"  UTC-10 = HST", 10},   {"  UTC-11", 11},
        {"  UTC-12", 12},       {"  UTC = GMT,WET", 0},   {"  UTC+1 = CET,WEDT", -1}, {"  UTC+2 = EET,CEST", -2},
        {"  UTC+3 = MST,EEDT", -3}, {"  UTC+4 = MDT", -4}, {"  UTC+5", -5},          {"  UTC+6", -6},
        {"  UTC+7", -7},        {"  UTC+8 = AWST", -8},   {"  UTC+9", -9},         {"  UTC+10 = AEST", -10},
        {"  UTC+11", -11},      {"  UTC+12", -12},
    }};
    return zones;
}

bool DateEntryAccepted(const QString& trimmed) {
    if (trimmed.size() != 10) return false;
    int year = 0, month = 0, day = 0;
    // Only the digit groups at positions 0–3, 5–6 and 8–9 are converted; the characters at
    // positions 4 and 7 are not checked.
    if (!textToInt(trimmed.mid(0, 4), year) || !textToInt(trimmed.mid(5, 2), month) ||
        !textToInt(trimmed.mid(8, 2), day))
        return false;
    return year >= 1583 && year <= 3000 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool ClockEntryAccepted(const QString& trimmed) {
    if (trimmed.size() < 8) return false;
    int hours = 0, minutes = 0;
    if (!textToInt(trimmed.mid(0, 2), hours) || !textToInt(trimmed.mid(3, 2), minutes)) return false;
    float seconds = 0;
    try {
        // Hours and minutes come from positions 0–1 and 3–4. Seconds run from position 6 to the
        // end and may have a fraction, so "12:30:15.5" passes while "12:30:59.5" fails the ≤ 59
        // test.
        seconds = NumberFormat::CSng(trimmed.mid(6));
    } catch (const KorError&) {
        return false;
    }
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 && seconds >= 0 && seconds <= 59;
}

QString DegreesEntry(const QString& text) { return StringOps::DeclinationToDMS(StringOps::LatLongToDegrees(text)); }

QString HoursEntry(const QString& text) { return StringOps::HoursToHMS(StringOps::LatLongToDegrees(text)); }

double GreenwichSiderealTime(double JD) {
    const double d = JD - 2451545.0;
    const double T = d / 36525;
    const double theta = (280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000) / 15;
    // floor keeps negative values in range too: θ = −1 gives −1 − 24 × (−1) = 23 hours.
    return theta - 24 * std::floor(theta / 24);
}

Altitude ZenithDistance(double h, double lat, double dec) {
    Altitude a;
    const double cosZ = std::cos(dec) * std::cos(lat) * std::cos(h) + std::sin(dec) * std::sin(lat);
    if (cosZ == 0) {
        // Exactly on the horizon: no secant and no airmass.
        a.s = HUGE_VAL;
        a.X = HUGE_VAL;
        // BelowHorizon is set so the airmass label reports this exact horizon case as below the
        // horizon.
        a.ZD = kor32ArcCos(0.0) * kRadiansToDegrees;
        a.BelowHorizon = true;
        return a;
    }
    a.s = 1 / cosZ;
    const double m = a.s - 1;
    // Example: cos z = 0.5 gives s = 2, m = 1 and X = 2 − 0.0018167 − 0.002875 − 0.0008083 ≈
    // 1.9945.
    a.X = a.s - 0.0018167 * m - 0.002875 * m * m - 0.0008083 * m * m * m;
    // Rounding can put |s| just below 1 at the zenith or the nadir.
    double s = a.s;
    if (s > 0 && s < 1) s = 1;
    if (s < 0 && s > -1) s = -1;
    a.ZD = kor32ArcCos(1 / s) * kRadiansToDegrees;
    // A negative secant means cos z < 0, so the object is below the horizon and ZD exceeds 90.
    a.BelowHorizon = s < 0;
    return a;
}

AirmassResult CalculateAirmass(double JD, const QString& longitude, const QString& latitude, const QString& ra,
                               const QString& dec) {
    using NumberFormat::Format;
    AirmassResult r;
    r.Longitude = StringOps::LatLongToDegrees(longitude) / 15;
    r.d = JD - 2451545.0;
    r.Theta0 = GreenwichSiderealTime(JD);
    r.LST = r.Longitude + r.Theta0;
    r.SiderealText = "LST= " + Format(r.LST, "#0.00000") + " = " + StringOps::HoursToHMS(r.LST).left(8);
    r.ObjectRA = StringOps::LatLongToDegrees(ra);
    // Equals LST minus the right ascension, left unreduced, so it may lie outside ±12 hours; it
    // only enters through cos(h).
    r.H = r.Theta0 - r.ObjectRA + r.Longitude;
    r.HourAngleText = "HA= " + Format(r.H, "##0.0000") + " hours";
    const double h = r.H * kHoursToRadians;
    r.ObsLatitude = StringOps::LatLongToDegrees(latitude) * kPi / 180;
    r.ObjectDec = StringOps::LatLongToDegrees(dec) * kPi / 180;
    r.Alt = ZenithDistance(h, r.ObsLatitude, r.ObjectDec);
    r.ZenithText = "ZD= " + Format(r.Alt.ZD, "##0.000") + " degrees";
    // An airmass is shown only for ZD under 85 degrees; from 85 up to 90 the label gives a note
    // instead of a number.
    if (r.Alt.BelowHorizon || r.Alt.ZD >= 90)
        r.AirmassText = QStringLiteral("Below the horizon.");
    else if (r.Alt.ZD >= 85)
        r.AirmassText = QStringLiteral("Near the horizon.");
    else
        r.AirmassText = "Airmass= " + Format(r.Alt.X, "###0.0000");
    return r;
}

}  // namespace JDCalc
