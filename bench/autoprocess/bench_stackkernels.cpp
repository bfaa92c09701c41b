// The auto-process stack kernels TempFileMedian and TempFileSigmaClip (K 3,
// factors 1) over 20 temporary raw files of 6000 x 4000, and in the same run
// siril-cli stacking the same 20 frames (as FITS) by median and by sigma
// clipping, without normalisation. Each reports wall time and peak memory:
// ours the rise of VmHWM above the resident set at the start (after a reset
// through /proc/self/clear_refs), Siril's the maximum resident set of its
// process. Siril's rows carry their ratios to ours.
//
// Nights of many frames: the same over 40, 120 and 250 smaller frames
// (1500 x 1000, or the size KORVANE_BENCH_NIGHT gives as "WxH"), ours with
// the time per frame and, past 40, its ratio to the 40-frame row's
// (per_frame_growth), Siril's with its ratio to ours on as many frames.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "autoprocess/stackkernels.h"
#include "benchapp.h"
#include "benchfiles.h"
#include "peakmemory.h"
#include "siril.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 6000, H = 4000, Frames = 20;
constexpr double PlaneBytes = double(W) * H * 4;

std::string folder() {
    static const std::string d = benchTempPath("stack_");
    return d;
}

// Frame i's pixels (w x h), each frame a little different, with outliers to clip.
std::vector<float> framePixels(int i, int w = W, int h = H) {
    std::vector<float> v(size_t(w) * size_t(h));
    for (size_t k = 0; k < v.size(); ++k) {
        v[k] = float(((uint64_t(k) * 2654435761u + uint64_t(i) * 40503u) >> 7) % 30000) * 0.5f + 100.0f * float(i);
        if ((k + size_t(i)) % 97 == 0) v[k] += 50000.0f;
    }
    return v;
}

// The run's temporary files, written again before each kernel (which deletes them).
void stageTempFiles(int n = Frames, int w = W, int h = H) {
    for (int i = 0; i < n; ++i) {
        const std::vector<float> v = framePixels(i, w, h);
        const qint64 bytes = qint64(v.size() * sizeof(float));
        QFile f(MultiProc::TempFiles.Add().path());
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(v.data()), bytes) != bytes)
            std::abort();
    }
}

// Frames from .. n - 1 as BITPIX -32 FITS for Siril in the folder, frame00001.fit on.
void writeFitsFrames(const std::string& to, int from = 0, int n = Frames, int w = W, int h = H) {
    QByteArray data(qsizetype(w) * h * 4, '\0');
    for (int i = from; i < n; ++i) {
        const std::vector<float> v = framePixels(i, w, h);
        for (size_t k = 0; k < v.size(); ++k) {
            uint32_t u = 0;
            std::memcpy(&u, &v[k], 4);
            for (int b = 0; b < 4; ++b) data[qsizetype(4 * k + size_t(b))] = char(u >> (24 - 8 * b));
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.fit", i + 1);
        writeBenchFits(QString::fromStdString(to + name), -32, w, h, data);
    }
}

double ourSeconds[2] = {0, 0}, ourPeak[2] = {0, 0};

void runOurs(benchmark::State& s, bool sigma) {
    benchApplication("bench_stackkernels");
    VBArray<float> factors(1, Frames);
    factors.fill(1);
    for (auto _ : s) {
        ScriptedUi ui;
        s.PauseTiming();
        stageTempFiles();
        s.ResumeTiming();
        CCDImageRecord r;
        r.ImageWidth = W, r.ImageHeight = H;
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = sigma ? MultiProc::TempFileSigmaClip(r, factors, 3) : MultiProc::TempFileMedian(r, factors);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!done) s.SkipWithError("the kernel did not finish");
        const double peak = double(statusBytes("VmHWM:") - base);
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        ourSeconds[sigma] = secs;
        ourPeak[sigma] = peak;
    }
}

void BM_TempFileMedian(benchmark::State& s) { runOurs(s, false); }
void BM_TempFileSigmaClip(benchmark::State& s) { runOurs(s, true); }

double runSiril(const std::string& script, double& peak, const std::string& in = folder()) {
    return sirilSeconds(in, script, peak);
}

void runSirilStack(benchmark::State& s, const std::string& stack, const std::string& result, bool sigma) {
    // The sequence Siril stacks: links to the frames, made before its first timing.
    static const bool linked = [] {
        writeFitsFrames(folder());
        double peak = 0;
        runSiril("link seq\n", peak);
        return true;
    }();
    (void)linked;
    for (auto _ : s) {
        double peak = 0;
        const double secs = sirilStackSeconds(folder(), stack, result, peak);
        if (secs < 0) {
            s.SkipWithError("siril-cli failed or is not installed");
            break;
        }
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_planes"] = peak / PlaneBytes;
        if (ourSeconds[sigma] > 0) {
            s.counters["time_ratio_to_ours"] = secs / ourSeconds[sigma];
            s.counters["memory_ratio_to_ours"] = peak / ourPeak[sigma];
        }
    }
}

