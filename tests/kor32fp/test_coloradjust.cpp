// Colour adjustments on the model's planes, the camera matrix, and the
// transfer of 8-bit colour to and from packed pixels and draw targets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "drawtarget/drawtarget.h"
#include "fptest.h"

using fptest::LSH;
using fptest::NaN;
using fptest::plane;

namespace {

// Runs the balance on one-pixel planes, one per component, and returns the pixel afterwards. A
// nonzero status fails the calling test through the EXPECT here.
LSH balance(LSH in, float r, float g, float b) {
    auto l = plane(1, 1, {in.lum}), s = plane(1, 1, {in.sat}), h = plane(1, 1, {in.hue});
    EXPECT_EQ(fpColorRGBBalance(l.ppsa(), s.ppsa(), h.ppsa(), r, g, b), 0);
    return {l(0, 0), s(0, 0), h(0, 0)};
}

}  // namespace

TEST(ColourAdjust, RGBBalance) {
    struct Row {
        LSH in;
        float r, g, b;
        LSH expected;
    };
    // Each row holds an input pixel, the red, green and blue factors, and the pixel expected back.
    const Row rows[] = {
        {{200, 0.5f, 30}, 1, 1, 1, {200, 0.5f, 30}},
        {{255, 1, 0}, 0, 1, 1, {0, 0, 0}},            // nothing left of pure red
        {{100, 0, 0}, 1, 1, 0.5f, {100, 0.5f, 60}},   // grey takes on colour
        {{-7, 0.5f, 30}, 1, 1, 1, {0, 0, 0}},         // negative luminance counts as 0
        {{100, 0, 0}, -1, 1, 1, {100, 1, 180}},       // a negative product becomes 0
        {{100, 1, 240}, 1, 1, 2, {200, 1, 240}},
    };
    for (const Row& r : rows) {
        LSH m = balance(r.in, r.r, r.g, r.b);
        EXPECT_NEAR(m.lum, r.expected.lum, 1e-4) << r.in.lum << " " << r.in.sat << " " << r.in.hue;
        EXPECT_NEAR(m.sat, r.expected.sat, 1e-6) << r.in.lum << " " << r.in.sat << " " << r.in.hue;
        EXPECT_NEAR(m.hue, r.expected.hue, 1e-4) << r.in.lum << " " << r.in.sat << " " << r.in.hue;
    }
    // A hue in no sector has no colour to balance: the pixel stays as it was.
    for (float hue : {400.f, -90.f}) {
        // Hues of 400 and -90 lie outside 0..360.
        LSH m = balance({50, 0.5f, hue}, 2, 1, 1);
        EXPECT_EQ(m.lum, 50);
        EXPECT_EQ(m.sat, 0.5f);
        EXPECT_EQ(m.hue, hue);
    }
}

TEST(ColourAdjust, RollOff) {
    struct Row {
        float lowCut, lowRoll, highCut, highRoll, lum, factor;
    };
    // The factor scales saturation. With lowCut 0 and lowRoll 100 it is the square root of lum /
    // 100 on the low ramp, e.g. sqrt(25 / 100) = 0.5. With highCut 1000 and highRoll 900 it is the
    // square root of (1000 - lum) / 100, e.g. sqrt(50 / 100) = 0.7071. At or beyond either cut,
    // and for NaN, it is 0.
    const Row rows[] = {
        {0, 100, 1000, 900, 25, 0.5f},
        {0, 100, 1000, 900, 950, 0.70710678f},
        {0, 100, 1000, 900, 0, 0},
        {0, 100, 1000, 900, -3, 0},
        {0, 100, 1000, 900, NaN, 0},
        {0, 100, 1000, 900, 1000, 0},
        {0, 100, 1000, 900, 5000, 0},
        {0, 100, 1000, 900, 500, 1},
        {0, 100, 1000, 900, 100, 1},
        {0, 100, 150, 50, 75, 0.75f},   // both ramps: 0.866 x 0.866
        {100, 50, 1000, 900, 75, 0},    // roll outside its cut: only the hard cut
        {100, 50, 1000, 900, 150, 1},
    };
    for (const Row& r : rows) {
        auto l = plane(1, 1, {r.lum}), s = plane(1, 1, {0.8f});
        ASSERT_EQ(fpColorRollOff(l.ppsa(), s.ppsa(), r.lowCut, r.lowRoll, r.highCut, r.highRoll), 0);
        EXPECT_NEAR(s(0, 0), 0.8f * r.factor, 1e-6) << r.lowCut << " " << r.lowRoll << " " << r.lum;
        // Luminance is only read: it comes back unchanged, and NaN stays NaN.
        EXPECT_TRUE(std::isnan(l(0, 0)) || l(0, 0) == r.lum);
    }
    auto l = plane(2, 1), s = plane(2, 2);
    // A saturation plane whose extents differ from the luminance plane's gives status 3.
    EXPECT_EQ(fpColorRollOff(l.ppsa(), s.ppsa(), 0, 1, 3, 2), 3);
}

