// The kernel against the field's reference tools: photutils' aperture sums
// and annulus pixels, an astropy Gaussian2D fit, and erfa's calendar dates.
#include <QString>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "oracle.h"
#include "photfixture.h"

using namespace photfix;

namespace {

// Writes the plane as raw float32 rows (numpy's [y, x]) and returns the path.
std::string WritePlane(const VBArray<float>& p, const std::string& stem) {
    // The test fixture's pixels are handed to numpy unchanged, so both sides measure the same
    // floats.
    const std::string path = oracle::tempPath(stem);
    oracle::writeFloats(path, p.vec());
    return path;
}

}  // namespace

// Thirty stars of random shape on noisy sky are measured by StarBrightness and by photutils. The
// aperture sum, the count of sky pixels kept and the mean trimmed sky must agree.
TEST(PhotometryOracle, ApertureSumAndTrimmedSkyMatchPhotutils) {
    constexpr int W = 240, H = 200;
    constexpr float DiaRad = 6, Inn = 9, Out = 15;
    // A fixed seed keeps the field, and so the expected numbers, the same on every run.
    std::mt19937 rng(30);
    std::uniform_real_distribution<double> across(0, 1);
    std::normal_distribution<double> noise(0, 5);
    VBArray<float> p = Plane(W, H);
    // Sky of 200 with Gaussian noise of sigma 5.
    for (float& v : p.vec()) v = float(200 + noise(rng));
    // Centres that no pixel centre lies exactly on a radius of (photutils'
    // "center" method leaves such a pixel out, the kernel keeps it).
    std::vector<std::pair<float, float>> stars;
    // Candidates are drawn until 30 pass the radius check below.
    while (stars.size() < 30) {
        const float x = float(20 + across(rng) * (W - 40)), y = float(20 + across(rng) * (H - 40));
        bool clear = true;
        // ±16 pixels covers every pixel that the outer radius of 15 can reach around the centre.
        for (int px = int(x) - 16; px <= int(x) + 16; ++px)
            for (int py = int(y) - 16; py <= int(y) + 16; ++py) {
                const double r = std::hypot(px - double(x), py - double(y));
                // A pixel within 1e-3 of any radius rejects the centre.
                for (double R : {DiaRad, Inn, Out}) clear = clear && std::abs(r - R) > 1e-3;
            }
        if (!clear) continue;
        stars.emplace_back(x, y);
        // Peaks 500 to 4500, sigmas 1.2 to 3.2 on each axis and a turn of 0 to 3 radians.
        AddStar(p, x, y, 500 + 4000 * across(rng), 1.2 + 2 * across(rng), 1.2 + 2 * across(rng), across(rng) * 3);
    }
    const std::string path = WritePlane(p, "field.raw");
    std::ostringstream script;
    // Seventeen digits print each float centre so Python reads back the exact value used here.
    script.precision(17);
    script << "import numpy as np\n"
              "from photutils.aperture import CircularAperture, CircularAnnulus, aperture_photometry\n"
           << "d = np.fromfile('" << path << "', dtype=np.float32).reshape(" << H << ", " << W << ")\n"
           << "pos = [";
    for (auto [x, y] : stars) script << "(" << x << "," << y << "),";
    script << "]\n"
           << "t = aperture_photometry(d, CircularAperture(pos, r=" << DiaRad << "), method='center')\n"
           << "for (x, y), s in zip(pos, t['aperture_sum']):\n"
           << "    v = np.sort(CircularAnnulus((x, y), r_in=" << Inn << ", r_out=" << Out
           << ").to_mask(method='center').get_values(d).astype(np.float64))\n"
           << "    n = len(v); q = int(np.round(0.2 * n))\n"
           << "    print(repr(float(s)), repr(float(np.mean(v[q:n - q]))), n - 2 * q)\n";
    std::istringstream expected(oracle::runPython(script.str()));
    // The raw file is deleted once Python has printed its results.
    std::remove(path.c_str());
    for (auto [x, y] : stars) {
        double sum = 0, sky = 0;
        int kept = 0;
        // Python prints one line per star, in the order of stars.
        ASSERT_TRUE(expected >> sum >> sky >> kept);
        float st = 0, sk = 0, mx = 0;
        int32_t stPix = 0, skPix = 0;
        ASSERT_TRUE(Photometry::StarBrightness(p, x, y, 1, DiaRad, Inn, Out, st, stPix, sk, skPix, mx));
        // The tolerances are relative to the expected values.
        EXPECT_NEAR(st, sum, 1e-5 * std::abs(sum)) << x << "," << y;
        EXPECT_EQ(skPix, kept) << x << "," << y;
        EXPECT_NEAR(sk / float(skPix), sky, 1e-5 * std::abs(sky)) << x << "," << y;
    }
}

