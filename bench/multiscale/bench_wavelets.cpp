// The wavelet spatial filter with eight scales (Jmax 7) on a 6000 x 4000
// plane of noise: forward transform, weighting, inverse and write-back; and
// the forward transform alone. The K-sigma noise filter with the "Normal
// Filter" preset (K 4, 3, 2, 1, the ratio rule) and the iterative noise
// filter with eight scales on 4000 x 3000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <random>

#include "../support/benchplanes.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "multiscale/waveletiterative.h"
#include "multiscale/wavelets.h"
#include "ui/scriptedui.h"

namespace {

constexpr int W = 6000, H = 4000, NW = 4000, NH = 3000;

void initApp() {
    static int argc = 1;
    static char name[] = "bench_multiscale";
    static char* argv[] = {name, nullptr};
    // The FFT benchmarks of this program may have made the application already.
    if (QCoreApplication::instance()) return;
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (qEnvironmentVariableIsEmpty("KORVANE_LIBDIR")) qputenv("KORVANE_LIBDIR", KOR_BENCH_LIBDIR);
        return new QApplication(argc, argv);
    }();
    (void)app;
}

void BM_SpatialFilterJmax7(benchmark::State& state) {
    initApp();
    ScriptedUi ui;
    VBArray<float> src(0, W - 1, 0, H - 1);
    std::mt19937 gen(1);
    std::normal_distribution<float> g(1000.0f, 30.0f);
    for (float& v : src.vec()) v = g(gen);
    VBArray<float> inc(0, 9), Wc(0, 9);
    for (int k = 0; k <= 8; ++k) {
        inc(k) = 1;
        Wc(k) = k == 0 ? 0.5f : 1.5f;
    }
    for (auto _ : state) {
        state.PauseTiming();
        VBArray<float> img = src;
        state.ResumeTiming();
        Wavelets::SpatialFilter(img, 7, inc, Wc, true);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_SpatialFilterJmax7)->Unit(benchmark::kMillisecond)->Iterations(3);

// The forward transform alone, the library's share of the filter.
void BM_ForwardTransformJmax7(benchmark::State& state) {
    initApp();
    ScriptedUi ui;
    VBArray<float> cube(0, W - 1, 0, H - 1, 0, 8);
    for (auto _ : state) Wavelets::ForwardTransform(cube);
}
BENCHMARK(BM_ForwardTransformJmax7)->Unit(benchmark::kMillisecond)->Iterations(3);

// 4000 x 3000 noise around 1000 with sigma 30.
const VBArray<float>& noiseSource() {
    static const VBArray<float> plane = normalPlane(1000.0f, 30.0f, NW, NH);
    return plane;
}

void BM_KSigmaNormalPreset(benchmark::State& state) {
    initApp();
    ScriptedUi ui;
    VBArray<float> inc(0, 3), enh(0, 3), Wc(0, 5);
    inc.fill(1);
    enh.fill(1);
    const float k[] = {4, 3, 2, 1, 1, 0};
    for (int j = 0; j < 6; ++j) Wc(j) = k[j];
    for (auto _ : state) {
        state.PauseTiming();
        VBArray<float> img = noiseSource();
        state.ResumeTiming();
        Wavelets::NoiseFilter(img, 3, inc, Wc, enh, -1, 0, 0, 0);
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_KSigmaNormalPreset)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IterativeFilterEightScales(benchmark::State& state) {
    initApp();
    ScriptedUi ui;
    DocManagement::CreateNewDocument(NW, NH, 0, itImageFrame);
    const DocHandle doc = DocHandle::current();
    int16_t iterations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        doc.require().CopyToFPDImage(noiseSource());
        state.ResumeTiming();
        iterations = WaveletIterative::Run(doc, 7, 30.0f, 3.0f, false);
    }
    state.counters["iterations"] = iterations;
}
BENCHMARK(BM_IterativeFilterEightScales)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
