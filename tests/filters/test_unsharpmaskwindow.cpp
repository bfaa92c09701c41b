// The Unsharp Mask window: its mask list, radius and contrast boxes and
// sliders over the shared set, and Apply, which makes the sharpened document.
#include "filterfixture.h"
#include "filters/mdiunsharpmask.h"
#include "filters/umask.h"

namespace {

// Each test starts with the window open over the filter fixture and unloads it afterwards, so a
// test whose Apply already closed it leaves nothing behind.
class UnsharpMaskWindowTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        mdiUnsharpMask::Open();
        win = mdiUnsharpMask::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiUnsharpMask::unload();
        FilterTest::TearDown();
    }
    // Commits the box through Enter or through losing focus, the two paths the radius cases
    // compare.
    void type(int i, const QString& text, bool enter) {
        win->txtParam(i)->setText(text);
        enter ? win->txtParam_Enter(i) : win->txtParam_LostFocus(i);
    }
    mdiUnsharpMask* win = nullptr;
};

// A 9 x 7 pattern of values 0 to 22, with one spike of 90 added at (4, 3).
const VBArray<float> kUnsharpPlane = planeOf(9, 7, [](int x, int y) { return (x * 37 + y * 11) % 23 + (x == 4 && y == 3 ? 90 : 0); });

// The engine's own blur (contrast 0) at radius 2.
VBArray<float> blurOf(const VBArray<float>& p) {
    VBArray<float> b = p;
    UMask::ApplyUnsharpMask(b, 1, UMask::umGaussian, 2, 0, -1);
    return b;
}

// Contrast c gives c * image + (1 - c) * blur: 1 returns the image, 0 the radius-2 blur, and 2
// gives 2 * image - blur. Apply closes the window, so it is reopened after the document table is
// reset for each contrast.
TEST_F(UnsharpMaskWindowTest, ContrastMixesImageAndBlur) {
    const VBArray<float> blur = blurOf(kUnsharpPlane);
    for (const char* contrast : {"1", "0", "2"}) {
        SCOPED_TRACE(contrast);
        DocManagement::ResetForStartup();
        if (!mdiUnsharpMask::loaded()) {
            mdiUnsharpMask::Open();
            win = mdiUnsharpMask::ifLoaded();
        }
        const int16_t src = source(kUnsharpPlane);
        type(1, contrast, true);
        win->cmdExec_Click();
        EXPECT_FALSE(mdiUnsharpMask::loaded());
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        const float c = QString(contrast).toFloat();
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_NEAR(r(x, y), c * kUnsharpPlane(x, y) + (1 - c) * blur(x, y), 1e-3) << x << "," << y;
        // The source document is left as it was.
        EXPECT_EQ(planeOfDoc(src).vec(), kUnsharpPlane.vec());
    }
}

