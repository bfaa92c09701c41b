// The peer side of a benchmark: Debian's Python runs a script that times its
// own work and prints the seconds.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

// The seconds the script printed, or -1 when Python or its packages failed.
inline double pythonSeconds(const std::string& script) {
    const char* t = std::getenv("TMPDIR");
    const std::string path = std::string(t && *t ? t : "/tmp") + "/korbench_" + std::to_string(getpid()) + ".py";
    {
        std::ofstream f(path);
        f << script;
    }
    FILE* p = popen(("/usr/bin/python3 " + path).c_str(), "r");
    double secs = -1;
    if (p && std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    if (p) pclose(p);
    std::remove(path.c_str());
    return secs;
}
