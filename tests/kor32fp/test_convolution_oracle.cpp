// Convolutions against scipy.ndimage: the renormalised Gaussian is the ratio
// of two zero-padded correlations (image and ones), axis by axis; the kernel
// convolution is a zero-padded correlation of the plane with its frame zeroed.
#include <gtest/gtest.h>

#include <random>

#include "fporacle.h"
#include "fptest.h"

using fptest::plane;

namespace {

// Must equal the W and H written into both Python scripts.
constexpr int kConvW = 57, kConvH = 43;

VBArray<float> randomPlane(unsigned seed) {
    auto p = plane(kConvW, kConvH);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.f, 1000.f);
    for (auto& v : p.vec()) v = u(rng);
    return p;
}

// The tolerance is 2e-5 of the reference plus 1e-4. The reference is stored row by row (index y *
// width + x), and the first miss stops the test.
void expectClose(const VBArray<float>& got, const double* ref, const char* what) {
    for (int y = 0; y < kConvH; ++y)
        for (int x = 0; x < kConvW; ++x) {
            const double r = ref[y * kConvW + x];
            ASSERT_NEAR(got(x, y), r, 2e-5 * std::abs(r) + 1e-4) << what << " at " << x << "," << y;
        }
}

}  // namespace

TEST(ConvolutionOracle, GaussianIsTheRenormalisedSeparableBlur) {
    const auto src = randomPlane(61);
    const std::pair<float, float> cases[] = {{1.6f, 1}, {2.5f, 0.7f}, {10, 1}, {0.5f, 3}};
    std::vector<float> input = src.vec();
    // Each case's sigma and aspect ratio follow the pixels as a pair; the script splits the input
    // at W * H.
    for (auto [s, a] : cases) {
        input.push_back(s);
        input.push_back(a);
    }
    // The script grows the half-width until the float32 weight falls below 1e-4. It blurs rows
    // with sigma and columns with sigma times the aspect ratio, taken in float32. Each pass is
    // divided by the same correlation run over a plane of ones, which renormalises near the edges.
    auto ref = fporacle::run(input, R"(
from scipy import ndimage
W, H = 57, 43
v = np.fromfile(IN, dtype=np.float32)
img = v[:W*H].reshape(H, W).astype(np.float64)
params = v[W*H:].reshape(-1, 2)
def taps(s):
    s = float(s)
    h = 1
    while not np.float32(np.exp(-h * h / (2.0 * s * s))) < 1e-4:
        h += 1
    d = np.arange(-h, h + 1)
    return np.exp(-d * d / (2.0 * s * s)).astype(np.float32).astype(np.float64)
def blur(a, w, axis):
    return (ndimage.correlate1d(a, w, axis=axis, mode='constant') /
            ndimage.correlate1d(np.ones_like(a), w, axis=axis, mode='constant'))
out = []
for s, ar in params:
    out.append(blur(blur(img, taps(s), 1), taps(np.float32(s * ar)), 0))
np.array(out).tofile(OUT)
)");
    // One output plane per case.
    ASSERT_EQ(ref.size(), std::size(cases) * kConvW * kConvH);
    for (size_t c = 0; c < std::size(cases); ++c) {
        auto p = src;
        ASSERT_EQ(fpConvolveWithGaussian(p.ppsa(), cases[c].first, cases[c].second), 0);
        expectClose(p, ref.data() + c * kConvW * kConvH, "gaussian");
    }
}

TEST(ConvolutionOracle, KernelIsACorrelationInsideTheFrame) {
    const auto src = randomPlane(62);
    // Kernels K(i, j), i fastest: 5 x 3 and the even 4 x 2.
    auto odd = plane(5, 3), even = plane(4, 2);
    std::mt19937 rng(63);
    std::uniform_real_distribution<float> u(-0.5f, 2.f);
    for (auto& v : odd.vec()) v = u(rng);
    for (auto& v : even.vec()) v = u(rng);
    std::vector<float> input = src.vec();
    // Both kernels follow the pixels with i fastest, matching reshape(kh, kw) in the script.
    input.insert(input.end(), odd.vec().begin(), odd.vec().end());
    input.insert(input.end(), even.vec().begin(), even.vec().end());
    // The script zeroes the outer frame and shifts the origin of even kernels so the centre is
    // element (n - 1) / 2, for example 1 of 4. It then divides by the kernel sum.
    auto ref = fporacle::run(input, R"(
from scipy import ndimage
W, H = 57, 43
v = np.fromfile(IN, dtype=np.float32).astype(np.float64)
img = v[:W*H].reshape(H, W)
inside = img.copy()
inside[0, :] = inside[-1, :] = inside[:, 0] = inside[:, -1] = 0
out = []
at = W * H
for kw, kh in [(5, 3), (4, 2)]:
    k = v[at:at + kw * kh].reshape(kh, kw)
    at += kw * kh
    origin = [(n - 1) // 2 - n // 2 for n in k.shape]
    out.append(ndimage.correlate(inside, k, mode='constant', origin=origin) / k.sum())
np.array(out).tofile(OUT)
)");
    // One plane for the odd kernel, then one for the even kernel.
    ASSERT_EQ(ref.size(), size_t(2 * kConvW * kConvH));
    auto p = src;
    ASSERT_EQ(fpConvolveWithKernal(p.ppsa(), odd.ppsa()), 0);
    expectClose(p, ref.data(), "5 x 3");
    p = src;
    ASSERT_EQ(fpConvolveWithKernal(p.ppsa(), even.ppsa()), 0);
    expectClose(p, ref.data() + kConvW * kConvH, "4 x 2");
}
