/*
 * Writes the program's own uncompressed TIFF files. buildHeader lays out everything up to the
 * pixel data: the 8-byte header, a directory of 15 entries and, for colour, the three
 * BitsPerSample values. writeFile streams that header, then one row at a time from the caller's
 * fillRow, then the 16-byte resolution trailer. Each public writer checks its planes' shapes and
 * supplies a fillRow that copies or interleaves samples. Every offset in the header depends on the
 * pixels lying in one strip right after the header and the trailer lying right after the pixels.
 */
#include "fileio/tiffwriter.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <vector>

#include "error/korerror.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace FileIO {
namespace {

// Mono8 takes 1 byte a pixel, RGB8 takes 3, and RGB16 takes 6 (three little-endian 16-bit
// samples).
enum class Layout { Mono8, RGB8, RGB16 };

// Writes low byte first; only the low 16 bits of v are written.
void put16(QByteArray& b, int pos, uint32_t v) {
    b[pos] = char(v & 0xFF);
    b[pos + 1] = char((v >> 8) & 0xFF);
}
// Writes the low 32 bits, low byte first; the size check in buildHeader keeps every offset written
// here below 2^32.
void put32(QByteArray& b, int pos, uint64_t v) {
    for (int i = 0; i < 4; ++i) b[pos + i] = char((v >> (8 * i)) & 0xFF);
}

QByteArray buildHeader(Layout layout, int64_t W, int64_t H) {
    const bool colour = layout != Layout::Mono8;
    const int64_t dataOffset = colour ? TIFFColorDataOffset : TIFFMonoDataOffset;
    const int64_t bytesPerPixel = layout == Layout::Mono8 ? 1 : layout == Layout::RGB8 ? 3 : 6;
    // Example: a 100 x 50 RGB16 image has 30000 data bytes at offset 200, so XResolution points to
    // 30200, YResolution to 30208, and the file ends at 30216.
    const int64_t dataBytes = W * H * bytesPerPixel;
    // Classic TIFF keeps every position in 32 bits.
    if (W < 1 || H < 1 || dataOffset + dataBytes + 16 > int64_t(UINT32_MAX)) throw KorError::standard(6);

    // The array is exactly dataOffset bytes long and zero-filled, so unwritten bytes, such as the
    // upper halves of SHORT value fields, stay 0.
    QByteArray b(int(dataOffset), '\0');
    b[0] = 'I';
    b[1] = 'I';
    put16(b, 2, 42);
    // The directory starts at byte 8, right after the header; 15 entries of 12 bytes from byte 10
    // end at byte 190.
    put32(b, 4, 8);
    put16(b, 8, 15);
    struct Entry {
        uint32_t tag, type, count;
        uint64_t value;
    };
    const uint32_t samples = colour ? 3 : 1;
    const uint32_t bits = layout == Layout::RGB16 ? 16 : 8;
    // For colour, the three bit counts of tag 258 do not fit in the value field, so it holds
    // offset 194, where they are written below; grey keeps its single count in the field.
    const Entry entries[15] = {
        {254, 4, 1, 0},
        {256, 4, 1, uint64_t(W)},
        {257, 4, 1, uint64_t(H)},
        {258, 3, samples, colour ? 194u : bits},
        {259, 3, 1, 1},
        {262, 3, 1, colour ? 2u : 1u},
        {273, 4, 1, uint64_t(dataOffset)},
        {277, 3, 1, samples},
        {278, 4, 1, uint64_t(H)},
        {279, 4, 1, uint64_t(dataBytes)},
        {282, 5, 1, uint64_t(dataOffset + dataBytes)},
        {283, 5, 1, uint64_t(dataOffset + dataBytes + 8)},
        {284, 3, 1, 1},
        {296, 3, 1, 2},
        {317, 3, 1, 1},
    };
    for (int k = 0; k < 15; ++k) {
        const int pos = 10 + 12 * k;
        put16(b, pos, entries[k].tag);
        put16(b, pos + 2, entries[k].type);
        put32(b, pos + 4, entries[k].count);
        put32(b, pos + 8, entries[k].value);  // a SHORT stands in the first two bytes
    }
    // A next-directory offset of 0 makes this the only directory.
    put32(b, 190, 0);
    if (colour)
        for (int i = 0; i < 3; ++i) put16(b, 194 + 2 * i, bits);
    return b;
}

// Writes header, rows and trailer through a temporary file in the target's
// folder; fillRow(y, buffer) gives row y's bytes.
template <typename FillRow>
void writeFile(const QString& path, const QByteArray& header, int64_t W, int64_t H, int64_t bytesPerPixel,
               FillRow fillRow) {
    WholeFile file(path);
    if (!file.open()) {
        // A failed open raises 76 when the target's folder is missing and 75 otherwise.
        if (!QFileInfo(path).absoluteDir().exists()) throw KorError::standard(76);
        throw KorError::standard(75);
    }
    // One buffer is reused for every row, so fillRow must fill all W * bytesPerPixel bytes each
    // time.
    std::vector<char> row(size_t(W * bytesPerPixel));
    bool ok = file.write(header);
    // After the first failed write, no more rows are written.
    for (int64_t y = 0; ok && y < H; ++y) {
        fillRow(y, reinterpret_cast<uint8_t*>(row.data()));
        ok = file.write(row.data(), qint64(row.size()));
    }
    ok = ok && file.write(BuildTIFFTrailer());
    if (!file.commit() || !ok) throw KorError::standard(75);
}

// All three planes must be two-dimensional with equal counts in both dimensions; otherwise error
// 9.
void requireSameShape(const VBArray<uint8_t>& a, const VBArray<uint8_t>& b, const VBArray<uint8_t>& c) {
    if (a.dims() != 2 || b.dims() != 2 || c.dims() != 2 || a.count(1) != b.count(1) || a.count(1) != c.count(1) ||
        a.count(2) != b.count(2) || a.count(2) != c.count(2))
        throw KorError::standard(9);
}

}  // namespace

