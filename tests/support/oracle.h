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

// Raw native floats for a script to read with numpy.fromfile, and back;
// readFloats throws when the file holds fewer than n.
inline void writeFloats(const std::string& path, const std::vector<float>& v) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size() * sizeof(float)));
}

inline std::vector<float> readFloats(const std::string& path, size_t n) {
    std::vector<float> v(n);
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char*>(v.data()), std::streamsize(n * sizeof(float)));
    if (size_t(f.gcount()) != n * sizeof(float)) throw std::runtime_error("short file " + path);
    return v;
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

// Debian's fitsverify report on one file.
inline std::string fitsverify(const std::string& path) { return commandOutput("fitsverify " + path + " 2>&1"); }

}  // namespace oracle
