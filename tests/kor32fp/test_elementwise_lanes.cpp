// The element-wise exports work many lanes at a time; every result must carry
// the bits of the one-element formula in double, over random planes laced
// with NaN (with payloads), signed zeros, infinities, subnormals and the
// integer limits, on sizes that leave short tails and on planes split over
// threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "fptest.h"

using fptest::bits;

namespace {

// Reinterprets a 32-bit pattern as a float by copying its bytes, so exact NaN payloads and
// subnormals can be written as integers.
float fromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The edge inputs are quiet NaNs of both signs, a NaN with a payload, a signalling one,
// infinities, both zeros, subnormals and the float limits. They also include values at and just
// under ±2^31, near ±2^63 and at 2^32, and fractions near the 16-bit and byte limits, so
// truncation and wrap-around in the conversions are exercised.
const float kSpecials[] = {
    std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(), fromBits(0x7fc12345u),
    fromBits(0xff800001u) /* signalling */, INFINITY, -INFINITY, 0.0f, -0.0f,
    std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), fromBits(0x007fffffu),
    std::numeric_limits<float>::min(), std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
    2147483648.0f, -2147483648.0f, 2147483520.0f, -2147483520.0f, 9223372036854775808.0f,
    -9223372036854775808.0f, 9.2233715e18f, 4294967296.0f, 65535.5f, -32768.9f, 255.99f, 256.0f, -0.75f, 1.0f};

// Random bit patterns (every exponent), ordinary magnitudes and the specials.
std::vector<float> values(size_t n, uint32_t seed) {
    // A fixed seed makes each plane repeatable, so a failing size can be rerun with the same data.
    std::mt19937 rng(seed);
    std::vector<float> v(n);
    for (auto& x : v) {
        // One element in eight is a special and two in eight are raw 32-bit patterns, which can
        // hold any exponent including NaNs. The other five in eight are uniform in ±70000.
        const uint32_t kind = rng() % 8;
        if (kind == 0) x = kSpecials[rng() % std::size(kSpecials)];
        else if (kind <= 2) x = fromBits(rng());
        else x = std::uniform_real_distribution<float>(-70000.0f, 70000.0f)(rng);
    }
    return v;
}

template <typename T>
VBArray<T> planeOf(int w, int h, const std::vector<T>& v) {
    // Copying a.size() elements means v must hold at least w*h values; they land in the plane's
    // memory order.
    VBArray<T> a(0, w - 1, 0, h - 1);
    std::copy(v.begin(), v.begin() + a.size(), a.data());
    return a;
}

