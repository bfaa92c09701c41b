// One DisplayImage of a 6000 x 4000 document in an image window: statistics,
// levels, the 8-bit view (grey) or the colour planes, sizing, the chunk and
// its paint, at the monitor gamma 1.8 (grey also of whole numbers, as a
// 16-bit camera gives). And one magnifier drawing at 200% on
// the same document: only the region it shows is copied and mapped.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QApplication>
#include <QMdiArea>
#include <random>

#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdimag.h"
#include "document/picturebox.h"
#include "ui/scriptedui.h"
#include "../support/benchwindows.h"

namespace {

constexpr int W = 6000, H = 4000;

void session() { benchWindows("bench_document"); }

VBArray<float> noisePlane(float lo, float hi, uint32_t seed, bool whole = false) {
    VBArray<float> p(0, W - 1, 0, H - 1);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pick(lo, hi);
    for (float& v : p.vec()) v = whole ? std::floor(pick(rng)) : pick(rng);
    return p;
}

void displayOnce(benchmark::State& state, int32_t type, bool whole = false) {
    session();
    KOR::MonitorGamma = 1.8f;
    DocManagement::CreateNewDocument(W, H, 0, type);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.CopyToFPDImage(noisePlane(0, 65535, 1, whole));
    if (type == itColor) {
        d.CopyToSatImage(noisePlane(0, 1, 2));
        d.CopyToHueImage(noisePlane(0, 359, 3));
    }
    state.SetLabel("budget: <= 0.1 s on 8 cores");
    for (auto _ : state) {
        d.DisplayImage(true, false, false, 0, 0);
        d.Picture()->repaint();
    }
    state.counters["Mpixel/s"] = benchmark::Counter(double(W) * H * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
    DocManagement::CloseAllDocs();
}

void BM_DisplayImageGrey(benchmark::State& state) { displayOnce(state, itImageFrame); }
void BM_DisplayImageColour(benchmark::State& state) { displayOnce(state, itColor); }
// A 16-bit camera's frame: whole numbers.
void BM_DisplayImageGreyWholeNumbers(benchmark::State& state) { displayOnce(state, itImageFrame, true); }

void BM_MagnifierDrawRegion(benchmark::State& state) {
    session();
    KOR::MonitorGamma = 1.8f;
    DocManagement::CreateNewDocument(W, H, 0, itImageFrame);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.CopyToFPDImage(noisePlane(0, 65535, 1));
    d.DisplayImage(true, false, false, 0, 0);
    mdiMag& m = mdiMag::showForm();
    d.PixelX = W / 2;
    d.PixelY = H / 2;
    for (auto _ : state) {
        m.DrawRegion();
        m.picMag->repaint();
    }
    mdiMag::unload();
    DocManagement::CloseAllDocs();
}

}  // namespace

BENCHMARK(BM_MagnifierDrawRegion)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DisplayImageGrey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayImageColour)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DisplayImageGreyWholeNumbers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
