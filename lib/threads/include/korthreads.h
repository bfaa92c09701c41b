// The number of worker threads every library and the program use.
#pragma once
#include <cstddef>

namespace KorThreads {

// The workers a parallel loop may start: KORVANE_THREADS when it holds a
// whole number from 1 up (1 runs everything serially), otherwise the number
// of CPUs in this process's affinity mask (taskset, cgroup cpusets and batch
// schedulers narrow it), at least 1. Read once per process.
size_t Workers();

// The same rule, read afresh from the given environment text (nullptr when
// the variable is unset) and the current affinity mask.
size_t WorkersFor(const char* env);

}  // namespace KorThreads
