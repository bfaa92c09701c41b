// scipy as the reference: every own kernel's interior against
// scipy.ndimage.correlate with its masks on a random plane (Frei & Chen's
// divisor from uniform_filter, the gradient as the largest of the eight
// shifted differences), and the custom 3 x 3 and 5 x 5 kernels placed as the
// editor's grid places them.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>

#include "filters/customfilter.h"
#include "filters/kernelfilters.h"
#include "oracle.h"

using namespace Filters;

namespace {

// An odd, non-square plane, so a swapped width and height would show.
constexpr int kKernelPlaneW = 41, kKernelPlaneH = 29;

// The script reads the plane and kernel as float32 and builds each reference with edge-replicating
// correlation. It writes every result concatenated, in the same order as the runs array below;
// WIDTH, HEIGHT, PLANE, KERNEL and OUT are replaced before it runs.
const char* kKernelScript = R"(
import numpy as np, scipy.ndimage as nd
W, H = WIDTH, HEIGHT
p = np.fromfile(PLANE, dtype=np.float32).reshape(H, W).astype(np.float64)
k = np.fromfile(KERNEL, dtype=np.float32).astype(np.float64)
c = lambda m: nd.correlate(p, np.array(m, dtype=np.float64), mode='nearest')
r2 = 1.414
def fc(m1, m2):
    D = 3 * nd.uniform_filter(p, 3, mode='nearest') + 1
    return (c(m1) ** 2 + c(m2) ** 2) / D
mag = lambda m1, m2: np.hypot(c(m1), c(m2))
g = np.zeros_like(p)
for dy in (-1, 0, 1):
    for dx in (-1, 0, 1):
        if dx or dy:
            w = r2 if dx and dy else 1.0
            g[1:-1, 1:-1] = np.maximum(g[1:-1, 1:-1], np.abs(p[1:-1, 1:-1] - w * p[1 + dy:H - 1 + dy, 1 + dx:W - 1 + dx]))
# The grid: elements 0-8 column by column inside, then the ring.
place = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)] + [(-2, dy) for dy in range(-2, 3)] \
      + [(-1, -2), (-1, 2), (0, -2), (0, 2), (1, -2), (1, 2)] + [(2, dy) for dy in range(-2, 3)]
K5 = np.zeros((5, 5))
for i, (dx, dy) in enumerate(place):
    K5[dy + 2, dx + 2] = k[i]
K3 = K5[1:4, 1:4]
outs = [
    (p - np.roll(p, 1, axis=1) + p - np.roll(p, 1, axis=0) + p.max()) / 2,
    fc([[1, r2, 1], [0, 0, 0], [-1, -r2, -1]], [[1, 0, -1], [r2, 0, -r2], [1, 0, -1]]),
    fc([[0, 1, 0], [-1, 0, -1], [0, 1, 0]], [[-1, 0, 1], [0, 0, 0], [1, 0, -1]]),
    fc([[1, -2, 1], [-2, 4, -2], [1, -2, 1]], [[-2, 1, -2], [1, 4, 1], [-2, 1, -2]]),
    fc([[0, -1, r2], [1, 0, -1], [-r2, 1, 0]], [[r2, -1, 0], [-1, 0, 1], [0, 1, -r2]]),
    c([[-2, -5, -4, -1, 0], [-5, -10, -4, 2, 1], [-4, -4, 8, 12, 4], [-1, 2, 12, 14, 5], [0, 1, 4, 5, 2]]) / 32,
    c([[-2, 0, 0], [-1, 1, 1], [0, 1, 2]]) / 2,
    g,
    c([[-1, -1, -1], [-1, 8, -1], [-1, -1, -1]]) + 32767,
    mag([[-1, -1, -1], [1, -2, 1], [1, 1, 1]], [[-1, 1, 1], [-1, -2, 1], [-1, 1, 1]]),
    mag([[-1, -2, -1], [0, 0, 0], [1, 2, 1]], [[-1, 0, 1], [-2, 0, 2], [-1, 0, 1]]),
    0.5 * c(K3) + 7,
    0.5 * c(K5) + 7,
]
np.concatenate([o.astype(np.float32).ravel() for o in outs]).tofile(OUT)
)";

