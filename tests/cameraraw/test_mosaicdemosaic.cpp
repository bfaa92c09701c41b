// The experimenters' mosaic and demosaic engine: sampling a colour image in
// each layout, and the bilinear, gradient-aware and adaptive interpolations on
// small mosaics whose results are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "cameraraw/clsmosaicdemosaic.h"
#include "error/korerror.h"

namespace {

using Plane = clsMosaicDemosaic::Plane;

Plane filled(int w, int h, float v) {
    Plane p(0, w - 1, 0, h - 1);
    p.fill(v);
    return p;
}

Plane randomMosaic(int w, int h, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(0.0f, 1000.0f);
    Plane p(0, w - 1, 0, h - 1);
    for (float& v : p.vec()) v = d(gen);
    return p;
}

struct Colour {
    Plane Lum, hue, Sat;
};

// A w x h image of one colour given as value, hue, saturation.
Colour uniform(int w, int h, float lum, float hue, float sat) {
    return {filled(w, h, lum), filled(w, h, hue), filled(w, h, sat)};
}

clsMosaicDemosaic tool(const char* cfa, const char* method = "") {
    clsMosaicDemosaic t;
    t.CFAType(cfa);
    t.DeMotype(method);
    return t;
}

// The interpolation of a mosaic: the three result planes.
Colour demosaic(clsMosaicDemosaic& t, const Plane& mosaic, bool expectTrue = true) {
    Colour c{mosaic, Plane(0, 1, 0, 1), Plane(0, 1, 0, 1)};
    EXPECT_EQ(t.DeMosaic(c.Lum, c.hue, c.Sat), expectTrue);
    return c;
}

void expectPixel(const Colour& c, int x, int y, float lum, float hue, float sat) {
    EXPECT_FLOAT_EQ(c.Lum(x, y), lum) << "value at " << x << "," << y;
    EXPECT_FLOAT_EQ(c.hue(x, y), hue) << "hue at " << x << "," << y;
    EXPECT_FLOAT_EQ(c.Sat(x, y), sat) << "saturation at " << x << "," << y;
}

void expectSame(const Colour& a, const Colour& b) {
    EXPECT_EQ(a.Lum.vec(), b.Lum.vec());
    EXPECT_EQ(a.hue.vec(), b.hue.vec());
    EXPECT_EQ(a.Sat.vec(), b.Sat.vec());
}

bool inside(int x, int y, int lo, int xHi, int yHi) { return x >= lo && x <= xHi && y >= lo && y <= yHi; }

// ---- Mosaic ----

// Red 40, green 20, blue 10 is value 40, hue 20, saturation 0.75; the
// complementary samples are Cy 15, Ye 30, Mg 25.
TEST(Mosaic, EachLayoutSamplesItsCellFromPixelZero) {
    const struct {
        const char* cfa;
        int rows;            // period down
        float cell[4][2];    // rows of the repeating cell
    } cases[] = {
        {"RGGB", 2, {{40, 20}, {20, 10}}},
        {"BGGR", 2, {{10, 20}, {20, 40}}},
        {"GRGB", 2, {{20, 40}, {10, 20}}},
        {"GBRG", 2, {{20, 10}, {40, 20}}},
        {"CYGM", 2, {{15, 30}, {20, 25}}},
        {"CYGMCYMG", 4, {{15, 30}, {20, 25}, {15, 30}, {25, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cfa);
        Colour img = uniform(6, 8, 40, 20, 0.75f);
        clsMosaicDemosaic t = tool(c.cfa);
        ASSERT_TRUE(t.Mosaic(img.Lum, img.hue, img.Sat));
        ASSERT_EQ(img.Lum.ubound(1), 5);
        ASSERT_EQ(img.Lum.ubound(2), 7);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_FLOAT_EQ(img.Lum(x, y), c.cell[y % c.rows][x % 2]) << x << "," << y;
        // Hue and saturation are not touched.
        EXPECT_EQ(img.hue.vec(), filled(6, 8, 20).vec());
        EXPECT_EQ(img.Sat.vec(), filled(6, 8, 0.75f).vec());

        // A grey image samples as its value under every layout.
        Colour grey = uniform(6, 8, 33, 200, 0);
        ASSERT_TRUE(t.Mosaic(grey.Lum, grey.hue, grey.Sat));
        EXPECT_EQ(grey.Lum.vec(), filled(6, 8, 33).vec());
    }
}

TEST(Mosaic, HueAndValueAtTheirLimits) {
    // One RGGB row: red samples at even x, green at odd x.
    const struct {
        const char* what;
        float lum[2], hue[2], sat[2];
        float expected[2];
    } cases[] = {
        {"hue 360 is hue 0", {40, 40}, {360, 360}, {0.5f, 0.5f}, {40, 20}},
        {"a negative value is 0", {-5, -5}, {0, 0}, {0.5f, 0}, {0, 0}},
        // A hue outside 0 ... 360 keeps the previous pixel's red, green, blue (40, 20, 10).
        {"hue above 360", {40, 99}, {20, 400}, {0.75f, 0.5f}, {40, 20}},
        {"negative hue", {40, 99}, {20, -10}, {0.75f, 0.5f}, {40, 20}},
        {"NaN hue", {40, 99}, {20, std::numeric_limits<float>::quiet_NaN()}, {0.75f, 0.5f}, {40, 20}},
        // Before any pixel was written the carried values are 0.
        {"first pixel out of range", {40, 40}, {-1, 20}, {0.5f, 0.75f}, {0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plane L(0, 1, 0, 0), H(0, 1, 0, 0), S(0, 1, 0, 0);
        for (int x = 0; x < 2; ++x) {
            L(x, 0) = c.lum[x];
            H(x, 0) = c.hue[x];
            S(x, 0) = c.sat[x];
        }
        clsMosaicDemosaic t;  // "RGGB" from creation
        ASSERT_TRUE(t.Mosaic(L, H, S));
        EXPECT_FLOAT_EQ(L(0, 0), c.expected[0]);
        EXPECT_FLOAT_EQ(L(1, 0), c.expected[1]);
    }
}

TEST(MosaicDemosaic, NamesThatAreNoLayoutOrMethodChangeNothing) {
    const struct {
        const char* cfa;
        const char* method;
        bool mosaics;
    } cases[] = {
        {"GRBG", "BLI", false}, {"grbg", "BLI", false}, {"", "BLI", false}, {"RGGB ", "BLI", false},
        {"RGGB", "PPG", true},  {"RGGB", "", true},     {"RGGB", "bli", true}, {"CYGMCYMG", "BLI", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.cfa) + " / " + c.method);
        clsMosaicDemosaic t = tool(c.cfa, c.method);
        const Colour before = uniform(6, 5, 40, 20, 0.75f);
        Colour img = before;
        EXPECT_EQ(t.Mosaic(img.Lum, img.hue, img.Sat), c.mosaics);
        if (!c.mosaics) expectSame(img, before);
        const Colour mosaicBefore = img;
        EXPECT_FALSE(t.DeMosaic(img.Lum, img.hue, img.Sat));
        expectSame(img, mosaicBefore);
    }
}

// ---- Bilinear and gradient-aware ----

TEST(DeMosaic, UniformMosaicIsGreyInsideABlackBorder) {
    const int w = 7, h = 6;
    for (const char* cfa : {"RGGB", "BGGR", "GRGB", "GBRG"})
        for (const char* method : {"BLI", "GABI", "VNG"}) {
            SCOPED_TRACE(std::string(cfa) + " " + method);
            clsMosaicDemosaic t = tool(cfa, method);
            const Colour c = demosaic(t, filled(w, h, 25));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const float v = inside(x, y, 1, w - 2, h - 2) ? 25.0f : 0.0f;
                    expectPixel(c, x, y, v, 0, 0);
                }
        }
}

TEST(DeMosaic, MosaicOfOneColourComesBackInTheBilinearRegion) {
    const int w = 8, h = 7;
    for (const char* cfa : {"RGGB", "BGGR", "GRGB", "GBRG"}) {
        SCOPED_TRACE(cfa);
        clsMosaicDemosaic t = tool(cfa, "BLI");
        Colour img = uniform(w, h, 40, 20, 0.75f);
        ASSERT_TRUE(t.Mosaic(img.Lum, img.hue, img.Sat));
        const Colour c = demosaic(t, img.Lum);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) expectPixel(c, x, y, 40, 20, 0.75f);
    }
}

TEST(DeMosaic, WhiteBalanceScalesRedAndBlueOnly) {
    const struct {
        float red, blu;
        float lum, hue, sat;
    } cases[] = {
        {2, 1, 50, 0, 0.5f},    // (50, 25, 25)
        {1, 2, 50, 240, 0.5f},  // (25, 25, 50)
        {0.5f, 0.5f, 25, 120, 0.5f},
        {-1, 1, 25, 180, 1},  // red below 0 counts as 0
    };
    for (const auto& c : cases) {
        clsMosaicDemosaic t = tool("RGGB", "BLI");
        t.RedFactor(c.red);
        t.BluFactor(c.blu);
        const Colour r = demosaic(t, filled(5, 5, 25));
        expectPixel(r, 2, 2, c.lum, c.hue, c.sat);
        expectPixel(r, 0, 0, 0, 0, 0);
    }
}

TEST(DeMosaic, VngIsTheBilinearInterpolation) {
    const Plane m = randomMosaic(9, 8, 1);
    for (const char* cfa : {"RGGB", "GBRG"}) {
        clsMosaicDemosaic bli = tool(cfa, "BLI"), vng = tool(cfa, "VNG");
        expectSame(demosaic(vng, m), demosaic(bli, m));
    }
}

// A red sample of 18 on a field of 10 (RGGB, 9 x 9): at the spike
// G = 10 + 0.5 (72 - 40) / 8 = 12, B = 10 + 0.75 (108 - 60) / 8 = 14.5; two
// rows below, a red site whose V2 holds it: G = 10 + 0.5 (40 - 48) / 8 = 9.5,
// B = 10 + 0.75 (60 - 72) / 8 = 8.875.
TEST(DeMosaic, GradientAwareCorrectionsAtRedSites) {
    Plane m = filled(9, 9, 10);
    m(4, 4) = 18;
    clsMosaicDemosaic gabi = tool("RGGB", "GABI"), bli = tool("RGGB", "BLI");
    const Colour g = demosaic(gabi, m), b = demosaic(bli, m);
    expectPixel(g, 4, 4, 18, 335, 1.0f / 3);  // hue 60 (12 - 14.5) / 6 + 360
    expectPixel(g, 4, 6, 10, float(60 * 0.625 / 1.125), 0.1125f);
    expectPixel(b, 4, 4, 18, 0, 8.0f / 18);
    // The ring inside the border keeps the first pass.
    for (int i = 1; i <= 7; ++i) {
        for (auto [x, y] : {std::pair{1, i}, std::pair{i, 1}, std::pair{7, i}, std::pair{i, 7}}) {
            EXPECT_EQ(g.Lum(x, y), b.Lum(x, y)) << x << "," << y;
            EXPECT_EQ(g.hue(x, y), b.hue(x, y)) << x << "," << y;
        }
    }
}

TEST(DeMosaic, NarrowMosaics) {
    // Three wide: the second pass visits nothing. Two wide: nothing is visited.
    for (auto [w, h] : {std::pair{3, 6}, std::pair{6, 3}}) {
        const Plane m = randomMosaic(w, h, 7);
        clsMosaicDemosaic gabi = tool("RGGB", "GABI"), bli = tool("RGGB", "BLI");
        expectSame(demosaic(gabi, m), demosaic(bli, m));
    }
    for (auto [w, h] : {std::pair{2, 6}, std::pair{6, 2}, std::pair{1, 1}})
        for (const char* method : {"BLI", "GABI", "ACP"}) {
            clsMosaicDemosaic t = tool("RGGB", method);
            const Colour c = demosaic(t, randomMosaic(w, h, 3));
            const Colour black{filled(w, h, 0), filled(w, h, 0), filled(w, h, 0)};
            expectSame(c, black);
        }
}

TEST(DeMosaic, CygmGivesPureGreenAtTheCyanSitesOnly) {
    const int w = 7, h = 6;
    for (const char* method : {"", "BLI", "PPG"}) {
        clsMosaicDemosaic t = tool("CYGM", method);
        const Colour c = demosaic(t, filled(w, h, 30));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x % 2 == 0 && y % 2 == 0 && inside(x, y, 2, w - 2, h - 2))
                    expectPixel(c, x, y, 30, 120, 1);
                else
                    expectPixel(c, x, y, 0, 0, 0);
            }
    }
}

