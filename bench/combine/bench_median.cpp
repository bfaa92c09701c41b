// Median (no normalisation) and sigma clip (K 3) of 20 BITPIX -32 FITS files
// of 6000 x 4000 through the file commands' core (Median::CombineFrameFiles:
// loading, staging in temporary files, the banded row pass), and the median
// of 40 files for the memory growth. Beside them in the same run:
// ccdproc.combine with method "median", and "average" with sigma clipping
// under a memory limit, and numpy.median of the stacked cube. Each reports
// wall time and peak memory (VmHWM after a reset through
// /proc/self/clear_refs, above the resident set at the start); the other
// rows carry their ratios to ours on 20 files.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "benchapp.h"
#include "benchfiles.h"
#include "benchpython.h"
#include "peakmemory.h"
#include "combine/median.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 6000, H = 4000, Files = 20, MostFiles = 40;
constexpr double PlaneBytes = double(W) * H * 4;

std::string folder() {
    static const std::string d = benchTempPath("median_");
    return d;
}
QString frame(int i) { return QString::fromStdString(folder() + "/frame" + std::to_string(i) + ".fts"); }

// A header and big-endian floats, each frame a little different, with some
// outliers for the clipping to reject.
void writeFrames(int n) {
    QByteArray data(qsizetype(W) * H * 4, '\0');
    for (int i = 0; i < n; ++i) {
        for (qsizetype k = 0; k < qsizetype(W) * H; ++k) {
            float v = float(((uint64_t(k) * 2654435761u + uint64_t(i) * 40503u) >> 7) % 30000) * 0.5f + 100.0f * i;
            if ((k + i) % 97 == 0) v += 50000.0f;
            uint32_t u = 0;
            std::memcpy(&u, &v, 4);
            for (int b = 0; b < 4; ++b) data[4 * k + b] = char(u >> (24 - 8 * b));
        }
        writeBenchFits(frame(i), -32, W, H, data);
    }
}

double ourSeconds[2] = {0, 0}, ourPeak[2] = {0, 0};

void runOurs(benchmark::State& s, Median::FileCombine how) {
    benchApplication("bench_median");
    const int n = int(s.range(0));
    const int which = how == Median::FileCombine::Median ? 0 : 1;
    for (auto _ : s) {
        ScriptedUi ui;
        KOR::SigmaK = 3;
        QStringList paths;
        for (int i = 0; i < n; ++i) paths << frame(i);
        VBArray<float> result;
        Median::FirstFrame first;
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        if (!Median::CombineFrameFiles(paths, how, result, first)) s.SkipWithError("the combination failed");
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peak = double(statusBytes("VmHWM:") - base);
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        if (n == Files) {
            ourSeconds[which] = secs;
            ourPeak[which] = peak;
        }
    }
}

void BM_MedianFiles(benchmark::State& s) { runOurs(s, Median::FileCombine::Median); }
void BM_SigmaClipFiles(benchmark::State& s) { runOurs(s, Median::FileCombine::SigmaClip); }

// A Python run printing its seconds and peak bytes; `which` picks our row
// the ratios are taken to.
void runPython(benchmark::State& s, const std::string& body, int which) {
    for (auto _ : s) {
        std::ostringstream script;
        script << "import time, warnings\nwarnings.simplefilter('ignore')\nimport numpy as np\nimport ccdproc\n"
                  "from astropy import log\nfrom astropy.io import fits\nlog.setLevel('WARNING')\n"
               << kPythonPeakPrelude << "files = ['" << folder() << "/frame%d.fts' % i for i in range(" << Files
               << ")]\n"
                  "t = time.perf_counter()\n"
               << body << "print(time.perf_counter() - t, status('VmHWM:') - base)\n";
        double peak = -1;
        const double secs = pythonSecondsAndPeak(script.str(), peak);
        if (secs < 0) {
            s.SkipWithError("python run failed");
            break;
        }
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        if (ourSeconds[which] > 0) {
            s.counters["time_ratio_to_ours"] = secs / ourSeconds[which];
            s.counters["memory_ratio_to_ours"] = peak / ourPeak[which];
        }
    }
}

void BM_ccdproc_combine_median(benchmark::State& s) {
    runPython(s, "r = ccdproc.combine(files, method='median', unit='adu')\n", 0);
}
void BM_ccdproc_combine_sigma_clip(benchmark::State& s) {
    runPython(s, "r = ccdproc.combine(files, method='average', unit='adu', sigma_clip=True,\n"
              "    sigma_clip_low_thresh=3, sigma_clip_high_thresh=3, mem_limit=512e6)\n",
              1);
}
void BM_numpy_median_of_cube(benchmark::State& s) {
    runPython(s, "cube = np.stack([fits.getdata(f).astype(np.float32) for f in files])\n"
              "r = np.median(cube, axis=0)\n",
              0);
}

}  // namespace

BENCHMARK(BM_MedianFiles)->Arg(Files)->Arg(MostFiles)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SigmaClipFiles)->Arg(Files)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ccdproc_combine_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ccdproc_combine_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_numpy_median_of_cube)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    writeFrames(MostFiles);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
