// The number of worker threads every library and the program use.
#pragma once
#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

namespace KorThreads {

// The workers a parallel loop may start: KORVANE_THREADS when it holds a
// whole number from 1 up (1 runs everything serially), otherwise the number
// of CPUs in this process's affinity mask (taskset, cgroup cpusets and batch
// schedulers narrow it), at least 1. Read once per process.
size_t Workers();

// The same rule, read afresh from the given environment text (nullptr when
// the variable is unset) and the current affinity mask.
size_t WorkersFor(const char* env);

// Cuts [0, n) into `pieces` contiguous pieces and runs f(piece, begin, end)
// for each on its own thread (the first on the caller's).
template <typename F>
void ForPieces(size_t n, size_t pieces, F f) {
    pieces = std::max<size_t>(1, std::min(pieces, n));
    std::vector<std::thread> pool;
    for (size_t k = 1; k < pieces; ++k) pool.emplace_back(f, k, n * k / pieces, n * (k + 1) / pieces);
    f(size_t(0), size_t(0), n / pieces);
    for (auto& t : pool) t.join();
}

}  // namespace KorThreads
