// Stars of a field of the sky from the UCAC2 catalogue and its bright-star
// supplement, in their published binary form (an index of running star counts
// per zone and right-ascension bin, and zone files of 44-byte records), written
// one fixed-column line per star for the astrometry and synthetic-field tools.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "filereaders.h"
#include "frame.h"

namespace {

using kfp::files::Fd;

struct Catalogue {
    const char* index;
    const char* zoneName;  // printf format of a zone file's name
    double zoneHeight;     // degrees of declination
    int zones;             // south pole to north pole
    int64_t numberOffset;  // added to the running star number
    bool supplement;
};
constexpr Catalogue kMain{"u2index.da", "z%03d", 0.5, 360, 0, false};
constexpr Catalogue kSupplement{"bsindex.da", "s%02d", 5.0, 36, 90000000, true};

constexpr int kBins = 240;          // right-ascension bins of 1.5 degrees
constexpr size_t kRecordBytes = 44;
constexpr double kMasPerDegree = 3600.0 * 1000.0;

struct Record {
    int32_t ra, dec;  // milliarcseconds
    int16_t mag;      // hundredths
    int8_t raErr, decErr, nObs, posErr, nCat;
    uint8_t flags;
    int16_t epochRa, epochDec;
    int32_t pmRa, pmDec;
    int8_t pmRaErr, pmDecErr, gofRa, gofDec;
    int32_t id2m;
    int16_t j, h, ks;
    int8_t quality, confusion;
};

template <typename T>
T little(const unsigned char* p) {
    std::make_unsigned_t<T> v = 0;
    for (size_t k = sizeof(T); k-- > 0;) v = std::make_unsigned_t<T>((v << 8) | p[k]);
    return T(v);
}

Record parse(const unsigned char* r) {
    Record s;
    s.ra = little<int32_t>(r + 0);
    s.dec = little<int32_t>(r + 4);
    s.mag = little<int16_t>(r + 8);
    s.raErr = int8_t(r[10]);
    s.decErr = int8_t(r[11]);
    s.nObs = int8_t(r[12]);
    s.posErr = int8_t(r[13]);
    s.nCat = int8_t(r[14]);
    s.flags = r[15];
    s.epochRa = little<int16_t>(r + 16);
    s.epochDec = little<int16_t>(r + 18);
    s.pmRa = little<int32_t>(r + 20);
    s.pmDec = little<int32_t>(r + 24);
    s.pmRaErr = int8_t(r[28]);
    s.pmDecErr = int8_t(r[29]);
    s.gofRa = int8_t(r[30]);
    s.gofDec = int8_t(r[31]);
    s.id2m = little<int32_t>(r + 32);
    s.j = little<int16_t>(r + 36);
    s.h = little<int16_t>(r + 38);
    s.ks = little<int16_t>(r + 40);
    s.quality = int8_t(r[42]);
    s.confusion = int8_t(r[43]);
    return s;
}

std::string format(const char* fmt, auto... args) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    return std::string(buf, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buf - 1));
}

// "%<width>.<precision>f" with "." whatever the C library's numeric locale,
// which the program sets from the user's environment: the reader takes ".".
std::string fixed(double value, int width, int precision) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
    std::string text(buf, r.ec == std::errc() ? r.ptr : buf);
    if (text.size() < size_t(width)) text.insert(0, size_t(width) - text.size(), ' ');
    return text;
}

// A value in hundredths or thousandths as whole part, point and digits; a
// negative value keeps its sign also when the whole part is 0.
std::string decimal(int value, int digits) {
    int unit = digits == 2 ? 100 : 1000;
    std::string whole = (value < 0 ? "-" : "") + std::to_string(std::abs(value / unit));
    if (whole.size() < 2) whole.insert(0, 2 - whole.size(), ' ');
    return whole + format(digits == 2 ? ".%02d" : ".%03d", std::abs(value % unit));
}

// An epoch in thousandths of a year after 1975; the supplement stores
// hundredths and shows only two decimals.
std::string epoch(int16_t stored, bool supplement) {
    int v = 1975000 + stored * (supplement ? 10 : 1);
    std::string text = format("%4d.%03d", v / 1000, v % 1000);
    if (supplement) text.back() = ' ';
    return text;
}

void writeStarLine(std::FILE* out, int64_t n, const Record& s, bool supplement) {
    std::string line = format(" %08lld ", (long long)n) + fixed(s.ra / kMasPerDegree, 12, 8) + " " +
                       fixed(s.dec / kMasPerDegree, 12, 8) + " " +
                       decimal(s.mag, 2) + " " + epoch(s.epochRa, supplement) + " " + epoch(s.epochDec, supplement);
    line += format(" %3d %3d %2d %3d %2d %02x %7d %7d %3d %3d ", s.raErr + 127, s.decErr + 127, int(s.nObs),
                   s.posErr + 127, int(s.nCat), unsigned(s.flags), s.pmRa, s.pmDec, s.pmRaErr + 127, s.pmDecErr + 127);
    int gofRa = (s.gofRa + 127) * 5, gofDec = (s.gofDec + 127) * 5;
    line += (s.gofRa < 73 && s.gofDec < 73) ? format(" %03d  %03d ", gofRa, gofDec) : format("%4d %4d ", gofRa, gofDec);
    line += format("%10d ", s.id2m) + decimal(s.j, 3) + " " + decimal(s.h, 3) + " " + decimal(s.ks, 3) +
            format(" %03d %03d\r\n", s.quality + 127, s.confusion + 127);
    if (std::fputs(line.c_str(), out) < 0) throw std::runtime_error("star list not written");
}

