// The star generators against scipy and numpy: a 2-D Gaussian fitted to one
// star, the centroids of the default grid's 121 stars against the points and
// the draws that moved them, the random field's luminosity function and blur,
// the object profile evaluated by numpy, and the real star field's proper
// motion against astropy's space motion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>
#include <sstream>

#include "../filters/filterfixture.h"
#include "../kor32fp/ucac2catalogue.h"
#include "oracle.h"
#include "safearray/safearray.h"
#include "settings/startup.h"
#include "base/random.h"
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

TEST(SyntheticOracle, RandomStarClassesFollowThreeToTheMinusM) {
    // 30,000 stars, each alone on a whole pixel of a 257 x 257 plane (x and y
    // draws k / 256), their brightness draws from a generator of the test's
    // own; the blur fails, so each pixel holds one star's F = 2.5^m S.
    std::mt19937 e(2024);
    size_t n = 0;
    Random::SetSource([&] {
        const size_t star = n / 3, which = n++ % 3;
        if (which == 0) return float(e() >> 8) / 16777216.0f;
        return float(which == 1 ? star % 256 : star / 256) / 256.0f;
    });
    VBArray<float> a = zeros(257, 257);
    safearray_test::failNextLock(a.psa());
    SyntheticImages::Synthetic_AddManyStars(a, 29999, 1.6f, 1, -1);
    Random::SetSource({});
    ASSERT_EQ(n, 90000u);
    std::istringstream out = runOnPlane(a,
        "from scipy.stats import chisquare\n"
        "w = np.exp(-np.arange(-9, 10) ** 2 / 5.12).sum()\n"
        "v = a[a > 0]\n"
        "m = np.log(v / (w * w)) / np.log(2.5)\n"
        "k = np.rint(m * 100).astype(int)\n"
        "cls = np.arange(1001)\n"
        "p = 3.0 ** (-cls / 100)\n"
        "edges = np.minimum(cls // 50, 19)\n"
        "exp = np.bincount(edges, weights=p) / p.sum() * len(v)\n"
        "obs = np.bincount(np.minimum(k // 50, 19), minlength=20).astype(float)\n"
        "while exp[-1] < 5:\n"
        "    exp[-2] += exp[-1]; obs[-2] += obs[-1]; exp = exp[:-1]; obs = obs[:-1]\n"
        "print(len(v), np.abs(m * 100 - k).max(), k.min(), k.max(), chisquare(obs, exp).pvalue)\n");
    size_t stars = 0;
    double offClass = 1, pvalue = 0;
    int lowest = -1, highest = -1;
    out >> stars >> offClass >> lowest >> highest >> pvalue;
    EXPECT_EQ(stars, 30000u);
    EXPECT_LT(offClass, 0.01);  // every value is one of the 1001 classes
    EXPECT_GE(lowest, 0);
    EXPECT_LE(highest, 1000);
    EXPECT_GT(pvalue, 0.001);
}

TEST(SyntheticOracle, ABlurredRandomStarHasTheGivenSigma) {
    std::deque<float> draws{0.5f, 0.5f, 0.5f};  // class and the whole pixel (32, 32)
    Random::SetSource([&] {
        const float v = draws.front();
        draws.pop_front();
        return v;
    });
    VBArray<float> a = zeros(65, 65);
    SyntheticImages::Synthetic_AddManyStars(a, 0, 1.6f, 100, -1);
    Random::SetSource({});
    std::istringstream out = runOnPlane(a,
        "from scipy.optimize import curve_fit\n"
        "y, x = np.mgrid[0:65, 0:65]\n"
        "def g(p, amp, x0, y0, s):\n"
        "    return amp * np.exp(-((p[0] - x0) ** 2 + (p[1] - y0) ** 2) / (2 * s * s))\n"
        "p, _ = curve_fit(g, (x.ravel(), y.ravel()), a.ravel(), p0=(a.max(), 31, 31, 2))\n"
        "print(p[1], p[2], abs(p[3]))\n");
    double x0 = 0, y0 = 0, sigma = 0;
    out >> x0 >> y0 >> sigma;
    EXPECT_NEAR(x0, 32, 0.01);
    EXPECT_NEAR(y0, 32, 0.01);
    EXPECT_NEAR(sigma / 1.6, 1, 0.02);
}

