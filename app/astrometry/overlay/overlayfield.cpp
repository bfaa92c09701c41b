/*
 * Maps the dialog's option buttons to overlay sources and back through one table, and splits a
 * field into right-ascension and declination search cells. It also converts between the field and
 * the dialog's nine box texts: FieldTexts slices the sexagesimal strings into boxes, CheckFieldBox
 * limits each box as it is edited, and StoreFieldBoxes rebuilds "dd mm ss.ss" strings from the
 * boxes and parses them back into the field.
 */
#include "overlayfield.h"

#include <algorithm>
#include <cmath>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace Astrometry {

namespace {
// Option i selects kSourceOfOption[i]; OptionOfSource searches this same table for the inverse.
constexpr int32_t kSourceOfOption[6] = {osReferenceFile, osQuorrel, osHubbleGSC, osUSNOSA2, osUSNOA2, osUCAC2};
}

int32_t SourceOfOption(int index) {
    if (index < 0 || index > 5) throw KorError::standard(9, "SourceOfOption");
    return kSourceOfOption[index];
}

int OptionOfSource(int32_t source) {
    for (int i = 0; i < 6; ++i)
        if (kSourceOfOption[i] == source) return i;
    throw KorError::standard(9, "OptionOfSource");
}

void SplitIntoCells(const OverlayField& field, SearchCells& cells) {
    constexpr double kLastHour = 23.9999999999999;
    // NumCell counts the cells beyond the first, so 0 means one cell.
    cells.NumCell = 0;
    // Half the width in hours of right ascension, widened by the secant.
    const double w = field.CDField / 30 * (1 / std::cos(3.14159265 / 180 * field.CDDec));
    double raMin = field.CDRA - w, raMax = field.CDRA + w;
    cells.RAMin = {raMin};
    cells.RAMax = {raMax};
    if (raMin < 0) {
        cells.NumCell = 1;
        // With CDRA 0.01 and w 0.01667, raMin is −0.00667. Cell 0 becomes 0 … 0.02667 and cell 1
        // becomes 23.99333 … kLastHour.
        cells.RAMin = {0, raMin + 24};
        cells.RAMax = {raMax, kLastHour};
    } else if (raMax >= 24) {
        cells.NumCell = 1;
        // When the field passes 24 h, cell 0 takes the wrapped part from 0 to raMax − 24, and cell
        // 1 runs from raMin to the end of the day.
        cells.RAMin = {0, raMin};
        cells.RAMax = {raMax - 24, kLastHour};
    }
    // Every cell shares the same declination band, clipped at the poles.
    const double decMin = std::clamp(field.CDDec - field.CDField / 2, -90.0, 90.0);
    const double decMax = std::clamp(field.CDDec + field.CDField / 2, -90.0, 90.0);
    cells.DecMin.assign(size_t(cells.NumCell) + 1, decMin);
    cells.DecMax.assign(size_t(cells.NumCell) + 1, decMax);
}

}  // namespace Astrometry

// ---- The "Select Overlay" boxes -------------------------------------------

namespace Astrometry {

using NumberFormat::DecimalPoint;
using NumberFormat::Format;
using NumberFormat::Val;

// The slices rely on the fixed character positions of the strings that HoursToHMS and
// DeclinationToDMS produce.
FieldBoxes FieldTexts(const OverlayField& field) {
    const QString h = StringOps::HoursToHMS(field.CDRA);
    const QString d = StringOps::DeclinationToDMS(field.CDDec);
    const QString f = StringOps::DeclinationToDMS(field.CDField);
    FieldBoxes b;
    b.RA[0] = h.left(2);
    b.RA[1] = h.mid(3, 2);
    b.RA[2] = h.right(6);
    b.Dec[0] = d.left(3);
    b.Dec[1] = d.mid(4, 2);
    b.Dec[2] = d.right(5);
    // The units digit of the degrees only.
    b.Field[0] = f.mid(2, 1);
    b.Field[1] = f.mid(4, 2);
    b.Field[2] = f.right(5);
    return b;
}

namespace {
QString whole(double v) { return QString::number(NumberFormat::RoundToInt16(v)); }

QString limited(double v, double low, double high) {
    // Out-of-range values give the limit itself: 75 minutes becomes "59". Values within range are
    // rounded to a whole number.
    if (v > high) return QString::number(int(high));
    if (v < low) return QString::number(int(low));
    return whole(v);
}
}  // namespace

QString CheckFieldBox(FieldBox box, const QString& text, bool enterKey) {
    const double number = Val(text);
    switch (box) {
    case FieldBox::Hours: return limited(number, 0, 23);
    case FieldBox::Minutes: return limited(number, 0, 59);
    case FieldBox::Seconds: {
        try {
            // Seconds are only validated. Text that TextToSingle rejects becomes "0".
            const float v = StringOps::TextToSingle(text);
            if (v > 59) return QStringLiteral("59");
            if (v < 0) return QStringLiteral("0");
            return text;
        } catch (...) {
            return QStringLiteral("0");
        }
    }
    case FieldBox::DecDegrees: {
        const bool minus = text.startsWith('-');
        // The sign is read from the text, because the rounded number loses it for values such as
        // −0.3. For example, "12" gives "+12" and "-95" gives "-89".
        QString t = limited(number, -89, 89);
        // "-0" keeps its sign: it is the southern half of the first degree.
        if (!minus) t.prepend('+');
        else if (!t.contains('-')) t.prepend('-');
        return t;
    }
    case FieldBox::FieldDegrees:
        if (number < 0) return QStringLiteral("0");
        // On Enter the size's degrees are limited to 4. On leaving the box they are limited to 89.
        return limited(number, 0, enterKey ? 4 : 89);
    }
    return text;
}

bool StoreFieldBoxes(const FieldBoxes& b, OverlayField& field) {
    // The texts the sexagesimal readers take, with "." as their point.
    auto two = [](double v) { return Format(v, QStringLiteral("0#"), DecimalPoint::Dot); };
    auto seconds = [](const QString& t) {
        return Format(StringOps::TextToSingle(t), QStringLiteral("0#.00"), DecimalPoint::Dot);
    };
    // Each part is padded to two digits: boxes "5", "7", "3.2" become "05 07 03.20".
    field.CDRA = StringOps::HMSToHours(two(Val(b.RA[0])) + ' ' + two(Val(b.RA[1])) + ' ' + seconds(b.RA[2]));

    const bool south = b.Dec[0].startsWith('-');
    double degrees = Val(b.Dec[0]);
    // The sign travels separately, so a "-0" degrees box still yields a southern declination.
    if (south) degrees = std::fabs(degrees);
    field.CDDec = StringOps::DMSToDegrees(QString(south ? '-' : '+') + two(degrees) + ' ' + two(Val(b.Dec[1])) + ' ' +
                                          seconds(b.Dec[2]));

    field.CDField = StringOps::DMSToDegrees(QStringLiteral("+") + two(std::fabs(Val(b.Field[0]))) + ' ' +
                                            two(Val(b.Field[1])) + ' ' + seconds(b.Field[2]));
    // The field is updated even when this returns false.
    return field.CDField != 0;
}

int32_t HundredfoldLimit(const QString& text) {
    const double v = Val(text) * 100;
    // The value saturates at the 32-bit limits. Within them, nearbyint rounds in the current mode:
    // "12.125" gives 1212.5, which becomes 1212.
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int32_t(std::nearbyint(v));
}

}  // namespace Astrometry
