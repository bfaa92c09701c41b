// Colour model conversions: channels to luminance, saturation and hue, back,
// and hue/saturation to U/V in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "fptest.h"

using fptest::LSH;
using fptest::NaN;
using fptest::plane;

namespace {

// Runs the byte forward conversion on one pixel and returns its luminance, saturation and hue. The
// outputs come first in the call and the three byte planes last. The status check does not stop
// the test, so a failed call still returns whatever the 1 x 1 output planes hold.
LSH fromBytes(uint8_t r, uint8_t g, uint8_t b) {
    auto l = plane(1, 1), s = plane(1, 1), h = plane(1, 1);
    auto pr = plane<uint8_t>(1, 1, {r}), pg = plane<uint8_t>(1, 1, {g}), pb = plane<uint8_t>(1, 1, {b});
    EXPECT_EQ(saCombineRGBytes_to_LumSatHue(l.ppsa(), s.ppsa(), h.ppsa(), pr.ppsa(), pg.ppsa(), pb.ppsa()), 0);
    return {l(0, 0), s(0, 0), h(0, 0)};
}

struct Channels {
    float r, g, b;
};

// Runs the inverse conversion on one pixel, with the luminance, saturation and hue planes first
// and the channel planes last. The channel planes are seeded with before, so a caller can tell a
// pixel the conversion left alone from one it wrote.
Channels toChannels(float lum, float sat, float hue, float before = -1) {
    auto l = plane(1, 1, {lum}), s = plane(1, 1, {sat}), h = plane(1, 1, {hue});
    auto r = plane(1, 1, {before}), g = plane(1, 1, {before}), b = plane(1, 1, {before});
    EXPECT_EQ(fpColor_ConvertLumSatHue_to_RGBImages(l.ppsa(), s.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa()), 0);
    return {r(0, 0), g(0, 0), b(0, 0)};
}

}  // namespace

TEST(ColourModel, ByteChannelsForward) {
    struct Row {
        uint8_t r, g, b;
        LSH expected;
    };
    // Luminance is the largest channel in byte units, not scaled to 1. In the last row, max 200
    // and min 50 give saturation 150 / 200 = 0.75; blue is largest, so hue = (50 - 100) * 60 / 150
    // + 240 = 220. For (255, 0, 1), red is largest and (0 - 1) * 60 / 255 = -0.2353, which is
    // turned up to 359.7647.
    const Row rows[] = {
        {100, 100, 100, {100, 0, 0}},
        {0, 0, 0, {0, 0, 0}},
        {255, 255, 0, {255, 1, 60}},        // red wins its tie with green
        {255, 0, 1, {255, 1, 359.7647f}},   // below 0 turned up by 360
        {0, 200, 200, {200, 1, 180}},       // green wins its tie with blue
        {255, 0, 255, {255, 1, 300}},       // red wins its tie with blue
        {50, 100, 200, {200, 0.75f, 220}},
    };
    for (const Row& r : rows) {
        LSH m = fromBytes(r.r, r.g, r.b);
        // The byte channels go through int so they print as numbers rather than characters.
        EXPECT_FLOAT_EQ(m.lum, r.expected.lum) << int(r.r) << "," << int(r.g) << "," << int(r.b);
        EXPECT_FLOAT_EQ(m.sat, r.expected.sat) << int(r.r) << "," << int(r.g) << "," << int(r.b);
        EXPECT_FLOAT_EQ(m.hue, r.expected.hue) << int(r.r) << "," << int(r.g) << "," << int(r.b);
    }
}

