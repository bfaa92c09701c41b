// The colour calculator's weights against Python: each flux brought to the
// zenith as a magnitude correction of k × (X − 1), X from the altitude's
// zenith distance, then divided by the largest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "colour/colorcalc.h"
#include "oracle.h"

TEST(ColorCalcOracle, WeightsMatchZenithCorrectedFluxes) {
    struct Row {
        int set;
        float altitude;
        ColorCalc::Six flux;
    };
    // The fixed seed makes the 300 random rows the same on every run.
    std::mt19937 gen(113);
    std::uniform_real_distribution<float> flux(100.0f, 60000.0f), alt(5.0f, 90.0f);
    std::vector<Row> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i % 3, alt(gen), {flux(gen), flux(gen), flux(gen), flux(gen), flux(gen), flux(gen)}});
    // At altitude 90, X is 1 and nothing is corrected, giving weights 0.25, 0.5 and 1; at altitude
    // 1, X is 1 / cos 89°, about 57.3.
    rows.push_back({0, 90, {1, 2, 4, 0, 0, 0}});
    rows.push_back({0, 1, {10000, 10000, 10000, 0, 0, 0}});
    const float kr = 0.128f, kg = 0.202f, kb = 0.295f;

    std::ostringstream script;
    script << "import math\nrows = [\n";
    char buf[256];
    for (const Row& r : rows) {
        // `%.9g` is enough digits for a float to round-trip, so Python receives exactly the values
        // passed to CalculateWeights.
        std::snprintf(buf, sizeof buf, "(%d, %.9g, %.9g, %.9g, %.9g, %.9g, %.9g, %.9g),\n", r.set, r.altitude,
                      r.flux[0], r.flux[1], r.flux[2], r.flux[3], r.flux[4], r.flux[5]);
        script << buf;
    }
    std::snprintf(buf, sizeof buf, "]\nk = (%.9g, %.9g, %.9g)\n", kr, kg, kb);
    script << buf
           << "for s, a, R, G, B, C, M, Y in rows:\n"
              "    X = 1 / math.cos(math.radians(90 - a))\n"
              "    if s == 1:\n"
              "        R, G, B = M + Y - C, C + Y - M, C + M - Y\n"
              "    z = [f * 10 ** (0.4 * kk * (X - 1)) for f, kk in zip((R, G, B), k)]\n"
              "    w = [v / max(z) for v in z]\n"
              "    if s == 0: w += [0, 0, 0]\n"
              "    elif s == 1: w += [1, 1, 1]\n"
              "    else: w += [C / (G + B), M / (B + R), Y / (G + R)]\n"
              "    print(' '.join('%.17g' % v for v in w))\n";
    std::istringstream out(oracle::runPython(script.str()));
    for (const Row& r : rows) {
        const ColorCalc::Six got = ColorCalc::CalculateWeights(r.set, r.flux, r.altitude, kr, kg, kb);
        for (size_t i = 0; i < 6; ++i) {
            double want = 0;
            // The Python output is read one number per weight, in row order, and the test stops if
            // the output runs short.
            ASSERT_TRUE(out >> want);
            // The tolerance is 2e-5 relative to the expected value when its magnitude is above 1,
            // and 2e-5 absolute below that.
            EXPECT_NEAR(got[i], want, 2e-5 * std::max(1.0, std::abs(want)))
                << "set " << r.set << " altitude " << r.altitude << " weight " << i;
        }
    }
}
