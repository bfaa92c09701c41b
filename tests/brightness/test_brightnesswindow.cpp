// The brightness scaling window: its reset, the fraction and pixel-value
// boxes and arrows, the parameter box, the refused output ranges and Apply.
#include <QCheckBox>
#include <QRadioButton>
#include <QSet>

#include "brightness/mdibrightnessscaling.h"
#include "stretchfixture.h"

namespace {

// TearDown unloads the brightness window before the base teardown, so no test finds a window left
// over from another.
class BrightnessTest : public StretchTest {
protected:
    void TearDown() override {
        mdiBrightnessScaling::unload();
        StretchTest::TearDown();
    }
    // A ramp 0..99 (10 x 10) and the window on it.
    mdiBrightnessScaling& open() {
        // The ramp is made only when no document exists. A test that made its own image first gets
        // the window opened on that image instead.
        if (!DocManagement::DocsExist) image(10, 10, [](int x, int y) { return float(x + 10 * y); });
        mdiBrightnessScaling& w = mdiBrightnessScaling::showForm();
        // The first activation (which runs "Auto") before the test's own steps.
        QApplication::processEvents();
        return w;
    }
    // The window's input and output boxes set and Apply pressed.
    static void apply(mdiBrightnessScaling& w, const QString& inLo, const QString& inHi, const QString& outLo,
                      const QString& outHi) {
        // Only the four pixel-value boxes are set; the fractions, mode and check boxes stay as
        // they were.
        w.txtLoInputPV->setText(inLo);
        w.txtHiInputPV->setText(inHi);
        w.txtLoOutputPV->setText(outLo);
        w.txtHiOutputPV->setText(outHi);
        w.cmdOK->click();
    }
};

TEST_F(BrightnessTest, FreshWindowShowsLinearTheDefaultFractionsAndOutputRange) {
    // What a former window saved: the mode and a preview stretch 3 do not come back.
    Settings::SaveSetting("BrightnessScalingTool", "BrightnessScalingMode", "9");
    Settings::SaveSetting("BrightnessScalingTool", "PreviewMode", "3");
    const int16_t slot = image(100, 100, [](int x, int y) { return float(x + 100 * y); });
    mdiBrightnessScaling& w = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttBrightnessScaling);
    EXPECT_TRUE(ToolManagement::BrightnessScalingLoaded);
    EXPECT_EQ(w.windowTitle(), " Brightness Scaling");
    EXPECT_TRUE(w.optScaling(0)->isChecked());
    // Option 0 corresponds to mode 1; later option 1 saves mode 2, and option 9 gives mode 13, so
    // option index and mode number differ.
    EXPECT_EQ(w.BrightnessScalingMode, 1);
    // Linear keeps the parameter box hidden.
    EXPECT_FALSE(!w.txtP1->isHidden());
    EXPECT_EQ(value(w.txtLoInput), 0.01f);
    EXPECT_EQ(value(w.txtHiInput), 0.999f);
    float blk = 0, wht = 0;
    // The pixel boxes must hold the black and white that the document's statistics give for the
    // same fractions 0.01 and 0.999, in SingleToText form.
    doc(slot).ImageStatistics_GetNewBlackAndWhite(0.01f, 0.999f, blk, wht);
    EXPECT_EQ(w.txtLoInputPV->text(), StringOps::SingleToText(blk));
    EXPECT_EQ(w.txtHiInputPV->text(), StringOps::SingleToText(wht));
    EXPECT_EQ(w.txtLoOutputPV->text(), "0");
    EXPECT_EQ(w.txtHiOutputPV->text(), "65535");
    EXPECT_TRUE(w.chkClipOutput->isChecked());
    EXPECT_FALSE(w.chkInvertOutput->isChecked());
    EXPECT_EQ(w.PreviewMode, 1);
    EXPECT_TRUE(w.optPreviewStretch(1)->isChecked());

    // Close saves the window's own values under its tool id.
    w.optScaling(1)->click();
    w.cmdCancel->click();
    EXPECT_FALSE(ToolManagement::BrightnessScalingLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_EQ(Settings::GetSetting("BrightnessScalingTool", "BrightnessScalingMode", ""), "2");
    EXPECT_EQ(Settings::GetSetting("BrightnessScalingTool", "PreviewMode", ""), "1");
}

TEST_F(BrightnessTest, PreviewShowsTheImageAsSoonAsTheWindowOpens) {
    // A ramp, so that the unprocessed preview holds many greys.
    image(100, 100, [](int x, int y) { return float(x + 100 * y); });
    mdiBrightnessScaling& w = open();
    ASSERT_TRUE(w.chkPreview->isChecked());
    const QImage shown = w.picPreview->picture();
    ASSERT_FALSE(shown.isNull());
    QSet<QRgb> greys;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) greys.insert(shown.pixel(x, y));
    // More than 10 distinct colours shows that a graded picture was drawn, not a blank or
    // single-grey one.
    EXPECT_GT(greys.size(), 10);
}