// Each channel is prepared as (value - sky) * ratio, and anything not above 0, NaN included,
// becomes 0. Pixel 0: red (5 - 10) * 1 = -5 becomes 0, green (20 - 10) * 2 = 20, blue (30 - 10) *
// 1 = 20. Pixel 1: green (30 - 10) * 2 = 40 and blue 10, so hue = (10 - 0) * 60 / 40 + 120 = 135.
TEST(ColourModel, FloatChannelsWithSkyAndRatio) {
    auto r = plane(2, 1, {5, NaN}), g = plane(2, 1, {20, 30}), b = plane(2, 1, {30, 20});
    auto l = plane(2, 1), s = plane(2, 1), h = plane(2, 1);
    // Unlike the byte version, the float version takes the channel planes first, then three sky
    // values and three ratios in red, green, blue order, and the outputs last.
    ASSERT_EQ(fpColor_CombineRGBImages_to_LumSatHue(r.ppsa(), g.ppsa(), b.ppsa(), 10, 10, 10, 1, 2, 1, l.ppsa(),
                                                    s.ppsa(), h.ppsa()),
              0);
    // Prepared (0, 20, 20): green wins its tie with blue.
    EXPECT_EQ(l(0, 0), 20);
    EXPECT_EQ(s(0, 0), 1);
    EXPECT_EQ(h(0, 0), 180);
    // Prepared (0 for the NaN, 40, 10).
    EXPECT_EQ(l(1, 0), 40);
    EXPECT_EQ(s(1, 0), 1);
    EXPECT_FLOAT_EQ(h(1, 0), 135);
}

TEST(ColourModel, LargePlanesOfChannelsConvertAsEachPixelAlone) {
    // Eight pixels at a time and the tail one by one: every pixel is the
    // model of its own prepared channels, written out here one pixel at a
    // time, bit for bit. Ties in every pair, zeros, negatives, NaN,
    // infinities, subnormals and values whose sky difference overflows;
    // then the same with the luminance written over the red plane.
    const float inf = std::numeric_limits<float>::infinity();
    // 7 appears twice so that ties come up more often, and 3.4e38 times a ratio of 2 lies beyond
    // the float range.
    const float odd[] = {0, -0.0f, -5, NaN, inf, -inf, 1e-42f, 3.4e38f, 7, 7, 1e-3f, 65535};
    // 613 is 76 eights plus 5, so every row runs through both the eight-wide part and the
    // one-by-one tail.
    const int w = 613, h = 5;
    auto r = plane(w, h), g = plane(w, h), b = plane(w, h);
    uint32_t seed = 7;
    // A linear congruential generator with a fixed seed, so the planes are the same on every run.
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed;
    };
    for (size_t i = 0; i < r.size(); ++i) {
        float* c[3] = {r.data() + i, g.data() + i, b.data() + i};
        // One channel value in five is a special value; the rest are multiples of 1/8 from 0 to
        // 499.875.
        for (float* v : c) *v = next() % 5 == 0 ? odd[next() % 12] : float(next() % 4000) / 8.0f;
        // Indices that are multiples of 7, 11 or 13 force ties between channel pairs; at index 0
        // all three channels are equal.
        if (i % 7 == 0) *c[1] = *c[0];  // ties
        if (i % 11 == 0) *c[2] = *c[1];
        if (i % 13 == 0) *c[2] = *c[0];
    }
    // A ratio of 0 makes prepared blue 0, or NaN from infinity times 0, which also becomes 0. The
    // negative green sky raises green by 2.5.
    const float sky[3] = {10, -2.5f, 0}, ratio[3] = {1, 2, 0.75f};
    // Reference preparation: subtract and scale in double, narrow to float once, then turn every
    // value not above 0 (negatives, -0, NaN) into +0.
    auto prep = [&](float v, int k) {
        const float c = float((double(v) - double(sky[k])) * double(ratio[k]));
        return c > 0 ? c : 0.0f;
    };
    auto l = plane(w, h), s = plane(w, h), hu = plane(w, h);
    ASSERT_EQ(fpColor_CombineRGBImages_to_LumSatHue(r.ppsa(), g.ppsa(), b.ppsa(), sky[0], sky[1], sky[2], ratio[0],
                                                    ratio[1], ratio[2], l.ppsa(), s.ppsa(), hu.ppsa()),
              0);
    // Compares bit patterns, so +0 and -0 count as different and a NaN can match only a NaN with
    // the same bits.
    auto same = [](float x, float y) { return std::memcmp(&x, &y, 4) == 0; };
    for (size_t i = 0; i < r.size(); ++i) {
        const float pr = prep(r.data()[i], 0), pg = prep(g.data()[i], 1), pb = prep(b.data()[i], 2);
        const float mx = std::max({pr, pg, pb}), mn = std::min({pr, pg, pb});
        // Saturation is 0 when the largest prepared channel is 0, which avoids 0 / 0 on a black
        // pixel.
        const float sat = mx != 0 ? float((double(mx) - double(mn)) / double(mx)) : 0.0f;
        float hue = 0;
        if (sat != 0) {
            const double d = double(mx) - double(mn);
            // The order of the tests settles ties: red is tried first, then green, as in the
            // forward rows above.
            double x = pr == mx   ? (double(pg) - double(pb)) * 60.0 / d
                       : pg == mx ? (double(pb) - double(pr)) * 60.0 / d + 120.0
                                  : (double(pr) - double(pg)) * 60.0 / d + 240.0;
            // Only the red sector can go below 0: g - b = -d gives -60, which is turned up to 300.
            if (x < 0) x += 360.0;
            if (x > 360) x -= 360.0;
            hue = float(x);
        }
        ASSERT_TRUE(same(l.data()[i], mx)) << i << ": " << l.data()[i] << " " << mx;
        ASSERT_TRUE(same(s.data()[i], sat)) << i << ": " << s.data()[i] << " " << sat;
        ASSERT_TRUE(same(hu.data()[i], hue)) << i << ": " << hu.data()[i] << " " << hue;
    }
    // A second red plane, passed below as both the red input and the luminance output.
    auto over = r;
    ASSERT_EQ(fpColor_CombineRGBImages_to_LumSatHue(over.ppsa(), g.ppsa(), b.ppsa(), sky[0], sky[1], sky[2], ratio[0],
                                                    ratio[1], ratio[2], over.ppsa(), s.ppsa(), hu.ppsa()),
              0);
    // The in-place luminance must equal the separately written one bit for bit, which holds only
    // if each pixel's red is read before its luminance lands on it.
    EXPECT_EQ(std::memcmp(over.data(), l.data(), l.size() * 4), 0);
}

