#include "korthreads.h"

#include <sched.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

namespace KorThreads {

namespace {

// CPUs this process may run on; the mask grows past the fixed cpu_set_t on
// hosts with more than 1024 CPUs.
size_t AffinityCount() {
    for (size_t cpus = CPU_SETSIZE; cpus <= (size_t(1) << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) break;
        const size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int rc = sched_getaffinity(0, bytes, set);
        const int count = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
        const bool tooSmall = rc != 0 && errno == EINVAL;
        CPU_FREE(set);
        if (rc == 0) return count > 0 ? size_t(count) : 1;
        if (!tooSmall) break;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw > 0 ? hw : 1;
}

}  // namespace

size_t WorkersFor(const char* env) {
    if (env && *env) {
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(env, &end, 10);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (errno == 0 && end && *end == '\0' && n >= 1) return n > 4096 ? 4096 : size_t(n);
    }
    return AffinityCount();
}

size_t Workers() {
    static const size_t count = WorkersFor(std::getenv("KORVANE_THREADS"));
    return count;
}

}  // namespace KorThreads
