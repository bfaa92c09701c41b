#include "fileio/fitscardcheck.h"

#include <QRegularExpression>

namespace FileIO {
namespace {

const QString kKeywordRule = QStringLiteral("a keyword is one to eight of A-Z, 0-9, \"-\" and \"_\"");

bool keywordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '_';
}

bool isKeyword(const QString& k) {
    if (k.isEmpty() || k.size() > 8) return false;
    for (QChar c : k)
        if (!keywordChar(c)) return false;
    return true;
}

// Keywords the writer makes itself from the image and its fields, which no
// file read lists among its other cards: a typed copy would be left out of
// the file. (EXTEND, BLANK, CHECKSUM, DATASUM and RGBCOLOR are also the
// writer's, but a file read keeps them, so the editor lists them; so are
// RA, DEC, RA0, DEC0 and PA while the image has a solution, but a file read
// without one keeps them.)
bool writtenFromTheImage(const QString& k) {
    static const QStringList keywords = {
        "SIMPLE", "BITPIX", "NAXIS", "END", "XTENSION", "PCOUNT", "GCOUNT", "BZERO", "BSCALE", "DATE-AVG",
        "TEMPERAT", "XPIXSZ", "YPIXSZ", "ASTROMET", "FL", "ASTRMETA", "ASTRMETB", "ASTRMETC", "ASTRMETD",
        "ASTRMETE", "ASTRMETF"};
    return keywords.contains(k) || (k.startsWith(QLatin1String("NAXIS")) && k.size() > 5);
}

// A FITS integer or real number: digits with an optional point, and an
// optional upper-case E or D exponent.
const QString kNumber = QStringLiteral(R"([+-]?(?:\d+\.?\d*|\.\d+)(?:[ED][+-]?\d+)?)");

bool isNumber(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^") + kNumber + QStringLiteral("$"));
    return re.match(v).hasMatch();
}

bool isComplex(const QString& v) {
    static const QRegularExpression re(QStringLiteral(R"(^\( *%1 *, *%1 *\)$)").arg(kNumber));
    return re.match(v).hasMatch();
}

// The index of the apostrophe that closes the text opened at `open`, or -1;
// two apostrophes in a row stand for one inside the text.
qsizetype closingQuote(const QString& field, qsizetype open) {
    for (qsizetype i = open + 1; i < field.size(); ++i) {
        if (field[i] != QLatin1Char('\'')) continue;
        if (i + 1 < field.size() && field[i + 1] == QLatin1Char('\'')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// Columns 11-80 of a card with a value.
QString valueFault(const QString& field) {
    qsizetype i = 0;
    while (i < field.size() && field[i] == QLatin1Char(' ')) ++i;
    if (i == field.size()) return {};
    if (field[i] == QLatin1Char('\'')) {
        const qsizetype close = closingQuote(field, i);
        if (close < 0) return QStringLiteral("its text has no closing quote");
        const QString rest = field.mid(close + 1).trimmed();
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
            return QStringLiteral("\"%1\" follows the closing quote of its text; only a \"/\" and a comment may")
                .arg(rest);
        return {};
    }
    const qsizetype slash = field.indexOf(QLatin1Char('/'), i);
    const QString value = field.mid(i, slash < 0 ? -1 : slash - i).trimmed();
    if (value.isEmpty() || value == QLatin1String("T") || value == QLatin1String("F") || isNumber(value) ||
        isComplex(value))
        return {};
    if (isNumber(QString(value).replace(QLatin1Char(','), QLatin1Char('.'))))
        return QStringLiteral("its value %1 is not a number: the decimal point is \".\"").arg(value);
    if (isNumber(QString(value).replace(QLatin1Char('e'), QLatin1Char('E')).replace(QLatin1Char('d'), QLatin1Char('D'))))
        return QStringLiteral("its value %1 is not a number: the exponent letter is E or D, in upper case").arg(value);
    return QStringLiteral("its value %1 is not a quoted text, a number, a complex pair, T or F").arg(value);
}

QString keywordFault(const QString& card) {
    const QString key = card.left(8);
    qsizetype n = key.size();
    while (n > 0 && key[n - 1] == QLatin1Char(' ')) --n;
    const QString keyword = key.left(n);
    const qsizetype eq = card.indexOf(QLatin1Char('='));
    const QString word = eq < 0 ? QString() : card.left(eq).trimmed();
    // Cut to eight columns this would pass, under a keyword nobody typed.
    if (word.size() > 8 && !word.contains(QLatin1Char(' ')))
        return QStringLiteral("its keyword %1 is longer than eight characters").arg(word);
    if (isKeyword(keyword)) {
        if (writtenFromTheImage(keyword))
            return QStringLiteral("the program writes %1 itself, from the image").arg(keyword);
        return {};
    }
    if (eq >= 0 && eq != 8 && isKeyword(word))
        return QStringLiteral("the \"=\" after its keyword %1 must stand in column 9").arg(word);
    if (keyword.startsWith(QLatin1Char(' '))) return QStringLiteral("its keyword must begin in column 1");
    for (QChar c : keyword) {
        if (keywordChar(c)) continue;
        if (c == QLatin1Char(' '))
            return QStringLiteral("its keyword \"%1\" holds a blank; %2").arg(keyword, kKeywordRule);
        return QStringLiteral("its keyword \"%1\" holds \"%2\"; %3").arg(keyword, QString(c), kKeywordRule);
    }
    return {};
}

}  // namespace

QString FITSCardFault(const QString& line) {
    qsizetype end = line.size();
    while (end > 80 && line[end - 1] == QLatin1Char(' ')) --end;
    if (end > 80) return QStringLiteral("it is longer than 80 characters");
    for (QChar c : line) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e) continue;
        const QString code = QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral("it holds the character %1; a FITS header holds printable ASCII characters only")
            .arg(c.isPrint() ? QStringLiteral("\"%1\" (%2)").arg(QString(c), code) : code);
    }
    const QString card = line.leftJustified(80, QLatin1Char(' '), true);
    const QString key = card.left(8);
    if (key == QLatin1String("COMMENT ") || key == QLatin1String("HISTORY ") || key == QLatin1String("        "))
        return {};
    if (QString fault = keywordFault(card); !fault.isEmpty()) return fault;
    if (card.mid(8, 2) != QLatin1String("= ")) return {};  // a commentary card, such as CONTINUE
    return valueFault(card.mid(10));
}

}  // namespace FileIO
