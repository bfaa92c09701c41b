// The brightness transfer kernel (Gamma) and the histogram shaping engine
// (Equalize) on a 6000 x 4000 plane, and numpy doing the same in the same run
// (timed inside Python, so its start and the plane's making are not counted).
// numpy's histogram at a million bins takes tens of seconds: one round only.
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "document/scalebrightness.h"
#include "document/shapehistogram.h"
#include "ui/scriptedui.h"

#include "../support/benchplanes.h"
#include "../support/benchpython.h"

namespace {

constexpr int W = kBenchW, H = kBenchH;

const VBArray<float>& source() {
    static const VBArray<float> plane = normalPlane(20000.0f, 8000.0f);
    return plane;
}

void BM_ScaleBrightnessGamma(benchmark::State& s) {
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = source();
        s.ResumeTiming();
        float p1 = 2.2f;
        Photometry::ScaleBrightness(p, 1000, 50000, 0, 65535, Photometry::bsGamma, true, false, p1, 0);
        benchmark::DoNotOptimize(p.data());
    }
}

void BM_ShapeHistogramEqualize(benchmark::State& s) {
    ScriptedUi ui;
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = source();
        s.ResumeTiming();
        float p1 = 4, p2 = 1, p3 = 0;
        BrightnessOps::ShapeHistogram(p, 1000, 50000, 0, 65535, BrightnessOps::hsEqualize, false, false, p1, p2, p3);
        benchmark::DoNotOptimize(p.data());
    }
}

// Seconds of one round of numpy on a plane of the same size and spread;
// Python prints them.
double numpySeconds(const std::string& body) {
    std::ostringstream script;
    script << "import time, numpy as np\n"
              "p = np.random.default_rng(1).normal(20000, 8000, (" << H << ", " << W << ")).astype(np.float32)\n"
              "imin, imax, omin, omax = np.float32(1000), np.float32(50000), np.float32(0), np.float32(65535)\n"
              "t = time.perf_counter()\n" << body << "print(time.perf_counter() - t)\n";
    return pythonSeconds(script.str());
}

void numpyRounds(benchmark::State& s, const char* body) {
    for (auto _ : s) {
        const double t = numpySeconds(body);
        if (t < 0) s.SkipWithError("numpy not available");
        s.SetIterationTime(t);
    }
}

// Window 1000..50000 onto 0..65535, clipped, gamma 2.2.
void BM_numpy_clip_power(benchmark::State& s) {
    numpyRounds(s,
                "v = np.clip((p - imin) / (imax - imin), np.float32(0), np.float32(1))\n"
                "v = np.power(v, np.float32(1 / 2.2))\n"
                "o = np.clip(v * (omax - omin) + omin, omin, omax)\n");
}

// 1,000,001 bins over the window, the running count matched against a flat
// target's running sum, each pixel given its bin's output value.
void BM_numpy_histogram_equalize(benchmark::State& s) {
    numpyRounds(s,
                "step = (imax - imin) / 1e6\n"
                "h, _ = np.histogram(p, bins=1000001, range=(imin - step / 2, imax + step / 2))\n"
                "c = np.cumsum(h)\n"
                "target = np.cumsum(np.full(1000001, c[-1] / 1e6))\n"
                "target *= c[-1] / target[-1]\n"
                "m = np.minimum(np.searchsorted(target, c), 1000000)\n"
                "m[-1] = m[-2]\n"
                "b = np.clip(np.rint((p.astype(np.float64) - imin) * 1e6 / (imax - imin)), 0, 1e6).astype(np.int32)\n"
                "o = (omin + np.float32((omax - omin) / 1e6) * m[b]).astype(np.float32)\n");
}

}  // namespace

BENCHMARK(BM_ScaleBrightnessGamma)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_numpy_clip_power)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapeHistogramEqualize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_numpy_histogram_equalize)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
