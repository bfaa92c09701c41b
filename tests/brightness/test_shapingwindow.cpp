// The histogram shaping window: its reset, the shape options, the plot, the
// refused input window and Apply.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSlider>

#include "brightness/mdihistogramshaping.h"
#include "stretchfixture.h"

namespace {

// The fixture unloads the window after each test, so the next open() builds a new one.
class ShapingTest : public StretchTest {
protected:
    void TearDown() override {
        mdiHistogramShaping::unload();
        StretchTest::TearDown();
    }
    mdiHistogramShaping& open() {
        // The 20 x 10 image, with values 5 + 20y + x from 5 to 204, is made only when no document
        // exists. A test that made its own documents first keeps them. processEvents lets the
        // events the form posts be handled before the checks.
        if (!DocManagement::DocsExist) image(20, 10, [](int x, int y) { return float(5 + x + 20 * y); });
        mdiHistogramShaping& w = mdiHistogramShaping::showForm();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(ShapingTest, FreshWindowShowsExponentialOverTheWholeImageWhateverWasSaved) {
    // A saved mode of 9 is ignored. The new window still checks option 2, which is mode 4, and
    // sets its pixel values to the image's 5..204.
    Settings::SaveSetting("HistogramShapingTool", "HistogramShapingMode", "9");
    mdiHistogramShaping& w = open();  // pixels 5 .. 204
    EXPECT_EQ(w.windowTitle(), "Histogram Shaping");
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttHistogramShaping);
    EXPECT_TRUE(w.optScaling(2)->isChecked());
    EXPECT_EQ(w.HistogramShapingMode, 4);
    EXPECT_EQ(value(w.txtLoInput), 0.0f);
    EXPECT_EQ(value(w.txtHiInput), 1.0f);
    EXPECT_EQ(value(w.txtLoInputPV), 5.0f);
    EXPECT_EQ(value(w.txtHiInputPV), 204.0f);
    EXPECT_EQ(w.PreviewMode, 2);
    EXPECT_TRUE(w.chkCurve->isChecked());
    EXPECT_TRUE(w.chkPreview->isChecked());
    EXPECT_TRUE(w.chkClipOutput->isHidden());
    EXPECT_TRUE(w.chkInvertOutput->isHidden());
    // Fractions typed into the boxes are not limited.
    enter(w.txtLoInput, "0.7");
    w.cmdAutoPixelValues->click();
    EXPECT_EQ(w.txtLoInput->text(), "0.7");
}

TEST_F(ShapingTest, PeakSkewFollowsTheShapeAndTheSliderIsLimited) {
    mdiHistogramShaping& w = open();
    struct Case { int option; bool skew; };
    // Options 1 and 8 show the skew frame and 0 and 9 hide it. The modes seen here, 4 for option 2
    // and 11 for option 9, are two more than the option.
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{8, true}, Case{9, false}}) {
        w.optScaling(c.option)->click();
        EXPECT_EQ(!w.fraPeakSkew->isHidden(), c.skew) << c.option;
    }
    EXPECT_EQ(w.HistogramShapingMode, 11);
    // ReadBoxes turns the slider's 20 into P2 = 0.2 and 180 into 1.8, while P1 stays 4.
    w.slrGamma->setValue(20);  // the slider's design range is 20 .. 180
    ASSERT_TRUE(w.ReadBoxes());
    EXPECT_FLOAT_EQ(w.P2, 0.2f);
    EXPECT_FLOAT_EQ(w.P1, 4);
    w.slrGamma->setValue(180);
    ASSERT_TRUE(w.ReadBoxes());
    EXPECT_FLOAT_EQ(w.P2, 1.8f);
}

TEST_F(ShapingTest, PlotDrawsTheInputHistogramRedAndTheReshapedOneBlue) {
    mdiHistogramShaping& w = open();
    w.optScaling(0)->click();
    // Every mark's Y1 must lie within 0..1, so both histograms are drawn to the same scale.
    const auto& m = w.picHistShape->marks();
    ASSERT_FALSE(m.empty());
    bool red = false, blue = false;
    for (const auto& k : m) {
        red |= k.Color == PlotBox::RGB(255, 0, 0);
        blue |= k.Color == PlotBox::RGB(0, 0, 255);
        EXPECT_GE(k.Y1, 0);
        EXPECT_LE(k.Y1, 1);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);
}

TEST_F(ShapingTest, EqualizeApplyMakesACaptionedDocumentAtTheOutputRange) {
    // Six ramps are made and document 3 is made current. The result must become document 7,
    // captioned as coming from [3], with black and white set to the typed output range.
    for (int i = 0; i < 6; ++i) image(20, 10, [](int x, int y) { return float(x + 20 * y); });
    DocManagement::CurrentDoc = 3;
    mdiHistogramShaping& w = open();
    w.optScaling(0)->click();
    w.txtLoOutputPV->setText("0");
    w.txtHiOutputPV->setText("1000");
    w.cmdOK->click();
    ASSERT_EQ(DocManagement::CurrentDoc, 7);
    mdiDoc& r = doc(7);
    EXPECT_EQ(r.Caption(), "[7] Histogram Equalized from: [3]");
    EXPECT_EQ(history(7).last(), "Histogram Equalized");
    EXPECT_EQ(r.Black, 0);
    EXPECT_EQ(r.White, 1000);
    // An equalised ramp stays a ramp over the output range.
    EXPECT_NEAR(r.MinFPD, 0, 10);
    EXPECT_NEAR(r.MaxFPD, 1000, 10);
}

TEST_F(ShapingTest, EmptyInputWindowIsReportedBeforeAnyDocumentIsMade) {
    mdiHistogramShaping& w = open();
    const int16_t before = documents();
    // The recorded calls are cleared so that only what Apply shows is counted. An input window of
    // 50..50 must give error report 11 and add no document.
    ui.calls.clear();
    w.txtLoInputPV->setText("50");
    w.txtHiInputPV->setText("50");
    w.cmdOK->click();
    EXPECT_EQ(documents(), before);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].title, KOR::ErrorReportTitle);
    EXPECT_EQ(ui.messages()[0].text, KOR::ErrorReportText(11, mdiHistogramShaping::HelpContextID));
}

}  // namespace
