/*
 * Reads and writes the text of FITS header cards: numbers from a card's value field, quoted
 * strings whose doubled apostrophes stand for one, long strings carried over CONTINUE cards whose
 * text ends in "&", and the shortest decimal text that reads back as the same float.
 */
#include "fileio/fitstext.h"

#include <QStringList>
#include <cmath>

#include "base/numberformat.h"
#include "base/stringops.h"
#include "fileio/ccdimage.h"  // Card80

namespace KOR {
bool BatchRunning = false;
bool HeaderHasObserver = false;
bool HeaderHasInstrument = false;
}  // namespace KOR

namespace FileIO::text {

// The value field is columns 11-80 up to any slash comment; a comma is taken as the decimal point
// only when no point is present, so "1,5" is read as "1.5".
double FieldTextToDouble(const QString& card) {
    QString v = StringOps::TextBeforeSlash(card.right(70));
    int comma = v.indexOf(QLatin1Char(','));
    if (comma >= 0 && !v.contains(QLatin1Char('.'))) v[comma] = QLatin1Char('.');
    return NumberFormat::Val(v);
}

float FieldTextToSingle(const QString& card) { return float(FieldTextToDouble(card)); }

}  // namespace FileIO::text

namespace FileIO::text {

namespace {

constexpr int kValueColumns = 70;  // columns 11-80
constexpr int kNumberColumns = 20;  // columns 11-30

QString keywordOf(const QString& card) { return card.left(8); }

}  // namespace

// Leading spaces are skipped, and there is no string unless an apostrophe follows. For the field
// 'O''Brien' the text is O'Brien, and end gets the card index just past the closing apostrophe, or
// -1 when the string is never closed.
std::optional<QString> QuotedText(const QString& card, qsizetype* end) {
    const QString field = card.mid(10, kValueColumns);
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' ')) ++i;
    if (i >= field.size() || field[i] != QLatin1Char('\'')) return std::nullopt;
    QString text;
    bool ended = false;
    for (++i; i < field.size() && !ended; ++i) {
        if (field[i] != QLatin1Char('\'')) text += field[i];
        else if (i + 1 < field.size() && field[i + 1] == QLatin1Char('\'')) text += field[++i];
        else ended = true;
    }
    if (end) *end = ended ? 10 + i : -1;
    return StringOps::TrimTrailingSpaces(text);
}

bool IsContinueCard(const QString& card) { return keywordOf(card) == QLatin1String("CONTINUE"); }

// Trailing spaces are trimmed before the "&" test, so an ampersand followed by blanks still opens
// a long string.
bool OpensLongString(const QString& card) {
    if (!IsContinueCard(card) && card.mid(8, 2) != QLatin1String("= ")) return false;
    const std::optional<QString> t = QuotedText(card);
    return t && t->endsWith(QLatin1Char('&'));
}

// Each card but the last keeps one of the 68 places for "&", and an apostrophe costs two, so a
// doubled pair is never split. For 100 plain characters the first card holds 67 and "&", a
// CONTINUE card the other 33.
QStringList StringCards(const QString& keyword, const QString& text, int minWidth) {
    auto escaped = [](const QString& t) {
        QString e = t;
        return e.replace(QLatin1String("'"), QLatin1String("''"));
    };
    const QString head = keyword.leftJustified(8) + QStringLiteral("= '");
    const QString whole = escaped(text);
    const int room = kValueColumns - 2;  // between the apostrophes
    if (whole.size() <= room) return {Card80(head + whole.leftJustified(minWidth) + QLatin1Char('\''))};
    QStringList cards;
    QString prefix = head;
    qsizetype at = 0;
    for (;;) {
        // The rest fits: the last card. Otherwise as much as fits before "&".
        if (escaped(text.mid(at)).size() <= room) {
            cards << Card80(prefix + escaped(text.mid(at)) + QLatin1Char('\''));
            return cards;
        }
        QString piece;
        while (at < text.size() && piece.size() + (text[at] == QLatin1Char('\'') ? 2 : 1) <= room - 1)
            piece += escaped(text.mid(at++, 1));
        cards << Card80(prefix + piece + QStringLiteral("&'"));
        prefix = QStringLiteral("CONTINUE  '");
    }
}

// A CONTINUE card joins the group before it only while that group's string is open; a stray one
// starts its own group with the flag set.
std::vector<CardGroup> GroupLongStrings(const QStringList& cards) {
    std::vector<CardGroup> groups;
    bool open = false;  // the last card's string goes on
    for (const QString& c : cards) {
        if (IsContinueCard(c)) {
            if (open) {
                groups.back().cards << c;
                open = OpensLongString(c);
            } else {
                groups.push_back({{c}, true});
            }
            continue;
        }
        groups.push_back({{c}, false});
        open = OpensLongString(c);
    }
    return groups;
}

// Fixed-point text grows from minDecimals decimals until it reads back as the same float, as long
// as it fits 20 columns; then E notation with 0 to 9 digits.
QString FloatText(double value, int minDecimals) {
    const float held = float(value);
    if (!std::isfinite(held)) return QString::number(value, 'f', minDecimals);
    auto same = [&](const QString& t) { return float(NumberFormat::Val(t)) == held; };
    for (int n = minDecimals; n <= 60; ++n) {
        const QString t = QString::number(value, 'f', n);
        if (t.size() > kNumberColumns) break;
        if (same(t)) return t;
    }
    for (int n = 0; n < 9; ++n) {
        const QString t = QString::number(double(held), 'E', n);
        if (same(t)) return t;
    }
    return QString::number(double(held), 'E', 9);
}

}  // namespace FileIO::text
