// The number of worker threads every library and the program use, and the
// threads that run their pieces side by side.
#pragma once
#include <algorithm>
#include <cstddef>
#include <functional>

namespace KorThreads {

// The workers a parallel loop may start: KORVANE_THREADS when it holds a
// whole number from 1 up (1 runs everything serially), otherwise the number
// of CPUs in this process's affinity mask (taskset, cgroup cpusets and batch
// schedulers narrow it), at least 1. Read once per process.
size_t Workers();

// The same rule, read afresh from the given environment text (nullptr when
// the variable is unset) and the current affinity mask.
size_t WorkersFor(const char* env);

// Runs task(0) .. task(count - 1) side by side, task(0) on the caller's
// thread, and returns when all have run, rethrowing the first exception one
// of them threw. The others run on threads kept for the purpose (started on
// first use): starting threads anew costs a third of a millisecond a call on
// some virtual machines. While the kept threads are taken (by another
// caller, or by the call a task makes) or too few, fresh threads run them.
void RunSideBySide(size_t count, const std::function<void(size_t)>& task);

// Cuts [0, n) into `pieces` contiguous pieces and runs f(piece, begin, end)
// for each side by side (the first on the caller's thread).
template <typename F>
void ForPieces(size_t n, size_t pieces, F f) {
    pieces = std::max<size_t>(1, std::min(pieces, n));
    if (pieces == 1) {
        f(size_t(0), size_t(0), n);
        return;
    }
    RunSideBySide(pieces, [&](size_t k) { f(k, n * k / pieces, n * (k + 1) / pieces); });
}

}  // namespace KorThreads
