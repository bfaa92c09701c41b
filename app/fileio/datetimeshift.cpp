// The mid-exposure date and time: an image's date and time texts moved by a
// number of seconds, the date rolled across midnight.
#include <QDate>
#include <cmath>

#include "photometry.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace Photometry {

void AddSecondsToDateTime(QString& ImageDate, QString& ImageTime, float Seconds) {
    if (!std::isfinite(Seconds)) return;
    const double t = (ImageTime.size() <= 7 ? 0.0 : StringOps::TimeToSeconds(ImageTime)) + double(Seconds);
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

}  // namespace Photometry
