/*
 * Hands out block numbers from one atomic counter to the KorThreads workers, so a free thread
 * takes the next block whatever order the blocks finish in.
 */
#include "document/parallelblocks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <vector>

#include "korthreads.h"

namespace Multiscale {

size_t WorkerCount() {
    return KorThreads::Workers();
}

void ForEachBlock(size_t blocks, const std::function<void(size_t, size_t)>& task) {
    const size_t workers = std::min(WorkerCount(), blocks);
    // With one worker, or at most one block, the caller runs everything itself as worker 0.
    if (workers <= 1) {
        for (size_t b = 0; b < blocks; ++b) task(b, 0);
        return;
    }
    std::atomic<size_t> next{0};
    std::exception_ptr error;
    std::mutex errorLock;
    auto run = [&](size_t worker) {
        try {
            for (size_t b; (b = next.fetch_add(1)) < blocks;) task(b, worker);
        } catch (...) {
            std::lock_guard<std::mutex> g(errorLock);
            if (!error) error = std::current_exception();
            // Pushing the counter past the end stops the other workers after their current block.
            next.store(blocks);
        }
    };
    KorThreads::RunSideBySide(workers, run);
    if (error) std::rethrow_exception(error);
}

void ForEachRange(size_t count, size_t grain, const std::function<void(size_t, size_t, size_t)>& task) {
    if (grain == 0) grain = 1;
    // Rounds up: count 10 with grain 4 gives the ranges [0,4), [4,8) and [8,10).
    ForEachBlock((count + grain - 1) / grain, [&](size_t block, size_t worker) {
        const size_t first = block * grain;
        task(first, std::min(count, first + grain), worker);
    });
}

}  // namespace Multiscale
