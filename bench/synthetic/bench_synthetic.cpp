// The random generators at 6000 x 4000: 8 random objects (every object
// reaches every pixel) and 32767 random stars with their blur; and the CCD
// simulation with its default parameters on 4096 x 4096.
#include <benchmark/benchmark.h>

#include "synthetic/syntheticimages.h"

#include "../support/benchapp.h"
#include "../support/benchplanes.h"

namespace {

const VBArray<float>& sky() {
    static const VBArray<float> plane = normalPlane(100.0f, 10.0f);
    return plane;
}

void BM_ManyObjects(benchmark::State& s) {
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = sky();
        s.ResumeTiming();
        SyntheticImages::Synthetic_AddManyObjects(p, 8, 599.9f, 400, -12345);
        benchmark::DoNotOptimize(p.data());
    }
}

void BM_ManyStarsBlurred(benchmark::State& s) {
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

void BM_SimulateCCDImage(benchmark::State& s) {
    VBArray<float> sky4096(0, 4095, 0, 4095);
    sky4096.fill(100.0f);
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = sky4096;
        s.ResumeTiming();
        SyntheticImages::Synthetic_SimulateCCDImage(p, 1, 100, 5, 10, 3, 60, 1, -10, -12345, 1, 12, 20, -12345);
        benchmark::DoNotOptimize(p.data());
    }
}

}  // namespace

BENCHMARK(BM_SimulateCCDImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyStarsBlurred)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
