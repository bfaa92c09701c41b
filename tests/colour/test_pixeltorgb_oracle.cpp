// The per-pixel hexcone rule against Python's colorsys.hsv_to_rgb.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "colour/colorops.h"
#include "oracle.h"

namespace {

struct Triple {
    float hue, sat, lum;
};

}  // namespace

// 2,000 random pixels and the edges of the model: hue exactly 360 (read as 0),
// saturation 0 (grey at the luminance). colorsys takes hue / 360.
TEST(PixelToRGBOracle, HexconeMatchesColorsys) {
    std::mt19937 gen(72);
    std::uniform_real_distribution<float> hue(0.0f, 360.0f), sat(0.0f, 1.0f), lum(0.0f, 65535.0f);
    std::vector<Triple> t;
    for (int i = 0; i < 2000; ++i) t.push_back({hue(gen), sat(gen), lum(gen)});
    for (float l : {1.0f, 255.0f, 40000.0f}) {
        t.push_back({360.0f, 1.0f, l});
        t.push_back({360.0f, 0.3f, l});
        t.push_back({217.0f, 0.0f, l});
        t.push_back({0.0f, 1.0f, l});
        t.push_back({300.0f, 1.0f, l});
    }
    std::ostringstream script;
    script << "import colorsys\nrows = [\n";
    char buf[96];
    for (const Triple& p : t) {
        std::snprintf(buf, sizeof buf, "(%.9g, %.9g, %.9g),\n", p.hue, p.sat, p.lum);
        script << buf;
    }
    script << "]\nfor h, s, v in rows:\n    print('%.17g %.17g %.17g' % colorsys.hsv_to_rgb(h / 360.0, s, v))\n";
    std::istringstream out(oracle::runPython(script.str()));
    for (const Triple& p : t) {
        double want[3];
        ASSERT_TRUE(out >> want[0] >> want[1] >> want[2]);
        float got[3] = {-1, -1, -1};
        ColorOps::ConvertPixelToRGB(p.hue, p.sat, p.lum, got[0], got[1], got[2]);
        // Relative to the pixel's scale, its luminance.
        const double tol = 1e-5 * p.lum;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], tol) << "h=" << p.hue << " s=" << p.sat << " v=" << p.lum << " channel " << c;
    }
}

// A negative luminance counts as 0 whatever the colour.
TEST(PixelToRGBOracle, NegativeLuminanceIsBlack) {
    for (const Triple& p : {Triple{0, 1, -5}, Triple{123.5f, 0.4f, -1e4f}, Triple{240, 0, -0.5f}}) {
        float r = 9, g = 9, b = 9;
        ColorOps::ConvertPixelToRGB(p.hue, p.sat, p.lum, r, g, b);
        EXPECT_EQ((std::vector<float>{r, g, b}), (std::vector<float>{0, 0, 0})) << p.hue;
    }
}
