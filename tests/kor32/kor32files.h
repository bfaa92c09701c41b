// Writers of the camera formats kor32 reads, for the tests' fixtures: SBIG
// headers and plain or compressed rows, PDS images in variable-length records
// with their own Huffman encoder, ST-4 images.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "../kor32fp/readerfiles.h"

namespace kor32files {

using readerfiles::Bytes;

inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void putText(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// ---- SBIG -------------------------------------------------------------------

// A 2048-byte header of the given lines, each ended by LF CR as the cameras
// write them, then "End" and Ctrl-Z, padded with NULs.
inline Bytes sbigHeader(const std::vector<std::string>& lines, bool withEnd = true) {
    Bytes h;
    for (const auto& l : lines) putText(h, l + "\n\r");
    if (withEnd) putText(h, "End\n\r\x1a");
    h.resize(2048, 0);
    return h;
}

inline Bytes sbigPlainRows(const std::vector<uint16_t>& px) {
    Bytes b;
    for (uint16_t v : px) put16(b, v);
    return b;
}

// Compressed rows: differences of -127..127 in one byte, others as the flag
// 0x80 and the value; a row that would not get shorter is stored plain.
inline Bytes sbigCompressedRows(const std::vector<uint16_t>& px, int width) {
    Bytes out;
    for (size_t y = 0; y * width < px.size(); ++y) {
        const uint16_t* row = px.data() + y * width;
        Bytes r;
        put16(r, row[0]);
        for (int x = 1; x < width; ++x) {
            int d = int(row[x]) - int(row[x - 1]);
            if (d >= -127 && d <= 127) {
                r.push_back(uint8_t(int8_t(d)));
            } else {
                r.push_back(0x80);
                put16(r, row[x]);
            }
        }
        if (r.size() >= size_t(2 * width)) {
            r.clear();
            for (int x = 0; x < width; ++x) put16(r, row[x]);
        }
        put16(out, uint32_t(r.size()));
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

inline Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- PDS --------------------------------------------------------------------

inline void putRecord(Bytes& b, const Bytes& rec) {
    put16(b, uint32_t(rec.size()));
    b.insert(b.end(), rec.begin(), rec.end());
    if (rec.size() & 1) b.push_back(0);
}

// The code of each difference (index dn = previous - current + 256, 1..511) as
// a string of '0' and '1', from the counts, following the archive encoder's
// own steps: an insertion sort of (count, node) pairs, then repeated joining
// of the first two (right = first, left = second) and re-sorting.
inline std::vector<std::string> huffmanCodes(const std::vector<uint32_t>& counts) {
    struct N {
        int left = -1, right = -1, dn = -1;
    };
    std::vector<N> nodes;
    std::vector<uint64_t> freq;
    std::vector<int> list;
    for (int dn = 1; dn <= 511; ++dn) {
        nodes.push_back({-1, -1, dn});
        freq.push_back(counts[dn - 1]);
        list.push_back(dn - 1);
    }
    auto sortFrom = [&](size_t from) {
        for (size_t i = from + 1; i < list.size(); ++i)
            for (size_t j = i; j > from && freq[size_t(j - 1)] > freq[j]; --j) {
                std::swap(freq[j], freq[j - 1]);
                std::swap(list[j], list[j - 1]);
            }
    };
    sortFrom(0);
    size_t at = 0;
    while (at < list.size() && freq[at] == 0) ++at;
    while (list.size() - at > 1) {
        nodes.push_back({list[at + 1], list[at], -1});
        freq[at + 1] += freq[at];
        list[at + 1] = int(nodes.size()) - 1;
        ++at;
        sortFrom(at);
    }
    std::vector<std::string> codes(512);
    if (at >= list.size()) return codes;
    std::vector<std::pair<int, std::string>> stack{{list[at], nodes[size_t(list[at])].dn >= 0 ? "0" : ""}};
    while (!stack.empty()) {
        auto [n, code] = stack.back();
        stack.pop_back();
        if (nodes[size_t(n)].dn >= 0) {
            codes[size_t(nodes[size_t(n)].dn)] = code;
            continue;
        }
        stack.push_back({nodes[size_t(n)].left, code + "1"});
        stack.push_back({nodes[size_t(n)].right, code + "0"});
    }
    return codes;
}

// The bytes of one compressed line: its first pixel, then the codes, the last
// byte filled with ones.
inline Bytes pdsLine(const uint8_t* row, int width, const std::vector<std::string>& codes) {
    Bytes r{row[0]};
    std::string bits;
    for (int x = 1; x < width; ++x) bits += codes[size_t(int(row[x - 1]) - int(row[x]) + 256)];
    while (bits.size() % 8) bits += '1';
    for (size_t i = 0; i < bits.size(); i += 8) r.push_back(uint8_t(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return r;
}

// A compressed 800 x 800 PDS file as the image archives lay it out: label
// records, an image histogram (2 records), the encoding histogram (3 records),
// an engineering table (1 record) and one record per line. counts empty: the
// counts of the image's own differences.
inline Bytes pdsCompressed(const std::vector<uint8_t>& image, std::vector<uint32_t> counts = {},
                           int lines = 800, int samples = 800) {
    const int side = 800;
    if (counts.empty()) {
        counts.assign(511, 0);
        for (int y = 0; y < side; ++y)
            for (int x = 1; x < side; ++x)
                ++counts[size_t(int(image[size_t(y * side + x - 1)]) - int(image[size_t(y * side + x)]) + 255)];
    }
    std::vector<std::string> label = {
        "NJPL1I00PDS1XXXXXXXX = SFDU_LABEL", "RECORD_TYPE = VARIABLE_LENGTH", "RECORD_BYTES = 836",
        "^IMAGE_HISTOGRAM = 19", "^ENCODING_HISTOGRAM = 21", "^ENGINEERING_TABLE = 24", "^IMAGE = 25",
        "OBJECT = IMAGE_HISTOGRAM", " ITEMS = 256", " ITEM_BITS = 32", "END_OBJECT",
        "OBJECT = IMAGE", " LINES = " + std::to_string(lines), " LINE_SAMPLES = " + std::to_string(samples),
        " SAMPLE_BITS = 8", " ENCODING_TYPE = 'HUFFMAN_FIRST_DIFFERENCE'", "END_OBJECT", "END"};
    Bytes f;
    for (const auto& l : label) putRecord(f, Bytes(l.begin(), l.end()));
    putRecord(f, Bytes(836, 0));
    putRecord(f, Bytes(188, 0));
    Bytes hist;
    for (uint32_t c : counts) put32(hist, c);
    putRecord(f, Bytes(hist.begin(), hist.begin() + 836));
    putRecord(f, Bytes(hist.begin() + 836, hist.begin() + 1672));
    putRecord(f, Bytes(hist.begin() + 1672, hist.end()));
    putRecord(f, Bytes(2000, 7));
    auto codes = huffmanCodes(counts);
    for (int y = 0; y < side; ++y) putRecord(f, pdsLine(image.data() + y * side, side, codes));
    return f;
}

// ---- ST-4 -------------------------------------------------------------------

// 192 x 165 pixel bytes and the 166th line of telescope text.
inline Bytes st4File(const std::vector<uint8_t>& image) {
    Bytes f(image.begin(), image.end());
    std::string tail = "v" + std::string(78, ' ') + "      1000";
    tail.resize(192, ' ');
    putText(f, tail);
    return f;
}

}  // namespace kor32files
