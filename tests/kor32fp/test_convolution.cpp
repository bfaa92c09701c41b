// Convolutions: Gaussian widths and edge renormalisation, the caller kernel
// inside the outer frame, the separable caller pair and its mix.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "fptest.h"

using fptest::bits;
using fptest::plane;

namespace {

VBArray<float> vec(std::initializer_list<float> v) {
    VBArray<float> a(0, int(v.size()) - 1);
    std::copy(v.begin(), v.end(), a.data());
    return a;
}

VBArray<float> randomPlane(int w, int h, unsigned seed) {
    auto p = plane(w, h);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.f, 1000.f);
    for (auto& v : p.vec()) v = u(rng);
    return p;
}

// Half-width seen on one row: the furthest column a delta reaches.
int reach(float sigma) {
    auto p = plane(301, 1);
    p(150, 0) = 1;
    fpConvolveWithGaussian(p.ppsa(), sigma, 1);
    int r = 0;
    for (int x = 0; x < 301; ++x)
        if (p(x, 0) != 0) r = std::max(r, std::abs(x - 150));
    return r;
}

}  // namespace

TEST(Convolution, GaussianHalfWidths) {
    const std::pair<float, int> cases[] = {{0.5f, 3}, {1, 5}, {2, 9}, {3, 13}, {10, 43}, {-2, 9}};
    for (auto [sigma, h] : cases) EXPECT_EQ(reach(sigma), h) << sigma;
}

TEST(Convolution, GaussianDelta) {
    auto p = plane(21, 21);
    p(10, 10) = 1;
    ASSERT_EQ(fpConvolveWithGaussian(p.ppsa(), 1, 1), 0);
    // S: the eleven rounded weights summed in single precision.
    float s = 0;
    for (int d = -5; d <= 5; ++d) s += float(std::exp(-d * d / 2.0));
    EXPECT_FLOAT_EQ(s, 2.5066283f);
    EXPECT_EQ(p(10, 10), 1 / s / s);
    EXPECT_FLOAT_EQ(p(10, 10), 0.159155f);
    EXPECT_EQ(p(11, 10), 0.60653067f / s / s);
    EXPECT_EQ(p(10, 9), p(11, 10));

    // Aspect ratio 0.5 with Sigma 2: half-width 9 along x, 5 along y.
    auto q = plane(41, 41);
    q(20, 20) = 1;
    ASSERT_EQ(fpConvolveWithGaussian(q.ppsa(), 2, 0.5f), 0);
    EXPECT_NE(q(29, 20), 0.f);
    EXPECT_EQ(q(30, 20), 0.f);
    EXPECT_NE(q(20, 25), 0.f);
    EXPECT_EQ(q(20, 26), 0.f);
}

TEST(Convolution, GaussianKeepsAConstantPlane) {
    // A power of two divides out exactly; 5 x 4 with Sigma 3 has a kernel
    // wider than the plane.
    for (auto [w, h, sigma] : {std::tuple{5, 4, 3.f}, {30, 20, 1.6f}, {64, 3, 10.f}}) {
        auto p = plane(w, h);
        p.fill(4.f);
        ASSERT_EQ(fpConvolveWithGaussian(p.ppsa(), sigma, 1), 0);
        for (float v : p.vec()) ASSERT_EQ(v, 4.f) << w << "x" << h;
        p.fill(7.3f);
        fpConvolveWithGaussian(p.ppsa(), sigma, 1.5f);
        for (float v : p.vec()) ASSERT_NEAR(v, 7.3f, 5e-5f) << w << "x" << h;
    }
}

TEST(Convolution, GaussianOfZeroWidthLeavesThatAxis) {
    auto p = randomPlane(9, 7, 1), q = p;
    ASSERT_EQ(fpConvolveWithGaussian(p.ppsa(), 0, 1), 0);
    EXPECT_EQ(p.vec(), q.vec());
    // Aspect ratio 0: rows are blurred, columns are not mixed.
    auto r = plane(9, 7);
    r(4, 3) = 1;
    ASSERT_EQ(fpConvolveWithGaussian(r.ppsa(), 1, 0), 0);
    EXPECT_GT(r(3, 3), 0.f);
    EXPECT_EQ(r(4, 2), 0.f);
    EXPECT_FALSE(std::isnan(r(4, 3)));
    auto v = VBArray<float>(0, 9);
    EXPECT_EQ(fpConvolveWithGaussian(v.ppsa(), 1, 1), fsWrongDimensions);
}

