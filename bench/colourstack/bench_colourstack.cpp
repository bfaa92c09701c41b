// The colour FITS stacks of the auto-process window, "No Alignment", over 10
// three-plane frames of 6000 x 4000 (BITPIX -32): Average, Median,
// Normalized Median and Sigma-Clip (K 3, a 1000 x 1000 background region),
// run from the window's OK (the master load included), and in the same run
// siril-cli stacking the same frames by mean without rejection and by median
// without normalisation, and by median and sigma-clipped mean (3, 3) with
// multiplicative normalisation. Each reports wall time and peak memory: ours the
// rise of VmHWM above the resident set at the start, Siril's the maximum
// resident set of its process. Siril's rows carry their ratios to ours.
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

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "benchfiles.h"
#include "benchwindows.h"
#include "document/docmanagement.h"
#include "peakmemory.h"
#include "shell/dispatch.h"
#include "siril.h"
#include "stackregion.h"
#include "stacking/colourstack.h"

namespace {

constexpr int W = 6000, H = 4000, Frames = 10;
constexpr double FrameBytes = 3.0 * W * H * 4;

std::string folder() {
    static const std::string d = benchTempPath("colourstack_");
    return d;
}

QString frameName(int i) { return QString::asprintf("frame%05d.fit", i + 1); }

// Frame i as big-endian floats, plane after plane, each frame a little different.
void writeFrames() {
    QByteArray data(qsizetype(FrameBytes), '\0');
    for (int i = 0; i < Frames; ++i) {
        for (size_t k = 0; k < size_t(3) * W * H; ++k) {
            const float v = float(((uint64_t(k) * 2654435761u + uint64_t(i) * 40503u) >> 7) % 30000) * 0.5f +
                            100.0f * float(i);
            uint32_t u = 0;
            std::memcpy(&u, &v, 4);
            for (int b = 0; b < 4; ++b) data[qsizetype(4 * k + size_t(b))] = char(u >> (24 - 8 * b));
        }
        auto card = [](const char* key, int v) {
            return QByteArray(key).leftJustified(8, ' ') + "= " + QByteArray::number(v).rightJustified(20, ' ');
        };
        QByteArray header;
        for (const QByteArray& c : {QByteArray("SIMPLE  =                    T"), card("BITPIX", -32), card("NAXIS", 3),
                                    card("NAXIS1", W), card("NAXIS2", H), card("NAXIS3", 3), QByteArray("END")})
            header += c.leftJustified(80, ' ');
        header = header.leftJustified(2880, ' ');
        QFile f(QString::fromStdString(folder()) + "/" + frameName(i));
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        f.write(header);
        f.write(data);
        f.write(QByteArray((2880 - data.size() % 2880) % 2880, '\0'));
    }
}

double ourSeconds[4] = {0, 0, 0, 0}, ourPeak[4] = {0, 0, 0, 0};

// which: 0 average, 1 median, 2 normalised median, 3 sigma-clip.
void runOurs(benchmark::State& s, int mode, int which, bool normalise = false) {
    BenchWindows& bw = benchWindows("bench_colourstack");
    Dispatch::RegisterBuiltCommands();
    MultiProc::RegisterColourPipelines();
    for (auto _ : s) {
        if (!Dispatch::Run("mnuAutoProc", 0)) std::abort();
        mdiMultiProc& w = mdiMultiProc::get();
        Ui::OpenResult r;
        for (int i = 0; i < Frames; ++i) r.paths << QString::fromStdString(folder()) + "/" + frameName(i);
        r.folder = QString::fromStdString(folder());
        bw.ui.opens.push_back(r);
        w.cmdSelectFiles_Click();
        w.cboProcessType->setCurrentIndex(mode);
        w.optAlign[0]->setChecked(true);
        w.chkNormalize->setChecked(normalise);
        if (normalise || mode == MultiProc::pmSigmaClipStack) selectStackBackground();
        const long base = resetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        w.cmdOK_Click();
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (w.lblStat->text() != QLatin1String("Done")) s.SkipWithError("the stack did not finish");
        const double peak = double(statusBytes("VmHWM:") - base);
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_frames"] = peak / FrameBytes;
        ourSeconds[which] = secs;
        ourPeak[which] = peak;
        const int16_t master = w.MasterDoc;
        mdiMultiProc::unload();
        DocManagement::CloseDoc(master);
    }
}

void BM_AverageStackColourFits(benchmark::State& s) { runOurs(s, MultiProc::pmAverageStack, 0); }
void BM_MedianStackColourFits(benchmark::State& s) { runOurs(s, MultiProc::pmMedianStack, 1); }
void BM_NormalizedMedianStackColourFits(benchmark::State& s) { runOurs(s, MultiProc::pmMedianStack, 2, true); }
void BM_SigmaClipStackColourFits(benchmark::State& s) { runOurs(s, MultiProc::pmSigmaClipStack, 3); }

double runSiril(const std::string& script, double& peak) { return sirilSeconds(folder(), script, peak); }

void runSirilStack(benchmark::State& s, const std::string& stack, const std::string& result, int which) {
    for (auto _ : s) {
        double peak = 0;
        const double secs = sirilStackSeconds(folder(), stack, result, peak);
        if (secs < 0) {
            s.SkipWithError("siril-cli failed or is not installed");
            break;
        }
        s.SetIterationTime(secs);
        s.counters["peak_MB"] = peak / 1e6;
        s.counters["peak_frames"] = peak / FrameBytes;
        if (ourSeconds[which] > 0) {
            s.counters["time_ratio_to_ours"] = secs / ourSeconds[which];
            s.counters["memory_ratio_to_ours"] = peak / ourPeak[which];
        }
    }
}

// "link seq" names the sequence "seq_"; "rej n" is the mean without rejection.
void BM_siril_mean(benchmark::State& s) { runSirilStack(s, "stack seq_ rej n -nonorm", "sirilmean", 0); }
void BM_siril_median(benchmark::State& s) { runSirilStack(s, "stack seq_ median -nonorm", "sirilmedian", 1); }
void BM_siril_median_normalised(benchmark::State& s) {
    runSirilStack(s, "stack seq_ median -norm=mul", "sirilnormmedian", 2);
}
void BM_siril_sigma_clip(benchmark::State& s) { runSirilStack(s, "stack seq_ rej s 3 3 -norm=mul", "sirilsigma", 3); }

}  // namespace

BENCHMARK(BM_AverageStackColourFits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianStackColourFits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizedMedianStackColourFits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SigmaClipStackColourFits)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_mean)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_median_normalised)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_siril_sigma_clip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    (void)std::system(("mkdir -p " + folder()).c_str());
    writeFrames();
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
