// Tasks spread over the cores this process may run on (its CPU affinity, so
// that taskset and container limits are honoured). Each task's result must
// not depend on which worker runs it or when; the callers arrange that.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "korthreads.h"

namespace debayer {

unsigned workerCount();

// Runs task(i, worker) for i in [0, n); worker < min(maxWorkers, n) names
// the thread, so that a task may use per-worker scratch memory. The first
// exception a task raises is rethrown here after every worker has stopped.
template <typename F>
void forEachTask(size_t n, F&& task, size_t maxWorkers = workerCount()) {
    size_t workers = std::min<size_t>(maxWorkers, n);
    if (workers <= 1) {
        for (size_t i = 0; i < n; ++i) task(i, size_t(0));
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&](size_t worker) {
        try {
            for (size_t i; (i = next.fetch_add(1)) < n;) task(i, worker);
        } catch (...) {
            std::lock_guard<std::mutex> g(errorLock);
            if (!error) error = std::current_exception();
            next.store(n);
        }
    };
    KorThreads::RunSideBySide(workers, run);
    if (error) std::rethrow_exception(error);
}

// Row bands: [0, rows) cut into at most `parts` contiguous bands of at least
// `minRows` rows each; returns the band starts followed by rows.
std::vector<ptrdiff_t> rowBands(ptrdiff_t rows, size_t parts, ptrdiff_t minRows);

}  // namespace debayer
