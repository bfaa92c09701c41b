// Centroid, the aperture sums and the trimmed sky.
#include <cmath>
#include <limits>
#include <vector>

#include "photfixture.h"
#include "fileio/starbox.h"

using namespace photfix;

namespace {

// A 3 x 3 block of 1000 centred on (cx, cy) on a sky of 100.
VBArray<float> Block(int w, int h, int cx, int cy) {
    VBArray<float> p = Plane(w, h, 100);
    for (int x = cx - 1; x <= cx + 1; ++x)
        for (int y = cy - 1; y <= cy + 1; ++y) p(x, y) = 1000;
    return p;
}

}  // namespace

TEST(Centroid, BlockOnFlatSkyCentresExactly) {
    const VBArray<float> p = Block(30, 40, 10, 20);
    // From the block's centre and from off-centre starts: the corners have
    // only three neighbours above T and weigh nothing, the rest is symmetric.
    for (auto [x, y] : {std::pair{10.0f, 20.0f}, {10.4f, 19.7f}, {9.6f, 20.3f}}) {
        float cx = x, cy = y;
        ASSERT_TRUE(Photometry::Centroid(p, 1, 5, cx, cy)) << x << "," << y;
        EXPECT_EQ(cx, 10.0f);
        EXPECT_EQ(cy, 20.0f);
    }
}

TEST(Centroid, PixelExactlyOnTheRadiusAndNeighboursOutsideCount) {
    // Block at (12, 20), search from (10, 20) with radius 3: pixel (13, 20)
    // lies exactly on the circle and its neighbours (13, 19), (13, 21) lie
    // outside it. Counting it gives (11,20) (12,19..21) (13,20): centre 12.
    const VBArray<float> p = Block(30, 40, 12, 20);
    float cx = 10, cy = 20;
    ASSERT_TRUE(Photometry::Centroid(p, 1, 3, cx, cy));
    EXPECT_EQ(cx, 12.0f);
    EXPECT_EQ(cy, 20.0f);
}

TEST(Centroid, FailuresLeaveThePositionUnchanged) {
    VBArray<float> bright = Plane(30, 40, 100);
    bright(10, 20) = 5000;
    struct Case {
        const char* what;
        VBArray<float> plane;
        float x, y;
    } cases[] = {
        {"flat positive patch", Plane(30, 40, 50), 10.3f, 20.2f},
        {"flat negative patch", Plane(30, 40, -50), 10.3f, 20.2f},
        {"single bright pixel", bright, 10, 20},
        {"box two pixels from the left edge", Block(30, 40, 6, 20), 6, 20},
        {"box two pixels from the right edge", Block(30, 40, 23, 20), 23, 20},
        {"box two pixels from the bottom edge", Block(30, 40, 10, 36), 10, 36},
        {"centre not finite", Block(30, 40, 10, 20), std::numeric_limits<float>::quiet_NaN(), 20},
    };
    for (Case& c : cases) {
        float cx = c.x, cy = c.y;
        EXPECT_FALSE(Photometry::Centroid(c.plane, 1, 5, cx, cy)) << c.what;
        EXPECT_TRUE(cx == c.x || (std::isnan(cx) && std::isnan(c.x))) << c.what;
        EXPECT_EQ(cy, c.y) << c.what;
    }
    // The last column and row a radius-5 box may reach.
    float cx = 7, cy = 7;
    EXPECT_TRUE(Photometry::Centroid(Block(30, 40, 7, 7), 1, 5, cx, cy));
    cx = 22, cy = 32;
    EXPECT_TRUE(Photometry::Centroid(Block(30, 40, 22, 32), 1, 5, cx, cy));
}

