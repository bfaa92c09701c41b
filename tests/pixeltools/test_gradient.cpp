// The gradient tool: its four models without a window (neutral inputs, the
// hand-computed gains at the edges, the faults that change nothing), the
// preview's size and readout, the boxes' validation, Preview, Apply and
// Current Image in the window.
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "error/korerror.h"
#include "pixeltools/gradientmodels.h"
#include "pixeltools/mdigradient.h"
#include "repairfixture.h"
#include "shell/dispatch.h"
#include "base/numberformat.h"
#include "base/reporterror.h"

using namespace PixelTools;

namespace {

// A plane in which every pixel holds v.
VBArray<float> constant(int w, int h, float v) { return planeOf(w, h, [v](int, int) { return v; }); }

// What the model added to each pixel of a plane of zeros.
template <typename Model>
VBArray<float> gainOf(int w, int h, Model model) {
    // Starting from zeros makes the returned plane equal to exactly what the model added.
    VBArray<float> a = constant(w, h, 0);
    model(a);
    return a;
}

// A tolerance of 0 demands an exact match, pixel for pixel.
struct NeutralCase {
    const char* name;
    int model;  // 0 plane, 1 hot spot, 2 rubber sheet, 3 polynomial
    GradientParameters p;
    float tolerance;
};

// Dispatches by model number: 0 plane, 1 hot spot, 2 rubber sheet, anything else polynomial. The
// plane model takes no MaxPV.
void run(int model, VBArray<float>& a, const GradientParameters& p, float MaxPV = 0) {
    switch (model) {
        case 0: CorrectPlaneGradient(a, p); break;
        case 1: CorrectHotSpot(a, MaxPV, p); break;
        case 2: CorrectRubberSheet(a, MaxPV, p); break;
        default: CorrectRadialPolynomial(a, MaxPV, p);
    }
}

}  // namespace

// Each model gets inputs that should cancel out: hot-spot amplitude 0, twelve equal rubber values,
// and zero polynomial coefficients with a shifted origin.
TEST(GradientModels, NeutralInputsLeaveThePlaneAsItWas) {
    GradientParameters hot;
    hot.HotSpot = 0;
    GradientParameters rubber;
    rubber.Rubber.fill(-250);
    GradientParameters poly;  // every coefficient 0, the origin moved
    poly.X0 = 0.75f;
    poly.Y0 = -3;
    // Equal edge values blend to 12 V everywhere up to the float sums.
    const NeutralCase cases[] = {{"plane", 0, {}, 0}, {"hot spot", 1, hot, 0}, {"rubber", 2, rubber, 2e-3f},
                                 {"polynomial", 3, poly, 0}};
    // A ramp makes every pixel distinct, so any change, even a swap between pixels, shows.
    const VBArray<float> before = rampPlane(37, 23);
    for (const NeutralCase& c : cases) {
        SCOPED_TRACE(c.name);
        VBArray<float> a = before;
        run(c.model, a, c.p);
        for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a.vec()[i], before.vec()[i], c.tolerance) << i;
    }
}

// Plane index 1 raises the right edge. The gain runs from −5 at x = 0 by 10/101 per column up to
// 4.90 at x = 100, constant down each column.
TEST(GradientModels, PlaneRaisesItsOwnEdgeAndLowersTheOpposite) {
    GradientParameters right;
    right.Plane = {0, 10, 0, 0};
    const VBArray<float> g = gainOf(101, 3, [&](VBArray<float>& a) { CorrectPlaneGradient(a, right); });
    for (int y = 0; y < 3; ++y) {
        EXPECT_FLOAT_EQ(g(0, y), -5);
        EXPECT_NEAR(g(100, y), 100.0 * 10 / 101 - 5, 1e-5);  // 4.90099
    }
    GradientParameters top;
    // Index 0 raises row 0: 10·10/11 − 5 = 4.09 at y = 0, falling to −5 at y = 10.
    top.Plane = {10, 0, 0, 0};
    const VBArray<float> t = gainOf(4, 11, [&](VBArray<float>& a) { CorrectPlaneGradient(a, top); });
    EXPECT_NEAR(t(2, 0), 10.0 * 10 / 11 - 5, 1e-5);  // 4.0909
    EXPECT_FLOAT_EQ(t(2, 10), -5);
}