// ---- Adaptive colour plane ----

// Grey where no rule reads the ring's zero green: the green region's own edge
// takes colour differences against it (at (2, 3) blue is (80 - 0 - 40) / 2 + 40).
TEST(AdaptiveColorPlane, UniformMosaicIsGreyAwayFromTheRing) {
    const int w = 10, h = 9;
    clsMosaicDemosaic t = tool("RGGB", "ACP");
    const Colour c = demosaic(t, filled(w, h, 40));
    for (int y = 3; y <= h - 4; ++y)
        for (int x = 3; x <= w - 4; ++x) expectPixel(c, x, y, 40, 0, 0);
    expectPixel(c, 2, 3, 60, 240, 1.0f / 3);  // (40, 40, 60)
    for (int x = 0; x < w; ++x) expectPixel(c, x, 0, 0, 0, 0);
}

// Every layout is the RGGB rule on the mosaic read from its red site: away
// from the ring, each pixel is the RGGB result of the same scene with its
// origin moved there; the pre-multipliers scale the layout's own red and blue
// sites.
TEST(AdaptiveColorPlane, OtherLayoutsAreRggbReadFromTheirOwnOrigin) {
    const struct {
        const char* cfa;
        int rx, ry;  // the red site of the layout's 2 x 2 cell
    } cases[] = {{"BGGR", 1, 1}, {"GRGB", 1, 0}, {"GBRG", 0, 1}};
    const int w = 12, h = 11;
    const Plane m = randomMosaic(w, h, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cfa);
        Plane shifted(0, w - 1 - c.rx, 0, h - 1 - c.ry);
        for (int y = 0; y <= shifted.ubound(2); ++y)
            for (int x = 0; x <= shifted.ubound(1); ++x) shifted(x, y) = m(x + c.rx, y + c.ry);
        clsMosaicDemosaic t = tool(c.cfa, "ACP"), rggb = tool("RGGB", "ACP");
        for (clsMosaicDemosaic* e : {&t, &rggb}) {
            e->RedPreMultiplier(2);
            e->BluPreMultiplier(3);
        }
        const Colour got = demosaic(t, m), want = demosaic(rggb, shifted);
        int lit = 0;
        for (int y = 3; y <= shifted.ubound(2) - 3; ++y)
            for (int x = 3; x <= shifted.ubound(1) - 3; ++x) {
                const int gx = x + c.rx, gy = y + c.ry;
                EXPECT_EQ(got.Lum(gx, gy), want.Lum(x, y)) << x << "," << y;
                EXPECT_EQ(got.hue(gx, gy), want.hue(x, y)) << x << "," << y;
                EXPECT_EQ(got.Sat(gx, gy), want.Sat(x, y)) << x << "," << y;
                lit += got.Lum(gx, gy) > 0;
            }
        EXPECT_GT(lit, (shifted.ubound(1) - 5) * (shifted.ubound(2) - 5) / 2);  // not black
    }
}

