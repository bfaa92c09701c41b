// The star colour tool through its controls, with the scripted Ui: the two
// edits on a star of uniform hue and saturation, the patch cut at the image's
// edge, one level of Undo bound to the edited image, the held display, the
// box limits and the left button alone editing.
#include <QApplication>
#include <QKeyEvent>
#include <cmath>

#include "colour/mdistarcolortool.h"
#include "colour/starcolor.h"
#include "colourfixture.h"
#include "document/panelwidgets.h"
#include "shell/dispatch.h"
#include "base/numberformat.h"

namespace {

// The width of every generated star. The measured sigma must come within 0.1 of it, and the edit
// radius D used below is 4 times the measured sigma.
constexpr double kSigma = 1.6;

// TearDown unloads the star colour tool so each test opens it anew through the menu command.
class StarColorToolTest : public ColourToolTest {
protected:
    void TearDown() override {
        mdiStarColorTool::unload();
        ColourToolTest::TearDown();
    }
    // A colour image of uniform hue and saturation whose luminance is a sky of
    // 20 with Gaussian stars (sigma 1.6, peak 1000) at the given centres.
    int16_t starImage(int32_t number, int w, int h, std::vector<std::pair<double, double>> stars, float hueValue,
                      float satValue) {
        // The three planes of 1 from colour() are each overwritten below, so only the document's
        // size and colour type come from this call.
        const int16_t s = colour(
            number, w, h, [](int, int) { return 1.0f; }, [](int, int) { return 1.0f; },
            [](int, int) { return 1.0f; });
        doc(s).CopyToFPDImage(planeOf(w, h, [&](int x, int y) {
            // Sky 20 plus 1000 * exp(-r^2 / (2 * 1.6^2)) for each star. One pixel from a centre
            // this gives 20 + 1000 * exp(-1/5.12), about 842.6.
            double v = 20;
            for (const auto& [xc, yc] : stars)
                v += 1000 * std::exp(-((x - xc) * (x - xc) + (y - yc) * (y - yc)) / (2 * kSigma * kSigma));
            return float(v);
        }));
        doc(s).CopyToSatImage(planeOf(w, h, [=](int, int) { return satValue; }));
        doc(s).CopyToHueImage(planeOf(w, h, [=](int, int) { return hueValue; }));
        return s;
    }
    // Registers the built commands and runs the menu entry, as the user would, then returns the
    // tool's singleton.
    static mdiStarColorTool& open() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run(QStringLiteral("mnuStarColorTool")));
        return mdiStarColorTool::get();
    }
    // The centroid and sigma the star measurement kernel finds for a click.
    struct Star {
        float Xc, Yc, sigma;
    };
    // Xc and Yc start at the click and are updated in place by Photometry_Centroid with seek 6.
    // Sigma is then measured at that centroid with 6, 6 and 9 (1.5 times seek). Both calls must
    // succeed.
    Star measured(int16_t s, float x, float y, float seek = 6) {
        Star st{x, y, 0};
        EXPECT_TRUE(doc(s).Photometry_Centroid(seek, st.Xc, st.Yc));
        EXPECT_TRUE(doc(s).Photometry_Sigma(st.Xc, st.Yc, seek, seek, 1.5f * seek, st.sigma));
        return st;
    }
    // One "title|text" string per message, in the order shown. An empty list means no message
    // appeared.
    QStringList messageTexts() const {
        QStringList out;
        for (const auto& c : ui.messages()) out << c.title + "|" + c.text;
        return out;
    }
};

}  // namespace

