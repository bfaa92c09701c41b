// One blink step between two 6000 x 4000 documents in image windows: the
// plane and the 8-bit view copied into the blink document and its visible
// part drawn and painted. The timer's shortest interval is 110 ms, so a step
// has to take less.
#include <benchmark/benchmark.h>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "series/blinksession.h"
#include "../support/benchplanes.h"
#include "../support/benchwindows.h"

namespace {

int16_t newDocument(const VBArray<float>& plane) {
    const int16_t slot = DocManagement::CreateNewDocument(kBenchW, kBenchH, 0, itImageFrame);
    mdiDoc& d = DocManagement::Docs(slot);
    d.CopyToFPDImage(plane);
    d.DisplayImage(true, false, false, 0, 0);
    return slot;
}

int rowOf(const std::vector<BlinkSession::Entry>& list, int16_t slot) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Slot == slot) return int(i);
    return -1;
}

void BM_BlinkStep(benchmark::State& state) {
    benchWindows("bench_blink");
    const int16_t first = newDocument(normalPlane(1000, 100));
    const int16_t second = newDocument(normalPlane(1200, 300));

    BlinkSession blink;
    blink.CreateBlinkDocument();
    blink.FillLists();
    blink.Pick(0, rowOf(blink.Lists[0], first));
    blink.Pick(1, rowOf(blink.Lists[1], second));
    mdiDoc& shown = blink.BlinkImage.require();
    for (auto _ : state) {
        blink.ShowNext();
        shown.Picture()->repaint();
    }
    DocManagement::CloseAllDocs();
}

}  // namespace

BENCHMARK(BM_BlinkStep)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
