// The unsharp mask (Gaussian, contrast 2) at radius 2 and 10 and the added
// Gaussian noise on a 6000 x 4000 plane, beside a scipy.ndimage.gaussian_filter
// unsharp mask and numpy.random.Generator.normal in the same run (timed
// inside Python).
#include <benchmark/benchmark.h>

#include <random>
#include <sstream>
#include <string>

#include "../support/benchapp.h"
#include "../support/benchpython.h"
#include "filters/mdiaddgaussiannoise.h"
#include "filters/umask.h"
#include "base/random.h"
#include "ui/scriptedui.h"

#include "../support/benchplanes.h"

namespace {

constexpr int W = kBenchW, H = kBenchH;

const VBArray<float>& source() {
    static const VBArray<float> plane = normalPlane(2000.0f, 300.0f);
    return plane;
}

void BM_UnsharpMask(benchmark::State& s) {
    const float radius = float(s.range(0));
    VBArray<float> p;
    for (auto _ : s) {
        // The source plane is copied back outside the timing because ApplyUnsharpMask writes into
        // p in place. Without the copy, every round after the first would sharpen a plane that was
        // already sharpened.
        s.PauseTiming();
        p = source();
        s.ResumeTiming();
        UMask::ApplyUnsharpMask(p, 1, UMask::umGaussian, radius, 2, -1);
        benchmark::DoNotOptimize(p.data());
    }
}

void BM_AddGaussianNoise(benchmark::State& s) {
    // The generator is seeded once, before the loop. Later rounds therefore continue one fixed
    // sequence instead of restarting it, so a whole run gives the same noise each time.
    Random::Seed(1);
    VBArray<float> out;
    for (auto _ : s) {
        // The input is the shared source plane, read only, and the noise lands in out. No refill
        // is needed between rounds.
        Filters::AddGaussianNoise(source(), out, 25);
        benchmark::DoNotOptimize(out.data());
    }
}

// Seconds of one Python round of the given timed statement.
double roundSeconds(const std::string& timed) {
    // The script builds its own plane of the same H x W shape and distribution. Only the statement
    // between the two perf_counter calls is measured, so imports and the plane's creation are left
    // out. A negative result from pythonSeconds means Python or the library could not run.
    std::ostringstream script;
    script << "import time, numpy as np\nfrom scipy import ndimage\n"
              "g = np.random.default_rng(1)\n"
              "p = g.normal(2000, 300, (" << H << ", " << W << ")).astype(np.float32)\n"
              "t = time.perf_counter()\n" << timed << "\nprint(time.perf_counter() - t)\n";
    return pythonSeconds(script.str());
}

void BM_scipy_unsharp_mask(benchmark::State& s) {
    const int radius = int(s.range(0));
    // truncate is the engine's half-width over sigma, so scipy's kernel stops at the same pixel.
    // For example, a half-width of 6 at radius 2 gives truncate 3.0, and scipy's reach int(3.0 * 2
    // + 0.5) = 6.
    const int half = UMask::BuildProfile(UMask::umGaussian, float(radius), 1, W).HalfWidth;
    // 2 * p - blur equals p + 1 * (p - blur), the unsharp mask the engine is given with contrast
    // 2. mode='constant' pads outside the plane with zeros.
    const std::string timed = "o = 2 * p - ndimage.gaussian_filter(p, sigma=" + std::to_string(radius) +
                              ", truncate=" + std::to_string(double(half) / radius) + ", mode='constant')";
    for (auto _ : s) {
        const double t = roundSeconds(timed);
        if (t < 0) s.SkipWithError("scipy not available");
        s.SetIterationTime(t);
    }
}

void BM_numpy_normal(benchmark::State& s) {
    for (auto _ : s) {
        const double t = roundSeconds("o = p + g.normal(0, 25, p.shape).astype(np.float32)");
        if (t < 0) s.SkipWithError("numpy not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_UnsharpMask)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();
// With manual time, the reported figure is the seconds measured inside Python, not the wall time
// of starting the interpreter. Three rounds are fixed because each round runs a full script.
BENCHMARK(BM_scipy_unsharp_mask)->Arg(2)->Arg(10)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddGaussianNoise)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_numpy_normal)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // The engine shows the status window.
    benchApplication("bench_sharpen_noise");
    ScriptedUi ui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
