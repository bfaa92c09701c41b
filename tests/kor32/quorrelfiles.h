// A writer of star-atlas band files in the layout kor32's LoadQuorrel reads
// (kor32.h): the 512-entry RA index, then 12-byte records. Shared by the
// library's tests, the Astrometry Tool's reader tests and the fuzz seeds.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

namespace quorrelfiles {

using Bytes = std::vector<uint8_t>;

inline constexpr int32_t kFullRA = 8388607;   // 24 h
inline constexpr int32_t kBandSteps = 65536;  // 2.5°

struct Star {
    int32_t ra = 0;   // units of 24 h / 8388607
    int32_t dec = 0;  // south of the band's north edge, units of 2.5° / 65536
    int16_t mag = 0;  // magnitude × 100
};

// Raw values of a position in band b.
inline int32_t rawRA(double hours) { return int32_t(std::lround(hours * kFullRA / 24)); }
inline int32_t rawDec(int band, double degrees) {
    return int32_t(std::lround((90 - 2.5 * band - degrees) / 2.5 * kBandSteps));
}

inline void put32(Bytes& b, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}

// The index entry e of stars in the order given: the byte offset of the first
// record whose RA is at least (e - 0.5) × 24 h / 511, 12 × N when none is.
inline int32_t indexEntry(const std::vector<Star>& stars, int e) {
    for (size_t i = 0; i < stars.size(); ++i)
        if (int64_t(stars[i].ra) * 511 * 2 >= int64_t(2 * e - 1) * kFullRA) return int32_t(i * 12);
    return int32_t(stars.size() * 12);
}

// The band file of stars, written in the order given (the atlas keeps them
// in ascending RA).
inline Bytes bandFile(const std::vector<Star>& stars) {
    Bytes b;
    b.reserve(2048 + stars.size() * 12);
    for (int e = 0; e < 512; ++e) put32(b, uint32_t(indexEntry(stars, e)));
    for (const Star& s : stars) {
        put32(b, uint32_t(s.ra));
        put32(b, uint32_t(s.dec));
        b.push_back(uint8_t(uint16_t(s.mag)));
        b.push_back(uint8_t(uint16_t(s.mag) >> 8));
        b.push_back(0);
        b.push_back(0);
    }
    return b;
}

// Sets index entry e of a band file.
inline void setEntry(Bytes& file, int e, int32_t value) {
    for (int k = 0; k < 4; ++k) file.at(size_t(4 * e + k)) = uint8_t(uint32_t(value) >> (8 * k));
}

}  // namespace quorrelfiles