// Replaces every occurrence of from in s, searching from the start each time.
void fillKernelScript(std::string& s, const std::string& from, const std::string& to) {
    for (size_t i; (i = s.find(from)) != std::string::npos;) s.replace(i, from.size(), to);
}

TEST(KernelOracle, OwnAndCustomKernelsMatchScipy) {
    // Fixed seeds keep the plane and kernel the same on every run.
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> d(0, 1000);
    VBArray<float> plane(0, kKernelPlaneW - 1, 0, kKernelPlaneH - 1);
    for (float& v : plane.vec()) v = d(gen);
    // Positive weights: float sums of terms of one sign, so relative error stays small.
    std::uniform_real_distribution<float> kd(0.1f, 3);
    std::vector<float> kernel(25);
    for (float& v : kernel) v = kd(gen);

    // The plane, the kernel and the reference results are exchanged with Python as raw float
    // files.
    const std::string planePath = oracle::tempPath("plane.raw"), kernelPath = oracle::tempPath("kernel.raw"),
                      outPath = oracle::tempPath("out.raw");
    oracle::writeFloats(planePath, plane.vec());
    oracle::writeFloats(kernelPath, kernel);
    std::string script = kKernelScript;
    fillKernelScript(script, "WIDTH", std::to_string(kKernelPlaneW));
    fillKernelScript(script, "HEIGHT", std::to_string(kKernelPlaneH));
    fillKernelScript(script, "PLANE", "'" + planePath + "'");
    fillKernelScript(script, "KERNEL", "'" + kernelPath + "'");
    fillKernelScript(script, "OUT", "'" + outPath + "'");
    oracle::runPython(script);

    struct Run {
        const char* name;
        int reach;
        std::function<void(const VBArray<float>&, VBArray<float>&)> filter;
    };
    // Loads the 25 random weights into CustomKernel, with adder 7 and factor 0.5, and convolves a
    // copy of the source. The script's matching reference is 0.5·correlate(K) + 7, and for size 3
    // only elements 0-8 count.
    auto custom = [&](int16_t size) {
        return [&, size](const VBArray<float>& s, VBArray<float>& r) {
            std::copy(kernel.begin(), kernel.end(), CustomKernel.begin());
            CustomSize = size;
            CustomAdder = 7;
            VBArray<float> src = s;
            // A return value of 0 is expected for these sound inputs.
            ASSERT_EQ(CustomConvolve(src, r, 0.5f), 0);
        };
    };
    // This order must match outs in the script, because reference k is read from block k of the
    // output file.
    const Run runs[] = {
        {"bas relief", 1, BasRelief},  {"edge", 1, FreiChenEdge},   {"line", 1, FreiChenLine},
        {"point", 1, FreiChenPoint},   {"ripple", 1, FreiChenRipple}, {"emboss 5x5", 2, Emboss5x5},
        {"emboss 3x3", 1, Emboss3x3},  {"gradient", 1, GradientKernel}, {"laplacian", 1, LaplacianKernel},
        {"prewitt", 1, PrewittKernel}, {"sobel", 1, SobelKernel},   {"custom 3x3", 1, custom(3)},
        {"custom 5x5", 2, custom(5)},
    };
    const size_t n = size_t(kKernelPlaneW) * kKernelPlaneH;
    // The output holds one W·H block per run.
    const std::vector<float> ref = oracle::readFloats(outPath, n * std::size(runs));
    for (size_t k = 0; k < std::size(runs); ++k) {
        VBArray<float> r(0, kKernelPlaneW - 1, 0, kKernelPlaneH - 1);
        runs[k].filter(plane, r);
        // Only pixels at least reach away from the edge are compared, since the frame is not what
        // the reference computes there.
        const int b = runs[k].reach;
        for (int y = b; y < kKernelPlaneH - b; ++y)
            for (int x = b; x < kKernelPlaneW - b; ++x) {
                const float want = ref[k * n + size_t(y) * kKernelPlaneW + size_t(x)];
                // The tolerance is 1e-5 relative to |want|, but never below 1e-5 absolute.
                ASSERT_NEAR(r(x, y), want, 1e-5 * std::max(1.0f, std::fabs(want)))
                    << runs[k].name << " at " << x << "," << y;
            }
    }
    // The temporary exchange files are deleted.
    for (const std::string& p : {planePath, kernelPath, outPath}) std::remove(p.c_str());
}

}  // namespace
