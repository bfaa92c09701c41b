// The mid-exposure date and time: an image's date and time texts moved by a
// number of seconds, the date rolled across midnight.
#include <QDate>
#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "photometry.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace Photometry {
namespace {

// In double, so that a midpoint carried across a long clock correction keeps
// its milliseconds.
void addSeconds(QString& ImageDate, QString& ImageTime, double Seconds) {
    if (!std::isfinite(Seconds)) return;
    const double t = (ImageTime.size() <= 7 ? 0.0 : StringOps::TimeToSeconds(ImageTime)) + Seconds;
    // Whole milliseconds before the midnight test and carried upwards, so
    // 23:59:59.9996 is the next day's 00:00:00.000 and never "...:60.000".
    constexpr qint64 day = 86400000;
    qint64 ms = std::llround(t * 1000.0);
    qint64 days = ms / day;
    ms -= days * day;
    if (ms < 0) {
        ms += day;
        --days;
    }
    if (days != 0) {
        const QDate d = QDate::fromString(ImageDate.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) ImageDate = d.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    using NumberFormat::DecimalPoint;
    const QString two = QStringLiteral("00");
    // "." whatever the locale: the text goes into DATE-AVG cards and the
    // Julian date reads it with ".".
    ImageTime = NumberFormat::Format(ms / 3600000, two) + QLatin1Char(':') +
                NumberFormat::Format(ms / 60000 % 60, two) + QLatin1Char(':') +
                NumberFormat::Format(double(ms % 60000) / 1000.0, QStringLiteral("00.000"), DecimalPoint::Dot);
}

// A "YYYY-MM-DD" and a "HH:MM:SS[.s...]": its day and second of the day.
struct Instant {
    qint64 day;
    double second;
};
std::optional<Instant> instant(const QString& Date, const QString& Time) {
    static const QRegularExpression timeForm(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})(\\.\\d+)?$"));
    const QString date = Date.trimmed(), time = Time.trimmed();
    const QDate d = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    const QRegularExpressionMatch m = timeForm.match(time);
    if (!d.isValid() || date.size() != 10 || !m.hasMatch()) return std::nullopt;
    if (m.captured(1).toInt() > 23 || m.captured(2).toInt() > 59 || m.captured(3).toInt() > 59) return std::nullopt;
    return Instant{d.toJulianDay(), StringOps::TimeToSeconds(time)};
}

double secondsBetween(const Instant& from, const Instant& to) {
    return double(to.day - from.day) * 86400.0 + (to.second - from.second);
}

}  // namespace

void AddSecondsToDateTime(QString& ImageDate, QString& ImageTime, float Seconds) {
    addSeconds(ImageDate, ImageTime, double(Seconds));
}

void StartToMidExposure(QString& Date, QString& Time, float Exposure, bool FileTimeSet) {
    const float half = Exposure / 2;
    AddSecondsToDateTime(Date, Time, FileTimeSet ? -half : half);
}

bool MoveMidExposure(QString& MidDate, QString& MidTime, const QString& OldDate, const QString& OldTime,
                     const QString& NewDate, const QString& NewTime, double Seconds) {
    const std::optional<Instant> mid = instant(MidDate, MidTime), from = instant(OldDate, OldTime),
                                 to = instant(NewDate, NewTime);
    if (!mid || !from || !to) return false;
    // Unmoved, the midpoint keeps its text as the file wrote it.
    if (secondsBetween(*from, *to) + Seconds == 0) return true;
    // From the new start, so that only the midpoint's distance from its start
    // (seconds to hours) and never the whole shift passes through the sum.
    QString date = NewDate.trimmed(), time = NewTime.trimmed();
    addSeconds(date, time, secondsBetween(*from, *mid) + Seconds);
    MidDate = date;
    MidTime = time;
    return true;
}

}  // namespace Photometry
