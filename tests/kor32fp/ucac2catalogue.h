// A small catalogue in the published UCAC2 layout, written by the tests: an
// index of running star counts (240 bins of 1.5 degrees per zone) and zone
// files of 44-byte little-endian records sorted by right ascension.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "readerfiles.h"

namespace ucac2test {

// Rounds to the nearest milliarcsecond; for example, 1.5 degrees gives 5400000, and 360 degrees,
// 1296000000, still fits in int32.
inline int32_t mas(double degrees) { return int32_t(std::llround(degrees * 3600000.0)); }

// The fields are declared in the order record() writes them. The defaults give a star with
// plausible magnitudes and epochs, so a test only needs to set a position.
struct Star {
    int32_t ra = 0, dec = 0;  // milliarcseconds
    int16_t mag = 1000;
    int8_t raErr = 0, decErr = 0, nObs = 3, posErr = 0, nCat = 2;
    uint8_t flags = 0;
    int16_t epochRa = 25000, epochDec = 25000;
    int32_t pmRa = 0, pmDec = 0;
    int8_t pmRaErr = 0, pmDecErr = 0, gofRa = 0, gofDec = 0;
    int32_t id2m = 0;
    int16_t j = 10000, h = 10000, ks = 10000;
    int8_t quality = 0, confusion = 0;
};

inline Star at(double raDeg, double decDeg) {
    Star s;
    s.ra = mas(raDeg);
    s.dec = mas(decDeg);
    return s;
}

// Writes every field least significant byte first. The widths are 4+4+2+5+1+2+2+4+4+4+4+2+2+2+1+1,
// giving 44 bytes per star.
inline readerfiles::Bytes record(const Star& s) {
    readerfiles::Bytes r;
    // Negative fields are cast to unsigned before this point, so their two's-complement bytes are
    // what gets written.
    auto put = [&r](uint64_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) r.push_back(uint8_t(v >> (8 * k)));
    };
    put(uint32_t(s.ra), 4);
    put(uint32_t(s.dec), 4);
    put(uint16_t(s.mag), 2);
    for (int8_t v : {s.raErr, s.decErr, s.nObs, s.posErr, s.nCat}) put(uint8_t(v), 1);
    put(s.flags, 1);
    put(uint16_t(s.epochRa), 2);
    put(uint16_t(s.epochDec), 2);
    put(uint32_t(s.pmRa), 4);
    put(uint32_t(s.pmDec), 4);
    for (int8_t v : {s.pmRaErr, s.pmDecErr, s.gofRa, s.gofDec}) put(uint8_t(v), 1);
    put(uint32_t(s.id2m), 4);
    put(uint16_t(s.j), 2);
    put(uint16_t(s.h), 2);
    put(uint16_t(s.ks), 2);
    put(uint8_t(s.quality), 1);
    put(uint8_t(s.confusion), 1);
    return r;
}

class Catalogue {
public:
    explicit Catalogue(bool supplement) : supplement_(supplement) {}

    void add(const Star& s) {
        // Zones count up from the south pole starting at 1. With 0.5-degree zones, declination -90
        // gives zone 1 and declination 0 gives floor(180 / 0.5) + 1 = 181.
        int z = int(std::floor((s.dec / 3600000.0 + 90) / zoneHeight())) + 1;
        zones_[z].push_back(s);
    }

    void write(const std::string& folder) {
        // 180 degrees of declination divided by the zone height gives 36 supplement zones of 5
        // degrees or 360 main zones of 0.5 degrees.
        int nZones = supplement_ ? 36 : 360;
        readerfiles::Bytes index;
        // Holds the number of stars in all earlier zones, so each index entry is a running total
        // over the whole catalogue, not just one zone.
        int64_t before = 0;
        for (int z = 1; z <= nZones; ++z) {
            auto& stars = zones_[z];
            // A stable sort keeps stars that share a right ascension in the order they were added.
            std::stable_sort(stars.begin(), stars.end(), [](const Star& a, const Star& b) { return a.ra < b.ra; });
            for (int k = 0; k < 240; ++k) {
                // Bin k counts stars with ra / 5400000 <= k, that is, ra below (k+1)*1.5 degrees.
                // A star at 2.0 degrees (7200000 mas) first counts in bin 1.
                int64_t n = before + std::count_if(stars.begin(), stars.end(), [k](const Star& s) {
                                return s.ra / 5400000 <= k;
                            });
                for (int b = 0; b < 4; ++b) index.push_back(uint8_t(uint32_t(n) >> (8 * b)));
            }
            before += int64_t(stars.size());
            // An empty zone still gets its 240 index entries but no zone file.
            if (stars.empty()) continue;
            readerfiles::Bytes zone;
            for (const Star& s : stars) {
                auto r = record(s);
                zone.insert(zone.end(), r.begin(), r.end());
            }
            char name[16];
            // Produces names such as z181 for the main catalogue and s07 for the supplement.
            std::snprintf(name, sizeof name, supplement_ ? "s%02d" : "z%03d", z);
            readerfiles::writeFile(folder + "/" + name, zone);
        }
        readerfiles::writeFile(folder + "/" + (supplement_ ? "bsindex.da" : "u2index.da"), index);
    }

private:
    double zoneHeight() const { return supplement_ ? 5.0 : 0.5; }
    bool supplement_;
    std::map<int, std::vector<Star>> zones_;
};

}  // namespace ucac2test
