/*
 * Computes Butterworth gains for the four mask shapes, once as MaskGain for the N x N mask and
 * once as PlotGain for the plot's steps, with both band shapes going through bandGain. Generate
 * fills the mask column by column in waves of ColumnsPerBlock-wide blocks handed to the worker
 * threads, and calls poll on the calling thread after each whole wave.
 */
#include "multiscale/butterworth.h"

#include <algorithm>
#include <cmath>

#include "document/parallelblocks.h"

namespace Butterworth {

namespace {

// Band gains from the base |a| of the power: the pass gain 1 - 1/(p + 1),
// the stop gain 1/(p + 1).
double bandGain(int shape, double a, int e) {
    // With base 1 and exponent 2, g = 1/(1 + 1) = 0.5, so the pass and stop gains are both 0.5.
    const double g = 1.0 / (std::pow(std::abs(a), e) + 1.0);
    return shape == BandPass ? 1.0 - g : g;
}

constexpr int ColumnsPerBlock = 16;

}  // namespace

float MaskGain(int shape, float r2, float R, float W, int e) {
    const float r = float(std::sqrt(double(r2)));
    switch (shape) {
    case LowPass: return float(1.0 / (std::pow(double(r) / double(R), e) + 1.0));
    // At the centre r is 0 and R / r would divide by zero, so the high-pass gain there is 0.
    case HighPass: return r2 == 0 ? 0.0f : float(1.0 / (std::pow(double(R) / double(r), e) + 1.0));
    case BandPass:
    case BandStop: {
        const double w = double(r2) - double(R) * double(R);
        // w is 0 exactly on the radius (r² = R²), where W r / w would divide by zero: pass gives
        // 1, stop gives 0.
        if (w == 0) return shape == BandPass ? 1.0f : 0.0f;
        return float(bandGain(shape, double(W) * double(r) / w, e));
    }
    default: return 0.0f;
    }
}

double PlotGain(int shape, int i, double b, double c, double d, int e) {
    switch (shape) {
    case LowPass: return 1.0 / (std::pow(i / b, e) + 1.0);
    case HighPass: return i == 0 ? 0.0 : 1.0 / (std::pow(b / i, e) + 1.0);
    case BandPass:
    case BandStop: {
        const double q = double(i) * i - c;
        if (q == 0) return shape == BandPass ? 1.0 : 0.0;
        return bandGain(shape, i * d / q, e);
    }
    default: return 0.0;
    }
}

bool Generate(VBArray<float>& Mask, int N, int shape, float R, float W, int e, const std::function<bool(int)>& poll) {
    Mask.redim2(0, N - 1, 0, N - 1);
    const int h = N / 2;
    // Waves of one block per thread, so the calling thread polls between waves.
    const int wave = int(Multiscale::WorkerCount()) * ColumnsPerBlock;
    for (int start = 0; start < N; start += wave) {
        const int end = std::min(N, start + wave);
        const size_t blocks = size_t((end - start + ColumnsPerBlock - 1) / ColumnsPerBlock);
        Multiscale::ForEachBlock(blocks, [&](size_t block, size_t) {
            const int x0 = start + int(block) * ColumnsPerBlock, x1 = std::min(end, x0 + ColumnsPerBlock);
            for (int x = x0; x < x1; ++x)
                for (int y = 0; y < N; ++y) {
                    const float r2 = float((x - h) * (x - h) + (y - h) * (y - h));
                    Mask(x, y) = MaskGain(shape, r2, R, W, e);
                }
        });
        // poll receives the wave's last column; true returns false, leaving the later columns
        // unfilled.
        if (poll && poll(end - 1)) return false;
    }
    return true;
}

}  // namespace Butterworth
