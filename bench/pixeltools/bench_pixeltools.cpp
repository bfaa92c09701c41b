// The heaviest repair fills: a Blended 300 x 300 rectangle (every interior
// pixel weighs the whole border) and a fat star fix with sky radius 100
// (about 30,000 disc pixels from a ring of about 630); the whole-plane
// levellers on 6000 x 4000: the sky fix with the 300 spots of its grid
// (7.2 x 10^9 weight terms) and the rolling pin's two passes; the Pixel
// Tool's entire-image sample of 6000 x 4000 (gather and statistics) and its
// histogram at 201 and 100,000 bins. The gradient tool's four models on
// 6000 x 4000, and its preview of such an image (the reduced copy and one
// model on it). The spectroscopy tool's extraction of a 6000-column image
// with two 100-row sky bands: "Objective" sorts all 1.2 million sky values
// at once, "Slit" sorts 200 values per column.
#include <benchmark/benchmark.h>

#include <random>

#include "pixeltools/gradientmodels.h"
#include "pixeltools/patchfills.h"
#include "pixeltools/pixelsample.h"
#include "pixeltools/rollingpin.h"
#include "pixeltools/skybackground.h"
#include "pixeltools/spectrum.h"
#include "base/arrayops.h"
#include "base/overcores.h"

namespace {

VBArray<float> skyPatch(int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    VBArray<float> p(x1, x2, y1, y2);
    std::mt19937 gen(1);
    std::normal_distribution<float> d(1000, 30);
    for (float& v : p.vec()) v = d(gen);
    return p;
}

void BM_BlendedRectangle300(benchmark::State& s) {
    const VBArray<float> before = skyPatch(100, 399, 200, 499);
    VBArray<float> after;
    for (auto _ : s) {
        PixelTools::BlendedRectangle(before, after);
        benchmark::DoNotOptimize(after.data());
    }
}

void BM_FatStarFix100(benchmark::State& s) {
    const VBArray<float> before = skyPatch(400, 600, 400, 600);
    VBArray<float> after;
    for (auto _ : s) {
        PixelTools::FillDiscFromRing(before, after, 500, 500, 100, 6);
        PixelTools::AddGaussianStar(after, 500, 500, 5000, 1.6f);
        benchmark::DoNotOptimize(after.data());
    }
}

VBArray<float> skyPlane(int32_t w, int32_t h) {
    VBArray<float> p(0, w - 1, 0, h - 1);
    std::mt19937 gen(2);
    std::normal_distribution<float> d(1000, 30);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) p(x, y) = d(gen) + 0.01f * x + 0.02f * (y % 7);
    return p;
}

void BM_SkyFix300Spots6000x4000(benchmark::State& s) {
    const VBArray<float> source = skyPlane(6000, 4000);
    // A 20 x 15 grid over the plane.
    PixelTools::SpotList spots;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 15; ++j) spots.append(15.0f + i * 5969.0f / 19, 15.0f + j * 3969.0f / 14);
    std::vector<float> offsets(size_t(spots.count()));
    for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = float(int(i % 11) - 5);
    VBArray<float> result;
    for (auto _ : s) {
        PixelTools::CorrectSkyBackground(source, result, spots, offsets, 80000);
        benchmark::DoNotOptimize(result.data());
    }
    s.counters["spots"] = spots.count();
    s.counters["cores"] = double(Parallel::CoreCount());
}

void BM_RollingPinBothAxes6000x4000(benchmark::State& s) {
    const VBArray<float> source = skyPlane(6000, 4000);
    for (auto _ : s) {
        VBArray<float> work = source;
        PixelTools::FlattenVertical(work, false, 0, 0);
        PixelTools::FlattenHorizontal(work, false, 0, 0);
        benchmark::DoNotOptimize(work.data());
    }
}

void BM_PixelToolEntireImage6000x4000(benchmark::State& s) {
    const VBArray<float> plane = skyPlane(6000, 4000);
    PixelTools::SampleRegion r;
    PixelTools::ComputeRegion(PixelTools::shEntireImage, 0, 0, 0, 0, 0, 0, 5999, 3999, r);
    VBArray<float> sample;
    for (auto _ : s) {
        const int64_t n = PixelTools::GatherSample(plane, PixelTools::shEntireImage, r, sample);
        const PixelTools::SampleStats st = PixelTools::ComputeStatistics(sample, n);
        benchmark::DoNotOptimize(st.Median);
    }
}

