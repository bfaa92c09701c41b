// The forward transform against a numpy à trous written with clipped tap
// indices: every plane equal bit for bit, spacings wider than the plane too.
#include <gtest/gtest.h>

#include <random>

#include "fporacle.h"
#include "fptest.h"

// The input image sits in the last of seven planes. Six passes use tap spacings 1, 2, 4, 8, 16 and
// 32. The last two spacings exceed the 20-pixel width, so on the x axis every tap is clipped to
// column 0 or 19.
TEST(WaveletOracle, ForwardMatchesNumpy) {
    constexpr int W = 20, H = 48, P = 7;
    VBArray<float> c(0, W - 1, 0, H - 1, 0, P - 1);
    std::mt19937 rng(51);
    std::uniform_real_distribution<float> u(-10.f, 3000.f);
    std::vector<float> image(W * H);
    for (auto& v : image) v = u(rng);
    // The copy treats plane P-1 as W*H contiguous floats with x varying fastest, the same order
    // the reference uses when it reshapes the image to (H, W).
    std::copy(image.begin(), image.end(), &c(0, 0, P - 1));

    // Each pass is summed in float64 and rounded to float32 after the row pass and again after the
    // column pass. The reference must match the float arithmetic exactly, because the planes are
    // compared with exact equality.
    auto ref = fporacle::run(image, R"(
W, H, P = 20, 48, 7
c = np.fromfile(IN, dtype=np.float32).reshape(H, W)
planes = []
for i in range(P - 1):
    f = 2 ** i
    x = np.arange(W); y = np.arange(H)
    xp, xm = np.clip(x + f, 0, W - 1), np.clip(x - f, 0, W - 1)
    yp, ym = np.clip(y + f, 0, H - 1), np.clip(y - f, 0, H - 1)
    c64 = c.astype(np.float64)
    a = (0.25 * c64[:, xp] + 0.5 * c64 + 0.25 * c64[:, xm]).astype(np.float32).astype(np.float64)
    b = (0.25 * a[yp, :] + 0.5 * a + 0.25 * a[ym, :]).astype(np.float32)
    planes.append(c - b)
    c = b
planes.append(c)
np.array(planes, dtype=np.float64).tofile(OUT)
)");
    ASSERT_EQ(ref.size(), size_t(W * H * P));
    // The transform works in place: it reads plane P-1 and leaves P-1 detail planes followed by
    // the residual.
    ASSERT_EQ(fpWaveletTransform(c.ppsa()), 0);
    // Reference element (p, y, x) is at (p*H + y)*W + x, because the planes were stacked in order
    // and each was written row by row.
    for (int p = 0; p < P; ++p)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                ASSERT_EQ(c(x, y, p), float(ref[size_t((p * H + y) * W + x)])) << x << "," << y << " plane " << p;
}
