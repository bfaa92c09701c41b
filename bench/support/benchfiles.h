// Files a benchmark makes for itself: a per-run path under TMPDIR and a plain
// two-dimensional FITS file of big-endian pixels.
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdlib>
#include <string>
#include <unistd.h>

// TMPDIR (or /tmp) + "/korbench_" + stem + the process id.
inline std::string benchTempPath(const std::string& stem) {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/korbench_" + stem + std::to_string(getpid());
}

// A primary header of BITPIX, NAXIS1 and NAXIS2, then the big-endian pixel
// bytes padded to whole 2880-byte records; aborts when the file cannot be written.
inline void writeBenchFits(const QString& path, int bitpix, int width, int height, const QByteArray& data) {
    auto card = [](const char* key, int v) {
        return QByteArray(key).leftJustified(8, ' ') + "= " + QByteArray::number(v).rightJustified(20, ' ');
    };
    QByteArray header;
    for (const QByteArray& c : {QByteArray("SIMPLE  =                    T"), card("BITPIX", bitpix), card("NAXIS", 2),
                                card("NAXIS1", width), card("NAXIS2", height), QByteArray("END")})
        header += c.leftJustified(80, ' ');
    header = header.leftJustified(2880, ' ');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) std::abort();
    f.write(header);
    f.write(data);
    f.write(QByteArray((2880 - data.size() % 2880) % 2880, '\0'));
}
