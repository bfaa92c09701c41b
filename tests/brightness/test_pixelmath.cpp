// Pixel Math, Threshold, Invert and MinMax through their windows and menu
// items with the scripted Ui: result pixels, captions, HISTORY lines, the
// windows closing after success and staying open after an error.
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "brightness/mdicompute.h"
#include "brightness/mdipixelops.h"
#include "imagedocfixture.h"
#include "shell/dispatch.h"

namespace {

// Unloads the Pixel Math, Threshold and MinMax windows so that each test opens them fresh.
class PointOps : public ImageToolTest {
protected:
    void TearDown() override {
        mdiCompute::unload();
        mdiThreshold::unload();
        mdiMinMax::unload();
        ImageToolTest::TearDown();
    }
    // Presses function Index of the Pixel Math window with A typed as `a`.
    void compute(int Index, const char* a) {
        mdiCompute& w = mdiCompute::get();
        w.txtArg->setText(a);
        // The button is found by its object name, so Index must match an existing cmdCompute_
        // button.
        w.findChild<QPushButton*>(QStringLiteral("cmdCompute_%1").arg(Index))->click();
    }
    // A document of one row holding the values, numbered `number`.
    int16_t rowDoc(int32_t number, std::vector<float> values) {
        // The values are captured by copy. The document is one row as wide as the list.
        return make(number, int(values.size()), 1, [values](int x, int) { return values[size_t(x)]; });
    }
    // The newest HISTORY line sits at the bound index.
    QString lastHistory(int16_t s) { return doc(s).GetFITSHistory(doc(s).FITSHistoryBound()); }
    // The error box of the reporter: "number|module".
    QString reported() const {
        if (ui.messages().size() != 1) return QStringLiteral("%1 boxes").arg(ui.messages().size());
        const QString& t = ui.messages()[0].text;
        const int n = t.indexOf("Error number ") + 13;
        return t.mid(n, t.indexOf(' ', n) - n) + "|" + t.section("In module # ", 1);
    }
};

TEST_F(PointOps, PixelMathMakesOneCaptionedDocumentAndCloses) {
    const int16_t src = rowDoc(3, {0, 5, 250});
    // A counter of 6 gives the result [7]. A is written with one decimal, as "100.0", in both the
    // caption and the HISTORY line, and the source pixels stay unchanged.
    DocManagement::DocCounter = 6;
    compute(0, "100");
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).Caption(), "[7] 100.0 Added: [3]");
    EXPECT_EQ(DocManagement::DocSlots[size_t(made)].Caption, "[7] 100.0 Added: [3]");
    EXPECT_EQ(lastHistory(made), "100.0 Added");
    EXPECT_EQ(plane(made).vec(), (std::vector<float>{100, 105, 350}));
    EXPECT_EQ(plane(src).vec(), (std::vector<float>{0, 5, 250}));
    EXPECT_FALSE(mdiCompute::loaded());
    EXPECT_FALSE(ToolManagement::ComputeLoaded);

    // A window opened again starts from A = 0.
    DocManagement::CurrentDoc = src;
    // A reopened window starts with A at "0". Button 1 subtracts it, and the next number is 8.
    EXPECT_EQ(mdiCompute::get().txtArg->text(), "0");
    mdiCompute::get().findChild<QPushButton*>("cmdCompute_1")->click();
    EXPECT_EQ(doc(DocManagement::CurrentDoc).Caption(), "[8] Subtracted 0.0: [3]");
}

TEST_F(PointOps, PixelMathFunctionsClipBeforeTheyTransform) {
    struct Case {
        int index;
        const char* a;
        std::vector<float> in, out;
        const char* caption;
    };
    // Magnitude with A = 20 treats 0.5 and -3 as 1, so -2.5 log 1 + 20 = 20, and 100 gives -5 + 20
    // = 15. Antilog raises -5 to 0 and caps 25 at 20.72 before exp. Each case takes two numbers,
    // one for its source and one for its result, so the captions use number + 1 and number.
    const Case cases[] = {
        {8, "20", {0.5f, 1, 100, -3}, {20, 20, 15, 20}, "Magnitude=(-2.5*log(pv)+20.0)"},
        {6, "0", {-5, 0, 25}, {1, 1, std::exp(20.72f)}, "Antilog taken"},
        {2, "0", {7, -3}, {0, 0}, "Multiplied by 0.0"},
    };
    int32_t number = 10;
    for (const Case& c : cases) {
        const int16_t src = rowDoc(number, c.in);
        compute(c.index, c.a);
        const int16_t made = DocManagement::CurrentDoc;
        ASSERT_NE(made, src) << c.caption;
        const std::vector<float> got = plane(made).vec();
        for (size_t i = 0; i < c.out.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.out[i]) << c.caption << " " << i;
        EXPECT_EQ(doc(made).Caption(), QStringLiteral("[%1] %2: [%3]").arg(number + 1).arg(c.caption).arg(number));
        number += 2;
    }
}