TEST(StarBox, SpansTheRadiusTimesAspectRatioInRowsWithHalvesToEven) {
    const VBArray<float> p = Plane(40, 40);
    struct Case {
        float x, y, aspect, r;
        Photometry::detail::Box want;
    } cases[] = {
        {10.5f, 20.5f, 0.5f, 4, {4, 16, 16, 24}},  // nearest(6.5) = 6, (14.5) = 14, (18.5) = 18, (22.5) = 22
        {11.5f, 19.5f, 0.5f, 4, {6, 18, 16, 24}},  // 7.5 -> 8, 15.5 -> 16, 17.5 -> 18, 21.5 -> 22
        {20, 20, 2, 4, {14, 26, 10, 30}},          // twice as tall as wide
    };
    for (const Case& c : cases) {
        Photometry::detail::Box b;
        ASSERT_TRUE(Photometry::detail::BoxInPlane(p, c.x, c.y, c.aspect, c.r, b));
        EXPECT_EQ(b.x0, c.want.x0);
        EXPECT_EQ(b.x1, c.want.x1);
        EXPECT_EQ(b.y0, c.want.y0);
        EXPECT_EQ(b.y1, c.want.y1);
    }
    // With aspect ratio 2 the same radius reaches two rows further than 1 allows.
    Photometry::detail::Box b;
    EXPECT_TRUE(Photometry::detail::BoxInPlane(p, 20, 8, 1, 4, b));
    EXPECT_FALSE(Photometry::detail::BoxInPlane(p, 20, 8, 2, 4, b));
}

TEST(SkyTrim, KeepsTheMiddleOfTheSortedSample) {
    // n -> k from the trim table; values n-1 .. 0 so that sorting matters.
    const int table[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {8, 4}, {10, 6}, {13, 7}, {100, 60}};
    for (auto [n, k] : table) {
        std::vector<float> sample;
        for (int i = n - 1; i >= 0; --i) sample.push_back(float(i));
        float sum = -1;
        int32_t kept = -1;
        Photometry::detail::TrimmedSky(sample, sum, kept);
        EXPECT_EQ(kept, k) << n;
        const int q = (n - k) / 2;
        float want = 0;
        for (int i = q; i < q + k; ++i) want += float(i);
        EXPECT_EQ(sum, want) << n;
    }
    // A NaN sorts after every number and falls in the trimmed end.
    std::vector<float> sample = {std::numeric_limits<float>::quiet_NaN(), 5, 1};
    float sum = 0;
    int32_t kept = 0;
    Photometry::detail::TrimmedSky(sample, sum, kept);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(sum, 5.0f);
}

TEST(StarBrightness, EdgesOfApertureAndAnnulus) {
    // Centre (20, 20). DiaRad 3: 29 pixels, (23, 20) exactly on the circle.
    // Annulus 5 .. 8: the 12 pixels at exactly 5 are left out and the 4 at
    // exactly 8 kept, n = 197 - 81 = 116, q = 23, k = 70.
    VBArray<float> p = Plane(41, 41);
    p(23, 20) = 7;
    p(24, 20) = 1000;  // distance 4: neither aperture nor sky
    float st = 0, sk = 0, mx = 0;
    int32_t stPix = 0, skPix = 0;
    ASSERT_TRUE(Photometry::StarBrightness(p, 20, 20, 1, 3, 5, 8, st, stPix, sk, skPix, mx));
    EXPECT_EQ(st, 7.0f);
    EXPECT_EQ(stPix, 29);
    EXPECT_EQ(mx, 7.0f);
    EXPECT_EQ(skPix, 70);
    EXPECT_EQ(sk, 0.0f);
}

TEST(StarBrightness, AspectRatioDividesRowOffsets) {
    // DiaRad 2 around (20, 20), counted by hand: with aspect ratio 0.5 a row
    // step is 2 pixel widths (5 + 1 + 1 pixels); with 2 it is half a width
    // (5 + 2 x (3 + 3 + 3 + 1)).
    const VBArray<float> p = Plane(41, 41, 1);
    for (auto [aspect, want] : {std::pair{0.5f, 7}, {2.0f, 25}}) {
        float st = 0, sk = 0, mx = 0;
        int32_t stPix = 0, skPix = 0;
        ASSERT_TRUE(Photometry::StarBrightness(p, 20, 20, aspect, 2, 3, 4, st, stPix, sk, skPix, mx));
        EXPECT_EQ(stPix, want) << aspect;
        EXPECT_EQ(st, float(want)) << aspect;
    }
}

