// The colour image tool through its controls, with the scripted Ui: source
// range classes, builds into the work image, the histograms, the markers and
// the automatic points.
#include <QRadioButton>

#include "colour/mdicolorimagetool.h"
#include "colourfixture.h"
#include "settings/toolregistry.h"
#include "shell/dispatch.h"
#include "base/stringops.h"

namespace {

// Fixture for the colour image tool. grey() gives all three channels the same function, which
// still makes a colour image. build() clicks the button that creates or refreshes the work image.
// TearDown unloads the tool before the base teardown.
class ColorImageToolTest : public ColourToolTest {
protected:
    void TearDown() override {
        mdiColorImageTool::unload();
        ColourToolTest::TearDown();
    }
    template <typename F>
    int16_t grey(int32_t number, int w, int h, F f) {
        return colour(number, w, h, f, f, f);
    }
    static void build(mdiColorImageTool& t) { t.cmdRefreshColorImage->click(); }
};

// A ramp of 16-bit values.
float ramp16(int x, int y) { return float(x * 3800 + y * 1000 + 5); }

}  // namespace

// Each case sets the source's largest value, then New Source reclassifies it. 255 gives the 8-bit
// class, 255.5 and 4095 the 12-bit class, 65535 the 16-bit class, and anything above that keeps
// 65535 with the warning text.
TEST_F(ColorImageToolTest, RangeClassesFromTheLargestValue) {
    const int16_t s = grey(3, 5, 4, [](int x, int) { return float(x * 10); });
    struct Case {
        float max;
        float range;
        QString label;
    };
    const QString warning =
        "Bit depth: 0 to >65535.\r\nWARNING!\r\nThis image may not process correctly!\r\n\r\n"
        "Solution: Use Math Tool to reduce range of pixel values.";
    for (const Case& c : {Case{255, 255, "Bit Depth: 0 to 255 (8-Bit image)."},
                          Case{255.5f, 4095, "Bit Depth: 0 to 4095 (12-Bit image)."},
                          Case{4095, 4095, "Bit Depth: 0 to 4095 (12-Bit image)."},
                          Case{65535, 65535, "Bit Depth: 0 to 65535 (16-Bit image)."},
                          Case{70000, 65535, warning}}) {
        doc(s).MaxFPD = c.max;
        mdiColorImageTool& t = mdiColorImageTool::get();
        t.cmdNewSource->click();
        EXPECT_EQ(t.InputRangeMax, c.range) << c.max;
        EXPECT_EQ(t.lblSourceImageBitDepth->text(), c.label) << c.max;
        // Each reclassification also resets the luminance white point and the matching white field
        // to the class top.
        EXPECT_EQ(t.WhitePoint[0], c.range);
        EXPECT_EQ(t.txtPVwhite[2]->text(), StringOps::SingleToText(c.range));
    }
    mdiColorImageTool& t = mdiColorImageTool::get();
    EXPECT_EQ(t.lblSource->text(), "[3] colour3.fts");
    EXPECT_EQ(t.lblSourceImageDimensions->text(), "Dimensions: 5 x 4 pixels.");
    EXPECT_EQ(t.cmdRefreshColorImage->text(), "Create New Color Image");
    EXPECT_TRUE(boxes().empty());
}

// The largest red value here is 16 * 3800 + 2 * 1000 + 5 = 62805, so the source falls in the
// 16-bit class. Building with all default points should reproduce the luminance and saturation.
TEST_F(ColorImageToolTest, StartBuildOnSixteenBitsKeepsTheImage) {
    const int16_t s = colour(
        2, 17, 3, [](int x, int y) { return ramp16(x, y); }, [](int x, int) { return float(x * 100); },
        [](int, int y) { return float(y * 7000); });
    const VBArray<float> lum = plane(s), satSrc = sat(s);
    mdiColorImageTool& t = mdiColorImageTool::get();
    ASSERT_EQ(t.InputRangeMax, 65535);
    build(t);
    const int16_t w = t.WorkDoc.slot();
    ASSERT_NE(w, s);
    EXPECT_EQ(doc(w).ImageType, itColor);
    EXPECT_EQ(doc(w).Caption(), "[3] New Color Image");
    EXPECT_EQ(DocManagement::DocSlots[size_t(w)].Caption, "[3] New Color Image");
    // Stretched 0..65535 onto 0..65535; no saturation and no luminance step.
    EXPECT_EQ(t.LuminanceScale, 0.0f);
    const VBArray<float> out = plane(w), satOut = sat(w);
    for (size_t i = 0; i < lum.size(); ++i) {
        EXPECT_NEAR(out.vec()[i], lum.vec()[i], 0.01f) << i;
        EXPECT_NEAR(satOut.vec()[i], satSrc.vec()[i], 1e-4f) << i;
    }
    EXPECT_EQ(plane(s).vec(), lum.vec());  // the source is never changed
    // After the first build the main button switches to refreshing, and the New Image button and
    // Close are available.
    EXPECT_EQ(t.cmdRefreshColorImage->text(), "Refresh Current Color Image");
    EXPECT_FALSE(t.cmdNewWorkImage->isHidden());
    EXPECT_TRUE(t.cmdClose->isEnabled());
}

