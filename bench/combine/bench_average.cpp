// The file average of BITPIX 16 FITS files of 6000 x 4000 (5 and 20 of
// them), and ccdproc.combine(method="average") on the same 20 files in the
// same run. Each reports its wall time and its peak memory: the rise of the
// resident set above its level at the start of the run (VmHWM after a reset
// through /proc/self/clear_refs), in MB and in planes of 6000 x 4000 floats.
// ccdproc's row carries the ratios to ours on 20 files.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "benchapp.h"
#include "benchfiles.h"
#include "benchpython.h"
#include "peakmemory.h"
#include "combine/average.h"
#include "document/docmanagement.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 6000, H = 4000, Files = 20;
constexpr double PlaneBytes = double(W) * H * 4;

std::string folder() {
    static const std::string d = benchTempPath("combine_");
    return d;
}
QString frame(int i) { return QString::fromStdString(folder() + "/frame" + std::to_string(i) + ".fts"); }

// A header and big-endian 16-bit pixels, each frame a little different.
void writeFrames() {
    QByteArray data(qsizetype(W) * H * 2, '\0');
    for (int i = 0; i < Files; ++i) {
        for (qsizetype k = 0; k < qsizetype(W) * H; ++k) {
            const uint16_t v = uint16_t(((k * 2654435761u) >> 7) % 30000 + 100 * i);
            data[2 * k] = char(v >> 8);
            data[2 * k + 1] = char(v & 0xff);
        }
        writeBenchFits(frame(i), 16, W, H, data);
    }
}

double ourSeconds = 0, ourPeak = 0;

void BM_AvgCombineFiles(benchmark::State& s) {
    benchApplication("bench_combine");
    const int n = int(s.range(0));
    for (auto _ : s) {
        DocManagement::ResetForStartup();
        ScriptedUi ui;
        QStringList paths;
        for (int i = 0; i < n; ++i) paths << frame(i);
        ui.opens.push_back({paths, QString::fromStdString(folder()), 1});
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        if (!Median::AvgCombineFiles()) s.SkipWithError("the average failed");
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peak = double(statusBytes("VmHWM:") - base);
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        if (n == Files) {
            ourSeconds = secs;
            ourPeak = peak;
        }
    }
    DocManagement::ResetForStartup();
}

void BM_ccdproc_combine_average(benchmark::State& s) {
    for (auto _ : s) {
        std::ostringstream script;
        // astropy's INFO lines go to standard output: only the figures may.
        script << "import time, warnings\nwarnings.simplefilter('ignore')\nimport ccdproc\n"
                  "from astropy import log\nlog.setLevel('WARNING')\n"
               << kPythonPeakPrelude << "files = ['" << folder() << "/frame%d.fts' % i for i in range(" << Files
               << ")]\n"
                  "t = time.perf_counter()\n"
                  "r = ccdproc.combine(files, method='average', unit='adu')\n"
                  "print(time.perf_counter() - t, status('VmHWM:') - base)\n";
        double peak = -1;
        const double secs = pythonSecondsAndPeak(script.str(), peak);
        if (secs < 0) {
            s.SkipWithError("ccdproc not available");
            break;
        }
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        if (ourSeconds > 0) {
            s.counters["time_ratio_to_ours"] = secs / ourSeconds;
            s.counters["memory_ratio_to_ours"] = peak / ourPeak;
        }
    }
}

}  // namespace

BENCHMARK(BM_AvgCombineFiles)->Arg(5)->Arg(Files)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ccdproc_combine_average)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    writeFrames();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
