#include "fileio/fitstext.h"

#include <QDate>
#include <QStringList>
#include <cmath>

#include "shell/numberformat.h"
#include "shell/stringops.h"

namespace KOR {
bool BatchRunning = false;
bool AssumeCamera = false;
bool HeaderHasObserver = false;
bool HeaderHasInstrument = false;
}  // namespace KOR

namespace FileIO::text {



float FieldTextToSingle(const QString& card) {
    QString v = StringOps::TextBeforeSlash(card.right(70));
    int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0 && !v.contains(QLatin1Char('.'))) v[comma] = QLatin1Char('.');
    return float(NumberFormat::Val(v));
}









namespace {
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace



void AddSecondsToDateTime(QString& date, QString& time, float seconds) {
    double s = NumberFormat::Val(time.mid(0, 2)) * 3600.0 + NumberFormat::Val(time.mid(3, 2)) * 60.0 +
               NumberFormat::Val(time.mid(6)) + double(seconds);
    QDate d = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd"));
    // Whole milliseconds, so 59.9996 s never prints as 60.000.
    constexpr qint64 day = 86400000;
    qint64 ms = qint64(std::llround(s * 1000.0));
    while (ms >= day) { ms -= day; d = d.addDays(1); }
    while (ms < 0) { ms += day; d = d.addDays(-1); }
    if (d.isValid()) date = d.toString(QStringLiteral("yyyy-MM-dd"));
    int h = int(ms / 3600000), m = int(ms / 60000 % 60);
    double sec = double(ms % 60000) / 1000.0;
    time = two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') +
           QStringLiteral("%1").arg(sec, 6, 'f', 3, QLatin1Char('0'));
}




}  // namespace FileIO::text
