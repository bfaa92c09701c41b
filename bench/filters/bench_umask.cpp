// The profile-kernel engine's Gaussian blur (contrast 0) at radius 2 and 32
// on a 6000 x 4000 plane, and scipy.ndimage.gaussian_filter with the same
// sigma and truncation in the same run (timed inside Python).
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "filters/umask.h"
#include "ui/scriptedui.h"

#include "../support/benchapp.h"
#include "../support/benchplanes.h"
#include "../support/benchpython.h"

namespace {

constexpr int W = kBenchW, H = kBenchH;

const VBArray<float>& source() {
    static const VBArray<float> plane = normalPlane(2000.0f, 300.0f);
    return plane;
}

void BM_GaussianBlur(benchmark::State& s) {
    const float radius = float(s.range(0));
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = source();
        s.ResumeTiming();
        UMask::ApplyUnsharpMask(p, 1, UMask::umGaussian, radius, 0, -1);
        benchmark::DoNotOptimize(p.data());
    }
}

// Seconds of one scipy round: sigma R, truncated where the engine's
// half-width h ends (truncate = h / R).
double scipySeconds(int radius) {
    const int half = UMask::BuildProfile(UMask::umGaussian, float(radius), 1, W).HalfWidth;
    std::ostringstream script;
    script << "import time, numpy as np\nfrom scipy import ndimage\n"
              "p = np.random.default_rng(1).normal(2000, 300, (" << H << ", " << W << ")).astype(np.float32)\n"
              "t = time.perf_counter()\n"
              "o = ndimage.gaussian_filter(p, sigma=" << radius << ", truncate=" << double(half) / radius
           << ", mode='constant')\n"
              "print(time.perf_counter() - t)\n";
    return pythonSeconds(script.str());
}

void BM_scipy_gaussian_filter(benchmark::State& s) {
    for (auto _ : s) {
        const double t = scipySeconds(int(s.range(0)));
        if (t < 0) s.SkipWithError("scipy not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_GaussianBlur)->Arg(2)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_gaussian_filter)->Arg(2)->Arg(32)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The engine shows the status window.
    benchApplication(argv[0]);
    ScriptedUi ui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