TEST(ColourModel, InverseConversion) {
    struct Row {
        float lum, sat, hue;
        Channels expected;
    };
    // In the row 200, 0.75, 220: hue / 60 = 3.67 gives sector 3, p = 200 * 0.25 = 50 and q = 200 *
    // (1 - 0.75 * 0.67) = 100, so the channels are (p, q, v) = (50, 100, 200). Luminance below 0
    // or NaN becomes 0, saturation 0 or NaN gives grey, hue 360 counts as 0, and luminance above 1
    // is not clipped.
    const Row rows[] = {
        {1, 1, 360, {1, 0, 0}},
        {1, 1, 0, {1, 0, 0}},
        {-5, 0.5f, 100, {0, 0, 0}},
        {NaN, 0.5f, 100, {0, 0, 0}},
        {10, 0, 77, {10, 10, 10}},
        {10, NaN, 77, {10, 10, 10}},
        {200, 0.75f, 220, {50, 100, 200}},
        {10, 1, 300, {10, 0, 10}},
        {10, 1, -30, {10, -5, 0}},     // sector 0 with a negative fraction
        {10, 2, 120, {-10, 10, -10}},  // saturation taken as it is
        {400, 0.5f, 60, {400, 400, 200}},
    };
    for (const Row& r : rows) {
        Channels c = toChannels(r.lum, r.sat, r.hue);
        EXPECT_FLOAT_EQ(c.r, r.expected.r) << r.lum << " " << r.sat << " " << r.hue;
        EXPECT_FLOAT_EQ(c.g, r.expected.g) << r.lum << " " << r.sat << " " << r.hue;
        EXPECT_FLOAT_EQ(c.b, r.expected.b) << r.lum << " " << r.sat << " " << r.hue;
    }
    // No sector: the channels keep what they held.
    for (float hue : {400.f, -90.f, -60.f}) {
        // Hue / 60 truncated toward zero gives 6 for 400 and -1 for -90 and -60, outside sectors 0
        // .. 5; -59.99 would still fall in sector 0.
        Channels c = toChannels(1, 1, hue, 42);
        EXPECT_EQ(c.r, 42) << hue;
        EXPECT_EQ(c.g, 42) << hue;
        EXPECT_EQ(c.b, 42) << hue;
    }
}

