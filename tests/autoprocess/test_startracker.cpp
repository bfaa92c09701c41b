// The star tracker on staged planes: centroids of symmetric stars, the box
// at the image edges, the window's size limits, the threshold's integer
// rounding and the aspect ratio's stretch of the window.
#include <gtest/gtest.h>

#include <limits>

#include "autoprocess/startracker.h"
#include "starfixture.h"

namespace {

using MultiProc::TrackStar;

CCDImageRecord staged(VBArray<float> plane, float aspect = 1.0f) {
    CCDImageRecord r;
    starfix::stage(r, std::move(plane));
    r.AspectRatio = aspect;
    return r;
}

TEST(StarTracker, ASymmetricStarStartedOnItsPixelComesBackThere) {
    const CCDImageRecord r = staged(starfix::sky(40, 40, {{17, 22}}));
    float x = 17, y = 22;
    ASSERT_TRUE(TrackStar(r, 6, x, y));
    EXPECT_NEAR(x, 17.0f, 1e-4);
    EXPECT_NEAR(y, 22.0f, 1e-4);
    // Started off the star, two calls pull the window onto it.
    x = 18.6f, y = 20.9f;
    ASSERT_TRUE(TrackStar(r, 6, x, y));
    ASSERT_TRUE(TrackStar(r, 6, x, y));
    EXPECT_NEAR(x, 17.0f, 1e-3);
    EXPECT_NEAR(y, 22.0f, 1e-3);
}

TEST(StarTracker, FailuresLeaveThePositionAlone) {
    VBArray<float> hot = starfix::sky(40, 40, {});
    hot(20, 20) = 500;
    VBArray<float> flat = starfix::sky(40, 40, {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        VBArray<float> plane;
        float radius, x, y;
    };
    const std::vector<Case> cases{
        {"lone hot pixel", hot, 6, 20, 20},
        {"flat window", flat, 6, 20, 20},
        {"box one pixel past the left edge", starfix::sky(40, 40, {{7, 20}}), 6, 7, 20},
        {"box one pixel past the right edge", starfix::sky(40, 40, {{32, 20}}), 6, 32, 20},
        {"box one pixel past the top edge", starfix::sky(40, 40, {{20, 7}}), 6, 20, 7},
        {"radius 0.3 between pixel centres", starfix::sky(40, 40, {{20, 20}}), 0.3f, 20.5f, 20.5f},
        {"more than 32767 pixels in the circle", starfix::sky(220, 220, {{110, 110}}), 103, 110, 110},
        {"box beyond 16 bits", starfix::sky(40, 40, {{20, 20}}), 6, 40000, 20},
        {"position not a number", starfix::sky(40, 40, {{20, 20}}), 6, nan, 20},
    };
    for (const Case& c : cases) {
        const CCDImageRecord r = staged(c.plane);
        float x = c.x, y = c.y;
        EXPECT_FALSE(TrackStar(r, c.radius, x, y)) << c.what;
        EXPECT_TRUE(x == c.x || (std::isnan(x) && std::isnan(c.x))) << c.what;
        EXPECT_EQ(y, c.y) << c.what;
    }
    // A non-finite pixel inside the window.
    VBArray<float> bad = starfix::sky(40, 40, {{20, 20}});
    bad(22, 21) = std::numeric_limits<float>::infinity();
    float x = 20, y = 20;
    EXPECT_FALSE(TrackStar(staged(bad), 6, x, y));
    EXPECT_EQ(x, 20.0f);
}

TEST(StarTracker, ABoxTouchingTheEdgeAndTheLargestWindowWork) {
    // xs = 0, xe = Xmax, ys = 0: the box lies just inside.
    for (auto [cx, cy] : {std::pair{8, 20}, std::pair{31, 20}, std::pair{20, 8}}) {
        const CCDImageRecord r = staged(starfix::sky(40, 40, {{cx, cy}}));
        float x = float(cx), y = float(cy);
        ASSERT_TRUE(TrackStar(r, 6, x, y)) << cx << "," << cy;
        EXPECT_NEAR(x, float(cx), 1e-4);
        EXPECT_NEAR(y, float(cy), 1e-4);
    }
    const CCDImageRecord big = staged(starfix::sky(220, 220, {{110, 110}}));
    float x = 110, y = 110;
    ASSERT_TRUE(TrackStar(big, 102, x, y));
    EXPECT_NEAR(x, 110.0f, 1e-3);
    EXPECT_NEAR(y, 110.0f, 1e-3);
}

TEST(StarTracker, ValuesBelowOneHalfGiveThresholdZero) {
    // Every pass-1 addition rounds back to 0, so every positive pixel is
    // above the threshold. Radius 2 about (20, 20): 13 pixels, columns -2,
    // -1, 0, 1, 2 holding 1, 3, 5, 3, 1 of them; 0.2 left of x = 20, 0.4 from
    // it on. Sx = -2(0.2) - 3(0.2) + 3(0.4) + 2(0.4) = 1.0, Sw = 4(0.2) +
    // 9(0.4) = 4.4 (offsets from 20), background 0.
    VBArray<float> plane(0, 39, 0, 39);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) plane(x, y) = x < 20 ? 0.2f : 0.4f;
    float x = 20, y = 20;
    ASSERT_TRUE(TrackStar(staged(plane), 2, x, y));
    EXPECT_NEAR(x, 20.0f + 1.0f / 4.4f, 1e-4);
    EXPECT_NEAR(y, 20.0f, 1e-4);
}

TEST(StarTracker, AnAspectRatioOfTwoDoublesTheWindowAlongY) {
    // With aspect 2 the box reaches Radius x 2 + 2 along y: from y = 8 it
    // touches row 0, from y = 7 it leaves the image; square pixels from 7 fit.
    const VBArray<float> plane = starfix::sky(40, 40, {{20, 8}});
    float x = 20, y = 8;
    ASSERT_TRUE(TrackStar(staged(plane, 2.0f), 3, x, y));
    EXPECT_NEAR(x, 20.0f, 1e-4);
    EXPECT_NEAR(y, 8.0f, 1e-4);
    y = 7;
    EXPECT_FALSE(TrackStar(staged(plane, 2.0f), 3, x, y));
    EXPECT_EQ(y, 7.0f);
    EXPECT_TRUE(TrackStar(staged(plane, 1.0f), 3, x, y));
    // Y distances count half: a star 5 rows below the start lies within a
    // radius of 3.
    const VBArray<float> low = starfix::sky(40, 40, {{20, 25}});
    x = 20, y = 20;
    ASSERT_TRUE(TrackStar(staged(low, 2.0f), 3, x, y));
    ASSERT_TRUE(TrackStar(staged(low, 2.0f), 3, x, y));
    EXPECT_NEAR(y, 25.0f, 1e-3);
}

}  // namespace
