// Reference-star files written by the tests: text lines, fixed-width records
// and big-endian ".bin" records, in a folder of the test's own.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>

namespace refstars {

// Writes text at 1-based column col of a record, widening it with blanks.
inline void put(QByteArray& record, int col, const QByteArray& text) {
    if (record.size() < col - 1 + text.size()) record.append(QByteArray(col - 1 + text.size() - record.size(), ' '));
    record.replace(col - 1, text.size(), text);
}

inline QByteArray blank(int width) { return QByteArray(width, ' '); }

// One ".bin" record: RA in 0.01″ of time-angle units, south polar distance,
// packed magnitude field, each big-endian.
inline QByteArray binRecord(int32_t ra, int32_t spd, int32_t mag) {
    QByteArray r;
    for (int32_t v : {ra, spd, mag})
        for (int k = 3; k >= 0; --k) r.append(char(uint32_t(v) >> (8 * k)));
    return r;
}
inline QByteArray binStar(double hours, double dec, int32_t mag) {
    return binRecord(int32_t(std::lround(hours * 5400000)), int32_t(std::lround((dec + 90) * 360000)), mag);
}

// A ".dat1" record of 61 characters.
inline QByteArray dat1Record(const QByteArray& ra, const QByteArray& dec, const QByteArray& mag) {
    QByteArray r = blank(61);
    put(r, 2, ra);
    put(r, 16, dec);
    put(r, 31, mag);
    return r;
}

class Folder {
public:
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace refstars
