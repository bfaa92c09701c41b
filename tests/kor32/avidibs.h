// Device-independent bitmaps made by hand for the AVI writer's tests: packed
// header, colour table, rows bottom-up padded to 4 bytes.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace avitest {

using Dib = std::vector<uint8_t>;

inline void put32(Dib& d, size_t at, uint32_t v) { std::memcpy(d.data() + at, &v, 4); }
inline void put16(Dib& d, size_t at, uint16_t v) { std::memcpy(d.data() + at, &v, 2); }

inline Dib header(int32_t w, int32_t h, uint16_t bits, size_t table, size_t rows) {
    Dib d(40 + table + rows, 0);
    put32(d, 0, 40);
    put32(d, 4, uint32_t(w));
    put32(d, 8, uint32_t(h));
    put16(d, 12, 1);
    put16(d, 14, bits);
    return d;
}

// 24-bit; rgb(x, y) with y from the top gives 0xRRGGBB.
inline Dib dib24(int w, int h, const std::function<uint32_t(int, int)>& rgb) {
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    Dib d = header(w, h, 24, 0, stride * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb(x, y);
            uint8_t* p = d.data() + 40 + stride * size_t(h - 1 - y) + 3 * size_t(x);
            p[0] = uint8_t(c);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c >> 16);
        }
    return d;
}

// 8-bit with a 256-entry grey table; v(x, y) the index.
inline Dib dib8(int w, int h, const std::function<uint8_t(int, int)>& v) {
    const size_t stride = (size_t(w) + 3) & ~size_t(3);
    Dib d = header(w, h, 8, 1024, stride * size_t(h));
    for (int i = 0; i < 256; ++i) d[40 + 4 * size_t(i)] = d[41 + 4 * size_t(i)] = d[42 + 4 * size_t(i)] = uint8_t(i);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d[40 + 1024 + stride * size_t(h - 1 - y) + size_t(x)] = v(x, y);
    return d;
}

inline std::vector<const void*> pointers(const std::vector<Dib>& dibs) {
    std::vector<const void*> p;
    for (const Dib& d : dibs) p.push_back(d.data());
    return p;
}

}  // namespace avitest
