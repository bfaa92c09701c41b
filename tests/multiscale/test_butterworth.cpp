// The Butterworth filter generator: its gains at the points the shapes fix,
// its rows and sizes, the mask document it makes and its Cancel.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include "multiscale/butterworth.h"
#include "multiscale/mdibutt.h"
#include "multiscalefixture.h"

namespace {

using namespace Butterworth;

// The arguments to MaskGain are shape, squared radius, radius, bandwidth and exponent. Each case
// sits at a point where the shape fixes the gain.
TEST(ButterworthGains, CentreRadiusAndBandEdges) {
    struct Case {
        int shape;
        float r2;
        float want;
    };
    // Radius 8, bandwidth 4, exponent 2.
    const Case cases[] = {
        {LowPass, 0, 1},      {HighPass, 0, 0},  {BandPass, 0, 0}, {BandStop, 0, 1},     // centre
        {LowPass, 64, 0.5f},  {HighPass, 64, 0.5f},                                       // r = R
        {BandPass, 64, 1},    {BandStop, 64, 0},                                          // r² = R²
        {BandPass, 80, 1.0f - 1.0f / float(std::pow(4 * std::sqrt(80.0) / 16, 2) + 1)},  // r² - R² = 16
    };
    // The band case at r² = 80 works out as 4·√80/16 = 2.236, whose square is 5, so the gain is 1
    // − 1/6 ≈ 0.833.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MaskGain(c.shape, c.r2, 8, 4, 2), c.want) << c.shape << " " << c.r2;
    // An odd exponent inside the band radius stays a gain.
    for (float r2 : {1.0f, 20.0f, 63.0f}) {
        // In the table's band expression the base has r² − R² < 0 inside R, so with exponent 5 its
        // power is negative. These radii check that the gain still stays within 0..1.
        EXPECT_GE(MaskGain(BandPass, r2, 8, 4, 5), 0.0f);
        EXPECT_LE(MaskGain(BandPass, r2, 8, 4, 5), 1.0f);
    }
}

class ButtWindowTest : public MultiscaleDocTest {
protected:
    // Every test starts with the generator window already open.
    void SetUp() override {
        MultiscaleDocTest::SetUp();
        win = &mdiButt::showForm();
    }
    void TearDown() override {
        mdiButt::unload();
        // Processes pending deferred deletions so that the unloaded window is destroyed before the
        // documents are torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MultiscaleDocTest::TearDown();
    }
    // Row 0 and row 1 pick their own fields, and any other row uses field 2. Key code 13 then acts
    // as Enter.
    void type(int row, const QString& text) {
        QLineEdit* box = row == 0 ? win->txtParam_0 : (row == 1 ? win->txtParam_1 : win->txtParam_2);
        box->setText(text);
        win->txtParam_KeyPress(row, 13);
    }
    mdiButt* win = nullptr;
};

TEST_F(ButtWindowTest, OpensAtLowPass256AndGeneratesTheHalfGainAtTheRadius) {
    EXPECT_EQ(win->windowTitle(), "Butterworth Filter Generator");
    EXPECT_TRUE(ToolManagement::ButtLoaded);
    EXPECT_EQ(win->N, 256);
    EXPECT_EQ(win->cboSize->currentText(), "256 x 256");
    // At N = 256 the radius maximum is 64, and the radius starts at 8 with exponent 2.
    EXPECT_EQ(win->hsbParam_1->maximum(), 64);
    EXPECT_EQ(win->txtParam_1->text(), "8");
    EXPECT_EQ(win->Exponent, 2);
    EXPECT_TRUE(win->fraParam_2->isHidden());
    EXPECT_EQ(win->fraParam_1->title(), "Low-pass radius");
    DocManagement::DocCounter = 6;
    win->cmdGenerate->click();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Caption(), "[7] Low-Pass Filter");
    EXPECT_EQ(d.ImageType, itImageFrame);
    EXPECT_EQ(d.Black, 0.0f);
    EXPECT_EQ(d.White, 1.0f);
    // The new image-frame document updates the menus and then the document list.
    EXPECT_EQ(menus.back(), itImageFrame);
    EXPECT_EQ(panel.calls.back(), "UpdateDocList");
    VBArray<float> m;
    d.CopyFromFPDImage(m);
    // (128, 128) is the centre of the 256 plane, and (136, 128) lies 8 from it, on the radius,
    // where low-pass gives 0.5.
    EXPECT_FLOAT_EQ(m(136, 128), 0.5f);
    EXPECT_FLOAT_EQ(m(128, 128), 1.0f);
    // Generating also unloads the generator and the status window.
    EXPECT_FALSE(ToolManagement::ButtLoaded);
    EXPECT_FALSE(mdiStat::loaded());
}

