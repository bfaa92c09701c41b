// The Sobel, Laplacian and Frei & Chen edge kernels and a 5 x 5 custom kernel
// on a 6000 x 4000 plane, and scipy.ndimage doing the same in the same run
// (timed inside Python, so its start and the plane's making are not counted).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "filters/customfilter.h"
#include "filters/kernelfilters.h"
#include "../support/scipytime.h"

namespace {

constexpr int W = 6000, H = 4000;

// The libraries are found in the build's bin folder unless KORVANE_LIBDIR names another.
const bool kLibDirSet = [] {
    // The final 0 keeps any KORVANE_LIBDIR already set. This runs during static initialisation,
    // before main.
    setenv("KORVANE_LIBDIR", KOR_BENCH_LIBDIR, 0);
    return true;
}();

// Made once for the process: normal values around 20000 with sd 8000, seed 1, so a few fall below
// zero.
const VBArray<float>& source() {
    static const VBArray<float> plane = [] {
        VBArray<float> p(0, W - 1, 0, H - 1);
        std::mt19937 gen(1);
        std::normal_distribution<float> d(20000, 8000);
        for (float& v : p.vec()) v = d(gen);
        return p;
    }();
    return plane;
}

// Any kernel taking (source, out) can be timed. The output plane is allocated once and reused each
// round.
template <void (*Kernel)(const VBArray<float>&, VBArray<float>&)>
void BM_Own(benchmark::State& s) {
    source();  // made before the clock starts
    VBArray<float> out(0, W - 1, 0, H - 1);
    for (auto _ : s) {
        Kernel(source(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Custom5x5(benchmark::State& s) {
    // The weights cycle -3..3 in row order, e.g. i = 10 gives 10 % 7 - 3 = 0. This matches the
    // scipy peer's (np.arange(25) % 7 - 3). The adder 100 and factor 0.5 match its "0.5 * ... +
    // 100".
    for (size_t i = 0; i < 25; ++i) Filters::CustomKernel[i] = float(i % 7) - 3;
    Filters::CustomSize = 5;
    Filters::CustomAdder = 100;
    VBArray<float> src = source();
    VBArray<float> out(0, W - 1, 0, H - 1);
    for (auto _ : s) {
        // A nonzero return marks the run failed, but the loop keeps going.
        if (Filters::CustomConvolve(src, out, 0.5f) != 0) s.SkipWithError("fpCust5 failed");
        benchmark::DoNotOptimize(out.data());
    }
}

// Hands the shared helper this file's plane size.
void scipyRounds(benchmark::State& s, const char* body) { ::scipyRounds(s, W, H, body); }

void BM_scipy_sobel_hypot(benchmark::State& s) {
    scipyRounds(s, "o = np.hypot(nd.sobel(p, 0), nd.sobel(p, 1))\n");
}

void BM_scipy_laplacian(benchmark::State& s) {
    // Same 3 x 3 Laplacian weights, shifted by 32767.
    scipyRounds(s, "o = nd.correlate(p, np.array([[-1, -1, -1], [-1, 8, -1], [-1, -1, -1]], np.float32)) + 32767\n");
}

void BM_scipy_frei_chen_edge(benchmark::State& s) {
    scipyRounds(s,
                "r1 = nd.correlate(p, np.array([[1, 1.414, 1], [0, 0, 0], [-1, -1.414, -1]], np.float32))\n"
                "r2 = nd.correlate(p, np.array([[1, 0, -1], [1.414, 0, -1.414], [1, 0, -1]], np.float32))\n"
                "o = (r1 * r1 + r2 * r2) / (3 * nd.uniform_filter(p, 3) + 1)\n");
}

void BM_scipy_correlate_5x5(benchmark::State& s) {
    scipyRounds(s, "o = 0.5 * nd.correlate(p, (np.arange(25) % 7 - 3).reshape(5, 5).astype(np.float32)) + 100\n");
}

}  // namespace

// Name replaces the template's instantiation name. Each own kernel is registered next to its scipy
// peer so the two results sit together.
BENCHMARK(BM_Own<Filters::SobelKernel>)->Name("BM_SobelKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_sobel_hypot)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Own<Filters::LaplacianKernel>)->Name("BM_LaplacianKernel")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_laplacian)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Own<Filters::FreiChenEdge>)->Name("BM_FreiChenEdge")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_frei_chen_edge)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Custom5x5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_scipy_correlate_5x5)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
