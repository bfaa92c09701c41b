// The float tool: the canvas size boxes and sliders, the border value and
// Apply, which floats the image on the canvas in a new document.
#include "geometry/mdifloat.h"
#include "geometryfixture.h"
#include "base/stringops.h"

namespace {

class FloatWindowTest : public GeometryTest {
protected:
    // Open() must load the window, and the assertion stops a test that would otherwise use a null
    // win.
    void open() {
        mdiFloat::Open();
        win = mdiFloat::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    // The window is unloaded before the base fixture's images go.
    void TearDown() override {
        mdiFloat::unload();
        GeometryTest::TearDown();
    }
    mdiFloat* win = nullptr;
};

TEST_F(FloatWindowTest, ImageLiesInTheMiddleOfTheCanvas) {
    // A 101 x 3 image numbered 4, whose value 10 + x + 1000 y names each pixel's source. MinFPD 10
    // becomes the border box's starting value.
    const int16_t src = numbered(planeOf(101, 3, [](int x, int y) { return 10 + x + 1000 * y; }), 4);
    current().MinFPD = 10;
    open();
    EXPECT_EQ(win->txtWidth->text(), "101");
    // The width slider runs from the image width up to 4096 and starts at the image width.
    EXPECT_EQ(std::make_tuple(win->hsbWidth->minimum(), win->hsbWidth->maximum(), win->hsbWidth->value()),
              std::make_tuple(101, 4096, 101));
    EXPECT_EQ(win->txtPV->text(), StringOps::SingleToText(10));
    win->txtPV->setText("-7");
    enter(win->txtWidth, "200");
    enter(win->txtHeight, "4");
    // With the counter at 8, the new document gets number 9 in its caption.
    DocManagement::DocCounter = 8;
    win->cmdOK_Click();

    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[9] Floated: [4]");
    EXPECT_EQ(lastHistory(made), "Floated on 200 x 4 background");
    EXPECT_FALSE(made.AstrometrySet);
    ASSERT_EQ(std::make_tuple(made.ImageWidth, made.ImageHeight), std::make_tuple(int16_t(200), int16_t(4)));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // 50 border columns on the left, 49 on the right; one border row at the top (4 \ 2 - 3 \ 2).
    for (int x = 0; x < 200; ++x) {
        EXPECT_EQ(r(x, 0), -7) << x;
        // Canvas rows 1 to 3 hold image rows 0 to 2, so the canvas has a top border row but none
        // at the bottom.
        for (int y = 1; y < 4; ++y)
            ASSERT_EQ(r(x, y), x >= 50 && x <= 150 ? float(10 + (x - 50) + 1000 * (y - 1)) : -7.0f) << x << "," << y;
    }
    // Apply makes a new current document, leaves the source alone, and unloads the window.
    EXPECT_NE(DocManagement::CurrentDoc, src);
    EXPECT_FALSE(mdiFloat::loaded());
    EXPECT_FALSE(ToolManagement::FloatLoaded);
}

TEST_F(FloatWindowTest, SizeBoxes) {
    source(planeOf(300, 5000, [](int, int) { return 0; }));
    open();
    // An image taller than 4096: its slider runs from its height to its height.
    EXPECT_EQ(std::make_tuple(win->hsbHeight->minimum(), win->hsbHeight->maximum()), std::make_tuple(5000, 5000));
    struct Case {
        const char* typed;
        const char* shown;
        int32_t side;
        int slider;
    };
    // Width text is clamped to 1..32760, and text that is not a number gives 1. The slider follows
    // but stays in its own range, 300 (the image width) to 4096, so 40000 and 4097 put it at 4096
    // while the text keeps the larger side.
    const Case cases[] = {{"40000", "32760", 32760, 4096}, {"0", "1", 1, 300},   {"-20", "1", 1, 300},
                          {"text", "1", 1, 300},           {"512.5", "512", 512, 512}, {"4097", "4097", 4097, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        leave(win->txtWidth, c.typed);
        EXPECT_EQ(win->txtWidth->text(), c.shown);
        EXPECT_EQ(win->NewWidth, c.side);
        EXPECT_EQ(win->hsbWidth->value(), c.slider);
    }
    // Moving the slider writes back both the text and NewWidth.
    win->hsbWidth->setValue(777);
    EXPECT_EQ(win->txtWidth->text(), "777");
    EXPECT_EQ(win->NewWidth, 777);
}

TEST_F(FloatWindowTest, SideLimit) {
    // On a 1 x 1 image, 99999 is clamped to 32760 when entered, so Apply makes a 32760 x 1 image
    // without any message.
    source(planeOf(1, 1, [](int, int) { return 5; }));
    open();
    enter(win->txtWidth, "99999");
    win->cmdOK_Click();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(32760), int16_t(1)));