TEST_F(PointOps, PixelMathErrorsMakeNoDocument) {
    struct Case {
        int index;
        const char* a;
        std::vector<float> in;
        const char* error;
    };
    const Case cases[] = {
        {3, "0", {1, 2}, "11|7100"},         // 1 / A
        {9, "5", {3, -5, 0}, "11|7100"},     // -5 / 0
        {9, "0", {4, 0}, "6|7100"},          // 0 / 0
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        // The calls are cleared so that reported() sees only this case's box. Each error must
        // leave the counter, the open slots and the loaded window unchanged.
        ui.calls.clear();
        rowDoc(number++, c.in);
        const int32_t before = DocManagement::DocCounter;
        const int open = int(DocManagement::DocSlots.size());
        compute(c.index, c.a);
        EXPECT_EQ(reported(), c.error) << c.index;
        EXPECT_EQ(DocManagement::DocCounter, before) << c.index;
        EXPECT_EQ(int(DocManagement::DocSlots.size()), open) << c.index;
        EXPECT_TRUE(mdiCompute::loaded()) << c.index;
    }
}

TEST_F(PointOps, ThresholdIncludesItsValue) {
    const int16_t src = rowDoc(4, {999, 1000, 1001, -2});
    DocManagement::DocCounter = 8;
    panel.calls.clear();
    mdiThreshold& w = mdiThreshold::get();
    // Opening the window makes Threshold the active tool.
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttThreshold);
    w.txtPV->setText("1000");
    // The signal is emitted by hand, since setText does not emit editingFinished.
    emit w.txtPV->editingFinished();
    w.cmdOK->click();
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    // Values at or above 1000 become 65535 and the rest become 0, so 1000 itself is included.
    EXPECT_EQ(plane(made).vec(), (std::vector<float>{0, 65535, 65535, 0}));
    EXPECT_EQ(doc(made).Caption(), "[9] Threshold of 1000: [4]");
    EXPECT_EQ(lastHistory(made), "Threshold of 1000 applied");
    // The list is refreshed again once the caption exists.
    EXPECT_GE(std::count(panel.calls.begin(), panel.calls.end(), "UpdateDocList"), 2);
    EXPECT_FALSE(mdiThreshold::loaded());

    // A fraction is written in its shortest form.
    DocManagement::CurrentDoc = src;
    mdiThreshold::get().txtPV->setText("0.5");
    emit mdiThreshold::get().txtPV->editingFinished();
    // The result of the earlier apply took 9, so this one takes 10.
    mdiThreshold::get().cmdOK_Click();
    EXPECT_EQ(doc(DocManagement::CurrentDoc).Caption(), "[10] Threshold of 0.5: [4]");
}

TEST_F(PointOps, InvertUsesTheSourcesMaximum) {
    Dispatch::RegisterBuiltCommands();
    const int16_t src = rowDoc(2, {0, 250, 1000});
    // Invert subtracts each pixel from the source's MaxFPD: 1000 - 250 = 750.
    ASSERT_EQ(doc(src).MaxFPD, 1000);
    Dispatch::Run("mnuInvert");
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(plane(made).vec(), (std::vector<float>{1000, 750, 0}));
    EXPECT_EQ(doc(made).Caption(), "[3] Inverted: [2]");
    EXPECT_EQ(lastHistory(made), "Inverted");

    // A source whose minimum is not 0 does not come back: the second
    // inversion uses the first result's maximum, 300.
    const int16_t lifted = rowDoc(5, {100, 400});
    // The first run turns {100, 400} into {300, 0} using the maximum 400. The second runs on that
    // result with maximum 300 and gives {0, 300}.
    Dispatch::Run("mnuInvert");
    Dispatch::Run("mnuInvert");
    EXPECT_EQ(plane(DocManagement::CurrentDoc).vec(), (std::vector<float>{0, 300}));
    EXPECT_EQ(plane(lifted).vec(), (std::vector<float>{100, 400}));
}

