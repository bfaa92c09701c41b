#include "fileend.h"

#include <QFile>
#include <algorithm>
#include <cstring>

namespace ImagingKit {
namespace {

// The file's bytes, read only where has() allows: a header may point anywhere.
struct Bytes {
    const uint8_t* p;
    size_t n;
    bool has(size_t at, size_t len) const { return at <= n && len <= n - at; }
    uint32_t le16(size_t at) const { return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8; }
    uint32_t le32(size_t at) const { return le16(at) | le16(at + 2) << 16; }
    uint32_t be16(size_t at) const { return uint32_t(p[at]) << 8 | p[at + 1]; }
};

// Run-length rows from the bottom: pairs of a count and a value, or of a
// zero and an escape (end of line, end of bitmap, a move, or a run of literal
// pixels padded to an even length), read until the end of the bitmap or of
// the last row as Qt's reader reads them. A literal run past its row sends
// Qt's reader another way: no answer then.
FileEnd rleEnd(const Bytes& b, uint64_t at, int64_t width, uint64_t rows, bool nibbles) {
    int64_t x = 0;
    uint64_t y = 0;
    while (y < rows) {
        if (!b.has(at, 2)) return FileEnd::Short;
        const uint32_t count = b.p[at], escape = b.p[at + 1];
        at += 2;
        if (count) {
            x += count;
        } else if (escape == 0) {
            x = 0;
            ++y;
        } else if (escape == 1) {
            return FileEnd::Whole;
        } else if (escape == 2) {
            if (!b.has(at, 2)) return FileEnd::Short;
            x = std::min<int64_t>(x + b.p[at], width - 1);  // Qt keeps a move inside the picture
            y = std::min<uint64_t>(y + b.p[at + 1], rows - 1);
            at += 2;
        } else {
            if (x + escape > width) return FileEnd::Unknown;
            const uint64_t bytes = nibbles ? (escape + 1) / 2 : escape;
            if (!b.has(at, bytes)) return FileEnd::Short;
            at += bytes + (bytes & 1);
            x += escape;
        }
    }
    return FileEnd::Whole;
}

// Uncompressed rows, each padded to 4 bytes, start where the palette or the
// colour masks end, or at the header's data offset when that lies further
// on, as Qt's reader takes them; run-length rows start there too.
FileEnd bmpEnd(const Bytes& b) {
    if (!b.has(0, 18)) return FileEnd::Unknown;
    const uint32_t info = b.le32(14);
    // Qt reads a header of any other size as the oldest one: 16-bit sides, no
    // compression; only a 12-byte one has 3-byte palette entries.
    const bool core = info != 40 && info != 64 && info != 108 && info != 124;
    if (!b.has(14, core ? 12 : info)) return FileEnd::Unknown;
    const int64_t width = core ? int16_t(b.le16(18)) : int32_t(b.le32(18));
    const int64_t height = core ? int16_t(b.le16(20)) : int32_t(b.le32(22));
    const uint64_t bits = b.le16(core ? 24 : 28);
    const uint32_t compression = core ? 0 : b.le32(30);
    const uint64_t used = core ? 0 : b.le32(46);
    const uint64_t rows = uint64_t(height < 0 ? -height : height);
    // Qt's own limit on the area keeps the sums below far from overflowing.
    if (width <= 0 || rows == 0 || uint64_t(width) * rows > 16384ull * 16384 || bits == 0 || bits > 32)
        return FileEnd::Unknown;
    const bool rle8 = compression == 1 && bits == 8, rle4 = compression == 2 && bits == 4;
    if (compression != 0 && compression != 3 && !rle8 && !rle4) return FileEnd::Unknown;
    uint64_t start = 14 + uint64_t(info);
    if (bits <= 8) start += (used ? used : uint64_t(1) << bits) * (info == 12 ? 3 : 4);
    else if (compression == 3 && info < 108) start += 12;  // the masks follow a short header
    const int64_t offset = int32_t(b.le32(10));             // Qt ignores a negative one
    if (offset > int64_t(start)) start = uint64_t(offset);
    if (rle8 || rle4) return rleEnd(b, start, width, rows, rle4);
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    return b.n < start + stride * rows ? FileEnd::Short : FileEnd::Whole;
}

// Walks the marker segments to the end of image. Entropy-coded data after a
// start of scan runs to the next marker (0xFF not followed by a stuffed zero
// or a restart number); a file that ends before the end marker is short,
// including a progressive one cut between whole scans, which the decoder
// does not warn about. An Exif thumbnail lies inside its segment, skipped
// whole with it.
FileEnd jpegEnd(const Bytes& b) {
    if (!b.has(0, 2) || b.p[0] != 0xFF || b.p[1] != 0xD8) return FileEnd::Unknown;
    size_t at = 2;
    for (;;) {
        if (!b.has(at, 1)) return FileEnd::Short;
        if (b.p[at] != 0xFF) return FileEnd::Unknown;  // stray bytes: the decoder's to judge
        while (b.has(at + 1, 1) && b.p[at + 1] == 0xFF) ++at;  // fill bytes
        if (!b.has(at + 1, 1)) return FileEnd::Short;
        const uint8_t marker = b.p[at + 1];
        at += 2;
        if (marker == 0xD9) return FileEnd::Whole;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length follows
        if (!b.has(at, 2)) return FileEnd::Short;
        const size_t length = b.be16(at);
        if (length < 2) return FileEnd::Unknown;
        if (!b.has(at, length)) return FileEnd::Short;
        at += length;
        if (marker != 0xDA) continue;
        for (;;) {
            const void* ff = std::memchr(b.p + at, 0xFF, b.n - at);
            if (!ff) return FileEnd::Short;
            at = size_t(static_cast<const uint8_t*>(ff) - b.p);
            if (!b.has(at + 1, 1)) return FileEnd::Short;
            const uint8_t next = b.p[at + 1];
            if (next != 0x00 && (next < 0xD0 || next > 0xD7)) break;
            at += 2;
        }
    }
}

// Skips data sub-blocks to their zero terminator; false when the file ends first.
bool skipSubBlocks(const Bytes& b, size_t& at) {
    for (;;) {
        if (!b.has(at, 1)) return false;
        const size_t length = b.p[at];
        at += 1 + length;
        if (length == 0) return true;
    }
}

// Walks the blocks to the first image (the one the reader returns): whole
// when its data sub-blocks reach their terminator.
FileEnd gifEnd(const Bytes& b) {
    if (!b.has(0, 13) || std::memcmp(b.p, "GIF8", 4) != 0) return FileEnd::Unknown;
    auto table = [](uint8_t flags) { return flags & 0x80 ? size_t(3) << ((flags & 7) + 1) : size_t(0); };
    size_t at = 13 + table(b.p[10]);
    for (;;) {
        if (!b.has(at, 1)) return FileEnd::Short;
        switch (b.p[at]) {
        case 0x21:  // extension: label, then sub-blocks
            at += 2;
            if (!skipSubBlocks(b, at)) return FileEnd::Short;
            break;
        case 0x2C:  // image descriptor, local table, LZW code size, sub-blocks
            if (!b.has(at, 10)) return FileEnd::Short;
            at += 10 + table(b.p[at + 9]) + 1;
            return skipSubBlocks(b, at) ? FileEnd::Whole : FileEnd::Short;
        default:  // the trailer before any image, or a block the format has not
            return FileEnd::Unknown;
        }
    }
}

// Past the C comment that starts at p, or p itself when none starts there.
// A comment left open runs to the end of the file.
const uint8_t* pastComment(const uint8_t* p, const uint8_t* end) {
    if (end - p < 2 || p[0] != '/') return p;
    if (p[1] == '*') {
        for (const uint8_t* q = p + 2; end - q >= 2; ++q)
            if (q[0] == '*' && q[1] == '/') return q + 2;
        return end;
    }
    if (p[1] == '/') {
        const auto* line = static_cast<const uint8_t*>(std::memchr(p, '\n', size_t(end - p)));
        return line ? line + 1 : end;
    }
    return p;
}

// Qt's XBM reader takes the file a line at a time, in pieces of at most 299
// bytes, and looks for "0x" as a C string search does (a NUL ends it).
class QtXbmLines {
public:
    QtXbmLines(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
    // The next piece; false at the end of the file.
    bool next(const uint8_t*& from, const uint8_t*& to) {
        if (p_ >= end_) return false;
        const size_t room = std::min<size_t>(size_t(end_ - p_), 299);
        const auto* nl = static_cast<const uint8_t*>(std::memchr(p_, '\n', room));
        from = p_;
        p_ = nl ? nl + 1 : p_ + room;
        to = p_;
        return true;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

const uint8_t* findHexMark(const uint8_t* p, const uint8_t* end) {
    for (; end - p >= 2 && *p; ++p)
        if (p[0] == '0' && p[1] == 'x') return p;
    return nullptr;
}

bool isHex(uint8_t c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// The values Qt's reader takes, one at a time: past the header (lines up to
// one starting with '#', then one more), from the first line holding "0x",
// every "0x" with two more bytes in its piece.
class QtXbmValues {
public:
    explicit QtXbmValues(const Bytes& b) : lines_(b.p, b.p + b.n) {
        size_t header = 0;
        do {
            if (!lines_.next(from_, to_) || to_ - from_ >= 299 || (header += size_t(to_ - from_)) >= 4096) {
                refused_ = true;
                return;
            }
        } while (*from_ != '#');
        if (!lines_.next(from_, to_)) refused_ = true;
        while (!refused_ && !p_) {
            if (!lines_.next(from_, to_)) refused_ = true;
            else p_ = findHexMark(from_, to_);
        }
    }
    // True when the reader would refuse the file itself.
    bool refused() const { return refused_; }
    // Where the next value's "0x" lies; nullptr once the reader has no more.
    const uint8_t* next() {
        while (!refused_) {
            if (p_ && to_ - p_ > 3) {
                if (!isHex(p_[2]) || !isHex(p_[3])) break;
                const uint8_t* at = p_;
                p_ = findHexMark(p_ + 2, to_);
                return at;
            }
            if (!lines_.next(from_, to_)) return nullptr;
            p_ = findHexMark(from_, to_);
        }
        refused_ = true;
        return nullptr;
    }

private:
    QtXbmLines lines_;
    const uint8_t *from_ = nullptr, *to_ = nullptr, *p_ = nullptr;
    bool refused_ = false;
};

// The bits are C values "0xhh" between braces, (width + 7) / 8 to a row; a
// brace or a value inside a comment is text. Qt's reader knows nothing of
// braces or comments: it starts at the first line holding "0x" and leaves
// the rows past the last value it finds unset. So the file is whole only
// when the array holds every value needed and those are exactly the values
// the reader takes, compared one by one as both walks go.
FileEnd xbmEnd(const Bytes& b, QSize picture) {
    if (picture.isEmpty()) return FileEnd::Unknown;
    const uint8_t* const end = b.p + b.n;
    const uint8_t* p = b.p;
    while (p < end && *p != '{') {
        const uint8_t* q = pastComment(p, end);
        p = q != p ? q : p + 1;
    }
    if (p >= end) return FileEnd::Misread;  // no array: whatever the reader takes is not one
    const uint64_t needed = uint64_t(picture.width() + 7) / 8 * uint64_t(picture.height());
    QtXbmValues reader(b);
    uint64_t values = 0;
    bool same = true;
    for (++p; end - p >= 4 && *p != '}' && values < needed;) {
        if (const uint8_t* q = pastComment(p, end); q != p) {
            p = q;
            continue;
        }
        if (p[0] == '0' && p[1] == 'x') {
            ++values;
            if (same && reader.next() != p) same = false;
        }
        ++p;
    }
    if (values < needed) return FileEnd::Short;
    if (reader.refused()) return FileEnd::Unknown;
    return same ? FileEnd::Whole : FileEnd::Misread;
}

}  // namespace

FileEnd CheckFileEnd(const QByteArray& format, const uint8_t* data, size_t size, QSize picture) {
    const Bytes b{data, data ? size : 0};
    if (format == "bmp") return bmpEnd(b);
    if (format == "jpeg") return jpegEnd(b);
    if (format == "gif") return gifEnd(b);
    if (format == "xbm") return xbmEnd(b, picture);
    return FileEnd::Unknown;
}

FileEnd CheckFileEnd(const QString& path, const QByteArray& format, QSize picture) {
    if (format != "bmp" && format != "jpeg" && format != "gif" && format != "xbm") return FileEnd::Unknown;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return FileEnd::Unknown;
    const qint64 size = file.size();
    if (const uchar* mapped = size > 0 ? file.map(0, size) : nullptr)
        return CheckFileEnd(format, mapped, size_t(size), picture);
    const QByteArray bytes = file.readAll();
    return CheckFileEnd(format, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), picture);
}

}  // namespace ImagingKit
