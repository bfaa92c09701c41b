// Gaussian widths (Sigma, Roundness) and the radial profile.
#include <cmath>

#include "photfixture.h"

using namespace photfix;

namespace {

struct Widths {
    float x = -1, y = -1, ss = -1, os = -1;
};

bool RoundnessOf(const VBArray<float>& p, float x, float y, float aper, Widths& w) {
    return Photometry::Roundness(p, x, y, 1, aper, w.x, w.y, w.ss, w.os);
}

}  // namespace

TEST(StarShape, RoundGaussianOfWidthTwo) {
    VBArray<float> p = Plane(41, 41);
    AddStar(p, 20, 20, 1000, 2, 2);
    float sigma = 0;
    ASSERT_TRUE(Photometry::Sigma(p, 20, 20, 1, 6, 12, 16, sigma));
    EXPECT_NEAR(sigma, 2.0f, 0.005f);
    Widths w;
    ASSERT_TRUE(RoundnessOf(p, 20, 20, 6, w));
    for (float s : {w.x, w.y, w.ss, w.os}) EXPECT_NEAR(s, 2.0f, 0.05f);
    EXPECT_EQ(w.x, w.y);
    EXPECT_EQ(w.ss, w.os);
}

TEST(StarShape, StretchedStarsAreWiderAlongTheirStretch) {
    struct Case {
        const char* what;
        double angle;  // of the long axis, from x towards y
        bool xWider, ssWider;
    } cases[] = {
        {"along x", 0, true, false},
        {"along y", M_PI / 2, false, false},
        {"along the diagonal where x and y grow together", M_PI / 4, false, true},
        {"along the other diagonal", -M_PI / 4, false, false},
    };
    for (const Case& c : cases) {
        VBArray<float> p = Plane(41, 41, 50);
        AddStar(p, 20, 20, 1000, 3, 1.5, c.angle);
        Widths w;
        ASSERT_TRUE(RoundnessOf(p, 20, 20, 8, w)) << c.what;
        if (c.angle == 0 || c.angle == M_PI / 2) {
            EXPECT_EQ(w.x > w.y, c.xWider) << c.what;
            EXPECT_NE(w.x, w.y) << c.what;
            EXPECT_NEAR(w.ss, w.os, 0.011f) << c.what;
        } else {
            EXPECT_EQ(w.ss > w.os, c.ssWider) << c.what;
            EXPECT_NE(w.ss, w.os) << c.what;
            EXPECT_NEAR(w.x, w.y, 0.011f) << c.what;
        }
    }
}

TEST(StarShape, RegionWithoutSamplesAndEqualCostsGiveTheSmallestWidth) {
    // Aper 0.5 on a pixel centre holds only the centre pixel: the axis regions
    // are empty (every cost 0), the diagonal ones hold v = 0 at r = 0 (every
    // cost 1). All four end at the first width tried, 0.1 - 0.1 (in 32 and
    // 64 bits), about 1.5e-9.
    VBArray<float> p = Plane(41, 41);
    p(20, 20) = 10;
    Widths w;
    ASSERT_TRUE(RoundnessOf(p, 20, 20, 0.5f, w));
    for (float s : {w.x, w.y, w.ss, w.os}) {
        EXPECT_GT(s, 1.4e-9f);
        EXPECT_LT(s, 1.6e-9f);
    }
}

TEST(StarShape, FailuresWriteNothing) {
    VBArray<float> star = Plane(41, 41);
    AddStar(star, 20, 20, 1000, 2, 2);
    const VBArray<float> flat = Plane(41, 41, 7);
    const VBArray<float> negative = Plane(41, 41, -3);
    struct Case {
        const char* what;
        const VBArray<float>& plane;
        float x, aper;
        bool roundness, sigma;
    } cases[] = {
        {"box past the edge", star, 5, 6, false, false},
        {"aperture below 0.1", star, 20, 0.05f, false, false},
        {"peak 0 (Roundness) with a sample", negative, 20, 6, false, true},
        {"peak equal to the sky (Sigma)", flat, 20, 6, true, false},
    };
    for (const Case& c : cases) {
        Widths w;
        EXPECT_EQ(RoundnessOf(c.plane, c.x, 20, c.aper, w), c.roundness) << c.what;
        if (!c.roundness) {
            EXPECT_EQ(w.x, -1.0f) << c.what;
        }
        float sigma = -1;
        EXPECT_EQ(Photometry::Sigma(c.plane, c.x, 20, 1, c.aper, 10, 14, sigma), c.sigma) << c.what;
        if (!c.sigma) {
            EXPECT_EQ(sigma, -1.0f) << c.what;
        }
    }
    // An empty trimmed sky, and an aperture whose box leaves the plane while
    // the annulus box fits.
    float sigma = -1;
    EXPECT_FALSE(Photometry::Sigma(star, 20, 20, 1, 6, 10, 10, sigma));
    EXPECT_FALSE(Photometry::Sigma(star, 20, 20, 1, 19, 2, 4, sigma));
    EXPECT_EQ(sigma, -1.0f);
}

TEST(StarProfile, SamplesInScanOrderFromIndexOne) {
    VBArray<float> p = Plane(41, 41);
    p(20, 20) = 5;
    p(19, 20) = 3;
    VBArray<float> rad(0, 4), pv(0, 4);
    rad(0) = 42;
    pv(0) = 43;
    // Rad 0 on a pixel centre: one sample of distance 0 at index 1.
    ASSERT_TRUE(Photometry::StarProfile(p, 20, 20, 1, 0, rad, pv));
    ASSERT_EQ(rad.ubound(), 1);
    ASSERT_EQ(pv.ubound(), 1);
    EXPECT_EQ(rad(0), 42.0f);
    EXPECT_EQ(pv(0), 43.0f);
    EXPECT_EQ(rad(1), 0.0f);
    EXPECT_EQ(pv(1), 5.0f);

    // Rad 1 on a new array: x outer, y inner.
    VBArray<float> rad1, pv1;
    ASSERT_TRUE(Photometry::StarProfile(p, 20, 20, 1, 1, rad1, pv1));
    ASSERT_EQ(rad1.ubound(), 5);
    const float wantPV[] = {0, 3, 0, 5, 0, 0};  // index 0, then (19,20) (20,19) (20,20) (20,21) (21,20)
    const float wantRad[] = {0, 1, 1, 0, 1, 1};
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(pv1(i), wantPV[i]) << i;
        EXPECT_EQ(rad1(i), wantRad[i]) << i;
    }

    // Too close to an edge, or no pixel within the radius: arrays unchanged.
    EXPECT_FALSE(Photometry::StarProfile(p, 1, 20, 1, 2, rad, pv));
    EXPECT_TRUE(Photometry::StarProfile(p, 20.5f, 20.5f, 1, 0.2f, rad, pv));
    EXPECT_EQ(rad.ubound(), 1);
    EXPECT_EQ(pv(1), 5.0f);
}
