// Fields of the program's small binary files (filter and wavelet settings):
// little-endian 16-bit integers and IEEE singles, whatever the host's order.
#pragma once
#include <QByteArray>
#include <QtEndian>
#include <cstdint>
#include <cstring>

namespace LittleEndian {

// Readers of the field at byte offset `at`; the caller has checked the length.
inline int16_t int16At(const QByteArray& b, int at) { return qFromLittleEndian<int16_t>(b.constData() + at); }
inline float singleAt(const QByteArray& b, int at) {
    const uint32_t bits = qFromLittleEndian<uint32_t>(b.constData() + at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

inline void putInt16(QByteArray& b, int16_t v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
inline void putSingle(QByteArray& b, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    char c[4];
    qToLittleEndian(bits, c);
    b.append(c, 4);
}

}  // namespace LittleEndian