TEST_F(BrightnessTest, OutputRangesTooCloseAreRefusedWithoutANewDocument) {
    mdiBrightnessScaling& w = open();
    struct Case { const char *lo, *hi; bool accepted; };
    // The output spans 35, 0 and 5 are all refused, while 50 is accepted. Each refusal must show
    // exactly the one advisory box and add no document.
    for (const Case& c : {Case{"65500", "65535", false}, Case{"0", "0", false}, Case{"-10", "-5", false},
                          Case{"0", "50", true}}) {
        // The recorded calls are cleared, so each case's boxes are counted alone.
        ui.calls.clear();
        const int16_t before = documents();
        apply(w, "0", "99", c.lo, c.hi);
        EXPECT_EQ(documents(), before + (c.accepted ? 1 : 0)) << c.lo << ".." << c.hi;
        EXPECT_EQ(boxes(), c.accepted ? std::vector<QString>{}
                                      : std::vector<QString>{"Korvane advisory.|Low and high output values too close."})
            << c.lo << ".." << c.hi;
    }
}

TEST_F(BrightnessTest, FractionsAreLimitedAndPixelValuesFollow) {
    mdiBrightnessScaling& w = open();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    enter(w.txtLoInput, "-0.3");
    // A negative low fraction is raised to 0, shown as "0.0".
    EXPECT_EQ(w.txtLoInput->text(), "0.0");
    enter(w.txtLoInput, "0.7");
    // The low fraction is capped at 0.49 and the high one is floored at 0.51, so the two never
    // cross.
    EXPECT_EQ(value(w.txtLoInput), 0.49f);
    enter(w.txtHiInput, "0.2");
    EXPECT_EQ(value(w.txtHiInput), 0.51f);
    float blk = 0, wht = 0;
    d.ImageStatistics_GetNewBlackAndWhite(0.49f, 0.51f, blk, wht);
    EXPECT_EQ(w.txtLoInputPV->text(), StringOps::SingleToText(blk));
    EXPECT_EQ(w.txtHiInputPV->text(), StringOps::SingleToText(wht));

    // The arrows walk the tables from the last entry shown; MinMax takes their ends.
    emit w.updLoInput->DownClick();
    EXPECT_EQ(value(w.txtLoInput), 0.005f);
    // MinMax sets the fractions 0 and 1 and the pixel values to the ramp's ends, 0 and 99.
    w.cmdAutoMinMax->click();
    EXPECT_EQ(value(w.txtLoInput), 0.0f);
    EXPECT_EQ(value(w.txtHiInput), 1.0f);
    EXPECT_EQ(value(w.txtLoInputPV), 0.0f);
    EXPECT_EQ(value(w.txtHiInputPV), 99.0f);
}

TEST_F(BrightnessTest, PixelValueArrowsStepByAHundredthAndTheHighDownByATenth) {
    mdiBrightnessScaling& w = open();
    struct Case { UpDown* arrow; bool up; float lo, hi; };
    // From 0..1000, each step is 10 except the high down arrow, which takes 100 (1000 to 900).
    for (const Case& c : {Case{w.updHiInputPV, false, 0, 900}, Case{w.updHiInputPV, true, 0, 1010},
                          Case{w.updLoInputPV, false, -10, 1000}, Case{w.updLoInputPV, true, 10, 1000}}) {
        w.txtLoInputPV->setText("0");
        w.txtHiInputPV->setText("1000");
        if (c.up)
            emit c.arrow->UpClick();
        else
            emit c.arrow->DownClick();
        EXPECT_EQ(value(w.txtLoInputPV), c.lo);
        EXPECT_EQ(value(w.txtHiInputPV), c.hi);
    }
}

TEST_F(BrightnessTest, ParameterBoxPresetsArrowsAndFloors) {
    mdiBrightnessScaling& w = open();
    w.optScaling(1)->click();
    EXPECT_TRUE(!w.txtP1->isHidden());
    EXPECT_EQ(w.lblP1->text(), "Gamma");
    struct Case { int option; const char* start; bool up; const char* result; };
    // The results show two-decimal text, a floor of 0.01 for options 1 and 2, and a step of 3 for
    // option 8 at 100.
    for (const Case& c : {Case{1, "0.10", false, "0.09"}, Case{1, "0.10", true, "0.20"},
                          Case{1, "0.01", false, "0.01"}, Case{2, "0.01", false, "0.01"},
                          Case{6, "1", false, "1.00"}, Case{8, "100", true, "103.00"}}) {
        w.optScaling(c.option)->click();
        w.txtP1->setText(c.start);
        if (c.up)
            emit w.updP1->UpClick();
        else
            emit w.updP1->DownClick();
        EXPECT_EQ(w.txtP1->text(), c.result) << c.option << " " << c.start;
    }
    // Gamma's box refuses values not above 0; Quantize's too.
    w.optScaling(1)->click();
    w.txtP1->setText("-2");
    w.txtP1_Validate();
    // A value not above 0 is replaced by the 0.01 floor.
    EXPECT_EQ(value(w.txtP1), 0.01f);
    w.optScaling(5)->click();
    // Quantize presets 5 when chosen.
    EXPECT_EQ(w.txtP1->text(), "5");
    EXPECT_EQ(w.lblP1->text(), "Graylevels");

    // New 2 right after Linear keeps the box hidden.
    w.optScaling(0)->click();
    w.optScaling(9)->click();
    EXPECT_FALSE(!w.txtP1->isHidden());
    // Option 9 gives mode 13 with the box hidden, unlike option 1's Gamma box.
    EXPECT_EQ(w.BrightnessScalingMode, 13);
}

