// The repair fills without a window: boxes of each shape and their clipping,
// the border and ring means, the fourth-power interpolation, trails, the
// pusher's fills, the fat star's patch, disc fill and star.
#include <gtest/gtest.h>

#include "pixeltools/patchfills.h"
#include "repairfixture.h"

using namespace PixelTools;

namespace {

// A patch over box b holding f(x, y).
template <typename F>
VBArray<float> patchOf(const PatchBox& b, F f) {
    VBArray<float> p = PatchOf(b);
    for (int32_t x = b.X1; x <= b.X2; ++x)
        for (int32_t y = b.Y1; y <= b.Y2; ++y) p(x, y) = float(f(x, y));
    return p;
}

// 3 x 3: a border of 1..8 (rows 1 2 3 / 4 . 5 / 6 7 8) around 100.
VBArray<float> borderedBox() {
    return patchOf({0, 2, 0, 2}, [](int x, int y) {
        static const int v[3][3] = {{1, 2, 3}, {4, 100, 5}, {6, 7, 8}};
        return v[y][x];
    });
}

TEST(PatchShapes, BoxesOfEachShape) {
    struct Case {
        const char* what;
        PatchBox got, want;
    } cases[] = {
        {"click: radius 1", CircleBox(CircleFromCenter(10.2f, 20.4f, 10.2f, 20.4f)), {9, 11, 19, 21}},
        {"drag 0.4: radius 1", CircleBox(CircleFromCenter(10, 20, 10.4f, 20)), {9, 11, 19, 21}},
        {"r 2.5 at 10", CircleBox({10, 10, 2.5f}), {8, 12, 8, 12}},
        {"r 2.5 at 11", CircleBox({11, 11, 2.5f}), {8, 14, 8, 14}},
        {"corner drag", RectangleFromCorner(3.4f, 4.6f, 9.5f, 12.2f), {3, 10, 5, 12}},
        {"reversed corner drag", RectangleFromCorner(9.5f, 12.2f, 3.4f, 4.6f), {3, 10, 5, 12}},
        {"centred 10.0 to 12.5", RectangleFromCenter(10, 5, 12.5f, 5), {8, 12, 5, 5}},
        {"centred, no drag", RectangleFromCenter(6.6f, 7.2f, 6.6f, 7.2f), {7, 7, 7, 7}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_FLOAT_EQ(CircleFromCenter(1, 1, 4, 5).Radius, 5.0f);
}

TEST(PatchShapes, ClippingAndSinglePixel) {
    PatchBox b{-3, 12, -1, 40};
    ClipBox(b, 9, 39);
    EXPECT_EQ(b, (PatchBox{0, 9, 0, 39}));
    int32_t px = 0, py = 0;
    EXPECT_EQ(SinglePixelBox(0, 0, px, py), (PatchBox{-1, 1, -1, 1}));
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    EXPECT_EQ(SinglePixelBox(7.3f, 2.6f, px, py), (PatchBox{6, 8, 2, 4}));
    EXPECT_EQ(px, 7);
    EXPECT_EQ(py, 3);
}

TEST(PatchShapes, StarPatchRoundsHalvesToEven) {
    int32_t xc = 0, yc = 0;
    EXPECT_EQ(StarPatch(100, 100, 10.5f, 500, 500, xc, yc), (PatchBox{90, 110, 90, 110}));
    EXPECT_EQ(StarPatch(101, 101, 10.5f, 500, 500, xc, yc), (PatchBox{90, 112, 90, 112}));
    EXPECT_EQ(StarPatch(3.2f, 495.6f, 10, 500, 500, xc, yc), (PatchBox{0, 13, 486, 500}));
    EXPECT_EQ(xc, 3);
    EXPECT_EQ(yc, 496);
}

TEST(PatchFills, ClickSizedCircles) {
    // 3 x 3 about (5, 5): neighbours 10, 20, 30, 40, corners 1..4, centre 99.
    const VBArray<float> before = patchOf({4, 6, 4, 6}, [](int x, int y) {
        if (x == 5 && y == 5) return 99;
        if (x == 5) return y == 4 ? 10 : 20;
        if (y == 5) return x == 4 ? 30 : 40;
        return x + y - 7;  // corners 1, 3, 3, 5
    });
    const PatchCircle c{5, 5, 1.0f};
    VBArray<float> smooth, blended;
    ASSERT_TRUE(SmoothCircle(before, smooth, c));
    ASSERT_TRUE(BlendedCircle(before, blended, c));
    for (auto [x, y] : {std::pair{5, 5}, {5, 4}, {5, 6}, {4, 5}, {6, 5}}) EXPECT_EQ(smooth(x, y), 25.0f);
    EXPECT_EQ(blended(5, 5), 25.0f);
    for (auto [x, y] : {std::pair{4, 4}, {6, 4}, {4, 6}, {6, 6}}) {
        EXPECT_EQ(smooth(x, y), before(x, y));
        EXPECT_EQ(blended(x, y), before(x, y));
    }
    for (auto [x, y] : {std::pair{5, 4}, {5, 6}, {4, 5}, {6, 5}}) EXPECT_EQ(blended(x, y), before(x, y));
}

TEST(PatchFills, CircleWithoutRingIsRefused) {
    // Radius 5 clipped to a 3 x 3 image: the ring (4 < d <= 5) lies outside.
    const VBArray<float> before = patchOf({0, 2, 0, 2}, [](int x, int y) { return x + y; });
    VBArray<float> after;
    EXPECT_FALSE(SmoothCircle(before, after, {1, 1, 5.0f}));
    EXPECT_FALSE(BlendedCircle(before, after, {1, 1, 5.0f}));
}

TEST(PatchFills, SmoothRectangleTakesTheBorderMean) {
    // 3 x 3 border 1..8 (mean 4.5) around a centre of 100.
    const VBArray<float> box = borderedBox();
    VBArray<float> after;
    SmoothRectangle(box, after);
    for (float v : after.vec()) EXPECT_EQ(v, 4.5f);
    const VBArray<float> one = patchOf({7, 7, 3, 3}, [](int, int) { return 12.25; });
    SmoothRectangle(one, after);
    EXPECT_EQ(after(7, 3), 12.25f);
}

TEST(PatchFills, BlendedRectangleWeighsByFourthPowers) {
    // The centre of a 3 x 3: edge neighbours weigh 1, corners 1 / (1 + 1).
    const VBArray<float> box = borderedBox();
    VBArray<float> after;
    BlendedRectangle(box, after);
    const float corners = 0.5f * (1 + 3 + 6 + 8), edges = 2 + 4 + 5 + 7;
    EXPECT_FLOAT_EQ(after(1, 1), (corners + edges) / 6.0f);
    EXPECT_EQ(changed(after, box), 1);
    const VBArray<float> narrow = patchOf({0, 1, 0, 9}, [](int x, int y) { return x * 7 + y; });
    BlendedRectangle(narrow, after);
    EXPECT_EQ(after.vec(), narrow.vec());
}

TEST(PatchFills, TrailsInterpolateAcrossTheShortDirection) {
    // Edges of 10 and 30 on either side of a band of 500: the band becomes
    // the value halfway between, whichever way the trail runs.
    const VBArray<float> across = patchOf({0, 6, 0, 2}, [](int, int y) { return y == 0 ? 10 : y == 2 ? 30 : 500; });
    VBArray<float> after;
    BloomingTrail(across, after, false);
    for (int x = 0; x <= 6; ++x) {
        EXPECT_FLOAT_EQ(after(x, 1), 20.0f);
        EXPECT_EQ(after(x, 0), 10.0f);
        EXPECT_EQ(after(x, 2), 30.0f);
    }
    const VBArray<float> down = patchOf({4, 6, 0, 8}, [](int x, int) { return x == 4 ? 10 : x == 6 ? 30 : 500; });
    BloomingTrail(down, after, true);
    for (int y = 0; y <= 8; ++y) EXPECT_FLOAT_EQ(after(5, y), 20.0f);
    EXPECT_EQ(changed(after, down), 9);
}

TEST(PatchFills, NoiseOnlyAboveZeroAndInsideTheCircle) {
    const VBArray<float> flat = patchOf({0, 40, 0, 40}, [](int, int) { return 100; });
    for (float noise : {0.0f, -1.0f}) {
        VBArray<float> p = flat;
        AddPatchNoise(p, noise, nullptr);
        EXPECT_EQ(p.vec(), flat.vec());
    }
    VBArray<float> p = flat;
    const PatchCircle c{20, 20, 20.0f};
    AddPatchNoise(p, 6, &c);
    for (auto [x, y] : {std::pair{0, 0}, {40, 0}, {0, 40}, {40, 40}, {3, 3}}) EXPECT_EQ(p(x, y), 100.0f);
    EXPECT_NE(p(20, 0), 100.0f);  // on the circle
    EXPECT_NE(p(20, 20), 100.0f);
}

TEST(PusherFills, ReplaceByValueAndNoise) {
    const VBArray<float> before = patchOf({8, 12, 8, 12}, [](int x, int y) { return x * 100 + y; });
    VBArray<float> after;
    struct Case {
        float radius;
        int changed;
    } cases[] = {{1.0f, 5}, {1.5f, 9}, {2.0f, 13}};
    for (const Case& c : cases) {
        PushCircle(before, after, {10, 10, c.radius}, 7.5f, 0);
        EXPECT_EQ(changed(after, before), c.changed) << c.radius;
        EXPECT_EQ(after(10, 10), 7.5f);
    }
    PushSinglePixel(before, after, 9, 11, -3, 0);
    EXPECT_EQ(changed(after, before), 1);
    EXPECT_EQ(after(9, 11), -3.0f);
    PushRectangle(after, 42, 0);
    for (float v : after.vec()) EXPECT_EQ(v, 42.0f);
    seedDeviates(7);
    PushRectangle(after, 42, 2);
    seedDeviates(7);
    const float first = 42 + 2 * Math::GaussianDeviate();
    EXPECT_EQ(after(8, 8), first);  // one deviate per pixel, x outer
}

TEST(StarFills, DiscFromRingKeepsRingAndCorners) {
    const PatchBox b{90, 110, 90, 110};
    const VBArray<float> before = patchOf(b, [](int x, int y) { return 100 + x + 2 * y; });
    VBArray<float> after;
    FillDiscFromRing(before, after, 100, 100, 10, 0);
    int kept = 0, filled = 0;
    for (int x = 90; x <= 110; ++x)
        for (int y = 90; y <= 110; ++y) {
            const int d2 = (x - 100) * (x - 100) + (y - 100) * (y - 100);
            if (d2 > 81) {
                ++kept;
                EXPECT_EQ(after(x, y), before(x, y));
            } else {
                ++filled;
            }
        }
    EXPECT_EQ(kept, 188);
    EXPECT_EQ(filled, 253);
    // On a linear plane the ring's opposite pixels balance about the centre,
    // so the interpolation gives the plane's own value there.
    EXPECT_NEAR(after(100, 100), before(100, 100), 0.01f);
}

TEST(StarFills, GaussianStarAndItsPeak) {
    VBArray<float> p = patchOf({0, 6, 0, 6}, [](int, int) { return 10; });
    AddGaussianStar(p, 3, 3, 1000, 1.6f);
    EXPECT_EQ(p(3, 3), 1010.0f);
    EXPECT_FLOAT_EQ(p(4, 3), float(10 + 1000 * std::exp(-1.0 / float(2 * 1.6f * 1.6f))));
    EXPECT_GT(p(0, 0), 10.0f);  // the corners too
    // The peak that gives a flux over the unclipped square equals the flux
    // over the profile's sum there.
    double sum = 0;
    for (int dx = -3; dx <= 3; ++dx)
        for (int dy = -3; dy <= 3; ++dy) sum += std::exp(-(dx * dx + dy * dy) / double(float(2 * 2.0f * 2.0f)));
    EXPECT_FLOAT_EQ(PeakForFlux(5000, 40, 40, 3, 2), float(5000 / sum));
    EXPECT_FLOAT_EQ(PeakForFlux(5000, 0, 0, 3, 2), float(5000 / sum));  // at an edge: as if unclipped
}

}  // namespace
