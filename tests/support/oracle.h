// Runs Debian's Python on a script and returns what it printed; the oracle
// tests compare our results with numpy, scipy, astropy and friends through it.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace oracle {

inline std::string tempPath(const std::string& stem) {
    const char* t = std::getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/kortest_" + std::to_string(getpid()) + "_" + stem;
}

// Writes the script to a file, runs /usr/bin/python3 on it and returns stdout.
// Throws when Python exits non-zero.
inline std::string runPython(const std::string& script) {
    std::string path = tempPath("oracle.py");
    {
        std::ofstream f(path);
        f << script;
    }
    std::string cmd = "/usr/bin/python3 " + path + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot start python3");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    std::remove(path.c_str());
    if (rc != 0) throw std::runtime_error("python3 failed: " + out);
    return out;
}

// Runs a shell command and returns what it printed.
inline std::string commandOutput(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) throw std::runtime_error("cannot start " + cmd);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// n floats as raw float32 (numpy's '<f4') in a temporary file named after
// stem; its path. A plane written x fastest reads back in numpy as [y, x].
inline std::string writeFloats(const float* v, size_t n, const std::string& stem) {
    const std::string path = tempPath(stem);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v), std::streamsize(n * sizeof(float)));
    return path;
}

// The n raw float32 values of a file that a script wrote; the file is
// removed. Empty when the file held fewer.
inline std::vector<float> readFloats(const std::string& path, size_t n) {
    std::vector<float> v(n);
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char*>(v.data()), std::streamsize(n * sizeof(float)));
    std::remove(path.c_str());
    return f ? v : std::vector<float>{};
}

// Debian's fitsverify report on one file.
inline std::string fitsverify(const std::string& path) { return commandOutput("fitsverify " + path + " 2>&1"); }

}  // namespace oracle
