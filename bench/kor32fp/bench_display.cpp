// The display road on a 6000 x 4000 plane: statistics, mapping and drawing,
// the work of one redraw, and the colour mapping of three such planes.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>

#include "drawtarget/drawtarget.h"
#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {
constexpr int W = 6000, H = 4000;

// A sky of about 1000 with noise and a few bright stars, as a camera gives;
// whole: in whole numbers, as a 16-bit camera's frame loads.
VBArray<float> sky(unsigned seed, bool whole = false) {
    VBArray<float> a(0, W - 1, 0, H - 1);
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(1000, 30);
    for (size_t i = 0; i < a.size(); ++i) a.data()[i] = whole ? std::round(noise(rng)) : noise(rng);
    // 2000 random positions are set to 60000. Positions can repeat, so at most 2000 stars result.
    for (int s = 0; s < 2000; ++s) a.data()[rng() % a.size()] = 60000;
    return a;
}

// This is a byte plane of the same W x H shape, used as the display target for the mapping calls.
VBArray<uint8_t> bytes() { return VBArray<uint8_t>(0, W - 1, 0, H - 1); }

// Luminance, saturation about 0 .. 1.5 and hue 0 .. 360.
std::array<VBArray<float>, 3> colourPlanes() {
    std::array<VBArray<float>, 3> p{sky(1), sky(2), sky(3)};
    for (size_t i = 0; i < p[1].size(); ++i) {
        // Noise near 1000 becomes about (1000 - 900) / 200 = 0.5, give or take 0.15. Stars at
        // 60000 land far above that.
        p[1].data()[i] = (p[1].data()[i] - 900) / 200;
        // fmod by 360 folds values near 1000 to about 1000 - 720 = 280.
        p[2].data()[i] = std::fmod(p[2].data()[i], 360.f);
    }
    return p;
}
}  // namespace

static void BM_fpStats_BigHisto(benchmark::State& s) {
    // Argument 0 uses fractional pixels and 1 uses whole ones, so the two runs compare the same
    // routine on both kinds of data.
    auto img = sky(1, s.range(0) != 0);
    // The histogram has 65536 bins, indexed 0..65535.
    VBArray<int32_t> histo(0, 65535);
    float mn, mx, md, lo, hi;
    for (auto _ : s)
        benchmark::DoNotOptimize(fpStats_BigHisto(img.ppsa(), 0, 0.01f, 0.995f, histo.ppsa(), &mn, &mx, &md, &lo, &hi));
}
BENCHMARK(BM_fpStats_BigHisto)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_fpStats_Moments(benchmark::State& s) {
    auto img = sky(1, s.range(0) != 0);
    float a, b, c, d, e;
    for (auto _ : s) benchmark::DoNotOptimize(fpStats_Moments(img.ppsa(), 0.1f, &a, &b, &c, &d, &e));
}
BENCHMARK(BM_fpStats_Moments)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_saMapImage2View(benchmark::State& s) {
    auto img = sky(1);
    auto view = bytes();
    // The fixed limits 900..1200 span the noise around 1000. The stars clip at the top.
    for (auto _ : s) benchmark::DoNotOptimize(saMapImage2View(img.ppsa(), view.ppsa(), 900, 1200));
}
BENCHMARK(BM_saMapImage2View)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_saMapImage2ViewWithGamma(benchmark::State& s) {
    auto img = sky(1, s.range(0) != 0);
    auto view = bytes();
    // The exponent 1/2.2 is the gamma applied between the limits.
    for (auto _ : s) benchmark::DoNotOptimize(saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), 900, 1200, 1 / 2.2f));
}
BENCHMARK(BM_saMapImage2ViewWithGamma)->ArgName("whole")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One redraw after the pixels changed: statistics, moments and the mapping.
static void BM_redraw_stats_and_gamma_view(benchmark::State& s) {
    auto img = sky(1);
    auto view = bytes();
    VBArray<int32_t> histo(0, 65535);
    float mn, mx, md, lo, hi, a, b, c, d, e;
    for (auto _ : s) {
        // The statistics must run first because the lo and hi they return become the limits of the
        // mapping below. Each round therefore times the whole chain that one redraw needs.
        fpStats_BigHisto(img.ppsa(), 0, 0.01f, 0.995f, histo.ppsa(), &mn, &mx, &md, &lo, &hi);
        fpStats_Moments(img.ppsa(), 0.1f, &a, &b, &c, &d, &e);
        benchmark::DoNotOptimize(saMapImage2ViewWithGamma(img.ppsa(), view.ppsa(), lo, hi, 1 / 2.2f));
    }
}
BENCHMARK(BM_redraw_stats_and_gamma_view)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_saMapColor2ViewWithGamma(benchmark::State& s) {
    auto [lum, sat, hue] = colourPlanes();
    auto view = bytes(), r = bytes(), g = bytes(), b = bytes();
    for (auto _ : s)
        benchmark::DoNotOptimize(saMapColor2ViewWithGamma(lum.ppsa(), sat.ppsa(), hue.ppsa(), view.ppsa(), r.ppsa(),
                                                          g.ppsa(), b.ppsa(), 900, 1200, 1 / 2.2f));
}
BENCHMARK(BM_saMapColor2ViewWithGamma)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_saMapColor2View(benchmark::State& s) {
    auto [lum, sat, hue] = colourPlanes();
    auto r = bytes(), g = bytes(), b = bytes();
    for (auto _ : s)
        benchmark::DoNotOptimize(
            saMapColor2View(lum.ppsa(), sat.ppsa(), hue.ppsa(), r.ppsa(), g.ppsa(), b.ppsa(), 900, 1200));
}
BENCHMARK(BM_saMapColor2View)->Unit(benchmark::kMillisecond)->UseRealTime();

// The visible chunk of a window and its drawing at zoom 1 and 0.5.
static void BM_chunk_and_draw(benchmark::State& s) {
    auto view = bytes();
    // The chunk is twice the window in each dimension. At zoom 0.5 the copied region is 3840 x
    // 2160, spanning x 1000..4839 and y 500..2659, which fits both the chunk and the 6000 x 4000
    // view.
    const int cw = 1920, ch = 1080;
    VBArray<uint8_t> chunk(0, 2 * cw - 1, 0, 2 * ch - 1);
    drawtarget::Target t(cw, ch);
    // Argument 100 gives zoom 1.0 and 50 gives zoom 0.5.
    const float zoom = s.range(0) / 100.f;
    for (auto _ : s) {
        saCopyChunk(view.ppsa(), chunk.ppsa(), 1000, 1000 + int(cw / zoom) - 1, 500, 500 + int(ch / zoom) - 1, 32);
        benchmark::DoNotOptimize(saDrawCCD(t.handle(), chunk.ppsa(), zoom, zoom, 256));
    }
}
BENCHMARK(BM_chunk_and_draw)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