int64_t truncate64(double v) {
    // NaN and magnitudes of 2^63 or more map to 0, since casting them to int64_t is undefined.
    // Everything else truncates toward zero: -0.75 gives 0 and 65535.5 gives 65535.
    if (!(std::fabs(v) < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(v);
}

template <typename T>
uint32_t rawBits(T v) {
    // Floats compare by bit pattern, so -0 differs from +0 and NaN payloads count. Integers are
    // zero-extended through their unsigned type, so an int16_t of -1 compares as 0xFFFF.
    if constexpr (std::is_same_v<T, float>) return bits(v);
    else return uint32_t(std::make_unsigned_t<T>(v));
}

// Index of the first element whose bits differ, or -1.
template <typename T>
long firstDifference(const VBArray<T>& got, const std::vector<T>& want) {
    // Stops at the first mismatch; the length of want sets how many elements are checked.
    for (size_t i = 0; i < want.size(); ++i)
        if (rawBits(got.data()[i]) != rawBits(want[i])) return long(i);
    return -1;
}

float stretchOne(float v, float lo, float hi, float outLo, float outHi) {
    // Both spans are rounded to float before use, and each later step works in double and rounds
    // once to float.
    const float r = float(double(hi) - double(lo)), s = float(double(outHi) - double(outLo));
    float t = float((double(v) - double(lo)) / double(r));
    // The negated test also catches NaN, so NaN inputs and 0/0 clamp to 0. With Lo = Hi = 5, an
    // input of 5 gives 0/0 and output 1. Any input above 5 gives +inf, clamped to 1, and output 2.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    // With outLo = -0 and outHi = -7.5, s is -7.5. So t = 0 yields -0 + -0 = -0 and t = 1 yields
    // -7.5, and the sign of zero survives.
    return float(double(outLo) + double(s) * double(t));
}

struct Size { int w, h; };
// Tails of 1 to 15, a single element, and a plane the library splits over threads.
const Size kSizes[] = {{1, 1}, {3, 1}, {5, 3}, {7, 9}, {31, 17}, {1031, 263}};

using OnePlane = std::function<int32_t(SAFEARRAY**)>;
using Formula1 = std::function<float(float)>;

TEST(ElementwiseLanes, OnePlaneExportsGiveTheScalarBits) {
    // K is added as it stands but negated for the multiply; Lo and Hi bound fpClip.
    const float K = 3.7f, Lo = -2.5f, Hi = 1e6f;
    // Not a constant the compiler could fold: v + -0 quiets a signalling NaN.
    volatile float minusZeroSource = -0.0f;
    // Reading through the volatile gives a runtime -0.0 that both the formula and the export
    // receive.
    const float minusZero = minusZeroSource;
    struct Case { const char* name; OnePlane run; Formula1 f; };
    // Each case pairs an export that rewrites the plane in place with a one-element formula whose
    // float result is the expected bit pattern. fpClip's formula sends NaN to Lo, because !(v >=
    // Lo) is true for it.
    const Case cases[] = {
        {"fpAddConst", [&](SAFEARRAY** a) { return fpAddConst(a, K); }, [&](float v) { return float(double(v) + double(K)); }},
        {"fpAddConst -0", [&](SAFEARRAY** a) { return fpAddConst(a, minusZero); },
         [&](float v) { return float(double(v) + double(minusZero)); }},
        {"fpMultConst", [&](SAFEARRAY** a) { return fpMultConst(a, -K); }, [&](float v) { return float(double(v) * double(-K)); }},
        {"fpMultConst tiny", [](SAFEARRAY** a) { return fpMultConst(a, 1e-30f); }, [](float v) { return float(double(v) * double(1e-30f)); }},
        {"fpClip", [&](SAFEARRAY** a) { return fpClip(a, Lo, Hi); }, [&](float v) { return v > Hi ? Hi : (!(v >= Lo) ? Lo : v); }},
        {"fpAbs", [](SAFEARRAY** a) { return fpAbs(a); }, [](float v) { return std::fabs(v); }},
        {"fpFillSingle", [](SAFEARRAY** a) { return fpFillSingle(a, -0.0f); }, [](float) { return -0.0f; }},
        {"fpStretch", [](SAFEARRAY** a) { return fpStretch(a, -300.5f, 60000.0f, 0.0f, 255.0f); },
         [](float v) { return stretchOne(v, -300.5f, 60000.0f, 0.0f, 255.0f); }},
        {"fpStretch -0 out", [](SAFEARRAY** a) { return fpStretch(a, 1e-3f, 2e-3f, -0.0f, -7.5f); },
         [](float v) { return stretchOne(v, 1e-3f, 2e-3f, -0.0f, -7.5f); }},
        {"fpStretch Lo = Hi", [](SAFEARRAY** a) { return fpStretch(a, 5.0f, 5.0f, 1.0f, 2.0f); },
         [](float v) { return stretchOne(v, 5.0f, 5.0f, 1.0f, 2.0f); }},
    };
    for (const auto& s : kSizes) {
        // The seed depends only on the size, so every case on one size sees the same inputs.
        const auto v = values(size_t(s.w) * size_t(s.h), uint32_t(s.w * 7919 + s.h));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << s.w << " x " << s.h);
            // A fresh plane is built per case, because each export overwrites its input.
            auto a = planeOf(s.w, s.h, v);
            std::vector<float> want(v.size());
            for (size_t i = 0; i < v.size(); ++i) want[i] = c.f(v[i]);
            // ASSERT ends the test on a bad status, before stale data is compared.
            ASSERT_EQ(c.run(a.ppsa()), fsOK);
            const long d = firstDifference(a, want);
            // gtest streams this message only when the expectation fails, so d is a valid index
            // whenever it is used here.
            EXPECT_EQ(d, -1) << std::hex << "in " << bits(v[size_t(d)]) << " got " << bits(a.data()[d]) << " want "
                             << bits(want[size_t(d)]);
        }
    }
}

