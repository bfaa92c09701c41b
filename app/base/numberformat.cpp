/*
 * Converts numbers to text and back. Format writes a value by a named format or by a picture of 0,
 * #, ".", ",", "%", E+/E- and literal text, with up to three ";" sections for positive, negative
 * and zero values. General and Str write the plain form with 15 (double) or 7 (float) significant
 * digits. Output goes through Decimal, built by to_chars, so rounding works on decimal digits and
 * nothing depends on LC_NUMERIC. LocaleToDouble parses strictly and CDbl, CSng and CInt throw
 * KorError. Val and UserVal read a leading number leniently and give 0 when there is none.
 */
#include "base/numberformat.h"

#include <QLocale>
#include <QStringList>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <vector>

#include "error/korerror.h"

namespace NumberFormat {

namespace {

QChar groupSeparator() {
    QString g = QLocale().groupSeparator();
    // A locale that reports no group separator falls back to ','.
    return g.isEmpty() ? QChar(',') : g.at(0);
}

// The decimal point and digit grouping a text is written with: the user's,
// or "." and "," for text that must read the same in every locale.
struct Marks {
    QChar point;
    QChar group;
};

Marks marksFor(DecimalPoint which) {
    if (which == DecimalPoint::Dot) return {QChar('.'), QChar(',')};
    return {decimalSeparator(), groupSeparator()};
}

// A non-negative decimal number: value = 0.d1 d2 d3 ... x 10^intLen, i.e. the
// first intLen digits are the integer part. No trailing zeros; zero has no digits.
struct Decimal {
    // Example: 123.45 is digits "12345" with intLen 3, and 0.0012 is "12" with intLen -2.
    std::string digits;
    int intLen = 0;

    bool isZero() const { return digits.empty(); }

    void trim() {
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        // Leading zeros are removed and intLen lowered by as many, so the value stays the same.
        // Example: "0012" with intLen 4 becomes "12" with intLen 2.
        digits.erase(0, lead);
        intLen -= static_cast<int>(lead);
        if (digits.empty()) intLen = 0;
    }

    // Rounds to `frac` digits after the point, halves away from zero.
    void roundTo(int frac) {
        if (isZero()) return;
        // kept is the number of digits that stay. Example: "12345" with intLen 3 and frac 1 gives
        // kept 4. The dropped '5' rounds up, so the result is "1235", which is 123.5.
        long kept = static_cast<long>(intLen) + frac;
        if (kept >= static_cast<long>(digits.size())) return;
        // Every digit lies below the rounding place: 0.0004 ("4", intLen -3) rounded to 2 places
        // becomes zero. With kept 0 the first digit still decides: 0.006 rounds up to 0.01.
        if (kept < 0) {
            digits.clear();
            intLen = 0;
            return;
        }
        bool up = digits[size_t(kept)] >= '5';
        digits.resize(size_t(kept));
        if (up) {
            long i = kept - 1;
            while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                // The carry went past the first digit. Example: "999" with intLen 1 and frac 0
                // becomes "1" with intLen 2, which is 10.
                digits.insert(digits.begin(), '1');
                ++intLen;
            }
        }
        trim();
    }

    // The digit at position p counted from the first integer digit (0-based);
    // positions before or after the digits are zeros.
    char at(long p) const { return p >= 0 && p < long(digits.size()) ? digits[size_t(p)] : '0'; }