TEST_F(PointOps, MinMaxReplacesStrictlyAndInOrder) {
    rowDoc(6, {5, 10, 15, 20, 25});
    mdiMinMax& w = mdiMinMax::get();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMinMax);
    w.txtMin->setText("10");
    w.txtMax->setText("20");
    w.txtMinRep->setText("30");
    w.txtMaxRep->setText("40");
    // Below 10 becomes 30 first. The upper test then sees 30, which is above 20, so it becomes 40,
    // as 25 does. 10 and 20 themselves are kept.
    w.cmdOK->click();
    const int16_t made = DocManagement::CurrentDoc;
    // 5 becomes 30, which is above Max and becomes 40.
    EXPECT_EQ(plane(made).vec(), (std::vector<float>{40, 10, 15, 20, 40}));
    EXPECT_EQ(doc(made).Caption(), "[7] MinMax: [6]");
    EXPECT_EQ(lastHistory(made), "MinMax applied");
    EXPECT_FALSE(mdiMinMax::loaded());

    // The initial boxes clip to 0 .. 65535.
    rowDoc(8, {-5, 0, 300, 65535, 70000});
    // The boxes start from the document's range of -5 .. 70000, clipped to 0 and 65535. Applying
    // them pulls -5 up to 0 and 70000 down to 65535.
    mdiMinMax& again = mdiMinMax::get();
    EXPECT_EQ(again.txtMin->text() + " " + again.txtMinRep->text() + " " + again.txtMax->text() + " " +
                  again.txtMaxRep->text(),
              "0 0 65535 65535");
    again.cmdOK_Click();
    EXPECT_EQ(plane(DocManagement::CurrentDoc).vec(), (std::vector<float>{0, 0, 300, 65535, 65535}));
}

TEST_F(PointOps, ColourDocumentsKeepHueAndSaturation) {
    Dispatch::RegisterBuiltCommands();
    DocManagement::DocCounter = 0;
    const int16_t src = create(itColor, 3, 1);
    VBArray<float> r = planeOf(3, 1, [](int x, int) { return 100.0f * float(x + 1); });
    VBArray<float> g = planeOf(3, 1, [](int x, int) { return 40.0f * float(x); });
    VBArray<float> b = planeOf(3, 1, [](int, int) { return 10.0f; });
    // The colour document is built from R, G and B. Hue, saturation and luminance are copied out
    // as the reference for both operations.
    doc(src).Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1, 1, 1);
    doc(src).DisplayImage(true, false, false, 0, 0);
    VBArray<float> hue, sat, lum;
    doc(src).CopyFromHueImage(hue);
    doc(src).CopyFromSatImage(sat);
    doc(src).CopyFromFPDImage(lum);

    auto expectColourKept = [&](int16_t made, const std::vector<float>& lumOut) {
        ASSERT_NE(made, src);
        EXPECT_EQ(doc(made).ImageType, itColor);
        VBArray<float> h, s;
        doc(made).CopyFromHueImage(h);
        doc(made).CopyFromSatImage(s);
        EXPECT_EQ(h.vec(), hue.vec());
        EXPECT_EQ(s.vec(), sat.vec());
        EXPECT_EQ(plane(made).vec(), lumOut);
    };
    // Function 2 with A = 2 doubles only the luminance. Invert is run from the source, so
    // CurrentDoc is reset to it first, and it uses the source's MaxFPD.
    compute(2, "2");
    expectColourKept(DocManagement::CurrentDoc, {2 * lum(0, 0), 2 * lum(1, 0), 2 * lum(2, 0)});
    DocManagement::CurrentDoc = src;
    Dispatch::Run("mnuInvert");
    const float max = doc(src).MaxFPD;
    expectColourKept(DocManagement::CurrentDoc, {max - lum(0, 0), max - lum(1, 0), max - lum(2, 0)});
}

TEST_F(PointOps, ApplyWithoutAnImageReportsAndStaysOpen) {
    // With no image open, each OK gives one error box and its window stays loaded. The calls are
    // cleared between the two so that each report sees a single box.
    mdiThreshold::get().cmdOK_Click();
    EXPECT_EQ(reported(), "9|7110");
    EXPECT_TRUE(mdiThreshold::loaded());
    ui.calls.clear();
    mdiMinMax::get().cmdOK_Click();
    EXPECT_EQ(reported(), "9|7120");
    EXPECT_TRUE(mdiMinMax::loaded());
}

TEST_F(PointOps, MenuItemsOpenTheirWindows) {
    Dispatch::RegisterBuiltCommands();
    rowDoc(1, {1, 2});
    const std::pair<const char*, int32_t> tools[] = {{"mnuCompute", ToolManagement::ttCompute},
                                                     {"mnuThreshold", ToolManagement::ttThreshold},
                                                     {"mnuMinMax", ToolManagement::ttMinMax}};
    // Each menu command makes its tool the active one. Afterwards all three loaded flags are set
    // together, so opening one window does not unload another.
    for (const auto& [command, tool] : tools) {
        ASSERT_TRUE(Dispatch::Available(command)) << command;
        Dispatch::Run(command);
        EXPECT_EQ(ToolManagement::ActiveTool, tool) << command;
    }
    EXPECT_TRUE(ToolManagement::ComputeLoaded && ToolManagement::ThresholdLoaded && ToolManagement::MinMaxLoaded);
    EXPECT_TRUE(Dispatch::Available("mnuInvert"));
}

}  // namespace
