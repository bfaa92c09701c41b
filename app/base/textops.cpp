// StringOps: paths, file lists, sorting, report padding, FITS card values and
// raw bytes.
#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "base/stringops_internal.h"

namespace StringOps {

namespace {

// Only "/" separates folders: "\" is a character of a name here.
bool isSeparator(QChar c) { return c == '/'; }

// Index of the last folder separator, -1 when there is none.
int lastSeparator(const QString& path) {
    for (int i = int(path.size()) - 1; i >= 0; --i)
        if (isSeparator(path[i])) return i;
    return -1;
}

// Characters above 255 count as '?' (63), so each character still stands for one byte value.
int ansiCode(QChar c) { return c.unicode() <= 255 ? c.unicode() : '?'; }

}  // namespace

QString TrimTrailingSpaces(const QString& text) {
    qsizetype e = text.size();
    while (e > 0 && text[e - 1] == ' ') --e;
    return text.left(e);
}

QString RemoveApostrophes(const QString& text) {
    QString t = text;
    return t.remove('\'');
}

QString FileNameFromPath(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString FileTitleFromPath(const QString& path) {
    QString name = FileNameFromPath(path);
    qsizetype dot = name.lastIndexOf('.');
    // The last dot counts: "a.b.fit" gives "a.b"; a name without a dot is returned whole.
    return dot < 0 ? name : name.left(dot);
}

QString ExtensionFromPath(const QString& path) {
    QString name = FileNameFromPath(path);
    qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString FolderOfPath(const QString& path) {
    int at = lastSeparator(path);
    // A separator at index 0 also gives an empty folder: "/a.fit" gives "", not "/".
    return at >= 1 ? path.left(at) : QString();
}

QString FileOfPath(const QString& path) { return path.mid(lastSeparator(path) + 1); }

QString PadLeft(const QString& text, int width) {
    QString t = detail::trimSpaces(text);
    // Text as wide as width or wider comes back trimmed but not cut: "  abc " with width 2 gives
    // "abc".
    return t.size() < width ? QString(width - t.size(), ' ') + t : t;
}

QString PadRight(const QString& text, int width) {
    QString t = detail::trimSpaces(text);
    return t.size() < width ? t + QString(width - t.size(), ' ') : t;
}

void SplitFileList(const QString& list, QStringList& items, int& count) {
    // Two slots from the start, so items[1] exists for the single-path case.
    items = QStringList{QString(), QString()};
    int i = 0;
    qsizetype pos = 0;
    // Each NUL ends one piece and the list grows one ahead: "dir\0a\0b" fills items[0] "dir" and
    // items[1] "a", leaving i = 2.
    for (qsizetype nul; (nul = list.indexOf(QChar(0), pos)) >= 0; pos = nul + 1) {
        items[i] = list.mid(pos, nul - pos);
        ++i;
        while (items.size() < i + 1) items.append(QString());
    }
    // No NUL at all: the whole list is one path in items[1], items[0] left empty.
    if (i == 0) {
        items[1] = list;
        count = 1;
        return;
    }
    // The text after the last NUL is the final name; count is the number of names, the folder
    // excluded.
    items[i] = list.mid(pos);
    count = i;
    // The file-system root ends in its separator; drop it so that
    // folder + separator + name is always a valid path.
    if (i >= 2 && !items[0].isEmpty() && isSeparator(items[0].back())) items[0].chop(1);
}

int SortUnique(QStringList& items) {
    // Zero or one entry returns at once, so a lone empty entry is kept and counted.
    if (items.size() <= 1) return int(items.size());
    // Empty and repeated entries are flagged rather than marked with a
    // character, so names sorting after any marker are kept.
    QStringList kept;
    kept.reserve(items.size());
    for (const QString& s : items)
        if (!s.isEmpty()) kept.append(s);
    std::sort(kept.begin(), kept.end());   // by UTF-16 code, as the character-code comparison
    // std::unique only drops adjacent repeats, which is why it follows the sort.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    items = kept;
    return int(items.size());
}

void SortTextIgnoreCase(QStringList& items) {
    // Fewer than three entries leave at most one in the sorted range 1..end.
    if (items.size() < 3) return;
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin() + 1, items.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
}

QString TextBeforeSlash(const QString& text) {
    qsizetype at = text.indexOf('/');
    return at < 0 ? text : text.left(at);
}

QString FirstWord(const QString& text) {
    qsizetype at = text.indexOf(' ');
    return at < 0 ? text : text.left(at);
}

QString QuotedValue(const QString& card) {
    qsizetype p = card.indexOf('\'');
    if (p <= 0) return {};
    qsizetype q = card.indexOf('\'', p + 1);
    // An unclosed quote or an empty '' gives an empty result, as does a quote at index 0 above.
    if (q < 0 || q == p + 1) return {};
    return card.mid(p + 1, q - p - 1);
}

bool IsBlank(const QString& text) { return detail::trimSpaces(text).isEmpty(); }

QString BytesToText(const QByteArray& bytes) {
    qsizetype n = bytes.indexOf('\0');
    // The text stops at the first NUL byte.
    return QString::fromLatin1(bytes.constData(), n < 0 ? bytes.size() : n);
}

QString HexDump(const QString& text) {
    QStringList parts;
    parts.reserve(text.size());
    // Two upper-case hex digits per character, joined by single spaces: "AB" gives "41 42".
    for (QChar c : text) parts.append(QStringLiteral("%1").arg(ansiCode(c), 2, 16, QChar('0')).toUpper());
    return parts.join(' ');
}

int32_t BytesToLong(const QString& text) {
    // Summed in double so the range test sees values past the int32 limit; the first character is
    // the lowest byte: "\x01\x02" gives 1 + 2*256 = 513.
    double sum = 0, weight = 1;
    for (QChar c : text) {
        sum += ansiCode(c) * weight;
        weight *= 256;
    }
    // A fourth byte of 0x80 or more, or any non-zero fifth byte, reaches 2^31 and raises error 6.
    if (sum >= 2147483648.0) throw KorError::standard(6, "BytesToLong");
    return NumberFormat::RoundToInt32(sum);
}

}  // namespace StringOps