// The white points are set to each channel's maximum, so every channel of pixel (0,0) sits at half
// of its white point and the other pixels sit at their white points. All stretched channels are
// then equal and saturation falls to 0.
TEST_F(ColorImageToolTest, EightBitSourceStretchesChannelsAndLuminance) {
    // One pixel of red 100, green 50, blue 25; the rest grey at their maxima.
    const int16_t s = colour(
        1, 4, 3, [](int x, int) { return x == 0 ? 100.0f : 200.0f; },
        [](int x, int) { return x == 0 ? 50.0f : 100.0f; }, [](int x, int) { return x == 0 ? 25.0f : 50.0f; });
    (void)s;
    mdiColorImageTool& t = mdiColorImageTool::get();
    ASSERT_EQ(t.InputRangeMax, 255);
    // Each channel's white point at its own maximum: the stretched channels are equal.
    t.WhitePoint = {255, 200, 100, 50};
    build(t);
    // 65535 / 255 = 257 is the scale from the 8-bit input onto the 16-bit output.
    EXPECT_EQ(t.LuminanceScale, 257.0f);
    const int16_t w = t.WorkDoc.slot();
    const VBArray<float> out = plane(w), so = sat(w);
    // Channels at half their white points give half the 16-bit output as luminance.
    EXPECT_NEAR(out(0, 0), 65535.0f / 2, 0.05f);
    EXPECT_NEAR(out(1, 1), 65535.0f, 0.05f);
    EXPECT_NEAR(so(0, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(so(3, 2), 0.0f, 1e-6f);
}

// The first build uses the 255 output range. The second uses a luminance black point at half of
// 65535, which doubles the slope, so 40000 becomes (40000 - 32767.5) * 2 = 14465.
TEST_F(ColorImageToolTest, OutputRangeAndLuminancePointsOfTheBuild) {
    grey(1, 9, 2, [](int x, int y) { return ramp16(x * 2, y); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    const VBArray<float> lum = plane(t.SourceDoc.slot());
    t.optOutput[0]->click();
    EXPECT_EQ(t.OutputRangeMax, 255);
    build(t);
    EXPECT_FLOAT_EQ(t.LuminanceScale, 255.0f / 65535.0f);
    const VBArray<float> out = plane(t.WorkDoc.slot());
    for (size_t i = 0; i < lum.size(); ++i) EXPECT_NEAR(out.vec()[i], lum.vec()[i] * 255 / 65535, 1e-3f) << i;

    // Luminance black point half way: below it 0, above it stretched onto the output.
    t.optOutput[2]->click();
    t.BlackPoint[0] = 32767.5f;
    build(t);
    const VBArray<float> out2 = plane(t.WorkDoc.slot());
    for (size_t i = 0; i < lum.size(); ++i)
        EXPECT_NEAR(out2.vec()[i], std::max(0.0f, (lum.vec()[i] - 32767.5f) * 2), 0.05f) << i;
    // A gamma slider at 0 is held at 0.001 and its label, rounded to two places, reads "0.00". The
    // saturation slider is divided by 100.
    t.sldLumGam->setValue(0);
    EXPECT_EQ(t.LuminanceGamma, 0.001f);
    EXPECT_EQ(t.lblLumGam->text(), "0.00");
    t.sldSat->setValue(150);
    EXPECT_EQ(t.SaturationFactor, 1.5f);
    EXPECT_EQ(t.lblSat->text(), "1.50");
}

// The source is number 5, so the first build makes document 6.
TEST_F(ColorImageToolTest, WorkImageIsRebuiltReplacedAndForgotten) {
    const int16_t s = grey(5, 4, 4, [](int x, int y) { return float(x * 60 + y); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    build(t);
    const int16_t w = t.WorkDoc.slot();
    EXPECT_EQ(doc(w).Number, 6);
    // The typed name is trimmed of its surrounding spaces and becomes the caption after the next
    // build.
    t.txtNewImageName->setText("  Balanced M42 ");
    t.WhitePoint[1] = 120;
    build(t);
    EXPECT_EQ(t.WorkDoc.slot(), w);
    EXPECT_EQ(doc(w).Number, 6);
    EXPECT_EQ(doc(w).Caption(), "[6] Balanced M42");
    // The counter still at 6 shows that the rebuild made no new document.
    EXPECT_EQ(DocManagement::DocCounter, 6);

    // "New Image" starts a further work image; the earlier one stays as it is.
    const VBArray<float> first = plane(w);
    // New Image makes document 7 with the same name and leaves document 6 as it was.
    t.cmdNewWorkImage->click();
    const int16_t w2 = t.WorkDoc.slot();
    EXPECT_NE(w2, w);
    EXPECT_EQ(doc(w2).Caption(), "[7] Balanced M42");

    // A closed work image is replaced at the next build.
    DocManagement::CloseDoc(w2);
    build(t);
    // A closed work image is not reused; the build makes document 8.
    EXPECT_EQ(doc(t.WorkDoc.slot()).Number, 8);

    // A new source forgets the work image: the next build makes another one.
    DocManagement::CurrentDoc = s;
    // New Source drops the work image link and resets the buttons, so the next build makes
    // document 9 and w keeps the pixels it had.
    t.cmdNewSource->click();
    EXPECT_FALSE(t.WorkDoc.alive());
    EXPECT_EQ(t.cmdRefreshColorImage->text(), "Create New Color Image");
    EXPECT_TRUE(t.cmdNewWorkImage->isHidden());
    const VBArray<float> before = plane(w);
    build(t);
    EXPECT_EQ(doc(t.WorkDoc.slot()).Number, 9);
    EXPECT_EQ(plane(w).vec(), before.vec());
    EXPECT_EQ(plane(w).vec(), first.vec());
    EXPECT_TRUE(boxes().empty());
}

// Each refusal raises the same box: a plain image made current and chosen as the source, a build
// with no source, and the tool reopened with a Bayer image current. The counter at 3 counts only
// the three test images, so no work image was made.
TEST_F(ColorImageToolTest, OnlyAColourImageIsASource) {
    const int16_t c = grey(1, 3, 3, [](int x, int) { return float(x); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    ASSERT_TRUE(t.SourceDoc.alive());
    make(2, 3, 3, [](int, int) { return 1.0f; });
    t.cmdNewSource->click();
    EXPECT_FALSE(t.SourceDoc.alive());
    build(t);
    create(itBayer, 4, 4);
    mdiColorImageTool::unload();
    mdiColorImageTool::get();  // opened on a Bayer image
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane advisory.|No color images available.",
                                             "Korvane advisory.|No color images available.",
                                             "Korvane advisory.|No color images available."}));
    EXPECT_EQ(DocManagement::DocCounter, 3);

    // A source closed before the build.
    DocManagement::CurrentDoc = c;
    mdiColorImageTool& u = mdiColorImageTool::get();
    u.cmdNewSource->click();
    ASSERT_TRUE(u.SourceDoc.alive());
    DocManagement::CloseDoc(c);
    build(u);
    EXPECT_EQ(boxes().back(), "Korvane advisory.|Source image has been deleted!");
    EXPECT_EQ(DocManagement::DocCounter, 3);
    EXPECT_TRUE(u.cmdRefreshColorImage->isEnabled());

    // With no documents left, New Source reports that no images are available.
    DocManagement::CloseAllDocs();
    u.cmdNewSource->click();
    EXPECT_EQ(boxes().back(), "Korvane advisory.|No images available.");
}

// A value v goes into bin v * 4095 / 65535 rounded to the nearest, so 8 gives 0.4999 (bin 0), 9
// and 24 give 0.56 and 1.4997 (bin 1) and 25 gives 1.56 (bin 2). 70000 is placed in the top bin
// next to 65535.
TEST_F(ColorImageToolTest, StartHistogramsAndBins) {
    // 16-bit class: bins hold about 16 source values; a value above the range
    // counts in the top bin.
    const float values[] = {0, 8, 9, 24, 25, 65535, 70000, 30000};
    grey(1, 8, 1, [&](int x, int) { return values[x]; });
    mdiColorImageTool& t = mdiColorImageTool::get();
    ASSERT_EQ(t.InputRangeMax, 65535);
    EXPECT_EQ(t.RedCounts(0), 2);
    EXPECT_EQ(t.RedCounts(1), 2);
    EXPECT_EQ(t.RedCounts(2), 1);
    EXPECT_EQ(t.RedCounts(1875), 1);  // 30000 x 4095 / 65535 = 1874.57
    EXPECT_EQ(t.RedCounts(4095), 2);
    for (int i = 0; i <= 4095; ++i)
        ASSERT_EQ(t.LumCounts(i), t.RedCounts(i) + t.GreenCounts(i) + t.BlueCounts(i)) << i;
    EXPECT_EQ(t.ChannelMode, 0);
    EXPECT_EQ(t.BlackMarkerLeft, 0.0f);
    EXPECT_EQ(t.WhiteMarkerLeft, 4095.0f);
    // 2 of the 8 values lie in bin 0 under the black marker, giving the cumulative fraction 0.25.
    EXPECT_EQ(t.lblCumulativeBlack->text(), "0.2500");
    EXPECT_EQ(t.lblCumulativeWhite->text(), "1.0000");
    EXPECT_EQ(t.txtLoInput->text(), StringOps::SingleToText(0.01f));
    EXPECT_EQ(t.txtHiInput->text(), StringOps::SingleToText(0.995f));

    // The red view: its own colours and the bars drawn.
    t.optLRGB[1]->click();
    EXPECT_EQ(t.ChannelMode, 1);
    EXPECT_EQ(t.picHistogram->BackColor, PlotBox::RGB(160, 64, 64));
    int bars = 0;
    for (const auto& m : t.picHistogram->marks())
        if (!m.point && m.Color == PlotBox::RGB(255, 128, 128)) ++bars;
    // Red has counts in bins 0, 1, 2, 1875 and 4095, so five bars are drawn in the red bar colour.
    EXPECT_EQ(bars, 5);
}

// With fractions 0 and 1, Auto sets each channel's black and white points to that channel's
// minimum and maximum: red 100..154, green 2500..3000, blue 40..2040. The luminance points stay at
// 12 and 3000.
TEST_F(ColorImageToolTest, AutoPointsAtFractions) {
    colour(
        1, 6, 5, [](int x, int y) { return float(100 + x * 10 + y); }, [](int x, int) { return float(3000 - x * 100); },
        [](int, int y) { return float(40 + y * 500); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    t.optLRGB[2]->click();
    t.BlackPoint[0] = 12;
    t.WhitePoint[0] = 3000;
    t.txtLoInput->setText("0");
    t.txtHiInput->setText("1");
    t.cmdAutoColor->click();
    EXPECT_NEAR(t.BlackPoint[1], 100.0f, 1e-3f);
    EXPECT_NEAR(t.WhitePoint[1], 154.0f, 1e-3f);
    EXPECT_NEAR(t.BlackPoint[2], 2500.0f, 1e-2f);
    EXPECT_NEAR(t.WhitePoint[2], 3000.0f, 1e-2f);
    EXPECT_NEAR(t.BlackPoint[3], 40.0f, 1e-3f);
    EXPECT_NEAR(t.WhitePoint[3], 2040.0f, 1e-2f);
    EXPECT_EQ(t.BlackPoint[0], 12.0f);
    EXPECT_EQ(t.WhitePoint[0], 3000.0f);
    // Auto returns the view to luminance even though the green view was selected before the click.
    EXPECT_EQ(t.ChannelMode, 0);
    EXPECT_TRUE(t.optLRGB[0]->isChecked());
    EXPECT_EQ(t.txtPVblack[2]->text(), StringOps::SingleToText(t.BlackPoint[2]));
    EXPECT_EQ(t.txtPVwhite[0]->text(), StringOps::SingleToText(65535.0f));
    EXPECT_EQ(t.lblStatus->text(), "Ready");
    EXPECT_TRUE(t.cmdAutoColor->isEnabled());
}

// Five up clicks leave the low index at 10, shown as 0.1, and six down clicks leave the high index
// at 0, shown as 0.9.
TEST_F(ColorImageToolTest, FractionControls) {
    grey(1, 3, 3, [](int x, int) { return float(x); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    for (int i = 0; i < 5; ++i) t.updLoInput_UpClick();
    EXPECT_EQ(t.LoFractionIndex, 10);
    EXPECT_EQ(t.txtLoInput->text(), StringOps::SingleToText(0.1f));
    for (int i = 0; i < 6; ++i) t.updHiInput_DownClick();
    EXPECT_EQ(t.HiFractionIndex, 0);
    EXPECT_EQ(t.txtHiInput->text(), StringOps::SingleToText(0.9f));

    struct Case {
        QString typed, after;
    };
    // Enter clamps the typed fraction to 0..1, so -0.5 becomes 0.0, 1.5 becomes 1.0, and 0.25 is
    // kept.
    for (const Case& c : {Case{"-0.5", "0.0"}, Case{"1.5", "1.0"}, Case{"0.25", "0.25"}}) {
        t.txtLoInput->setText(c.typed);
        t.txtLoInput_KeyPress(13);
        EXPECT_EQ(t.txtLoInput->text(), c.after) << c.typed.toStdString();
    }
    t.txtHiInput->setText("7");
    // Key code 65 is not Enter, so the out-of-range 7 is left in the field.
    t.txtHiInput_KeyPress(65);  // only Enter acts
    EXPECT_EQ(t.txtHiInput->text(), "7");
}

// With the red black and white points both at 16000, the two markers overlap. Only a left-button
// move on the histogram drags a marker, and only the black one; the point is set when the button
// is released.
TEST_F(ColorImageToolTest, MarkersOnOneSpotMakeAStep) {
    grey(1, 16, 4, [](int x, int y) { return float(x * 4000 + y * 50); });
    mdiColorImageTool& t = mdiColorImageTool::get();
    ASSERT_EQ(t.InputRangeMax, 65535);
    t.BlackPoint[1] = t.WhitePoint[1] = 16000;
    t.optLRGB[1]->click();
    const float at = t.BlackMarkerLeft;
    EXPECT_EQ(t.WhiteMarkerLeft, at);
    // A move near both drags the black marker only; a right-button move does nothing.
    t.picHistogram_MouseMove(2, at + 40);
    EXPECT_EQ(t.BlackMarkerLeft, at);
    t.picHistogram_MouseMove(1, at + 30);
    EXPECT_EQ(t.BlackMarkerLeft, at + 30);
    EXPECT_EQ(t.WhiteMarkerLeft, at);
    EXPECT_EQ(t.BlackPoint[1], 16000.0f);  // a move sets no point
    t.picHistogram_MouseUp(1, at + 30);
    // The marker position is converted from the 0..4095 histogram scale to the 16-bit range, and
    // the black and white points both take that value.
    const float v = float(double(at + 30) * 65535 / 4095);
    EXPECT_EQ(t.BlackPoint[1], v);
    EXPECT_EQ(t.WhitePoint[1], v);
    EXPECT_EQ(t.txtPVwhite[1]->text(), StringOps::SingleToText(v));
    EXPECT_EQ(t.lblBlack->text(), StringOps::SingleToText(v));

    // The luminance view: red as a step at that value, green and blue as they are.
    t.optLRGB[0]->click();
    // In the luminance view, red becomes a step: every red count lands in bin 0 at or below the
    // step and in bin 4095 above it. Green and blue counts stay in their own bins.
    std::vector<int32_t> expected(4096, 0);
    const float step = v * 4095 / 65535;
    for (int i = 0; i <= 4095; ++i) {
        expected[size_t(i)] += t.GreenCounts(i) + t.BlueCounts(i);
        expected[float(i) > step ? 4095 : 0] += t.RedCounts(i);
    }
    for (int i = 0; i <= 4095; ++i) ASSERT_EQ(t.LumCounts(i), expected[size_t(i)]) << i;
    EXPECT_TRUE(boxes().empty());

    // The build stretches red as the same step.
    build(t);
    const VBArray<float> out = plane(t.WorkDoc.slot());
    EXPECT_EQ(out(0, 0), 0.0f);  // nothing above the points at black
    // Pixel x = 5 holds 20000 in every channel, above the step value, so it goes to full output;
    // the 0 at x = 0 stays black.
    EXPECT_EQ(out(5, 0), 65535.0f);
}

// The menu command loads the tool and makes it active; Close clears both again.
TEST_F(ColorImageToolTest, MenuCommandOpensTheTool) {
    grey(1, 3, 3, [](int x, int) { return float(x); });
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run("mnuColorImageTool"));
    EXPECT_TRUE(ToolManagement::ColorImageToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttColorImageTool);
    EXPECT_EQ(mdiColorImageTool::get().windowTitle(), "  Color Image Tool");
    mdiColorImageTool::get().cmdClose->click();
    EXPECT_FALSE(ToolManagement::ColorImageToolLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}
