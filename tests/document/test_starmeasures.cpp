// The document's star measurements: its plane and aspect ratio handed to the
// star measurement kernel, and the elongation built on them.
#include <cmath>

#include "docfixture.h"
#include "fileio/photometry.h"

namespace {

// amp x exp(-(u^2 / 2 su^2 + v^2 / 2 sv^2)) on a sky of 10, the long axis u
// along x.
VBArray<float> starPlane(int w, int h, float x0, float y0, double su, double sv) {
    return planeOf(w, h, [&](int x, int y) {
        const double u = x - x0, v = y - y0;
        return float(10 + 1000 * std::exp(-(u * u / (2 * su * su) + v * v / (2 * sv * sv))));
    });
}

}  // namespace

TEST_F(DocTest, StarMembersMeasureTheDocumentPlane) {
    mdiDoc& d = doc(create(itImageFrame, 40, 40));
    const VBArray<float> plane = starPlane(40, 40, 20.3f, 19.6f, 2.5, 1.5);
    d.CopyToFPDImage(plane);
    d.AspectRatio = 0.8f;

    float x = 21, y = 19, kx = 21, ky = 19;
    ASSERT_TRUE(d.Photometry_Centroid(5, x, y));
    ASSERT_TRUE(Photometry::Centroid(plane, 0.8f, 5, kx, ky));
    EXPECT_EQ(x, kx);
    EXPECT_EQ(y, ky);

    float st, sk, mx, kst, ksk, kmx;
    int32_t stPix, skPix, kstPix, kskPix;
    ASSERT_TRUE(d.Photometry_StarBrightness(x, y, 4, 7, 11, st, stPix, sk, skPix, mx));
    ASSERT_TRUE(Photometry::StarBrightness(plane, x, y, 0.8f, 4, 7, 11, kst, kstPix, ksk, kskPix, kmx));
    EXPECT_EQ((std::vector<float>{st, float(stPix), sk, float(skPix), mx}),
              (std::vector<float>{kst, float(kstPix), ksk, float(kskPix), kmx}));

    float fst, fstPix, fsk, fskPix, fmx, gst, gstPix, gsk, gskPix, gmx;
    ASSERT_TRUE(d.Photometry_SoftAperture(x, y, 4, 7, 11, fst, fstPix, fsk, fskPix, fmx));
    ASSERT_TRUE(Photometry::SoftAperture(plane, x, y, 0.8f, 4, 7, 11, gst, gstPix, gsk, gskPix, gmx));
    EXPECT_EQ((std::vector<float>{fst, fstPix, fsk, fskPix, fmx}), (std::vector<float>{gst, gstPix, gsk, gskPix, gmx}));

    float sigma = 0, ksigma = 0;
    ASSERT_TRUE(d.Photometry_Sigma(20, 20, 5, 8, 12, sigma));
    ASSERT_TRUE(Photometry::Sigma(plane, 20, 20, 0.8f, 5, 8, 12, ksigma));
    EXPECT_EQ(sigma, ksigma);

    float w[4], k[4];
    ASSERT_TRUE(d.Photometry_Roundness(20, 20, 6, w[0], w[1], w[2], w[3]));
    ASSERT_TRUE(Photometry::Roundness(plane, 20, 20, 0.8f, 6, k[0], k[1], k[2], k[3]));
    EXPECT_EQ((std::vector<float>(w, w + 4)), (std::vector<float>(k, k + 4)));

    VBArray<float> rad, pv, krad, kpv;
    ASSERT_TRUE(d.Photometry_StarProfile(20, 20, 3, rad, pv));
    ASSERT_TRUE(Photometry::StarProfile(plane, 20, 20, 0.8f, 3, krad, kpv));
    EXPECT_EQ(rad.vec(), krad.vec());
    EXPECT_EQ(pv.vec(), kpv.vec());
}

TEST_F(DocTest, CentroidBoxFollowsTheDocumentAspectRatio) {
    // A star 6 rows from the top: a radius-3 box fits with aspect ratio 1
    // (rows 1..11) and not with 2 (rows -2..14), which searches twice as tall.
    mdiDoc& d = doc(create(itImageFrame, 30, 30));
    d.CopyToFPDImage(starPlane(30, 30, 15, 6, 1.5, 1.5));
    float x = 15, y = 6;
    d.AspectRatio = 1;
    EXPECT_TRUE(d.Photometry_Centroid(3, x, y));
    x = 15, y = 6;
    d.AspectRatio = 2;
    EXPECT_FALSE(d.Photometry_Centroid(3, x, y));
    EXPECT_EQ(x, 15.0f);
    EXPECT_EQ(y, 6.0f);
}

TEST_F(DocTest, ElongationOfRoundStretchedAndEdgeStars) {
    mdiDoc& d = doc(create(itImageFrame, 40, 40));
    d.CopyToFPDImage(starPlane(40, 40, 20, 20, 2, 2));
    EXPECT_EQ(d.Elongation(20.4f, 19.7f, 6, 8, 12), 0.0f);

    // Stretched along x: e1 = (SigX - SigY) / (SigX + SigY) from the widths
    // at the centroid, the diagonals equal.
    d.CopyToFPDImage(starPlane(40, 40, 20, 20, 3, 1.5));
    float x = 20.4f, y = 19.7f, w[4];
    ASSERT_TRUE(d.Photometry_Centroid(6, x, y));
    ASSERT_TRUE(d.Photometry_Roundness(x, y, 6, w[0], w[1], w[2], w[3]));
    ASSERT_GT(w[0], w[1]);
    const float e1 = (w[0] - w[1]) / (w[0] + w[1]), e2 = (w[3] - w[2]) / (w[3] + w[2]);
    EXPECT_EQ(d.Elongation(20.4f, 19.7f, 6, 8, 12), std::sqrt(e1 * e1 + e2 * e2));
    EXPECT_GT(e1, 0.1f);

    // Too near the edge for the centroid.
    EXPECT_EQ(d.Elongation(3, 20, 6, 8, 12), 999.0f);
}