// Whole milliarcseconds toward zero; far beyond any record's range the value
// only has to stay on its side.
int64_t toMas(double degrees) {
    double v = std::trunc(degrees * 3600 * 1000);
    return int64_t(std::fmax(-1e15, std::fmin(1e15, v)));
}

std::string inFolder(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.back() != '/') path += '/';
    return kfp::files::findIgnoringCase(path + name);
}

// Entry k of zone z of the index: the number of stars in all earlier zones
// and in bins 0 to k of zone z.
bool indexEntry(const Fd& index, int z, int k, int64_t& value) {
    unsigned char b[4];
    if (!kfp::files::readExactlyAt(index.get(), (int64_t(z - 1) * kBins + k) * 4, b, 4)) return false;
    value = little<int32_t>(b);
    return true;
}

struct Field {
    double ra, dec, width, height;
};

// Stars of one zone file from the bin holding the lower right ascension up to
// the first star beyond the upper one.
int64_t searchZone(std::FILE* out, const Fd& index, int z, int bin, const Field& f, const std::string& folder,
                   const Catalogue& cat) {
    Fd zone = kfp::files::openForReading(inFolder(folder, format(cat.zoneName, z)));
    if (!zone.ok()) return 0;
    // Zone 1 has no zone before it in the index: it starts at star 0.
    int64_t start = 0, current;
    if (z > 1 && !indexEntry(index, z - 1, kBins - 1, start)) return 0;
    if (bin == 0)
        current = start;
    else if (!indexEntry(index, z, bin - 1, current))
        return 0;
    if (current < start) return 0;  // an index that counts backwards

    const int64_t raLo = toMas(f.ra - f.width / 2), raHi = toMas(f.ra + f.width / 2);
    const int64_t decLo = toMas(f.dec - f.height / 2), decHi = toMas(f.dec + f.height / 2);
    int64_t written = 0;
    unsigned char chunk[kRecordBytes * 256];
    int64_t pos = (current - start) * int64_t(kRecordBytes);
    for (;;) {
        int64_t got = kfp::files::readAt(zone.get(), pos, chunk, sizeof chunk);
        size_t records = got > 0 ? size_t(got) / kRecordBytes : 0;
        for (size_t r = 0; r < records; ++r) {
            Record s = parse(chunk + r * kRecordBytes);
            if (s.ra > raHi) return written;
            ++current;
            if (s.ra > raLo && s.dec > decLo && s.dec < decHi) {
                writeStarLine(out, current + cat.numberOffset, s, cat.supplement);
                ++written;
            }
        }
        if (got < int64_t(sizeof chunk)) return written;
        pos += got;
    }
}

// Stars of the field in one catalogue, or -1 when its index cannot be opened.
int64_t searchCatalogue(std::FILE* out, const Field& f, const std::string& folder, const Catalogue& cat,
                        bool mayWrap) {
    Fd index = kfp::files::openForReading(inFolder(folder, cat.index));
    if (!index.ok()) return -1;
    if (!std::isfinite(f.ra) || !std::isfinite(f.dec) || !std::isfinite(f.width) || !std::isfinite(f.height))
        return 0;

    const double raLo = f.ra - f.width / 2, raHi = f.ra + f.width / 2;
    const double decLo = f.dec - f.height / 2, decHi = f.dec + f.height / 2;
    // Zones and bins past the ends of the sky hold no stars.
    double zLo = std::fmax(1, std::trunc((decLo + 90) / cat.zoneHeight) + 1);
    double zHi = std::fmin(cat.zones, std::trunc((decHi + 90) / cat.zoneHeight) + 1);
    int bin = int(std::fmin(kBins, std::fmax(0, std::trunc(raLo / 1.5))));

    int64_t count = 0;
    for (double z = zLo; z <= zHi; ++z) count += searchZone(out, index, int(z), bin, f, folder, cat);

    // A field across 0 h is searched again on the other side of the wrap.
    if (mayWrap && f.ra >= 0 && f.ra <= 360) {
        if (raLo < 0) count += std::max<int64_t>(0, searchCatalogue(out, {f.ra + 360, f.dec, f.width, f.height}, folder, cat, false));
        if (raHi > 360) count += std::max<int64_t>(0, searchCatalogue(out, {f.ra - 360, f.dec, f.width, f.height}, folder, cat, false));
    }
    return count;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

KOR32FP_API int32_t GetUCAC2Stars(const char* OutPath, double RA, double Dec, double Width, double Height,
                                  const char* Folder) {
    try {
        if (!OutPath) return -2;
        std::unique_ptr<std::FILE, FileCloser> out(std::fopen(OutPath, "wb"));
        if (!out) return -2;
        // Only the folder the caller names holds the catalogue.
        std::string folder = Folder ? Folder : "";
        Field field{RA, Dec, Width, Height};
        int64_t count = folder.empty() ? -1 : searchCatalogue(out.get(), field, folder, kMain, true);
        if (count >= 0) count += std::max<int64_t>(0, searchCatalogue(out.get(), field, folder, kSupplement, true));
        if (std::fclose(out.release()) != 0) return -2;
        return int32_t(std::min<int64_t>(count, INT32_MAX));
    } catch (...) {
        return -2;
    }
}