// Hue and saturation become U and V in the same two planes. The first plane gets sat * cos and the
// second sat * sin of hue times 0.0174532. That factor is a little below pi / 180, so 90 degrees
// leaves about 8.3e-6 rather than 0, and the way back turns 300 into 299.9984.
TEST(ColourModel, HueSaturationToUVAndBack) {
    auto h = plane(3, 1, {90, 300, 0}), s = plane(3, 1, {1, 1, 0.5f});
    ASSERT_EQ(fpConvertArraysHStoUV(h.ppsa(), s.ppsa()), 0);
    EXPECT_NEAR(h(0, 0), 8.3e-6, 0.05e-6);  // not 0: the factor is 0.0174532
    EXPECT_FLOAT_EQ(s(0, 0), 1);
    EXPECT_FLOAT_EQ(h(2, 0), 0.5f);
    EXPECT_EQ(s(2, 0), 0);
    ASSERT_EQ(fpConvertArraysUVtoHS(h.ppsa(), s.ppsa()), 0);
    EXPECT_NEAR(h(1, 0), 299.9984f, 0.0001);
    EXPECT_FLOAT_EQ(s(1, 0), 1);
    EXPECT_FLOAT_EQ(h(2, 0), 0);
    EXPECT_FLOAT_EQ(s(2, 0), 0.5f);

    struct Row {
        float u, v, hue, sat;
    };
    // Hue is the angle of (u, v) in degrees, wrapped into 0 .. 360, so (0, -2) gives 270 and (1,
    // -1) about 315. Saturation is the vector's length, and (0, 0) gives 0 and 0.
    const Row rows[] = {
        {0, -2, 270, 2}, {-1, 0, 180, 1}, {0, 0, 0, 0}, {0, 3, 90, 3}, {1, -1, 314.99998f, std::sqrt(2.f)},
    };
    for (const Row& r : rows) {
        auto u = plane(1, 1, {r.u}), v = plane(1, 1, {r.v});
        ASSERT_EQ(fpConvertArraysUVtoHS(u.ppsa(), v.ppsa()), 0);
        EXPECT_FLOAT_EQ(u(0, 0), r.hue) << r.u << "," << r.v;
        EXPECT_FLOAT_EQ(v(0, 0), r.sat) << r.u << "," << r.v;
    }
}

// Status 3 means planes of different sizes, 2 a float plane where bytes are expected, and 1 a 1-D
// array. The hue plane still holding 90 shows the mismatch is found before any pixel is written.
TEST(ColourModel, ShapesAreCheckedBeforeAnythingIsWritten) {
    auto h = plane(3, 2), s = plane(2, 2);
    h.fill(90);
    s.fill(1);
    EXPECT_EQ(fpConvertArraysHStoUV(h.ppsa(), s.ppsa()), 3);
    EXPECT_EQ(h(0, 0), 90);
    auto l = plane(3, 2), b = plane(3, 2);
    auto r = plane<uint8_t>(3, 2), g = plane<uint8_t>(3, 2);
    EXPECT_EQ(saCombineRGBytes_to_LumSatHue(l.ppsa(), h.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa()), 2);
    auto v = VBArray<float>(0, 5);
    EXPECT_EQ(fpConvertArraysUVtoHS(v.ppsa(), v.ppsa()), 1);
    EXPECT_EQ(fpColor_ConvertLumSatHue_to_RGBImages(l.ppsa(), h.ppsa(), s.ppsa(), l.ppsa(), l.ppsa(), l.ppsa()), 3);
}

