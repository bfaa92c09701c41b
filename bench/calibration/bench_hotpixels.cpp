// The hot-pixel table of a 6000 x 4000 master dark, and numpy choosing the
// same number of brightest pixels of the same central region with
// argpartition (then ordering them) in the same run, timed inside Python so
// that its start and the making of the dark are not counted.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "calibration/darkmatch.h"
#include "fileio/masterstore.h"
#include "ui/scriptedui.h"
#include "../support/benchapp.h"

namespace {

constexpr int W = 6000, H = 4000;

// The same dark in both: a multiplicative hash of the pixel number.
void makeDark() {
    Calibration::MasterDark.redim2(0, W - 1, 0, H - 1);
    float* p = Calibration::MasterDark.data();
    for (size_t i = 0; i < size_t(W) * H; ++i) p[i] = float(uint32_t(i * 2654435761u) % 65536u);
}

void BM_BuildHotPixelTable(benchmark::State& s) {
    benchApplication("bench_calibration");
    ScriptedUi ui;
    makeDark();
    for (auto _ : s) {
        Calibration::BuildHotPixelTable();
        benchmark::DoNotOptimize(Calibration::HotPixelTable.data());
    }
    s.counters["entries"] = double(Calibration::HotPixelCount);
}

const char* kNumpy = R"(
import time, numpy as np
W, H, N = 6000, 4000, 200
i = np.arange(W * H, dtype=np.uint64)
d = (((i * np.uint64(2654435761)) & np.uint64(0xFFFFFFFF)) % np.uint64(65536)).astype(np.float32).reshape(H, W)
X, Y = W - 1, H - 1
t = time.perf_counter()
c = d[Y // 10:9 * Y // 10 + 1, X // 10:9 * X // 10 + 1]
flat = c.ravel()
idx = np.argpartition(flat, -N)[-N:]
idx = idx[np.lexsort((idx, -flat[idx]))]
print(time.perf_counter() - t)
)";

// Seconds of one numpy selection; Python prints them.
double numpySeconds() {
    const std::string script = "/tmp/korbench_hotpixels_" + std::to_string(getpid()) + ".py";
    FILE* f = std::fopen(script.c_str(), "w");
    if (!f) return -1;
    std::fputs(kNumpy, f);
    std::fclose(f);
    FILE* p = popen(("/usr/bin/python3 " + script).c_str(), "r");
    double secs = -1;
    if (p && std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    if (p) pclose(p);
    std::remove(script.c_str());
    return secs;
}

void BM_numpy_argpartition(benchmark::State& s) {
    for (auto _ : s) {
        const double t = numpySeconds();
        if (t < 0) s.SkipWithError("numpy not available");
        s.SetIterationTime(t);
    }
}

}  // namespace

BENCHMARK(BM_BuildHotPixelTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_numpy_argpartition)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
