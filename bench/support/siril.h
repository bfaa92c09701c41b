// The stacking benchmarks' peer: runs siril-cli on a script in a folder and
// measures it as a whole process.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

// Seconds (-1 on failure) and the process's maximum resident set in bytes.
inline double sirilSeconds(const std::string& folder, const std::string& script, double& peak) {
    const std::string path = folder + "/run.ssf";
    std::ofstream(path) << "requires 1.0.0\n" << script;
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(127);
        execlp("siril-cli", "siril-cli", "-d", folder.c_str(), "-s", path.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage use{};
    if (pid < 0 || wait4(pid, &status, 0, &use) != pid) return -1;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    peak = double(use.ru_maxrss) * 1024;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? secs : -1;
}

// Seconds of `<stack> -out=<result>` in folder, -1 when it failed: siril-cli
// answers 0 also when a stack failed, so the result file tells, and goes.
inline double sirilStackSeconds(const std::string& folder, const std::string& stack, const std::string& result,
                                double& peak) {
    const std::string out = folder + "/" + result + ".fit";
    const double secs = sirilSeconds(folder, stack + " -out=" + result + "\n", peak);
    const bool made = access(out.c_str(), F_OK) == 0;
    std::remove(out.c_str());
    return made ? secs : -1;
}
