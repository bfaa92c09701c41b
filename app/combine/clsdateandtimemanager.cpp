/*
 * Keeps per-frame lists indexed from 1 and turns start-of-exposure texts into Julian days and
 * back. AddImage parses each frame's date and time once, storing its mid-exposure Julian day and
 * whether the texts parsed. MidpointDATEAVG averages only the parsed frames, turns the mean back
 * into text and also writes it into element 0 of DateObs and TimeObs. TotalExposureTime and
 * ImageDateTimeExposure read the stored lists as they are.
 */
#include "combine/clsdateandtimemanager.h"

#include <QRegularExpression>
#include <cmath>

#include "base/mathops.h"
#include "base/numberformat.h"

namespace {

struct CalendarInstant {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The ISO date and time forms the frames carry; anything else is not a
// usable start of exposure.
bool readInstant(const QVariant& date, const QVariant& time, CalendarInstant& t) {
    // The patterns are built once and shared by every call. The time's fraction is matched but
    // never read.
    static const QRegularExpression dateForm(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})(\\.\\d*)?$"));
    const QRegularExpressionMatch d = dateForm.match(date.toString().trimmed());
    const QRegularExpressionMatch h = timeForm.match(time.toString().trimmed());
    if (!d.hasMatch() || !h.hasMatch()) return false;
    t = {d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt(),
         h.captured(1).toInt(), h.captured(2).toInt(), h.captured(3).toInt()};
    // The day is checked only against 1..31, whatever the month.
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

void clsDateAndTimeManager::Initialize(const QString& CombinationString) {
    CombinationType = CombinationString.trimmed().toUpper();
}

void clsDateAndTimeManager::AddImage(const QString& FileTitle, const QVariant& DATEOBS, const QVariant& TIMEOBS,
                                     float Exposure) {
    // The count goes up before the pushes, so frame n lands at index n, after the unused element
    // 0.
    ++ImageCount;
    // A 300 s exposure puts the midpoint 300 / 172800 ≈ 0.0017361 day, that is 150 s, after this
    // start.
    const double start = JulianDayFromDateTime(DATEOBS, TIMEOBS);
    FileTitles.push_back(FileTitle);
    DateObs.push_back(DATEOBS);
    TimeObs.push_back(TIMEOBS);
    Exposures.push_back(Exposure);
    // The date and time mark the start; half the exposure, in days, reaches its middle.
    MidpointJD.push_back(start + double(Exposure) / 172800.0);
    // A start of 0.0 means the texts did not parse. Such a frame still counts in ImageCount and
    // the total exposure.
    Dated.push_back(start != 0.0);
}

float clsDateAndTimeManager::TotalExposureTime() const {
    float total = 0.0f;
    // The exposures are summed in float in frame order, so the total depends on that order.
    for (int32_t i = 1; i <= ImageCount; ++i) total += Exposures[size_t(i)];
    return total;
}

QString clsDateAndTimeManager::ImageDateTimeExposure(int32_t imagenumber) const {
    if (imagenumber < 1 || imagenumber > ImageCount) return QStringLiteral("No information available.");
    const size_t i = size_t(imagenumber);
    // The FITS reader leaves absent dates as blanks; unpadded, the line keeps
    // its exposure and name within one HISTORY card.
    return DateObs[i].toString().trimmed() + QLatin1Char('T') + TimeObs[i].toString().trimmed() + QLatin1Char(' ') +
           NumberFormat::Format(Exposures[i], QStringLiteral("###0.00"), NumberFormat::DecimalPoint::Dot) +
           QStringLiteral(" sec. ") + FileTitles[i];
}

QString clsDateAndTimeManager::MidpointDATEAVG() {
    double sum = 0.0;
    int32_t dated = 0;
    for (int32_t i = 1; i <= ImageCount; ++i) {
        if (!Dated[size_t(i)]) continue;
        sum += MidpointJD[size_t(i)];
        ++dated;
    }
    if (dated == 0) return {};
    QString date, time;
    // The mean is the plain sum of the dated midpoints divided by their count.
    JulianDayToDateTime(sum / dated, date, time);
    DateObs[0] = date;
    TimeObs[0] = time;
    return date + QLatin1Char('T') + time;
}

double clsDateAndTimeManager::JulianDayFromDateTime(const QVariant& DATEOBS, const QVariant& TIMEOBS) {
    CalendarInstant t;
    if (!readInstant(DATEOBS, TIMEOBS, t)) return 0.0;
    // The time becomes a fractional hour: 12:30:36 gives 12 + 0.5 + 0.01 = 12.51.
    return Math::JulianDay(t.year, t.month, t.day, t.hour + t.minute / 60.0 + t.second / 3600.0);
}

void clsDateAndTimeManager::JulianDayToDateTime(double JulianDay, QString& DATEOBS, QString& TIMEOBS) {
    // Julian days begin at noon, and the added 0.5 moves the day's start to midnight. F is then
    // the elapsed fraction of the calendar day.
    double Z = std::floor(JulianDay + 0.5);
    const double F = JulianDay + 0.5 - Z;
    // Whole seconds of the day, halves to even; a day's last half second
    // belongs to the next day.
    double seconds = std::nearbyint(F * 86400.0);
    // F = 0.999995 gives 86399.568 s, which rounds to 86400 and becomes 0 s of the next day.
    if (seconds >= 86400.0) {
        seconds -= 86400.0;
        Z += 1.0;
    }
    double A = Z;
    // Days after 2299160 get the Gregorian century correction; earlier days stay Julian.
    if (Z > 2299160.0) {
        const double alpha = std::floor((Z - 1867216.25) / 36524.25);
        A = Z + 1.0 + alpha - std::floor(alpha / 4.0);
    }
    const double B = A + 1524.0;
    const double K = std::floor((B - 122.1) / 365.25);
    const double G = std::floor(365.25 * K);
    const double E = std::floor((B - G) / 30.6001);
    const int day = int(B - G - std::floor(30.6001 * E));
    const int month = int(E < 14.0 ? E - 1.0 : E - 13.0);
    const int year = int(month > 2 ? K - 4716.0 : K - 4715.0);
    // Years are padded to four digits, so year 5 gives "0005" and year −4712 gives "-4712".
    DATEOBS = (year < 0 ? QStringLiteral("-") : QString()) +
              QStringLiteral("%1").arg(std::abs(year), 4, 10, QLatin1Char('0')) + QLatin1Char('-') +
              twoDigits(month) + QLatin1Char('-') + twoDigits(day);
    const int s = int(seconds);
    // s = 45296 splits into 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56, giving
    // "12:34:56".
    TIMEOBS = twoDigits(s / 3600) + QLatin1Char(':') + twoDigits(s / 60 % 60) + QLatin1Char(':') + twoDigits(s % 60);
}
