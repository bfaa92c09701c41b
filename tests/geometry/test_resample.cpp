// The resample tool: the new size by percentage and in pixels, its readouts
// and advisories, and the resampled document.
#include "error/korerror.h"
#include "geometry/mdiresample.h"
#include "geometryfixture.h"

namespace {

class ResampleWindowTest : public GeometryTest {
protected:
    // The plane holds x + 2y, so a resampled pixel shows which source coordinates it came from;
    // pixel width 9 * aspect against height 9 makes the pixels wider than high when aspect exceeds
    // 1.
    int16_t image(int w, int h, float aspect = 1, int32_t number = 1) {
        const int16_t slot = numbered(planeOf(w, h, [](int x, int y) { return x + 2 * y; }), number);
        current().PixelWidth = 9 * aspect;
        current().PixelHeight = 9;
        current().AspectRatio = aspect;
        return slot;
    }
    // ASSERT_NE returns only from this helper; the caller carries on even when the window failed
    // to load.
    void open() {
        mdiResample::Open();
        win = mdiResample::ifLoaded();
        ASSERT_NE(win, nullptr);
    }
    void TearDown() override {
        mdiResample::unload();
        GeometryTest::TearDown();
    }
    // Index 1 of the tab strip holds the pixel-count boxes; the sizes are typed, not committed.
    void pixels(const char* w, const char* h) {
        win->sstResample->setCurrentIndex(1);
        win->txtPixelCountNewWidth->setText(w);
        win->txtPixelCountNewHeight->setText(h);
    }
    mdiResample* win = nullptr;
};

TEST_F(ResampleWindowTest, ReadoutsAfterLoading) {
    image(1000, 800);
    open();
    // With square pixels the window opens at 100 % with aspect correction off.
    EXPECT_EQ(win->txtPercentResampling->text(), "100.0");
    EXPECT_FALSE(win->chkPercentageCorrectAspectRatio->isChecked());
    // Readouts break lines with \r\n, show sizes as integers and aspect ratio to four decimals.
    const QString old = "Original W: 1000  H: 800\r\n         Aspect ratio: 1.0000";
    const QString now = "New Scale  W: 100.00% H: 100.00%\r\n    Size   W: 1000  H: 800\r\n    Aspect ratio: 1.0000";
    EXPECT_EQ(win->lblPercentOldSize->text(), old);
    EXPECT_EQ(win->lblPercentNewSize->text(), now);
    EXPECT_EQ(win->lblPixelCountOldSize->text(), old);
    EXPECT_EQ(win->lblPixelCountNewSize->text(), now);
    EXPECT_EQ(std::make_tuple(win->txtPixelCountNewWidth->text(), win->txtPixelCountNewHeight->text()),
              std::make_tuple(QString("1000"), QString("800")));
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttResample);
}

TEST_F(ResampleWindowTest, PercentageLimits) {
    image(1000, 800);
    open();
    struct Case {
        const char* typed;
        const char* box;
        const char* advisory;
        int32_t width;  // NewWidth after the commit
    };
    // Below 10 % or above 1000 % the box is clamped, shows a percent sign and raises an advisory,
    // while accepted text stays as typed, "150%" included; NewWidth is 1000 x percent / 100, so
    // 9.9 gives 100 like 10.
    const Case cases[] = {
        {"10", "10", "", 100},
        {"9.9", "10.0%", "KOR4 advisory. | Cannot resample less than 10%.", 100},
        {"1000", "1000", "", 10000},
        {"1001", "1000%", "KOR4 advisory. | Cannot resample more than 1000%.", 10000},
        {"150%", "150%", "", 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears recorded calls so shown() reports only this entry's advisory.
        ui.calls.clear();
        // Taken before the entry so a refused value can be shown to leave the readout unchanged.
        const QString readout = win->lblPercentNewSize->text();
        enter(win->txtPercentResampling, c.typed);
        EXPECT_EQ(win->txtPercentResampling->text(), c.box);
        EXPECT_EQ(shown(), *c.advisory ? std::vector<QString>({c.advisory}) : std::vector<QString>());
        EXPECT_EQ(win->Sizes.NewWidth, c.width);
        if (*c.advisory) { EXPECT_EQ(win->lblPercentNewSize->text(), readout); }
    }
}

TEST_F(ResampleWindowTest, SquarePixelsFromWidePixels) {
    image(1000, 800, 1.25f);
    open();
    // An aspect of 1.25 turns correction on: the width grows to 1000 x 1.25 = 1250 while the
    // height stays 800, and only the width box is editable because the height follows it.
    EXPECT_TRUE(win->chkPercentageCorrectAspectRatio->isChecked());
    EXPECT_TRUE(win->chkPixelsCorrectAspectRatio->isChecked());
    EXPECT_EQ(win->lblPercentNewSize->text(),
              "New Scale  W: 125.00% H: 100.00%\r\n    Size   W: 1250  H: 800\r\n    Aspect ratio: 1.0000");
    EXPECT_EQ(win->lblPixelCountNewSize->text(), win->lblPercentNewSize->text());
    EXPECT_EQ(win->txtPixelCountNewWidth->text(), "1250");
    EXPECT_TRUE(win->txtPixelCountNewWidth->isEnabled());
    EXPECT_FALSE(win->txtPixelCountNewHeight->isEnabled());
    win->cmdResampleImage_Click();
    EXPECT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(1250), int16_t(800)));
    EXPECT_FLOAT_EQ(current().AspectRatio, 1);
}

