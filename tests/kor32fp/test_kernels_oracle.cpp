// Kernel filters against scipy.ndimage.correlate (double precision) and the
// noise filter against a numpy 3 x 3 sort of every neighbourhood.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "fporacle.h"
#include "fptest.h"

using fptest::plane;

namespace {

// These sides must match W, H = 40, 30 in the Python scripts, which read the same flat buffers.
constexpr int kKernelW = 40, kKernelH = 30;

std::vector<float> randomValues(size_t n, float lo, float hi, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

// Copies values into an array without moving its data block.
template <typename A>
void fill(A& a, const std::vector<float>& v) {
    // The vector must not be longer than the array, since the copy writes through data() without a
    // bound.
    std::copy(v.begin(), v.end(), a.data());
}

}  // namespace

TEST(KernelsOracle, InteriorMatchesScipyCorrelate) {
    auto s = plane(kKernelW, kKernelH);
    fill(s, randomValues(kKernelW * kKernelH, -50, 200, 11));
    VBArray<float> k9(0, 8), k25(0, 24);
    fill(k9, randomValues(9, -2, 2, 12));
    fill(k25, randomValues(25, -2, 2, 13));
    const float mult = 0.5f, add = 3.f;

    // The oracle gets one buffer of the plane, then the 9 kernel values, then the 25, and splits
    // it at W*H and W*H+9. Its c3 and grid5 layouts put each kernel element at the offset the
    // filters read.
    std::vector<float> input = s.vec();
    input.insert(input.end(), k9.vec().begin(), k9.vec().end());
    input.insert(input.end(), k25.vec().begin(), k25.vec().end());
    // Each reference comes with the correlation of the magnitudes, which
    // bounds the rounding of a single-precision sum of those terms.
    auto ref = fporacle::run(input, R"(
from scipy import ndimage
W, H = 40, 30
a = np.fromfile(IN, dtype=np.float32).astype(np.float64)
img = a[:W*H].reshape(H, W)
k9 = a[W*H:W*H+9]
k25 = a[W*H+9:]
crisp = np.array([[0, -1, 0], [-1, 5, -1], [0, -1, 0]])
sharp = -np.ones((3, 3)); sharp[1, 1] = 9
blurr = np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]]) / 5
avg3 = np.ones((3, 3)) / 9
avg5 = np.ones((5, 5)) / 25
c3 = np.zeros((3, 3))
for k in range(9):
    c3[k % 3, k // 3] = k9[k]
grid5 = [[9, 14, 16, 18, 20], [10, 0, 3, 6, 21], [11, 1, 4, 7, 22], [12, 2, 5, 8, 23], [13, 15, 17, 19, 24]]
c5 = np.array([[k25[e] for e in row] for row in grid5])
out = []
for K, m, c in [(crisp, 1, 0), (sharp, 1, 0), (blurr, 1, 0), (avg3, 1, 0), (avg5, 1, 0), (c3, 0.5, 3), (c5, 0.5, 3)]:
    out.append(ndimage.correlate(img, K, mode='nearest') * m + c)
    out.append(ndimage.correlate(np.abs(img), np.abs(K), mode='nearest') * m + abs(c))
np.array(out).tofile(OUT)
)");
    // Seven filters, each with a value plane and a magnitude plane, give 14 planes.
    ASSERT_EQ(ref.size(), size_t(14 * kKernelW * kKernelH));

    struct Case {
        const char* name;
        int terms;
        std::function<int32_t(SAFEARRAY**, SAFEARRAY**)> run;
    };
    // The order must match the Python loop, since plane 2c is read as case c. The term count is
    // the number of non-zero weights, which scales the tolerance.
    const Case cases[] = {
        {"crisp", 5, fpCrisp},
        {"sharp", 9, fpSharp},
        {"blurr", 5, fpBlurr},
        {"avg3", 9, fpAvg3},
        {"avg5", 25, fpAvg5},
        {"cust3", 9, [&](SAFEARRAY** a, SAFEARRAY** b) { return fpCust3(a, b, k9.ppsa(), mult, add); }},
        {"cust5", 25, [&](SAFEARRAY** a, SAFEARRAY** b) { return fpCust5(a, b, k25.ppsa(), mult, add); }},
    };
    for (size_t c = 0; c < std::size(cases); ++c) {
        auto d = plane(kKernelW, kKernelH);
        ASSERT_EQ(cases[c].run(s.ppsa(), d.ppsa()), 0) << cases[c].name;
        const double* value = ref.data() + 2 * c * kKernelW * kKernelH;
        const double* magnitude = value + kKernelW * kKernelH;
        const int m = cases[c].terms == 25 ? 2 : 1;
        for (int y = m; y < kKernelH - m; ++y)
            for (int x = m; x < kKernelW - m; ++x) {
                // Rounding of each product and partial sum: terms x 2^-23 of the magnitudes.
                const double tol = cases[c].terms * std::ldexp(magnitude[y * kKernelW + x], -23);
                ASSERT_NEAR(d(x, y), value[y * kKernelW + x], tol) << cases[c].name << " at " << x << "," << y;
            }
    }
}

TEST(KernelsOracle, NoiseIsTheMedianWhereTheCentreStandsOut) {
    auto s = plane(kKernelW, kKernelH);
    fill(s, randomValues(kKernelW * kKernelH, 0, 100, 21));
    // A few impulses for the filter to find.
    for (int i = 0; i < 40; ++i) s.vec()[size_t(i * 29 % (kKernelW * kKernelH))] = 5000;
    for (float deviation : {0.5f, 1.f, 3.f}) {
        std::vector<float> input = s.vec();
        // The deviation rides as one more float at the end and is read back as a[W*H].
        input.push_back(deviation);
        auto ref = fporacle::run(input, R"(
from numpy.lib.stride_tricks import sliding_window_view
W, H = 40, 30
a = np.fromfile(IN, dtype=np.float32)
img = a[:W*H].reshape(H, W)
dev = a[W*H]
win = np.sort(sliding_window_view(img, (3, 3)).reshape(H - 2, W - 2, 9), axis=2)
med = win[:, :, 4]
threshold = (win[:, :, 7] - win[:, :, 1]) * dev
centre = img[1:-1, 1:-1]
out = img.astype(np.float64).copy()
out[1:-1, 1:-1] = np.where(np.abs(centre.astype(np.float64) - med) > threshold, med, centre)
out.tofile(OUT)
)");
        ASSERT_EQ(ref.size(), size_t(kKernelW * kKernelH));
        auto d = plane(kKernelW, kKernelH);
        ASSERT_EQ(fpNoise(s.ppsa(), d.ppsa(), deviation), 0);
        // Exact equality holds because the filter chooses either the centre or the median, both
        // values of the plane, rather than computing a new one.
        for (int i = 0; i < kKernelW * kKernelH; ++i)
            ASSERT_EQ(d.vec()[size_t(i)], float(ref[size_t(i)])) << i << " dev " << deviation;
    }
}
