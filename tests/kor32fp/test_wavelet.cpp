// À trous wavelet transform: detail planes of known images, edge taps, the
// exact round trip of small integer images.
#include <gtest/gtest.h>

#include <random>

#include "fptest.h"

namespace {

// Cube(x, y, p) with the image in the last plane.
VBArray<float> cube(int w, int h, int planes) { return VBArray<float>(0, w - 1, 0, h - 1, 0, planes - 1); }

}  // namespace

TEST(Wavelet, DeltaAtTheCentre) {
    auto c = cube(21, 21, 2);
    c(10, 10, 1) = 1;
    ASSERT_EQ(fpWaveletTransform(c.ppsa()), 0);
    EXPECT_EQ(c(10, 10, 1), 0.25f);
    EXPECT_EQ(c(10, 10, 0), 0.75f);
    for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) {
        EXPECT_EQ(c(x, y, 1), 0.125f);
        EXPECT_EQ(c(x, y, 0), -0.125f);
    }
    for (auto [x, y] : {std::pair{9, 9}, {11, 9}, {9, 11}, {11, 11}}) {
        EXPECT_EQ(c(x, y, 1), 0.0625f);
        EXPECT_EQ(c(x, y, 0), -0.0625f);
    }
    EXPECT_EQ(c(12, 10, 1), 0.f);
    ASSERT_EQ(fpWaveletTransform_Inverse(c.ppsa()), 0);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) ASSERT_EQ(c(x, y, 1), x == 10 && y == 10 ? 1.f : 0.f);
    EXPECT_EQ(c(10, 10, 0), 0.75f);  // the inverse leaves the details alone
}

TEST(Wavelet, MissingTapsReadTheEdge) {
    auto c = cube(4, 4, 2);
    c(0, 0, 1) = 1;
    fpWaveletTransform(c.ppsa());
    // Row pass 0.75 at x = 0, 0.25 at x = 1; the column pass again 0.75, 0.25.
    EXPECT_EQ(c(0, 0, 1), 0.5625f);
    EXPECT_EQ(c(1, 0, 1), 0.1875f);
    EXPECT_EQ(c(0, 1, 1), 0.1875f);
    EXPECT_EQ(c(1, 1, 1), 0.0625f);
    EXPECT_EQ(c(2, 0, 1), 0.f);
}

TEST(Wavelet, SecondScaleTapsLieTwoApart) {
    // One row: the column pass reads the row itself three times.
    auto c = cube(21, 1, 3);
    c(10, 0, 2) = 1;
    ASSERT_EQ(fpWaveletTransform(c.ppsa()), 0);
    // Scale 0 leaves 1/4 1/2 1/4 over columns 9 .. 11; scale 1 spreads that
    // with taps two apart over 7 .. 13.
    const float residual[] = {0.0625f, 0.125f, 0.1875f, 0.25f, 0.1875f, 0.125f, 0.0625f};
    const float scale0[] = {0.25f, 0.5f, 0.25f};
    for (int x = 0; x < 21; ++x) {
        float r = x >= 7 && x <= 13 ? residual[x - 7] : 0.f;
        float s0 = x >= 9 && x <= 11 ? scale0[x - 9] : 0.f;
        EXPECT_EQ(c(x, 0, 2), r) << x;
        EXPECT_EQ(c(x, 0, 1), s0 - r) << x;
        EXPECT_EQ(c(x, 0, 0), (x == 10 ? 1.f : 0.f) - s0) << x;
    }
}

TEST(Wavelet, FewPlanesAndConstantPlanes) {
    auto one = cube(5, 4, 1);
    one(2, 2, 0) = 3;
    ASSERT_EQ(fpWaveletTransform(one.ppsa()), 0);
    ASSERT_EQ(fpWaveletTransform_Inverse(one.ppsa()), 0);
    EXPECT_EQ(one(2, 2, 0), 3.f);
    EXPECT_EQ(one(1, 2, 0), 0.f);

    // Six planes of a plane 6 wide: spacings up to 16 read only edge values.
    for (int planes : {2, 6}) {
        auto c = cube(6, 5, planes);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) c(x, y, planes - 1) = 5;
        ASSERT_EQ(fpWaveletTransform(c.ppsa()), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) {
                EXPECT_EQ(c(x, y, planes - 1), 5.f);
                for (int p = 0; p + 1 < planes; ++p) EXPECT_EQ(c(x, y, p), 0.f);
            }
        fpWaveletTransform_Inverse(c.ppsa());
        EXPECT_EQ(c(3, 3, planes - 1), 5.f);
    }

    auto flat = fptest::plane(4, 4);
    EXPECT_EQ(fpWaveletTransform(flat.ppsa()), fsWrongDimensions);
    EXPECT_EQ(fpWaveletTransform_Inverse(flat.ppsa()), fsWrongDimensions);
    VBArray<double> wide(0, 3, 0, 3, 0, 1);
    EXPECT_EQ(fpWaveletTransform(wide.ppsa()), fsWrongElementSize);
}

TEST(Wavelet, IntegerImagesComeBackExactly) {
    // Three scales of 8-bit values need 12 fractional bits, and the partial
    // sums of the inverse stay below 1024: all exact in single precision, so
    // the planes add up to the image bit for bit.
    const int w = 37, h = 29, planes = 4;
    auto c = cube(w, h, planes);
    std::mt19937 rng(41);
    std::vector<float> image(size_t(w * h));
    for (auto& v : image) v = float(rng() % 256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) c(x, y, planes - 1) = image[size_t(y * w + x)];
    ASSERT_EQ(fpWaveletTransform(c.ppsa()), 0);
    double detail = 0;
    for (int x = 0; x < w; ++x) detail += std::abs(c(x, 5, 0));
    EXPECT_GT(detail, 0);
    ASSERT_EQ(fpWaveletTransform_Inverse(c.ppsa()), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(c(x, y, planes - 1), image[size_t(y * w + x)]) << x << "," << y;
}
