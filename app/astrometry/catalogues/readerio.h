// The small pieces every star-file reader shares: whole files read as bytes,
// text lines, fixed columns, and the hundredfold magnitude.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

namespace Astrometry {

// The whole file. KorError 53 for a missing file, 75 for one that cannot
// be read.
QByteArray ReadFileBytes(const QString& path);

// Text lines ending at CR LF, CR or LF; text after the last line end is a
// last line of its own.
QList<QByteArray> SplitTextLines(const QByteArray& text);

// Characters first … first + count − 1 (counting from 1) of a line, fewer
// where the line ends early.
QString Columns(const QByteArray& line, int first, int count);

// A magnitude's hundredfold, halves to even; KorError 6 beyond 16 bits.
int16_t Hundredfold(double magnitude);

}  // namespace Astrometry
