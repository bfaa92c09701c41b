// The heaviest repair fills: a Blended 300 x 300 rectangle (every interior
// pixel weighs the whole border) and a fat star fix with sky radius 100
// (about 30,000 disc pixels from a ring of about 630).
#include <benchmark/benchmark.h>

#include <random>

#include "pixeltools/patchfills.h"

namespace {

VBArray<float> skyPatch(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    VBArray<float> p(x1, x2, y1, y2);
    std::mt19937 gen(1);
    std::normal_distribution<float> d(1000, 30);
    for (float& v : p.vec()) v = d(gen);
    return p;
}

void BM_BlendedRectangle300(benchmark::State& s) {
    const VBArray<float> before = skyPatch(100, 399, 200, 499);
    VBArray<float> after;
    for (auto _ : s) {
        PixelTools::BlendedRectangle(before, after);
        benchmark::DoNotOptimize(after.data());
    }
}

void BM_FatStarFix100(benchmark::State& s) {
    const VBArray<float> before = skyPatch(400, 600, 400, 600);
    VBArray<float> after;
    for (auto _ : s) {
        PixelTools::FillDiscFromRing(before, after, 500, 500, 100, 6);
        PixelTools::AddGaussianStar(after, 500, 500, 5000, 1.6f);
        benchmark::DoNotOptimize(after.data());
    }
}

}  // namespace

BENCHMARK(BM_BlendedRectangle300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FatStarFix100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
