// The five array exports: image size and creation over an axis vector, pixel
// writes and reads over a first-pixel vector and a plane or cube.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <new>
#include <vector>

#include "arrays.h"
#include "fitssamples.h"
#include "handles.h"
#include "korfitsio.h"
#include "korthreads.h"

// CFITSIO's block writer at the current byte position (declared in its
// internal header): a block of MINDIRECT bytes or more goes to the file in
// one write.
extern "C" int ffpbyt(fitsfile* fptr, LONGLONG nbytes, void* buffer, int* status);
// Its reader: nbytes from the current byte position into buffer.
extern "C" int ffgbyt(fitsfile* fptr, LONGLONG nbytes, void* buffer, int* status);

namespace korfits {
namespace {

// Bytes per element of a pixel datatype; 0 for a code CFITSIO refuses itself.
uint32_t datatypeSize(int32_t datatype) {
    switch (datatype) {
    case TBYTE: case TSBYTE: return 1;
    case TSHORT: case TUSHORT: return 2;
    case TINT: case TUINT: case TFLOAT: return 4;
    case TLONG: case TULONG: return sizeof(long);
    case TLONGLONG: case TULONGLONG: case TDOUBLE: return 8;
    default: return 0;
    }
}

// 0 when the first-pixel vector and the pixel array fit the call, else the
// CFITSIO status naming the first fault.
int checkPixels(const SAFEARRAY* first, const SAFEARRAY* pixels, int32_t nElements, int32_t datatype) {
    if (!first || first->cDims != 1) return BAD_DIMEN;
    if (!pixels || pixels->cDims < 2 || pixels->cDims > 3) return BAD_DIMEN;
    if (first->cbElements != 4 || first->rgsabound[0].cElements > 3) return BAD_ELEM_NUM;
    // Exact: CFITSIO moves NElements elements through the array's memory.
    if (nElements < 0 || elementCount(pixels) != uint64_t(nElements)) return BAD_ELEM_NUM;
    // CFITSIO moves elements of the size Datatype names; a smaller element
    // would take it past the end of the array.
    uint32_t size = datatypeSize(datatype);
    if (size && pixels->cbElements != size) return BAD_ELEM_NUM;
    return 0;
}

// CFITSIO reads one first-pixel coordinate per axis of the image; axes the
// caller's vector does not name start at 1.
std::vector<long> firstPixel(fitsfile* f, const SAFEARRAY* first) {
    int naxis = 0, status = 0;
    ffgidm(f, &naxis, &status);
    size_t n = std::max<size_t>(first->rgsabound[0].cElements, naxis > 0 ? size_t(naxis) : 0);
    return widen(first, n, 1);
}

// The frame of the two axis-vector reads: check, lock, read into longs, copy back.
template <typename Read>
int32_t axesCall(int32_t Fptr, int32_t MaxDim, SAFEARRAY** Naxes, int32_t* Status, Read&& read) {
    SAFEARRAY* n = desc(Naxes);
    if (int fault = checkVector(n, uint32_t(MaxDim))) return refuse(Status, fault);
    return lockedCall<1>({n}, Status, [&] {
        return onFile(Fptr, Status, [&](fitsfile* f) {
            auto axes = widen(n, size_t(MaxDim), 0);
            if (read(f, axes.data()) <= 0) narrow(axes, n, Status);
            return *Status;
        });
    });
}

// The frame of the two pixel transfers: check, lock both arrays, hand CFITSIO
// the first pixel as longs and the pixel data.
template <typename Transfer>
int32_t pixelCall(int32_t Fptr, int32_t Datatype, SAFEARRAY** FirstPix, int32_t NElements, SAFEARRAY** Pixels,
                  int32_t* Status, Transfer&& transfer) {
    SAFEARRAY* first = desc(FirstPix);
    SAFEARRAY* pixels = desc(Pixels);
    if (int fault = checkPixels(first, pixels, NElements, Datatype)) return refuse(Status, fault);
    return lockedCall<2>({first, pixels}, Status, [&] {
        return onFile(Fptr, Status, [&](fitsfile* f) {
            auto start = firstPixel(f, first);
            return transfer(f, start.data(), pixels->pvData);
        });
    });
}

// count elements of type U from in to out with their bytes reversed; eight
// or sixteen bytes at a time through the compiler's vectors (shifts and masks
// only, so the baseline instruction set does it), the rest one by one.
template <typename U>
void swapRun(const unsigned char* in, unsigned char* out, size_t count) {
    typedef U V __attribute__((vector_size(16)));
    constexpr size_t lanes = 16 / sizeof(U);
    size_t i = 0;
    for (; i + lanes <= count; i += lanes) {
        V v;
        std::memcpy(&v, in + i * sizeof(U), 16);
        if constexpr (sizeof(U) == 2)
            v = V((v << 8) | (v >> 8));
        else
            v = V((v << 24) | ((v & 0xff00u) << 8) | ((v >> 8) & 0xff00u) | (v >> 24));
        std::memcpy(out + i * sizeof(U), &v, 16);
    }
    for (; i < count; ++i) {
        U v;
        std::memcpy(&v, in + i * sizeof(U), sizeof v);
        if constexpr (sizeof(U) == 2)
            v = __builtin_bswap16(v);
        else
            v = __builtin_bswap32(v);
        std::memcpy(out + i * sizeof(U), &v, sizeof v);
    }
}

// CFITSIO keeps an image as the second column of a one-row table (the first
// holds group parameters): the image's BSCALE and BZERO are that column's.
const tcolumn& imageColumn(const FITSfile* F) { return F->tableptr[1]; }

// The null check of a large read as CFITSIO makes it: none without a null
// value (0 or none), or for an integer image without a BLANK in the range of
// its type (CFITSIO's NULL_UNDEFINED stands for "no BLANK"); otherwise the
// stored value BLANK reads as the null value.
struct NullCheck {
    bool on = false;
    int16_t blank = 0;
    float value = 0;
};
constexpr LONGLONG kNoBlank = 1234554321;

// Samples of a piece equal to the blank become the null value; true when
// there was one.
bool markNulls(const NullCheck& nulls, const unsigned char* in, float* out, size_t count) {
    if (!nulls.on) return false;
    const uint16_t want = uint16_t(nulls.blank);
    const unsigned char hi = static_cast<unsigned char>(want >> 8), lo = static_cast<unsigned char>(want & 0xff);
    bool any = false;
    for (size_t i = 0; i < count; ++i)
        if (in[2 * i] == hi && in[2 * i + 1] == lo) {
            out[i] = nulls.value;
            any = true;
        }
    return any;
}

// The byte range of n pixels from the first-pixel vector on in an
// uncompressed image of the wanted BITPIX: false for anything else.
bool imageBytes(fitsfile* f, int want, const long* first, LONGLONG n, int bytes, LONGLONG& pos) {
    int s = 0, hdutype = -1;
    if (n <= 0 || ffghdt(f, &hdutype, &s) > 0 || hdutype != IMAGE_HDU) return false;
    if (fits_is_compressed_image(f, &s) || s > 0) return false;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (ffghadll(f, &headStart, &dataStart, &dataEnd, &s) > 0) return false;  // also reads a changed header
    if (!f->Fptr->tableptr || f->Fptr->tfield < 2) return false;
    int bitpix = 0, naxis = 0;
    LONGLONG naxes[9] = {};
    if (ffgiprll(f, 9, &bitpix, &naxis, naxes, &s) > 0 || bitpix != want || naxis < 1 || naxis > 9) return false;
    LONGLONG offset = 0, stride = 1;
    for (int i = 0; i < naxis; ++i) {
        if (first[i] < 1 || first[i] > naxes[i]) return false;
        offset += (first[i] - 1) * stride;
        stride *= naxes[i];
    }
    if (n > stride - offset) return false;
    pos = dataStart + offset * bytes;
    return pos + n * bytes <= dataEnd;
}

// The n samples from byte pos on read by the workers side by side, each its
// own part straight from the file, and converted: one thread copying the
// bytes out of the system's file pages is most of a large read. The file is
// opened again by its name; false, with out partly written, when it cannot
// be or is not the file CFITSIO has open (another size, or another first
// header block).
bool readSideBySide(fitsfile* f, LONGLONG pos, LONGLONG n, int bytes, bool scaled, double scale, double zero,
                    const NullCheck& nulls, std::atomic<bool>& anyNull, float* out) {
    FITSfile* F = f->Fptr;
    if (!F->filename || KorThreads::Workers() < 2) return false;
    int s = 0;
    // Blocks CFITSIO has changed but not written reach the file first.
    if (F->writemode == READWRITE && ffflsh(f, FALSE, &s) > 0) return false;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (ffghadll(f, &headStart, &dataStart, &dataEnd, &s) > 0) return false;
    unsigned char theirs[2880], ours[2880];
    constexpr int kReportEof = 0;
    if (ffmbyt(f, headStart, kReportEof, &s) > 0 || ffgbyt(f, sizeof theirs, theirs, &s) > 0) return false;
    const int fd = open(F->filename, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::atomic<bool> ok{fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LONGLONG(st.st_size) == F->filesize &&
                         FitsSamples::ReadAt(fd, ours, sizeof ours, headStart) && std::memcmp(theirs, ours, sizeof ours) == 0};
    if (ok) {
        KorThreads::ForPieces(size_t(n), std::min<size_t>(KorThreads::Workers(), 16), [&](size_t, size_t b, size_t e) {
            constexpr size_t kPiece = size_t(1) << 16;
            std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[kPiece * 4]);
            if (!raw) {
                ok = false;
                return;
            }
            for (size_t i = b; i < e && ok.load(std::memory_order_relaxed); i += kPiece) {
                const size_t m = std::min(kPiece, e - i);
                if (!FitsSamples::ReadAt(fd, raw.get(), m * size_t(bytes), pos + LONGLONG(i) * bytes)) {
                    ok = false;
                    return;
                }
                FitsSamples::BigEndianRun(raw.get(), out + i, m, bytes, scaled, scale, zero);
                if (markNulls(nulls, raw.get(), out + i, m)) anyNull = true;
            }
        });
    }
    close(fd);
    return ok;
}

// A large read of a 16-bit integer or 32-bit float image as floats,
// converted as CFITSIO converts it: the value itself without scaling, else
// (float)(value * BSCALE + BZERO) in double; a 16-bit image's BLANK as the
// null value when one is given. The workers read and convert their parts
// side by side; where the file cannot be read so, the raw bytes come from
// CFITSIO a few megabytes at a time and are converted on the workers, where
// CFITSIO's element loop converts on one thread. False, having read nothing,
// for any other call (a float image with a null value among them, whose NaN
// and infinities CFITSIO replaces); CFITSIO then does the work.
bool readBlocks(fitsfile* f, int32_t datatype, const long* first, LONGLONG n, const void* nulval, void* data,
                int32_t* anynul, int32_t* Status) {
    constexpr LONGLONG kFrom = LONGLONG(1) << 20;
    if (datatype != TFLOAT || n < kFrom) return false;
    const bool nullValue = nulval && *static_cast<const float*>(nulval) != 0;
    int s = 0, bitpix = 0;
    if (ffgidt(f, &bitpix, &s) > 0 || (bitpix != SHORT_IMG && bitpix != FLOAT_IMG)) return false;
    if (nullValue && bitpix == FLOAT_IMG) return false;
    const int bytes = bitpix == SHORT_IMG ? 2 : 4;
    LONGLONG pos = 0;
    if (!imageBytes(f, bitpix, first, n, bytes, pos)) return false;
    // A file cut short is left to CFITSIO, which fills what it can read.
    if (pos + n * bytes > f->Fptr->filesize) return false;
    const tcolumn& column = imageColumn(f->Fptr);
    const double scale = column.tscale, zero = column.tzero;
    const bool scaled = !(scale == 1.0 && zero == 0.0);
    NullCheck nulls;
    if (nullValue && column.tnull != kNoBlank && column.tnull >= -32768 && column.tnull <= 32767)
        nulls = {true, int16_t(column.tnull), *static_cast<const float*>(nulval)};
    std::atomic<bool> anyNull{false};
    if (readSideBySide(f, pos, n, bytes, scaled, scale, zero, nulls, anyNull, static_cast<float*>(data))) {
        if (anynul) *anynul = anyNull ? 1 : 0;
        return true;
    }

    constexpr size_t kBlock = size_t(8) << 20;
    const size_t perBlock = std::min<size_t>(kBlock / size_t(bytes), size_t(n));
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[perBlock * size_t(bytes)]);
    if (!block) return false;
    anyNull = false;
    if (anynul) *anynul = 0;
    constexpr int kReportEof = 0;  // CFITSIO: a position past the end of the file is an error
    float* out = static_cast<float*>(data);
    for (LONGLONG done = 0; done < n;) {
        const size_t count = size_t(std::min<LONGLONG>(LONGLONG(perBlock), n - done));
        // Every block is placed anew: a large read leaves CFITSIO's own
        // position where it was, so the next read would start there again.
        if (ffmbyt(f, pos + done * bytes, kReportEof, Status) > 0) return true;
        if (ffgbyt(f, LONGLONG(count) * bytes, block.get(), Status) > 0) return true;
        const unsigned char* in = block.get();
        float* o = out + done;
        KorThreads::ForPieces(count, std::min<size_t>(KorThreads::Workers(), 16), [=, &anyNull](size_t, size_t b, size_t e) {
            FitsSamples::BigEndianRun(in + b * size_t(bytes), o + b, e - b, bytes, scaled, scale, zero);
            if (markNulls(nulls, in + b * size_t(bytes), o + b, e - b)) anyNull = true;
        });
        done += LONGLONG(count);
        if (anynul) *anynul = anyNull ? 1 : 0;
    }
    return true;
}

// The file's writeback is started for each few megabytes as they are
// written, so that it runs alongside the writing: a file that replaces
// another on rename has its blocks written out then, and finds most of them
// on their way. A hint only: a file it cannot open is left to the system.
class EarlyWriteback {
public:
    EarlyWriteback(const char* path, LONGLONG from) : fd_(path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1), from_(from) {}
    ~EarlyWriteback() {
        if (fd_ < 0) return;
        if (to_ > from_) ::sync_file_range(fd_, from_, to_ - from_, SYNC_FILE_RANGE_WRITE);
        ::close(fd_);
    }
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;
    // Bytes up to upto (from the file's start) are written.
    void written(LONGLONG upto) {
        to_ = upto;
        if (fd_ < 0 || to_ - from_ < kStep) return;
        ::sync_file_range(fd_, from_, to_ - from_, SYNC_FILE_RANGE_WRITE);
        from_ = to_;
    }

private:
    static constexpr LONGLONG kStep = LONGLONG(8) << 20;
    int fd_;
    LONGLONG from_, to_ = 0;
};

// The pixels of an uncompressed image whose BITPIX is Datatype's own and
// which has no scaling, written as CFITSIO would write them (big-endian, at
// the first pixel's place in the data unit) but in blocks of a megabyte:
// CFITSIO's element loop converts and writes a few kilobytes at a time. False,
// having written nothing, for any other call; CFITSIO then does the work.
bool writeBlocks(fitsfile* f, int32_t datatype, const long* first, LONGLONG n, const void* data, int32_t* Status) {
    int bytes = 0, want = 0;
    switch (datatype) {
    case TBYTE: bytes = 1; want = BYTE_IMG; break;
    case TSHORT: bytes = 2; want = SHORT_IMG; break;
    case TINT: bytes = 4; want = LONG_IMG; break;
    case TFLOAT: bytes = 4; want = FLOAT_IMG; break;
    case TDOUBLE: bytes = 8; want = DOUBLE_IMG; break;
    default: return false;
    }
    LONGLONG pos = 0;
    if (!imageBytes(f, want, first, n, bytes, pos)) return false;
    const FITSfile* F = f->Fptr;
    if (F->writemode != READWRITE || imageColumn(F).tscale != 1.0 || imageColumn(F).tzero != 0.0) return false;

    const auto* src = static_cast<const unsigned char*>(data);
    // count elements from element `from` on, their bytes reversed, into out.
    const auto swapped = [&](LONGLONG from, size_t count, unsigned char* out) {
        const unsigned char* in = src + size_t(from) * size_t(bytes);
        switch (bytes) {
        case 1: std::memcpy(out, in, count); break;
        case 2: swapRun<uint16_t>(in, out, count); break;
        case 4: swapRun<uint32_t>(in, out, count); break;
        default:
            for (size_t i = 0; i < count; ++i) {
                uint64_t v;
                std::memcpy(&v, in + 8 * i, 8);
                v = __builtin_bswap64(v);
                std::memcpy(out + 8 * i, &v, 8);
            }
            break;
        }
    };

    // One thread swaps a megabyte, which stays in cache until the write()
    // copies it into the file. With workers, the next two megabytes of a
    // large image are swapped by them while this thread writes the last: the
    // swap then costs the save no time. A block is not cleared (every byte
    // written is set first).
    const size_t total = size_t(n) * size_t(bytes);
    const size_t helpers = total >= (size_t(4) << 20) ? std::min<size_t>(KorThreads::Workers(), 9) - 1 : 0;
    const size_t blockBytes = std::min<size_t>(helpers > 0 ? size_t(2) << 20 : size_t(1) << 20, total);
    const size_t perBlock = blockBytes / size_t(bytes);
    std::unique_ptr<unsigned char[]> blocks(new (std::nothrow) unsigned char[blockBytes * (helpers > 0 ? 2 : 1)]);
    if (!blocks) return false;
    constexpr int kIgnoreEof = 1;  // CFITSIO: a position past the end of the file is fine
    if (ffmbyt(f, pos, kIgnoreEof, Status) > 0) return true;
    EarlyWriteback writeback(F->filename, pos);
    const auto countAt = [&](LONGLONG done) { return size_t(std::min<LONGLONG>(LONGLONG(perBlock), n - done)); };
    // The elements [done, done + count) in `out`, written to the file.
    const auto write = [&](LONGLONG done, size_t count, unsigned char* out) {
        if (ffpbyt(f, LONGLONG(count) * bytes, out, Status) > 0) return false;
        writeback.written(pos + (done + LONGLONG(count)) * bytes);
        return true;
    };
    if (helpers == 0) {
        for (LONGLONG done = 0; done < n;) {
            const size_t count = countAt(done);
            swapped(done, count, blocks.get());
            if (!write(done, count, blocks.get())) return true;
            done += LONGLONG(count);
        }
        return true;
    }
    unsigned char* ready = blocks.get();
    unsigned char* next = blocks.get() + blockBytes;
    // The helpers' pieces of the block from element `from` on, into out.
    const auto swapPieces = [&](size_t piece, LONGLONG from, unsigned char* out) {
        const size_t count = countAt(from), b = count * piece / helpers, e = count * (piece + 1) / helpers;
        swapped(from + LONGLONG(b), e - b, out + b * size_t(bytes));
    };
    KorThreads::RunSideBySide(helpers, [&](size_t k) { swapPieces(k, 0, ready); });
    for (LONGLONG done = 0; done < n;) {
        const size_t count = countAt(done);
        const LONGLONG following = done + LONGLONG(count);
        std::atomic<bool> written{true};
        // This thread writes; the others swap the following block meanwhile.
        KorThreads::RunSideBySide(following < n ? helpers + 1 : 1, [&](size_t k) {
            if (k == 0) written = write(done, count, ready);
            else swapPieces(k - 1, following, next);
        });
        if (!written) return true;
        std::swap(ready, next);
        done = following;
    }
    return true;
}

}  // namespace
}  // namespace korfits

