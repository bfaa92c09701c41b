// StringOps: number text of the text boxes and fixed-column fields.
#include <algorithm>
#include <cmath>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "base/stringops_internal.h"
#include "ui/ui.h"

namespace StringOps {

namespace {

using detail::advise;
using detail::keepOnly;
using detail::trimSpaces;

void reportBug(const QString& text) { Ui::get().message({text, bugReportTitle(), Ui::OKOnly, Ui::NoIcon, 1}); }

// Cuts the text just before a second occurrence of c; true when it cut.
bool cutAtSecond(QString& s, QChar c) {
    // With "1.2.3" and '.', the first occurrence is at 1 and the second at 3, so the text becomes
    // "1.2" and the function returns true.
    int first = int(s.indexOf(c));
    if (first < 0) return false;
    int second = int(s.indexOf(c, first + 1));
    if (second < 0) return false;
    s.truncate(second);
    return true;
}

struct ParseFailure {};

// The text is split at its one remaining 'E'. The exponent is read with the locale reader,
// rounded, rejected outside the 16-bit range and then clamped to ±32. The mantissa must fit a
// float. Every failure throws ParseFailure, which TextToSingle catches. Example: "2.5E40" clamps
// the exponent to 32, which gives 2.5e32.
float parseCleaned(QString s) {
    auto ok = [](NumberFormat::Conversion c) {
        if (c != NumberFormat::Conversion::Ok) throw ParseFailure{};
    };
    int e = int(s.indexOf('E'));
    double value;
    if (e >= 0) {
        double ex = 0;
        ok(NumberFormat::LocaleToDouble(s.mid(e + 1), ex));
        double r = std::nearbyint(ex);
        // The negated test also rejects NaN.
        if (!(r >= -32768 && r <= 32767)) throw ParseFailure{};
        int exponent = std::clamp(int(r), -32, 32);
        double m = 0;
        ok(NumberFormat::LocaleToDouble(s.left(e), m));
        float mantissa = static_cast<float>(m);
        if (std::isinf(mantissa)) throw ParseFailure{};
        value = double(mantissa) * std::pow(10.0, exponent);
    } else {
        ok(NumberFormat::LocaleToDouble(s, value));
    }
    float f = static_cast<float>(value);
    if (std::isinf(f)) throw ParseFailure{};
    return f;
}

}  // namespace

QString bugReportTitle() { return QStringLiteral("Report this bug to korvane-support@example.org"); }

// The text is trimmed, upper-cased and reduced to digits, '-', '.', ',' and 'E'. Texts longer than
// 32767 characters go straight to the failure path, which reports a bug and returns 1.0.
float TextToSingle(const QString& text) {
    try {
        if (text.size() > 32767) throw ParseFailure{};
        QString s = keepOnly(trimSpaces(text).toUpper(), QStringLiteral("0123456789-.,E"));

        // The replacements repeat until nothing changes: "..." first becomes "..", then ".". An
        // 'E' followed by a separator loses the separator.
        for (QString before; before != s;) {
            before = s;
            s.replace(QLatin1String(".."), QLatin1String("."));
            s.replace(QLatin1String(",,"), QLatin1String(","));
            s.replace(QLatin1String("--"), QLatin1String("-"));
            s.replace(QLatin1String("EE"), QLatin1String("E"));
            s.replace(QLatin1String("E."), QLatin1String("E"));
            s.replace(QLatin1String("E,"), QLatin1String("E"));
        }
        // The cuts repeat until none applies, since one cut can bring up another. "1,2.3,4"
        // becomes "1,2.3".
        for (bool cut = true; cut;) {
            bool a = cutAtSecond(s, '.');
            bool b = cutAtSecond(s, ',');
            bool c = cutAtSecond(s, 'E');
            cut = a || b || c;
        }

        bool minus = s.startsWith('-');
        if (minus) s.remove(0, 1);
        // A lone sign is read as 1, so "-" gives -1.0.
        if (s.isEmpty()) {
            advise(QStringLiteral("Text-to-single interpreting empty string as 1.0."));
            s = QStringLiteral("1");
        }
        if (s == QLatin1String(",") || s == QLatin1String(".") || s == QLatin1String("E")) {
            advise(QStringLiteral("Text-to-single interpreting '") + s + QStringLiteral("' character as 1.0."));
            s = QStringLiteral("1");
        }

        float v = parseCleaned(s);
        // Values above 1e32 become 1e32 and values below 1e-32 become 0, before the sign is put
        // back.
        if (v > 1e32f) v = 1e32f;
        if (v < 1e-32f) v = 0;
        return minus ? -v : v;
    } catch (const ParseFailure&) {
        reportBug(QStringLiteral("Text-to-single error from string: <") + text + QStringLiteral(">"));
        return 1.0f;
    }
}

// The picture is chosen by magnitude so that about seven significant digits show. For example,
// 123.456f falls under 200, takes "#00.0###" and gives "123.456". The sign is written separately
// in front of the formatted absolute value. Zero gives "0.0", and magnitudes below 0.00002 or from
// 2000000 up use the exponent form.
QString SingleToText(float value, NumberFormat::DecimalPoint point) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0) return QStringLiteral("0.0");
    const float a = std::fabs(value);
    const char* pattern;
    if (a < 0.00002f) pattern = "0.0###E+00";
    else if (a < 2.0f) pattern = "0.0#####";
    else if (a < 20.0f) pattern = "#0.0####";
    else if (a < 200.0f) pattern = "#00.0###";
    else if (a < 2000.0f) pattern = "#000.0##";
    else if (a < 20000.0f) pattern = "#0000.0#";
    else if (a < 200000.0f) pattern = "#00000.0";
    else if (a < 2000000.0f) pattern = "#000000.";
    else pattern = "0.0000E+00";
    QString body = NumberFormat::Format(a, QString::fromLatin1(pattern), point);
    return value < 0 ? QStringLiteral("-") + body : body;
}

