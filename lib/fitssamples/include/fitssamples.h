// FITS samples read straight from their file: whole reads at an offset, and
// big-endian 16-bit integers or 32-bit floats as floats, with BSCALE and
// BZERO applied as CFITSIO applies them. The FITS library's large reads and
// the stacking store's reads of a frame's own file go through these, so a
// plane read either way is the same bit for bit.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/types.h>
#include <unistd.h>

namespace FitsSamples {

// n bytes of fd from byte at on into to; false at an error or the file's end.
[[maybe_unused]] static bool ReadAt(int fd, void* to, size_t n, int64_t at) {
    auto* p = static_cast<unsigned char*>(to);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, off_t(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
        at += got;
    }
    return true;
}

// count raw big-endian samples of 2 or 4 bytes at in as floats at o, as
// CFITSIO converts them: sixteen at a time in the widest instructions the
// processor has, each lane with one sample's operations (the product and
// the sum rounded apart), the tail one by one.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx512f", "avx2", "default"), optimize("fp-contract=off")))
#endif
[[maybe_unused]] static void BigEndianRun(const unsigned char* in, float* o, size_t count, int bytes, bool scaled,
                                          double scale, double zero) {
    typedef uint16_t U16 __attribute__((vector_size(32)));
    typedef int16_t S16 __attribute__((vector_size(32)));
    typedef uint32_t W16 __attribute__((vector_size(64)));
    typedef int32_t I16 __attribute__((vector_size(64)));
    typedef float F16 __attribute__((vector_size(64)));
    typedef int32_t I8 __attribute__((vector_size(32)));
    typedef double D8 __attribute__((vector_size(64)));
    typedef float F8 __attribute__((vector_size(32)));
    size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        F16 f;
        I16 whole{};
        if (bytes == 2) {
            U16 u;
            std::memcpy(&u, in + 2 * k, sizeof u);
            u = (u << 8) | (u >> 8);
            whole = __builtin_convertvector((S16)u, I16);
            f = __builtin_convertvector(whole, F16);
        } else {
            W16 u;
            std::memcpy(&u, in + 4 * k, sizeof u);
            u = (u << 24) | ((u & 0xff00u) << 8) | ((u >> 8) & 0xff00u) | (u >> 24);
            std::memcpy(&f, &u, sizeof f);
        }
        if (!scaled) {
            std::memcpy(o + k, &f, sizeof f);
            continue;
        }
        for (int half = 0; half < 2; ++half) {
            D8 d;
            if (bytes == 2) {
                I8 part;
                std::memcpy(&part, reinterpret_cast<const char*>(&whole) + 32 * half, sizeof part);
                d = __builtin_convertvector(part, D8);
            } else {
                F8 part;
                std::memcpy(&part, reinterpret_cast<const char*>(&f) + 32 * half, sizeof part);
                d = __builtin_convertvector(part, D8);
            }
            const D8 product = d * scale;
            const F8 r = __builtin_convertvector(product + zero, F8);
            std::memcpy(o + k + 8 * size_t(half), &r, sizeof r);
        }
    }
    in += size_t(bytes) * k;
    o += k;
    count -= k;
    if (bytes == 2) {
        for (size_t i = 0; i < count; ++i) {
            const int16_t v = int16_t(uint16_t(in[2 * i] << 8 | in[2 * i + 1]));
            o[i] = scaled ? float(v * scale + zero) : float(v);
        }
    } else {
        for (size_t i = 0; i < count; ++i) {
            uint32_t u;
            std::memcpy(&u, in + 4 * i, 4);
            u = __builtin_bswap32(u);
            float v;
            std::memcpy(&v, &u, 4);
            o[i] = scaled ? float(v * scale + zero) : v;
        }
    }
}

}  // namespace FitsSamples
