// The morphology passes on 6000 x 4000 beside their scipy / scikit-image
// peers, each peer timed inside Python on the same plane (read from a raw
// file): one dilation beside grey_dilation with the 3 x 3 ring; an opening
// with N = 10 on a thresholded star field beside ten binary_opening rounds;
// skeletonization of the thresholded field (0 / 1) beside
// skimage.morphology.skeletonize (a different thinning: a speed peer only);
// and the 25 lines of a contour map (levels from the big histogram, then the
// marking passes) without a peer.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "filters/edge.h"

#include "../support/benchfiles.h"
#include "../support/benchplanes.h"
#include "../support/benchpython.h"

namespace {

// Sky 1000 +- 30 with 4000 Gaussian stars; pixels below 1150 set to 0.
const VBArray<float>& starField() {
    static const VBArray<float> field = [] {
        VBArray<float> p = normalPlane(1000, 30);
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> x(20, kBenchW - 20), y(20, kBenchH - 20), peak(300, 20000);
        std::uniform_real_distribution<float> sigma(1.2f, 3.5f);
        for (int k = 0; k < 4000; ++k) {
            const float cx = x(gen), cy = y(gen), a = peak(gen), s = sigma(gen);
            const int r = int(4 * s) + 1;
            for (int yy = int(cy) - r; yy <= int(cy) + r; ++yy)
                for (int xx = int(cx) - r; xx <= int(cx) + r; ++xx) {
                    const float dx = float(xx) - cx, dy = float(yy) - cy;
                    p(xx, yy) += a * std::exp(-(dx * dx + dy * dy) / (2 * s * s));
                }
        }
        for (float& v : p.vec())
            if (v < 1150) v = 0;
        return p;
    }();
    return field;
}

const VBArray<float>& binaryField() {
    static const VBArray<float> b = [] {
        VBArray<float> p = starField();
        for (float& v : p.vec()) v = v > 0 ? 1.0f : 0.0f;
        return p;
    }();
    return b;
}

const VBArray<float>& noise() {
    static const VBArray<float> p = normalPlane(20000, 8000);
    return p;
}

// Writes the plane for Python once per program; its path.
std::string rawFile(const VBArray<float>& p, const char* stem) {
    const std::string path = benchTempPath(stem);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(p.data()), std::streamsize(p.size() * sizeof(float)));
    return path;
}

void peer(benchmark::State& s, const VBArray<float>& plane, const char* stem, const std::string& imports,
          const std::string& body) {
    const std::string path = rawFile(plane, stem);
    const std::string script = imports + "\np = np.fromfile('" + path + "', dtype=np.float32).reshape(" +
                               std::to_string(kBenchH) + ", " + std::to_string(kBenchW) +
                               ")\nt = time.perf_counter()\n" + body + "\nprint(time.perf_counter() - t)\n";
    for (auto _ : s) {
        const double t = pythonSeconds(script);
        if (t < 0) s.SkipWithError("peer not available");
        s.SetIterationTime(t);
    }
    std::remove(path.c_str());
}

const std::string kScipy = "import time, numpy as np, scipy.ndimage as nd";

void BM_Dilation(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(Edge::Dilated(noise()).data());
}

void BM_scipy_grey_dilation(benchmark::State& s) {
    peer(s, noise(), "dilate", kScipy,
         "ring = np.ones((3, 3), bool); ring[1, 1] = False\no = nd.grey_dilation(p, footprint=ring)");
}

void BM_Opening10(benchmark::State& s) {
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = starField();
        s.ResumeTiming();
        for (int i = 0; i < 10; ++i) {
            Edge::DilateArray(p);
            Edge::ErodeArray(p);
        }
        benchmark::DoNotOptimize(p.data());
    }
}

void BM_scipy_binary_opening10(benchmark::State& s) {
    peer(s, starField(), "open", kScipy,
         "b = p > 0\nfor i in range(10):\n    b = nd.binary_opening(b, structure=np.ones((3, 3), bool))");
}

void BM_Skeletonize(benchmark::State& s) {
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = binaryField();
        s.ResumeTiming();
        benchmark::DoNotOptimize(Edge::ThinPlane(p));
    }
}

void BM_skimage_skeletonize(benchmark::State& s) {
    peer(s, binaryField(), "skel", "import time, numpy as np\nfrom skimage.morphology import skeletonize",
         "o = skeletonize(p > 0)");
}

void BM_ContourMap25(benchmark::State& s) {
    // The big histogram as the document keeps it: bin (v - min) / range x 100000, rounded.
    const VBArray<float>& p = noise();
    float lo = p.vec()[0], hi = lo;
    for (float v : p.vec()) lo = std::min(lo, v), hi = std::max(hi, v);
    VBArray<int32_t> H(0, 100000);
    for (float v : p.vec()) ++H(int32_t(std::nearbyint((double(v) - lo) / (double(hi) - lo) * 100000)));
    VBArray<float> R(0, kBenchW - 1, 0, kBenchH - 1);
    for (auto _ : s) {
        const std::vector<Edge::MapLine> lines = Edge::MapLines(H, lo, hi, (kBenchW - 8) * (kBenchH - 8), 25);
        for (const Edge::MapLine& l : lines) Edge::MarkContourPlane(p, R, l.Level, l.Value);
        benchmark::DoNotOptimize(R.data());
    }
}

}  // namespace

BENCHMARK(BM_Dilation)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_grey_dilation)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opening10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_binary_opening10)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Skeletonize)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_skimage_skeletonize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContourMap25)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
