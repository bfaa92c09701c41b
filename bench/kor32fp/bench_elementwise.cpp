// Element-wise exports on a 6000 x 4000 plane; a memcpy of the same bytes is
// the yardstick, since these loops are bound by memory bandwidth. Budget on
// one core (KORVANE_THREADS=1): each export <= 1.2 x memcpy of its bytes and
// <= 1.0 x numpy's in-place operation (scripts/perf-vs-peers.sh).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {
constexpr int W = 6000, H = 4000;

VBArray<float> filled(float base) {
    VBArray<float> a(0, W - 1, 0, H - 1);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = base + float(i % 1000);
    return a;
}

// The budget, and the page size this machine's planes got (the first large
// plane measures which is cheaper to fault in).
std::string budget() {
    return std::string("budget, 1 core: <= 1.2 x memcpy of its traffic, <= 1.0 x numpy; planes on ") +
           (vbarray_detail::largePagesPay() ? "2 MiB" : "4 KiB") + " pages";
}

void setBytes(benchmark::State& s, size_t bytesPerIteration) {
    s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(bytesPerIteration));
}
}  // namespace

static void BM_memcpy_plane(benchmark::State& s) {
    auto a = filled(1), b = filled(2);
    for (auto _ : s) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::ClobberMemory();
    }
    setBytes(s, a.size() * 8);
}
BENCHMARK(BM_memcpy_plane)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpAddArrays(benchmark::State& s) {
    s.SetLabel(budget());
    auto a = filled(1), b = filled(2);
    for (auto _ : s) benchmark::DoNotOptimize(fpAddArrays(a.ppsa(), b.ppsa()));
    setBytes(s, a.size() * 12);
}
BENCHMARK(BM_fpAddArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpMultConst(benchmark::State& s) {
    s.SetLabel(budget());
    auto a = filled(1);
    for (auto _ : s) benchmark::DoNotOptimize(fpMultConst(a.ppsa(), 1.0001f));
    setBytes(s, a.size() * 8);
}
BENCHMARK(BM_fpMultConst)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every call divides the same planes: quotients divided again and again in
// place sink to subnormals within a few calls, which the processor divides
// many times more slowly than normal numbers (numpy's side in
// scripts/perf-vs-peers.py divides the same fresh planes).
static void BM_fpDivArrays(benchmark::State& s) {
    s.SetLabel(budget());
    auto a = filled(1), b = filled(2);
    const auto fresh = a;
    for (auto _ : s) {
        s.PauseTiming();
        std::copy(fresh.vec().begin(), fresh.vec().end(), a.data());
        s.ResumeTiming();
        benchmark::DoNotOptimize(fpDivArrays(a.ppsa(), b.ppsa()));
    }
    setBytes(s, a.size() * 12);
}
BENCHMARK(BM_fpDivArrays)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpCopySingle2Integer(benchmark::State& s) {
    auto a = filled(1);
    VBArray<int16_t> d(0, W - 1, 0, H - 1);
    for (auto _ : s) benchmark::DoNotOptimize(fpCopySingle2Integer(a.ppsa(), d.ppsa()));
    setBytes(s, a.size() * 6);
}
BENCHMARK(BM_fpCopySingle2Integer)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpClip(benchmark::State& s) {
    auto a = filled(1);
    for (auto _ : s) benchmark::DoNotOptimize(fpClip(a.ppsa(), 100.f, 800.f));
    setBytes(s, a.size() * 8);
}
BENCHMARK(BM_fpClip)->Unit(benchmark::kMillisecond)->UseRealTime();

// memcpy moving 12 bytes per element (6 read, 6 written), the traffic of a
// two-plane export (8 read, 4 written): its yardstick.
static void BM_memcpy_same_traffic_as_two_planes(benchmark::State& s) {
    auto a = filled(1), b = filled(2), c = filled(3);
    for (auto _ : s) {
        std::memcpy(c.data(), a.data(), a.size() * 4);
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
    setBytes(s, a.size() * 12);
}
BENCHMARK(BM_memcpy_same_traffic_as_two_planes)->Unit(benchmark::kMillisecond)->UseRealTime();