using namespace korfits;

extern "C" {

int32_t FITSGetImgSize(int32_t Fptr, int32_t MaxDim, SAFEARRAY** Naxes, int32_t* Status) {
    return axesCall(Fptr, MaxDim, Naxes, Status,
                    [&](fitsfile* f, long* axes) { return ffgisz(f, MaxDim, axes, Status); });
}

int32_t FITSGetImgParam(int32_t Fptr, int32_t MaxDim, int32_t* Bitpix, int32_t* Naxis, SAFEARRAY** Naxes,
                        int32_t* Status) {
    return axesCall(Fptr, MaxDim, Naxes, Status,
                    [&](fitsfile* f, long* axes) { return ffgipr(f, MaxDim, Bitpix, Naxis, axes, Status); });
}

int32_t FITSCreateImg(int32_t Fptr, int32_t Bitpix, int32_t Naxis, SAFEARRAY** Naxes, int32_t* Status) {
    SAFEARRAY* n = desc(Naxes);
    if (int fault = checkVector(n, 2)) return refuse(Status, fault);
    // CFITSIO reads Naxis lengths from the vector: it must hold them all.
    if (Naxis > 0 && uint32_t(Naxis) > n->rgsabound[0].cElements) return refuse(Status, BAD_DIMEN);
    return lockedCall<1>({n}, Status, [&] {
        return onFile(Fptr, Status, [&](fitsfile* f) {
            auto axes = widen(n, n->rgsabound[0].cElements, 0);
            return ffcrim(f, Bitpix, Naxis, axes.data(), Status);
        });
    });
}

int32_t FITSWritePix(int32_t Fptr, int32_t Datatype, SAFEARRAY** FirstPix, int32_t NElements, SAFEARRAY** Pixels,
                     int32_t* Status) {
    return pixelCall(Fptr, Datatype, FirstPix, NElements, Pixels, Status, [&](fitsfile* f, long* first, void* data) {
        if (writeBlocks(f, Datatype, first, LONGLONG(NElements), data, Status)) return *Status;
        return ffppx(f, Datatype, first, LONGLONG(NElements), data, Status);
    });
}

int32_t FITSReadPix(int32_t Fptr, int32_t Datatype, SAFEARRAY** FirstPix, int32_t NElements, void* NulVal,
                    SAFEARRAY** Pixels, int32_t* AnyNul, int32_t* Status) {
    return pixelCall(Fptr, Datatype, FirstPix, NElements, Pixels, Status, [&](fitsfile* f, long* first, void* data) {
        if (readBlocks(f, Datatype, first, LONGLONG(NElements), NulVal, data, AnyNul, Status)) return *Status;
        return ffgpxv(f, Datatype, first, LONGLONG(NElements), NulVal, data, AnyNul, Status);
    });
}

}  // extern "C"
