// Sorting of short and long float vectors, and the sky level of a
// 6000 x 4000 plane. Every round sorts a fresh copy of the same shuffled data;
// BM_copy_only is the cost of that copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {

std::vector<float> shuffled(size_t n) {
    std::mt19937 rng(3);
    std::normal_distribution<float> d(1000.f, 50.f);
    std::vector<float> v(n);
    for (float& f : v) f = d(rng);
    return v;
}

using Sort = int32_t (*)(SAFEARRAY**);

void sortRound(benchmark::State& s, Sort sort) {
    const auto src = shuffled(size_t(s.range(0)));
    VBArray<float> v(0, int32_t(src.size()) - 1);
    for (auto _ : s) {
        std::memcpy(v.data(), src.data(), src.size() * 4);
        if (sort) benchmark::DoNotOptimize(sort(v.ppsa()));
        benchmark::ClobberMemory();
    }
    s.SetItemsProcessed(int64_t(s.iterations()) * s.range(0));
}

}  // namespace

static void BM_copy_only(benchmark::State& s) { sortRound(s, nullptr); }
BENCHMARK(BM_copy_only)->Arg(9)->Arg(25)->Arg(100)->Arg(1000000);

static void BM_fpQSort(benchmark::State& s) { sortRound(s, fpQSort); }
BENCHMARK(BM_fpQSort)->Arg(9)->Arg(25)->Arg(100)->Arg(1000000);

static void BM_fpQSort_sorted(benchmark::State& s) {
    VBArray<float> v(0, int32_t(s.range(0)) - 1);
    for (size_t i = 0; i < v.size(); ++i) v.data()[i] = float(i);
    for (auto _ : s) benchmark::DoNotOptimize(fpQSort(v.ppsa()));
}
BENCHMARK(BM_fpQSort_sorted)->Arg(1000000);

static void BM_fpGetSky(benchmark::State& s) {
    const int W = 6000, H = 4000;
    VBArray<float> a(0, W - 1, 0, H - 1);
    std::mt19937 rng(5);
    std::normal_distribution<float> d(1000.f, 50.f);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = d(rng);
    float sky = 0;
    for (auto _ : s) benchmark::DoNotOptimize(fpGetSky(a.ppsa(), 10, &sky, 0.5f));
}
BENCHMARK(BM_fpGetSky)->Unit(benchmark::kMicrosecond);

// A whole 6000 x 4000 plane as one vector; the budget is 1.5 x numpy's sort
// on one core (KORVANE_THREADS=1).
static void BM_fpQSort_plane_vs_numpy_le1p5x(benchmark::State& s) { sortRound(s, fpQSort); }
BENCHMARK(BM_fpQSort_plane_vs_numpy_le1p5x)->Arg(24000000)->Unit(benchmark::kMillisecond)->UseRealTime();