TEST(GradientModels, HotSpotWithTheResetInputsHasZeroMeanAndPeaksAtTheCentre) {
    const GradientParameters p;  // 50 %, 50 %, 33 %, amplitude 100
    const VBArray<float> g = gainOf(200, 100, [&](VBArray<float>& a) { CorrectHotSpot(a, 0, p); });
    double sum = 0;
    int bx = 0, by = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            sum += g(x, y);
            if (g(x, y) > g(bx, by)) bx = x, by = y;
        }
    // Across 20000 pixels the gains sum to 0 within 0.1, so the spot adds no overall brightness.
    EXPECT_NEAR(sum, 0, 1e-3 * 100);
    // With the centre at (99.5, 49.5), any of the four pixels around it may hold the maximum.
    EXPECT_TRUE((bx == 99 || bx == 100) && (by == 49 || by == 50)) << bx << "," << by;
    // Centre (99.5, 49.5), sigma 199 x 0.33 = 65.67: the drop from the pixel
    // nearest the centre to (0, 49), by hand.
    const double s2 = 65.67 * 65.67;
    // Any constant offset cancels in a difference of two gains, so this hand value needs only the
    // two Gaussian terms.
    const double drop = 100 * (std::exp(-0.5 * 0.5 / s2) - std::exp(-0.5 * (99.5 * 99.5 + 0.25) / s2));
    EXPECT_NEAR(g(99, 49) - g(0, 49), drop, 1e-3);
}

// With aspect ratio 2 the gain at k columns from the centre equals the gain at 2k rows, and at an
// equal offset the row direction keeps more gain.
TEST(GradientModels, HotSpotAspectRatioTwoMakesTheSpotTwiceAsTallAsWide) {
    GradientParameters p;
    p.AspectRatio = 2;
    const VBArray<float> g = gainOf(201, 201, [&](VBArray<float>& a) { CorrectHotSpot(a, 0, p); });
    for (int k : {5, 20, 40}) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(g(100 + k, 100), g(100, 100 + 2 * k), 1e-4);
        EXPECT_GT(g(100, 100 + k), g(100 + k, 100));
    }
}

// Only border point 0, the corner (0, 0), gets a rubber value, so that corner carries the largest
// gain, the opposite corner less, and the centre none.
TEST(GradientModels, RubberSheetThirdsAndTheGainOfOneCorner) {
    const BorderThirds b = RubberSheetThirds(300, 200);
    EXPECT_EQ(b.x1, 100);  // 99.6567
    EXPECT_EQ(b.x2, 199);  // 199.3433, not 200
    EXPECT_EQ(b.y1, 66);
    EXPECT_EQ(b.y2, 133);
    GradientParameters p;
    p.Rubber[0] = 1;
    const VBArray<float> g = gainOf(301, 201, [&](VBArray<float>& a) { CorrectRubberSheet(a, 0, p); });
    // Z: point 0's share of 12 at the centre (150, 100), from the twelve distances.
    const double px[] = {0, 100, 199, 300, 300, 300, 300, 199, 100, 0, 0, 0};
    const double py[] = {0, 0, 0, 0, 66, 133, 200, 200, 200, 200, 133, 66};
    double S = 0;
    for (int i = 0; i < 12; ++i) S += std::hypot(px[i] - 150, py[i] - 100);
    const double Z = std::hypot(150.0, 100.0) / S * 12;
    EXPECT_NEAR(g(0, 0), Z, 1e-5);
    float largest = g(0, 0);
    for (float v : g.vec()) largest = std::max(largest, v);
    EXPECT_EQ(largest, g(0, 0));
    EXPECT_LT(g(300, 200), g(0, 0));
    EXPECT_NEAR(g(150, 100), 0, 1e-6);  // the centre stays
}