TEST_F(UnsharpMaskWindowTest, RadiusBoxAndSlider) {
    struct Case {
        int mask;
        const char* typed;
        bool enter;
        const char* text;
        int slider;
    };
    // Columns: mask index, typed radius, Enter or lost focus, the text shown after, and the slider
    // value, which is the radius times 100. Gaussian radii clamp to 0.2 .. 32 and mask 3 accepts
    // 30. 2.001 keeps its text while the slider rounds to 200.
    const Case cases[] = {
        {0, "50", true, "32.0", 3200}, {0, "50", false, "32.0", 3200}, {0, "0.1", true, "0.2", 20},
        {2, "30", true, "2", 200},     {3, "30", true, "30.0", 3000},   {0, "2.001", true, "2.001", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Initform restores the defaults, so each case starts from the same radius.
        win->Initform();
        win->cboMaskType->setCurrentIndex(c.mask);
        type(0, c.typed, c.enter);
        EXPECT_EQ(win->txtParam(0)->text(), c.text);
        EXPECT_EQ(win->hsbParam(0)->value(), c.slider);
        // Params[0] holds the committed radius, whatever the box shows.
        EXPECT_FLOAT_EQ(UMask::Params[0], QString(c.text).toFloat());
    }
    // The slider already at 3200: leaving the box shows the plain clamped number.
    win->hsbParam(0)->setValue(3200);
    type(0, "50", false);
    EXPECT_EQ(win->txtParam(0)->text(), "32");

    // Clearing the recorded calls lets the last check see that the empty box, which falls back to
    // 1.0, goes through the Ui.
    ui.calls.clear();
    type(0, "", true);
    EXPECT_EQ(win->txtParam(0)->text(), "1.0");
    EXPECT_FALSE(ui.calls.empty());
}

// Index 4 is Boxcar. Choosing it raises the radius from the slider's 50 (0.5) to 100 (1.0).
TEST_F(UnsharpMaskWindowTest, ChoosingAMaskTypeClampsTheRadius) {
    win->hsbParam(0)->setValue(50);
    win->cboMaskType->setCurrentIndex(4);
    EXPECT_EQ(UMask::CurrentMaskType, UMask::umBoxcar);
    EXPECT_EQ(win->hsbParam(0)->value(), 100);
    EXPECT_EQ(win->txtParam(0)->text(), "1.0");
    // A radius beyond the Triangular slider (as another window may leave it) is
    // clamped to the slider's 20.
    win->cboMaskType->setCurrentIndex(3);
    type(0, "30", true);
    win->cboMaskType->setCurrentIndex(2);
    EXPECT_EQ(win->hsbParam(0)->value(), 2000);
    EXPECT_FLOAT_EQ(UMask::Params[0], 20);
}

// Two earlier sources mean the check uses the source's own number and the number after it. Slider
// 250 is radius 2.5, written to one decimal in the history.
TEST_F(UnsharpMaskWindowTest, HistoryAndCaption) {
    for (int i = 0; i < 2; ++i) source(kUnsharpPlane);
    const int16_t src = source(kUnsharpPlane);
    const int32_t srcNumber = DocManagement::Docs(src).Number;
    win->hsbParam(0)->setValue(250);
    win->cmdExec_Click();
    EXPECT_EQ(lastHistory(current()), "Gaussian unsharp mask applied, radius = 2.5, contrast = 2.0");
    EXPECT_EQ(current().Caption(), QString("[%1] Unsharp Masked: [%2]").arg(srcNumber + 1).arg(srcNumber));

    // Apply closed the window, so it is opened again for the Boxcar run.
    mdiUnsharpMask::Open();
    win = mdiUnsharpMask::ifLoaded();
    win->cboMaskType->setCurrentIndex(4);
    win->cmdExec_Click();
    EXPECT_TRUE(lastHistory(current()).startsWith("Boxcar unsharp mask applied"));
}

// Apply ignores the Boxcar type and {5, 0, 40} left in the shared set and uses the shown Gaussian
// radius 2 and contrast 2, giving 2 * image - blur. It then writes its own type back and leaves
// Params[2] at -1.
TEST_F(UnsharpMaskWindowTest, ApplyUsesTheShownValuesAfterAnotherWindowWroteTheSet) {
    const int16_t src = source(kUnsharpPlane);
    // As the blur window leaves the set.
    UMask::CurrentMaskType = UMask::umBoxcar;
    UMask::Params = {5, 0, 40};
    win->cmdExec_Click();
    const VBArray<float> blur = blurOf(kUnsharpPlane);
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    EXPECT_NE(DocManagement::CurrentDoc, src);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_NEAR(r(x, y), 2 * kUnsharpPlane(x, y) - blur(x, y), 1e-3);
    EXPECT_EQ(lastHistory(current()), "Gaussian unsharp mask applied, radius = 2.0, contrast = 2.0");
    EXPECT_EQ(UMask::CurrentMaskType, UMask::umGaussian);
    EXPECT_FLOAT_EQ(UMask::Params[2], -1);
}

}  // namespace
