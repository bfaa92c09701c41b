// Time per pixel of every filter and transform on 3000 x 2000 and on
// 6000 x 4000. Work that costs more per pixel on the larger plane (fresh work
// planes faulted in page by page, a pass that falls out of the cache) shows
// as growth above 1; budget, one core (KORVANE_THREADS=1): growth <= 1.3.
// Each benchmark times both sizes, best of its iterations each, and prints
// ns/px at both sizes and their ratio; the time it reports is the large one.
// Every call starts with the planes out of the caches: refilling them just
// before would leave a small plane in a large last-level cache (hundreds of
// MiB on some servers) and a large one not, which measures the refill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "kor32fp.h"
#include "safearray/vbarray.h"

namespace {

VBArray<float> image(int w, int h, uint32_t seed) {
    VBArray<float> a(0, w - 1, 0, h - 1);
    uint32_t s = seed;
    for (size_t i = 0; i < a.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        a.data()[i] = 1000.f + float(i % 613) + float(s >> 24);
    }
    return a;
}

// The planes of one size: the source kept untouched, and the planes a call
// reads and writes, refilled from the source before every timed call.
struct Planes {
    int w, h;
    VBArray<float> src, a, b, c, d, half, turned, cube;
    Planes(int w_, int h_)
        : w(w_), h(h_), src(image(w_, h_, 12345)), a(src), b(image(w_, h_, 777)), c(image(w_, h_, 999)),
          d(image(w_, h_, 4242)), half(image(w_ / 2, h_ / 2, 55)), turned(0, h_ - 1, 0, w_ - 1) {}
    // The wavelet's cube of six scales and the image, made when first asked for.
    void refillCube() {
        if (cube.size() == 0) cube = VBArray<float>(0, w - 1, 0, h - 1, 0, 6);
        std::copy(src.vec().begin(), src.vec().end(), &cube(0, 0, 6));
        evict(cube.data(), cube.size() * sizeof(float));
    }
    void refill() {
        std::copy(src.vec().begin(), src.vec().end(), a.data());
        std::copy(src.vec().begin(), src.vec().end(), b.data());
        std::copy(src.vec().begin(), src.vec().end(), c.data());
        for (VBArray<float>* p : {&src, &a, &b, &c, &d, &half, &turned}) evict(p->data(), p->size() * sizeof(float));
    }
    static void evict(const void* p, size_t bytes) {
#if defined(__x86_64__)
        const char* c = static_cast<const char*>(p);
        for (size_t i = 0; i < bytes; i += 64) _mm_clflush(c + i);
        _mm_mfence();
#else
        (void)p;
        (void)bytes;
#endif
    }
};

using Op = std::function<int32_t(Planes&)>;

double secondsOf(Planes& p, const Op& op, bool cube) {
    if (cube)
        p.refillCube();
    else
        p.refill();
    const auto t = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(op(p));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

void perPixel(benchmark::State& s, const Op& op, bool cube = false) {
    s.SetLabel("budget, 1 core: growth <= 1.3");
    static Planes* small = nullptr;
    static Planes* large = nullptr;
    if (!small) small = new Planes(3000, 2000);
    if (!large) large = new Planes(6000, 4000);
    double bestSmall = 1e30, bestLarge = 1e30;
    for (auto _ : s) {
        bestSmall = std::min(bestSmall, secondsOf(*small, op, cube));
        const double t = secondsOf(*large, op, cube);
        bestLarge = std::min(bestLarge, t);
        s.SetIterationTime(t);
    }
    const double nsSmall = bestSmall * 1e9 / (3000.0 * 2000.0), nsLarge = bestLarge * 1e9 / (6000.0 * 4000.0);
    s.counters["ns_px_3000x2000"] = nsSmall;
    s.counters["ns_px_6000x4000"] = nsLarge;
    s.counters["growth"] = nsLarge / nsSmall;
}

VBArray<float> kernel(int n) {
    VBArray<float> k(0, n - 1, 0, n - 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) k(i, j) = float(1 + (i * j) % 7) / float(n * n);
    return k;
}

VBArray<float> vector1(int n, float v) {
    VBArray<float> k(0, n - 1);
    k.fill(v);
    return k;
}

// Every kor32fp filter and transform that makes a new plane of the same size
// (or, for fpResample, of half the size).
const std::vector<std::pair<std::string, Op>>& cases() {
    static VBArray<float> k3 = kernel(3), k9 = kernel(9), k15 = kernel(15), c3 = vector1(9, 1.f / 9),
                                c5 = vector1(25, 1.f / 25), g5 = vector1(5, 1.f);
    static const std::vector<std::pair<std::string, Op>> list = {
        {"fpCrisp", [](Planes& p) { return fpCrisp(p.a.ppsa(), p.d.ppsa()); }},
        {"fpSharp", [](Planes& p) { return fpSharp(p.a.ppsa(), p.d.ppsa()); }},
        {"fpBlurr", [](Planes& p) { return fpBlurr(p.a.ppsa(), p.d.ppsa()); }},
        {"fpAvg3", [](Planes& p) { return fpAvg3(p.a.ppsa(), p.d.ppsa()); }},
        {"fpAvg5", [](Planes& p) { return fpAvg5(p.a.ppsa(), p.d.ppsa()); }},
        {"fpCust3", [](Planes& p) { return fpCust3(p.a.ppsa(), p.d.ppsa(), c3.ppsa(), 1.f, 0.f); }},
        {"fpCust5", [](Planes& p) { return fpCust5(p.a.ppsa(), p.d.ppsa(), c5.ppsa(), 1.f, 0.f); }},
        {"fpNoise", [](Planes& p) { return fpNoise(p.a.ppsa(), p.d.ppsa(), 0.5f); }},
        {"fpConvolveWithGaussian_sigma2", [](Planes& p) { return fpConvolveWithGaussian(p.a.ppsa(), 2.f, 1.f); }},
        {"fpConvolveWithGaussian_sigma10", [](Planes& p) { return fpConvolveWithGaussian(p.a.ppsa(), 10.f, 1.f); }},
        {"fpConvolveWithKernal_3x3", [](Planes& p) { return fpConvolveWithKernal(p.a.ppsa(), k3.ppsa()); }},
        {"fpConvolveWithKernal_9x9", [](Planes& p) { return fpConvolveWithKernal(p.a.ppsa(), k9.ppsa()); }},
        {"fpConvolveWithKernal_15x15", [](Planes& p) { return fpConvolveWithKernal(p.a.ppsa(), k15.ppsa()); }},
        {"fpCross_5x5", [](Planes& p) { return fpCross(p.a.ppsa(), g5.ppsa(), 5.f, 2, g5.ppsa(), 5.f, 2, 2.f, -1.f); }},
        {"fpMirX", [](Planes& p) { return fpMirX(p.a.ppsa()); }},
        {"fpMirY", [](Planes& p) { return fpMirY(p.a.ppsa()); }},
        {"fpStretch", [](Planes& p) { return fpStretch(p.a.ppsa(), 1000.f, 2000.f, 0.f, 255.f); }},
        {"fpMerge", [](Planes& p) { return fpMerge(0.5f, p.a.ppsa(), 0.5f, p.b.ppsa(), 1.f, p.d.ppsa()); }},
        {"fpResample_half", [](Planes& p) { return fpResample(p.a.ppsa(), p.half.ppsa()); }},
        {"fpGenericTransformImage", [](Planes& p) {
             return fpGenericTransformImage(p.a.ppsa(), p.w / 2.f, p.h / 2.f, 3.5f, -2.25f, 1.5f, 1.01f, 1.01f);
         }},
        {"fpGenericTransformColorImage", [](Planes& p) {
             return fpGenericTransformColorImage(p.a.ppsa(), p.b.ppsa(), p.c.ppsa(), p.w / 2.f, p.h / 2.f, 3.5f,
                                                 -2.25f, 1.5f, 1.01f, 1.01f);
         }},
    };
    return list;
}

void turnCase(benchmark::State& s, bool right) {
    perPixel(s, [right](Planes& p) {
        return right ? fpRotR(p.a.ppsa(), p.turned.ppsa()) : fpRotL(p.a.ppsa(), p.turned.ppsa());
    });
}

void waveletCase(benchmark::State& s) {
    perPixel(s, [](Planes& p) { return fpWaveletTransform(p.cube.ppsa()); }, true);
}

const int registered = [] {
    for (const auto& [name, op] : cases())
        benchmark::RegisterBenchmark(("BM_per_pixel_growth/" + name).c_str(),
                                     [op = op](benchmark::State& s) { perPixel(s, op); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    benchmark::RegisterBenchmark("BM_per_pixel_growth/fpRotR", [](benchmark::State& s) { turnCase(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_per_pixel_growth/fpRotL", [](benchmark::State& s) { turnCase(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_per_pixel_growth/fpWaveletTransform_6scales", waveletCase)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    return 0;
}();

}  // namespace