    DocManagement::CurrentDoc = 1;
    open();
    // Slot 1 is current again with a fresh window. NewWidth is set past 32760 directly, bypassing
    // the box's clamp, so Apply refuses with an advisory, adds no document, and leaves the window
    // loaded.
    win->NewWidth = 32761;
    win->cmdOK_Click();
    EXPECT_EQ(shown(), std::vector<QString>({"Korvane advisory | New image will exceed image size maximum."}));
    EXPECT_EQ(openDocuments(), 2);
    EXPECT_TRUE(mdiFloat::loaded());
}

TEST_F(FloatWindowTest, BackgroundOptionsUseTheBoxText) {
    source(planeOf(4, 4, [](int x, int) { return x; }));
    open();
    current().Mean = 1234.5678f;
    current().Median = 2;
    current().MaxFPD = 3;
    // The statistics are set after the window opened. Option 3 writes the mean, rounded by
    // SingleToText, and locks the box.
    win->optBkgnd_Click(3);
    EXPECT_EQ(win->txtPV->text(), StringOps::SingleToText(1234.568f));
    EXPECT_FALSE(win->txtPV->isEnabled());
    // Option 2 unlocks the box but keeps its text.
    win->optBkgnd_Click(2);
    EXPECT_TRUE(win->txtPV->isEnabled());
    EXPECT_EQ(win->txtPV->text(), StringOps::SingleToText(1234.568f));
    enter(win->txtWidth, "6");
    win->cmdOK_Click();
    // Apply takes the border from the box text, so the canvas corner holds 1234.568, not the exact
    // mean.
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc)(0, 0), 1234.568f);
}

// After a file opens the box shows the new image's minimum whatever option is chosen.
TEST_F(FloatWindowTest, InitformTakesTheNewImagesMinimum) {
    source(planeOf(4, 4, [](int x, int) { return x; }));
    open();
    win->optBkgnd_1->setChecked(true);
    win->optBkgnd_Click(1);
    source(planeOf(8, 6, [](int, int) { return 0; }));
    current().MinFPD = -3.5f;
    // ReinitOpenTools re-reads the current image, picking up its -3.5 minimum, its 8 x 6 size, and
    // the slider's lower bound.
    ToolManagement::ReinitOpenTools();
    EXPECT_EQ(win->txtPV->text(), StringOps::SingleToText(-3.5f));
    EXPECT_EQ(std::make_tuple(win->NewWidth, win->NewHeight), std::make_tuple(8, 6));
    EXPECT_EQ(win->hsbWidth->minimum(), 8);
}

TEST_F(FloatWindowTest, ColourGetsGreyBorders) {
    // A colour image with pixel value 50, hue 0.25 and saturation 0.75.
    source(planeOf(2, 2, [](int, int) { return 50; }), itColor);
    current().CopyToHueImage(planeOf(2, 2, [](int, int) { return 0.25; }));
    current().CopyToSatImage(planeOf(2, 2, [](int, int) { return 0.75; }));
    open();
    enter(win->txtWidth, "4");
    enter(win->txtHeight, "3");
    win->txtPV->setText("9");
    win->cmdOK_Click();
    VBArray<float> hue, sat;
    current().CopyFromHueImage(hue);
    current().CopyFromSatImage(sat);
    const VBArray<float> fpd = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool image = x >= 1 && x <= 2 && y <= 1;  // from column 1, row 0
            EXPECT_EQ(fpd(x, y), image ? 50.0f : 9.0f);
            EXPECT_EQ(hue(x, y), image ? 0.25f : 0.0f);
            EXPECT_EQ(sat(x, y), image ? 0.75f : 0.0f);
        }
}

// A larger image made current after the window took its sizes: the float
// member's own box, and no document.
TEST_F(FloatWindowTest, CanvasSmallerThanTheCurrentImage) {
    source(planeOf(10, 10, [](int, int) { return 0; }));
    open();
    source(planeOf(20, 8, [](int, int) { return 0; }));
    // NewWidth and NewHeight still hold 10 x 10, smaller than the 20 x 8 image now current. Apply
    // reports error 9 in a message titled for the float tool and makes no document.
    win->cmdOK_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows: Float");
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 9 occurred."));
    EXPECT_EQ(openDocuments(), 2);
}

}  // namespace