// Symmetric stars of four widths are measured by Sigma and fitted with an astropy Gaussian2D plus
// a constant. Both fitted axis widths must lie within 0.01 of Sigma's result.
TEST(PhotometryOracle, SigmaMatchesAnAstropyGaussianFit) {
    constexpr int N = 61;
    const double widths[] = {1.3, 1.73, 2.46, 3.1};
    std::vector<float> ours;
    std::vector<std::string> paths;
    std::ostringstream script;
    script << "import numpy as np\n"
              "from astropy.modeling import models, fitting\n"
           << "y, x = np.mgrid[0:" << N << ", 0:" << N << "]\n"
           << "for p in [";
    // Each star is centred at (30, 30) with a peak of 1000 on a sky of 100.
    for (double width : widths) {
        VBArray<float> p = Plane(N, N, 100);
        AddStar(p, 30, 30, 1000, width, width);
        float sigma = 0;
        ASSERT_TRUE(Photometry::Sigma(p, 30, 30, 1, 9, 14, 20, sigma));
        ours.push_back(sigma);
        paths.push_back(WritePlane(p, "star" + std::to_string(paths.size()) + ".raw"));
        script << "'" << paths.back() << "',";
    }
    // The fit starts away from the true centre, peak and sky, so it has to converge on its own.
    script << "]:\n"
           << "    d = np.fromfile(p, dtype=np.float32).reshape(" << N << ", " << N << ").astype(np.float64)\n"
           << "    m = models.Gaussian2D(800, 30.5, 29.5, 2.5, 2.5) + models.Const2D(90)\n"
           << "    f = fitting.LevMarLSQFitter()(m, x, y, d, maxiter=500)\n"
           << "    print(repr(float(f.x_stddev_0.value)), repr(float(f.y_stddev_0.value)))\n";
    std::istringstream fit(oracle::runPython(script.str()));
    // Every plane file is removed before the results are compared.
    for (const std::string& path : paths) std::remove(path.c_str());
    for (size_t i = 0; i < ours.size(); ++i) {
        double sx = 0, sy = 0;
        ASSERT_TRUE(fit >> sx >> sy);
        // std::abs is used because the fitted standard deviations may come out negative.
        EXPECT_NEAR(ours[i], std::abs(sx), 0.01) << widths[i];
        EXPECT_NEAR(ours[i], std::abs(sy), 0.01) << widths[i];
    }
}

// ComputeJD is compared with erfa.cal2jd over 200 seeded random dates, times and zones.
TEST(PhotometryOracle, ComputeJDMatchesErfa) {
    std::mt19937 rng(2451545);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct Obs {
        QString date, time;
        int y, m, d, h, mi, s;
        double zone;
    };
    std::vector<Obs> all;
    std::ostringstream script;
    script.precision(17);
    script << "import erfa\nfor y, m, d, h, mi, s, z in [";
    for (int i = 0; i < 200; ++i) {
        Obs o;
        // Days stop at 28, so every drawn month has that day.
        o.y = pick(1900, 2100), o.m = pick(1, 12), o.d = pick(1, 28);
        o.h = pick(0, 23), o.mi = pick(0, 59), o.s = pick(0, 59);
        // Zones run from -12 to +14 hours in quarter-hour steps.
        o.zone = pick(-48, 56) / 4.0;
        o.date = QString::asprintf("%04d-%02d-%02d", o.y, o.m, o.d);
        o.time = QString::asprintf("%02d:%02d:%02d", o.h, o.mi, o.s);
        all.push_back(o);
        script << "(" << o.y << "," << o.m << "," << o.d << "," << o.h << "," << o.mi << "," << o.s << ","
               << o.zone << "),";
    }
    // cal2jd gives the Julian date at 0h. The zone is added to the clock time, so for example
    // 07:00 at zone 5 gives 12:00 UT.
    script << "]:\n"
              "    a, b = erfa.cal2jd(y, m, d)\n"
              "    print(repr(float(a) + float(b) + (h + mi / 60 + s / 3600 + z) / 24))\n";
    std::istringstream expected(oracle::runPython(script.str()));
    for (const Obs& o : all) {
        double jd = 0;
        ASSERT_TRUE(expected >> jd);
        // 1e-8 days is about 0.9 ms. The eight-character times here keep all their seconds.
        EXPECT_NEAR(Photometry::ComputeJD(o.date, o.time, o.zone, 0, 0), jd, 1e-8)
            << o.date.toStdString() << " " << o.time.toStdString() << " " << o.zone;
    }
}
