// The star generators against scipy and numpy: a 2-D Gaussian fitted to one
// star, and the centroids of the default grid's 121 stars against the points
// and the draws that moved them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "oracle.h"
#include "shell/random.h"
#include "synthetic/syntheticimages.h"

namespace {

VBArray<float> zeros(int w, int h) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    a.fill(0);
    return a;
}

// Runs script with the plane loaded as `a` (float64, indexed [y, x]) and
// returns what it printed.
std::istringstream runOnPlane(const VBArray<float>& plane, const std::string& script) {
    const std::string path = oracle::tempPath("plane.f32");
    oracle::writeFloats(path, plane.vec());
    std::string out;
    try {
        out = oracle::runPython("import numpy as np\na = np.fromfile('" + path + "', dtype=np.float32).reshape(" +
                                std::to_string(plane.count(2)) + ", " + std::to_string(plane.count(1)) +
                                ").astype(float)\n" + script);
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    std::remove(path.c_str());
    return std::istringstream(out);
}

TEST(SyntheticOracle, AFittedGaussianFindsTheStarsCentreAndWidth) {
    VBArray<float> a = zeros(128, 128);
    SyntheticImages::Synthetic_AddOneStar(a, 40.3f, 70.8f, 2.5f, 1000);
    std::istringstream out = runOnPlane(a,
        "from scipy.optimize import curve_fit\n"
        "y, x = np.mgrid[0:128, 0:128]\n"
        "def g(p, amp, x0, y0, s):\n"
        "    return amp * np.exp(-((p[0] - x0) ** 2 + (p[1] - y0) ** 2) / (2 * s * s))\n"
        "p, _ = curve_fit(g, (x.ravel(), y.ravel()), a.ravel(), p0=(40, 40, 70, 2))\n"
        "print(p[1], p[2], abs(p[3]), a.sum())\n");
    double x0 = 0, y0 = 0, sigma = 0, sum = 0;
    out >> x0 >> y0 >> sigma >> sum;
    EXPECT_NEAR(x0, 40.3, 0.01);
    EXPECT_NEAR(y0, 70.8, 0.01);
    EXPECT_NEAR(sigma, 2.5, 0.02);
    EXPECT_NEAR(sum, 1000, 0.01);
}

TEST(SyntheticOracle, DefaultGridStarsSitWithinHalfAPixelOfTheirPoints) {
    // The draws come from a generator of the test's own, so the jitter of every
    // star is known: x then y for each star, column by column.
    std::mt19937 e(99);
    std::vector<float> draws;
    Random::SetSource([&] {
        draws.push_back(float(e() >> 8) / 16777216.0f);
        return draws.back();
    });
    VBArray<float> a = zeros(512, 512);
    SyntheticImages::Synthetic_AddStarGrid(a, 10, 10, 1.6f, 1000);
    Random::SetSource({});
    ASSERT_EQ(draws.size(), 242u);
    std::ostringstream d;
    d.precision(9);
    for (float v : draws) d << v << ",";
    std::istringstream out = runOnPlane(a,
        "u = np.array([" + d.str() + "]).reshape(11, 11, 2)  # [column, row, (x, y)]\n"
        "pts = 45 + 42 * np.arange(11)\n"
        "worst_point = worst_draw = worst_flux = 0.0\n"
        "for i, px in enumerate(pts):\n"
        "    for j, py in enumerate(pts):\n"
        "        w = a[py - 12:py + 13, px - 12:px + 13]\n"
        "        yy, xx = np.mgrid[py - 12:py + 13, px - 12:px + 13]\n"
        "        cx, cy = (w * xx).sum() / w.sum(), (w * yy).sum() / w.sum()\n"
        "        worst_point = max(worst_point, abs(cx - px), abs(cy - py))\n"
        "        worst_draw = max(worst_draw, abs(cx - (px + u[i, j, 0] - 0.5)), abs(cy - (py + u[i, j, 1] - 0.5)))\n"
        "        worst_flux = max(worst_flux, abs(w.sum() - 1000))\n"
        "print(worst_point, worst_draw, worst_flux, abs(a.sum() - 121000))\n");
    double worstPoint = 1, worstDraw = 1, worstFlux = 1, total = 1;
    out >> worstPoint >> worstDraw >> worstFlux >> total;
    EXPECT_LT(worstPoint, 0.5);
    EXPECT_LT(worstDraw, 1e-4);
    EXPECT_LT(worstFlux, 0.01);
    EXPECT_LT(total, 0.5);
}

}  // namespace