// With no edit option ticked, a left release on a star lowers saturation linearly from 0 at the
// centroid to its old value at D. Luminance and hue are left untouched.
TEST_F(StarColorToolTest, ReduceDrainsSaturationLinearlyToTheCentroid) {
    const int16_t s = starImage(1, 60, 50, {{30.3, 25.6}}, 200, 0.8f);
    const VBArray<float> lum0 = plane(s);
    mdiStarColorTool& w = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttStarColorTool);
    EXPECT_EQ(doc(s).CurrentGlyph, cgApertureCircle);
    const Star st = measured(s, 31, 25);
    EXPECT_NEAR(st.sigma, kSigma, 0.1);
    release(31, 25);
    EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(";").toStdString();
    // A successful edit makes Undo available.
    EXPECT_TRUE(w.cmdUndo->isEnabled());

    const float D = 4.0f * st.sigma;
    const VBArray<float> sat1 = sat(s), hue1 = hue(s), lum1 = plane(s);
    EXPECT_EQ(lum1.vec(), lum0.vec());
    for (float h : hue1.vec()) EXPECT_EQ(h, 200.0f);
    int inDisc = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x) {
            const double r = std::hypot(x - double(st.Xc), y - double(st.Yc));
            const double expected = r < D ? 0.8 * r / D : 0.8;
            inDisc += r < D;
            EXPECT_NEAR(sat1(x, y), expected, 1e-5) << x << "," << y;
        }
    // With sigma near 1.6, D is about 6.4 and pi D^2 is about 129 pixels. More than 100 inside
    // confirms the whole disc was edited and not clipped.
    EXPECT_GT(inDisc, 100);  // about pi D^2
    // About 0 at the centroid's pixel, half at D/2, the old value from D on.
    EXPECT_LT(sat1(30, 26), 0.8f * 0.6f / D);
    // lround(6.4 / 2) is 3, so row 23 is checked. The tolerance is one pixel's step of the ramp,
    // 0.8 / D.
    EXPECT_NEAR(sat1(30, 26 - int(std::lround(D / 2))), 0.4, 0.8 * 1.0 / D);
    // 26 - ceil(D + 1) is 18 for D near 6.4, beyond the disc, so the value stays exactly 0.8.
    EXPECT_EQ(sat1(30, 26 - int(std::ceil(D + 1))), 0.8f);
    // The label shows the measured centroid with one decimal, inside "( x, y )".
    EXPECT_EQ(w.lblStarCoordinates->text(),
              "( " + NumberFormat::Format(st.Xc, QStringLiteral("####0.0")) + ", " +
                  NumberFormat::Format(st.Yc, QStringLiteral("####0.0")) + " )");
}

// Option 1 blends the disc's hue. For a uniform hue the result lands within 0.01 everywhere. The
// saturation follows the same linear ramp as the reduce edit.
TEST_F(StarColorToolTest, BlendKeepsAUniformHue) {
    struct Case {
        float hue, expected;
    };
    // A uniform hue is its own mean, through the constants 0.0174532 and 57.2958.
    for (const Case& c : {Case{350, 349.998f}, Case{200, 199.999f}, Case{45, 44.9998f}}) {
        const int16_t s = starImage(1, 60, 50, {{30.3, 25.6}}, c.hue, 0.6f);
        mdiStarColorTool& w = open();
        w.opbFixStar[1]->setChecked(true);
        const Star st = measured(s, 30, 26);
        release(30, 26);
        const VBArray<float> hue1 = hue(s), sat1 = sat(s);
        const float D = 4.0f * st.sigma;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 60; ++x) {
                const double r = std::hypot(x - double(st.Xc), y - double(st.Yc));
                EXPECT_NEAR(hue1(x, y), c.hue, 0.01) << x << "," << y;
                EXPECT_NEAR(sat1(x, y), r < D ? 0.6 * r / D : 0.6, 1e-5) << x << "," << y;
            }
        // At the centroid's pixel the exact value comes within 0.0005 of the expected value, e.g.
        // 349.998 for 350.
        EXPECT_NEAR(hue1(30, 26), c.expected, 0.0005);
        // The tool is unloaded and the image closed, so the next case can use number 1 again and
        // open the tool afresh.
        mdiStarColorTool::unload();
        DocManagement::CloseDoc(s);
    }
}

// CommonHue returns the angle of (U, V) in degrees within 0 to 360. A negative V gives 270 and
// (0.5, -0.5) gives 315. With U and V both 0 it returns 0.
TEST_F(StarColorToolTest, CommonHueOfTheMeanChrominance) {
    struct Case {
        float U, V, hue;
    };
    const Case cases[] = {
        {0, 0.5f, 90}, {0, -0.5f, 270}, {0, 0, 0}, {0.5f, 0, 0}, {-0.5f, 0, 180}, {0.5f, 0.5f, 45.0000f},
        {-0.5f, -0.5f, 225.0000f}, {0.5f, -0.5f, 315.0000f},
    };
    for (const Case& c : cases) EXPECT_NEAR(StarColor::CommonHue(c.U, c.V), c.hue, 1e-3) << c.U << "," << c.V;
}

TEST_F(StarColorToolTest, BlendMixesTheHuesOfTheDisc) {
    // Left half hue 60, right half hue 120 at equal saturation: the mean is 90.
    const int16_t s = starImage(1, 60, 50, {{30, 25}}, 0, 0.5f);
    // The middle column x = 30 already holds 90, the mean of 60 and 120.
    doc(s).CopyToHueImage(planeOf(60, 50, [](int x, int) { return x < 30 ? 60.0f : x > 30 ? 120.0f : 90.0f; }));
    mdiStarColorTool& w = open();
    w.opbFixStar[1]->setChecked(true);
    release(30, 25);
    EXPECT_NEAR(hue(s)(29, 25), 90, 0.01);
    EXPECT_NEAR(hue(s)(33, 27), 90, 0.01);
    EXPECT_EQ(hue(s)(2, 25), 60.0f);  // outside the disc
    EXPECT_EQ(hue(s)(58, 25), 120.0f);
}

