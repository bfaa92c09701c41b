// Independent blocks of work spread over the cores this process may use. Each
// block's result must not depend on which thread runs it; the callers keep
// every line's arithmetic the same as the serial one, so results do not
// depend on the thread count.
#pragma once
#include <cstddef>
#include <functional>

namespace Multiscale {

// The threads ForEachBlock uses: the CPUs of the process's affinity mask.
size_t WorkerCount();

// Runs task(block, worker) for block in [0, blocks); worker < WorkerCount()
// names the thread, for per-thread scratch memory. The first exception a
// task raises is rethrown after every thread has stopped.
void ForEachBlock(size_t blocks, const std::function<void(size_t block, size_t worker)>& task);

// Runs task(first, last, worker) over [0, count) cut into consecutive ranges
// of at most grain items, spread as ForEachBlock spreads its blocks.
void ForEachRange(size_t count, size_t grain,
                  const std::function<void(size_t first, size_t last, size_t worker)>& task);

}  // namespace Multiscale
