// pow(x, e) in vector lanes: for the usual exponents from tables and short
// polynomials, for any other as exp(e * log(x)). The lane result is within
// about 1e-14 (relative) of the library's pow. Each lane checks whether any
// value that close would round to another float; where it might, and for
// NaN, -0, zero (unless e > 0), overflow or underflow, that element is
// computed with std::pow, so the floats written are the same as the plain
// loop's.
#include "gammacurve.h"

#pragma GCC diagnostic ignored "-Wpsabi"  // the vector helpers are inlined

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// All ones in the lanes where every value within the error bound of v (of
// which scaled, range * power, is the part the power brings) rounds to the
// float v rounds to; never where v is a NaN.
inline J4 provenLanes(D4 v, D4 scaled) {
    const I4 absMask = I4{} + 0x7fffffffffffffffLL;
    const D4 av = fromBits(bitsOf(v) & absMask), ay = fromBits(bitsOf(scaled) & absMask);
    const D4 bound = ay * 0x1p-36 + av * 0x1p-50 + 0x1p-1000;
    const F4 lo = __builtin_convertvector(v - bound, F4), hi = __builtin_convertvector(v + bound, F4);
    J4 loBits, hiBits;
    std::memcpy(&loBits, &lo, sizeof lo);
    std::memcpy(&hiBits, &hi, sizeof hi);
    return (loBits == hiBits) & __builtin_convertvector(v == v, J4);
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
    const I4 shiftBits = bitsOf(shifter);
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
        const I4 isZero = (bitsOf(x) == 0) & zeroIsZero;
        y = select(isZero, zero, y);
        const D4 v = dblack + drange * y;
        const F4 res = __builtin_convertvector(v, F4);
        // A zero whose power is zero takes the reference's own steps.
        const I4 ok = (__builtin_convertvector(provenLanes(v, drange * y), I4) & normal) | isZero;
        bad[i / kLanes] = uint8_t((ok[0] & ok[1] & ok[2] & ok[3]) == 0);
        std::memcpy(out + i, &res, sizeof res);
    }
}

// x^e for a positive normal float x = 2^E * m, m = 1 + f in [1, 2), as
// 2^(E e) * c^e * (m / c)^e, c the middle of m's 1/1024 of the octave:
// the first two from tables made with pow, the last from short
// polynomials, |m / c - 1| <= 2^-11. Each factor is within about 2^-50 of
// its value, far inside the bound each lane checks, for |e| <= 16.
constexpr int kMantBits = 10;
constexpr double kMaxTableExponent = 16;

struct Tables {
    double exponent = std::numeric_limits<double>::quiet_NaN();
    // By the float's top nine bits (sign and exponent field): 2^(E e),
    // NaN where no positive normal float or no normal power comes.
    double octave[512];
    // By the next kMantBits bits: 1 / c and c^e.
    double inv[1 << kMantBits], power[1 << kMantBits];

    void make(double e) {
        exponent = e;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (int b = 0; b < 512; ++b) {
            octave[b] = nan;
            if (b < 1 || b > 254) continue;
            // E e split so that its rounding does not reach the power.
            const double E = double(b - 127);
            const double hi = E * e, lo = std::fma(E, e, -hi);
            const double v = std::exp2(hi) * (1.0 + lo * 0.6931471805599453);
            if (v >= 0x1p-1000 && v <= 0x1p1000) octave[b] = v;
        }
        for (int i = 0; i < (1 << kMantBits); ++i) {
            const double c = 1.0 + (double(i) + 0.5) / double(1 << kMantBits);
            inv[i] = 1.0 / c;
            power[i] = std::pow(c, e);
        }
    }
};

