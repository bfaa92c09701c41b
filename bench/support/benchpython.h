// The peer side of a benchmark: Debian's Python runs a script that times its
// own work and prints the seconds.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace benchpython_detail {
inline std::string scriptPath() {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/korbench_" + std::to_string(getpid()) + ".py";
}
// Runs the script; reads `count` numbers it prints into out. False when
// Python or its packages failed.
inline bool run(const std::string& script, double* out, int count) {
    const std::string path = scriptPath();
    {
        std::ofstream f(path);
        f << script;
    }
    FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r");
    int read = 0;
    if (p) {
        while (read < count && std::fscanf(p, "%lf", &out[read]) == 1) ++read;
        pclose(p);
    }
    std::remove(path.c_str());
    return read == count;
}
}  // namespace benchpython_detail

// The seconds the script printed, or -1 when Python or its packages failed.
inline double pythonSeconds(const std::string& script) {
    double secs = -1;
    return benchpython_detail::run(script, &secs, 1) ? secs : -1;
}

// Python lines for a peak-memory measurement: status(key) reads a field of
// /proc/self/status in bytes, the peak is reset and `base` taken; the script
// then prints its seconds and status('VmHWM:') - base.
inline const char* kPythonPeakPrelude =
    "def status(key):\n"
    "    for l in open('/proc/self/status'):\n"
    "        if l.startswith(key): return int(l.split()[1]) * 1024\n"
    "open('/proc/self/clear_refs', 'w').write('5')\n"
    "base = status('VmRSS:')\n";

// The seconds and peak bytes the script printed; -1 seconds on failure.
inline double pythonSecondsAndPeak(const std::string& script, double& peak) {
    double v[2] = {-1, -1};
    if (!benchpython_detail::run(script, v, 2)) return -1;
    peak = v[1];
    return v[0];
}
