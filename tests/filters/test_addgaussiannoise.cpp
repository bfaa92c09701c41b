// The Add Gaussian Noise window: sigma box and log slider, noise added in
// place, and its one level of Undo into the document it changed.
#include <cmath>

#include "document/docmanagement.h"
#include "filterfixture.h"
#include "filters/mdiaddgaussiannoise.h"
#include "base/random.h"
#include "base/stringops.h"

namespace {

class AddGaussianNoiseTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        // A fixed seed makes every run draw the same noise sequence, so the counts and comparisons
        // below check one known set of values rather than a fresh random draw each time.
        Random::Seed(12345);
        mdiAddGaussianNoise::Open();
        win = mdiAddGaussianNoise::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiAddGaussianNoise::unload();
        FilterTest::TearDown();
    }
    mdiAddGaussianNoise* win = nullptr;
};

// The shown values fit ten slider steps per decade. 60 is 1.0 here, 70 is 10.0 and 0 is 1e-6 in
// the next test.
TEST_F(AddGaussianNoiseTest, OpensAtOneAndAddsNoiseInPlace) {
    EXPECT_EQ(win->txtSigma->text(), "1.0");
    EXPECT_EQ(win->hsbSigma->value(), 60);
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    const int16_t src = source(planeOf(20, 20, [](int, int) { return 0; }));
    // Apply must leave the same document current. The noise goes into the source plane and no new
    // document is made.
    win->cmdApply_Click();
    EXPECT_EQ(DocManagement::CurrentDoc, src);
    EXPECT_EQ(lastHistory(current()), "Add Gaussian Noise: rms = 1");
    EXPECT_TRUE(win->cmdUndo->isEnabled());
    // The plane is read back through the source slot, which the window wrote into directly.
    const VBArray<float> r = planeOfDoc(src);
    int negative = 0;
    // The plane starts at exactly 0, so only a pixel that received negative noise can be below
    // zero.
    for (float v : r.vec()) negative += v < 0;
    EXPECT_GT(negative, 120);  // nothing clipped: about half of 400
    EXPECT_LT(negative, 280);
}

TEST_F(AddGaussianNoiseTest, SliderAndBox) {
    // Moving the bar rewrites the box from the bar's value, so each setValue is checked through
    // the text.
    win->hsbSigma->setValue(70);
    EXPECT_EQ(win->txtSigma->text(), "10.0");
    win->hsbSigma->setValue(0);
    EXPECT_EQ(win->txtSigma->text(), StringOps::SingleToText(1e-6f));
    // Back at 60 first, so the typed 1e-9 moves the bar to a different value.
    win->hsbSigma->setValue(60);
    // 1e-9 is below the 1e-6 floor. Enter clamps the bar to 0 and rewrites the box with the floor
    // written as the program writes numbers.
    win->txtSigma->setText("1e-9");
    win->txtSigma_Enter();
    EXPECT_EQ(win->hsbSigma->value(), 0);
    EXPECT_EQ(win->txtSigma->text(), StringOps::SingleToText(1e-6f));
    // 1e9 is above the top, which puts the bar at its end of 120.
    win->txtSigma->setText("1e9");
    win->txtSigma_Enter();
    EXPECT_EQ(win->hsbSigma->value(), 120);
}

// Undo keeps one level. After two Applies it returns the plane to its state after the first one,
// and it writes into the document it changed, not the current one.
TEST_F(AddGaussianNoiseTest, UndoRestoresTheFirstAddIntoItsDocument) {
    const int16_t src = source(planeOf(6, 5, [](int x, int y) { return x + 10 * y; }));
    win->cmdApply_Click();
    const VBArray<float> afterFirst = planeOfDoc(src);
    win->cmdApply_Click();
    EXPECT_NE(planeOfDoc(src).vec(), afterFirst.vec());  // the sequence continues
    // Another document becomes current here, so the check below shows Undo finds its target
    // without relying on CurrentDoc.
    source(planeOf(3, 3, [](int, int) { return 7; }));   // another document current
    win->cmdUndo_Click();
    EXPECT_EQ(planeOfDoc(src).vec(), afterFirst.vec());
    EXPECT_FALSE(win->cmdUndo->isEnabled());
    const mdiDoc& d = DocManagement::Docs(src);
    // FITSHistoryBound is the last HISTORY index. Undo appends its own line after the rms line
    // instead of removing it.
    EXPECT_EQ(d.GetFITSHistory(d.FITSHistoryBound()), "Add Gaussian Noise: Undone");
    EXPECT_EQ(d.GetFITSHistory(d.FITSHistoryBound() - 1), "Add Gaussian Noise: rms = 1");
}

TEST_F(AddGaussianNoiseTest, UndoAfterTheDocumentClosedShowsTheHandleMessage) {
    const int16_t src = source(planeOf(4, 4, [](int, int) { return 1; }));
    // The number is read before closing, because the message uses it after the slot is gone.
    const int32_t number = DocManagement::Docs(src).Number;
    win->cmdApply_Click();
    DocManagement::CloseDoc(src);
    // Cleared so the single recorded call can only come from Undo.
    ui.calls.clear();
    win->cmdUndo_Click();
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text, QString("Image [%1] has been closed.").arg(number));
    EXPECT_FALSE(win->cmdUndo->isEnabled());
}

// Each sigma gets a fresh document table and a 1000 × 1000 plane at 500. With n = 1e6 the mean's
// standard error is s / 1000, so the 0.01·s bound is ten standard errors. The sample rms scatters
// by about s·0.0007, well inside 1 %.
TEST_F(AddGaussianNoiseTest, NoiseStatistics) {
    for (const char* sigma : {"1", "25"}) {
        SCOPED_TRACE(sigma);
        DocManagement::ResetForStartup();
        const int16_t src = source(planeOf(1000, 1000, [](int, int) { return 500; }));
        win->txtSigma->setText(sigma);
        win->cmdApply_Click();
        const VBArray<float> r = planeOfDoc(src);
        double sum = 0, sq = 0;
        for (float v : r.vec()) {
            sum += v - 500.0;
            sq += (v - 500.0) * (v - 500.0);
        }
        // The expected sigma is parsed from the same text that was typed into the box.
        const double n = double(r.vec().size()), s = QString(sigma).toDouble();
        const double mean = sum / n;
        EXPECT_LT(std::abs(mean), 0.01 * s);
        // The population deviation is computed as sqrt(E[d²] − mean²), with d measured from the
        // 500 starting level.
        EXPECT_NEAR(std::sqrt(sq / n - mean * mean), s, 0.01 * s);
    }
}

// A colour document keeps separate hue and saturation planes. The test checks that Apply leaves
// both exactly as written, so noise reaches only the plane that planeOfDoc reads.
TEST_F(AddGaussianNoiseTest, ColourDocumentKeepsHueAndSaturation) {
    const int16_t src = source(planeOf(5, 5, [](int x, int y) { return x * y; }), itColor);
    mdiDoc& d = DocManagement::Docs(src);
    const VBArray<float> hue = planeOf(5, 5, [](int x, int y) { return 100 + x + 10 * y; });
    const VBArray<float> sat = planeOf(5, 5, [](int x, int y) { return 0.5 + 0.01 * x * y; });
    d.CopyToHueImage(hue);
    d.CopyToSatImage(sat);
    win->cmdApply_Click();
    VBArray<float> h, s;
    d.CopyFromHueImage(h);
    d.CopyFromSatImage(s);
    EXPECT_EQ(h.vec(), hue.vec());
    EXPECT_EQ(s.vec(), sat.vec());
}

}  // namespace
