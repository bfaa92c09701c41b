// The series analysis tool's whole-image statistics of a 6000 x 4000 plane
// (minimum, maximum, mean, median, mean of the middle half, deviation), and
// beside it in the same run numpy's np.sort of the same-sized plane, the work
// a sort-based statistics would start with.
#include <benchmark/benchmark.h>

#include <string>

#include "benchplanes.h"
#include "benchpython.h"
#include "seriesphot/seriesanalysis.h"

namespace {

void BM_WholeImageStatistics(benchmark::State& s) {
    static const VBArray<float> plane = normalPlane(2000, 300);
    for (auto _ : s) {
        const SeriesAnalysis::SampleStats st = SeriesAnalysis::PlaneStatistics(plane);
        benchmark::DoNotOptimize(st.Median);
    }
}

void BM_numpy_sort(benchmark::State& s) {
    const std::string script =
        "import time, numpy as np\n"
        "p = np.random.default_rng(1).normal(2000, 300, (" + std::to_string(kBenchH) + ", " +
        std::to_string(kBenchW) + ")).astype(np.float32)\n"
        "t = time.perf_counter()\n"
        "v = np.sort(p, axis=None)\n"
        "print(time.perf_counter() - t)\n";
    for (auto _ : s) {
        const double t = pythonSeconds(script);
        if (t < 0) s.SkipWithError("numpy not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_WholeImageStatistics)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_numpy_sort)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
