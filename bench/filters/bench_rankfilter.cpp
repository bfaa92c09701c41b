// The rank filter's median (Proc 3, Fraction 0.5) at radius 7 and 25 on
// 2000 x 2000 and 6000 x 4000 planes, and scipy.ndimage.rank_filter with the
// same elliptical footprint and rank in the same run (timed inside Python).
// Run under `taskset -c 0` for the one-core comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <string>

#include "filters/rankproc.h"
#include "ui/scriptedui.h"

#include "../support/benchapp.h"
#include "../support/benchplanes.h"
#include "../support/benchpython.h"

namespace {

const VBArray<float>& source(int w) {
    static const VBArray<float> small = normalPlane(2000.0f, 300.0f, 2000, 2000);
    static const VBArray<float> large = normalPlane(2000.0f, 300.0f);
    return w == 2000 ? small : large;
}

void BM_RankFilterMedian(benchmark::State& s) {
    const int w = int(s.range(1));
    VBArray<float> p;
    for (auto _ : s) {
        s.PauseTiming();
        p = source(w);
        s.ResumeTiming();
        int16_t radius = int16_t(s.range(0));
        RankProc::RankFilter(p, 3, radius, 0.5f, 1);
        benchmark::DoNotOptimize(p.data());
    }
}

// Seconds of one scipy round with the operator's footprint and pick.
double scipySeconds(int radius, int w, int h) {
    int16_t r = int16_t(radius);
    const RankProc::Neighbourhood nb = RankProc::BuildOffsets(r, 1);
    const int n = int(nb.n());
    const int j = int(std::nearbyint(double(0.5f * float(n))));
    std::ostringstream fp;
    fp << "fp = np.zeros((" << 2 * nb.c + 1 << ", " << 2 * radius + 1 << "), dtype=bool)\n";
    for (size_t k = 0; k < nb.n(); ++k) fp << "fp[" << nb.dy[k] + nb.c << ", " << nb.dx[k] + radius << "] = True\n";
    std::ostringstream script;
    script << "import time, numpy as np\nfrom scipy import ndimage\n"
           << "p = np.random.default_rng(1).normal(2000, 300, (" << h << ", " << w << ")).astype(np.float32)\n"
           << fp.str() << "t = time.perf_counter()\n"
           << "o = ndimage.rank_filter(p, rank=" << j - 1 << ", footprint=fp, mode='nearest')\n"
           << "print(time.perf_counter() - t)\n";
    return pythonSeconds(script.str());
}

void BM_scipy_rank_filter(benchmark::State& s) {
    for (auto _ : s) {
        const double t = scipySeconds(int(s.range(0)), int(s.range(1)), int(s.range(2)));
        if (t < 0) s.SkipWithError("scipy not available");
        s.SetIterationTime(t);
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int r : {7, 25}) {
        b->Args({r, 2000, 2000});
        b->Args({r, kBenchW, kBenchH});
    }
}

}  // namespace

BENCHMARK(BM_RankFilterMedian)->Apply(sizes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_scipy_rank_filter)->Apply(sizes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    // The filter shows the status window.
    benchApplication(argv[0]);
    ScriptedUi ui;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