TEST(ColourAdjust, RotateHue) {
    struct Row {
        float angle, hue, expected;
    };
    // Hue plus angle is brought back by one turn at most when it passes 360 or drops below 0. So
    // 350 + 20 gives 10, 100 + 720 = 820 gives 460, 100 - 720 = -620 gives -260, and exactly 360
    // is kept.
    const Row rows[] = {{20, 350, 10}, {-20, 10, 350}, {720, 100, 460}, {-720, 100, -260}, {0, 360, 360}, {10, 0, 10}};
    for (const Row& r : rows) {
        auto h = plane(1, 1, {r.hue});
        ASSERT_EQ(fpRotateHue(h.ppsa(), r.angle), 0);
        EXPECT_FLOAT_EQ(h(0, 0), r.expected) << r.angle << " " << r.hue;
    }
}

TEST(ColourAdjust, SaturationFactor) {
    struct Row {
        float factor, sat, expected;
    };
    // The product of factor and saturation is capped at 1, so 4 x 1 stays 1, and a zero on either
    // side gives 0.
    const Row rows[] = {{2, 0.25f, 0.5f}, {0.5f, 0.8f, 0.4f}, {1, 0.3f, 0.3f}, {4, 1, 1}, {3, 0, 0}, {0, 0.7f, 0}};
    for (const Row& r : rows) {
        auto s = plane(1, 1, {r.sat});
        ASSERT_EQ(fpColorSaturation(s.ppsa(), r.factor), 0);
        EXPECT_FLOAT_EQ(s(0, 0), r.expected) << r.factor << " " << r.sat;
    }
}

TEST(ColourAdjust, UVBalance) {
    // U keeps its sign: -0.0625 and 0.0625 go to -0.5 and 0.5, and 0 stays 0. V is halved by its
    // factor 0.5, so 2 becomes 1.
    auto u = plane(3, 1, {-0.0625f, 0, 0.0625f}), v = plane(3, 1, {0.3f, -0.3f, 2});
    ASSERT_EQ(fpColorUVBalance(u.ppsa(), v.ppsa(), 4, 0.5f), 0);
    EXPECT_FLOAT_EQ(u(0, 0), -0.5f);
    EXPECT_EQ(u(1, 0), 0);
    EXPECT_FLOAT_EQ(u(2, 0), 0.5f);
    EXPECT_FLOAT_EQ(v(0, 0), 0.15f);
    EXPECT_FLOAT_EQ(v(1, 0), -0.15f);
    EXPECT_FLOAT_EQ(v(2, 0), 1);

    // One array as both planes: U is finished first, so V works on its result.
    auto w = plane(1, 1, {0.0625f});
    ASSERT_EQ(fpColorUVBalance(w.ppsa(), w.ppsa(), 4, 4), 0);
    // With factor 4, U takes 0.0625 to 0.5 = 0.0625^0.25. V then applies its factor 4 to that 0.5.
    EXPECT_FLOAT_EQ(w(0, 0), std::pow(0.5f, 0.25f));

    auto narrow = plane(2, 1);
    // A V plane whose extents differ from U's gives status 3.
    EXPECT_EQ(fpColorUVBalance(u.ppsa(), narrow.ppsa(), 4, 4), 3);
}

