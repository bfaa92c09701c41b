// The star selection of the multi-image photometry tool: clicks on a plane of
// synthetic stars through the tool window, the hit test, removals, the list's
// limit, the sigma rule, the marks, the buttons and the ensemble.
#include <QLineEdit>
#include <cmath>

#include "seriesfixture.h"

namespace {

using SeriesPhot::MultiImageRun;
using ToolManagement::ttMultipleImagePhotometry;

// Six Gaussian stars (sigma 1.5) on a flat sky of 100, 40 pixels apart.
constexpr float kSixStars[6][2] = {{30.3f, 40.6f}, {70.3f, 40.6f}, {110.3f, 40.6f},
                                {30.3f, 80.6f}, {70.3f, 80.6f}, {110.3f, 80.6f}};

VBArray<float> SixStarField() {
    VBArray<float> p = photfix::Plane(150, 120, 100);
    for (const auto& s : kSixStars) photfix::AddStar(p, s[0], s[1], 3000, 1.5, 1.5);
    return p;
}

// A 3 x 3 plateau of 1000 at (x0, y0): it centres exactly onto (x0, y0).
VBArray<float> Plateau(int x0, int y0) {
    VBArray<float> p = photfix::Plane(150, 120, 100);
    for (int y = y0 - 1; y <= y0 + 1; ++y)
        for (int x = x0 - 1; x <= x0 + 1; ++x) p(x, y) = 1000;
    return p;
}

class StarSelectionTest : public SeriesTest {
protected:
    void open(const VBArray<float>& p, float exposure = 60) {
        slot = image(p, exposure);
        mdiMultipleImagePhotometry& w = tool();
        w.txtStarD->setText("3.0");
        w.txtInner->setText("6.0");
        w.txtOuter->setText("10.0");
    }
    void clickStar(int i, float ox = 0, float oy = 0) { click(kSixStars[i][0] + ox, kSixStars[i][1] + oy); }
    int marks(int32_t tool = ttMultipleImagePhotometry) {
        int n = 0;
        for (const GlyphEntry& g : doc(slot).Glyphs()) n += g.InUse && g.Tool == tool;
        return n;
    }
    // The text marks of tool 10, in the order of the mark table.
    std::vector<GlyphEntry> labels() {
        std::vector<GlyphEntry> out;
        for (const GlyphEntry& g : doc(slot).Glyphs())
            if (g.InUse && g.Tool == ttMultipleImagePhotometry && !g.Text.isEmpty()) out.push_back(g);
        return out;
    }
    int16_t slot = 0;
};

TEST_F(StarSelectionTest, HitTestAgainstVIsStrictInXYAndDistance) {
    // V listed at an offset from a plateau that centres exactly onto (60, 60);
    // the aperture is 5.
    struct Case {
        float dx, dy;
        bool hit;
    } cases[] = {
        {-4.9f, 0, true},  {-5, 0, false},      {0, 4.9f, true}, {0, 5, false},
        {-3, -4, false},   {-2.9f, -4, true},   {-4, -4, false},
    };
    open(Plateau(60, 60));
    mdiMultipleImagePhotometry& w = tool();
    w.txtStarD->setText("5.0");
    for (const Case& c : cases) {
        ScriptedUi ui;
        run().StarCount = 1;
        StarCandidate& v = run().StarData(1, 1);
        v = StarCandidate{};
        v.X = 60 + c.dx;
        v.Y = 60 + c.dy;
        v.Okay = true;
        SeriesPhot::DrawStarMarks(run(), doc(slot), 1);
        w.lblVariableYes->setText("Yes");
        click(61, 60);  // beside the plateau: the centred position counts
        EXPECT_TRUE(ui.messages().empty()) << c.dx << " " << c.dy;
        if (c.hit) {
            EXPECT_EQ(run().StarCount, 0) << c.dx << " " << c.dy;
            EXPECT_EQ(marks(), 0);
            EXPECT_EQ(w.lblVariableYes->text(), "No");
            EXPECT_EQ(w.lblNumberOfCompStars->text(), " 0");
        } else {
            ASSERT_EQ(run().StarCount, 2) << c.dx << " " << c.dy;
            EXPECT_EQ(run().StarData(2, 1).X, 60);
            EXPECT_EQ(run().StarData(2, 1).Y, 60);
            EXPECT_EQ(marks(), 8);
            EXPECT_EQ(w.lblNumberOfCompStars->text(), " 1");
        }
    }
}

TEST_F(StarSelectionTest, AClickBesideAStarRemovesTheHighestListedStarItCentresOnto) {
    ScriptedUi ui;
    open(SixStarField());
    mdiMultipleImagePhotometry& w = tool();
    for (int i = 0; i < 3; ++i) clickStar(i, i == 0 ? 0 : 1.5f, i == 2 ? -1.5f : 0);
    ASSERT_EQ(run().StarCount, 3);
    EXPECT_NEAR(run().StarData(3, 1).X, kSixStars[2][0], 0.1);
    EXPECT_NEAR(run().StarData(3, 1).Y, kSixStars[2][1], 0.1);
    // C2 removed by a click 2 pixels beside its star.
    clickStar(2, 2, 0);
    EXPECT_EQ(run().StarCount, 2);
    EXPECT_EQ(w.lblNumberOfCompStars->text(), " 1");
    EXPECT_EQ(marks(), 8);

    // C1 and C2 both listed within reach of star 4: C2 goes, C1 stays.
    StarCandidate c = run().StarData(2, 1);
    c.X = kSixStars[4][0] - 1;
    c.Y = kSixStars[4][1];
    run().StarData(3, 1) = c;
    c.X = kSixStars[4][0] + 1;
    run().StarData(2, 1) = c;
    run().StarCount = 3;
    clickStar(4);
    ASSERT_EQ(run().StarCount, 2);
    EXPECT_EQ(run().StarData(2, 1).X, kSixStars[4][0] + 1);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(StarSelectionTest, RemovingC2RelabelsTheRestAndRecomputesTheEnsemble) {
    ScriptedUi ui;
    open(SixStarField());
    for (int i = 0; i < 5; ++i) clickStar(i);
    ASSERT_EQ(run().StarCount, 5);
    const StarCandidate c1 = run().StarData(2, 1), c3 = run().StarData(4, 1), c4 = run().StarData(5, 1);
    clickStar(2);  // C2
    ASSERT_EQ(run().StarCount, 4);
    EXPECT_EQ(run().StarData(2, 1), c1);
    EXPECT_EQ(run().StarData(3, 1), c3);
    EXPECT_EQ(run().StarData(4, 1), c4);
    EXPECT_EQ(tool().lblNumberOfCompStars->text(), " 3");
    const std::vector<GlyphEntry> l = labels();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[2].Text, "C2");
    EXPECT_EQ(l[2].X1, c3.X + 10);
    EXPECT_EQ(l[3].Text, "C3");
    EXPECT_EQ(l[3].X1, c4.X + 10);
    // The ensemble of image 1: the sums of C1, C3 and C4.
    const StarCandidate& e = run().StarData(0, 1);
    EXPECT_EQ(e.StPix, c1.StPix + c3.StPix + c4.StPix);
    EXPECT_FLOAT_EQ(e.StSum, c1.StSum + c3.StSum + c4.StSum);
    const double net = double(c1.NetADU) + c3.NetADU + c4.NetADU;
    EXPECT_NEAR(e.Mag, 25 - 2.5 * std::log10(net / 60), 1e-4);
    EXPECT_TRUE(e.Okay);
}

TEST_F(StarSelectionTest, ThirtyThreeStarsAreTheLimit) {
    ScriptedUi ui;
    open(SixStarField());
    clickStar(0);
    // 32 comparison stars more, all copies of V's record elsewhere.
    for (int k = 2; k <= 33; ++k) {
        StarCandidate c = run().StarData(1, 1);
        c.X = 5 + float(k);
        c.Y = 110;
        run().StarData(k, 1) = c;
    }
    run().StarCount = 33;
    clickStar(5);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, "Maximum number of comparison stars is 32.");
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisiory.");
    EXPECT_EQ(run().StarCount, 33);
    EXPECT_EQ(marks(), 33 * 4);
    EXPECT_TRUE(tool().cmdExecute->isEnabled());
}