// Extent 12 makes the patch reach past every edge from a star at x 12. Its bounds are cut to the
// whole image, 0..59 by 0..49, and the disc still edits column 0.
TEST_F(StarColorToolTest, APatchAtTheEdgeStaysInsideTheImage) {
    const int16_t s = starImage(1, 60, 50, {{12, 25}}, 100, 0.8f);
    mdiStarColorTool& w = open();
    w.txtExtent->setText("12");
    release(12, 25);
    ASSERT_TRUE(messageTexts().isEmpty()) << messageTexts().join(";").toStdString();
    EXPECT_EQ(w.PatchX1, 0);
    EXPECT_EQ(w.PatchY1, 0);
    EXPECT_EQ(w.PatchX2, 59);
    EXPECT_EQ(w.PatchY2, 49);
    EXPECT_LT(sat(s)(0, 25), 0.8f);  // the disc reaches the edge column
    EXPECT_EQ(sat(s)(59, 0), 0.8f);
    // The bounds on their own: cut at 0 and at Xmax, Ymax.
    const StarColor::Patch p = StarColor::PatchAround(3.4f, 47.6f, 6, 4, 59, 49);
    EXPECT_EQ(p.StarCenterX, 3);
    EXPECT_EQ(p.StarCenterY, 48);
    EXPECT_EQ(p.X1, 0);
    EXPECT_EQ(p.X2, 27);
    EXPECT_EQ(p.Y1, 24);
    EXPECT_EQ(p.Y2, 49);
}

// Only one level is kept. Undo after two edits gives back the image as it was after the first
// edit, and then Undo is disabled.
TEST_F(StarColorToolTest, UndoPutsBackOnlyTheLastEdit) {
    const int16_t s = starImage(1, 80, 40, {{20, 20}, {60, 20}}, 30, 0.7f);
    const VBArray<float> sat0 = sat(s);
    mdiStarColorTool& w = open();
    release(20, 20);
    const VBArray<float> afterFirst = sat(s);
    release(60, 20);
    EXPECT_NE(sat(s).vec(), afterFirst.vec());
    w.cmdUndo->click();
    EXPECT_EQ(sat(s).vec(), afterFirst.vec());
    EXPECT_NE(sat(s).vec(), sat0.vec());
    EXPECT_FALSE(w.cmdUndo->isEnabled());
    EXPECT_TRUE(messageTexts().isEmpty());

    // A click without a star disables Undo and keeps the image.
    release(40, 5);
    EXPECT_EQ(messageTexts(), QStringList{"Korvane Advisory|Star Color Tool error/No star found."});
    EXPECT_FALSE(w.cmdUndo->isEnabled());
    EXPECT_EQ(sat(s).vec(), afterFirst.vec());
}

// Undo writes to the image that was edited, not the current one: image b, made current afterwards,
// keeps its saturation and hue.
TEST_F(StarColorToolTest, UndoIsBoundToTheEditedImage) {
    const int16_t a = starImage(1, 60, 50, {{30, 25}}, 30, 0.7f);
    const VBArray<float> sat0 = sat(a);
    mdiStarColorTool& w = open();
    release(30, 25);
    ASSERT_NE(sat(a).vec(), sat0.vec());
    const int16_t b = starImage(2, 60, 50, {{30, 25}}, 90, 0.5f);  // now current
    const VBArray<float> satB = sat(b), hueB = hue(b);
    w.cmdUndo->click();
    EXPECT_EQ(sat(a).vec(), sat0.vec());
    EXPECT_EQ(sat(b).vec(), satB.vec());
    EXPECT_EQ(hue(b).vec(), hueB.vec());
    EXPECT_FALSE(w.cmdUndo->isEnabled());

    // The edited image closed: Undo says so and writes nowhere.
    DocManagement::CurrentDoc = a;
    release(30, 25);
    ASSERT_TRUE(w.cmdUndo->isEnabled());
    DocManagement::CloseDoc(a);
    DocManagement::CurrentDoc = b;
    w.cmdUndo->click();
    // With the edited image closed, Undo shows a message with an empty title and writes to no
    // image.
    EXPECT_EQ(messageTexts(), QStringList{"|Image [1] has been closed."});
    EXPECT_EQ(sat(b).vec(), satB.vec());
    EXPECT_FALSE(w.cmdUndo->isEnabled());
}

// Undo is enabled as soon as the tool opens. With nothing stored yet, clicking it gives the
// PutPatch error advisory.
TEST_F(StarColorToolTest, UndoBeforeAnyEditHasNothingToPutBack) {
    starImage(1, 60, 50, {{30, 25}}, 30, 0.7f);
    mdiStarColorTool& w = open();
    EXPECT_TRUE(w.cmdUndo->isEnabled());
    w.cmdUndo->click();
    EXPECT_EQ(messageTexts(), QStringList{"Korvane Advisory|Star Color Tool/PutPatch error"});
}