// 1000 x 800 to 2000 x 1000: floated at column 500, row 600 of a 2000 x 2000
// canvas, scaled by 2 and 1.25 about its centre and cut to rows 500..1499,
// which makes each result pixel the source's plane at (x / 2, y / 1.25).
TEST_F(ResampleWindowTest, EnlargingThroughTheCanvas) {
    image(1000, 800, 1, 5);
    current().AstrometrySet = true;
    open();
    pixels("2000", "1000");
    // The counter is set so the new document takes number 12.
    DocManagement::DocCounter = 11;
    win->cmdResampleImage_Click();
    mdiDoc& made = current();
    EXPECT_EQ(made.Caption(), "[12] Resampled from: [5]");
    EXPECT_EQ(lastHistory(made), "Resampled to size: 2000 x 1000");
    EXPECT_FALSE(made.AstrometrySet);
    // Width scale 2 and height scale 1.25 give 1 x 1.25 / 2 = 0.625.
    EXPECT_FLOAT_EQ(made.AspectRatio, 0.625f);
    ASSERT_EQ(std::make_tuple(made.ImageWidth, made.ImageHeight), std::make_tuple(int16_t(2000), int16_t(1000)));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // Samples every 7th row and 5th column, stopping a few pixels short of the right and bottom
    // edges; the expected value is the x + 2y ramp at source point (x / 2, y / 1.25).
    for (int y = 0; y < 995; y += 7)
        for (int x = 0; x < 1996; x += 5) ASSERT_NEAR(r(x, y), x / 2.0f + 2 * (y / 1.25f), 0.01f) << x << "," << y;
    EXPECT_FALSE(mdiResample::loaded());
}

TEST_F(ResampleWindowTest, ShrinkingAndUnchangedSize) {
    const VBArray<float> plane = planeOf(40, 30, [](int x, int y) { return x * x + y; });
    source(plane);
    current().AspectRatio = 1;
    open();
    // At 100 % the copy must be exact, not merely close.
    win->cmdResampleImage_Click();  // 100 %: every pixel as it was
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), plane.vec());

    // Slot 1 holds the source again, so the second run resamples the 40 x 30 plane.
    DocManagement::CurrentDoc = 1;
    open();
    pixels("20", "30");
    win->cmdResampleImage_Click();
    ASSERT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(20), int16_t(30)));
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // Halving the width makes result column x equal source column 2x; the last column is not
    // checked.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 19; ++x) ASSERT_EQ(r(x, y), plane(2 * x, y)) << x << "," << y;
}

// One side grows while an old side is longer than the new ones.
TEST_F(ResampleWindowTest, GrowingOneSideAndShrinkingTheOther) {
    image(100, 1000);
    open();
    pixels("200", "50");
    win->cmdResampleImage_Click();
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(200), int16_t(50)));
    // Centre pixel (100, 25) maps to source (100 / 2, 25 x 20) = (50, 500), which holds 50 + 2 x
    // 500.
    EXPECT_NEAR(planeOfDoc(DocManagement::CurrentDoc)(100, 25), 50 + 2 * 500, 0.01f);
}

TEST_F(ResampleWindowTest, RefusedSizesMakeNothing) {
    // At 1000 % a width of 4000 becomes 40000, so the size advisory appears, no document opens and
    // the window stays.
    image(4000, 10);
    open();
    enter(win->txtPercentResampling, "1000");
    win->cmdResampleImage_Click();
    EXPECT_EQ(shown(), std::vector<QString>({"Korvane advisory | Cannot continue. The new image exceeds the maximum image size."}));
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(mdiResample::loaded());

    ui.calls.clear();
    pixels("0", "10");
    win->cmdResampleImage_Click();
    EXPECT_EQ(shown(), std::vector<QString>(
                           {"Korvane advisory | Cannot continue. The new image must be at least one pixel wide and high."}));
    EXPECT_EQ(openDocuments(), 1);

    ui.calls.clear();
    // A width that is not a number throws KorError from the readout; the click shows it as one
    // message with error 13 and module 2600.
    pixels("wide", "10");
    EXPECT_THROW(win->DisplayPixelCountNewSize(), KorError);
    win->cmdResampleImage_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 13 occurred:"));
    EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 2600"));
}

// The old size is that of the image current at the click.
TEST_F(ResampleWindowTest, OldSizeIsTheCurrentImages) {
    image(1000, 800);
    open();
    // Made current after opening, so 50 % applies to 300 x 200 and gives 150 x 100.
    image(300, 200);
    enter(win->txtPercentResampling, "50");
    win->cmdResampleImage_Click();
    EXPECT_EQ(std::make_tuple(current().ImageWidth, current().ImageHeight), std::make_tuple(int16_t(150), int16_t(100)));
}

}  // namespace

// The window is sized for its filled readouts (two and three lines), not for
// the one-line texts they hold before loading, so that the pixel tab, one
// row taller than the percentage tab, keeps its boxes at full height.
TEST_F(ResampleWindowTest, TheWindowIsSizedForItsFilledReadouts) {
    image(1000, 800);
    open();
    // The pixel tab is selected because it is the taller of the two.
    win->sstResample->setCurrentIndex(1);
    EXPECT_GE(win->height(), win->sizeHint().height());
}