QByteArray BuildTIFFHeader8Mono(int64_t W, int64_t H) { return buildHeader(Layout::Mono8, W, H); }
QByteArray BuildTIFFHeader8RGB(int64_t W, int64_t H) { return buildHeader(Layout::RGB8, W, H); }
QByteArray BuildTIFFHeader16RGB(int64_t W, int64_t H) { return buildHeader(Layout::RGB16, W, H); }

QByteArray BuildTIFFTrailer() {
    QByteArray b(16, '\0');
    put32(b, 0, 72);
    put32(b, 4, 1);
    put32(b, 8, 72);
    put32(b, 12, 1);
    return b;
}

void WriteTIFF8Mono(const QString& Path, const VBArray<uint8_t>& View) {
    if (View.dims() != 2) throw KorError::standard(9);
    const int64_t W = View.count(1), H = View.count(2);
    const uint8_t* src = View.data();
    writeFile(Path, BuildTIFFHeader8Mono(W, H), W, H, 1,
              [&](int64_t y, uint8_t* out) { std::copy_n(src + y * W, W, out); });
}

void WriteTIFF8RGB(const QString& Path, const VBArray<uint8_t>& Red, const VBArray<uint8_t>& Grn,
                   const VBArray<uint8_t>& Blu) {
    requireSameShape(Red, Grn, Blu);
    const int64_t W = Red.count(1), H = Red.count(2);
    writeFile(Path, BuildTIFFHeader8RGB(W, H), W, H, 3, [&](int64_t y, uint8_t* out) {
        const uint8_t *r = Red.data() + y * W, *g = Grn.data() + y * W, *b = Blu.data() + y * W;
        for (int64_t x = 0; x < W; ++x, out += 3) {
            out[0] = r[x];
            out[1] = g[x];
            out[2] = b[x];
        }
    });
}

void WriteTIFF16RGB(const QString& Path, const VBArray<float>& Red, const VBArray<float>& Grn,
                    const VBArray<float>& Blu) {
    // Only Red's dimension count is checked; Green and Blue need only the same element count.
    if (Red.dims() != 2 || Grn.size() != Red.size() || Blu.size() != Red.size()) throw KorError::standard(9);
    BusyCursor busy;
    const int64_t W = Red.count(1), H = Red.count(2);
    // std::nearbyint under the default rounding mode rounds half to even: 2.5 gives 2, 3.5 gives
    // 4, and 70000 clips to 65535 (bytes FF FF), low byte first.
    auto sample = [](float v, uint8_t* out) {
        float c = v > 0.0f ? (v < 65535.0f ? v : 65535.0f) : 0.0f;  // NaN falls to 0
        uint32_t u = uint32_t(std::nearbyint(c));
        out[0] = uint8_t(u & 0xFF);
        out[1] = uint8_t(u >> 8);
    };
    writeFile(Path, BuildTIFFHeader16RGB(W, H), W, H, 6, [&](int64_t y, uint8_t* out) {
        const float *r = Red.data() + y * W, *g = Grn.data() + y * W, *b = Blu.data() + y * W;
        for (int64_t x = 0; x < W; ++x, out += 6) {
            sample(r[x], out);
            sample(g[x], out + 2);
            sample(b[x], out + 4);
        }
    });
}

}  // namespace FileIO