using TwoPlanes = std::function<int32_t(SAFEARRAY**, SAFEARRAY**)>;
using Formula2 = std::function<float(float, float)>;

TEST(ElementwiseLanes, PlanePairExportsGiveTheScalarBits) {
    struct Case { const char* name; TwoPlanes run; Formula2 f; };
    // The plain exports convert to the std::function type directly. For division, a zero or NaN
    // divisor leaves the dividend as it is.
    const Case cases[] = {
        {"fpAddArrays", fpAddArrays, [](float a, float b) { return float(double(a) + double(b)); }},
        {"fpMultArrays", fpMultArrays, [](float a, float b) { return float(double(a) * double(b)); }},
        {"fpDrkSub", fpDrkSub, [](float a, float b) { return float(double(a) - double(b)); }},
        {"fpDivArrays", fpDivArrays,
         [](float a, float b) { return b == 0 || std::isnan(b) ? a : float(double(a) / double(b)); }},
    };
    for (const auto& s : kSizes) {
        const size_t n = size_t(s.w) * size_t(s.h);
        // Different seed formulas give the two planes independent contents.
        const auto va = values(n, uint32_t(s.w + 11 * s.h)), vb = values(n, uint32_t(s.h + 13 * s.w));
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " " << s.w << " x " << s.h);
            auto a = planeOf(s.w, s.h, va);
            auto b = planeOf(s.w, s.h, vb);
            std::vector<float> want(n);
            bool zero = false;
            for (size_t i = 0; i < n; ++i) {
                want[i] = c.f(va[i], vb[i]);
                // -0 also compares equal to 0, so a negative zero divisor counts here too.
                zero = zero || vb[i] == 0 || std::isnan(vb[i]);
            }
            const bool division = std::string(c.name) == "fpDivArrays";
            const int32_t status = c.run(a.ppsa(), b.ppsa());
            // Only division reports fsDivideByZero, and only when some divisor is zero or NaN; the
            // other exports report fsOK on the same data.
            EXPECT_EQ(status, division && zero ? fsDivideByZero : fsOK);
            // Two NaN operands give a NaN carrying one of their (quieted)
            // payloads; which one is the compiler's choice of operand order,
            // in scalar code as in lanes. (A NaN divisor leaves A as it is.)
            for (size_t i = 0; i < n; ++i)
                if (!division && std::isnan(va[i]) && std::isnan(vb[i])) {
                    // 0x400000 is the quiet bit of a float NaN, so either operand's payload, made
                    // quiet, is accepted.
                    const uint32_t got = bits(a.data()[i]);
                    EXPECT_TRUE(got == (bits(va[i]) | 0x400000u) || got == (bits(vb[i]) | 0x400000u)) << i;
                    // The accepted result is copied into want so the bitwise comparison below
                    // passes over this element.
                    want[i] = a.data()[i];
                }
            const long d = firstDifference(a, want);
            EXPECT_EQ(d, -1) << std::hex << "in " << bits(va[size_t(d)]) << ", " << bits(vb[size_t(d)]) << " got "
                             << bits(a.data()[d]) << " want " << bits(want[size_t(d)]);
            EXPECT_EQ(firstDifference(b, vb), -1);  // the second plane is only read
            // One plane as both arguments.
            auto same = planeOf(s.w, s.h, va);
            // Recomputes the expectation with va as both operands.
            for (size_t i = 0; i < n; ++i) want[i] = c.f(va[i], va[i]);
            // The status is not checked here, since division may report a zero divisor when va
            // holds zeros or NaNs.
            c.run(same.ppsa(), same.ppsa());
            EXPECT_EQ(firstDifference(same, want), -1);
        }
    }
}