    std::string integerDigits() const {
        std::string s;
        for (long p = 0; p < intLen; ++p) s += at(p);
        return s;
    }
};

// |v| with `sig` significant digits.
Decimal toDecimal(double v, int sig) {
    Decimal d;
    v = std::fabs(v);
    if (v == 0) return d;
    // to_chars: the C library's printf would follow LC_NUMERIC, which Qt sets
    // from the environment.
    char buf[64];
    // Scientific form with sig - 1 decimals gives exactly sig significant digits. Example: 1234.5
    // with sig 7 gives "1.234500e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, sig - 1);
    std::string s(buf, res.ptr);
    size_t e = s.find('e');
    // The mantissa has one integer digit, so intLen is the exponent plus 1: "e+03" gives 4, and
    // digits "1234500" trim to "12345".
    d.intLen = std::atoi(s.c_str() + e + 1) + 1;
    for (size_t i = 0; i < e; ++i)
        if (s[i] >= '0' && s[i] <= '9') d.digits += s[i];
    d.trim();
    return d;
}

// strtod in the "C" locale, whatever LC_NUMERIC says.
double strtodC(const std::string& s) {
    // Created once and kept for the life of the program.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(s.c_str(), nullptr, c);
}

QString nonFinite(double v) {
    if (std::isnan(v)) return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- General text ----------------------------------------------------------

QString generalText(double v, int sig, QChar point) {
    if (!std::isfinite(v)) return nonFinite(v);
    Decimal d = toDecimal(v, sig);
    // A minus is only written for a non-zero result, so -0.0 prints as "0".
    QString out = (v < 0 && !d.isZero()) ? QStringLiteral("-") : QString();
    if (d.isZero()) return QStringLiteral("0");
    int e = d.intLen - 1;
    // Scientific form is used when the exponent is below -4 or is sig or more. With sig 15,
    // 0.00001 gives "1E-05" and 1e15 gives "1E+15", while 123456789012345 stays plain.
    if (e < -4 || e >= sig) {
        out += QChar(d.digits[0]);
        if (d.digits.size() > 1) {
            out += point;
            out += QString::fromLatin1(d.digits.c_str() + 1);
        }
        out += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        // The exponent has at least two digits: "E+05", "E+123".
        out += QStringLiteral("%1").arg(std::abs(e), 2, 10, QChar('0'));
        return out;
    }
    std::string ip = d.integerDigits();
    // A value below 1 gets a "0" before the point: "0.5".
    out += ip.empty() ? QStringLiteral("0") : QString::fromStdString(ip);
    if (long(d.digits.size()) > d.intLen) {
        out += point;
        for (long p = d.intLen; p < long(d.digits.size()); ++p) out += QChar(d.at(p));
    }
    return out;
}

// ---- Pictures --------------------------------------------------------------

enum class Tok { Zero, Hash, Point, Comma, Percent, Exp, Literal };

struct Token {
    Tok kind;
    QString text;         // Literal: the text; Exp: "E+", "E-", "e+", "e-"
};

struct Picture {
    std::vector<Token> toks;
    int pointAt = -1;     // index of the decimal point token
    int expAt = -1;       // index of the exponent token
    int intPlaces = 0;    // digit placeholders before the point / exponent
    int minInt = 0;       // from the leftmost "0" of the integer part on
    int fracPlaces = 0;
    int minFrac = 0;      // up to the rightmost "0" of the fraction
    int expDigits = 0;    // "0"s after the exponent
    bool grouping = false;
    int scale3 = 0;       // commas that divide by 1000
    int percents = 0;
    bool hasDigits = false;
};

std::vector<QString> splitSections(const QString& pic) {
    // Splits on ";" outside double quotes and not escaped by a backslash. Quotes and escapes stay
    // in the sections for parsePicture. Example: 0;(0);"none" gives three sections.
    std::vector<QString> out(1);
    bool quoted = false;
    for (int i = 0; i < pic.size(); ++i) {
        QChar c = pic[i];
        if (c == '"') quoted = !quoted;
        if (!quoted && c == '\\' && i + 1 < pic.size()) {
            out.back() += c;
            out.back() += pic[++i];
            continue;
        }
        if (!quoted && c == ';') {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

Picture parsePicture(const QString& pic) {
    Picture p;
    auto literal = [&](const QString& s) {
        // Adjacent literal characters merge into one token, so a run of text is written in one
        // piece.
        if (!p.toks.empty() && p.toks.back().kind == Tok::Literal)
            p.toks.back().text += s;
        else
            p.toks.push_back({Tok::Literal, s});
    };
    for (int i = 0; i < pic.size(); ++i) {
        QChar c = pic[i];
        if (c == '0') {
            p.toks.push_back({Tok::Zero, {}});
        } else if (c == '#') {
            p.toks.push_back({Tok::Hash, {}});
        } else if (c == '.' && p.pointAt < 0 && p.expAt < 0) {
            p.pointAt = int(p.toks.size());
            p.toks.push_back({Tok::Point, {}});
        } else if (c == ',' && p.pointAt < 0 && p.expAt < 0) {
            p.toks.push_back({Tok::Comma, {}});
        } else if (c == '%') {
            ++p.percents;
            p.toks.push_back({Tok::Percent, {}});
        } else if ((c == 'E' || c == 'e') && p.expAt < 0 && i + 1 < pic.size() &&
                   (pic[i + 1] == '+' || pic[i + 1] == '-')) {
            p.expAt = int(p.toks.size());
            p.toks.push_back({Tok::Exp, QString(c) + pic[i + 1]});
            ++i;
        } else if (c == '\\' && i + 1 < pic.size()) {
            literal(QString(pic[++i]));
        } else if (c == '"') {
            int end = pic.indexOf('"', i + 1);
            // An unclosed quote takes the rest of the picture as literal text.
            if (end < 0) end = int(pic.size());
            literal(pic.mid(i + 1, end - i - 1));
            i = end;
        } else {
            literal(QString(c));
        }
    }

    int intEnd = p.pointAt >= 0 ? p.pointAt : (p.expAt >= 0 ? p.expAt : int(p.toks.size()));
    int fracEnd = p.expAt >= 0 ? p.expAt : int(p.toks.size());
    int leftmostZero = -1, lastIntDigit = -1;
    for (int i = 0; i < intEnd; ++i) {
        Tok k = p.toks[size_t(i)].kind;
        if (k == Tok::Zero || k == Tok::Hash) {
            if (k == Tok::Zero && leftmostZero < 0) leftmostZero = p.intPlaces;
            ++p.intPlaces;
            lastIntDigit = i;
        }
    }
    // Example: "#,##0" has intPlaces 4 and its leftmost zero at place 3, so minInt is 1. "00#"
    // gives minInt 3.
    if (leftmostZero >= 0) p.minInt = p.intPlaces - leftmostZero;
    // Commas after the last integer digit divide by 1000; a comma with digit
    // placeholders on both sides turns on grouping.
    bool seenDigit = false;
    for (int i = 0; i < intEnd; ++i) {
        Tok k = p.toks[size_t(i)].kind;
        if (k == Tok::Zero || k == Tok::Hash) seenDigit = true;
        if (k == Tok::Comma) {
            // Example: in "#,##0," the first comma lies between placeholders and turns on
            // grouping. The trailing comma scales by 1000. A comma before any placeholder does
            // neither.
            if (i > lastIntDigit)
                ++p.scale3;
            else if (seenDigit)
                p.grouping = true;
        }
    }
    if (p.pointAt >= 0) {
        for (int i = p.pointAt + 1; i < fracEnd; ++i) {
            Tok k = p.toks[size_t(i)].kind;
            if (k == Tok::Zero || k == Tok::Hash) {
                ++p.fracPlaces;
                // Example: "0.0#" gives fracPlaces 2 and minFrac 1, so the second decimal is
                // dropped when it is zero.
                if (k == Tok::Zero) p.minFrac = p.fracPlaces;
            }
        }
    }
    if (p.expAt >= 0) {
        for (size_t i = size_t(p.expAt) + 1; i < p.toks.size(); ++i)
            if (p.toks[i].kind == Tok::Zero) ++p.expDigits;
    }
    p.hasDigits = p.intPlaces + p.fracPlaces > 0;
    return p;
}

// The text of |v| by the picture; `shownZero` reports whether every digit
// written is zero.
QString applyPicture(double v, int sig, const Picture& p, Marks marks, bool& shownZero) {
    const QChar point = marks.point;
    const QChar group = marks.group;
    Decimal d = toDecimal(v, sig);
    // Each "%" multiplies by 100 and each scaling comma divides by 1000, done by moving the point.
    // Example: 0.125 with "0.0%" moves intLen from 0 to 2, giving 12.5.
    d.intLen += 2 * p.percents - 3 * p.scale3;

    int exponent = 0;
    if (p.expAt >= 0) {
        int m = std::max(1, p.intPlaces);
        if (!d.isZero()) {
            // The mantissa keeps m integer digits, and the exponent takes the rest. Example: 12345
            // with "0.00E+00" has m 1, so the exponent is 4 and the digits round to "123":
            // 1.23E+04.
            exponent = d.intLen - m;
            d.intLen = m;
            d.roundTo(p.fracPlaces);
            // Rounding carried into a new digit. 99999 rounds to 10.0 with m 1, so the exponent
            // rises to 5 and the result is 1.00E+05.
            if (d.intLen > m) {
                ++exponent;
                d.intLen = m;
            }
        }
    } else {
        d.roundTo(p.fracPlaces);
    }
    // Taken after rounding, so -0.004 with "0.00" counts as zero and formatValue writes no minus.
    shownZero = d.isZero();

    std::string ip = d.integerDigits();
    if (ip.size() < size_t(p.minInt)) ip.insert(0, size_t(p.minInt) - ip.size(), '0');
    std::string fp;
    // Reads fracPlaces digits after the point, then drops trailing zeros that stand on "#" places
    // beyond minFrac.
    for (long q = d.intLen; q < long(d.intLen) + p.fracPlaces; ++q) fp += d.at(q);
    while (fp.size() > size_t(p.minFrac) && fp.back() == '0') fp.pop_back();

    QString out;
    const int n = int(ip.size());
    // Integer digits go right to left into the placeholders; what does not fit
    // goes in front of the leftmost one. Position q counts from the right.
    auto emitDigit = [&](int idx) {
        out += QChar(ip[size_t(idx)]);
        // q is the number of integer digits still to come. A group mark follows each digit where q
        // is a non-zero multiple of 3, so "1234567" becomes "1,234,567".
        int q = n - 1 - idx;
        if (p.grouping && q > 0 && q % 3 == 0) out += group;
    };
    int placeSeen = 0;
    int fracSeen = 0;
    bool intWritten = false;
    auto writeAllIntegers = [&]() {
        for (int i = 0; i < n; ++i) emitDigit(i);
        intWritten = true;
    };
    const int intEnd = p.pointAt >= 0 ? p.pointAt : (p.expAt >= 0 ? p.expAt : int(p.toks.size()));
    for (int i = 0; i < int(p.toks.size()); ++i) {
        const Token& t = p.toks[size_t(i)];
        bool inInt = i < intEnd;
        bool inFrac = p.pointAt >= 0 && i > p.pointAt && (p.expAt < 0 || i < p.expAt);
        bool inExp = p.expAt >= 0 && i > p.expAt;
        switch (t.kind) {
        case Tok::Zero:
        case Tok::Hash:
            if (inInt) {
                int fromRight = p.intPlaces - 1 - placeSeen;
                if (placeSeen == 0)
                    for (int idx = 0; idx < n - p.intPlaces; ++idx) emitDigit(idx);
                int idx = n - 1 - fromRight;
                // With fewer digits than placeholders, idx is negative and the place writes
                // nothing. Zeros the picture demands were already padded into ip.
                if (idx >= 0) emitDigit(idx);
                ++placeSeen;
                intWritten = true;
            } else if (inFrac) {
                // Fraction places past fp, which are trimmed "#" places, write nothing.
                if (fracSeen < int(fp.size())) out += QChar(fp[size_t(fracSeen)]);
                ++fracSeen;
            } else if (inExp) {
                // all exponent digits are written at the first placeholder
                if (i == p.expAt + 1 || p.toks[size_t(i - 1)].kind == Tok::Exp) {
                    out += QStringLiteral("%1").arg(std::abs(exponent), std::max(1, p.expDigits), 10,
                                                    QChar('0'));
                }
            }
            break;
        case Tok::Point:
            // When no integer placeholder came before the point (".00"), the integer digits are
            // written here. For a value below 1 ip is empty, so 0.5 gives ".50".
            if (!intWritten) writeAllIntegers();
            out += point;
            break;
        case Tok::Comma:
            // A comma writes nothing itself. Grouping is done in emitDigit and scaling through
            // intLen.
            break;
        case Tok::Percent:
            out += '%';
            break;
        case Tok::Exp:
            if (!intWritten) writeAllIntegers();
            out += t.text.at(0);
            // A negative exponent always gets "-". A positive one gets "+" only with E+, so "0E-0"
            // writes 1000 as "1E3".
            if (exponent < 0)
                out += '-';
            else if (t.text.at(1) == '+')
                out += '+';
            // With no "0" after the exponent and no placeholder next, the exponent is written with
            // as few digits as it needs.
            if (p.expDigits == 0 && (i + 1 >= int(p.toks.size()) ||
                                     (p.toks[size_t(i + 1)].kind != Tok::Zero &&
                                      p.toks[size_t(i + 1)].kind != Tok::Hash)))
                out += QString::number(std::abs(exponent));
            break;
        case Tok::Literal:
            out += t.text;
            break;
        }
    }
    return out;
}

QString formatValue(double v, int sig, const QString& picture, Marks marks) {
    if (!std::isfinite(v)) return nonFinite(v);
    QString pic = picture;
    // Named formats become their pictures. "General Number" becomes empty and goes to generalText.
    if (pic.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) pic.clear();
    else if (pic.compare(QLatin1String("Fixed"), Qt::CaseInsensitive) == 0) pic = QStringLiteral("0.00");
    else if (pic.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0) pic = QStringLiteral("#,##0.00");
    else if (pic.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0) pic = QStringLiteral("0.00%");
    else if (pic.compare(QLatin1String("Scientific"), Qt::CaseInsensitive) == 0) pic = QStringLiteral("0.00E+00");
    if (pic.isEmpty()) return generalText(v, sig, marks.point);

    std::vector<QString> sections = splitSections(pic);
    bool shownZero = false;
    // The negative section gets |v| and no minus, so its own literals, such as parentheses, show
    // the sign. An empty second section falls back to the first one with a minus.
    if (v < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return applyPicture(v, sig, parsePicture(sections[1]), marks, shownZero);
    // The zero section is used only for an exact 0, not for a value that merely rounds to zero.
    if (v == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return applyPicture(v, sig, parsePicture(sections[2]), marks, shownZero);
    QString body = applyPicture(v, sig, parsePicture(sections[0]), marks, shownZero);
    return (v < 0 && !shownZero) ? QStringLiteral("-") + body : body;
}

QString strText(double v, int sig) {
    // A value that is not negative gets a leading space where the minus would be. Infinities
    // become " INF" and "-INF".
    if (std::isnan(v)) return QStringLiteral(" NAN");
    QString g = generalText(v, sig, QChar('.'));
    return g.startsWith('-') ? g : QStringLiteral(" ") + g;
}

}  // namespace

QChar decimalSeparator() {
    QString s = QLocale().decimalPoint();
    return s.isEmpty() ? QChar('.') : s.at(0);
}

QString Format(double value, const QString& picture, DecimalPoint point) {
    // double values keep 15 significant digits and float values keep 7, in Format, General and Str
    // alike.
    return formatValue(value, 15, picture, marksFor(point));
}
QString Format(float value, const QString& picture, DecimalPoint point) {
    return formatValue(value, 7, picture, marksFor(point));
}

QString General(double value, DecimalPoint point) { return generalText(value, 15, marksFor(point).point); }
QString General(float value, DecimalPoint point) { return generalText(value, 7, marksFor(point).point); }

QString BoxText(const QString& dotText) {
    // An exponent ("8.8e9") stays as it is after the mantissa's digits.
    const qsizetype e = dotText.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    // The exponent is kept only when it is all digits after an optional sign and the mantissa's
    // text changed. Otherwise the text comes back unchanged. The mantissa holds no "e", so the
    // recursion goes one level deep.
    if (e > 0) {
        qsizetype i = e + 1;
        if (i < dotText.size() && (dotText[i] == QLatin1Char('+') || dotText[i] == QLatin1Char('-'))) ++i;
        bool digits = i < dotText.size();
        for (; i < dotText.size(); ++i)
            if (dotText[i] < QLatin1Char('0') || dotText[i] > QLatin1Char('9')) digits = false;
        const QString mantissa = dotText.left(e), shown = BoxText(mantissa);
        return digits && shown != mantissa ? shown + dotText.mid(e) : dotText;
    }
    // An optional minus, digits with one "." among them, at least one digit
    // after it: the form every literal box default has.
    qsizetype dot = -1;
    for (qsizetype i = 0; i < dotText.size(); ++i) {
        const QChar c = dotText[i];
        if (c == QLatin1Char('-') && i == 0) continue;
        if (c == QLatin1Char('.') && dot < 0) {
            dot = i;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return dotText;
    }
    const qsizetype decimals = dotText.size() - 1 - dot;
    // Text without a point, or ending at the point like "12.", comes back unchanged.
    if (dot < 0 || decimals == 0) return dotText;
    const qsizetype wholeDigits = dot - (dotText.startsWith(QLatin1Char('-')) ? 1 : 0);
    // The picture has as many places as the text. Example: "-12.50" has two whole digits and two
    // decimals, so it gets "00.00" and keeps its trailing zero. ".5" gets "#.0".
    const QString picture = (wholeDigits > 0 ? QString(wholeDigits, QLatin1Char('0')) : QStringLiteral("#")) +
                            QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return Format(Val(dotText), picture);
}

QString Str(double value) { return strText(value, 15); }
QString Str(float value) { return strText(value, 7); }

namespace {
QString printText(QString s) {
    // Drops the zero before the point: " 0.5" becomes " .5 " and "-0.5" becomes "-.5 ".
    if (s.size() > 2 && s[1] == '0' && s[2] == '.') s.remove(1, 1);
    return s + QChar(' ');
}
}  // namespace

QString PrintNumber(double value) { return printText(strText(value, 15)); }
QString PrintNumber(float value) { return printText(strText(value, 7)); }

Conversion LocaleToDouble(const QString& text, double& value) {
    const QChar point = decimalSeparator();
    QChar other = point == '.' ? QChar(',') : (point == ',' ? QChar('.') : QChar());
    QChar localeGroup = groupSeparator();
    // Group marks before the point are skipped: the locale's own and whichever of "." and "," is
    // not the point. The point itself never counts as one. Example: with a "," point, "1.234,5"
    // reads as 1234.5.
    auto isGroup = [&](QChar c) { return c != point && (c == other || c == localeGroup); };

    QString s = text.trimmed();
    std::string c;
    int i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) c += char(s[i++].unicode());
    int mantissaDigits = 0;
    bool seenPoint = false;
    for (; i < s.size(); ++i) {
        QChar ch = s[i];
        if (ch >= '0' && ch <= '9') {
            c += char(ch.unicode());
            ++mantissaDigits;
        } else if (ch == point && !seenPoint) {
            c += '.';
            seenPoint = true;
        } else if (!seenPoint && isGroup(ch)) {
            continue;
        } else {
            break;
        }
    }
    // A sign or point with no digits, or empty text, is a mismatch.
    if (mantissaDigits == 0) return Conversion::Mismatch;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        c += 'e';
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) c += char(s[i++].unicode());
        int expDigits = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) c += char(s[i].unicode());
        if (expDigits == 0) return Conversion::Mismatch;
    }
    // Anything after the number other than trimmed blanks makes the whole text a mismatch.
    if (i != s.size()) return Conversion::Mismatch;
    errno = 0;
    double v = strtodC(c);
    // Only an infinite result counts as overflow. An underflow also sets ERANGE, but its tiny or
    // zero value is accepted.
    if (errno == ERANGE && std::isinf(v)) return Conversion::Overflow;
    value = v;
    return Conversion::Ok;
}

double CDbl(const QString& text) {
    double v = 0;
    switch (LocaleToDouble(text, v)) {
    case Conversion::Ok: return v;
    case Conversion::Overflow: throw KorError::standard(6, "CDbl");
    default: throw KorError::standard(13, "CDbl");
    }
}

float CSng(const QString& text) {
    double v = CDbl(text);
    float f = static_cast<float>(v);
    // A double beyond float range becomes infinite in the cast, and that is reported as overflow.
    if (std::isinf(f)) throw KorError::standard(6, "CSng");
    return f;
}

int16_t CInt(const QString& text) { return RoundToInt16(CDbl(text)); }

int16_t RoundToInt16(double v) {
    // Under the default rounding mode halves go to even: 2.5 gives 2 and 3.5 gives 4. A NaN fails
    // the range test and throws.
    double r = std::nearbyint(v);
    if (!(r >= -32768.0 && r <= 32767.0)) throw KorError::standard(6, "CInt");
    return static_cast<int16_t>(r);
}

int32_t RoundToInt32(double v) {
    double r = std::nearbyint(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw KorError::standard(6, "CLng");
    return static_cast<int32_t>(r);
}

namespace {
double leadingNumber(const QString& text, QChar point) {
    // Spaces, tabs and newlines are skipped everywhere, even between digits, so " 1 2.5" reads
    // 12.5. Reading stops at the first other character, and group marks are not skipped.
    std::string c;
    int i = 0;
    auto skip = [&]() {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    };
    skip();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) c += char(text[i++].unicode());
    bool seenPoint = false;
    int digits = 0;
    for (;; ++i) {
        skip();
        if (i >= text.size()) break;
        QChar ch = text[i];
        if (ch >= '0' && ch <= '9') {
            c += char(ch.unicode());
            ++digits;
        } else if (ch == point && !seenPoint) {
            c += '.';
            seenPoint = true;
        } else {
            break;
        }
    }
    // No digits at all, as in "-" or "abc", gives 0.
    if (digits == 0) return 0;
    if (i < text.size()) {
        QChar e = text[i].toUpper();
        // D also marks an exponent. An exponent letter without digits is ignored, so "2e" reads 2.
        if (e == 'E' || e == 'D') {
            std::string ex = "e";
            ++i;
            skip();
            if (i < text.size() && (text[i] == '-' || text[i] == '+')) ex += char(text[i++].unicode());
            int expDigits = 0;
            for (;; ++i) {
                skip();
                if (i >= text.size() || !(text[i] >= '0' && text[i] <= '9')) break;
                ex += char(text[i].unicode());
                ++expDigits;
            }
            if (expDigits) c += ex;
        }
    }
    return strtodC(c);
}
}  // namespace

// Val always reads "." as the point. UserVal reads the locale's decimal separator instead.
double Val(const QString& text) { return leadingNumber(text, QLatin1Char('.')); }

double UserVal(const QString& text) { return leadingNumber(text, decimalSeparator()); }

}  // namespace NumberFormat
