// FITS data blocks: big-endian values at a byte offset of a file into a float
// plane, a 16-bit plane written back big-endian, raw bytes appended to a file,
// a file's size and the two byte-order swaps.
#include <sys/stat.h>

#include <climits>
#include <memory>
#include <new>
#include <string>

#include "filereaders.h"
#include "frame.h"

using namespace kfp;

namespace {

// A null path becomes an empty name, which open refuses, so the export reports fsFileError instead
// of dereferencing null.
std::string pathText(const char* p) { return p ? std::string(p) : std::string(); }

// Reads sizeof(U) bytes with the most significant first: bytes 0x12 0x34 read as uint16_t give
// 0x1234.
template <typename U>
U bigEndian(const unsigned char* p) {
    U v = 0;
    for (size_t k = 0; k < sizeof(U); ++k) v = U((v << 8) | p[k]);
    return v;
}

// The whole block is read into a scratch buffer first, so a short file leaves
// the plane as it was. Convert(bytes of one value) gives the element.
template <size_t Size, typename Convert>
int32_t readBlock(const char* path, int32_t offset, SAFEARRAY** img, int32_t count, Convert convert) {
    // The frame accepts Img only as a two-dimensional array of 4-byte elements holding exactly
    // Count elements; a negative Count fails as fsWrongElementCount before the file is opened.
    return frame<1>(
        {{{img, 2, 4}}}, [count](const auto& sa) { return count >= 0 && elements(sa[0]) == size_t(count); },
        [&](const auto& sa) {
            size_t bytes = size_t(count) * Size;
            // With Count 0 one byte is still allocated; the zero-length read then succeeds and the
            // plane is left untouched.
            std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
            if (!buf) return int32_t(fsNoMemory);
            files::Fd f = files::openForReading(pathText(path));
            // readExactlyAt also fails for a negative Offset or a file shorter than Offset plus
            // the block, so each of these returns before the plane is written.
            if (!f.ok() || !files::readExactlyAt(f.get(), offset, buf.get(), bytes)) return int32_t(fsFileError);
            float* out = data<float>(sa[0]);
            const unsigned char* in = buf.get();
            // Each element reads only its own Size bytes and writes only its own slot, so the
            // split over threads gives the serial result.
            parallelFor(size_t(count), kParallelGrain, [&](size_t b, size_t e) {
                for (size_t i = b; i < e; ++i) out[i] = convert(in + i * Size);
            });
            return int32_t(fsOK);
        },
        fsFileError);
}

template <typename I>
float scaled(I v, float bzero, float bscale) {
    // The product is taken in double and rounded to float once: a 16-bit -32768 with Bzero 32768
    // and Bscale 1 gives exactly 0.
    return float(double(v) * double(bscale) + double(bzero));
}

}  // namespace

KOR32FP_API int32_t fpGetFITS8(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero,
                               float Bscale) {
    // An 8-bit value stays unsigned, 0 to 255, before scaling.
    return readBlock<1>(Path, Offset, Img, Count, [=](const unsigned char* p) { return scaled(p[0], Bzero, Bscale); });
}

KOR32FP_API int32_t fpGetFITS16(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero,
                                float Bscale) {
    return readBlock<2>(Path, Offset, Img, Count, [=](const unsigned char* p) {
        // The big-endian word is reread as signed two's complement, so bytes 0xFF 0xFE give -2.
        return scaled(int16_t(bigEndian<uint16_t>(p)), Bzero, Bscale);
    });
}

KOR32FP_API int32_t fpGetFITS32(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero,
                                float Bscale) {
    return readBlock<4>(Path, Offset, Img, Count, [=](const unsigned char* p) {
        return scaled(int32_t(bigEndian<uint32_t>(p)), Bzero, Bscale);
    });
}

KOR32FP_API int32_t fpGetFITS32fp(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float, float) {
    // Stored as they are: the scaling arguments are not used.
    return readBlock<4>(Path, Offset, Img, Count, [](const unsigned char* p) {
        // After the byte swap the bits are copied unchanged into a float, so no conversion of the
        // value takes place.
        uint32_t u = bigEndian<uint32_t>(p);
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    });
}

KOR32FP_API int32_t fpGetFITS64fp(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero,
                                  float Bscale) {
    return readBlock<8>(Path, Offset, Img, Count, [=](const unsigned char* p) {
        uint64_t u = bigEndian<uint64_t>(p);
        double v;
        std::memcpy(&v, &u, 8);
        return float(double(Bzero) + double(Bscale) * v);
    });
}

KOR32FP_API int32_t saPutFITS16(const char* Path, SAFEARRAY** Img, int32_t Offset) {
    // Img must be a two-dimensional array of 2-byte elements; any element count is accepted.
    return frame<1>(
        {{{Img, 2, 2}}}, NoCountTest{},
        [&](const auto& sa) {
            size_t n = elements(sa[0]);
            std::unique_ptr<unsigned char[]> buf(new (std::nothrow) unsigned char[n ? 2 * n : 1]);
            if (!buf) return int32_t(fsNoMemory);
            files::Fd f = files::openExistingForWriting(pathText(Path));
            // A negative Offset is refused here because writeAll would treat it as a write at the
            // current position.
            if (!f.ok() || Offset < 0) return int32_t(fsFileError);
            const int16_t* in = data<int16_t>(sa[0]);
            for (size_t i = 0; i < n; ++i) {
                uint16_t u = uint16_t(in[i]);
                // The high byte goes first: -2 (0xFFFE) is written as 0xFF then 0xFE.
                buf[2 * i] = uint8_t(u >> 8);
                buf[2 * i + 1] = uint8_t(u);
            }
            if (!files::writeAll(f.get(), Offset, buf.get(), 2 * n)) return int32_t(fsFileError);
            return int32_t(fsOK);
        },
        fsFileError);
}

KOR32FP_API int32_t saTailFITS(const char* Path, SAFEARRAY** Data, int16_t Count) {
    // Data must be one-dimensional with 1-byte elements and exactly Count of them, so a negative
    // Count fails before the file is opened.
    return frame<1>(
        {{{Data, 1, 1}}}, [Count](const auto& sa) { return Count >= 0 && elements(sa[0]) == size_t(Count); },
        [&](const auto& sa) {
            files::Fd f = files::openExistingForWriting(pathText(Path), true);
            // The offset -1 makes writeAll use write, which on a descriptor opened to append lands
            // at the file's end.
            if (!f.ok() || !files::writeAll(f.get(), -1, sa[0]->pvData, size_t(Count))) return int32_t(fsFileError);
            return int32_t(fsOK);
        },
        fsFileError);
}

KOR32FP_API int32_t FileSize(const char* Path) {
    struct stat st;
    // A null Path or a path that stat cannot resolve both give -1.
    if (!Path || ::stat(Path, &st) != 0) return -1;
    // A size the 32-bit result cannot hold is no size at all.
    if (st.st_size < 0 || st.st_size > INT32_MAX) return -1;
    return int32_t(st.st_size);
}

// Reverses all four bytes: 0x11223344 becomes 0x44332211.
KOR32FP_API int32_t BigEnd2LittleEndL(int32_t V) { return int32_t(__builtin_bswap32(uint32_t(V))); }

// Swaps the two bytes: 0x1234 becomes 0x3412.
KOR32FP_API int16_t BigEnd2LittleEndW(int16_t V) { return int16_t(__builtin_bswap16(uint16_t(V))); }
