// The random generators at 6000 x 4000: 8 random objects (every object
// reaches every pixel) and 32767 random stars with their blur.
#include <benchmark/benchmark.h>

#include "synthetic/syntheticimages.h"

#include "../support/benchapp.h"
#include "../support/benchplanes.h"

namespace {

// Built once on first call from the fixed seed and shared by both benchmarks, so every round
// starts from the same plane.
const VBArray<float>& sky() {
    static const VBArray<float> plane = normalPlane(100.0f, 10.0f);
    return plane;
}

void BM_ManyObjects(benchmark::State& s) {
    VBArray<float> p;
    for (auto _ : s) {
        // The copy back to the clean plane is left out of the timing; without it each round would
        // add onto the previous round's result.
        s.PauseTiming();
        p = sky();
        s.ResumeTiming();
        SyntheticImages::Synthetic_AddManyObjects(p, 8, 599.9f, 400, -12345);
        benchmark::DoNotOptimize(p.data());
    }
}

void BM_ManyStarsBlurred(benchmark::State& s) {
    // The offscreen application object is made once here, before any timed round, so its start-up
    // is not counted.
    benchApplication("bench_synthetic");
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = sky();
        s.ResumeTiming();
        SyntheticImages::Synthetic_AddManyStars(p, 32767, 1.6f, 100, -12345);
        benchmark::DoNotOptimize(p.data());
    }
}

}  // namespace

BENCHMARK(BM_ManyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyStarsBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