// "link seq" names the sequence "seq_".
void BM_siril_median(benchmark::State& s) { runSirilStack(s, "stack seq_ median -nonorm", "sirilmedian", false); }
void BM_siril_sigma_clip(benchmark::State& s) { runSirilStack(s, "stack seq_ rej s 3 3 -nonorm", "sirilsigma", true); }

constexpr int MostNightFrames = 250;

std::pair<int, int> nightSize() {
    int w = 1500, h = 1000;
    if (const char* e = std::getenv("KORVANE_BENCH_NIGHT")) std::sscanf(e, "%dx%d", &w, &h);
    return {w, h};
}

// The folder of a night of n frames for Siril: links to the first n of
// the night's frames (written as far as needed) and the sequence made of
// them, made before its first row runs.
std::string nightFolder(int n) {
    static const std::string all = folder() + "/night";
    static int written = 0;
    if (n > written) {
        std::filesystem::create_directories(all);
        writeFitsFrames(all, written, n, nightSize().first, nightSize().second);
        written = n;
    }
    static std::map<int, std::string> made;
    if (made.count(n)) return made[n];
    const std::string d = all + std::to_string(n);
    std::filesystem::create_directories(d);
    for (int i = 1; i <= n; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.fit", i);
        std::filesystem::create_symlink(all + name, d + name);
    }
    double peak = 0;
    runSiril("link seq\n", peak, d);
    return made[n] = d;
}

// Our seconds on a night of as many frames, median [0] and sigma clip [1].
std::map<int, double> nightSeconds[2];

void runNight(benchmark::State& s, bool sigma) {
    benchApplication("bench_stackkernels");
    const int n = int(s.range(0));
    const auto [w, h] = nightSize();
    VBArray<float> factors(1, n);
    factors.fill(1);
    for (auto _ : s) {
        ScriptedUi ui;
        s.PauseTiming();
        stageTempFiles(n, w, h);
        s.ResumeTiming();
        CCDImageRecord r;
        r.ImageWidth = int16_t(w), r.ImageHeight = int16_t(h);
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = sigma ? MultiProc::TempFileSigmaClip(r, factors, 3) : MultiProc::TempFileMedian(r, factors);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!done) s.SkipWithError("the kernel did not finish");
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = double(statusBytes("VmHWM:") - base) / 1e6;
        s.counters["per_frame_ms"] = secs / n * 1e3;
        nightSeconds[sigma][n] = secs;
        if (n != 40 && nightSeconds[sigma][40] > 0)
            s.counters["per_frame_growth"] = secs / n / (nightSeconds[sigma][40] / 40);
    }
}

void BM_TempFileMedianNight(benchmark::State& s) { runNight(s, false); }
void BM_TempFileSigmaClipNight(benchmark::State& s) { runNight(s, true); }

void runSirilNight(benchmark::State& s, const std::string& stack, bool sigma) {
    const int n = int(s.range(0));
    const std::string in = nightFolder(n);
    for (auto _ : s) {
        double peak = 0;
        const double secs = sirilStackSeconds(in, stack, "result", peak);
        if (secs < 0) {
            s.SkipWithError("siril-cli failed or is not installed");
            break;
        }
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["per_frame_ms"] = secs / n * 1e3;
        if (nightSeconds[sigma][n] > 0) s.counters["time_ratio_to_ours"] = secs / nightSeconds[sigma][n];
    }
}

void BM_siril_median_night(benchmark::State& s) { runSirilNight(s, "stack seq_ median -nonorm", false); }
void BM_siril_sigma_clip_night(benchmark::State& s) { runSirilNight(s, "stack seq_ rej s 3 3 -nonorm", true); }

}  // namespace

BENCHMARK(BM_TempFileMedian)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempFileSigmaClip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempFileMedianNight)->Arg(40)->Arg(120)->Arg(MostNightFrames)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_TempFileSigmaClipNight)->Arg(40)->Arg(120)->Arg(MostNightFrames)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_siril_median_night)->Arg(40)->Arg(120)->Arg(MostNightFrames)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);
BENCHMARK(BM_siril_sigma_clip_night)->Arg(40)->Arg(120)->Arg(MostNightFrames)->UseManualTime()->Iterations(1)->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
