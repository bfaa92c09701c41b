// A 16-bit FITS image of 4 x 2 pixels with values 0 to 7, written card by
// card: the smallest file the open reads as a grey image.
#pragma once
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

inline void writeSmallFITS(const QString& path) {
    QByteArray header;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                    4",
                             "NAXIS2  =                    2", "END"})
        header += QByteArray(card).leftJustified(80, ' ');
    header = header.leftJustified(2880, ' ');
    QByteArray data;
    for (int v = 0; v < 8; ++v) data += char(0), data += char(v);
    data = data.leftJustified(2880, '\0');
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header + data);
}
