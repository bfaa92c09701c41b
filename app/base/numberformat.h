// NumberFormat: the program's one number formatter and its number readers.
//
// Every report, label and text box turns numbers into text here: Format
// pictures ("0.000", "#0.00", "0.0###E+00", "##,##0", "0.00%"), Str (a blank
// before a non-negative number, "." always) and the general text of a Single
// or Double (shortest form of 7 or 15 significant digits, exponent form for
// very large and very small magnitudes).
//
// The user's number rules come from one place: the default QLocale. Its
// decimal separator is the decimal point of every locale conversion and of
// every picture's "."; start-up leaves the default at the system locale (and
// sets KOR.DecimalSeparator from decimalSeparator()), tests force it with
// QLocale::setDefault.
#pragma once
#include <QChar>
#include <QString>

#include <concepts>
#include <cstdint>

namespace NumberFormat {

// The decimal separator of the user's locale (QLocale()).
QChar decimalSeparator();

// ---- Number to text -------------------------------------------------------

// The decimal point a number text is written with: the user's separator, or
// "." (with "," grouping) for text that other programs or the settings store
// read in any locale.
enum class DecimalPoint { User, Dot };

// VB Format with a numeric picture. "0" writes a digit always, "#" only when
// significant, the first "." the locale's decimal separator (written even when
// no decimals follow), "," between digit placeholders groups thousands with
// the locale's separator (just before the point or at the end it divides by
// 1000), "%" multiplies by 100, "E+"/"E-" (or "e") start an exponent whose
// "0"s give its least digit count, "\x" and "..." are literals, ";" separates
// positive;negative;zero sections. A Single is formatted from its 7
// significant digits, a Double from 15, rounding halves away from zero; so
// 2.675f with "0.00" gives "2.68". A negative value whose shown digits are all
// zero loses its minus. NaN and infinities give "NAN", "INF", "-INF".
// An empty picture gives the general text. Named formats "General Number",
// "Fixed", "Standard", "Percent" and "Scientific" are understood.
QString Format(double value, const QString& picture, DecimalPoint point = DecimalPoint::User);
QString Format(float value, const QString& picture, DecimalPoint point = DecimalPoint::User);
template <std::integral T>
QString Format(T value, const QString& picture, DecimalPoint point = DecimalPoint::User) {
    return Format(static_cast<double>(value), picture, point);
}

// The general text (VB CStr): at most 7 (Single) or 15 (Double) significant
// digits, no trailing zeros, no grouping, the locale's decimal separator, and
// the exponent form (1.234568E+07, 1E-05) when the decimal exponent is below
// -4 or at least the digit count.
QString General(double value, DecimalPoint point = DecimalPoint::User);
QString General(float value, DecimalPoint point = DecimalPoint::User);
template <std::integral T>
QString General(T value, DecimalPoint = DecimalPoint::User) { return QString::number(static_cast<qint64>(value)); }

// VB Str: a blank (the sign's place) before a non-negative number, "-" before
// a negative one, then the general digits with "." as the decimal point
// whatever the locale. Str(32760) is " 32760".
QString Str(double value);
QString Str(float value);
template <std::integral T>
QString Str(T value) {
    return value < 0 ? QString::number(static_cast<qint64>(value))
                     : QStringLiteral(" ") + QString::number(static_cast<qint64>(value));
}

// A number as VB's Print # writes it to a file: Str's text without the zero
// before the decimal point (" .5", "-.25") and one trailing blank.
QString PrintNumber(double value);
QString PrintNumber(float value);

// A box default written with "." in the program's source or a .ui file
// ("1.00", "0.010", "00.000") as the box shows it: the same digits through
// Format with their picture ("0.00", "0.000", "00.000"), so with the user's
// separator, and read back as the same number by the box's locale reader; an
// exponent after such digits ("8.8e9") is kept. Any other text (integers,
// words) comes back unchanged.
QString BoxText(const QString& dotText);

// ---- Text to number -------------------------------------------------------

enum class Conversion { Ok, Mismatch, Overflow };

// The locale conversion: surrounding blanks allowed, an optional leading sign,
// digits in which the grouping character (the other of "." and "," than the
// locale's decimal separator, or the locale's own grouping character) is
// skipped before the decimal separator, at most one decimal separator, an
// optional exponent (E, a sign, digits). Anything else is a mismatch.
Conversion LocaleToDouble(const QString& text, double& value);

// The conversions that raise VB's errors: KorError 13 (type mismatch) for a
// text that is no number, 6 (overflow) for a value out of the target's range.
// CSng rounds to the nearest float; CInt to the nearest 16-bit integer with
// halves to even.
double CDbl(const QString& text);
float CSng(const QString& text);
int16_t CInt(const QString& text);

// The fixed-format reading (VB Val): ignores the locale; drops blanks, tabs
// and line feeds wherever they stand; reads an optional sign, digits, one "."
// and an optional exponent ("E" or "D", either case, an optional sign,
// digits), stops at the first character that does not fit (a "," included)
// and gives 0 when no digit was read. It never fails.
double Val(const QString& text);

// Val's reading with the user's decimal separator as its point, for the boxes
// that take the leading number of their text (0 when there is none, no
// advisory): what the program wrote there with SingleToText or General reads
// back whole in every locale; under C it is Val.
double UserVal(const QString& text);

// Rounds to the nearest integer with halves to even, as the program's CInt
// and CLng do; KorError 6 when the result does not fit.
int16_t RoundToInt16(double v);
int32_t RoundToInt32(double v);

}  // namespace NumberFormat
