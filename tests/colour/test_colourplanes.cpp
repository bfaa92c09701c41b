// The plane operations of a colour document: the U/V form and back,
// roll-off, the saturation shaper and hue equalisation, with hand-worked values.
#include <cmath>

#include "../document/docfixture.h"
#include "colour/colorops.h"

namespace {

class ColourPlanes : public DocTest {
protected:
    // A colour document of one row: luminance, saturation and hue by pixel.
    mdiDoc& row(const std::vector<float>& lum, const std::vector<float>& sat, const std::vector<float>& hue) {
        const int n = int(lum.size());
        mdiDoc& d = doc(create(itColor, int16_t(n), 1));
        d.CopyToFPDImage(planeOf(n, 1, [&](int x, int) { return lum[size_t(x)]; }));
        d.CopyToSatImage(planeOf(n, 1, [&](int x, int) { return sat[size_t(x)]; }));
        d.CopyToHueImage(planeOf(n, 1, [&](int x, int) { return hue[size_t(x)]; }));
        return d;
    }
    static std::vector<float> sats(const mdiDoc& d) {
        VBArray<float> s;
        d.CopyFromSatImage(s);
        return s.vec();
    }
    static std::vector<float> hues(const mdiDoc& d) {
        VBArray<float> h;
        d.CopyFromHueImage(h);
        return h.vec();
    }
};

}  // namespace

TEST_F(ColourPlanes, UVBackToHueAndSaturationOnTheAxes) {
    // U in the hue plane, V in the saturation plane.
    VBArray<float> U = planeOf(4, 1, [](int x, int) { return x == 3 ? -0.5f : 0.0f; });
    VBArray<float> V = planeOf(4, 1, [](int x, int) { return x == 0 ? 0.7f : x == 1 ? -0.4f : 0.0f; });
    ColorOps::ConvertArraysUVtoHS(U, V);
    const float hue[] = {90, 270, 0, 180}, sat[] = {0.7f, 0.4f, 0, 0.5f};
    for (int x = 0; x < 4; ++x) {
        EXPECT_FLOAT_EQ(U(x, 0), hue[x]) << x;
        EXPECT_FLOAT_EQ(V(x, 0), sat[x]) << x;
    }
}

TEST_F(ColourPlanes, HueThereAndBackShrinksByTheWrittenFactors) {
    VBArray<float> H = planeOf(2, 1, [](int x, int) { return x ? 90.0f : 359.0f; });
    VBArray<float> S = planeOf(2, 1, [](int, int) { return 1.0f; });
    ColorOps::ConvertArraysHStoUV(H, S);
    ColorOps::ConvertArraysUVtoHS(H, S);
    // (359 x 0.0174532 - 2 pi) x 57.2958 + 360 = 358.99810
    EXPECT_NEAR(H(0, 0), 358.99810, 2e-4);
    EXPECT_NEAR(H(1, 0), 90 * 0.0174532 * 57.2958, 2e-4);
    EXPECT_NEAR(S(0, 0), 1, 1e-6);
}

TEST_F(ColourPlanes, RolloffAlongSquareRootsToTheCuts) {
    mdiDoc& d = row({0, 8, 128, 247.5f, 255, 300, -4}, std::vector<float>(7, 0.6f), std::vector<float>(7, 30));
    d.Color_ColorRolloff(0, 16, 255, 240);  // low cut, low roll, high cut, high roll
    const float half = 0.6f * float(std::sqrt(0.5));
    const std::vector<float> want = {0, half, 0.6f, half, 0, 0, 0};
    const std::vector<float> got = sats(d);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

TEST_F(ColourPlanes, ShaperWithZeroExponentsIsABandBetweenTheLevels) {
    mdiDoc& d = row({5, 10, 11, 50, 89.5f, 90, 200}, std::vector<float>(7, 0.4f), std::vector<float>(7, 30));
    d.Color_ColorSaturationShaper(10, 90, 0, 0);
    EXPECT_EQ(sats(d), (std::vector<float>{0, 0, 0.4f, 0.4f, 0.4f, 0, 0}));
}

// Hand-worked on the 1,000,001-bin engine: equal hues reach the last bin; two
// equal halves map to the middle bin and the last.
TEST_F(ColourPlanes, HueEqualisation) {
    mdiDoc& same = row(std::vector<float>(5, 100), std::vector<float>(5, 1), std::vector<float>(5, 123.4f));
    same.Color_HueEqualization();
    for (float h : hues(same)) EXPECT_FLOAT_EQ(h, 360);

    mdiDoc& halves = row(std::vector<float>(4, 100), std::vector<float>(4, 1), {10, 200, 10, 200});
    halves.Color_HueEqualization();
    const std::vector<float> h = hues(halves);
    EXPECT_NEAR(h[0], 180, 1e-3);
    EXPECT_NEAR(h[2], 180, 1e-3);
    EXPECT_FLOAT_EQ(h[1], 360);
    EXPECT_FLOAT_EQ(h[3], 360);
    EXPECT_EQ(sats(halves), std::vector<float>(4, 1));
}
