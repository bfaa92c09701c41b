// The overlay of 10,000 catalogue stars: one full redraw (clear, overlay,
// marks) on a 4000 x 3000 document in an image window, which must fit in
// the 50 ms shift tick; one projection of the list; and a redraw of 40,000
// stars, beyond the 32,767 glyphs a 16-bit index would reach.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMdiArea>
#include <random>

#include "astrometry/overlay/astrooverlay.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "ui/scriptedui.h"
#include "../support/benchwindows.h"

namespace {

constexpr int W = 4000, H = 3000;

void session() { benchWindows("bench_astrometry"); }

// n stars within 0.5° of (10 h, +30°), magnitudes 8 to 18.
void fillList(Astrometry::OverlayStarList& list, int n) {
    std::mt19937 rng(95);
    std::uniform_real_distribution<double> ra(-0.5 / 13, 0.5 / 13), dec(-0.5, 0.5), mag(800, 1800);
    list.Dimension(n);
    list.OverlayRA[0] = 10, list.OverlayDec[0] = 30;
    for (int i = 1; i <= n; ++i) {
        list.OverlayRA[size_t(i)] = 10 + ra(rng);
        list.OverlayDec[size_t(i)] = 30 + dec(rng);
        list.OverlayMag[size_t(i)] = int16_t(mag(rng));
    }
}

void redraw(benchmark::State& state) {
    session();
    DocManagement::CreateNewDocument(W, H, 1000, itImageFrame);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.PixelWidth = d.PixelHeight = 9;
    d.PixelSizeSet = true;
    d.DisplayImage(true, false, false, 0, 0);
    Astrometry::AstroOverlay ov;
    ov.Initialise(DocHandle::current());
    fillList(ov.List, int(state.range(0)));
    Astrometry::FormatOverlay(ov.List);
    // 0.5° at 9 µm and 2000 mm is about 1900 pixels: most stars on the image.
    ov.focal = 2000;
    ov.hsamoff = W / 2, ov.hlinoff = H / 2;
    ov.DrawMarks = [](mdiDoc&) {};
    ov.ToggleOverlay();
    for (auto _ : state) {
        ov.Redraw();
        d.Picture()->repaint();
    }
    DocManagement::CloseAllDocs();
}

void BM_OverlayFullRedraw(benchmark::State& state) { redraw(state); }

void BM_FormatOverlay(benchmark::State& state) {
    session();
    Astrometry::OverlayStarList list;
    fillList(list, 10000);
    for (auto _ : state) Astrometry::FormatOverlay(list);
}

}  // namespace

BENCHMARK(BM_OverlayFullRedraw)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatOverlay)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