TEST_F(ButtWindowTest, BandPassCaptionAndPlot) {
    win->optShape_2->click();
    EXPECT_FALSE(win->fraParam_2->isHidden());
    EXPECT_EQ(win->fraParam_1->title(), "Band-pass radius");
    EXPECT_EQ(win->fraParam_2->title(), "Bandwidth radius");
    // The plot starts at 0, matching band-pass's zero gain at the centre.
    EXPECT_EQ(win->PlotGains[0], 0.0);
    DocManagement::DocCounter = 6;
    win->cmdGenerate_Click();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    EXPECT_EQ(d.Caption(), "[7] Band-Pass Filter");
    VBArray<float> m;
    d.CopyFromFPDImage(m);
    EXPECT_EQ(m(128, 128), 0.0f);
    EXPECT_EQ(m(136, 128), 1.0f);  // r² = R²
}

TEST_F(ButtWindowTest, TypedValuesSizesAndTheHalfOrder) {
    // 500 is clamped to the maximum of 64, and 0 is raised to 1.
    type(1, "500");
    EXPECT_EQ(win->txtParam_1->text(), "64");
    EXPECT_EQ(win->Params[1].value, 64.0f);
    type(1, "0");
    EXPECT_EQ(win->txtParam_1->text(), "1");
    EXPECT_EQ(win->Params[1].value, 1.0f);
    // Index 8 gives N = 1024, which raises the radius maximum to 256 and resets both radii to 32.
    win->cboSize->setCurrentIndex(8);
    EXPECT_EQ(win->N, 1024);
    EXPECT_EQ(win->Params[1].max, 256.0f);
    EXPECT_EQ(win->Params[1].value, 32.0f);
    EXPECT_EQ(win->Params[2].value, 32.0f);
    win->cboSize->setCurrentIndex(3);
    // At index 3 the radius limit is 40 and the radius resets to 16.
    EXPECT_EQ(win->RadiusLimit, 40);
    EXPECT_EQ(win->Params[1].value, 16.0f);

    // 2.5 rounds to position 2 (halves to even): no redraw, exponent 4 kept
    // until a radius change redraws the plot.
    win->optShape_2->click();
    type(0, "2");
    EXPECT_EQ(win->Exponent, 4);
    type(0, "2.5");
    EXPECT_EQ(win->txtParam_0->text(), "2.5");
    EXPECT_EQ(win->Params[0].value, 2.5f);
    EXPECT_EQ(win->Exponent, 4);
    win->hsbParam_1->setValue(10);
    EXPECT_EQ(win->Exponent, 5);
    // After the redraw with exponent 5, every plotted gain must stay within 0..1, as every mask
    // value must below.
    for (double g : win->PlotGains) {
        EXPECT_GE(g, 0.0);
        EXPECT_LE(g, 1.0);
    }
    ASSERT_TRUE(win->Generate());
    for (float g : win->MaskPlane.vec()) {
        ASSERT_GE(g, 0.0f);
        ASSERT_LE(g, 1.0f);
    }
}

TEST_F(ButtWindowTest, CancelMakesNoDocumentAndClosesTheWindow) {
    win->cboSize->setCurrentIndex(10);
    // Cancel is pressed as soon as the status window lets events run.
    QTimer::singleShot(0, [] {
        if (mdiStat* s = mdiStat::ifLoaded()) s->cmdCancel_Click();
    });
    win->cmdGenerate_Click();
    // FirstOpenDoc returning 0 means that no document exists: the fixture made none and the
    // cancelled run added none.
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);
    // Cancel also unloads the generator and status windows.
    EXPECT_FALSE(ToolManagement::ButtLoaded);
    EXPECT_FALSE(mdiStat::loaded());
}

}  // namespace