TEST(ColourAdjust, CameraMatrix) {
    auto identity = plane(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    auto r = plane(4, 1, {5000, -3, 100, NaN}), g = plane(4, 1, {0, 1023.75f, 0, 0}), b = plane(4, 1, {1, 2, 4095, 0});
    // Outputs are clamped to 0..4095, so 5000 becomes 4095 and -3 becomes 0.
    ASSERT_EQ(ColorMatrixTransform(r.ppsa(), g.ppsa(), b.ppsa(), identity.ppsa(), 1), 0);
    EXPECT_EQ(r(0, 0), 4095);
    EXPECT_EQ(r(1, 0), 0);
    EXPECT_FLOAT_EQ(r(2, 0), 100);
    EXPECT_EQ(r(3, 0), 0);  // not a number
    EXPECT_EQ(b(2, 0), 4095);

    auto g2 = plane(1, 1, {1023.75f}), r2 = plane(1, 1), b2 = plane(1, 1);
    // The last argument divides the result: with 0.5 the identity doubles green, from 1023.75 to
    // 2047.5.
    ASSERT_EQ(ColorMatrixTransform(r2.ppsa(), g2.ppsa(), b2.ppsa(), identity.ppsa(), 0.5f), 0);
    EXPECT_FLOAT_EQ(g2(0, 0), 2047.5f);

    // M(r, c) weights input c for output r; every input is read before any output is written.
    auto m = plane(3, 3), rr = plane(1, 1, {10}), gg = plane(1, 1, {20}), bb = plane(1, 1, {30});
    m(0, 1) = 1;       // red from green
    m(1, 0) = 1;       // green from red
    m(2, 0) = 0.5f;    // blue from half red and the blue
    m(2, 2) = 1;
    // Blue becomes 0.5 x 10 + 1 x 30 = 35. Red and green swap cleanly only because every input is
    // read before any output is written.
    ASSERT_EQ(ColorMatrixTransform(rr.ppsa(), gg.ppsa(), bb.ppsa(), m.ppsa(), 1), 0);
    EXPECT_FLOAT_EQ(rr(0, 0), 20);
    EXPECT_FLOAT_EQ(gg(0, 0), 10);
    EXPECT_FLOAT_EQ(bb(0, 0), 35);
}

TEST(ColourAdjust, CameraMatrixChecks) {
    auto r = plane(2, 2, {1, 2, 3, 4}), g = plane(2, 2), b = plane(2, 2);
    auto m3x4 = plane(3, 4), m = plane(3, 3), shortG = plane(2, 1);
    auto vec = VBArray<float>(0, 8);
    auto r16 = plane<int16_t>(2, 2);
    // A 3 x 4 matrix is rejected with 7, and a green plane with other extents with 3.
    EXPECT_EQ(ColorMatrixTransform(r.ppsa(), g.ppsa(), b.ppsa(), m3x4.ppsa(), 1), 7);
    EXPECT_EQ(ColorMatrixTransform(r.ppsa(), shortG.ppsa(), b.ppsa(), m.ppsa(), 1), 3);
    // The matrix is looked at before the planes' extents.
    EXPECT_EQ(ColorMatrixTransform(r.ppsa(), shortG.ppsa(), b.ppsa(), m3x4.ppsa(), 1), 7);
    // Each array is examined whole before the next: the red plane's size first.
    EXPECT_EQ(ColorMatrixTransform(r16.ppsa(), g.ppsa(), b.ppsa(), vec.ppsa(), 1), 2);
    // A float red plane with a nine-element vector as the matrix gives 1, and the red plane is
    // left as it was.
    EXPECT_EQ(ColorMatrixTransform(r.ppsa(), g.ppsa(), b.ppsa(), vec.ppsa(), 1), 1);
    EXPECT_EQ(r(0, 0), 1);
    EXPECT_EQ(r(1, 1), 4);

    safearray_test::failNextLock(m.psa());
    // A failed lock of the matrix gives 4 without touching red, and every lock taken is released.
    EXPECT_EQ(ColorMatrixTransform(r.ppsa(), g.ppsa(), b.ppsa(), m.ppsa(), 1), 4);
    EXPECT_EQ(r(1, 1), 4);
    for (auto* a : {r.psa(), g.psa(), b.psa(), m.psa()}) EXPECT_EQ(a->cLocks, 0u);
}

TEST(ColourAdjust, PackedTransfer) {
    auto packed = plane<RGBTriple>(1, 1);
    packed(0, 0) = {10, 20, 30};
    auto r = plane<uint8_t>(1, 1), g = plane<uint8_t>(1, 1), b = plane<uint8_t>(1, 1);
    ASSERT_EQ(saExtractRGBbytesFromImageGear(packed.ppsa(), r.ppsa(), g.ppsa(), b.ppsa()), 0);
    // Extraction takes the first byte of a packed pixel as blue and the third as red; combining
    // writes them back in that same order.
    EXPECT_EQ(b(0, 0), 10);
    EXPECT_EQ(g(0, 0), 20);
    EXPECT_EQ(r(0, 0), 30);
    packed(0, 0) = {0, 0, 0};
    ASSERT_EQ(saCombineRGBbytesIntoImageGear(r.ppsa(), g.ppsa(), b.ppsa(), packed.ppsa()), 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(packed.data());
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 30);

    // Rows stay in order and carry no filler: a 5 x 3 image round-trips byte for byte.
    auto big = plane<RGBTriple>(5, 3), back = plane<RGBTriple>(5, 3);
    uint8_t* raw = reinterpret_cast<uint8_t*>(big.data());
    for (int i = 0; i < 45; ++i) raw[i] = uint8_t(i * 37 + 11);
    auto r5 = plane<uint8_t>(5, 3), g5 = plane<uint8_t>(5, 3), b5 = plane<uint8_t>(5, 3);
    ASSERT_EQ(saExtractRGBbytesFromImageGear(big.ppsa(), r5.ppsa(), g5.ppsa(), b5.ppsa()), 0);
    // Pixel (4, 2) is number 2 * 5 + 4 = 14 in row order, so its red is byte 3 * 14 + 2. Pixel (1,
    // 1) is number 6, with its blue at byte 3 * 6.
    EXPECT_EQ(r5(4, 2), raw[3 * 14 + 2]);
    EXPECT_EQ(b5(1, 1), raw[3 * 6]);
    ASSERT_EQ(saCombineRGBbytesIntoImageGear(r5.ppsa(), g5.ppsa(), b5.ppsa(), back.ppsa()), 0);
    EXPECT_EQ(std::memcmp(back.data(), big.data(), 45), 0);

    auto wrongSize = plane<uint32_t>(5, 3);
    auto other = plane<uint8_t>(5, 2);
    // A packed plane of 4-byte elements gives 2, and a 5 x 2 green plane among 5 x 3 planes gives
    // 3.
    EXPECT_EQ(saExtractRGBbytesFromImageGear(wrongSize.ppsa(), r5.ppsa(), g5.ppsa(), b5.ppsa()), 2);
    EXPECT_EQ(saCombineRGBbytesIntoImageGear(r5.ppsa(), other.ppsa(), b5.ppsa(), back.ppsa()), 3);
}

TEST(ColourAdjust, ExtractFromDrawTarget) {
    drawtarget::Target t(2, 2);
    ASSERT_TRUE(t.valid());
    t.setPixel(0, 0, drawtarget::rgb(1, 2, 3));
    t.setPixel(1, 0, drawtarget::rgb(200, 100, 50));
    t.setPixel(0, 1, drawtarget::rgb(0, 0, 0));
    // The planes are 3 x 3 while the target is 2 x 2, so part of each plane lies outside the
    // target.
    auto r = plane<uint8_t>(3, 3), g = plane<uint8_t>(3, 3), b = plane<uint8_t>(3, 3);
    ASSERT_EQ(saExtractRGB(t.handle(), r.ppsa(), g.ppsa(), b.ppsa()), 0);
    EXPECT_EQ(r(0, 0), 1);
    EXPECT_EQ(g(0, 0), 2);
    EXPECT_EQ(b(0, 0), 3);
    EXPECT_EQ(r(1, 0), 200);
    EXPECT_EQ(g(1, 0), 100);
    EXPECT_EQ(b(1, 0), 50);
    EXPECT_EQ(r(0, 1), 0);
    EXPECT_EQ(r(1, 1), 255);  // untouched target pixel
    // Outside the target: white.
    for (auto [x, y] : {std::pair{2, 0}, {0, 2}, {2, 2}}) {
        EXPECT_EQ(r(x, y), 255);
        EXPECT_EQ(g(x, y), 255);
        EXPECT_EQ(b(x, y), 255);
    }
    r.fill(7);
    ASSERT_EQ(saExtractRGB(0, r.ppsa(), g.ppsa(), b.ppsa()), 0);  // no such target
    // r was refilled with 7 first, so reading 255 shows that a zero handle still writes white into
    // the planes.
    EXPECT_EQ(r(1, 1), 255);
}
