// The greyscale stacking runs of the auto-process window over 20 FITS frames
// of 6000 x 4000 (16-bit, some 60 stars, each frame shifted a few pixels):
// Average with 1-star alignment, and Median, Normalized Median and
// Sigma-Clip (K 3, a 1000 x 1000 background region) with "No Alignment",
// each from the file selection to the result in the master window (the
// master's load included). Beside them in the same run: siril-cli
// registering the frames and stacking them by mean without rejection,
// siril-cli's median stack without normalisation, its median and its
// sigma-clipped mean (3, 3) with multiplicative normalisation, and
// numpy/astropy reading the files for a running mean and for the median of
// the stacked cube. Each reports wall time and
// peak memory: ours the rise of VmHWM above the resident set at the start
// (after a reset through /proc/self/clear_refs), Python's the same inside
// its process, Siril's the maximum resident set of its process; the peers
// carry their ratios to ours. peak_planes is the peak over one float frame.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/rundispatch.h"
#include "benchfiles.h"
#include "benchpython.h"
#include "benchwindows.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "peakmemory.h"
#include "shell/dispatch.h"
#include "siril.h"
#include "stackregion.h"
#include "stacking/greystack.h"

namespace {

constexpr int W = 6000, H = 4000, Frames = 20;
constexpr double PlaneBytes = double(W) * H * 4;
constexpr int Star1X = 3000, Star1Y = 2000;  // the alignment star on the master

std::string folder() {
    static const std::string d = benchTempPath("greystack_");
    return d;
}
// frame00001.fit on: the names Siril's "link" takes in order.
QString frameName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%05d.fit", i + 1);
    return QString::fromLatin1(name);
}

// Frame i: sky with a fixed pattern of noise, stars of sigma 1.5 placed on
// a grid and the alignment star, all moved by the frame's shift (whole
// pixels, so that Siril's registration and ours see the same offsets).
void writeFrames() {
    std::vector<std::pair<int, int>> stars{{Star1X, Star1Y}};
    for (int k = 0; k < 60; ++k) stars.push_back({300 + (k * 977) % 5400, 300 + (k * 613) % 3400});
    std::vector<uint16_t> v(size_t(W) * H);
    QByteArray data(qsizetype(W) * H * 2, '\0');
    for (int i = 0; i < Frames; ++i) {
        const int dx = i % 5 - 2, dy = (i * 3) % 7 - 3;
        for (size_t k = 0; k < v.size(); ++k) v[k] = uint16_t(1000 + ((k * 2654435761u + size_t(i) * 40503u) >> 9) % 200);
        for (size_t s = 0; s < stars.size(); ++s) {
            const int cx = stars[s].first + dx, cy = stars[s].second + dy;
            const double peak = s == 0 ? 25000 : 4000 + 300 * double(s % 20);
            for (int y = cy - 8; y <= cy + 8; ++y)
                for (int x = cx - 8; x <= cx + 8; ++x) {
                    const double r2 = double(x - cx) * (x - cx) + double(y - cy) * (y - cy);
                    const double p = v[size_t(y) * W + size_t(x)] + peak * std::exp(-r2 / (2 * 1.5 * 1.5));
                    v[size_t(y) * W + size_t(x)] = uint16_t(std::min(32767.0, std::round(p)));
                }
        }
        for (size_t k = 0; k < v.size(); ++k) {
            data[qsizetype(2 * k)] = char(v[k] >> 8);
            data[qsizetype(2 * k + 1)] = char(v[k] & 0xff);
        }
        writeBenchFits(QString::fromStdString(folder()) + "/" + frameName(i), 16, W, H, data);
    }
}

double ourSeconds[4] = {0, 0, 0, 0}, ourPeak[4] = {0, 0, 0, 0};

void report(benchmark::State& s, double secs, double peak) {
    s.SetIterationTime(secs);
    s.counters["peak_MB"] = peak / 1e6;
    s.counters["peak_planes"] = peak / PlaneBytes;
}
void ratios(benchmark::State& s, int which, double secs, double peak) {
    if (ourSeconds[which] <= 0) return;
    s.counters["time_ratio_to_ours"] = secs / ourSeconds[which];
    s.counters["memory_ratio_to_ours"] = peak / ourPeak[which];
}

// One run through the window: the files selected, the master loaded and its
// star picked (1-star) or left to OK (no alignment), OK.
void runOurs(benchmark::State& s, int mode, int align, int which, bool normalise = false) {
    BenchWindows& bw = benchWindows("bench_greystack");
    Dispatch::RegisterBuiltCommands();
    MultiProc::RegisterGreyPipelines();
    for (auto _ : s) {
        DocManagement::ResetForStartup();
        Ui::OpenResult files;
        for (int i = 0; i < Frames; ++i) files.paths << QString::fromStdString(folder()) + "/" + frameName(i);
        files.folder = QString::fromStdString(folder());
        bw.ui.opens.push_back(files);
        if (!Dispatch::Run("mnuAutoProc", 0)) {
            s.SkipWithError("the auto-process window did not open");
            break;
        }
        mdiMultiProc& w = mdiMultiProc::get();
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        w.cmdSelectFiles_Click();
        w.cboProcessType->setCurrentIndex(mode);
        w.optAlign[align]->setChecked(true);
        w.chkNormalize->setChecked(normalise);
        if (normalise || mode == MultiProc::pmSigmaClipStack) selectStackBackground();
        if (align) {
            w.cboMaster->setCurrentIndex(0);
            w.cboMaster_Click();
            mdiDoc& m = DocManagement::Docs(w.MasterDoc);
            m.XPixelUp = Star1X;
            m.YPixelUp = Star1Y;
            w.cmdStar[0]->click();
        }
        w.cmdOK_Click();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double peak = double(statusBytes("VmHWM:") - base);
        if (w.lblStat->text() != "Done" || !DocManagement::Docs(w.MasterDoc).Caption().contains("of 20 images"))
            s.SkipWithError(("the run did not stack every frame: " + w.lblStat->text().toStdString()).c_str());
        report(s, secs, peak);
        ourSeconds[which] = secs;
        ourPeak[which] = peak;
        mdiMultiProc::unload();
        DocManagement::ResetForStartup();
    }
}

