// Colour model conversions: channels to luminance, saturation and hue, back,
// and hue/saturation to U/V in place.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fptest.h"

using fptest::plane;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();

struct LSH {
    float lum, sat, hue;
};

LSH fromBytes(uint8_t r, uint8_t g, uint8_t b) {
    auto l = plane(1, 1), s = plane(1, 1), h = plane(1, 1);
    auto pr = plane<uint8_t>(1, 1, {r}), pg = plane<uint8_t>(1, 1, {g}), pb = plane<uint8_t>(1, 1, {b});
    EXPECT_EQ(saCombineRGBytes_to_LumSatHue(l.ppsa(), s.ppsa(), h.ppsa(), pr.ppsa(), pg.ppsa(), pb.ppsa()), 0);
    return {l(0, 0), s(0, 0), h(0, 0)};
}

struct Channels {
    float r, g, b;
};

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
        EXPECT_FLOAT_EQ(m.lum, r.expected.lum) << int(r.r) << "," << int(r.g) << "," << int(r.b);
        EXPECT_FLOAT_EQ(m.sat, r.expected.sat) << int(r.r) << "," << int(r.g) << "," << int(r.b);
        EXPECT_FLOAT_EQ(m.hue, r.expected.hue) << int(r.r) << "," << int(r.g) << "," << int(r.b);
    }
}

TEST(ColourModel, FloatChannelsWithSkyAndRatio) {
    auto r = plane(2, 1, {5, NaN}), g = plane(2, 1, {20, 30}), b = plane(2, 1, {30, 20});
    auto l = plane(2, 1), s = plane(2, 1), h = plane(2, 1);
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

TEST(ColourModel, InverseConversion) {
    struct Row {
        float lum, sat, hue;
        Channels expected;
    };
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
        Channels c = toChannels(1, 1, hue, 42);
        EXPECT_EQ(c.r, 42) << hue;
        EXPECT_EQ(c.g, 42) << hue;
        EXPECT_EQ(c.b, 42) << hue;
    }
}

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