TEST_F(StarSelectionTest, ExecuteAndStopNeedVAndAComparisonStar) {
    ScriptedUi ui;
    open(SixStarField());
    mdiMultipleImagePhotometry& w = tool();
    clickStar(0);
    EXPECT_EQ(w.lblVariableYes->text(), "Yes");
    EXPECT_FALSE(w.cmdExecute->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
    clickStar(1);
    EXPECT_TRUE(w.cmdExecute->isEnabled());
    EXPECT_TRUE(w.cmdStop->isEnabled());
    clickStar(1);
    EXPECT_EQ(run().StarCount, 1);
    EXPECT_EQ(w.lblNumberOfCompStars->text(), " 0");
    EXPECT_FALSE(w.cmdExecute->isEnabled());
    EXPECT_FALSE(w.cmdStop->isEnabled());
}

TEST_F(StarSelectionTest, ClicksDuringARunLeaveTheListAlone) {
    ScriptedUi ui;
    open(SixStarField());
    clickStar(0);
    clickStar(1);
    const StarCandidate v = run().StarData(1, 1);
    run().Running = true;
    clickStar(0);  // on V
    clickStar(2);
    run().Running = false;
    EXPECT_EQ(run().StarCount, 2);
    EXPECT_EQ(run().StarData(1, 1), v);
    EXPECT_EQ(marks(), 8);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(StarSelectionTest, AnErrorAboveOneIsAcceptedForVAndC1Only) {
    ScriptedUi ui;
    open(SixStarField());
    mdiMultipleImagePhotometry& w = tool();
    w.txtReadOutNoise->setText("20000");
    w.chkCurves->setChecked(true);
    clickStar(0);
    clickStar(1);
    ASSERT_EQ(run().StarCount, 2);
    EXPECT_GT(run().StarData(1, 1).Sig, 1);
    EXPECT_GT(run().StarData(2, 1).Sig, 1);
    mdiStarProfile::unload();
    clickStar(2);
    EXPECT_EQ(run().StarCount, 2);
    EXPECT_EQ(messageTexts(ui), QStringList({"Could not perform adequate photometry."}));
    EXPECT_EQ(ui.messages()[0].title, "Korvane advisiory.");
    // The analysis window showed the rejected star too.
    EXPECT_TRUE(mdiStarProfile::loaded());
    // Nor can a rejected click remove a star.
    clickStar(1);
    EXPECT_EQ(run().StarCount, 2);
}

TEST_F(StarSelectionTest, ANewApertureTakesEffectAtTheNextClick) {
    ScriptedUi ui;
    VBArray<float> p = SixStarField();
    photfix::AddStar(p, 6, 60, 3000, 1.5, 1.5);  // near the left edge
    open(p);
    mdiMultipleImagePhotometry& w = tool();
    clickStar(0);
    clickStar(1);
    // A listed C2 4 pixels from star 3.
    StarCandidate c = run().StarData(2, 1);
    c.X = kSixStars[2][0] + 4;
    c.Y = kSixStars[2][1];
    run().StarData(3, 1) = c;
    run().StarCount = 3;
    // With an aperture of 3 the centring fits beside the edge, the annulus does not.
    click(6, 60);
    EXPECT_EQ(messageTexts(ui), QStringList({"Could not perform adequate photometry."}));
    w.txtStarD->setText("5.0");
    click(6, 60);
    EXPECT_EQ(messageTexts(ui).last(), "Could not determine good centroid.");
    // Star 3 now lies within reach of C2, which goes; every aperture circle follows.
    clickStar(2);
    EXPECT_EQ(run().StarCount, 2);
    int apertures = 0;
    for (const GlyphEntry& g : doc(slot).Glyphs())
        if (g.InUse && g.Tool == ttMultipleImagePhotometry && g.Text.isEmpty() && (g.Color == 16777215 || g.Color == 65280)) {
            EXPECT_EQ(g.Radius, 5);
            ++apertures;
        }
    EXPECT_EQ(apertures, 2);
}

TEST_F(StarSelectionTest, AFailedCentroidStillBringsButtonsAndEnsembleUpToDate) {
    ScriptedUi ui;
    open(SixStarField());
    mdiMultipleImagePhotometry& w = tool();
    clickStar(0);
    clickStar(1);
    w.cmdExecute->setEnabled(false);
    run().StarData(0, 1) = StarCandidate{};
    click(1, 1);  // the search box leaves the image
    EXPECT_EQ(messageTexts(ui), QStringList({"Could not determine good centroid."}));
    EXPECT_EQ(run().StarCount, 2);
    EXPECT_TRUE(w.cmdExecute->isEnabled());
    EXPECT_EQ(run().StarData(0, 1).StSum, run().StarData(2, 1).StSum);
}

TEST_F(StarSelectionTest, KernelFaultsRejectTheStarAndEmptyTheEnsembleError) {
    ScriptedUi ui;
    open(SixStarField(), 0);
    mdiMultipleImagePhotometry& w = tool();
    w.txtIntegrationTime->setText("0");
    clickStar(0);
    clickStar(1);
    ASSERT_EQ(run().StarCount, 2);
    // Without an integration time: no magnitude, for the stars and the ensemble.
    EXPECT_EQ(run().StarData(2, 1).Mag, -999);
    EXPECT_EQ(run().StarData(0, 1).Mag, -999);
    EXPECT_TRUE(run().StarData(0, 1).Okay);
    // A gain of 0 leaves no electrons: the noise model cannot be evaluated.
    w.txtGain->setText("0");
    clickStar(2);
    EXPECT_EQ(messageTexts(ui), QStringList({"Could not perform adequate photometry."}));
    EXPECT_EQ(run().StarCount, 2);
    const StarCandidate& e = run().StarData(0, 1);
    EXPECT_FALSE(e.Okay);
    EXPECT_EQ(e.Sig, 0);
    EXPECT_EQ(e.Electrons, 0);
    EXPECT_EQ(e.Noise, 0);
    EXPECT_EQ(e.StSum, run().StarData(2, 1).StSum);
}

TEST_F(StarSelectionTest, MarksOfVAndC1) {
    ScriptedUi ui;
    open(SixStarField());
    clickStar(0);
    clickStar(1);
    const StarCandidate& v = run().StarData(1, 1);
    const StarCandidate& c1 = run().StarData(2, 1);
    struct Mark {
        int32_t kind;
        float x, y, radius;
        int32_t colour;
        QString text;
    };
    std::vector<Mark> got;
    for (const GlyphEntry& g : doc(slot).Glyphs())
        if (g.InUse && g.Tool == ttMultipleImagePhotometry) got.push_back({g.Kind, g.X1, g.Y1, g.Radius, g.Color, g.Text});
    const Mark want[] = {
        {gkCircle, v.X, v.Y, 3, 16777215, ""},       {gkCircle, v.X, v.Y, 6, 65535, ""},
        {gkCircle, v.X, v.Y, 10, 65535, ""},         {gkText, v.X + 10, v.Y, 10, 65535, "V"},
        {gkCircle, c1.X, c1.Y, 3, 65280, ""},        {gkCircle, c1.X, c1.Y, 6, 16776960, ""},
        {gkCircle, c1.X, c1.Y, 10, 16776960, ""},    {gkText, c1.X + 10, c1.Y, 10, 65280, "C1"},
    };
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].x, want[i].x) << i;
        EXPECT_EQ(got[i].y, want[i].y) << i;
        EXPECT_EQ(got[i].radius, want[i].radius) << i;
        EXPECT_EQ(got[i].colour, want[i].colour) << i;
        EXPECT_EQ(got[i].text, want[i].text) << i;
    }
    EXPECT_NEAR(v.X, kSixStars[0][0], 0.1);
    EXPECT_NEAR(v.Y, kSixStars[0][1], 0.1);
}

}  // namespace