TEST(AdaptiveColorPlane, PreMultipliersScaleRedAndBlueSamples) {
    // Red 2 doubles exactly the samples at even x and even y.
    const Plane m = randomMosaic(9, 8, 5);
    Plane doubled = m;
    for (int y = 0; y < 8; y += 2)
        for (int x = 0; x < 9; x += 2) doubled(x, y) *= 2;
    clsMosaicDemosaic scaled = tool("RGGB", "ACP"), plain = tool("RGGB", "ACP");
    scaled.RedPreMultiplier(2);
    expectSame(demosaic(scaled, m), demosaic(plain, doubled));

    // On a field of 10: red 20, green 10, blue 30 inside.
    scaled.BluPreMultiplier(3);
    expectPixel(demosaic(scaled, filled(9, 8, 10)), 4, 4, 30, 270, 2.0f / 3);
}

TEST(AdaptiveColorPlane, SidesUnderFiveHaveNoGreen) {
    for (auto [w, h] : {std::pair{4, 7}, std::pair{7, 4}}) {
        clsMosaicDemosaic t = tool("RGGB", "ACP");
        const Colour c = demosaic(t, filled(w, h, 40));
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) expectPixel(c, x, y, 40, 300, 1);
    }
}

// Rows 0-4 hold 10, rows 5-8 hold 50. At the red site (4, 4) the vertical
// gradient is 80 and the horizontal 0, so green comes from the left and right
// (10; the balanced form would give 15) and the pixel stays grey 10.
TEST(AdaptiveColorPlane, HorizontalEdgeTakesGreenAlongTheEdge) {
    Plane m(0, 8, 0, 8);
    for (int y = 0; y <= 8; ++y)
        for (int x = 0; x <= 8; ++x) m(x, y) = y <= 4 ? 10.0f : 50.0f;
    clsMosaicDemosaic t = tool("RGGB", "ACP");
    expectPixel(demosaic(t, m), 4, 4, 10, 0, 0);
}

