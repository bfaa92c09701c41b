// Picture files made in memory for the tests of files cut short: Qt's
// writers where Qt writes the format, a few lines of our own for GIF (Qt
// writes none), Targa and the BMP and JPEG variants Qt's writers do not make.
#pragma once
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

namespace cutpictures {

// w x h colours that change along both sides, so that a missing or shifted
// row shows.
inline QImage colourPattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb((7 * x + y) % 256, (5 * y) % 256, (x + 3 * y) % 256));
    return img;
}

inline QImage greyPattern(int w, int h) {
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.scanLine(y)[x] = uchar((x + 2 * y) % 256);
    return img;
}

inline QImage monoPattern(int w, int h) {
    return colourPattern(w, h).convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// The image as Qt's writer writes it; quality -1 is the writer's default.
inline QByteArray encoded(const QImage& img, const char* format, int quality = -1, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(img) ? bytes : QByteArray();
}

// A bitmap of Qt's writer (40-byte header) with its rows stored from the top
// and its height negated, as top-down bitmaps declare themselves.
inline QByteArray topDown(const QByteArray& bmp) {
    const auto* p = reinterpret_cast<const uchar*>(bmp.constData());
    const qint32 offset = qFromLittleEndian<qint32>(p + 10);
    const qint32 w = qFromLittleEndian<qint32>(p + 18), h = qFromLittleEndian<qint32>(p + 22);
    const int bits = qFromLittleEndian<quint16>(p + 28);
    const qsizetype stride = (qsizetype(w) * bits + 31) / 32 * 4;
    QByteArray out = bmp.left(offset);
    qToLittleEndian<qint32>(-h, out.data() + 22);
    for (qint32 y = h - 1; y >= 0; --y) out += bmp.mid(offset + y * stride, stride);
    return out;
}

// A run-length bitmap (8 or 4 bits a pixel, a grey palette) of w x h pixels
// whose rows start flat and go on in changing values: each row an encoded
// run, a run of literal pixels (odd in length, so padded) and an end of
// line; the end of the bitmap after the last row. w - 20 is below 256.
inline QByteArray rleBmp(int w, int h, int bits) {
    const int levels = 1 << bits, flat = 20;
    QImage img(w, h, QImage::Format_Indexed8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.scanLine(y)[x] = uchar((x < flat ? y : x + 2 * y) % levels);
    QByteArray data;
    for (int y = h - 1; y >= 0; --y) {
        const uchar* row = img.constScanLine(y);
        data += char(flat);
        data += char(bits == 8 ? row[0] : row[0] << 4 | row[0]);
        const int literal = w - flat;
        data += '\0';
        data += char(literal);
        QByteArray values;
        for (int x = flat; x < w; x += bits == 8 ? 1 : 2)
            values += char(bits == 8 ? row[x] : row[x] << 4 | (x + 1 < w ? row[x + 1] : 0));
        if (values.size() % 2) values += '\0';
        data += values + QByteArray("\0\0", 2);
    }
    data += QByteArray("\0\1", 2);
    QByteArray bmp("BM");
    bmp += QByteArray(52 + 4 * levels, '\0');
    const int offset = int(bmp.size());
    qToLittleEndian<quint32>(quint32(offset + data.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(w, bmp.data() + 18);
    qToLittleEndian<qint32>(h, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(quint16(bits), bmp.data() + 28);
    qToLittleEndian<quint32>(bits == 8 ? 1 : 2, bmp.data() + 30);  // BI_RLE8, BI_RLE4
    qToLittleEndian<quint32>(quint32(data.size()), bmp.data() + 34);
    qToLittleEndian<quint32>(quint32(levels), bmp.data() + 46);
    for (int i = 0; i < levels; ++i) bmp[54 + 4 * i] = bmp[55 + 4 * i] = bmp[56 + 4 * i] = char(255 * i / (levels - 1));
    return bmp + data;
}

// A GIF of grey frames (Format_Grayscale8, each the size of the first), each
// an image of its own after a graphic control extension. The LZW codes stay
// 9 bits wide: a clear code comes before the table would grow to 512.
inline QByteArray gif(const QList<QImage>& frames) {
    QByteArray g("GIF89a");
    auto u16 = [&g](int v) {
        g += char(v & 255);
        g += char(v >> 8);
    };
    const int w = frames.front().width(), h = frames.front().height();
    u16(w);
    u16(h);
    g += char(0xF7);  // a global table of 256 entries
    g += '\0';
    g += '\0';
    for (int i = 0; i < 256; ++i) g += QByteArray(3, char(i));
    for (const QImage& frame : frames) {
        g += QByteArray::fromHex("21f904000a000000");  // 0.1 s a frame
        g += ',';
        u16(0);
        u16(0);
        u16(w);
        u16(h);
        g += '\0';
        g += char(8);  // LZW minimum code size
        QByteArray data;
        quint32 bits = 0;
        int held = 0;
        auto put = [&](int code) {
            bits |= quint32(code) << held;
            for (held += 9; held >= 8; held -= 8, bits >>= 8) data += char(bits & 255);
        };
        int sinceClear = 0;
        put(256);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (sinceClear == 250) {
                    put(256);
                    sinceClear = 0;
                }
                put(frame.constScanLine(y)[x]);
                ++sinceClear;
            }
        put(257);
        if (held) data += char(bits & 255);
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            g += char(block.size());
            g += block;
        }
        g += '\0';
    }
    g += ';';
    return g;
}

// The JPEG with an Exif segment after its start that carries a thumbnail,
// itself a whole JPEG with its own start of scan and end marker.
inline QByteArray withExifThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail) {
    QByteArray tiff = QByteArray::fromHex("49492a0008000000"  // little-endian, first directory at 8
                                          "0000" "0e000000"   // no entries, next directory at 14
                                          "0200"              // two entries: where the thumbnail is, its length
                                          "010204000100000000000000"
                                          "020204000100000000000000"
                                          "00000000");
    qToLittleEndian<quint32>(quint32(tiff.size()), tiff.data() + 24);
    qToLittleEndian<quint32>(quint32(thumbnail.size()), tiff.data() + 36);
    const QByteArray body = QByteArray("Exif", 5) + '\0' + tiff + thumbnail;
    QByteArray segment = QByteArray::fromHex("ffe10000") + body;
    qToBigEndian<quint16>(quint16(body.size() + 2), segment.data() + 2);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// An uncompressed true-colour Targa with an image ID and the version 2
// footer, which Qt's reader requires.
inline QByteArray tga(const QImage& img) {
    QByteArray t(18, '\0');
    t[0] = 4;  // ID length
    t[2] = 2;
    qToLittleEndian<quint16>(quint16(img.width()), t.data() + 12);
    qToLittleEndian<quint16>(quint16(img.height()), t.data() + 14);
    t[16] = 24;
    t[17] = 0x20;  // rows from the top
    t += "kor!";
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            t += char(qBlue(c));
            t += char(qGreen(c));
            t += char(qRed(c));
        }
    return t + QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
}

inline bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace cutpictures