TEST(Convolution, KernelInsideTheOuterFrame) {
    auto src = randomPlane(8, 7, 2);
    auto p = src;
    auto two = plane(1, 1, {2});
    ASSERT_EQ(fpConvolveWithKernal(p.ppsa(), two.ppsa()), 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            bool frame = x == 0 || y == 0 || x == 7 || y == 6;
            EXPECT_EQ(p(x, y), frame ? 0.f : src(x, y)) << x << "," << y;
        }

    auto c = plane(8, 7);
    c.fill(9);
    auto ones = plane(3, 3);
    ones.fill(1);
    ASSERT_EQ(fpConvolveWithKernal(c.ppsa(), ones.ppsa()), 0);
    EXPECT_EQ(c(2, 2), 9.f);
    EXPECT_EQ(c(5, 4), 9.f);
    EXPECT_EQ(c(1, 3), 6.f);
    EXPECT_EQ(c(0, 3), 3.f);
    EXPECT_EQ(c(0, 0), 1.f);
    EXPECT_EQ(c(7, 6), 1.f);

    // Even sizes: the centre is the element before the middle.
    auto q = src;
    auto right = plane(2, 1, {0, 1}), same = plane(2, 1, {1, 0});
    ASSERT_EQ(fpConvolveWithKernal(q.ppsa(), same.ppsa()), 0);
    EXPECT_EQ(q(3, 3), src(3, 3));
    q = src;
    ASSERT_EQ(fpConvolveWithKernal(q.ppsa(), right.ppsa()), 0);
    EXPECT_EQ(q(3, 3), src(4, 3));
    EXPECT_EQ(q(5, 3), src(6, 3));
    EXPECT_EQ(q(6, 3), 0.f);  // its source is on the frame

    // A kernel larger than the plane, and one summing to 0.
    auto big = plane(20, 20);
    big.fill(1);
    q = src;
    ASSERT_EQ(fpConvolveWithKernal(q.ppsa(), big.ppsa()), 0);
    double inner = 0;
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x < 7; ++x) inner += src(x, y);
    EXPECT_FLOAT_EQ(q(4, 3), float(inner / 400));
    auto zero = plane(3, 1, {1, 0, -1});
    q = src;
    ASSERT_EQ(fpConvolveWithKernal(q.ppsa(), zero.ppsa()), 0);
    EXPECT_TRUE(std::isinf(q(3, 3)));

    auto flatKernel = vec({1, 1, 1});
    EXPECT_EQ(fpConvolveWithKernal(q.ppsa(), flatKernel.ppsa()), fsWrongDimensions);
    safearray_test::failNextLock(ones.psa());
    EXPECT_EQ(fpConvolveWithKernal(q.ppsa(), ones.ppsa()), fsLockFailed);
    EXPECT_EQ(q.psa()->cLocks, 0u);
}

TEST(Convolution, CrossPassesAndMix) {
    auto src = randomPlane(7, 6, 3);
    auto mid = vec({0, 1, 0}), box = vec({1, 1, 1}), shift = vec({0, 0, 1});
    auto p = src;
    ASSERT_EQ(fpCross(p.ppsa(), mid.ppsa(), 1, 1, mid.ppsa(), 1, 1, 0, 1), 0);
    EXPECT_EQ(p.vec(), src.vec());
    ASSERT_EQ(fpCross(p.ppsa(), mid.ppsa(), 1, 1, mid.ppsa(), 1, 1, 2, -1), 0);
    EXPECT_EQ(p.vec(), src.vec());

    // A separable 3 x 3 mean; the edges divide by the two weights applied.
    p = src;
    ASSERT_EQ(fpCross(p.ppsa(), box.ppsa(), 3, 1, box.ppsa(), 3, 1, 0, 1), 0);
    auto rowMean = [&](int x, int y) {
        float s = 0, n = 0;
        for (int k = std::max(0, x - 1); k <= std::min(6, x + 1); ++k) s += src(k, y), n += 1;
        return s / n;
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) {
            float s = 0, n = 0;
            for (int l = std::max(0, y - 1); l <= std::min(5, y + 1); ++l) s += rowMean(x, l), n += 1;
            EXPECT_EQ(p(x, y), s / n) << x << "," << y;
        }

    // Element h + d weights the value d before: (0, 0, 1) reads x - 1; at
    // x = 0 the weights applied sum to 0.
    p = src;
    ASSERT_EQ(fpCross(p.ppsa(), shift.ppsa(), 1, 1, mid.ppsa(), 1, 1, 0, 1), 0);
    for (int y = 0; y < 6; ++y) {
        EXPECT_TRUE(std::isnan(p(0, y)));
        for (int x = 1; x < 7; ++x) EXPECT_EQ(p(x, y), src(x - 1, y));
    }

    // Vectors shorter than 2h + 1 are refused before anything is read.
    p = src;
    EXPECT_EQ(fpCross(p.ppsa(), box.ppsa(), 3, 2, mid.ppsa(), 1, 1, 0, 1), fsWrongElementCount);
    EXPECT_EQ(fpCross(p.ppsa(), box.ppsa(), 3, 1, mid.ppsa(), 1, 2, 0, 1), fsWrongElementCount);
    EXPECT_EQ(fpCross(p.ppsa(), box.ppsa(), 3, -1, mid.ppsa(), 1, 1, 0, 1), fsWrongElementCount);
    EXPECT_EQ(p.vec(), src.vec());
    auto kx2d = plane(3, 1);
    EXPECT_EQ(fpCross(p.ppsa(), kx2d.ppsa(), 3, 1, mid.ppsa(), 1, 1, 0, 1), fsWrongDimensions);
    safearray_test::failNextLock(mid.psa());
    EXPECT_EQ(fpCross(p.ppsa(), box.ppsa(), 3, 1, mid.ppsa(), 1, 1, 0, 1), fsLockFailed);
    EXPECT_EQ(p.psa()->cLocks + box.psa()->cLocks, 0u);
}