TEST_F(BrightnessTest, SigmoidTakesMeanPlusStdDevAndTheOutputRangeStretch) {
    mdiBrightnessScaling& w = open();
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // Preview stretch 2 is chosen first, so the check that the preview mode becomes 0 shows that
    // Sigmoid resets it.
    w.optPreviewStretch(2)->click();
    w.optScaling(8)->click();
    EXPECT_EQ(w.txtP1->text(), NumberFormat::General(d.Mean + d.StdDev));
    // 29.01 is the standard deviation of 0..99 with an n-1 denominator; the n form would give
    // 28.87.
    EXPECT_NEAR(value(w.txtP1), 49.5f + 29.01f, 0.01f);  // the ramp 0..99
    EXPECT_EQ(w.lblP1->text(), "50% Point");
    EXPECT_EQ(w.PreviewMode, 0);
    EXPECT_TRUE(w.optPreviewStretch(0)->isChecked());
}

TEST_F(BrightnessTest, GammaApplyMakesACaptionedDocumentAtTheOutputRange) {
    for (int i = 0; i < 4; ++i) image(10, 10, [](int x, int y) { return float(x + 10 * y); });
    // The window opens on document 2, so the caption names [2] and the result takes the next slot,
    // 5.
    DocManagement::CurrentDoc = 2;
    mdiBrightnessScaling& w = open();
    w.optScaling(1)->click();
    w.txtP1->setText("2");
    apply(w, "0", "100", "0", "1000");
    ASSERT_EQ(DocManagement::CurrentDoc, 5);
    mdiDoc& r = doc(5);
    EXPECT_EQ(r.Caption(), "[5] Gamma Brightness Scaled from: [2]");
    EXPECT_EQ(DocManagement::DocSlots[5].Caption, r.Caption());
    EXPECT_EQ(history(5).last(), "Gamma Brightness Scaled");
    // The new document's black and white are the output range, 0 and 1000.
    EXPECT_EQ(r.Black, 0);
    EXPECT_EQ(r.White, 1000);
    // 1000 * sqrt(v / 100): 25 gives 500, 81 gives 900.
    VBArray<float> out;
    r.CopyFromFPDImage(out);
    EXPECT_NEAR(out(5, 2), 500, 0.01);
    EXPECT_NEAR(out(1, 8), 900, 0.01);
    EXPECT_NEAR(out(0, 0), 0, 0.01);

    // The next Apply works on the result; New 2 is captioned without its space.
    w.optScaling(9)->click();
    apply(w, "0", "1000", "0", "1000");
    EXPECT_EQ(doc(6).Caption(), "[6] New2 Brightness Scaled from: [5]");
}

TEST_F(BrightnessTest, MinMaxLinearApplyRescalesOntoTheOutputRange) {
    // Eight pixels from 10 to 80; MinMax sets the input to 10..80.
    image(4, 2, [](int x, int y) { return float(10 + 10 * x + 40 * y); });  // 10..80
    mdiBrightnessScaling& w = open();
    w.cmdAutoMinMax->click();
    w.txtLoOutputPV->setText("1000");  // typed above the high end: swapped for the operation
    w.txtHiOutputPV->setText("0");
    w.cmdOK->click();
    // The typed text stays reversed, while the result is mapped onto 0..1000: pixel (1,1) = 60
    // gives 1000 * 50 / 70.
    EXPECT_EQ(w.txtLoOutputPV->text(), "1000");
    VBArray<float> out;
    doc(DocManagement::CurrentDoc).CopyFromFPDImage(out);
    EXPECT_NEAR(out(0, 0), 0, 0.01);
    EXPECT_NEAR(out(3, 1), 1000, 0.01);
    EXPECT_NEAR(out(1, 1), 1000.0 * 50 / 70, 0.01);
}

TEST_F(BrightnessTest, KernelFaultIsReportedBeforeAnyDocumentIsMade) {
    mdiBrightnessScaling& w = open();
    w.optScaling(4)->click();
    // Clipping is off, so pixels below the input low are not raised before the transfer.
    w.chkClipOutput->setChecked(false);
    const int16_t before = documents();
    apply(w, "50", "99", "0", "1000");  // pixels below 50 would need a square root of a negative
    EXPECT_EQ(documents(), before);
    // Exactly one message: the error report for number 5 with the window's help context.
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, KOR::ErrorReportTitle);
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(5, mdiBrightnessScaling::HelpContextID));
}

}  // namespace
