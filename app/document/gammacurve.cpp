// pow(x, e) as exp(e * log(x)) in vector lanes. The lane result is within
// about 1e-14 (relative) of the library's pow. Each lane checks whether any
// value that close would round to another float; where it might, and for
// NaN, zero (unless e > 0), overflow or underflow, that element is computed
// with std::pow, so the floats written are the same as the plain loop's.
#include "gammacurve.h"

#pragma GCC diagnostic ignored "-Wpsabi"  // the vector helpers are inlined

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace GammaCurve {

namespace {

typedef double D4 __attribute__((vector_size(32)));
typedef int64_t I4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t J4 __attribute__((vector_size(16)));
constexpr size_t kLanes = 4;

inline D4 splat(double v) { return D4{} + v; }
inline I4 bitsOf(D4 v) {
    I4 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}
inline D4 fromBits(I4 v) {
    D4 r;
    std::memcpy(&r, &v, sizeof r);
    return r;
}
// Bitwise choice: a vector ?: on doubles is not always kept as a blend.
inline D4 select(I4 mask, D4 a, D4 b) { return fromBits((mask & bitsOf(a)) | (~mask & bitsOf(b))); }

// The polynomial with these coefficients, highest power first.
template <size_t N>
inline D4 horner(D4 x, const double (&c)[N]) {
    D4 v = splat(c[0]);
#pragma GCC unroll 16
    for (size_t i = 1; i < N; ++i) v = v * x + c[i];
    return v;
}

double reference(double x, double black, double range, double exponent) {
    return black + range * std::pow(x, exponent);
}

constexpr size_t kBlock = 256;

// Fused multiply-adds are allowed here: their rounding stays far inside the
// bound each lane checks.
// Elements [0, n) (n a multiple of kLanes) into out; bad[q] is set for each
// group of kLanes with a lane not proven to round like the reference.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
#endif
void block(const float* in, float* out, uint8_t* bad, size_t n, double black, double range, double exponent) {
    const D4 ln2hi = splat(6.93147180369123816490e-01), ln2lo = splat(1.90821492927058770002e-10);
    const D4 log2e = splat(1.4426950408889634), shifter = splat(0x1.8p52);
    const D4 sqrt2 = splat(1.4142135623730951), one = splat(1.0), zero = splat(0.0);
    const D4 dblack = splat(black), drange = splat(range), dex = splat(exponent);
    const I4 shiftBits = bitsOf(shifter), absMask = I4{} + 0x7fffffffffffffffLL;
    const I4 zeroIsZero = I4{} - int64_t(exponent > 0);
    // Two passes, each with a short body, so the processor overlaps many
    // groups: one long chain per group would leave it waiting on latency.
    alignas(32) double tBuf[kBlock];
    for (size_t i = 0; i < n; i += kLanes) {
        F4 f;
        std::memcpy(&f, in + i, sizeof f);
        const D4 x = __builtin_convertvector(f, D4);
        // x = 2^k * m with m in [sqrt(1/2), sqrt(2)).
        const I4 xb = bitsOf(x);
        D4 m = fromBits((xb & 0x000fffffffffffffLL) | 0x3ff0000000000000LL);
        D4 k = fromBits(0x4330000000000000LL | ((xb >> 52) & 0x7ff)) - splat(0x1p52 + 1023.0);
        const I4 big = m > sqrt2;
        m = select(big, m * 0.5, m);
        k = select(big, k + 1.0, k);
        // log(m) = 2 atanh(s), |s| < 0.172: ten terms reach 1e-16.
        const D4 s = (m - one) / (m + one), z = s * s;
        const D4 q = horner(z, {1.0 / 19, 1.0 / 17, 1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9, 1.0 / 7, 1.0 / 5, 1.0 / 3, 1.0});
        const D4 lnm = 2.0 * s * q;
        const D4 t = dex * (k * ln2hi + (k * ln2lo + lnm));
        std::memcpy(tBuf + i, &t, sizeof t);
    }
    for (size_t i = 0; i < n; i += kLanes) {
        F4 f;
        std::memcpy(&f, in + i, sizeof f);
        const D4 x = __builtin_convertvector(f, D4);
        D4 t;
        std::memcpy(&t, tBuf + i, sizeof t);
        // exp(t) = 2^j * exp(r), |r| <= ln2 / 2: degree 13 reaches 1e-17.
        const D4 jShifted = t * log2e + shifter;
        const D4 j = jShifted - shifter;
        const D4 r = (t - j * ln2hi) - j * ln2lo;
        const D4 e = horner(r, {1.0 / 6227020800.0, 1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0,
                                1.0 / 362880.0, 1.0 / 40320.0, 1.0 / 5040.0, 1.0 / 720.0, 1.0 / 120.0, 1.0 / 24.0,
                                1.0 / 6.0, 0.5, 1.0, 1.0});
        const I4 jInt = bitsOf(jShifted) - shiftBits;
        D4 y = e * fromBits((jInt + 1023) << 52);
        // Normal positive x and a t whose power stays a normal double.
        const I4 normal = (x >= 0x1p-1022) & (x <= 0x1p1023) & (t > -700.0) & (t < 700.0);
        const I4 isZero = (x == zero) & zeroIsZero;
        y = select(isZero, zero, y);
        const D4 v = dblack + drange * y;
        // Every value within the error bound rounds to the same float.
        const D4 av = fromBits(bitsOf(v) & absMask), ay = fromBits(bitsOf(drange * y) & absMask);
        const D4 bound = ay * 0x1p-36 + av * 0x1p-50 + 0x1p-1000;
        const F4 lo = __builtin_convertvector(v - bound, F4), hi = __builtin_convertvector(v + bound, F4);
        const F4 res = __builtin_convertvector(v, F4);
        J4 loBits, hiBits;
        std::memcpy(&loBits, &lo, sizeof lo);
        std::memcpy(&hiBits, &hi, sizeof hi);
        // A zero whose power is zero takes the reference's own steps.
        const I4 ok = (__builtin_convertvector(loBits == hiBits, I4) & (v == v) & normal) | isZero;
        bad[i / kLanes] = uint8_t((ok[0] & ok[1] & ok[2] & ok[3]) == 0);
        std::memcpy(out + i, &res, sizeof res);
    }
}

}  // namespace

void Apply(float* p, size_t n, double black, double range, double exponent) {
    alignas(32) float out[kBlock];
    uint8_t bad[kBlock / kLanes];
    size_t i = 0;
    while (n - i >= kLanes) {
        const size_t len = std::min(kBlock, (n - i) / kLanes * kLanes);
        block(p + i, out, bad, len, black, range, exponent);
        for (size_t q = 0; q < len / kLanes; ++q) {
            float* at = p + i + kLanes * q;
            if (bad[q])
                for (size_t j = 0; j < kLanes; ++j) at[j] = float(reference(double(at[j]), black, range, exponent));
            else
                std::memcpy(at, out + kLanes * q, kLanes * sizeof(float));
        }
        i += len;
    }
    for (; i < n; ++i) p[i] = float(reference(double(p[i]), black, range, exponent));
}

}  // namespace GammaCurve
