// The auto-process stack kernels TempFileMedian and TempFileSigmaClip (K 3,
// factors 1) over 20 temporary raw files of 6000 x 4000, and in the same run
// siril-cli stacking the same 20 frames (as FITS) by median and by sigma
// clipping, without normalisation. Each reports wall time and peak memory:
// ours the rise of VmHWM above the resident set at the start (after a reset
// through /proc/self/clear_refs), Siril's the maximum resident set of its
// process. Siril's rows carry their ratios to ours.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

// Frame i's pixels, each frame a little different, with outliers to clip.
std::vector<float> framePixels(int i) {
    std::vector<float> v(size_t(W) * H);
    for (size_t k = 0; k < v.size(); ++k) {
        v[k] = float(((uint64_t(k) * 2654435761u + uint64_t(i) * 40503u) >> 7) % 30000) * 0.5f + 100.0f * float(i);
        if ((k + size_t(i)) % 97 == 0) v[k] += 50000.0f;
    }
    return v;
}

// The run's temporary files, written again before each kernel (which deletes them).
void stageTempFiles() {
    for (int i = 0; i < Frames; ++i) {
        const std::vector<float> v = framePixels(i);
        QFile f(MultiProc::TempFiles.Add().path());
        if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(v.data()), qint64(PlaneBytes)) !=
                                                    qint64(PlaneBytes))
            std::abort();
    }
}

// The same frames as BITPIX -32 FITS for Siril, frame00001.fit on.
void writeFitsFrames() {
    QByteArray data(qsizetype(PlaneBytes), '\0');
    for (int i = 0; i < Frames; ++i) {
        const std::vector<float> v = framePixels(i);
        for (size_t k = 0; k < v.size(); ++k) {
            uint32_t u = 0;
            std::memcpy(&u, &v[k], 4);
            for (int b = 0; b < 4; ++b) data[qsizetype(4 * k + size_t(b))] = char(u >> (24 - 8 * b));
        }
        char name[32];
        std::snprintf(name, sizeof name, "/frame%05d.fit", i + 1);
        writeBenchFits(QString::fromStdString(folder() + name), -32, W, H, data);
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

double runSiril(const std::string& script, double& peak) { return sirilSeconds(folder(), script, peak); }

// Siril answers 0 also when the stack failed: the result file tells.
void runSirilStack(benchmark::State& s, const std::string& stack, const std::string& result, bool sigma) {
    for (auto _ : s) {
        double peak = 0;
        const std::string out = folder() + "/" + result + ".fit";
        const double secs = runSiril(stack + " -out=" + result + "\n", peak);
        const bool made = QFile::exists(QString::fromStdString(out));
        QFile::remove(QString::fromStdString(out));
        if (secs < 0 || !made) {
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

}  // namespace

BENCHMARK(BM_TempFileMedian)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempFileSigmaClip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    writeFitsFrames();
    // The sequence Siril stacks: links to the frames, made before any timing.
    double peak = 0;
    runSiril("link seq\n", peak);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
