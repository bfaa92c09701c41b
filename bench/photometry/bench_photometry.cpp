// 10,000 stars on a 4000 x 4000 field: two centroids and one StarBrightness
// each (radii 6, 9, 15), and photutils in the same run on the same field
// (aperture_photometry and the ApertureStats medians of the annuli, timed
// inside Python so that its start and the file read are not counted).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "fileio/photometry.h"

namespace {

// Field size in pixels and the number of stars placed on it; the Python script gets H and W from
// these to reshape the raw file.
constexpr int W = 4000, H = 4000, Stars = 10000;
// Centroid radius, star aperture radius, and the inner and outer sky annulus radii; the same
// numbers go into the photutils script, so both sides measure the same apertures.
constexpr float DRad = 6, DiaRad = 6, Inn = 9, Out = 15;

// The synthetic image, plus one start position per star, in star order.
struct Field {
    VBArray<float> plane;
    std::vector<std::pair<float, float>> stars;  // start positions, off the true centres
};

// Built once, on first call, by the static initialiser and shared by the kernel benchmark and the
// photutils export; the fixed seed makes every run produce the same field.
const Field& field() {
    static const Field f = [] {
        Field f;
        f.plane = VBArray<float>(0, W - 1, 0, H - 1);
        std::mt19937 rng(4000);
        std::normal_distribution<float> noise(0, 8);
        for (float& v : f.plane.vec()) v = 300 + noise(rng);
        // Centres lie in [20, W-21], so the ±10 stamp stays inside the plane: int(20)-10 = 10 and
        // int(3978.9)+10 = 3988, both within 0..3999.
        std::uniform_real_distribution<float> pos(20, W - 21), amp(200, 20000), off(-1.5f, 1.5f);
        std::uniform_real_distribution<float> width(1.2f, 2.5f);
        for (int i = 0; i < Stars; ++i) {
            const float x = pos(rng), y = pos(rng), a = amp(rng), s = width(rng);
            // A 21 x 21 stamp around the truncated centre gets a Gaussian of peak a and sigma s
            // added to the sky; overlapping stars simply add.
            for (int py = int(y) - 10; py <= int(y) + 10; ++py)
                for (int px = int(x) - 10; px <= int(x) + 10; ++px) {
                    const float dx = px - x, dy = py - y;
                    f.plane(px, py) += a * std::exp(-(dx * dx + dy * dy) / (2 * s * s));
                }
            // The recorded start is moved up to 1.5 pixels on each axis, so the centroid passes
            // have real work to do.
            f.stars.emplace_back(x + off(rng), y + off(rng));
        }
        return f;
    }();
    return f;
}

// Each star gets two centroid passes, the second starting from where the first left x and y, then
// one StarBrightness. Its return values are summed into the "measured" counter for the last
// iteration.
void BM_kernel_10000_stars(benchmark::State& s) {
    const Field& f = field();
    for (auto _ : s) {
        int measured = 0;
        for (auto [x0, y0] : f.stars) {
            float x = x0, y = y0;
            Photometry::Centroid(f.plane, 1, DRad, x, y);
            Photometry::Centroid(f.plane, 1, DRad, x, y);
            float st, sk, mx;
            int32_t stPix, skPix;
            measured += Photometry::StarBrightness(f.plane, x, y, 1, DiaRad, Inn, Out, st, stPix, sk, skPix, mx);
            benchmark::DoNotOptimize(sk);
        }
        s.counters["measured"] = measured;
    }
}

// Named by process id, so parallel runs get separate folders; TMPDIR is used only when it is set
// and non-empty.
std::string folder() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/korbench_phot_" + std::to_string(getpid());
}

// Seconds of photutils' aperture sums and annulus medians, run once.
std::pair<double, double> photutilsSeconds() {
    // Runs the Python script once per process; both photutils benchmarks read this same pair.
    static const std::pair<double, double> secs = [] {
        const Field& f = field();
        const std::string dir = folder();
        (void)std::system(("mkdir -p " + dir).c_str());
        {
            std::ofstream raw(dir + "/field.raw", std::ios::binary);
            // Writes plane.size() floats of 4 bytes each from the plane's buffer; Python reads
            // them back as float32 and reshapes them to H rows by W.
            raw.write(reinterpret_cast<const char*>(f.plane.data()), std::streamsize(f.plane.size() * 4));
            std::ofstream pos(dir + "/pos.txt");
            // Nine significant digits are enough for each float position to round-trip exactly.
            pos.precision(9);
            for (auto [x, y] : f.stars) pos << x << " " << y << "\n";
            std::ofstream py(dir + "/time.py");
            py << "import time, numpy as np\n"
                  "from photutils.aperture import CircularAperture, CircularAnnulus, ApertureStats, "
                  "aperture_photometry\n"
               << "d = np.fromfile('" << dir << "/field.raw', dtype=np.float32).reshape(" << H << ", " << W << ")\n"
               << "pos = np.loadtxt('" << dir << "/pos.txt')\n"
               << "t = time.perf_counter()\n"
               << "aperture_photometry(d, CircularAperture(pos, r=" << DiaRad << "), method='center')\n"
               << "a = time.perf_counter() - t\n"
               << "t = time.perf_counter()\n"
               << "m = ApertureStats(d, CircularAnnulus(pos, r_in=" << Inn << ", r_out=" << Out << ")).median\n"
               << "print(a, time.perf_counter() - t)\n";
        }
        // -1 marks failure: it stays if popen fails, and is restored if fewer than two numbers are
        // read.
        std::pair<double, double> r{-1, -1};
        FILE* p = popen(("/usr/bin/python3 " + dir + "/time.py").c_str(), "r");
        if (p && std::fscanf(p, "%lf %lf", &r.first, &r.second) != 2) r = {-1, -1};
        if (p) pclose(p);
        (void)std::system(("rm -rf " + dir).c_str());
        return r;
    }();
    return secs;
}

void BM_photutils_aperture_photometry(benchmark::State& s) {
    for (auto _ : s) {
        const double t = photutilsSeconds().first;
        // A negative time means the script did not run or print, so the benchmark is skipped.
        if (t < 0) s.SkipWithError("photutils not available");
        s.SetIterationTime(t);
    }
}

void BM_photutils_annulus_medians(benchmark::State& s) {
    for (auto _ : s) {
        const double t = photutilsSeconds().second;
        if (t < 0) s.SkipWithError("photutils not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_kernel_10000_stars)->Unit(benchmark::kMillisecond);
// One iteration with manual time: the reported figure is the time measured inside Python.
BENCHMARK(BM_photutils_aperture_photometry)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_photutils_annulus_medians)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