TEST(SyntheticOracle, OneObjectEqualsNumpysProfile) {
    // Float intermediates, the square and the division in double, added to
    // what the plane holds.
    VBArray<float> a = zeros(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) a(x, y) = float(x + 0.25 * y);
    SyntheticImages::Synthetic_AddOneObject(a, 25.3f, 17.8f, 1000, 12.5f, 4.2f, 35);
    std::istringstream out = runOnPlane(a,
        "f = np.float32\n"
        "th = f(f(35) / 57.3)\n"
        "st, ct = f(np.sin(np.float64(th))), f(np.cos(np.float64(th)))\n"
        "y, x = np.mgrid[0:40, 0:60]\n"
        "dx = x.astype(f) - f(25.3); dy = y.astype(f) - f(17.8)\n"
        "u = st * dy + ct * dx; v = -st * dx + ct * dy\n"
        "r = np.sqrt(f(12.5) * (u * u) + f(4.2) * (v * v))\n"
        "q = (r / f((f(12.5) + f(4.2)) / f(2))).astype(np.float64)\n"
        "base = (x + 0.25 * y).astype(f).astype(np.float64)\n"
        "ref = (base + np.float64(f(1000)) / (q * q + 1)).astype(f)\n"
        "print(np.max(np.abs(a - ref) / np.spacing(np.abs(ref))), ref.max())\n");
    double ulps = 99, peak = 0;
    out >> ulps >> peak;
    EXPECT_LE(ulps, 1);
    EXPECT_GT(peak, 1000);
}

}  // namespace

namespace {

VBArray<float> flat(int w, int h, float v) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    a.fill(v);
    return a;
}

TEST(SyntheticCCDOracle, PhotonAndReadNoiseGiveTheMeanAndSpreadOfTheirSum) {
    // (Poisson(1000) + 5 N(0, 1)) / 2 + 100: mean 600, sd sqrt(1025) / 2 = 16.008.
    VBArray<float> a = flat(512, 512, 1000);
    SyntheticImages::Synthetic_SimulateCCDImage(a, 2, 100, 5, 0, 0, 60, 0, 0, -1, 1, 0, 20, -1);
    std::istringstream out = runOnPlane(a, "print(a.mean(), a.std())\n");
    double mean = 0, sd = 0;
    out >> mean >> sd;
    EXPECT_NEAR(mean, 600, 0.1);
    EXPECT_NEAR(sd, 16.008, 0.16);
}

TEST(SyntheticCCDOracle, SmallMeansFollowThePoissonDistribution) {
    VBArray<float> a = flat(256, 256, 5);
    SyntheticImages::Synthetic_SimulateCCDImage(a, 1, 0, 0, 0, 0, 60, 0, 0, -1, 1, 0, 20, -1);
    std::istringstream out = runOnPlane(a,
        "from scipy.stats import chisquare, poisson\n"
        "k = a.ravel()\n"
        "whole = np.all(k == np.rint(k))\n"
        "top = 15\n"
        "obs = np.bincount(np.minimum(k.astype(int), top), minlength=top + 1).astype(float)\n"
        "exp = np.append(poisson.pmf(np.arange(top), 5), poisson.sf(top - 1, 5)) * k.size\n"
        "print(int(whole), chisquare(obs, exp).pvalue)\n");
    int whole = 0;
    double pvalue = 0;
    out >> whole >> pvalue;
    EXPECT_EQ(whole, 1);
    EXPECT_GT(pvalue, 0.001);
}

TEST(SyntheticCCDOracle, TheDarkMapHasItsHeavyTailedQuantiles) {
    const VBArray<float> D = SyntheticImages::CCDDarkMap(399, 299, 0, -4321);
    std::istringstream out = runOnPlane(D,
        "q = np.array([0.1, 0.5, 0.9])\n"
        "print(*(np.quantile(a, q) / (1.082 * np.sqrt(np.tan(1.57 * q * q)))))\n");
    for (int i = 0; i < 3; ++i) {
        double ratio = 0;
        out >> ratio;
        EXPECT_NEAR(ratio, 1, 0.01) << i;
    }
}

}  // namespace

