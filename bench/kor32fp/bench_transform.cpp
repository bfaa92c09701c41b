// Geometric transforms on a 6000 x 4000 plane: a small rotation with a slight
// scale (the alignment of a stacked frame) and resampling to half and double size.
#include <benchmark/benchmark.h>

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {
// Every benchmark in this file uses one 6000 x 4000 plane, 24,000,000 floats or 96 MB per plane.
constexpr int W = 6000, H = 4000;

// The same w and h always give the same plane: a ramp of i % 997 (0 to 996) plus the top 8 bits of
// a linear congruential generator (0 to 255), both added to 500, so values lie between 500 and
// 1751.
VBArray<float> image(int w, int h) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    uint32_t s = 4321;
    for (size_t i = 0; i < a.size(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform.
        s = s * 1664525u + 1013904223u;
        a.data()[i] = 500.f + float(i % 997) + float(s >> 24);
    }
    return a;
}
}  // namespace

// The plane is built before the loop, so only the transform is timed.
static void BM_fpGenericTransformImage_rotate1p5_scale1p01(benchmark::State& s) {
    auto a = image(W, H);
    for (auto _ : s)
        benchmark::DoNotOptimize(fpGenericTransformImage(a.ppsa(), W / 2.f, H / 2.f, 3.5f, -2.25f, 1.5f, 1.01f, 1.01f));
}
// Real time is reported, so work done on other threads is counted.
BENCHMARK(BM_fpGenericTransformImage_rotate1p5_scale1p01)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpGenericTransformColorImage_rotate1p5_scale1p01(benchmark::State& s) {
    // Each of the three channels gets its own copy of the same content.
    auto r = image(W, H), g = image(W, H), b = image(W, H);
    for (auto _ : s)
        benchmark::DoNotOptimize(fpGenericTransformColorImage(r.ppsa(), g.ppsa(), b.ppsa(), W / 2.f, H / 2.f, 3.5f,
                                                              -2.25f, 1.5f, 1.01f, 1.01f));
}
BENCHMARK(BM_fpGenericTransformColorImage_rotate1p5_scale1p01)->Unit(benchmark::kMillisecond)->UseRealTime();

// The alignment of a stacked frame by whole pixels: no rotation, no scale.
static void BM_fpGenericTransformColorImage_shift(benchmark::State& s) {
    auto r = image(W, H), g = image(W, H), b = image(W, H);
    for (auto _ : s)
        benchmark::DoNotOptimize(
            fpGenericTransformColorImage(r.ppsa(), g.ppsa(), b.ppsa(), W / 2.f, H / 2.f, 2.0f, -3.0f, 0.0f, 1.0f, 1.0f));
}
BENCHMARK(BM_fpGenericTransformColorImage_shift)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpResample_half(benchmark::State& s) {
    // The only size fpResample receives is that of d, so 3000 x 2000 here chooses a halving.
    auto a = image(W, H), d = image(W / 2, H / 2);
    for (auto _ : s) benchmark::DoNotOptimize(fpResample(a.ppsa(), d.ppsa()));
}
BENCHMARK(BM_fpResample_half)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpResample_double(benchmark::State& s) {
    // The destination is 12000 x 8000, which is 384 MB of floats.
    auto a = image(W, H), d = image(2 * W, 2 * H);
    for (auto _ : s) benchmark::DoNotOptimize(fpResample(a.ppsa(), d.ppsa()));
}
BENCHMARK(BM_fpResample_double)->Unit(benchmark::kMillisecond)->UseRealTime();
