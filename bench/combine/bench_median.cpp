// Median (no normalisation) and sigma clip (K 3) of 20 BITPIX -32 FITS files
// of 6000 x 4000 through the file commands' core (Median::CombineFrameFiles:
// loading, staging in temporary files, the banded row pass), and the median
// of 40 files for the memory growth. Beside them in the same run:
// ccdproc.combine with method "median", and "average" with sigma clipping
// under a memory limit, and numpy.median of the stacked cube. Each reports
// wall time and peak memory (VmHWM after a reset through
// /proc/self/clear_refs, above the resident set at the start); the other
// rows carry their ratios to ours on 20 files.
//
// Nights of many frames: the median and the sigma clip of 40, 120 and 250
// smaller frames (1500 x 1000, or the size KORVANE_BENCH_NIGHT gives as
// "WxH") through the same core, each row with its time per frame and, past
// 40, that time's ratio to the 40-frame row's (per_frame_growth).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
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

constexpr int W = 6000, H = 4000, Files = 20, MostFiles = 40, MostNightFiles = 250;
constexpr double PlaneBytes = double(W) * H * 4;

std::string folder() {
    static const std::string d = benchTempPath("median_");
    return d;
}
QString frame(int i) { return QString::fromStdString(folder() + "/frame" + std::to_string(i) + ".fts"); }
QString nightFrame(int i) { return QString::fromStdString(folder() + "/night" + std::to_string(i) + ".fts"); }

// The nights' frame size.
std::pair<int, int> nightSize() {
    int w = 1500, h = 1000;
    if (const char* e = std::getenv("KORVANE_BENCH_NIGHT")) std::sscanf(e, "%dx%d", &w, &h);
    return {w, h};
}

// A header and big-endian floats, each frame a little different, with some
// outliers for the clipping to reject.
void writeFrames(int from, int n, int w, int h, QString (*name)(int)) {
    QByteArray data(qsizetype(w) * h * 4, '\0');
    for (int i = from; i < n; ++i) {
        for (qsizetype k = 0; k < qsizetype(w) * h; ++k) {
            float v = float(((uint64_t(k) * 2654435761u + uint64_t(i) * 40503u) >> 7) % 30000) * 0.5f + 100.0f * i;
            if ((k + i) % 97 == 0) v += 50000.0f;
            uint32_t u = 0;
            std::memcpy(&u, &v, 4);
            for (int b = 0; b < 4; ++b) data[4 * k + b] = char(u >> (24 - 8 * b));
        }
        writeBenchFits(name(i), -32, w, h, data);
    }
}

// The frames a row needs are written before it runs.
void bigFrames() {
    static const bool written = (writeFrames(0, MostFiles, W, H, frame), true);
    (void)written;
}
void nightFrames(int n) {
    static int written = 0;
    if (n > written) {
        writeFrames(written, n, nightSize().first, nightSize().second, nightFrame);
        // The frames just written go to the disk now, not during the timed run.
        ::sync();
    }
    written = std::max(written, n);
}

double ourSeconds[2] = {0, 0}, ourPeak[2] = {0, 0};

// One combine of n frames named by name(0 ..); the seconds.
double combineFiles(benchmark::State& s, int n, Median::FileCombine how, QString (*name)(int)) {
    ScriptedUi ui;
    KOR::SigmaK = 3;
    QStringList paths;
    for (int i = 0; i < n; ++i) paths << name(i);
    VBArray<float> result;
    Median::FirstFrame first;
    const auto t0 = std::chrono::steady_clock::now();
    if (!Median::CombineFrameFiles(paths, how, result, first)) s.SkipWithError("the combination failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void runOurs(benchmark::State& s, Median::FileCombine how) {
    benchApplication("bench_median");
    bigFrames();
    const int n = int(s.range(0));
    const int which = how == Median::FileCombine::Median ? 0 : 1;
    for (auto _ : s) {
        const long base = resetPeak();
        const double secs = combineFiles(s, n, how, frame);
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

// The seconds a frame of each combine's 40-frame night.
std::map<Median::FileCombine, double> nightPerFrameAt40;

void runNight(benchmark::State& s, Median::FileCombine how) {
    benchApplication("bench_median");
    const int n = int(s.range(0));
    nightFrames(n);
    for (auto _ : s) {
        const long base = resetPeak();
        const double secs = combineFiles(s, n, how, nightFrame);
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = double(statusBytes("VmHWM:") - base) / 1e6;
        const double perFrame = secs / n;
        s.counters["per_frame_ms"] = perFrame * 1e3;
        if (n == 40) nightPerFrameAt40[how] = perFrame;
        if (n != 40 && nightPerFrameAt40[how] > 0) s.counters["per_frame_growth"] = perFrame / nightPerFrameAt40[how];
    }
}

void BM_MedianNight(benchmark::State& s) { runNight(s, Median::FileCombine::Median); }
void BM_SigmaClipNight(benchmark::State& s) { runNight(s, Median::FileCombine::SigmaClip); }

// A Python run printing its seconds and peak bytes; `which` picks our row
// the ratios are taken to.
void runPython(benchmark::State& s, const std::string& body, int which) {
    bigFrames();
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
BENCHMARK(BM_MedianNight)->Arg(40)->Arg(120)->Arg(MostNightFiles)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_SigmaClipNight)->Arg(40)->Arg(120)->Arg(MostNightFiles)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_ccdproc_combine_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ccdproc_combine_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_numpy_median_of_cube)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