TEST(ElementwiseLanes, ConversionsGiveTheScalarBits) {
    for (const auto& s : kSizes) {
        SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
        const size_t n = size_t(s.w) * size_t(s.h);
        const auto v = values(n, uint32_t(s.w * s.h + 5));
        // A generator seeded from n fills the three integer sources.
        std::mt19937 rng{uint32_t(n)};
        std::vector<int32_t> longs(n);
        std::vector<int16_t> ints(n);
        std::vector<uint8_t> bytes(n);
        for (size_t i = 0; i < n; ++i) {
            longs[i] = int32_t(rng());
            // Every fifth element is forced to an extreme: indices 0 and 10 get INT32_MAX, 5 and
            // 15 get INT32_MIN.
            if (i % 5 == 0) longs[i] = i % 2 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
            ints[i] = int16_t(rng());
            bytes[i] = uint8_t(rng());
        }
        const auto src = planeOf(s.w, s.h, v);
        {
            VBArray<int32_t> d(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopySingle2Long(const_cast<VBArray<float>&>(src).ppsa(), d.ppsa()), fsOK);
            std::vector<int32_t> want(n);
            // Wrap-around is modelled by truncating to int64 and keeping the low 32 bits. So
            // 4294967296 truncates to 2^32 and ends as 0, 2147483648 ends as INT32_MIN, and NaN
            // ends as 0.
            for (size_t i = 0; i < n; ++i) want[i] = int32_t(uint64_t(truncate64(v[i])));
            EXPECT_EQ(firstDifference(d, want), -1) << "fpCopySingle2Long";
        }
        {
            VBArray<int16_t> d(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopySingle2Integer(const_cast<VBArray<float>&>(src).ppsa(), d.ppsa()), fsOK);
            std::vector<int16_t> want(n);
            // Keeping the low 16 bits, 65535.5 becomes 65535 and then -1, while -32768.9 becomes
            // -32768.
            for (size_t i = 0; i < n; ++i) want[i] = int16_t(uint64_t(truncate64(v[i])));
            EXPECT_EQ(firstDifference(d, want), -1) << "fpCopySingle2Integer";
        }
        {
            VBArray<uint8_t> d(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopySingle2Byte(const_cast<VBArray<float>&>(src).ppsa(), d.ppsa()), fsOK);
            std::vector<uint8_t> want(n);
            // Keeping the low 8 bits, 255.99 gives 255 and 256 gives 0.
            for (size_t i = 0; i < n; ++i) want[i] = uint8_t(uint64_t(truncate64(v[i])));
            EXPECT_EQ(firstDifference(d, want), -1) << "fpCopySingle2Byte";
        }
        {
            auto l = planeOf(s.w, s.h, longs);
            VBArray<float> d(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopyLong2Single(l.ppsa(), d.ppsa()), fsOK);
            std::vector<float> want(n);
            // float(INT32_MAX) rounds up to 2^31, so rounding in the integer-to-float path is
            // covered.
            for (size_t i = 0; i < n; ++i) want[i] = float(longs[i]);
            EXPECT_EQ(firstDifference(d, want), -1) << "fpCopyLong2Single";
            VBArray<float> c(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopy(const_cast<VBArray<float>&>(src).ppsa(), c.ppsa()), fsOK);
            // fpCopy must keep every bit, NaN payloads and the signalling pattern included.
            EXPECT_EQ(firstDifference(c, v), -1) << "fpCopy";
        }
        {
            auto i16 = planeOf(s.w, s.h, ints);
            VBArray<float> d(0, s.w - 1, 0, s.h - 1);
            ASSERT_EQ(fpCopyInteger2Single(i16.ppsa(), d.ppsa()), fsOK);
            std::vector<float> want(n);
            for (size_t i = 0; i < n; ++i) want[i] = float(ints[i]);
            EXPECT_EQ(firstDifference(d, want), -1) << "fpCopyInteger2Single";
        }
        {
            auto b = planeOf(s.w, s.h, bytes);
            auto a = planeOf(s.w, s.h, v);
            ASSERT_EQ(fpAddByteArrayToSingleArray(a.ppsa(), b.ppsa()), fsOK);
            std::vector<float> want(n);
            // Each byte is added as its unsigned value, 0 to 255.
            for (size_t i = 0; i < n; ++i) want[i] = float(double(v[i]) + double(bytes[i]));
            EXPECT_EQ(firstDifference(a, want), -1) << "fpAddByteArrayToSingleArray";
            // The copy overwrites the sum just checked, so nothing of a's earlier content may show
            // through.
            ASSERT_EQ(fpCopyByteArrayToSingleArray(a.ppsa(), b.ppsa()), fsOK);
            for (size_t i = 0; i < n; ++i) want[i] = float(bytes[i]);
            EXPECT_EQ(firstDifference(a, want), -1) << "fpCopyByteArrayToSingleArray";
        }
    }
}

