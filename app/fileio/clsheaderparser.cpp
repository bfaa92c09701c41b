/*
 * Reads, searches, extends and writes keyword-card files held in memory. Cards[0] holds a summary
 * line, and Cards[1..CardCount] hold the cards themselves. FindKeyword and DataArrayDump scan only
 * up to CardCount, so after ClearAll they see no cards. Text passes between Windows-1252 bytes and
 * QString. The kHigh table covers bytes 0x80 to 0x9F, and every other byte maps to the Latin-1
 * character of the same value.
 */
#include "clsheaderparser.h"

#include <QFile>
#include <optional>

#include "fileio/fitstext.h"
#include "wholefile/wholefile.h"

const QString clsHeaderParser::EndCard = QStringLiteral("END").leftJustified(80, ' ');

namespace {

constexpr int CardWidth = 80;
constexpr int RecordText = 78;

// The code points of bytes 0x80-0x9F in Windows-1252 (0 where it has none;
// such a byte reads as the Latin-1 control it stands for).
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

QString fromCp1252(const QByteArray& bytes) {
    QString s(bytes.size(), QChar());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // A byte whose table entry is 0 falls back to the Latin-1 control of the same value.
        s[i] = (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80]) ? QChar(kHigh[b - 0x80]) : QChar(b);
    }
    return s;
}

QByteArray toCp1252(const QString& text) {
    // The '?' fill stays for any character that has no Windows-1252 byte.
    QByteArray out(text.size(), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[i] = static_cast<char>(c);
            continue;
        }
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) out[i] = static_cast<char>(0x80 + k);
    }
    return out;
}

// VB's Trim: blanks only.
QString trimBlanks(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return s.mid(a, b - a);
}

QString unfilledCard() { return QString(CardWidth, QChar(0)); }

}  // namespace

void clsHeaderParser::ClearAll() {
    // Element 0 is an unfilled card; with CardCount 0 nothing is searched.
    Cards = QStringList{unfilledCard()};
    CardCount = 0;
}

QString clsHeaderParser::FromCodePage(const QByteArray& bytes) { return fromCp1252(bytes); }

bool clsHeaderParser::OpenDataFile(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    CardCount = 0;
    qsizetype at = 0;
    while (true) {
        // A file without END inside MaxCards answers false, and the cards read so far stay.
        if (CardCount == MaxCards) return false;
        const QByteArray record = bytes.mid(at, CardWidth);
        at += CardWidth;
        ++CardCount;
        // A short last record is padded with blanks. A 160-byte file without END gives three
        // cards: the read past the end yields an empty record, which becomes 80 blanks and stops
        // the loop.
        const QString card = fromCp1252(record).leftJustified(CardWidth, ' ');
        // Cards only grows here. The resize after the loop drops elements left over from a longer
        // file read earlier.
        if (Cards.size() <= CardCount) Cards.resize(CardCount + 1);
        Cards[CardCount] = card;
        if (card.startsWith(QLatin1String("END")) || record.size() < CardWidth) break;
    }
    Cards.resize(CardCount + 1);
    // Str() keeps a blank for the sign.
    Cards[0] = (QStringLiteral("Header Lines =  ") + QString::number(CardCount)).leftJustified(CardWidth, ' ');
    return true;
}

bool clsHeaderParser::FindKeyword(const QString& Keyword, QString& Value) const {
    const QString key = Keyword.toUpper();
    for (int i = 1; i <= CardCount; ++i) {
        // The match is on a prefix, so "NAXIS" also matches a card beginning "NAXIS1".
        if (Cards[i].left(key.size()).toUpper() != key) {
            Value.clear();
            continue;
        }
        // A well-formed quoted value (closed, then only blanks or a comment)
        // is read as FITS reads it; anything else as it stands.
        qsizetype end = -1;
        const std::optional<QString> quoted = FileIO::text::QuotedText(Cards[i], &end);
        const QString after = end < 0 ? QString() : Cards[i].mid(end).trimmed();  // CR LF too
        if (quoted && end >= 0 && (after.isEmpty() || after.startsWith('/'))) {
            Value = *quoted;
            return true;
        }
        // mid(9, 22) is columns 10 to 31.
        QString v = trimBlanks(Cards[i].mid(9, 22));
        if (v.startsWith('\'')) v.remove(0, 1);
        if (v.endsWith('\'')) v.chop(1);
        Value = v;
        return true;
    }
    return false;
}

bool clsHeaderParser::AppendKeyword(const QString& Keyword, const QString& Value, const QString& Comment) {
    const QString key = trimBlanks(Keyword).toUpper();
    const QString value = trimBlanks(Value);
    if (key.size() > 8 || value.size() > 20 || CardCount >= MaxCards) return false;
    QString comment = QStringLiteral(" /") + trimBlanks(Comment);
    // 8 keyword columns, "= ", 20 value columns and 50 comment columns make 80 in all.
    comment = comment.size() <= 50 ? comment.leftJustified(50, ' ') : comment.left(50);
    const QString card = key.leftJustified(8, ' ') + "= " + value.rightJustified(20, ' ') + comment;
    ++CardCount;
    Cards.resize(CardCount + 1);
    // The new card takes the old last slot, the END card after OpenDataFile. For example, with 5
    // cards the new card becomes card 5 and END becomes card 6. After ClearAll, the card lands in
    // element 0.
    Cards[CardCount - 1] = card;
    Cards[CardCount] = EndCard;
    return true;
}

bool clsHeaderParser::DataArrayDump(QString& ArrayDump) const {
    ArrayDump.clear();
    // Element 0, the summary line, is included.
    for (int i = 0; i <= CardCount; ++i) ArrayDump += Cards[i] + "\r\n";
    return true;
}

bool clsHeaderParser::SaveDataFile(const QString& FileName) const {
    QByteArray records;
    for (int i = 0; i <= CardCount; ++i)
        records += toCp1252(Cards[i].left(RecordText).leftJustified(RecordText, ' ')) + "\r\n";
    return WriteWholeFile(FileName, records);
}
