#include "fileio/fitstext.h"

#include <QDate>
#include <QStringList>
#include <cmath>

#include "settings/leadingnumber.h"

namespace KOR {
bool BatchRunning = false;
bool AssumeCamera = false;
bool HeaderHasObserver = false;
bool HeaderHasInstrument = false;
}  // namespace KOR

namespace FileIO::text {

int FullYear(int year) {
    if (year >= 80 && year <= 99) return 1900 + year;
    if (year >= 0 && year <= 79) return 2000 + year;
    return year;
}

double LeadingNumber(const QString& text) { return KOR::detail::LeadingNumber(text); }

float FieldTextToSingle(const QString& card) {
    QString v = TextBeforeSlash(card.right(70));
    int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0 && !v.contains(QLatin1Char('.'))) v[comma] = QLatin1Char('.');
    return float(LeadingNumber(v));
}

QString RemoveApostrophes(const QString& t) {
    QString s = t;
    return s.remove(QLatin1Char('\''));
}

QString TextBeforeSlash(const QString& t) {
    int p = t.indexOf(QLatin1Char('/'));
    return p < 0 ? t : t.left(p);
}

QString TrimTrailingSpaces(const QString& t) {
    int n = int(t.size());
    while (n > 0 && t[n - 1] == QLatin1Char(' ')) --n;
    return t.left(n);
}

QString FirstWord(const QString& t) {
    int p = t.indexOf(QLatin1Char(' '));
    return p < 0 ? t : t.left(p);
}

QString QuotedValue(const QString& card) {
    int a = card.indexOf(QLatin1Char('\''));
    if (a <= 0) return {};
    int b = card.indexOf(QLatin1Char('\''), a + 1);
    if (b < 0) return {};
    return card.mid(a + 1, b - a - 1);
}

void DateDMYToISO(QString& date) {
    const QStringList parts = date.split(QLatin1Char('/'));
    bool okD = false, okM = false, okY = false;
    if (parts.size() < 3) {
        date.clear();
        return;
    }
    const QString year = parts[2].trimmed().left(4);
    int d = parts[0].trimmed().toInt(&okD), m = parts[1].trimmed().toInt(&okM), y = year.toInt(&okY);
    if (!okD || !okM || !okY) {
        date.clear();
        return;
    }
    if (year.size() <= 2) y = FullYear(y);
    date = QStringLiteral("%1-%2-%3").arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10,
                                                                                                        QLatin1Char('0'));
}

double HMSToHours(const QString& t) {
    return LeadingNumber(t.mid(0, 2)) + LeadingNumber(t.mid(3, 2)) / 60.0 + LeadingNumber(t.mid(6, 6)) / 3600.0;
}

double DMSToDegrees(const QString& t) {
    double deg = std::fabs(LeadingNumber(t.mid(0, 3))) + LeadingNumber(t.mid(4, 2)) / 60.0 +
                 LeadingNumber(t.mid(7, 5)) / 3600.0;
    return t.startsWith(QLatin1Char('-')) ? -deg : deg;
}

namespace {
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

QString HoursToHMS(double hours) {
    double total = hours * 3600.0;
    int h = int(std::floor(total / 3600.0));
    int m = int(std::floor((total - h * 3600.0) / 60.0));
    double s = total - h * 3600.0 - m * 60.0;
    if (s > 59.995) { s = 0; ++m; }
    if (m > 59) { m -= 60; ++h; }
    h = ((h % 24) + 24) % 24;
    return two(h) + QLatin1Char(' ') + two(m) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(s, 5, 'f', 2, QLatin1Char('0'));
}

QString DeclinationToDMS(double degrees) {
    double a = std::fabs(degrees) * 3600.0;
    int d = int(std::floor(a / 3600.0));
    int m = int(std::floor((a - d * 3600.0) / 60.0));
    double s = a - d * 3600.0 - m * 60.0;
    if (s > 59.95) { s = 0; ++m; }
    if (m > 59) { m -= 60; ++d; }
    return QLatin1Char(degrees < 0 ? '-' : '+') + two(d) + QLatin1Char(' ') + two(m) + QLatin1Char(' ') +
           QStringLiteral("%1").arg(s, 4, 'f', 1, QLatin1Char('0'));
}

bool ContainsAnyOf(const QString& text, const QString& list) {
    for (const QString& item : list.split(QLatin1Char(';')))
        if (text.contains(item.trimmed())) return true;
    return false;
}

void AddSecondsToDateTime(QString& date, QString& time, float seconds) {
    double s = LeadingNumber(time.mid(0, 2)) * 3600.0 + LeadingNumber(time.mid(3, 2)) * 60.0 +
               LeadingNumber(time.mid(6)) + double(seconds);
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

QString FolderOfPath(const QString& path) {
    int p = path.lastIndexOf(QLatin1Char('/'));
    return p <= 0 ? QString() : path.left(p);
}

QString FileOfPath(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString FileTitleFromPath(const QString& path) {
    QString name = FileOfPath(path);
    int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

}  // namespace FileIO::text