// ---- Errors ----

TEST(MosaicDemosaicErrors, PlanesSmallerThanLumRaiseNineAndChangeNothing) {
    clsMosaicDemosaic t;
    Colour img = uniform(6, 5, 40, 20, 0.75f);
    img.Sat = filled(6, 4, 0.75f);
    const Colour before = img;
    try {
        t.Mosaic(img.Lum, img.hue, img.Sat);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
    expectSame(img, before);

    Plane empty, h, s;
    t.DeMotype("BLI");
    try {
        t.DeMosaic(empty, h, s);
        FAIL() << "no error";
    } catch (const KorError& e) {
        EXPECT_EQ(e.number(), 9);
    }
}

TEST(MosaicDemosaicErrors, OverflowFromFiniteInputRaisesSixAndChangesNothing) {
    auto expectSix = [](auto run, const char* what) {
        SCOPED_TRACE(what);
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), 6);
        }
    };
    // Value 1e30 and saturation 1e30: green V (1 - S) is far beyond a float.
    Colour img = uniform(4, 4, 1e30f, 0, 1e30f);
    const Colour before = img;
    clsMosaicDemosaic t;
    expectSix([&] { t.Mosaic(img.Lum, img.hue, img.Sat); }, "mosaic");
    expectSame(img, before);

    Colour m{filled(5, 5, 10), filled(5, 5, 1), filled(5, 5, 2)};
    const Colour mBefore = m;
    clsMosaicDemosaic wb = tool("RGGB", "BLI");
    wb.RedFactor(1e38f);
    expectSix([&] { wb.DeMosaic(m.Lum, m.hue, m.Sat); }, "white balance");
    expectSame(m, mBefore);

    // The pre-multiplication overflows at the border's red sample too.
    Plane big = filled(3, 3, 1e30f);
    Plane h, s;
    clsMosaicDemosaic pre = tool("RGGB", "ACP");
    pre.RedPreMultiplier(1e30f);
    expectSix([&] { pre.DeMosaic(big, h, s); }, "pre-multiplier");
    EXPECT_EQ(big.vec(), filled(3, 3, 1e30f).vec());

    // A mosaic that is not finite already is not an overflow.
    Plane nan = filled(5, 5, std::numeric_limits<float>::quiet_NaN());
    clsMosaicDemosaic bli = tool("RGGB", "BLI");
    EXPECT_TRUE(bli.DeMosaic(nan, h, s));
}

}  // namespace