TEST(SyntheticOracle, RealStarfieldMovesStarsAsAstropysSpaceMotion) {
    // A star of Barnard's motion (-798.6 and +10328.1 mas a year, UCAC2's
    // 0.1 mas units) alone in a mini catalogue, at a position a 32-bit float
    // holds exactly; the field centred on it with the defaults' optics. Its
    // drawn centre against astropy's apply_space_motion from 2000.0 to the
    // image epoch, projected on the same tangent plane.
    app();
    ScriptedUi ui;
    const QString previousPath = KOR::UCAC2Path;
    readerfiles::TempDir cat;
    KOR::UCAC2Path = QString::fromStdString(cat.path()) + '/';
    constexpr double ra = 269.453125, dec = 4.71875;
    const double scale = double(911.0f / 0.0068f);  // pixels per radian
    constexpr int W = 256, H = 256;
    struct Case {
        int32_t pmRa, pmDec;  // 0.1 mas a year
        float imageEpoch;
    };
    const Case cases[] = {{-7986, 103281, 2010}, {-7986, 103281, 1990}, {25000, -4000, 2025.5f}};
    std::ostringstream script;
    script.precision(17);
    script << "import warnings\nwarnings.simplefilter('ignore')\n"
              "import numpy as np\nimport astropy.units as u\nfrom astropy.time import Time\n"
              "from astropy.coordinates import SkyCoord\n"
              "a0, d0, k = np.radians(" << ra << "), np.radians(" << dec << "), " << scale << "\n"
              "for pmra, pmdec, epoch in [";
    for (const Case& c : cases) script << "(" << c.pmRa << "," << c.pmDec << "," << c.imageEpoch << "),";
    script << "]:\n"
              "    s = SkyCoord(" << ra << " * u.deg, " << dec << " * u.deg, pm_ra_cosdec=pmra / 10 * u.mas / u.yr,"
              " pm_dec=pmdec / 10 * u.mas / u.yr, obstime=Time(2000.0, format='jyear'), frame='icrs')\n"
              "    m = s.apply_space_motion(new_obstime=Time(epoch, format='jyear'))\n"
              "    a, d = m.ra.radian, m.dec.radian\n"
              "    den = np.cos(d) * np.cos(d0) * np.cos(a - a0) + np.sin(d) * np.sin(d0)\n"
              "    xi = np.cos(d) * np.sin(a - a0) / den\n"
              "    eta = (np.sin(d) * np.cos(d0) - np.cos(d) * np.sin(d0) * np.cos(a - a0)) / den\n"
              "    print(repr(" << W / 2.0 << " - k * xi), repr(" << H / 2.0 - 2 << " - k * eta))\n";
    std::istringstream expected(oracle::runPython(script.str()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageEpoch);
        double wantX = 0, wantY = 0;
        ASSERT_TRUE(expected >> wantX >> wantY);
        std::filesystem::remove_all(cat.path());
        std::filesystem::create_directories(cat.path());
        ucac2test::Star star = ucac2test::at(ra, dec);
        star.mag = 1500;
        star.pmRa = c.pmRa;
        star.pmDec = c.pmDec;
        ucac2test::Catalogue main(false);
        main.add(star);
        main.write(cat.path());
        VBArray<float> a = zeros(W, H);
        SyntheticImages::Synthetic_AddRealStarfield(a, ra / 15, dec, 2000, c.imageEpoch, 203, 911, 0.0068f, 0,
                                                    8.8e9f, 60, 1.6f, 0);
        // The flux-weighted centre: the blur keeps it for a star away from the edges.
        double sx = 0, sy = 0, sum = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                sx += x * double(a(x, y));
                sy += y * double(a(x, y));
                sum += double(a(x, y));
            }
        ASSERT_GT(sum, 0);
        const double arcsecPerPixel = 206264.806 / scale;
        EXPECT_LT(std::hypot(sx / sum - wantX, sy / sum - wantY) * arcsecPerPixel, 0.05)
            << sx / sum << " " << sy / sum << " against " << wantX << " " << wantY;
    }
    KOR::UCAC2Path = previousPath;
}