// Only digits and '-' are kept. An empty result clears the text, sets value to 0 and returns
// false. A min above max raises the caller's max to min. A text the locale reader rejects, such as
// "1-2", reports a bug and returns true without changing text or value. Otherwise the number is
// clamped to 16 bits and then to [min, max], rounded, and written back as the text: "12a5" with a
// range of 0..100 becomes "100".
bool TextToInteger(QString& text, int16_t& min, int16_t& max, int16_t& value) {
    QString kept = keepOnly(trimSpaces(text).toUpper(), QStringLiteral("-0123456789"));
    if (kept.isEmpty()) {
        text.clear();
        value = 0;
        return false;
    }
    if (min > max) max = min;
    double v = 0;
    if (NumberFormat::LocaleToDouble(kept, v) != NumberFormat::Conversion::Ok) {
        reportBug(QStringLiteral("Text-to-integer error from string: <") + text + QStringLiteral(">"));
        return true;
    }
    v = std::clamp(v, -32768.0, 32767.0);
    if (v > max) v = max;
    if (v < min) v = min;
    value = NumberFormat::RoundToInt16(v);
    text = QString::number(value);
    return true;
}

// Signs and '%' are dropped, so "-5%" gives 0.05. An empty text reads as 0, and text such as
// "1.2.3" makes CSng raise error 13.
float PercentToSingle(const QString& text) {
    QString kept = keepOnly(text, QStringLiteral("0123456789.,"));
    if (kept.isEmpty()) {
        advise(QStringLiteral("Interpreting null string as zero (percent to single)."));
        kept = QStringLiteral("0");
    }
    return NumberFormat::CSng(kept) / 100.0f;
}

// 0.05 becomes 5, which formats with "#0.0####" as "5.0%".
QString SingleToPercent(float value) { return SingleToText(value * 100.0f) + QStringLiteral("%"); }

float DigitsToSingle(const QString& text) {
    return NumberFormat::CSng(keepOnly(text, QStringLiteral("0123456789.,")));
}

// Only the last 70 characters are read, and everything from the first '/' on is cut off. Where the
// locale's point is '.' or ',', the first occurrence of the other one becomes the locale's point
// and the field goes through CDbl, which can raise error 13. In a ',' locale, "12.5" is read as
// "12,5", which gives 12.5. Without that character, Val reads the leading number.
float FieldTextToSingle(const QString& text) {
    QString field = text.size() > 70 ? text.right(70) : text;
    int slash = int(field.indexOf('/'));
    bool hadSlash = slash >= 0;
    if (hadSlash) field.truncate(slash);

    const QChar point = NumberFormat::decimalSeparator();
    double v;
    if (point == '.' || point == ',') {
        const QChar other = point == '.' ? QChar(',') : QChar('.');
        int at = int(field.indexOf(other));
        if (at >= 0) {
            field[at] = point;
            v = NumberFormat::CDbl(field);
        } else {
            v = NumberFormat::Val(field);
        }
    } else {
        v = hadSlash ? NumberFormat::CDbl(field) : NumberFormat::Val(field);
    }
    float f = static_cast<float>(v);
    // A finite double that overflows the float raises error 6.
    if (std::isinf(f) && !std::isinf(v)) throw KorError::standard(6, "FieldTextToSingle");
    return f;
}

}  // namespace StringOps