// The first x coefficient gives a gain running linearly from −1 at x = 0 to 1 at the last column.
// Shifting Y0 by 0.5 shifts both y edges by 0.5, and MaxPV changes neither.
TEST(GradientModels, PolynomialGainsAtTheEdgesWhateverMaxPV) {
    GradientParameters px;
    px.X[0] = 1;
    GradientParameters py;
    py.Y[0] = 1;
    py.Y0 = 0.5f;
    for (float MaxPV : {0.0f, 65535.0f}) {
        SCOPED_TRACE(MaxPV);
        const VBArray<float> gx = gainOf(11, 5, [&](VBArray<float>& a) { CorrectRadialPolynomial(a, MaxPV, px); });
        EXPECT_FLOAT_EQ(gx(0, 2), -1);
        EXPECT_FLOAT_EQ(gx(10, 2), 1);
        EXPECT_FLOAT_EQ(gx(5, 2), 0);
        const VBArray<float> gy = gainOf(3, 9, [&](VBArray<float>& a) { CorrectRadialPolynomial(a, MaxPV, py); });
        EXPECT_FLOAT_EQ(gy(1, 0), -0.5f);
        EXPECT_FLOAT_EQ(gy(1, 8), 1.5f);
    }
}

// Each case must throw, and the plane must still equal the ramp afterwards, which shows that every
// check runs before any pixel is written.
TEST(GradientModels, FaultsRaiseBeforeAnyPixelChanges) {
    GradientParameters huge;
    huge.X[5] = 1e30f;  // u^6 of about 1e36 times 1e30
    huge.X0 = 1e6f;
    struct Case {
        const char* name;
        int model, w, h;
        GradientParameters p;
        int error;
    } cases[] = {{"hot spot, one column", 1, 1, 10, {}, 11},
                 {"polynomial, one row", 3, 10, 1, {}, 11},
                 {"polynomial, one column", 3, 1, 10, {}, 11},
                 {"polynomial beyond the float range", 3, 10, 10, huge, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VBArray<float> before = rampPlane(c.w, c.h);
        VBArray<float> a = before;
        try {
            run(c.model, a, c.p);
            // Reached only if no KorError was thrown.
            ADD_FAILURE() << "no error";
        } catch (const KorError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(a.vec(), before.vec());
    }
}

// 4875 = 325 × 15 and 3255 = 217 × 15; 217 comes from 325 × 2000/3000 = 216.67. Left (4995 −
// 4875)/2 = 60 and Top (4140 − 3255)/2 = 442.5, rounded to 443.
TEST(GradientPreview, SizeAndPlaceInTheFrame) {
    const PreviewGeometry big = PreviewLayout(3000, 2000, 4995, 4140, 15, 15);
    EXPECT_EQ(big.Width, 325);
    EXPECT_EQ(big.Height, 217);
    EXPECT_EQ(big.PictureWidth, 4875);
    EXPECT_EQ(big.PictureHeight, 3255);
    EXPECT_EQ(big.Left, 60);
    EXPECT_EQ(big.Top, 443);
    // A smaller image is enlarged to the same 325 width, and its height keeps the ratio: 325 ×
    // 60/100 = 195.
    const PreviewGeometry small = PreviewLayout(100, 60, 4995, 4140, 15, 15);  // enlarged
    EXPECT_EQ(small.Width, 325);
    EXPECT_EQ(small.Height, 195);
}

TEST(GradientPreview, ValueUnderThePointer) {
    const VBArray<float> a = planeOf(10, 10, [](int x, int y) { return x + 100 * y; });
    // Around (4, 4): rows 202..206 to 602..606; the 7th to 19th sorted are
    // 303..306, 402..406 and 502..505, 5252 / 13.
    EXPECT_FLOAT_EQ(PreviewPixelValue(a, 4, 4), 404.0f);
    EXPECT_FLOAT_EQ(PreviewPixelValue(a, 3.6f, 4.4f), 404.0f);  // nearest pixel
    // The 5 × 5 neighbourhood must fit inside the plane: centres within 2 pixels of an edge return
    // 0, while (2, 7) still fits.
    for (auto [x, y] : {std::pair{1.f, 4.f}, {8.f, 4.f}, {4.f, 1.f}, {4.f, 8.f}, {0.f, 0.f}, {9.f, 9.f}})
        EXPECT_EQ(PreviewPixelValue(a, x, y), 0) << x << "," << y;
    EXPECT_NE(PreviewPixelValue(a, 2, 7), 0);

    // Blank pixels take no place in the order: (4, 4) NaN and (2, 2) infinite
    // leave 23; the middle half, sorted indices 5 .. 15, is 303..306, 402,
    // 403, 405, 406 and 502..504, 4343 / 11. None finite gives NaN.
    VBArray<float> b = a;
    b(4, 4) = NAN;
    b(2, 2) = INFINITY;
    EXPECT_FLOAT_EQ(PreviewPixelValue(b, 4, 4), 4343.0f / 11);
    VBArray<float> blank = planeOf(10, 10, [](int, int) { return NAN; });
    EXPECT_TRUE(std::isnan(PreviewPixelValue(blank, 4, 4)));
}

// ---- The window ----

class GradientWindow : public RepairTest {
protected:
    // Unloading first lets GradientLoaded and the active tool reset before the base fixture clears
    // the documents.
    void TearDown() override {
        mdiGradient::unload();
        RepairTest::TearDown();
    }
    // Edit > "&Gradient Correction...".
    mdiGradient& open() {
        // The command table has to be registered before the menu name can be run. The window is
        // then read back through ifLoaded.
        Dispatch::RegisterBuiltCommands();
        Dispatch::Run("mnuGradientCorrect");
        return *mdiGradient::ifLoaded();
    }
};

TEST_F(GradientWindow, LoadMakesThePreviewAndSetsTheDefaults) {
    source(constant(3000, 2000, 100));
    mdiGradient& w = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttGradient);
    EXPECT_TRUE(ToolManagement::GradientLoaded);
    EXPECT_EQ(w.sstChoice->currentIndex(), 0);
    EXPECT_EQ(w.PreviewBase.ubound(1), 324);
    EXPECT_EQ(w.PreviewBase.ubound(2), 216);
    // 60 and 443 twips divided by 15 give 4 and 29.5, shown as 4 and 30.
    EXPECT_EQ(w.picPreview->geometry(), QRect(4, 30, 325, 217));  // 60, 443 twips
    EXPECT_EQ(w.txtCenterSam->text(), "50%");
    EXPECT_EQ(w.txtRadius->text(), "33%");
    EXPECT_EQ(w.txtHotSpot->text(), "100");
    EXPECT_EQ(w.txty4->text(), "0.000");
    EXPECT_EQ(w.txtRubber(11)->text(), "0");
    EXPECT_EQ(w.cmdApply(1)->text(), "Current Image");
    // The Current Image button lies below the client area, so it is out of view.
    EXPECT_GE(w.cmdApply(1)->y(), w.height());  // below the client area
    mdiGradient::unload();
    EXPECT_FALSE(ToolManagement::GradientLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(GradientWindow, PreviewStartsFromTheUncorrectedCopyAndReadsOut) {
    source(rampPlane(100, 60));
    current().Black = 0;
    current().White = 60000;
    mdiGradient& w = open();
    ASSERT_EQ(w.PreviewBase.ubound(1), 324);  // enlarged to 325 x 195
    ASSERT_EQ(w.PreviewBase.ubound(2), 194);
    w.txtPlane(1)->setText("5000");
    w.cmdPreview_Click();
    const QImage first = w.picPreview->picture();
    const VBArray<float> corrected = w.PreviewImage;
    // The second preview must equal the first. That holds only if each preview corrects the
    // untouched PreviewBase, not the last corrected image.
    w.cmdPreview_Click();
    EXPECT_EQ(w.picPreview->picture(), first);
    EXPECT_EQ(w.PreviewImage.vec(), corrected.vec());
    EXPECT_NE(corrected.vec(), w.PreviewBase.vec());
    // The readout over the preview pixel under the pointer, on even and odd
    // columns and rows, and its clearing on release.
    const auto pointTo = [&](QPointF at) {
        QMouseEvent move = eventAt(w.picPreview, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QCoreApplication::sendEvent(w.picPreview, &move);
    };
    // The readout must match the preview pixel under the pointer and differ from its diagonal
    // neighbours, so pointer and pixel positions correspond one to one on both even and odd
    // coordinates.
    for (const QPoint at : {QPoint(100, 90), QPoint(101, 91)}) {
        pointTo(at);
        const QString shown = w.lblPreviewPV->text();
        EXPECT_EQ(shown, NumberFormat::General(PreviewPixelValue(w.PreviewImage, at.x(), at.y())));
        EXPECT_NE(shown, NumberFormat::General(PreviewPixelValue(w.PreviewImage, at.x() + 1, at.y() + 1)));
        EXPECT_NE(shown, NumberFormat::General(PreviewPixelValue(w.PreviewImage, at.x() - 1, at.y() - 1)));
    }
    EXPECT_NE(w.lblPreviewPV->text(), "0");
    // At x = 1 the neighbourhood leaves the preview, so the readout is 0.
    pointTo(QPointF(1, 90));
    EXPECT_EQ(w.lblPreviewPV->text(), "0");
    // The release arrives in twips (pixels × 15) and clears the readout.
    w.picPreview->handlers.MouseUp(1, 0, 100 * 15, 90 * 15);
    EXPECT_EQ(w.lblPreviewPV->text(), "");
}

TEST_F(GradientWindow, ValidationOfTheBoxes) {
    source(rampPlane(64, 48));
    mdiGradient& w = open();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* shown;
    } cases[] = {{w.txtPlane(0), "abc", "0"},         {w.txtPlane(1), "40000", "32767"},
                 {w.txtPlane(2), "13.5", "14"},       {w.txtRubber(7), "12.5", "12"},
                 {w.txtRubber(3), "-1e6", "-32767"},  {w.txtCenterLin, "250", "250.0%"},
                 {w.txtCenterSam, "-300%", "-100.0%"}, {w.txtRadius, "0.5", "100.0%"},
                 {w.txtRadius, "5000", "1000.0%"},    {w.txtHotSpot, "-40000", "-32767"}};
    // Each row leaves a box with a typed text and expects the validated text: non-numbers give 0,
    // values are clamped, and 13.5 → 14, 12.5 → 12 show rounding half to even.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        leave(c.box, c.typed);
        EXPECT_EQ(c.box->text(), c.shown);
    }
    // Invalid text is corrected in place without any message box.
    EXPECT_TRUE(ui.messages().empty());
}

// Enter in a hot-spot box validates every hot-spot box, moves the spot sketch and previews. Enter
// in a plane box validates only that box.
TEST_F(GradientWindow, EnterValidatesItsGroupMovesTheSketchAndPreviews) {
    source(rampPlane(64, 48));
    mdiGradient& w = open();
    w.sstChoice->setCurrentIndex(1);
    const QRect before = w.shpSpot->geometry();
    w.txtRadius->setText("0.5");
    enter(w.txtCenterSam, "250");
    EXPECT_EQ(w.txtCenterSam->text(), "200.0%");
    EXPECT_EQ(w.txtRadius->text(), "100.0%");  // every hot-spot box validated
    EXPECT_GT(w.shpSpot->geometry().center().x(), before.center().x());
    EXPECT_NE(w.PreviewImage.vec(), w.PreviewBase.vec());  // Preview ran
    // A plane box validates itself only.
    w.sstChoice->setCurrentIndex(0);
    w.txtPlane(1)->setText("13.5");
    w.txtCenterLin->setText("999");
    enter(w.txtPlane(0), "12.5");
    EXPECT_EQ(w.txtPlane(0)->text(), "12");
    EXPECT_EQ(w.txtPlane(1)->text(), "13.5");
    EXPECT_EQ(w.txtCenterLin->text(), "999");
    // A negative amplitude fills the spot black.
    leave(w.txtHotSpot, "-5");
    // A negative amplitude paints the spot sketch black.
    EXPECT_EQ(w.shpSpot->fillColor(), mdiGradient::Black);
}

// Apply(0) makes a new corrected copy, [7], and leaves [3] alone. Apply(1) corrects [3] in place
// and adds no document. Both must equal a direct CorrectPlaneGradient with the same value of 8.
TEST_F(GradientWindow, ApplyMakesACorrectedCopyAndCurrentImageReplacesThePlane) {
    int16_t three = 0;
    for (int n = 1; n <= 6; ++n) {
        const int16_t slot = source(rampPlane(40, 30));
        if (n == 3) three = slot;
    }
    DocManagement::CurrentDoc = three;
    ASSERT_EQ(current().Number, 3);
    const VBArray<float> original = planeOfDoc(three);
    mdiGradient& w = open();
    w.txtPlane(3)->setText("8");
    VBArray<float> expected = original;
    GradientParameters p;
    p.Plane = {0, 0, 0, 8};
    CorrectPlaneGradient(expected, p);

    const int before = openDocuments();
    w.cmdApply(0)->click();
    ASSERT_EQ(openDocuments(), before + 1);
    mdiDoc& made = current();
    EXPECT_NE(DocManagement::CurrentDoc, three);
    EXPECT_EQ(made.Caption(), "[7] Gradient Corrected: [3]");
    EXPECT_EQ(lastHistory(made), "Gradient correction applied");
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
    EXPECT_EQ(planeOfDoc(three).vec(), original.vec());

    DocManagement::CurrentDoc = three;
    w.cmdApply(1)->click();
    EXPECT_EQ(openDocuments(), before + 1);
    EXPECT_EQ(DocManagement::Docs(three).Caption(), "[3] Gradient Corrected: [3]");
    EXPECT_EQ(lastHistory(DocManagement::Docs(three)), "Gradient correction applied");
    EXPECT_EQ(planeOfDoc(three).vec(), expected.vec());
    EXPECT_TRUE(ui.messages().empty());
}

// Both apply buttons report the same error and create or change nothing. A polynomial that
// overflows the float range then fails the preview and leaves the last preview untouched.
TEST_F(GradientWindow, ModelFaultsAreReportedAndChangeNothing) {
    // The hot spot on a one-column image: sigma 0. The preview, enlarged to
    // 13 columns, has a sigma of its own.
    const int16_t slot = source(rampPlane(1, 20));
    mdiGradient& w = open();
    w.sstChoice->setCurrentIndex(1);
    w.cmdApply(0)->click();
    w.cmdApply(1)->click();
    ASSERT_EQ(ui.messages().size(), 2u);
    for (const auto& m : ui.messages()) EXPECT_EQ(m.text, KOR::ErrorReportText(11, 50010));
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_EQ(planeOfDoc(slot).vec(), rampPlane(1, 20).vec());
    EXPECT_FALSE(current().Caption().contains("Gradient"));
    // A polynomial beyond the float range: the preview stays as it was.
    w.cmdPreview_Click();
    const VBArray<float> preview = w.PreviewImage;
    w.sstChoice->setCurrentIndex(3);
    w.txtX6->setText("1E30");
    w.txtX0->setText("1E6");
    w.cmdPreview_Click();
    ASSERT_EQ(ui.messages().size(), 3u);
    EXPECT_EQ(ui.messages().back().text, KOR::ErrorReportText(6, 50010));
    EXPECT_EQ(w.PreviewImage.vec(), preview.vec());
}

// With no image open, the preview base stays empty and every command returns without a message or
// a new document.
TEST_F(GradientWindow, WithNoImageOpenTheCommandsDoNothing) {
    mdiGradient& w = open();
    EXPECT_TRUE(w.PreviewBase.empty());
    w.cmdPreview_Click();
    w.cmdApply(0)->click();
    w.cmdApply(1)->click();
    w.cmdReset_Click();
    EXPECT_EQ(openDocuments(), 0);
    EXPECT_TRUE(ui.messages().empty());
}
