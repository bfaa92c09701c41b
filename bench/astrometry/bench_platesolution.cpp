// "Select as Reference" against 10,000 overlay stars (the match, without the
// centroid) and a plate solve from 24 references; each should stay under a
// millisecond.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "astrometry/astrotool.h"
#include "astrometry/platesolution.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "../support/benchwindows.h"

namespace {

// Builds a 1000 x 800 document with 9 µm pixels and an overlay of state.range(0) stars, all of
// magnitude 1200. Their OverlayX and OverlayY are drawn uniformly in ±0.0025. Entries 1 to hstars
// are filled, so hstars must already hold the count that Dimension set.
void BM_MatchOverlayStar(benchmark::State& state) {
    benchWindows("bench_astrometry");
    DocManagement::CreateNewDocument(1000, 800, 100, itImageFrame);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    d.PixelWidth = d.PixelHeight = 9;
    d.PixelSizeSet = true;
    Astrometry::AstroTool tool;
    tool.Initform();
    Astrometry::AstroOverlay& ov = tool.overlay;
    std::mt19937 rng(10000);
    std::uniform_real_distribution<double> u(-0.0025, 0.0025);
    ov.List.Dimension(int32_t(state.range(0)));
    for (int32_t i = 1; i <= ov.List.hstars; ++i) {
        ov.List.OverlayX[size_t(i)] = u(rng);
        ov.List.OverlayY[size_t(i)] = u(rng);
        ov.List.OverlayMag[size_t(i)] = 1200;
    }
    ov.focal = 2000;
    ov.hsamoff = 500, ov.hlinoff = 400;
    ov.ToggleOverlay();
    float x = 100;
    for (auto _ : state) {
        // DoNotOptimize keeps the match's result, so the compiler cannot drop the timed call.
        benchmark::DoNotOptimize(tool.MatchOverlayStar(x, 300.5f));
        // The column runs 100, 107.25, … up to 904.75 (100 + 111 × 7.25), the first value above
        // 900, and then returns to 100, so each call is made at a different column.
        x = x > 900 ? 100 : x + 7.25f;
    }
    DocManagement::CloseAllDocs();
}

void BM_Solve24References(benchmark::State& state) {
    // There are 25 entries so that the stars can sit at indices 1 to 24, with entry 0 left unused.
    // The count of 24 goes to SolvePlate.
    std::vector<Astrometry::AstrometryStar> refs(25);
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> ux(0, 1000), uy(0, 800);
    for (size_t i = 1; i <= 24; ++i) {
        refs[i].X = float(ux(rng));
        refs[i].Y = float(uy(rng));
        // 0.009 / 2000 is 4.5e-6 radian, which is 0.928 arc seconds per pixel. That value is
        // divided by 3600 to give degrees and by 15 to give hours, and it is widened by 1 / cos
        // 30°. Pixel (500, 400) maps to (10 h, 30°), and RA and Dec fall as X and Y rise.
        refs[i].RA = 10 + (500 - refs[i].X) * 0.928 / 3600 / 15 / std::cos(30 * M_PI / 180);
        refs[i].Dec = 30 + (400 - refs[i].Y) * 0.928 / 3600;
        refs[i].PMRA = 0.01f;
    }
    for (auto _ : state) benchmark::DoNotOptimize(Astrometry::SolvePlate(refs, 24, 0.009, 0.009, 2000, 2010.5));
}

}  // namespace

BENCHMARK(BM_MatchOverlayStar)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Solve24References)->Unit(benchmark::kMicrosecond);
