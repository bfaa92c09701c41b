// Each interpolation on a 6000 x 4000 mosaic, beside LibRaw's own on the same
// mosaic. LibRaw's figure is its whole post-processing run; LibRaw/none runs
// the same with interpolation switched off, so the difference is LibRaw's
// interpolation time.
#include <benchmark/benchmark.h>
#include <libraw/libraw.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "debayer.h"
#include "safearray/vbarray.h"

namespace {

constexpr int W = 6000, H = 4000;

// A smooth scene with some noise, 16-bit values.
const std::vector<uint16_t>& mosaic() {
    static const std::vector<uint16_t> m = [] {
        std::vector<uint16_t> v(size_t(W) * H);
        std::mt19937 rng(1);
        std::normal_distribution<double> noise(0, 200);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                double s = 20000 + 15000 * std::sin(x / 70.0) * std::cos(y / 55.0) + noise(rng);
                v[size_t(y) * W + x] = uint16_t(std::clamp(s, 0.0, 65535.0));
            }
        return v;
    }();
    return m;
}

void BM_DeBayer(benchmark::State& state) {
    VBArray<float> bayer(0, W - 1, 0, H - 1), scale(0, 3), matrix(0, 2, 0, 3);
    VBArray<float> ch[4];
    for (auto& c : ch) c.redim2(0, W - 1, 0, H - 1);
    const auto& m = mosaic();
    for (size_t i = 0; i < m.size(); ++i) bayer.data()[i] = m[i];
    scale.fill(1.0f);
    for (int i = 0; i < 3; ++i) matrix(i, i) = 1.0f;
    for (auto _ : state) {
        int32_t s = DeBayer(bayer.ppsa(), ch[0].ppsa(), ch[1].ppsa(), ch[2].ppsa(), ch[3].ppsa(), 0, scale.ppsa(), 3,
                            0x94949494u, int32_t(state.range(0)), matrix.ppsa());
        if (s != 0) state.SkipWithError("DeBayer failed");
        benchmark::DoNotOptimize(ch[1].data());
    }
}
BENCHMARK(BM_DeBayer)->Arg(diBilinear)->Arg(diVNG)->Arg(diPPG)->Arg(diAHD)->Unit(benchmark::kMillisecond)->UseRealTime();

// LibRaw's run at quality q (0 bilinear, 1 VNG, 2 PPG, 3 AHD; -1: no interpolation).
void BM_LibRaw(benchmark::State& state) {
    std::vector<uint16_t> raw = mosaic();
    LibRaw proc;
    auto& p = proc.imgdata.params;
    const int q = int(state.range(0));
    p.user_qual = q < 0 ? 0 : q;
    p.no_interpolation = q < 0;
    p.output_color = 0;
    p.no_auto_bright = 1;
    p.gamm[0] = p.gamm[1] = 1.0;
    for (float& u : p.user_mul) u = 1.0f;
    p.user_black = 0;
    p.adjust_maximum_thr = 0.0f;
    if (proc.open_bayer(reinterpret_cast<unsigned char*>(raw.data()), unsigned(raw.size() * 2), W, H, 0, 0, 0, 0, 0,
                        LIBRAW_OPENBAYER_RGGB, 0, 0, 0) != LIBRAW_SUCCESS ||
        proc.unpack() != LIBRAW_SUCCESS) {
        state.SkipWithError("LibRaw could not open the mosaic");
        return;
    }
    for (auto _ : state) {
        if (proc.dcraw_process() != LIBRAW_SUCCESS) state.SkipWithError("LibRaw failed");
        benchmark::DoNotOptimize(proc.imgdata.image);
    }
}
BENCHMARK(BM_LibRaw)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