TEST_F(StarColorToolTest, HeldDisplayKeepsThePatchToolCircles) {
    const int16_t s = starImage(1, 80, 40, {{20, 20}, {60, 20}}, 30, 0.7f);
    mdiStarColorTool& w = open();
    release(20, 20);
    // A redisplay after an edit clears the patch-tool circles unless Hold is ticked.
    EXPECT_TRUE(marksOf(s, ToolManagement::ttPatchTool).empty());  // cleared by the redisplay
    w.chkHoldDisplay->setChecked(true);
    // With Hold ticked, each release leaves a circle at its star under the patch-tool type. The
    // checks cover radius 6 and colour 65535. No circle is stored under the star colour tool's own
    // type, and Done clears them all.
    release(20, 20);
    release(60, 20);
    const auto marks = marksOf(s, ToolManagement::ttPatchTool);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].X1, 20.0f);
    EXPECT_EQ(marks[1].X1, 60.0f);
    EXPECT_EQ(marks[1].Radius, 6.0f);
    EXPECT_EQ(marks[1].Color, 65535);
    EXPECT_TRUE(marksOf(s, ToolManagement::ttStarColorTool).empty());
    w.cmdDone->click();
    EXPECT_TRUE(marksOf(s, ToolManagement::ttPatchTool).empty());
}

TEST_F(StarColorToolTest, OnlyALeftReleaseEdits) {
    const int16_t s = starImage(1, 60, 50, {{30, 25}}, 30, 0.7f);
    const VBArray<float> sat0 = sat(s);
    open();
    // The third argument is the button. Button 4 neither edits nor gives a message, while button 1
    // edits.
    release(30, 25, 4);
    EXPECT_EQ(sat(s).vec(), sat0.vec());
    EXPECT_TRUE(messageTexts().isEmpty());
    release(30, 25, 1);
    EXPECT_NE(sat(s).vec(), sat0.vec());
}

// Extent is held between 0.4 and 12 and the sky radius between 2 and 32. Enter clamps the text and
// writes it with one decimal. The arrows move by whole numbers: up from 2.9 lands on 3.0, not 3.9.
// Down from 0.5 stops at the lower limit 0.4.
TEST_F(StarColorToolTest, BoxesAndArrowsKeepTheirLimits) {
    mdiStarColorTool& w = open();
    struct Case {
        QLineEdit* box;
        const char* before;
        int action;  // 0 Enter, 1 down arrow, 2 up arrow
        const char* after;
    };
    const Case cases[] = {
        {w.txtExtent, "20", 0, "12.0"},   {w.txtExtent, "0.1", 0, "0.4"},    {w.txtExtent, "0.5", 1, "0.4"},
        {w.txtExtent, "2.9", 2, "3.0"},   {w.txtExtent, "3.0", 2, "4.0"},    {w.txtExtent, "3.0", 1, "2.0"},
        {w.txtExtent, "12", 2, "12.0"},   {w.txtSkyRadius, "1", 0, "2.0"},   {w.txtSkyRadius, "40", 0, "32.0"},
        {w.txtSkyRadius, "2", 1, "2.0"},  {w.txtSkyRadius, "32", 2, "32.0"}, {w.txtSkyRadius, "6.0", 2, "7.0"},
    };
    for (const Case& c : cases) {
        c.box->setText(c.before);
        UpDown* arrows = c.box == w.txtExtent ? w.updExtent : w.updSkyRadius;
        if (c.action == 0) {
            c.box->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(c.box, &enter);
        } else if (c.action == 1) {
            arrows->DownClick();
        } else {
            arrows->UpClick();
        }
        EXPECT_EQ(c.box->text(), c.after) << c.before << " " << c.action;
    }
}

TEST_F(StarColorToolTest, CoordinatesOfTheCentroid) {
    const int16_t s = starImage(1, 140, 90, {{101.26, 57.04}}, 30, 0.7f);
    mdiStarColorTool& w = open();
    release(101, 57);
    (void)s;
    // The star is at (101.26, 57.04), so one decimal gives 101.3 and 57.0.
    EXPECT_EQ(w.lblStarCoordinates->text(), "( 101.3, 57.0 )");
}

// Opening set the aperture-circle glyph. Close unloads the tool, clears the active tool and sets
// the glyph back to 0.
TEST_F(StarColorToolTest, CloseLeavesTheMouseModeAndTheRegistry) {
    const int16_t s = starImage(1, 60, 50, {{30, 25}}, 30, 0.7f);
    mdiStarColorTool& w = open();
    w.cmdClose->click();
    EXPECT_FALSE(ToolManagement::StarColorToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(doc(s).CurrentGlyph, 0);
}
