// A small little-endian TIFF builder for the reader tests: the pixel bytes
// right after the 8-byte header (so the first strip starts at 8), then the
// directory, then the values that do not fit in their entries.
#pragma once
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tifftest {

struct TiffBuilder {
    struct Field {
        uint16_t tag, type;
        uint32_t count;
        std::vector<uint8_t> bytes;  // the values, little-endian
    };
    std::vector<Field> fields;
    std::vector<uint8_t> pixels;
    bool bigEndianMark = false;

    static constexpr uint32_t PixelStart = 8;

    static void put(std::vector<uint8_t>& b, uint64_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    }
    TiffBuilder& shorts(uint16_t tag, std::vector<uint32_t> v) {
        Field f{tag, 3, uint32_t(v.size()), {}};
        for (uint32_t x : v) put(f.bytes, x, 2);
        fields.push_back(f);
        return *this;
    }
    TiffBuilder& longs(uint16_t tag, std::vector<uint32_t> v) {
        Field f{tag, 4, uint32_t(v.size()), {}};
        for (uint32_t x : v) put(f.bytes, x, 4);
        fields.push_back(f);
        return *this;
    }
    TiffBuilder& ascii(uint16_t tag, const std::string& s) {
        Field f{tag, 2, uint32_t(s.size() + 1), std::vector<uint8_t>(s.begin(), s.end())};
        f.bytes.push_back(0);
        fields.push_back(f);
        return *this;
    }
    TiffBuilder& rational(uint16_t tag, uint32_t num, uint32_t den) {
        Field f{tag, 5, 1, {}};
        put(f.bytes, num, 4);
        put(f.bytes, den, 4);
        fields.push_back(f);
        return *this;
    }

    // Replaces the values of a tag already added.
    TiffBuilder& set(uint16_t tag, uint16_t type, std::vector<uint32_t> v) {
        for (Field& f : fields)
            if (f.tag == tag) {
                f.type = type;
                f.count = uint32_t(v.size());
                f.bytes.clear();
                for (uint32_t x : v) put(f.bytes, x, type == 3 ? 2 : 4);
            }
        return *this;
    }
    TiffBuilder& drop(uint16_t tag) {
        std::erase_if(fields, [tag](const Field& f) { return f.tag == tag; });
        return *this;
    }

    // The usual tags of a chunky 16-bit RGB image whose rows are in strips of
    // rowsPerStrip rows, the offsets as `offsetType` (3 or 4) values.
    static TiffBuilder rgb16(uint32_t w, uint32_t h, uint32_t rowsPerStrip, const std::vector<uint16_t>& samples,
                             uint16_t offsetType = 4) {
        TiffBuilder t;
        for (uint16_t s : samples) put(t.pixels, s, 2);
        std::vector<uint32_t> offsets, counts;
        for (uint32_t y = 0; y < h; y += rowsPerStrip) {
            uint32_t rows = std::min(rowsPerStrip, h - y);
            offsets.push_back(PixelStart + y * w * 6);
            counts.push_back(rows * w * 6);
        }
        t.longs(256, {w}).longs(257, {h}).shorts(258, {16, 16, 16}).shorts(259, {1}).shorts(262, {2});
        if (offsetType == 3) t.shorts(273, offsets);
        else t.longs(273, offsets);
        t.shorts(277, {3}).longs(278, {rowsPerStrip});
        if (offsetType == 3) t.shorts(279, counts);
        else t.longs(279, counts);
        t.shorts(284, {1});
        return t;
    }

    std::vector<uint8_t> build() const {
        std::vector<uint8_t> b = bigEndianMark ? std::vector<uint8_t>{'M', 'M', 0, 42} : std::vector<uint8_t>{'I', 'I', 42, 0};
        uint32_t ifd = uint32_t(PixelStart + pixels.size());
        ifd += ifd & 1;
        put(b, ifd, 4);
        b.insert(b.end(), pixels.begin(), pixels.end());
        b.resize(ifd, 0);
        uint32_t extra = ifd + 2 + 12 * uint32_t(fields.size()) + 4;
        std::vector<uint8_t> tail;
        put(b, fields.size(), 2);
        for (const Field& f : fields) {
            put(b, f.tag, 2);
            put(b, f.type, 2);
            put(b, f.count, 4);
            if (f.bytes.size() <= 4) {
                std::vector<uint8_t> v = f.bytes;
                v.resize(4, 0);
                b.insert(b.end(), v.begin(), v.end());
            } else {
                put(b, extra + tail.size(), 4);
                tail.insert(tail.end(), f.bytes.begin(), f.bytes.end());
                if (tail.size() & 1) tail.push_back(0);
            }
        }
        put(b, 0, 4);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Samples of a w x h test image: red, green, blue a pixel, spread over the
// whole 16-bit range so that both bytes matter.
inline std::vector<uint16_t> pattern(uint32_t w, uint32_t h) {
    std::vector<uint16_t> s;
    s.reserve(size_t(w) * h * 3);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            s.push_back(uint16_t(x * 257 + y * 31));
            s.push_back(uint16_t(65535 - x * 13 - y * 1001));
            s.push_back(uint16_t((x * y * 7919u) & 0xFFFF));
        }
    return s;
}

}  // namespace tifftest