TEST(StarBrightness, EmptyAnnulusGivesFalseWithValidStarSums) {
    VBArray<float> p = Plane(41, 41, 2);
    p(20, 20) = 9;
    float st = 0, sk = -1, mx = 0;
    int32_t stPix = 0, skPix = -1;
    EXPECT_FALSE(Photometry::StarBrightness(p, 20, 20, 1, 1, 8, 8, st, stPix, sk, skPix, mx));
    EXPECT_EQ(st, 17.0f);  // centre 9 and four neighbours of 2
    EXPECT_EQ(stPix, 5);
    EXPECT_EQ(mx, 9.0f);
    EXPECT_EQ(skPix, 0);
    EXPECT_EQ(sk, 0.0f);
    // Inner radius above the outer one.
    EXPECT_FALSE(Photometry::StarBrightness(p, 20, 20, 1, 1, 9, 8, st, stPix, sk, skPix, mx));
    EXPECT_EQ(stPix, 5);
    EXPECT_EQ(skPix, 0);
}

TEST(StarBrightness, AnApertureLargerThanTheAnnulusIsTestedAgainstThePlane) {
    // The sky box fits, the aperture box does not: nothing is read or written.
    const VBArray<float> p = Plane(30, 30, 1);
    float st = -5, sk = -5, mx = -5;
    int32_t stPix = -5, skPix = -5;
    EXPECT_FALSE(Photometry::StarBrightness(p, 15, 15, 1, 14, 2, 4, st, stPix, sk, skPix, mx));
    float sst = -5, sstPix = -5, ssk = -5, sskPix = -5, smx = -5;
    EXPECT_FALSE(Photometry::SoftAperture(p, 15, 15, 1, 14, 2, 4, sst, sstPix, ssk, sskPix, smx));
    for (float v : {st, sk, mx, float(stPix), float(skPix), sst, sstPix, ssk, sskPix, smx}) EXPECT_EQ(v, -5.0f);
}

TEST(StarBrightness, ApertureBeyond32767PixelsMeasures) {
    const VBArray<float> p = Plane(260, 260, 2);
    float st = 0, sk = 0, mx = 0;
    int32_t stPix = 0, skPix = 0;
    ASSERT_TRUE(Photometry::StarBrightness(p, 130, 130, 1, 110, 115, 125, st, stPix, sk, skPix, mx));
    EXPECT_GT(stPix, 37000);
    EXPECT_LT(stPix, 39000);
    EXPECT_EQ(st, 2.0f * float(stPix));
    EXPECT_EQ(sk, 2.0f * float(skPix));
    float sst = 0, sstPix = 0, ssk = 0, sskPix = 0, smx = 0;
    ASSERT_TRUE(Photometry::SoftAperture(p, 130, 130, 1, 110, 115, 125, sst, sstPix, ssk, sskPix, smx));
    EXPECT_NEAR(sstPix, 3.14159265 * 110 * 110, 60);
    EXPECT_EQ(sskPix, float(skPix));
}

TEST(SoftAperture, WeightsAcrossTheEdgeOfTheAperture) {
    // One pixel of value 4 on a plane of 0, DiaRad 3: StSum = 4 w.
    struct Case {
        const char* what;
        float xcen;
        int px;
        float weight, starMax;
    } cases[] = {
        {"distance 3", 20, 23, 0.5f, 0},
        {"distance 2.4", 20.4f, 18, 1, 4},
        {"distance 3.6", 20.4f, 24, 0, 0},
    };
    for (const Case& c : cases) {
        VBArray<float> p = Plane(41, 41);
        p(c.px, 20) = 4;
        float st = 0, stPix = 0, sk = 0, skPix = 0, mx = 0;
        ASSERT_TRUE(Photometry::SoftAperture(p, c.xcen, 20, 1, 3, 6, 9, st, stPix, sk, skPix, mx)) << c.what;
        EXPECT_EQ(st, 4 * c.weight) << c.what;
        EXPECT_EQ(mx, c.starMax) << c.what;
    }
    // No fully weighted pixel leaves StarMax at its start.
    VBArray<float> p = Plane(41, 41, 1);
    float st = 0, stPix = 0, sk = 0, skPix = 0, mx = 0;
    // DiaRad 0.5: the centre pixel lies on the inner edge of the ramp
    // (weight 1, not fully weighted), its neighbours on the outer (weight 0).
    ASSERT_TRUE(Photometry::SoftAperture(p, 20, 20, 1, 0.5f, 6, 9, st, stPix, sk, skPix, mx));
    EXPECT_EQ(mx, -1e32f);
    EXPECT_EQ(stPix, 1.0f);
}