TEST(Convolution, WideRowsMatchTheNarrowPath) {
    // Rows long enough for the four-lane loops give the bits of the plain
    // sums: single-precision terms with the source ascending, edges included.
    auto src = randomPlane(203, 9, 4);
    auto wide = src;
    ASSERT_EQ(fpConvolveWithGaussian(wide.ppsa(), 1.6f, 1), 0);
    float w[8], s = 0;
    int h = 0;
    for (int d = 0; d < 8; ++d) w[d] = float(std::exp(-double(d * d) / (2.0 * 1.6f * 1.6f)));
    while (!(w[++h] < 0.0001)) {
    }
    for (int d = -h; d <= h; ++d) s += w[std::abs(d)];
    auto xpass = [&](int x, int y) {
        float acc = 0, div = 0;
        for (int n = std::max(0, x - h); n <= std::min(202, x + h); ++n) {
            acc += w[std::abs(x - n)] * src(n, y);
            div += w[std::abs(x - n)];
        }
        return acc / (x >= h && x + h <= 202 ? s : div);
    };
    for (int x : {0, 3, 7, 8, 50, 101, 194, 195, 202}) {
        float acc = 0, div = 0;
        for (int m = 0; m <= std::min(8, 4 + h); ++m) {
            acc += w[std::abs(4 - m)] * xpass(x, m);
            div += w[std::abs(4 - m)];
        }
        EXPECT_EQ(wide(x, 4), acc / div) << x;
    }
}

// The interior of a row goes eight outputs at a time in lanes; every output
// must be the one-by-one double sum over the kernel (column by column, rows
// within a column, taps outside the frame left out), with NaN, infinities,
// signed zeros and subnormals among the pixels, for even, odd, one-tap and
// larger-than-image kernels, and for planes worked in bands on several cores.
TEST(ConvolveWithKernal, LanesGiveTheOneByOneSums) {
    struct Case { int w, h, kw, kh; };
    const Case cases[] = {{37, 23, 3, 3}, {61, 19, 9, 9}, {29, 17, 4, 2}, {20, 9, 1, 1},
                          {13, 11, 15, 5}, {300, 900, 5, 3},
                          // Wide enough to be cut into bands of rows on several
                          // cores: the rows about each border must be the source's.
                          {2048, 700, 7, 7}, {1500, 800, 4, 6}, {1024, 600, 3, 40}};
    uint32_t s = 7;
    auto next = [&s] { s = s * 1664525u + 1013904223u; return s; };
    const float specials[] = {NAN, INFINITY, -INFINITY, -0.0f, 1e-41f, -3e-39f};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", kernel " << c.kw << " x " << c.kh);
        VBArray<float> img(0, c.w - 1, 0, c.h - 1), k(0, c.kw - 1, 0, c.kh - 1);
        for (float& v : img.vec())
            v = next() % 97 == 0 ? specials[next() % 6] : float(int(next() % 20001) - 10000) / 7.0f;
        for (float& v : k.vec()) v = float(int(next() % 19) - 6) / 3.0f;
        const VBArray<float> src = img;
        std::vector<float> want(img.size());
        double sum = 0;
        for (float v : k.vec()) sum += v;
        const int a = (c.kw - 1) / 2, b = (c.kh - 1) / 2;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                double acc = 0.0;
                for (int i = 0; i < c.kw; ++i) {
                    const int sx = x + i - a;
                    if (sx < 1 || sx > c.w - 2) continue;
                    for (int j = 0; j < c.kh; ++j) {
                        const int sy = y + j - b;
                        if (sy < 1 || sy > c.h - 2) continue;
                        acc += double(k(i, j)) * src(sx, sy);
                    }
                }
                want[size_t(y) * c.w + x] = float(acc / sum);
            }
        ASSERT_EQ(fpConvolveWithKernal(img.ppsa(), k.ppsa()), fsOK);
        size_t differ = 0;
        for (size_t i = 0; i < want.size(); ++i)
            // A sum meeting two NaNs (a NaN pixel, infinity times zero) keeps
            // one of them; which is the compiler's operand order.
            if (fptest::bits(img.data()[i]) != fptest::bits(want[i]) &&
                !(std::isnan(img.data()[i]) && std::isnan(want[i]))) {
                ++differ;
                ADD_FAILURE() << i << std::hex << " got " << fptest::bits(img.data()[i]) << " want " << fptest::bits(want[i]);
            }
        EXPECT_EQ(differ, 0u);
    }
}
