// The Noise Filter window: its deviation box and slider, and Apply, which
// makes the filtered document and closes the window.
#include "filterfixture.h"
#include "filters/mdinoise.h"
#include "shell/dispatch.h"

namespace {

class NoiseFilterTest : public FilterTest {
protected:
    void SetUp() override {
        FilterTest::SetUp();
        mdiNoise::Open();
        win = mdiNoise::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiNoise::unload();
        FilterTest::TearDown();
    }
    mdiNoise* win = nullptr;
};

TEST_F(NoiseFilterTest, ApplyAfterOpeningUsesDeviationOne) {
    EXPECT_EQ(win->txtDeviation->text(), "1");
    EXPECT_EQ(win->hsbDeviation->value(), 10);
    EXPECT_TRUE(ToolManagement::NoiseLoaded);
    // A hot pixel on a flat field: the spread s7 - s1 is 0, so it becomes the median.
    const VBArray<float> plane = planeOf(5, 5, [](int x, int y) { return x == 2 && y == 2 ? 900 : 100; });
    const int16_t src = source(plane);
    const int32_t srcNumber = DocManagement::Docs(src).Number;
    win->cmdApply_Click();

    EXPECT_EQ(lastHistory(current()), "Noise filter applied, deviation = 1");
    EXPECT_EQ(current().Caption(), QString("[%1] Noise Filtered: [%2]").arg(srcNumber + 1).arg(srcNumber));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    EXPECT_EQ(r(2, 2), 100);
    EXPECT_EQ(planeOfDoc(src).vec(), plane.vec());
    EXPECT_FALSE(mdiNoise::loaded());
    EXPECT_FALSE(ToolManagement::NoiseLoaded);
}

TEST_F(NoiseFilterTest, TextBoxAndSlider) {
    struct Case {
        const char* typed;
        const char* text;
        int slider;
        float deviation;
        size_t advisories;  // the reader's advisory, once per reading of an empty box
    };
    const Case cases[] = {
        {"0.05", "0.1", 1, 0.1f, 0}, {"7", "3.0", 30, 3.0f, 0},  {"", "1.0", 10, 1.0f, 2},
        {"2.46", "2.5", 25, 2.5f, 0}, {"1.04", "1.04", 10, 1.04f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        win->hsbDeviation->setValue(10);
        ui.calls.clear();
        win->txtDeviation->setText(c.typed);
        win->txtDeviation_LostFocus();
        EXPECT_EQ(win->txtDeviation->text(), c.text);
        EXPECT_EQ(win->hsbDeviation->value(), c.slider);
        EXPECT_FLOAT_EQ(win->Deviation, c.deviation);
        EXPECT_EQ(ui.messages().size(), c.advisories);
        if (c.advisories) { EXPECT_EQ(ui.messages()[0].text, "Text-to-single interpreting empty string as 1.0."); }
    }
    win->hsbDeviation->setValue(25);
    EXPECT_EQ(win->txtDeviation->text(), "2.5");
    EXPECT_FLOAT_EQ(win->Deviation, 2.5f);
}

}  // namespace

namespace {

// The Enhance menu's filter items run through the dispatcher; the noise item
// (and the toolbar button that shares its command) brings an open window to
// the front instead of resetting it.
TEST_F(NoiseFilterTest, MenuCommandsAreRegistered) {
    Dispatch::RegisterBuiltCommands();
    for (const char* name : {"mnuCrisp", "mnuSharp", "mnuAverage", "mnuBlur", "mnuBasReliefKernel", "mnuDetectEdge",
                             "mnuDetectLine", "mnuDetectPoint", "mnuDetectRipple", "mnuEmboss5X5Kernel",
                             "mnuEmbossKernel", "mnuGradient", "mnuLaplacianKernel", "mnuPrewittKernel",
                             "mnuSobelKernel", "mnuCustom", "mnuNoise"})
        EXPECT_TRUE(Dispatch::Available(name)) << name;

    win->txtDeviation->setText("2.2");
    win->Deviation = 2.2f;
    Dispatch::Run("mnuNoise");
    EXPECT_EQ(mdiNoise::ifLoaded(), win);
    EXPECT_EQ(win->txtDeviation->text(), "2.2");

    source(planeOf(4, 4, [](int x, int y) { return x + y; }));
    Dispatch::Run("mnuEmbossKernel");
    EXPECT_EQ(lastHistory(current()), "Emboss kernel applied");
}

}  // namespace
