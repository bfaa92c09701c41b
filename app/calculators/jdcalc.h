// JDCalc: the computations of the Julian day and airmass calculator, free of
// widgets: the time-zone list, the checks of the date and clock entries, the
// coordinate reformatting, and the sidereal time, hour angle, zenith distance
// and airmass of an object for a Julian date.
#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace JDCalc {

struct TimeZoneEntry {
    const char* Text;    // as listed, two leading blanks included
    int16_t Offset;      // hours added to a clock reading in the zone to give UT
};
const std::array<TimeZoneEntry, 26>& TimeZones();

// The Enter checks of the date ("YYYY-MM-DD", 1583..3000) and clock
// ("HH:MM:SS", seconds 0..59) boxes on their trimmed text.
bool DateEntryAccepted(const QString& trimmed);
bool ClockEntryAccepted(const QString& trimmed);

// Enter in a longitude, latitude or declination box: "±DD MM SS.S".
QString DegreesEntry(const QString& text);
// Enter in the right-ascension box: "HH MM SS.SS".
QString HoursEntry(const QString& text);

// The Greenwich mean sidereal time in hours, reduced into 0..24.
double GreenwichSiderealTime(double JD);

// Zenith distance and airmass of an object at hour angle h, declination dec,
// for an observer at latitude lat (radians).
struct Altitude {
    double s = 0;          // secant of the zenith distance (1 / cos z)
    double X = 0;          // airmass by Hardie's polynomial in s
    double ZD = 0;         // zenith distance in degrees; above 90 below the horizon
    bool BelowHorizon = false;  // on or below the horizon
};
Altitude ZenithDistance(double h, double lat, double dec);

// Calculate Airmass from the held Julian date and the four coordinate boxes.
struct AirmassResult {
    double Longitude = 0;  // hours, east positive
    double d = 0;          // days since 2000-01-01 12:00 UT
    double Theta0 = 0;     // Greenwich mean sidereal time, hours
    double LST = 0;        // local sidereal time, hours, not reduced
    double ObjectRA = 0;   // hours
    double H = 0;          // hour angle, hours, not reduced
    double ObsLatitude = 0, ObjectDec = 0;  // radians
    Altitude Alt;
    QString SiderealText, HourAngleText, ZenithText, AirmassText;  // the four labels
};
AirmassResult CalculateAirmass(double JD, const QString& longitude, const QString& latitude, const QString& ra,
                               const QString& dec);

}  // namespace JDCalc
