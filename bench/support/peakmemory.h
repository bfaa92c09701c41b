// Peak resident memory of a stretch of a benchmark: reset the high-water
// mark through /proc/self/clear_refs, note the resident set, run, and take
// VmHWM less that start.
#pragma once
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>

// A "kB" line of /proc/self/status in bytes, -1 when missing.
inline long statusBytes(const char* key) {
    std::ifstream s("/proc/self/status");
    std::string k;
    long kb = 0;
    while (s >> k)
        if (k == key && s >> kb) return kb * 1024;
    return -1;
}

// Resets the peak and answers the resident set at this moment, free heap
// space handed back first: what an earlier run left for reuse would else
// hide a run's own rise.
inline long resetPeak() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusBytes("VmRSS:");
}
