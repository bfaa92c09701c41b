/*
 * Checks and rewrites the text typed into the tool's property boxes. Each rule takes the text and
 * returns whether it is accepted and the text the box should show. Numbers are read in the user's
 * locale and rewritten to a picture. Angles are accepted in decimal or sexagesimal form, and the
 * other form is given back through the prompt. Refused entries carry a hint such as "Enter
 * number...", "Integer!" or "Millimeters!" back to the box.
 */
#include "mmt/propertyentry.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace MMTEntry {

namespace {

const QString kEnterNumber = QStringLiteral("Enter number...");

// The text as a 32-bit float in the user's locale; false when it is none.
bool localeFloat(const QString& text, float& value) {
    double d = 0;
    if (NumberFormat::LocaleToDouble(text, d) != NumberFormat::Conversion::Ok) return false;
    // Written as a negated <= so that NaN fails as well. A reading such as 1e39, past the largest
    // float, is refused.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max()))) return false;
    value = static_cast<float>(d);
    return true;
}

}  // namespace

Result UpperText(const QString& text) { return {true, text.trimmed().toUpper()}; }
Result PlainText(const QString& text) { return {true, text.trimmed()}; }

Result Number(const QString& text, const QString& picture) {
    float v = 0;
    if (!localeFloat(text, v)) return {false, kEnterNumber};
    return {true, NumberFormat::Format(v, picture)};
}

// The percent sign is optional on input and always added to an accepted value, so "12" shows as
// "12.0%".
Result Obscuration(const QString& text) {
    QString t = text.trimmed();
    if (t.endsWith('%')) t.chop(1);
    Result r = Number(t, QStringLiteral("#0.0"));
    if (r.accepted) r.text += '%';
    return r;
}

Result PixelSize(const QString& text) {
    float v = 0;
    if (!localeFloat(text, v)) return {false, kEnterNumber};
    // Millimetres: 100 micrometres or more is a value typed in micrometres.
    if (v >= 0.1) return {false, QStringLiteral("Millimeters!")};
    return {true, NumberFormat::Format(v, QStringLiteral("0.0000"))};
}

// Rounds to the nearest whole number (2.5 gives 2 in the default rounding mode), and the result
// must fit in 16 bits: 40000 is refused.
Result Integer(const QString& text, const QString& picture) {
    const Result refused{false, QStringLiteral("Integer!")};
    double d = 0;
    if (NumberFormat::LocaleToDouble(text, d) != NumberFormat::Conversion::Ok) return refused;
    const double r = std::nearbyint(d);
    if (!(r >= -32768.0 && r <= 32767.0)) return refused;
    return {true, NumberFormat::Format(static_cast<int16_t>(r), picture)};
}

// Sexagesimal means a digit, a separator and two digits anywhere in the text. Longitude allows h,
// m or s as the separator and latitude allows d, m or s, while a space or colon works for both, so
// "75 30 00" matches either.
bool IsSexagesimal(const QString& text, bool longitude) {
    static const QRegularExpression lon(QStringLiteral("[0-9][ :hmsHMS][0-9][0-9]"));
    static const QRegularExpression lat(QStringLiteral("[0-9][ :dmsDMS][0-9][0-9]"));
    return (longitude ? lon : lat).match(text).hasMatch();
}

// Text that is neither sexagesimal nor a locale number throws error 13, naming the angle.
double AngleDegrees(const QString& text, bool longitude) {
    const QString t = text.trimmed();
    if (IsSexagesimal(t, longitude)) return StringOps::LatLongToDegrees(t);
    double d = 0;
    if (NumberFormat::LocaleToDouble(t, d) != NumberFormat::Conversion::Ok)
        throw KorError::standard(13, longitude ? "Longitude" : "Latitude");
    return d;
}

Result Angle(const QString& text, bool longitude, QString& prompt) {
    const QString t = text.trimmed();
    // Empty text is refused, and the box keeps it empty.
    if (t.isEmpty()) return {false, t};
    // The Clear texts "DDD MM SS W" and "DD MM SS N" hold these letters; the
    // test is in upper case only, so "75h30m00s" passes on to the reading.
    const QStringList templateLetters = longitude ? QStringList{"S", "M", "H"} : QStringList{"SS", "M", "D"};
    for (const QString& letter : templateLetters)
        if (t.contains(letter)) return {false, QString()};
    const auto dms = [longitude](double v) {
        return longitude ? StringOps::DegreesToDMS(v) : StringOps::DeclinationToDMS(v);
    };
    // Sexagesimal input is shown in DMS form with the decimal degrees in the prompt. Decimal input
    // is shown as decimal with the DMS form in the prompt.
    if (IsSexagesimal(t, longitude)) {
        const double v = StringOps::LatLongToDegrees(t);
        prompt = QStringLiteral("Decimal degrees conversion: ") +
                 NumberFormat::Format(v, longitude ? QStringLiteral("###0.00000") : QStringLiteral("##0.00000"));
        return {true, dms(v)};
    }
    // Can throw if the text is not a readable number.
    const double v = AngleDegrees(t, longitude);
    prompt = QStringLiteral("Sexagesimal format: ") + dms(v);
    return {true, NumberFormat::Format(v, longitude ? QStringLiteral("##0.00000") : QStringLiteral("#0.00000"))};
}

// True only when the whole conversion in the user's locale succeeds.
bool IsNumeric(const QString& text) {
    double v = 0;
    return NumberFormat::LocaleToDouble(text, v) == NumberFormat::Conversion::Ok;
}

}  // namespace MMTEntry
