// scipy beside our own code: one round of a Python body on a W x H float32
// plane of normal noise (mean 20000, deviation 8000) named p, timed inside
// Python so that its start and the plane's making are not counted.
#pragma once
#include <benchmark/benchmark.h>

#include <string>

#include "benchpython.h"

// Seconds of one round (numpy as np, scipy.ndimage as nd and math are
// imported); -1 when Python or scipy is missing.
inline double scipySeconds(int W, int H, const std::string& body) {
    return pythonSeconds("import time, math, numpy as np, scipy.ndimage as nd\n"
                         "p = np.random.default_rng(1).normal(20000, 8000, (" + std::to_string(H) + ", " +
                         std::to_string(W) + ")).astype(np.float32)\n"
                         "t = time.perf_counter()\n" + body + "print(time.perf_counter() - t)\n");
}

// The rounds of a manual-time benchmark.
inline void scipyRounds(benchmark::State& s, int W, int H, const char* body) {
    for (auto _ : s) {
        const double t = scipySeconds(W, H, body);
        if (t < 0) s.SkipWithError("scipy not available");
        s.SetIterationTime(t);
    }
}
