// The Fat Star Fixer window: its defaults and modes, the added star, the
// sigma floor, the edges, the label, and the stops that change nothing.
#include "pixeltools/mdifatstarfixer.h"
#include "repairfixture.h"

namespace {

// Opens the Fat Star Fixer window for each test and unloads it afterwards. Clicks are simulated as
// a press and release at one point.
class FatStarFixerTest : public RepairTest {
protected:
    void SetUp() override {
        RepairTest::SetUp();
        mdiFatStarFixer::Open();
        win = mdiFatStarFixer::ifLoaded();
        ASSERT_NE(win, nullptr);
        // Processing the events lets the window's activation run. That activation is what makes it
        // the active tool, as the first test checks.
        QCoreApplication::processEvents();  // its activation
    }
    void TearDown() override {
        mdiFatStarFixer::unload();
        RepairTest::TearDown();
    }
    // Button 1 is the add-a-star mode; button 0, checked on opening, is fix mode.
    void addMode() { win->opbFixStar[1]->click(); }
    // A release at (x, y) on the current document.
    void releaseAt(float x, float y) {
        // Equal press and release points make a click with no drag.
        press(x, y, x, y);
        release();
    }
    mdiFatStarFixer* win = nullptr;
};

// Fix mode keeps the peak box disabled. Switching to add mode enables it, selects the aperture
// circle glyph and shows the coordinate placeholder.
TEST_F(FatStarFixerTest, OpensInFixModeWithItsDefaults) {
    source(rampPlane(20, 20));
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttFatStarFixer);
    EXPECT_TRUE(win->opbFixStar[0]->isChecked());
    EXPECT_EQ(win->txtNoise->text(), "6.0");
    EXPECT_EQ(win->txtSigma->text(), "1.6");
    EXPECT_EQ(win->txtPeak->text(), "1000.0");
    EXPECT_EQ(win->txtSkyRadius->text(), "10.0");
    EXPECT_FALSE(win->txtPeak->isEnabled());
    addMode();
    EXPECT_TRUE(win->txtPeak->isEnabled());
    EXPECT_EQ(current().CurrentGlyph, cgApertureCircle);
    EXPECT_EQ(win->lblStarCoordinates->text(), "(Xc,Yc), R");
    win->opbFixStar[0]->click();
    EXPECT_FALSE(win->txtPeak->isEnabled());
}

// The label rounds the release to one decimal and appends the sky radius. The added peak lands on
// the rounded pixel (512, 88), giving 100 + 1000.
TEST_F(FatStarFixerTest, AddPutsThePeakOnTheRoundedPixelAndLabelsTheRelease) {
    const int16_t slot = source(planeOf(600, 120, [](int, int) { return 100; }));
    addMode();
    releaseAt(512.34f, 88.02f);
    EXPECT_EQ(win->lblStarCoordinates->text(), "(512.3,88.0),10.0");
    const VBArray<float> after = planeOfDoc(slot);
    EXPECT_EQ(after(512, 88), 1100.0f);
    // The expected value repeats the float arithmetic of a Gaussian with sigma 1.6 at one pixel
    // from the peak, so an exact float comparison holds.
    EXPECT_FLOAT_EQ(after(513, 88), float(100 + 1000 * std::exp(-1.0 / double(float(2 * 1.6f * 1.6f)))));
    // The written patch spans the centre plus or minus the sky radius of 10, that is 502..522, so
    // column 501 keeps the sky.
    EXPECT_EQ(after(501, 88), 100.0f);  // outside the patch 502..522
    EXPECT_TRUE(ui.messages().empty());
}

// The stored Sigma is raised to 0.5 while the box keeps the typed text. One pixel from the peak
// the gain is therefore exp(−1/(2·0.25)) = exp(−2) times 1000.
TEST_F(FatStarFixerTest, SigmaBelowHalfActsAsHalf) {
    const int16_t slot = source(planeOf(50, 50, [](int, int) { return 0; }));
    addMode();
    win->txtSigma->setText("0.2");
    releaseAt(25, 25);
    EXPECT_EQ(win->Sigma, 0.5f);
    EXPECT_EQ(win->txtSigma->text(), "0.2");
    EXPECT_FLOAT_EQ(planeOfDoc(slot)(26, 25), float(1000 * std::exp(-2.0)));
}

// A peak of −300 on a sky of 100 leaves −200 at the centre. Columns left of 0 are cut off, and
// only columns 0..13 and rows 40..60 (centre ± 10) may change.
TEST_F(FatStarFixerTest, AddNearTheLeftEdgeWritesInsideTheImageOnly) {
    const int16_t slot = source(planeOf(50, 100, [](int, int) { return 100; }));
    addMode();
    win->txtPeak->setText("-300");  // a negative peak digs a hole
    win->txtSigma->setText("3");
    releaseAt(3, 50);
    const VBArray<float> after = planeOfDoc(slot);
    EXPECT_EQ(after(3, 50), -200.0f);
    EXPECT_LT(after(0, 50), 100.0f);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            if (x > 13 || y < 40 || y > 60) { EXPECT_EQ(after(x, y), 100.0f) << x << "," << y; }
    // Undo becomes available only after pixels have changed; the next test checks that it stays
    // off when a fix stops.
    EXPECT_TRUE(win->cmdUndo->isEnabled());
}

// Each case clicks a Gaussian star, or a hole when the flux is negative, and expects one advisory
// naming the failing step, an unchanged plane and a disabled undo.
TEST_F(FatStarFixerTest, StopsChangeNothing) {
    const struct {
        const char* what;
        double starX;
        double flux;
        const char* skyRadius;
        const char* message;
    } cases[] = {
        {"star near the left edge", 16, 20000, "10", "FatStarFixer/StarBrightness error"},
        {"star at the left edge", 6, 20000, "10", "FatStarFixer/Centroid error"},
        {"a hole, not a star", 60, -20000, "10", "FatStarFixer/StarBrightness error"},
        {"sky radius below 1", 60, 20000, "0.5", "FatStarFixer/SkyRadius error"},
        {"sky radius of 127.5", 60, 20000, "127.5", "FatStarFixer/SkyRadius error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the document table and clearing the recorded Ui calls keeps each case's
        // document and message list apart from the previous case's.
        DocManagement::ResetForStartup();
        ui.calls.clear();
        const int16_t slot = source(starPlane(120, 120, c.starX, 60, 3, c.flux, 100));
        const VBArray<float> before = planeOfDoc(slot);
        win->txtSkyRadius->setText(c.skyRadius);
        releaseAt(float(c.starX), 60);
        EXPECT_EQ(messageTexts(), QStringList{c.message});
        EXPECT_EQ(ui.messages()[0].title, "Korvane Advisory");
        EXPECT_EQ(planeOfDoc(slot).vec(), before.vec());
        EXPECT_FALSE(win->cmdUndo->isEnabled());
    }
}

}  // namespace
