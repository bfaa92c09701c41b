/*
 * Provides whole-plane filters on VBArray planes. The Gaussian and kernel convolutions call
 * libkor32fp.so. The rank filter runs here, in row blocks spread over Multiscale's workers, and
 * writes into a copy of its input. SplitLowFrequencies smooths a copy with RankFilter and then
 * ConvolveWithGaussian, and a second parallel pass divides each pixel between the two planes.
 */
#include "convolutions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "binder/binder.h"
#include "base/procerror.h"
#include "parallelblocks.h"
#include "document/parallelblocks.h"

namespace {
binder::Export<int32_t(SAFEARRAY**, float, float)> fpConvolveWithGaussian{"libkor32fp.so",
                                                                          "fpConvolveWithGaussian"};
binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpConvolveWithKernal{"libkor32fp.so", "fpConvolveWithKernal"};

constexpr size_t RowsPerBlock = 16;

// A value converted to a 16-bit integer, halves to even; NaN and values out of
// range overflow, as the conversion does in the program.
int32_t toInteger16(double v, const char* source) {
    const double r = std::nearbyint(v);
    if (!(r >= -32768.0 && r <= 32767.0)) throw KorError::standard(6, source);
    return int32_t(r);
}

// The order of the rank filter: numbers ascending, NaN above all of them.
bool rankBelow(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

namespace Convolutions {

void ConvolveWithGaussian(VBArray<float>& Image, float Sigma, float AspectRatio) {
    const int32_t status = fpConvolveWithGaussian(Image.ppsa(), Sigma, AspectRatio);
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "ConvolveWithGaussian");
}

bool ConvolveWithKernal(VBArray<float>& Image, VBArray<float>& Kernel, int32_t* Status) {
    const int32_t status = fpConvolveWithKernal(Image.ppsa(), Kernel.ppsa());
    if (Status) *Status = status;
    return status == 0;
}

void RankFilter(VBArray<float>& Image, float Radius, float RankFraction) {
    if (Image.dims() != 2) throw KorError::standard(9, "RankFilter");
    const int32_t r = toInteger16(Radius, "RankFilter");
    if (r < 0) throw KorError::standard(9, "RankFilter");
    // Computed in 64 bits because at radius 32767 the side is 65535 and n is about 4.29e9, beyond
    // 32 bits.
    const int64_t side = 2 * int64_t(r) + 1, n = side * side;
    const float pick = float(n) * RankFraction;
    if (std::isnan(pick)) throw KorError::standard(6, "RankFilter");
    // Example: radius 4 and fraction 0.333 give n 81, pick 26.973, so k is 27. A fraction of 0
    // still picks the smallest value, and one above 1 picks the largest.
    const size_t k = size_t(std::clamp<double>(std::nearbyint(double(pick)), 1.0, double(n)));
    const int64_t w = Image.count(1), h = Image.count(2);
    if (w < side || h < side || r == 0) return;  // no window fits, or every window is its own pixel

    // The copy keeps the edge pixels unchanged and lets every window read the unfiltered input.
    VBArray<float> out = Image;
    const float* in = Image.data();
    float* dst = out.data();
    // Each worker has its own scratch window, indexed by the worker number the callback receives,
    // so blocks never share one.
    std::vector<std::vector<float>> windows(Multiscale::WorkerCount());
    // Only rows r to h-r-1 have full windows; block row 0 is image row r.
    const size_t rows = size_t(h - 2 * r);
    Multiscale::ForEachRange(rows, RowsPerBlock, [&](size_t first, size_t last, size_t worker) {
        std::vector<float>& win = windows[worker];
        win.resize(size_t(n));
        for (size_t row = first; row < last; ++row) {
            const int64_t y = int64_t(row) + r;
            for (int64_t x = r; x < w - r; ++x) {
                float* p = win.data();
                for (int64_t j = y - r; j <= y + r; ++j) {
                    // The plane is stored with x fastest, so window row j starts at j*w + x - r.
                    const float* src = in + j * w + (x - r);
                    p = std::copy(src, src + side, p);
                }
                std::nth_element(win.begin(), win.begin() + ptrdiff_t(k - 1), win.end(), rankBelow);
                dst[y * w + x] = win[k - 1];
            }
        }
    });
    Image = std::move(out);
}

bool SplitLowFrequencies(VBArray<float>& Image, VBArray<float>& LowFrequency) {
    VBArray<float> L = Image;
    RankFilter(L, 4.0f, 0.333f);
    ConvolveWithGaussian(L, 4.0f, 1.0f);
    float* im = Image.data();
    float* lo = L.data();
    const size_t w = Image.count(1);
    Multiscale::ForEachRange(Image.count(2), RowsPerBlock, [&](size_t first, size_t last, size_t) {
        for (size_t i = first * w; i < last * w; ++i) {
            // Example: input 10 over smoothed 20 gives high -8, so the output pixel becomes 0 and
            // the low part 12, which is 10 + 0.1 x 20.
            const float high = float(double(im[i]) - 0.9 * double(lo[i]));
            if (high < 0) {
                lo[i] = lo[i] + high;
                im[i] = 0;
            } else {
                im[i] = high;
            }
        }
    });
    LowFrequency = std::move(L);
    return true;
}

}  // namespace Convolutions