// Elements [0, n) (n a multiple of kLanes) in place, each lane whose
// float is proven to round like the reference; okLanes[q] marks group q's
// lanes so (all ones), the others keep their input. True when every lane
// was written.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), optimize("fp-contract=fast")))
#endif
bool tableBlock(const Tables& T, float* p, J4* okLanes, size_t n, double black, double range, double exponent) {
    const D4 one = splat(1.0), zero = splat(0.0);
    const D4 dblack = splat(black), drange = splat(range), dex = splat(exponent);
    const I4 zeroIsZero = I4{} - int64_t(exponent > 0);
    J4 all = J4{} - 1;
    for (size_t i = 0; i < n; i += kLanes) {
        F4 f;
        std::memcpy(&f, p + i, sizeof f);
        J4 u;
        std::memcpy(&u, &f, sizeof u);
        const uint32_t u0 = uint32_t(u[0]), u1 = uint32_t(u[1]), u2 = uint32_t(u[2]), u3 = uint32_t(u[3]);
        constexpr uint32_t kMask = (1u << kMantBits) - 1, kShift = 23 - kMantBits;
        const uint32_t k0 = (u0 >> kShift) & kMask, k1 = (u1 >> kShift) & kMask, k2 = (u2 >> kShift) & kMask,
                       k3 = (u3 >> kShift) & kMask;
        // Built whole from the loads: lane by lane through memory would
        // stall on each vector read after four narrow writes.
        const D4 oct = {T.octave[u0 >> 23], T.octave[u1 >> 23], T.octave[u2 >> 23], T.octave[u3 >> 23]};
        const D4 inv = {T.inv[k0], T.inv[k1], T.inv[k2], T.inv[k3]};
        const D4 pw = {T.power[k0], T.power[k1], T.power[k2], T.power[k3]};
        const I4 mant = __builtin_convertvector(u & 0x7fffff, I4);
        const D4 m = fromBits(mant << 29 | 0x3ff0000000000000LL);
        const D4 r = m * inv - one;
        // log(1 + r), then exp(e log(1 + r)).
        const D4 lg = r * (1.0 + r * (-0.5 + r * (1.0 / 3 + r * (-0.25 + r * 0.2))));
        const D4 t = dex * lg;
        const D4 ex = horner(t, {1.0 / 720, 1.0 / 120, 1.0 / 24, 1.0 / 6, 0.5, 1.0, 1.0});
        D4 y = oct * pw * ex;
        const J4 isZero = (u == 0) & __builtin_convertvector(zeroIsZero, J4);
        y = select(__builtin_convertvector(isZero, I4), zero, y);
        const D4 v = dblack + drange * y;
        const F4 res = __builtin_convertvector(v, F4);
        J4 resBits;
        std::memcpy(&resBits, &res, sizeof res);
        const J4 ok = provenLanes(v, drange * y) | isZero;
        const J4 outBits = (ok & resBits) | (~ok & u);
        std::memcpy(p + i, &outBits, sizeof outBits);
        okLanes[i / kLanes] = ok;
        all &= ok;
    }
    return (all[0] & all[1] & all[2] & all[3]) != 0;
}

}  // namespace

void Apply(float* p, size_t n, double black, double range, double exponent) {
    alignas(32) float out[kBlock];
    uint8_t bad[kBlock / kLanes];
    J4 okLanes[kBlock / kLanes];
    thread_local Tables tables;
    const bool tabled = std::fabs(exponent) <= kMaxTableExponent;
    if (tabled && std::memcmp(&tables.exponent, &exponent, sizeof exponent) != 0) tables.make(exponent);
    size_t i = 0;
    while (n - i >= kLanes) {
        const size_t len = std::min(kBlock, (n - i) / kLanes * kLanes);
        if (tabled) {
            if (!tableBlock(tables, p + i, okLanes, len, black, range, exponent))
                for (size_t q = 0; q < len / kLanes; ++q)
                    for (size_t j = 0; j < kLanes; ++j) {
                        float& at = p[i + kLanes * q + j];
                        if (!okLanes[q][j]) at = float(reference(double(at), black, range, exponent));
                    }
            i += len;
            continue;
        }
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
