#include "worldcoords.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <optional>

#include "ccdimage.h"
#include "base/stringops.h"
#include "fitstext.h"

namespace FileIO {
namespace {

QString upperKeyword(const QString& card) { return card.left(8).trimmed().toUpper(); }

// Keywords that belong to one coordinate system, its letter (empty for the
// primary) captured last.
const QRegularExpression& systemKeyword() {
    static const QRegularExpression re(QStringLiteral(
        "^(?:(?:CTYPE|CUNIT|CRPIX|CRVAL|CDELT|CRDER|CSYER|CNAME)\\d+|(?:CD|PC|PV|PS)\\d+_\\d+|"
        "WCSAXES|LONPOLE|LATPOLE|WCSNAME)([A-Z]?)$"));
    return re;
}

// Keywords of the primary system only, and IRAF's physical coordinates.
const QRegularExpression& otherKeyword() {
    static const QRegularExpression re(QStringLiteral(
        "^(?:CROTA\\d+|(?:A|B|AP|BP)_ORDER|(?:A|B)_DMAX|(?:A|B|AP|BP)_\\d+_\\d+|LTV\\d+|LTM\\d+_\\d+)$"));
    return re;
}

bool unfilled(const QString& card) { return card.startsWith(QChar(0)); }

// The letter of the system a card belongs to: "" primary, "A".."Z", or none
// for IRAF's cards, which describe no sky system.
std::optional<QString> systemOf(const QString& keyword) {
    if (const QRegularExpressionMatch m = systemKeyword().match(keyword); m.hasMatch()) return m.captured(1);
    if (keyword.startsWith(QLatin1String("LT"))) return std::nullopt;
    if (otherKeyword().match(keyword).hasMatch()) return QString();
    return std::nullopt;
}

// A number card's value as FITS writes a real (a "D" exponent allowed);
// nothing when the value is missing, quoted, logical or not finite.
std::optional<double> realValue(const QString& card) {
    if (card.mid(8, 2) != QLatin1String("= ")) return std::nullopt;
    QString v = card.mid(10);
    if (const qsizetype slash = v.indexOf(QLatin1Char('/')); slash >= 0) v.truncate(slash);
    v = v.trimmed().toUpper().replace(QLatin1Char('D'), QLatin1Char('E'));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The shortest text that reads back as the same double, as a FITS real.
QString realText(double v) {
    QString t = QString::number(v, 'g', QLocale::FloatingPointShortest).toUpper();
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('E'))) t += QLatin1String(".0");
    return t;
}

// The card with a new value and its comment as it was.
QString withValue(const QString& card, double v) {
    QString rest = card.mid(10);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString out = card.left(10) + realText(v).rightJustified(20);
    if (slash >= 0) out += QLatin1Char(' ') + StringOps::TrimTrailingSpaces(rest.mid(slash));
    return Card80(out);
}

}  // namespace

bool IsWorldCoordinateCard(const QString& card) {
    const QString k = upperKeyword(card);
    return systemKeyword().match(k).hasMatch() || otherKeyword().match(k).hasMatch();
}

bool DropWorldCoordinateCards(QStringList& cards, QStringList* taken) {
    bool dropped = false;
    const auto take = [&](qsizetype i) {
        if (taken) taken->append(cards[i]);
        cards.removeAt(i);
    };
    for (qsizetype i = 0; i < cards.size();) {
        if (unfilled(cards[i]) || !IsWorldCoordinateCard(cards[i])) {
            ++i;
            continue;
        }
        bool goesOn = text::OpensLongString(cards[i]);
        take(i);
        while (goesOn && i < cards.size() && text::IsContinueCard(cards[i])) {
            goesOn = text::OpensLongString(cards[i]);
            take(i);
        }
        dropped = true;
    }
    if (cards.isEmpty()) cards = QStringList{UnfilledCard()};
    return dropped;
}

void ShiftWorldCoordinateCards(QStringList& cards, int32_t dx, int32_t dy) {
    // The systems present, and the reference pixels of each.
    QSet<QString> systems, withX, withY;
    for (const QString& card : cards) {
        if (unfilled(card)) continue;
        const QString k = upperKeyword(card);
        const std::optional<QString> sys = systemOf(k);
        if (!sys) continue;
        systems.insert(*sys);
        const bool x = k == QLatin1String("CRPIX1") + *sys, y = k == QLatin1String("CRPIX2") + *sys;
        if (!x && !y) continue;
        if (!realValue(card)) {
            DropWorldCoordinateCards(cards);
            return;
        }
        (x ? withX : withY).insert(*sys);
    }
    if (withX != systems || withY != systems) {
        DropWorldCoordinateCards(cards);
        return;
    }
    for (QString& card : cards) {
        if (unfilled(card)) continue;
        const QString k = upperKeyword(card);
        const std::optional<QString> sys = systemOf(k);
        if (!sys) continue;
        if (k == QLatin1String("CRPIX1") + *sys) card = withValue(card, *realValue(card) - dx);
        else if (k == QLatin1String("CRPIX2") + *sys) card = withValue(card, *realValue(card) - dy);
    }
}

bool DropWorldCoordinates(CCDImageRecord& r) { return DropWorldCoordinateCards(r.OtherArray); }

void ShiftWorldCoordinates(CCDImageRecord& r, int32_t dx, int32_t dy) {
    ShiftWorldCoordinateCards(r.OtherArray, dx, dy);
}

}  // namespace FileIO
