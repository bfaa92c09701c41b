// The photometric analysis window: the curve of growth's radii and reference
// point, the labels, the cleared plots of a star too near the edge, and the
// refined position handed back.
#include "photometry/mdistarprofile.h"
#include "photometry/staranalysis.h"
#include "base/plotbox.h"
#include "starwindowfixture.h"

namespace {

class StarAnalysisTest : public StarWindowTest {
protected:
    void TearDown() override {
        mdiStarProfile::unload();
        StarWindowTest::TearDown();
    }
    // Runs the analysis at (x, y) with the given radii; the window.
    mdiStarProfile& analyse(float& x, float& y, float apert, float inner = 9, float outer = 15) {
        // The trailing 60 and 25 are the integration time and Z used in the magnitude check below.
        // x and y are passed by reference and come back refined.
        mdiStarProfile::StarImageAnalysis(DocManagement::CurrentDoc, x, y, apert, inner, outer, 1, 10, 1, 60, 25);
        return mdiStarProfile::get();
    }
    // The curve's thick (width 2) reference line.
    static double referenceLine(const PlotBox& p) {
        for (const PlotBox::Mark& m : p.marks())
            if (m.Width == 2) return m.Y1;
        return -1;
    }
    static int points(const PlotBox& p) {
        int n = 0;
        // Each mark flagged as a point adds one, so the sum is the number of plotted curve points.
        for (const PlotBox::Mark& m : p.marks()) n += m.point;
        return n;
    }
};

TEST_F(StarAnalysisTest, CurveRadiiRunToTheInnerRadiusAndTheReferenceIsThePointAtTheAperture) {
    image(StarField());
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    struct {
        float apert, inner;
        int n;
        float last;
        int reference;
    } cases[] = {{6, 9, 17, 9.0f, 11}, {6.3f, 9, 17, 9.0f, 12}, {6, 9.3f, 18, 9.5f, 11}};
    for (const auto& c : cases) {
        float x = 60, y = 51;
        StarAnalysis::Analysis a = StarAnalysis::Analyse(d, x, y, c.apert, c.inner, 15, 1, 10, 1, 60, 25);
        ASSERT_EQ(a.R.ubound(), c.n) << c.apert << " " << c.inner;
        EXPECT_EQ(a.R(1), 1.0f);
        EXPECT_EQ(a.R(c.n), c.last);
        EXPECT_EQ(StarAnalysis::ReferencePoint(c.apert, c.n), c.reference);

        x = 60, y = 51;
        mdiStarProfile& w = analyse(x, y, c.apert, c.inner);
        // The thick reference line sits at the curve's own magnitude at the reference point.
        EXPECT_DOUBLE_EQ(referenceLine(*w.picCurveOfGrowth), a.M(c.reference));
        EXPECT_EQ(points(*w.picCurveOfGrowth), c.n);
        // The magnitude label is the one measured at the aperture itself.
        float st = 0, sk = 0, mx = 0;
        int32_t stPix = 0, skPix = 0;
        ASSERT_TRUE(d.Photometry_StarBrightness(x, y, c.apert, c.inner, 15, st, stPix, sk, skPix, mx));
        const float mag = Photometry::StarMagnitude(st, sk, stPix, skPix, 60, 25);
        EXPECT_EQ(w.lblMag->text(), NumberFormat::Format(mag, "##0.000"));
        // The minimum-magnitude label is the measured magnitude less 0.4.
        EXPECT_EQ(w.lblMinMag->text(), NumberFormat::Format(double(mag) - 0.4, "##0.000"));
        EXPECT_EQ(w.lblInner->text(), "Inner: " + NumberFormat::Format(c.inner, "#0.0"));
        EXPECT_EQ(w.lblProfAnnulus->text(), NumberFormat::Format(c.inner, "#0.0") + " > Annulus > 15.0");
    }
    float x = 60, y = 51;
    mdiStarProfile& w = analyse(x, y, 6);
    EXPECT_EQ(w.lblCoGAperture->text(), "Aperture: 6.0 pixels");
    EXPECT_EQ(w.lblProfAperture->text(), "Aperture = 6.0");
    EXPECT_TRUE(w.isVisible());
}

TEST_F(StarAnalysisTest, ReferencePointsBeyondTheCurveUseItsEnds) {
    struct {
        float a;
        int n, k;
    } cases[] = {{6, 17, 11}, {6.25f, 17, 12}, {5.75f, 17, 10}, {10, 17, 17}, {0.5f, 17, 1}, {6, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(StarAnalysis::ReferencePoint(c.a, c.n), c.k) << c.a << " " << c.n;
}

TEST_F(StarAnalysisTest, AStarWhoseAnnulusLeavesTheImageClearsThePlotsAndKeepsTheLabels) {
    VBArray<float> p = StarField();
    // With an outer radius of 15, a star at x = 110 reaches x = 125, past the 120-pixel width.
    photfix::AddStar(p, 110, 50, 4000, 1.5, 1.5);
    image(p);
    float x = 60, y = 51;
    mdiStarProfile& w = analyse(x, y, 6);
    const QString mag = w.lblMag->text(), peak = w.lblMaxPV->text();
    ASSERT_FALSE(w.picRadialProfile->marks().empty());
    x = 110, y = 50;
    analyse(x, y, 6);
    EXPECT_TRUE(w.picRadialProfile->marks().empty());
    EXPECT_TRUE(w.picCurveOfGrowth->marks().empty());
    // Only the plots are cleared, so the labels still hold the first star's values.
    EXPECT_EQ(w.lblMag->text(), mag);
    EXPECT_EQ(w.lblMaxPV->text(), peak);
}

TEST_F(StarAnalysisTest, TheCallersPositionBecomesTheRefinedCentroid) {
    image(StarField());
    float x = 62, y = 49, cx = 62, cy = 49;
    ASSERT_TRUE(doc(DocManagement::CurrentDoc).Photometry_Centroid(6, cx, cy));
    analyse(x, y, 6);
    // The analysis leaves in x and y exactly what one centroid from the same start gives.
    EXPECT_EQ(x, cx);
    EXPECT_EQ(y, cy);
}

TEST_F(StarAnalysisTest, TheProfileSpansThePeakAndTheLowestValue) {
    VBArray<float> p = StarField();
    p(58, 49) = 60;  // a value below the sky inside the outer radius
    image(p);
    float x = 60, y = 51;
    mdiStarProfile& w = analyse(x, y, 6);
    StarAnalysis::Analysis a = StarAnalysis::Analyse(doc(DocManagement::CurrentDoc), x, y, 6, 9, 15, 1, 10, 1, 60, 25);
    // d is the peak above the sky, the span the plot's margins are scaled by.
    const double d = double(a.StarMax) - a.Sky;
    const QPointF topLeft = w.picRadialProfile->toUser({0, 0});
    EXPECT_NEAR(topLeft.x(), -0.1, 1e-9);
    // The top edge lies 5% of d above the peak, and the left edge lies at x = -0.1.
    EXPECT_NEAR(topLeft.y(), a.StarMax + 0.05 * d, 1e-6 * d);
    const QPointF bottom = w.picRadialProfile->toUser({double(w.picRadialProfile->width()), double(w.picRadialProfile->height())});
    // The bottom edge lies 10% of d below the lowest value, the planted 60, rather than below the
    // sky.
    EXPECT_NEAR(bottom.y(), 60 - 0.1 * d, 1e-6 * d);
    EXPECT_EQ(w.lblMaxPV->text(), StringOps::SingleToText(a.StarMax));
}

}  // namespace
