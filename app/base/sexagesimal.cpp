// StringOps: angles, hours, dates and clock times in the fixed text layouts of
// catalogues, FITS headers, reports and camera files.
#include <cmath>

#include "base/numberformat.h"
#include "base/stringops.h"
#include "base/stringops_internal.h"

namespace StringOps {

namespace {

using NumberFormat::Format;
using NumberFormat::Val;

// Characters first..first+count-1 of the text, positions counting from 1.
QString field(const QString& s, int first, int count) { return s.mid(first - 1, count); }

bool isMissing(const QString& f) { return detail::trimSpaces(f).isEmpty(); }

// Whole part, minutes and seconds of x >= 0 (hours or degrees) with the
// carries of the written form.
QString sexagesimal(double x, double carryLimit, const QString& secondsPattern, bool wrapHours,
                    NumberFormat::DecimalPoint point) {
    double w = std::floor(x);
    double m = std::floor((x - w) * 60.0);
    double s = (x - w - m / 60.0) * 3600.0;
    // Carry also when the seconds would be written as 60 (a value right at the limit).
    if (s > carryLimit || Format(s, secondsPattern, point).startsWith(QLatin1String("60"))) {
        s = 0;
        m += 1;
    }
    if (m > 59) {
        m = 0;
        w += 1;
    }
    if (wrapHours && w > 23) w -= 24;
    return Format(w, QStringLiteral("00")) + ' ' + Format(m, QStringLiteral("00")) + ' ' +
           Format(s, secondsPattern, point);
}

}  // namespace

double DMSToDegrees(const QString& text) {
    double v = std::fabs(Val(field(text, 1, 3))) + Val(field(text, 5, 2)) / 60.0 + Val(field(text, 8, 5)) / 3600.0;
    return text.startsWith('-') ? -v : v;
}

double DMToDegrees(const QString& text) {
    double v = std::fabs(Val(field(text, 1, 3))) + Val(field(text, 5, 4)) / 60.0;
    return text.startsWith('-') ? -v : v;
}

double HMSToHours(const QString& text) {
    // A field the text does not reach counts 0, without the reader's advisory:
    // catalogue loops call this for every line. Catalogues write "." whatever
    // the user's locale, so either separator is the field's decimal point.
    const QChar point = NumberFormat::decimalSeparator();
    auto read = [&](int first, int count) {
        QString f = field(text, first, count);
        if (isMissing(f)) return 0.0;
        for (QChar& c : f)
            if (c == '.' || c == ',') c = point;
        return double(TextToSingle(f));
    };
    return read(1, 2) + read(4, 2) / 60.0 + read(7, 6) / 3600.0;
}

QString HoursToHMS(double hours, NumberFormat::DecimalPoint point) {
    // A negative value (a sidereal time west of Greenwich, an hour angle) is
    // its size with a minus in front, so that minutes and seconds count away
    // from 0 as the hours do.
    const QString t = sexagesimal(std::fabs(hours), 59.995, QStringLiteral("00.00"), true, point);
    return hours < 0 ? QStringLiteral("-") + t : t;
}

QString DegreesToDMS(double degrees) {
    QString t =
        sexagesimal(std::fabs(degrees), 59.995, QStringLiteral("00.00"), false, NumberFormat::DecimalPoint::User);
    return degrees < 0 ? QStringLiteral("-") + t : t;
}

QString DeclinationToDMS(double degrees, NumberFormat::DecimalPoint point) {
    QString t = sexagesimal(std::fabs(degrees), 59.95, QStringLiteral("00.0"), false, point);
    return (degrees >= 0 ? QStringLiteral("+") : QStringLiteral("-")) + t;
}

double LatLongToDegrees(const QString& text) {
    QString s = detail::trimSpaces(text).toUpper();
    static const QString kept = QStringLiteral("0123456789-.,EWNS");
    for (QChar& c : s)
        if (!kept.contains(c)) c = ' ';
    s = detail::trimSpaces(s);
    if (s.isEmpty()) {
        detail::advise(QStringLiteral("Interpreting empty string as zero."));
        return 0;
    }
    bool minus = false;
    if (s.startsWith('-')) {
        s.remove(0, 1);
        minus = true;
    }
    for (QChar letter : {QChar('W'), QChar('E'), QChar('N'), QChar('S')}) {
        int at = int(s.indexOf(letter));
        if (at < 0) continue;
        s[at] = ' ';
        s = detail::trimSpaces(s);
        if (letter == 'W' || letter == 'S') minus = true;
    }
    // Degrees, minutes and the rest as seconds; parts the text does not have
    // count 0, and a "," in any part is its decimal point.
    auto splitFirst = [](const QString& t, QString& head, QString& tail) {
        int sp = int(t.indexOf(' '));
        head = sp < 0 ? t : t.left(sp);
        tail = sp < 0 ? QString() : detail::trimSpaces(t.mid(sp + 1));
    };
    QString deg, rest, min, sec;
    splitFirst(s, deg, rest);
    splitFirst(rest, min, sec);
    auto read = [](QString part) {
        int comma = int(part.indexOf(','));
        if (comma >= 0) part[comma] = '.';
        return Val(part);
    };
    double v = read(deg) + read(min) / 60.0 + read(sec) / 3600.0;
    return minus ? -v : v;
}

int FullYear(int year) {
    if (year >= 80 && year <= 99) return 1900 + year;
    if (year >= 0 && year <= 79) return 2000 + year;
    return year;
}

void DateDMYToISO(QString& date) {
    int a = int(date.indexOf('/'));
    int b = a < 0 ? -1 : int(date.indexOf('/', a + 1));
    if (b < 0) {
        date.clear();
        return;
    }
    // Day and month in their two-character fields, zero-filled, so that the
    // result is a valid ISO date (5/3/05 gives 2005-03-05).
    auto twoDigits = [](const QString& f, QString& out) {
        QString t = detail::trimSpaces(f.left(2));
        if (t.isEmpty()) return false;
        for (QChar c : t)
            if (c < '0' || c > '9') return false;
        out = t.rightJustified(2, '0');
        return true;
    };
    QString day, month;
    QString yearField = date.mid(b + 1).left(4);
    bool hasYearDigit = false;
    for (QChar c : yearField) hasYearDigit = hasYearDigit || (c >= '0' && c <= '9');
    if (!twoDigits(date.left(a), day) || !twoDigits(date.mid(a + 1, b - a - 1), month) || !hasYearDigit) {
        date.clear();
        return;
    }
    double y = Val(yearField);
    if (y >= 0 && y <= 99 && y == std::floor(y)) y = FullYear(int(y));
    if (!(y >= 0 && y <= 9999) || y != std::floor(y)) {
        date.clear();
        return;
    }
    date = Format(y, QStringLiteral("0000")) + '-' + month + '-' + day;
}

namespace {
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString monthNumber(const QString& upper, const QString& otherwise) {
    for (int i = 0; i < 12; ++i)
        if (upper == QLatin1String(kMonths[i])) return QStringLiteral("%1").arg(i + 1, 2, 10, QChar('0'));
    return otherwise;
}
}  // namespace

QString MonthToDigits(QString& month) {
    month = month.toUpper();
    return monthNumber(month, QStringLiteral("00"));
}

QString MonthToDigitsOr99(const QString& month) { return monthNumber(month.toUpper(), QStringLiteral("99")); }

double TimeToSeconds(const QString& time) {
    // Fields the text does not reach count 0 (01:02 is 3720 s); a field that
    // is there but is no number makes the whole time 0.
    struct Bad {};
    auto read = [&](int first, int count) {
        QString f = field(time, first, count);
        if (isMissing(f)) return 0.0;
        double v = 0;
        if (NumberFormat::LocaleToDouble(f, v) != NumberFormat::Conversion::Ok) throw Bad{};
        return v;
    };
    try {
        double fraction = 0;
        const int n = int(time.size());
        if (n == 10) fraction = read(10, 1) / 10.0;
        else if (n == 11) fraction = read(10, 2) / 100.0;
        else if (n >= 12) fraction = read(10, 3) / 1000.0;
        return read(1, 2) * 3600.0 + read(4, 2) * 60.0 + read(7, 2) + fraction;
    } catch (const Bad&) {
        return 0;
    }
}

QString SecondsToTime(double seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return QStringLiteral("00:00:00.000");
    double h = std::floor(seconds / 3600.0);
    double m = std::floor((seconds - 3600.0 * h) / 60.0);
    float s = static_cast<float>(seconds - 3600.0 * h - 60.0 * m);
    return Format(h, QStringLiteral("00")).left(2) + ':' + Format(m, QStringLiteral("00")).left(2) + ':' +
           Format(s, QStringLiteral("00.000")).left(6);
}

}  // namespace StringOps
