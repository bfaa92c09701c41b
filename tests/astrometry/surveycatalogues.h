// Small catalogues in the published layouts of the Hubble Guide Star Catalog
// 1.1 (a regions table and region files in zone folders) and of USNO-A2.0 /
// SA2.0 (a zone's ".acc" index and ".cat" records), written for the tests,
// the benchmark and the fuzz seeds.
#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

namespace SurveyCatalogues {

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// ---- Hubble Guide Star Catalog 1.1 ----------------------------------------

inline QByteArray fixed(const char* fmt, double a, double b, double c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return QByteArray(buf);
}

// "HH MM SS.SS" of hours (rounded to the hundredth of a second).
inline QByteArray hms(double hours) {
    long cs = std::lround(hours * 360000);
    return fixed("%02.0f %02.0f %05.2f", double(cs / 360000), double(cs / 6000 % 60), (cs % 6000) / 100.0);
}
// "sDD MM.M" of degrees.
inline QByteArray dm(double degrees) {
    const long tenths = std::lround(std::fabs(degrees) * 600);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02ld %04.1f", degrees < 0 ? '-' : '+', tenths / 600, (tenths % 600) / 10.0);
    return QByteArray(buf);
}

struct RegionRow {
    QByteArray number;  // the four characters, "0001"
    double ra1 = 0, ra2 = 0;    // hours
    double dec1 = 0, dec2 = 0;  // degrees
};

// A 48-byte row of the regions table.
inline QByteArray regionRow(const RegionRow& r) {
    QByteArray row = " " + r.number.leftJustified(4, ' ', true) + "  " + hms(r.ra1) + " " + hms(r.ra2) + " " +
                     dm(r.dec1) + " " + dm(r.dec2);
    return row.leftJustified(48, ' ', true);
}

// The regions table: the header and 9537 rows, blank where no row is given
// (a blank row is never chosen).
inline QByteArray regionsTable(const std::map<int, RegionRow>& rows) {
    QByteArray t(14400, ' ');
    for (int i = 0; i < 9537; ++i) {
        auto it = rows.find(i);
        t += it == rows.end() ? QByteArray(48, ' ') : regionRow(it->second);
    }
    return t;
}

// A row for region n (in row n - 1).
inline std::pair<const int, RegionRow> region(int n, double ra1, double ra2, double dec1, double dec2) {
    return {n - 1, RegionRow{QByteArray::number(n).rightJustified(4, '0'), ra1, ra2, dec1, dec2}};
}

struct GSCStar {
    double raDegrees = 0, decDegrees = 0, mag = 0;
};

// A 45-byte star record: id, RA and Dec in degrees, position error,
// magnitude, its error, band, class, plate, multiple flag.
inline QByteArray starRecord(const GSCStar& s, int id = 1) {
    QByteArray r = QByteArray::number(id).rightJustified(5, '0') + fixed("%9.5f%+9.5f", s.raDegrees, s.decDegrees, 0) +
                   "  0.2" + fixed("%6.2f", s.mag, 0, 0).right(5) + "0.4008 0A01 F";
    return r.leftJustified(45, ' ', true);
}

// A region file: the header, the records, blank padding to a whole FITS block.
inline QByteArray regionFile(const std::vector<GSCStar>& stars, bool pad = true) {
    QByteArray f(8640, ' ');
    int id = 1;
    for (const GSCStar& s : stars) f += starRecord(s, id++);
    if (pad && f.size() % 2880) f += QByteArray(2880 - f.size() % 2880, ' ');
    return f;
}

// ---- USNO-A2.0 and SA2.0 --------------------------------------------------

struct ZoneStar {
    int32_t ra = 0, spd = 0, mag = 0;  // the record's fields
};
inline ZoneStar zoneStar(double raHours, double decDegrees, int32_t magField) {
    return {int32_t(std::lround(raHours * 5400000)), int32_t(std::lround((decDegrees + 90) * 360000)), magField};
}

inline void bigEndian(QByteArray& out, int32_t v) {
    const uint32_t u = uint32_t(v);
    out += char(u >> 24), out += char(u >> 16), out += char(u >> 8), out += char(u);
}

struct Bin {
    int32_t first = 1, count = 0;
};

// A 30-byte index line.
inline QByteArray indexLine(double startHours, int32_t first, int32_t count) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%5.2f%12d%12d\n", startHours, first, count);
    return QByteArray(buf);
}

// A zone's index and data: the stars sorted by RA, each in the quarter hour
// of its RA (a record exactly at 24 h goes into the last bin).
struct Zone {
    std::vector<ZoneStar> records;
    std::vector<Bin> bins;
    explicit Zone(std::vector<ZoneStar> stars = {}) : records(std::move(stars)), bins(96) {
        std::stable_sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.ra < b.ra; });
        for (size_t i = 0; i < records.size(); ++i) {
            const int b = std::clamp(int(records[i].ra / 1350000), 0, 95);
            if (bins[size_t(b)].count == 0) bins[size_t(b)].first = int32_t(i) + 1;
            ++bins[size_t(b)].count;
        }
        // Empty bins point at the next record, as the catalogue's do.
        int32_t next = int32_t(records.size()) + 1;
        for (int b = 95; b >= 0; --b) {
            if (bins[size_t(b)].count) next = bins[size_t(b)].first;
            else bins[size_t(b)].first = next;
        }
    }
    // Records laid out bin by bin as given (not sorted), for bins that the
    // tests fill by hand.
    static Zone binned(const std::map<int, std::vector<ZoneStar>>& byBin) {
        Zone z;
        for (auto& [b, stars] : byBin) {
            z.bins[size_t(b)] = {int32_t(z.records.size()) + 1, int32_t(stars.size())};
            z.records.insert(z.records.end(), stars.begin(), stars.end());
        }
        return z;
    }
    QByteArray acc(int lines = 96) const {
        QByteArray a;
        for (int n = 0; n < lines; ++n) a += indexLine(n * 0.25, bins[size_t(n)].first, bins[size_t(n)].count);
        return a;
    }
    QByteArray cat() const {
        QByteArray c;
        c.reserve(qsizetype(records.size()) * 12);
        for (const ZoneStar& s : records) bigEndian(c, s.ra), bigEndian(c, s.spd), bigEndian(c, s.mag);
        return c;
    }
    // Writes <folder>/<name>.acc and .cat, names as given ("zone0075").
    bool write(const QString& folder, const QString& name) const {
        return writeFile(folder + '/' + name + ".acc", acc()) && writeFile(folder + '/' + name + ".cat", cat());
    }
};

}  // namespace SurveyCatalogues
