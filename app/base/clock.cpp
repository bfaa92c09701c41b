#include "base/clock.h"

#include <QLocale>

namespace Clock {

namespace {
std::function<QDateTime()>& source() {
    static std::function<QDateTime()> s;
    return s;
}
}  // namespace

QDateTime Now() { return source() ? source()() : QDateTime::currentDateTime(); }

double Timer() { return Now().time().msecsSinceStartOfDay() / 1000.0; }

QString GeneralDate(const QDateTime& moment) {
    const QLocale locale;
    // Drop the zone letters ("t" .. "tttt") outside quoted text, with the
    // blanks that separated them from the rest.
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString time;
    bool quoted = false;
    for (QChar c : format) {
        if (c == '\'') quoted = !quoted;
        if (c != 't' || quoted) time += c;
    }
    time = time.simplified();
    return locale.toString(moment.date(), QLocale::ShortFormat) + QStringLiteral(" ") +
           locale.toString(moment.time(), time);
}

void SetSource(std::function<QDateTime()> s) { source() = std::move(s); }

}  // namespace Clock