// The colour model's inverse, one pixel at a time; without a sector the
// channels keep what they held.
void channelsOne(float lum, float s, float h0, float& red, float& grn, float& blu) {
    // NaN and negative luminance give 0.
    const float v = lum > 0 ? lum : 0.0f;
    // 360 wraps to 0, but 360.01 does not. It gives h just over 6, sector 6, and no channel is
    // written.
    if (h0 == 360.0f) h0 = 0.0f;
    const float h = float(double(h0) / 60.0);
    // truncate64 truncates toward zero, so -59.99 gives h ≈ -0.9998, sector 0 with a negative f.
    // -60 gives sector -1 and the default branch, and a NaN hue gives sector 0.
    const int64_t k = truncate64(h);
    const float f = float(double(h) - double(k));
    const float p = float(double(v) * (1.0 - double(s)));
    const float q = float(double(v) * (1.0 - double(s) * double(f)));
    const float t = float(double(v) * (1.0 - double(s) * (1.0 - double(f))));
    // Grey is tested before the sector, so a zero or NaN saturation sets all three channels to v
    // even for hues outside 0 to 360.
    const bool grey = s == 0 || std::isnan(s);
    if (grey) {
        red = grn = blu = v;
        return;
    }
    // Hue 120 gives h = 2, k = 2 and f = 0, so t = v(1 - s) equals p and the pixel becomes (p, v,
    // p).
    switch (k) {
        case 0: red = v, grn = t, blu = p; break;
        case 1: red = q, grn = v, blu = p; break;
        case 2: red = p, grn = v, blu = t; break;
        case 3: red = p, grn = q, blu = v; break;
        case 4: red = t, grn = p, blu = v; break;
        case 5: red = v, grn = p, blu = q; break;
        // Sectors outside 0 to 5 leave red, green and blue as passed in.
        default: break;
    }
}

TEST(ElementwiseLanes, LumSatHueToChannelsGivesTheScalarBits) {
    for (const auto& sz : kSizes) {
        const size_t n = size_t(sz.w) * size_t(sz.h);
        std::mt19937 rng{uint32_t(n)};
        auto lum = values(n, uint32_t(n + 1)), sat = values(n, uint32_t(n + 2)), hue = values(n, uint32_t(n + 3));
        // Ordinary saturations and hues, sector edges and just past the ends.
        const float edges[] = {-60.0f, -59.99f, -0.0f, 0.0f, 59.99f, 60.0f, 120.0f, 300.0f, 359.99f, 360.0f, 360.01f, 420.0f};
        for (size_t i = 0; i < n; ++i) {
            // Half the saturations become ordinary values in [0, 1); the rest keep the specials
            // and wide random values.
            if (rng() % 2) sat[i] = std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
            // A quarter of the hues are edges and a quarter are uniform in -70 to 430. The rest
            // keep the wide random values.
            const uint32_t kind = rng() % 4;
            if (kind == 0) hue[i] = edges[rng() % std::size(edges)];
            else if (kind == 1) hue[i] = std::uniform_real_distribution<float>(-70.0f, 430.0f)(rng);
        }
        // The output planes start from their own random contents, so a pixel with no sector must
        // keep them.
        const auto old = values(n, uint32_t(n + 4));
        auto L = planeOf(sz.w, sz.h, lum), S = planeOf(sz.w, sz.h, sat), H = planeOf(sz.w, sz.h, hue);
        auto R = planeOf(sz.w, sz.h, old), G = planeOf(sz.w, sz.h, old), B = planeOf(sz.w, sz.h, old);
        ASSERT_EQ(fpColor_ConvertLumSatHue_to_RGBImages(L.ppsa(), S.ppsa(), H.ppsa(), R.ppsa(), G.ppsa(), B.ppsa()),
                  fsOK);
        // The expectation starts from the same old values, and channelsOne changes only what it
        // writes.
        std::vector<float> r = old, g = old, b = old;
        for (size_t i = 0; i < n; ++i) channelsOne(lum[i], sat[i], hue[i], r[i], g[i], b[i]);
        SCOPED_TRACE(testing::Message() << sz.w << " x " << sz.h);
        EXPECT_EQ(firstDifference(R, r), -1);
        EXPECT_EQ(firstDifference(G, g), -1);
        EXPECT_EQ(firstDifference(B, b), -1);
    }
}

}  // namespace
