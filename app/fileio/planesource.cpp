/*
 * Finds where a plane of a FITS file's primary image lies and how its samples convert, then reads
 * and converts those samples again on demand. Of opens the file, takes the layout from the header,
 * checks that the plane fits inside the file and compares every decoded sample with the held plane
 * on all cores; it keeps the open descriptor only when all match and the file's size and
 * modification time are unchanged. Read checks that stamp again on every call before decoding a
 * range through readDecoded. ReadWhatIsThere uses the same layout and decoding to fill a plane as
 * far as the file reaches.
 */
#include "fileio/planesource.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include "base/overcores.h"
#include "fitssamples.h"

namespace FileIO {
namespace {

// FITS headers and data come in 2880-byte blocks of 36 cards of 80 bytes, so block b starts at
// byte b x 2880.
constexpr size_t kBlock = 2880, kCard = 80;
// A header longer than this is not a frame's: the plane is kept elsewhere.
constexpr int kMostBlocks = 1000;

struct Header {
    int bitpix = 0, naxis = 0;
    int64_t naxes[3] = {0, 0, 1};
    double scale = 1, zero = 0;
    std::optional<int64_t> blank;
    int64_t dataStart = 0;
};

// The value of a numeric card ("KEYWORD = value / comment"); nothing when
// it is not a number.
std::optional<double> numberOfCard(const char* card) {
    // The value indicator "= " must fill columns 9 and 10; the value runs from column 11, anything
    // after a slash is dropped, and a Fortran D exponent is read as E, so "1.5D2" gives 150.
    if (card[8] != '=' || card[9] != ' ') return std::nullopt;
    QByteArray v(card + 10, int(kCard - 10));
    const qsizetype slash = v.indexOf('/');
    if (slash >= 0) v.truncate(slash);
    v = v.trimmed().replace('D', 'E').replace('d', 'e');
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The primary header's image description, up to its END card.
std::optional<Header> primaryHeader(int fd) {
    Header h;
    bool simple = false, bitpix = false, naxis = false;
    char block[kBlock];
    // Reads block by block until an END card; a read failure, or no END within kMostBlocks blocks,
    // gives nothing.
    for (int b = 0; b < kMostBlocks; ++b) {
        if (!FitsSamples::ReadAt(fd, block, kBlock, int64_t(b) * int64_t(kBlock))) return std::nullopt;
        for (size_t c = 0; c < kBlock; c += kCard) {
            const char* card = block + c;
            const QByteArray key = QByteArray(card, 8).trimmed();
            if (b == 0 && c == 0) {
                // Only the very first card may be SIMPLE, and its value's first non-blank
                // character must be T.
                if (key != "SIMPLE" || QByteArray(card + 10, 70).trimmed().left(1) != "T") return std::nullopt;
                simple = true;
                continue;
            }
            if (key == "END") {
                if (!simple || !bitpix || !naxis) return std::nullopt;
                // The data start at the block after the one holding END: an END in block 0 gives
                // 2880.
                h.dataStart = int64_t(b + 1) * int64_t(kBlock);
                return h;
            }
            if (key == "BLANK") {
                // As the FITS library takes it: a BLANK that is not a whole
                // number is no BLANK.
                const std::optional<double> v = numberOfCard(card);
                // The 9.2e18 bound keeps the conversion to int64_t in range.
                if (v && std::fabs(*v) <= 9.2e18 && *v == std::trunc(*v)) h.blank = int64_t(*v);
                continue;
            }
            // NAXIS followed by one character; only NAXIS1 to NAXIS3 are stored (k 0 to 2), any
            // other such key is read and ignored.
            const bool axisKey = key.startsWith("NAXIS") && key.size() == 6;
            if (key != "BITPIX" && key != "NAXIS" && !axisKey && key != "BSCALE" && key != "BZERO") continue;
            const std::optional<double> v = numberOfCard(card);
            if (!v) return std::nullopt;
            // Counts and depths are whole numbers that fit an int.
            const bool whole = std::fabs(*v) < 2147483648.0 && *v == std::trunc(*v);
            // BSCALE and BZERO may be fractional; every other key kept here must be a whole number
            // below 2^31 or the header is refused.
            if (key != "BSCALE" && key != "BZERO" && !whole) return std::nullopt;
            if (key == "BITPIX") {
                h.bitpix = int(*v);
                bitpix = true;
            } else if (key == "NAXIS") {
                h.naxis = int(*v);
                naxis = true;
            } else if (axisKey) {
                const int k = key[5] - '1';
                if (k >= 0 && k < 3) h.naxes[k] = int64_t(*v);
            } else if (key == "BSCALE") {
                h.scale = *v;
            } else {
                h.zero = *v;
            }
        }
    }
    return std::nullopt;
}

// 0 marks an unsupported BITPIX, which layoutOf refuses.
int bytesOf(int bitpix) {
    switch (bitpix) {
    case 8: return 1;
    case 16: return 2;
    case 32:
    case -32: return 4;
    case -64: return 8;
    default: return 0;
    }
}

// The big-endian value of type T at p.
template <typename T>
T bigEndian(const unsigned char* p) {
    // The bytes are copied through memcpy, so p needs no alignment, and then reversed, so the
    // value is assembled from its big-endian order.
    if constexpr (sizeof(T) == 1) {
        return T(*p);
    } else {
        using U = std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
        U u;
        std::memcpy(&u, p, sizeof u);
        if constexpr (sizeof(T) == 2) u = __builtin_bswap16(u);
        else if constexpr (sizeof(T) == 4) u = __builtin_bswap32(u);
        else u = __builtin_bswap64(u);
        T v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
}

template <typename T>
void convert(const unsigned char* in, size_t n, float* out, bool scaled, double scale, double zero) {
    // A scaled value is formed in double and rounded to float once; an unscaled one goes straight
    // to float.
    if (scaled)
        for (size_t i = 0; i < n; ++i) out[i] = float(double(bigEndian<T>(in + i * sizeof(T))) * scale + zero);
    else
        for (size_t i = 0; i < n; ++i) out[i] = float(bigEndian<T>(in + i * sizeof(T)));
}

// Samples stored as the blank are undefined: NaN, as the loader reads them.
template <typename T>
void markBlanks(const unsigned char* in, size_t n, float* out, int64_t blank) {
    for (size_t i = 0; i < n; ++i)
        if (int64_t(bigEndian<T>(in + i * sizeof(T))) == blank) out[i] = std::numeric_limits<float>::quiet_NaN();
}

// n file samples at in as the loader converts them.
void decode(const PlaneSource::Layout& L, const unsigned char* in, size_t n, float* out) {
    // Scaling applies unless BSCALE is exactly 1 and BZERO exactly 0.
    const bool scaled = !(L.scale == 1.0 && L.zero == 0.0);
    switch (L.bitpix) {
    case 8: convert<uint8_t>(in, n, out, scaled, L.scale, L.zero); break;
    case 16:
    // 16-bit and -32 samples go through FitsSamples::BigEndianRun with a width of 2 or 4; the
    // default case takes -64, the only other kind layoutOf lets through.
    case -32: FitsSamples::BigEndianRun(in, out, n, L.bitpix == 16 ? 2 : 4, scaled, L.scale, L.zero); break;
    case 32: convert<int32_t>(in, n, out, scaled, L.scale, L.zero); break;
    default: convert<double>(in, n, out, scaled, L.scale, L.zero); break;
    }
    // Blanks are compared with the raw integer and overwrite the converted value; layoutOf keeps a
    // BLANK only for integer BITPIX, so floating kinds never reach a blank.
    if (!L.blank) return;
    switch (L.bitpix) {
    case 8: markBlanks<uint8_t>(in, n, out, *L.blank); break;
    case 16: markBlanks<int16_t>(in, n, out, *L.blank); break;
    case 32: markBlanks<int32_t>(in, n, out, *L.blank); break;
    default: break;
    }
}

// Samples per read of a check or a band.
constexpr size_t kPiece = size_t(1) << 16;

// Reads Count samples from sample First in pieces of at most kPiece: 150000 samples go as 65536,
// 65536 and 18928. The thread_local buffer is sized for 8-byte samples so every BITPIX fits, and
// concurrent readers each use their own.
bool readDecoded(int fd, const PlaneSource::Layout& L, size_t First, size_t Count, float* Out) {
    const size_t bytes = size_t(bytesOf(L.bitpix));
    thread_local std::vector<unsigned char> raw;
    if (raw.size() < kPiece * 8) raw.resize(kPiece * 8);
    for (size_t done = 0; done < Count;) {
        const size_t n = std::min(kPiece, Count - done);
        if (!FitsSamples::ReadAt(fd, raw.data(), n * bytes, L.start + int64_t((First + done) * bytes))) return false;
        decode(L, raw.data(), n, Out + done);
        done += n;
    }
    return true;
}

// Fails for anything but a regular file; the modification time is kept in nanoseconds.
bool stamp(int fd, int64_t& size, int64_t& mtimeNs) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = int64_t(st.st_size);
    mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return true;
}

// The layout of plane Index of the file's primary image, when it has that
// plane and the plane has count samples.
std::optional<PlaneSource::Layout> layoutOf(int fd, int Index, size_t count) {
    const std::optional<Header> h = primaryHeader(fd);
    // Only 2- or 3-axis images with both plane sides at least 1 are described.
    if (!h || Index < 0 || h->naxis < 2 || h->naxis > 3 || h->naxes[0] < 1 || h->naxes[1] < 1) return std::nullopt;
    const int bytes = bytesOf(h->bitpix);
    const int64_t n = h->naxes[0] * h->naxes[1];
    // The plane's sample count must equal the held plane's, and Index must be below the third
    // axis, or 0 for a 2-axis image.
    if (bytes == 0 || uint64_t(n) != count || Index >= (h->naxis == 3 ? h->naxes[2] : 1)) return std::nullopt;
    // Plane Index starts Index x n x bytes after the data: plane 2 of a 100 x 200 16-bit image
    // starts 80000 bytes in.
    return PlaneSource::Layout{h->dataStart + int64_t(Index) * n * bytes, h->bitpix, h->scale, h->zero,
                               h->bitpix > 0 ? h->blank : std::nullopt};
}

}  // namespace

PlaneSource::PlaneSource(int fd, const Layout& layout, size_t count) : fd_(fd), layout_(layout), count_(count) {
    // Should the stamp fail, size_ stays 0, so the extent check in Of refuses any non-empty plane.
    stamp(fd_, size_, mtimeNs_);
}

// The source owns the descriptor: every early nullptr in Of closes it through the unique_ptr.
PlaneSource::~PlaneSource() { close(fd_); }

std::unique_ptr<PlaneSource> PlaneSource::Of(const QString& Path, int Index, const VBArray<float>& Plane) {
    if (Path.isEmpty() || Plane.empty() || Index < 0) return nullptr;
    const int fd = open(Path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Created before anything is checked so every early return closes the descriptor.
    std::unique_ptr<PlaneSource> source(new PlaneSource(fd, {}, 0));
    const std::optional<Layout> layout = layoutOf(fd, Index, Plane.size());
    if (!layout) return nullptr;
    Layout& L = source->layout_;
    L = *layout;
    const int64_t count = int64_t(Plane.size()), bytes = bytesOf(L.bitpix);
    // The whole plane must lie within the file's size taken at construction.
    if (L.start + count * bytes > source->size_) return nullptr;
    source->count_ = size_t(count);

    // Every sample of the plane, bit for bit; the cores stop at the first
    // that differs.
    std::atomic<bool> same{true};
    const float* plane = Plane.data();
    // Each core compares its range in kPiece chunks with its own buffer; memcmp compares bits, so
    // 0 and -0, or NaNs of different patterns, count as different.
    Parallel::ForPieces(source->count_, Parallel::CoreCount(), [&](size_t, size_t b, size_t e) {
        std::vector<float> back(kPiece);
        for (size_t i = b; i < e && same.load(std::memory_order_relaxed); i += kPiece) {
            const size_t n = std::min(kPiece, e - i);
            if (!readDecoded(fd, L, i, n, back.data()) || std::memcmp(back.data(), plane + i, n * sizeof(float)) != 0)
                same = false;
        }
    });
    // The stamp is checked after the comparison, so a file written during it is refused.
    if (!same || !source->unchanged()) return nullptr;
    return source;
}

bool PlaneSource::unchanged() const {
    int64_t size = 0, mtime = 0;
    return stamp(fd_, size, mtime) && size == size_ && mtime == mtimeNs_;
}

bool PlaneSource::ReadWhatIsThere(const QString& Path, int Index, VBArray<float>& Plane) {
    float* out = Plane.data();
    const size_t count = Plane.size();
    size_t held = 0;
    const int fd = Path.isEmpty() ? -1 : open(Path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        int64_t size = 0, mtime = 0;
        const std::optional<Layout> L = stamp(fd, size, mtime) ? layoutOf(fd, Index, count) : std::nullopt;
        if (L) {
            const int64_t bytes = bytesOf(L->bitpix);
            // Only whole samples between the plane's start and the file's end count, clamped to
            // 0..count: 1000 bytes of 16-bit data give 500 samples.
            held = size_t(std::clamp<int64_t>((size - L->start) / bytes, 0, int64_t(count)));
            // A failed read counts nothing, so the fill below zeros whatever it partly wrote.
            if (!readDecoded(fd, *L, 0, held, out)) held = 0;
        }
        close(fd);
    }
    std::fill(out + held, out + count, 0.0f);
    return fd >= 0 && held > 0;
}

bool PlaneSource::Read(size_t First, size_t Count, float* Out) const {
    // Written as Count > count_ - First after checking First, so First + Count cannot overflow.
    if (First > count_ || Count > count_ - First || !unchanged()) return false;
    return readDecoded(fd_, layout_, First, Count, Out);
}

}  // namespace FileIO
