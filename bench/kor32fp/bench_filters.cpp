// Filters and measurements on a 6000 x 4000 plane: kernel filters, the noise
// median, statistics, the wavelet transform and the convolutions.
#include <benchmark/benchmark.h>

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {
constexpr int W = 6000, H = 4000;

// The same image comes back on every call. It is a ramp of i % 613 plus the top 8 bits of a linear
// congruential sequence (0..255), so values run from 1000 to 1867.
VBArray<float> image() {
    VBArray<float> a(0, W - 1, 0, H - 1);
    uint32_t s = 12345;
    for (size_t i = 0; i < a.size(); ++i) {
        // The unsigned arithmetic wraps modulo 2^32, which is defined behaviour.
        s = s * 1664525u + 1013904223u;
        a.data()[i] = 1000.f + float(i % 613) + float(s >> 24);
    }
    return a;
}
}  // namespace

static void BM_fpSharp(benchmark::State& s) {
    // d is a separate destination plane, so the source stays unchanged across rounds.
    auto a = image(), d = image();
    for (auto _ : s) benchmark::DoNotOptimize(fpSharp(a.ppsa(), d.ppsa()));
}
BENCHMARK(BM_fpSharp)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpCust5(benchmark::State& s) {
    auto a = image(), d = image();
    // These are 25 equal weights of 1/25 for a 5 x 5 kernel, so the weights sum to 1.
    VBArray<float> k(0, 24);
    k.fill(1.f / 25);
    for (auto _ : s) benchmark::DoNotOptimize(fpCust5(a.ppsa(), d.ppsa(), k.ppsa(), 1, 0));
}
BENCHMARK(BM_fpCust5)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpNoise(benchmark::State& s) {
    auto a = image(), d = image();
    for (auto _ : s) benchmark::DoNotOptimize(fpNoise(a.ppsa(), d.ppsa(), 1.f));
}
BENCHMARK(BM_fpNoise)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpStats(benchmark::State& s) {
    auto a = image();
    // The histogram has 65536 bins, indexed 0..65535.
    VBArray<float> hist(0, 65535);
    // Unlike the other outputs, lo and hi carry starting values, 0.1 and 0.99, into the call.
    float mn, mx, black, white, mean, median, mode, sd, lo = 0.1f, hi = 0.99f;
    for (auto _ : s)
        benchmark::DoNotOptimize(
            fpStats(a.ppsa(), hist.ppsa(), &mn, &mx, &black, &white, &mean, &median, &mode, &sd, &lo, &hi));
}
BENCHMARK(BM_fpStats)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpMinMax(benchmark::State& s) {
    auto a = image();
    float mn, mx;
    for (auto _ : s) benchmark::DoNotOptimize(fpMinMax(a.ppsa(), &mn, &mx));
}
BENCHMARK(BM_fpMinMax)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpWaveletTransform_6scales(benchmark::State& s) {
    // The third dimension has seven planes, 0..6. The image goes into plane 6.
    VBArray<float> cube(0, W - 1, 0, H - 1, 0, 6);
    auto a = image();
    for (auto _ : s) {
        s.PauseTiming();
        // Plane 6 is refilled outside the timing before every call, so each transform starts from
        // the same input whatever the previous round wrote into the cube.
        std::copy(a.vec().begin(), a.vec().end(), &cube(0, 0, 6));
        s.ResumeTiming();
        benchmark::DoNotOptimize(fpWaveletTransform(cube.ppsa()));
    }
}
BENCHMARK(BM_fpWaveletTransform_6scales)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpConvolveWithGaussian(benchmark::State& s) {
    auto a = image();
    // The argument is in tenths, so 16 gives sigma 1.6 and 100 gives sigma 10.
    const float sigma = float(s.range(0)) / 10;
    for (auto _ : s) benchmark::DoNotOptimize(fpConvolveWithGaussian(a.ppsa(), sigma, 1));
}
BENCHMARK(BM_fpConvolveWithGaussian)->Arg(16)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpConvolveWithKernal_15x15(benchmark::State& s) {
    auto a = image();
    VBArray<float> k(0, 14, 0, 14);
    // The weights 1 + (i * j) % 7 lie in 1..7 and are not normalised.
    for (int j = 0; j < 15; ++j)
        for (int i = 0; i < 15; ++i) k(i, j) = float(1 + (i * j) % 7);
    for (auto _ : s) benchmark::DoNotOptimize(fpConvolveWithKernal(a.ppsa(), k.ppsa()));
}
BENCHMARK(BM_fpConvolveWithKernal_15x15)->Unit(benchmark::kMillisecond)->UseRealTime();

// The kernel sizes the scipy.ndimage.convolve budget names (ours <= 1.0 x on
// one core: run with KORVANE_THREADS=1, as scripts/perf-vs-peers.sh does).
static void BM_fpConvolveWithKernal_vs_scipy_le1x(benchmark::State& s) {
    auto a = image();
    const int n = int(s.range(0));
    VBArray<float> k(0, n - 1, 0, n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) k(i, j) = float(1 + (i * j) % 7) / float(n * n);
    for (auto _ : s) benchmark::DoNotOptimize(fpConvolveWithKernal(a.ppsa(), k.ppsa()));
}
BENCHMARK(BM_fpConvolveWithKernal_vs_scipy_le1x)->Arg(3)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime();