// The inverse conversion picks its sector without a jump per pixel; every
// channel must carry the bits of the sector-by-sector formulas, over hues in
// and outside the six sectors (360 and -60 included), saturations of 0, NaN,
// above 1 and below 0, negative and NaN luminances, and channels that keep
// their old values where no sector applies.
TEST(ColourModel, InverseConversionOverRandomPlanesMatchesTheSectorFormulas) {
    const int w = 613, h = 457;  // split over threads, with a ragged end
    uint32_t s = 99;
    // Returns the top 24 bits, so next() / 2^24 in pick lies in [0, 1).
    auto next = [&s] { s = s * 1664525u + 1013904223u; return s >> 8; };
    // One value in sixteen comes from the special list; the rest are uniform in [lo, hi).
    auto pick = [&](float lo, float hi, std::initializer_list<float> special) {
        if (next() % 16 == 0) return *(special.begin() + next() % special.size());
        return lo + (hi - lo) * float(next()) / float(1 << 24);
    };
    auto L = plane(w, h), S = plane(w, h), H = plane(w, h), R = plane(w, h), G = plane(w, h), B = plane(w, h);
    for (size_t i = 0; i < L.size(); ++i) {
        L.data()[i] = pick(-10, 300, {NaN, 0.0f, -0.0f, INFINITY, 1e-40f});
        S.data()[i] = pick(-0.5f, 1.5f, {NaN, 0.0f, -0.0f, 1.0f});
        H.data()[i] = pick(-80, 380, {NaN, 360.0f, -60.0f, -59.99f, 0.0f, 359.99f, 300.0f});
        // Where a hue has no sector, the old values 7, 8, 9 stay and are counted as kept below.
        R.data()[i] = 7;
        G.data()[i] = 8;
        B.data()[i] = 9;
    }
    std::vector<float> wr(L.size(), 7), wg(L.size(), 8), wb(L.size(), 9);
    for (size_t i = 0; i < L.size(); ++i) {
        // Luminance not above 0, or NaN, becomes +0; infinity passes through.
        const float v = L.data()[i] > 0 ? L.data()[i] : 0.0f, sat = S.data()[i];
        // The grey test comes before the hue is read, so a NaN hue on a grey pixel still gives
        // three equal channels.
        if (sat == 0 || std::isnan(sat)) {
            wr[i] = wg[i] = wb[i] = v;
            continue;
        }
        float hue = H.data()[i];
        if (hue == 360.0f) hue = 0.0f;
        const float hh = float(double(hue) / 60.0);
        // Truncates toward zero: -30 gives hh -0.5, so sector 0 with fraction -0.5; -90 gives -1.
        // A NaN hh fails the bound and takes sector 0.
        const int64_t k = std::fabs(hh) < 9.2e18f ? int64_t(hh) : 0;
        const float f = float(double(hh) - double(k));
        // p, q and t are each formed in double and narrowed once; these are the bits the library's
        // output is held to.
        const float p = float(double(v) * (1.0 - double(sat)));
        const float q = float(double(v) * (1.0 - double(sat) * double(f)));
        const float t = float(double(v) * (1.0 - double(sat) * (1.0 - double(f))));
        const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
        if (k < 0 || k > 5) continue;
        wr[i] = table[k][0];
        wg[i] = table[k][1];
        wb[i] = table[k][2];
    }
    ASSERT_EQ(fpColor_ConvertLumSatHue_to_RGBImages(L.ppsa(), S.ppsa(), H.ppsa(), R.ppsa(), G.ppsa(), B.ppsa()), fsOK);
    size_t differ = 0, kept = 0;
    for (size_t i = 0; i < L.size(); ++i) {
        // Compares bit patterns, so -0, NaN and infinite outputs must match exactly.
        differ += fptest::bits(R.data()[i]) != fptest::bits(wr[i]) || fptest::bits(G.data()[i]) != fptest::bits(wg[i]) ||
                  fptest::bits(B.data()[i]) != fptest::bits(wb[i]);
        kept += R.data()[i] == 7 && G.data()[i] == 8 && B.data()[i] == 9;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(kept, 1000u);  // hues outside the sectors were met
}
