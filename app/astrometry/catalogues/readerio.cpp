/*
 * Low-level helpers for the catalogue readers: reading a whole file, splitting it into lines,
 * cutting fixed 1-based columns and storing magnitudes as hundredths.
 */
#include "astrometry/catalogues/readerio.h"

#include <QFile>
#include <QFileInfo>

#include "error/korerror.h"
#include "base/numberformat.h"

namespace Astrometry {

QByteArray ReadFileBytes(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile()) throw KorError::standard(53, "ReadFileBytes");
    if (!f.open(QIODevice::ReadOnly)) throw KorError::standard(75, "ReadFileBytes");
    return f.readAll();
}

QList<QByteArray> SplitTextLines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.push_back(text.mid(start, i - start));
        // CR LF counts as one break, while a lone CR or LF each ends a line, so "a\r\nb\n\nc"
        // gives "a", "b", "", "c".
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A last line without a terminator is kept, and a trailing terminator adds no empty line.
    if (start < n) lines.push_back(text.mid(start));
    return lines;
}

QString Columns(const QByteArray& line, int first, int count) {
    // Columns are 1-based. A start past the end gives an empty string, and mid clips a count that
    // runs past the end.
    if (first - 1 >= line.size()) return {};
    return QString::fromLatin1(line.mid(first - 1, count));
}

// The inverse of the division by 100 in cmdRef_Click: 12.34 becomes 1234.
int16_t Hundredfold(double magnitude) { return NumberFormat::RoundToInt16(magnitude * 100); }

}  // namespace Astrometry
