// The colour model against Python's colorsys (hue, saturation, value) on
// random triples, both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "fptest.h"
#include "oracle.h"

using fptest::plane;

namespace {

// Number of random triples sent to colorsys in each direction.
constexpr int N = 2000;

// Runs colorsys on the triples; returns its N result triples.
std::vector<std::array<double, 3>> colorsys(const char* function, const std::vector<std::array<double, 3>>& in) {
    // Builds a Python script that converts each triple and prints one result per line; 17
    // significant digits carry each double across exactly.
    std::ostringstream script;
    script.precision(17);
    script << "import colorsys\nxs = [";
    for (const auto& t : in) script << "(" << t[0] << "," << t[1] << "," << t[2] << "),";
    // colorsys works in fractions of 1, so its hue is a fraction of a turn and its value lies in 0
    // .. 1.
    script << "]\nfor a, b, c in xs:\n    print('%.17g %.17g %.17g' % colorsys." << function << "(a, b, c))\n";
    std::istringstream out(oracle::runPython(script.str()));
    std::vector<std::array<double, 3>> res(in.size());
    // Results come back in the order the triples were written.
    for (auto& r : res) out >> r[0] >> r[1] >> r[2];
    return res;
}

// Hues compared as fractions of a turn, 0 and 1 being the same hue.
double hueDistance(double a, double b) {
    // For example, 0.99 and 0.01 are 0.98 apart directly but 0.02 around the turn.
    double d = std::fabs(a - b);
    return std::min(d, 1 - d);
}

}  // namespace

TEST(ColourModelOracle, ForwardMatchesColorsys) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255);
    auto r = plane<uint8_t>(N, 1), g = plane<uint8_t>(N, 1), b = plane<uint8_t>(N, 1);
    std::vector<std::array<double, 3>> in(N);
    for (int i = 0; i < N; ++i) {
        r(i, 0) = uint8_t(byte(rng));
        // Every seventh green equals its red, which gives ties.
        g(i, 0) = uint8_t(i % 7 == 0 ? r(i, 0) : byte(rng));  // some ties
        b(i, 0) = uint8_t(byte(rng));
        // colorsys takes channels in 0 .. 1, so the bytes are divided by 255, and the luminance is
        // divided by 255 again below.
        in[i] = {r(i, 0) / 255.0, g(i, 0) / 255.0, b(i, 0) / 255.0};
    }
    auto l = plane(N, 1), s = plane(N, 1), h = plane(N, 1);
    ASSERT_EQ(saCombineRGBytes_to_LumSatHue(l.ppsa(), s.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa()), 0);
    const auto ref = colorsys("rgb_to_hsv", in);
    for (int i = 0; i < N; ++i) {
        // Hue is turned from degrees into turns, and the wrap-around distance lets 0 and 360
        // match.
        EXPECT_NEAR(hueDistance(h(i, 0) / 360.0, ref[i][0]), 0, 1e-4) << i;
        EXPECT_NEAR(s(i, 0), ref[i][1], 1e-4) << i;
        EXPECT_NEAR(l(i, 0) / 255.0, ref[i][2], 1e-4) << i;
    }

    // Float channels in 0 .. 1 with no sky and ratio 1.
    std::uniform_real_distribution<float> unit(0, 1);
    auto fr = plane(N, 1), fg = plane(N, 1), fb = plane(N, 1);
    for (int i = 0; i < N; ++i) {
        fr(i, 0) = unit(rng);
        fg(i, 0) = unit(rng);
        fb(i, 0) = unit(rng);
        in[i] = {fr(i, 0), fg(i, 0), fb(i, 0)};
    }
    // Sky 0 and ratio 1 leave the positive channels as they are, so luminance is compared without
    // scaling.
    ASSERT_EQ(fpColor_CombineRGBImages_to_LumSatHue(fr.ppsa(), fg.ppsa(), fb.ppsa(), 0, 0, 0, 1, 1, 1, l.ppsa(),
                                                    s.ppsa(), h.ppsa()),
              0);
    const auto ref2 = colorsys("rgb_to_hsv", in);
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(hueDistance(h(i, 0) / 360.0, ref2[i][0]), 0, 1e-4) << i;
        EXPECT_NEAR(s(i, 0), ref2[i][1], 1e-4) << i;
        EXPECT_NEAR(l(i, 0), ref2[i][2], 1e-4) << i;
    }
}

TEST(ColourModelOracle, InverseMatchesColorsys) {
    std::mt19937 rng(12);
    std::uniform_real_distribution<float> unit(0, 1), deg(0, 360);
    auto l = plane(N, 1), s = plane(N, 1), h = plane(N, 1);
    std::vector<std::array<double, 3>> in(N);
    for (int i = 0; i < N; ++i) {
        // Every 50th hue is exactly 360, which colorsys gets as 1.0. Every 13th saturation is 0,
        // which exercises the grey path.
        h(i, 0) = i % 50 == 0 ? 360.f : deg(rng);
        s(i, 0) = i % 13 == 0 ? 0.f : unit(rng);
        l(i, 0) = unit(rng);
        // colorsys takes hue, saturation and value in that order, with hue in turns; the library
        // takes luminance, saturation and hue.
        in[i] = {h(i, 0) / 360.0, s(i, 0), l(i, 0)};
    }
    auto r = plane(N, 1), g = plane(N, 1), b = plane(N, 1);
    ASSERT_EQ(fpColor_ConvertLumSatHue_to_RGBImages(l.ppsa(), s.ppsa(), h.ppsa(), r.ppsa(), g.ppsa(), b.ppsa()), 0);
    const auto ref = colorsys("hsv_to_rgb", in);
    for (int i = 0; i < N; ++i) {
        EXPECT_NEAR(r(i, 0), ref[i][0], 1e-4) << i;
        EXPECT_NEAR(g(i, 0), ref[i][1], 1e-4) << i;
        EXPECT_NEAR(b(i, 0), ref[i][2], 1e-4) << i;
    }
}