void BM_AverageStack_1Star(benchmark::State& s) { runOurs(s, MultiProc::pmAverageStack, 1, 0); }
void BM_MedianStack_NoAlignment(benchmark::State& s) { runOurs(s, MultiProc::pmMedianStack, 0, 1); }
void BM_NormalizedMedianStack_NoAlignment(benchmark::State& s) { runOurs(s, MultiProc::pmMedianStack, 0, 2, true); }
void BM_SigmaClipStack_NoAlignment(benchmark::State& s) { runOurs(s, MultiProc::pmSigmaClipStack, 0, 3); }

double runSiril(const std::string& script, double& peak) { return sirilSeconds(folder(), script, peak); }

// Siril answers 0 also when a stack failed: the result file tells.
void runSirilStack(benchmark::State& s, const std::string& script, const std::string& result, int which) {
    for (auto _ : s) {
        double peak = 0;
        const QString out = QString::fromStdString(folder() + "/" + result + ".fit");
        const double secs = runSiril(script, peak);
        const bool made = QFile::exists(out);
        QFile::remove(out);
        if (secs < 0 || !made) {
            s.SkipWithError("siril-cli failed or is not installed");
            break;
        }
        report(s, secs, peak);
        ratios(s, which, secs, peak);
    }
}

// "link seq" names the sequence "seq_"; registration writes "r_seq_".
void BM_siril_register_and_mean(benchmark::State& s) {
    runSirilStack(s, "register seq_\nstack r_seq_ rej n -nonorm -out=sirilmean\n", "sirilmean", 0);
}
void BM_siril_median(benchmark::State& s) {
    runSirilStack(s, "stack seq_ median -nonorm -out=sirilmedian\n", "sirilmedian", 1);
}
void BM_siril_median_normalised(benchmark::State& s) {
    runSirilStack(s, "stack seq_ median -norm=mul -out=sirilnormmedian\n", "sirilnormmedian", 2);
}
void BM_siril_sigma_clip(benchmark::State& s) {
    runSirilStack(s, "stack seq_ rej s 3 3 -norm=mul -out=sirilsigma\n", "sirilsigma", 3);
}

// numpy/astropy reading the same files: the timed body after `files`.
void runPython(benchmark::State& s, const std::string& body, int which) {
    for (auto _ : s) {
        std::ostringstream script;
        script << "import time, warnings\nwarnings.simplefilter('ignore')\nimport numpy as np\n"
                  "from astropy.io import fits\n"
               << kPythonPeakPrelude << "files = ['" << folder() << "/frame%05d.fit' % (i + 1) for i in range("
               << Frames << ")]\n"
               << "t = time.perf_counter()\n"
               << body << "print(time.perf_counter() - t, status('VmHWM:') - base)\n";
        double peak = -1;
        const double secs = pythonSecondsAndPeak(script.str(), peak);
        if (secs < 0) {
            s.SkipWithError("numpy or astropy not available");
            break;
        }
        report(s, secs, peak);
        ratios(s, which, secs, peak);
    }
}

void BM_numpy_running_mean(benchmark::State& s) {
    runPython(s,
              "acc = np.zeros((" + std::to_string(H) + ", " + std::to_string(W) + "), np.float32)\n"
              "for f in files: acc += fits.getdata(f).astype(np.float32)\n"
              "r = acc / len(files)\n",
              0);
}
void BM_numpy_median_of_cube(benchmark::State& s) {
    runPython(s,
              "cube = np.stack([fits.getdata(f).astype(np.float32) for f in files])\n"
              "r = np.median(cube, axis=0)\n",
              1);
}

}  // namespace

BENCHMARK(BM_AverageStack_1Star)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianStack_NoAlignment)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizedMedianStack_NoAlignment)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SigmaClipStack_NoAlignment)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_register_and_mean)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median_normalised)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_numpy_running_mean)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_numpy_median_of_cube)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    // The window's settings go to a file of the run's own.
    qputenv("KORVANE_SETTINGS", QByteArray::fromStdString(folder() + "/korvane.ini"));
    writeFrames();
    // The sequence Siril stacks: links to the frames, made before any timing.
    double peak = 0;
    runSiril("link seq\n", peak);
    // The frames reach the disk before any timing: their write-back would
    // otherwise fall into whichever run comes first.
    sync();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    (void)std::system(("rm -rf " + folder()).c_str());
    return 0;
}