// The histogram of the 24 million sorted values, about 900 to 1100 wide.
void BM_PixelToolHistogram(benchmark::State& s) {
    const VBArray<float> plane = skyPlane(6000, 4000);
    PixelTools::SampleRegion r;
    PixelTools::ComputeRegion(PixelTools::shEntireImage, 0, 0, 0, 0, 0, 0, 5999, 3999, r);
    VBArray<float> sample;
    const int64_t n = PixelTools::GatherSample(plane, PixelTools::shEntireImage, r, sample);
    PixelTools::ComputeStatistics(sample, n);
    const float increment = 200.0f / float(s.range(0) - 1);
    PixelTools::SampleHistogram h;
    for (auto _ : s) {
        PixelTools::BinSample(sample.data(), n, 900, 1100, increment, h);
        benchmark::DoNotOptimize(h.Height.data());
    }
    s.counters["bins"] = h.Bins + 1;
}

// Each model with inputs away from its neutral ones: 0 plane, 1 hot spot,
// 2 rubber sheet, 3 polynomial.
PixelTools::GradientParameters gradientInputs() {
    PixelTools::GradientParameters p;
    p.Plane = {10, -20, 30, 5};
    p.Rubber = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    p.X = {1, 0.5f, 0.25f, 0.1f, 0.05f, 0.01f};
    p.Y = {-1, 0.5f, -0.25f, 0.1f, -0.05f, 0.01f};
    p.X0 = 0.1f;
    p.Y0 = -0.2f;
    return p;
}

void runModel(int model, VBArray<float>& plane, const PixelTools::GradientParameters& p) {
    switch (model) {
        case 0: PixelTools::CorrectPlaneGradient(plane, p); break;
        case 1: PixelTools::CorrectHotSpot(plane, 0, p); break;
        case 2: PixelTools::CorrectRubberSheet(plane, 0, p); break;
        default: PixelTools::CorrectRadialPolynomial(plane, 0, p);
    }
}

void BM_GradientModel6000x4000(benchmark::State& s) {
    VBArray<float> plane = skyPlane(6000, 4000);
    const PixelTools::GradientParameters p = gradientInputs();
    for (auto _ : s) {
        runModel(int(s.range(0)), plane, p);
        benchmark::DoNotOptimize(plane.data());
    }
}

// The copy of the plane, its reduction to the preview's 325 x 217 and the
// hot spot on it.
void BM_GradientPreview6000x4000(benchmark::State& s) {
    const VBArray<float> plane = skyPlane(6000, 4000);
    const PixelTools::GradientParameters p = gradientInputs();
    for (auto _ : s) {
        const PixelTools::PreviewGeometry g = PixelTools::PreviewLayout(6000, 4000, 4995, 4140, 15, 15);
        VBArray<float> preview = plane;
        ArrayOps::ResampleNearest(preview, g.Width, g.Height);
        PixelTools::CorrectHotSpot(preview, 0, p);
        benchmark::DoNotOptimize(preview.data());
    }
}

void BM_SpectrumExtraction6000(benchmark::State& s) {
    const VBArray<float> plane = skyPatch(0, 5999, 0, 399);
    PixelTools::SpectrumBands b;
    b.A1 = 0;
    b.A2 = 99;
    b.S1 = 150;
    b.S2 = 250;
    b.B1 = 300;
    b.B2 = 399;
    const auto mode = s.range(0) == 0 ? PixelTools::SkyMode::Objective : PixelTools::SkyMode::Slit;
    PixelTools::SpectrumArrays out;
    out.Resize(6000);
    for (auto _ : s) {
        PixelTools::ExtractSpectrum(plane, b, mode, out);
        benchmark::DoNotOptimize(out.Delta.data());
    }
}

}  // namespace

BENCHMARK(BM_SpectrumExtraction6000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientModel6000x4000)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientPreview6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixelToolEntireImage6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PixelToolHistogram)->Arg(201)->Arg(100001)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlendedRectangle300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FatStarFix100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkyFix300Spots6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_RollingPinBothAxes6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
