// The Blur Tool, Sharpen Highlights and Smooth Background windows: opening
// states, boxes and bars, and Apply with its pixels, caption, HISTORY line,
// refusals, errors and Cancel.
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include "filterfixture.h"
#include "filters/mdiblur.h"
#include "filters/mdisharpenhighvalues.h"
#include "filters/mdismoothbackground.h"
#include "filters/rankproc.h"
#include "filters/umask.h"
#include "shell/dispatch.h"
#include "base/mdistat.h"

namespace {

// Values without the spike fall in 10..32 from the modulo-23 pattern. The single pixel at (7,6)
// gets 90 more, which gives the filters a sharp feature to spread.
const VBArray<float> kPlane = planeOf(16, 14, [](int x, int y) { return 10 + (x * 37 + y * 11) % 23 + (x == 7 && y == 6 ? 90 : 0); });

// TearDown unloads all three windows, so a test that leaves one open does not carry it into the
// next test.
class BlurToolsTest : public FilterTest {
protected:
    void TearDown() override {
        mdiBlur::unload();
        mdiSharpenHighValues::unload();
        mdiSmoothBackground::unload();
        FilterTest::TearDown();
    }
    // Documents 1..count of plane; document `current` becomes current; its slot.
    int16_t images(int count, int current, const VBArray<float>& plane = kPlane) {
        int16_t slot = 0;
        for (int i = 1; i <= count; ++i) {
            const int16_t s = source(plane);
            if (i == current) slot = s;
        }
        // CurrentDoc is set after all documents exist, so the chosen one is current and not the
        // last one created. The slot stays 0 when `current` is outside 1..count.
        DocManagement::CurrentDoc = slot;
        return slot;
    }
    // The reference result comes from calling UMask::ApplyUnsharpMask directly on a copy. The
    // tests use contrast 0 where the window should give a plain blur.
    static VBArray<float> engine(const VBArray<float>& p, int type, float radius, float contrast, float aspect = 1) {
        VBArray<float> r = p;
        UMask::ApplyUnsharpMask(r, aspect, type, radius, contrast, -1);
        return r;
    }
};

// ---- Blur Tool ----

TEST_F(BlurToolsTest, BlurOpeningListAndRadiusBox) {
    images(1, 1);
    Dispatch::RegisterBuiltCommands();
    for (const char* name : {"mnuBlurTool", "mnuSharpenHighValues", "mnuSmoothBackground"})
        EXPECT_TRUE(Dispatch::Available(name)) << name;
    // The shared parameters are preset to other values, so the check below shows that opening the
    // window overwrites them.
    UMask::Params = {7, 3, 50};
    Dispatch::Run("mnuBlurTool");
    mdiBlur* w = mdiBlur::ifLoaded();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::BlurLoaded);
    EXPECT_EQ(w->cboMaskType->currentText(), "Gaussian");
    EXPECT_EQ(w->txtParam(0)->text(), "2.0");
    EXPECT_EQ(w->hsbParam(0)->value(), 200);
    EXPECT_EQ(w->hsbParam(0)->minimum(), 20);
    // The bar holds the radius in hundredths. 200 is 2.0, and the range 20..3200 is 0.2..32.
    EXPECT_EQ(w->hsbParam(0)->maximum(), 3200);
    EXPECT_EQ(UMask::CurrentMaskType, UMask::umGaussian);
    EXPECT_EQ(UMask::Params, (std::array<float, 3>{2, 0, -1}));

    const UMask::MaskType types[] = {UMask::umGaussian,   UMask::umParabolic, UMask::umTriangular,
                                     UMask::umPowerLaw, UMask::umBoxcar,    UMask::umCosine};
    // Index 0 comes last, so each step is a real change of type, including the return to Gaussian.
    // Every change resets the shared Params and the bar even after they were set to {9, 2, 100}.
    for (int i : {1, 2, 3, 4, 5, 0}) {
        UMask::Params = {9, 2, 100};
        w->cboMaskType->setCurrentIndex(i);
        EXPECT_EQ(UMask::CurrentMaskType, types[i]);
        EXPECT_EQ(UMask::BlurUMType, w->cboMaskType->currentText());
        EXPECT_EQ(UMask::Params, (std::array<float, 3>{2, 0, -1})) << i;
        EXPECT_EQ(w->hsbParam(0)->value(), 200);
    }

    struct Case {
        int mask;
        const char* typed;
        bool enter;
        const char* text;
        int bar;
    };
    // Power Law (3) keeps 2.5, shows 2.0 for 3.5 and raises 0.5 to 1.0. Triangular (2) and Cosine
    // (5) turn 25 into 2.0. Gaussian keeps two decimals, as in 2.344 to 2.34 at bar 234, and
    // clamps to 0.2..32 on both Enter and leaving. Params[0] is always the bar divided by 100.
    const Case cases[] = {
        {3, "2.5", true, "2.5", 250},  {3, "3.5", true, "2.0", 200},   {3, "0.5", true, "1.0", 100},
        {2, "25", true, "2.0", 200},   {5, "25", true, "2.0", 200},    {0, "2.344", true, "2.34", 234},
        {0, "50", true, "32.0", 3200}, {0, "0.1", true, "0.2", 20},    {0, "0.1", false, "0.2", 20},
        {4, "0.5", false, "1.0", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Switching to another type first makes setCurrentIndex(c.mask) fire a change, and so
        // reset to defaults, even when the mask equals the previous case's.
        w->cboMaskType->setCurrentIndex(c.mask == 0 ? 1 : 0);
        w->cboMaskType->setCurrentIndex(c.mask);
        c.enter ? enter(w->txtParam(0), c.typed) : leave(w->txtParam(0), c.typed);
        EXPECT_EQ(w->txtParam(0)->text(), c.text);
        EXPECT_EQ(w->hsbParam(0)->value(), c.bar);
        EXPECT_FLOAT_EQ(UMask::Params[0], float(c.bar) / 100);
    }
    // The bar already at its end: leaving the box shows the plain limit.
    enter(w->txtParam(0), "50");
    leave(w->txtParam(0), "50");
    EXPECT_EQ(w->txtParam(0)->text(), "32");
    EXPECT_FLOAT_EQ(UMask::Params[0], 32);
}

TEST_F(BlurToolsTest, BlurApplyUsesTheSharedSetAsItStands) {
    // Six documents exist with the third current. Apply makes document 7 from document 3, closes
    // the window and leaves the source plane untouched.
    const int16_t src = images(6, 3);
    mdiBlur::Open();
    mdiBlur* w = mdiBlur::ifLoaded();
    w->cmdExec_Click();
    EXPECT_FALSE(mdiBlur::loaded());
    EXPECT_EQ(current().Caption(), "[7] Blurred: [3]");
    EXPECT_EQ(lastHistory(current()), "Gaussian blur applied, radius = 2.0");
    const VBArray<float> blur = engine(kPlane, UMask::umGaussian, 2, 0);
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), blur.vec());
    EXPECT_EQ(planeOfDoc(src).vec(), kPlane.vec());

    // The unsharp mask tool wrote contrast 2 after this window set 0.
    DocManagement::CurrentDoc = src;
    mdiBlur::Open();
    // The contrast is written after Open reset it to 0. Apply reads the shared Params as they
    // stand at that moment, with the radius still 2.
    UMask::Params[1] = 2;
    mdiBlur::ifLoaded()->cmdExec_Click();
    // Seven documents now exist, so the new one is number 8, still made from document 3.
    EXPECT_EQ(current().Caption(), "[8] Blurred: [3]");
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    // With contrast 2 the result checked is 2·p − blur, pixel by pixel, within 1e-3.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_NEAR(r(x, y), 2 * kPlane(x, y) - blur(x, y), 1e-3) << x << "," << y;
}

TEST_F(BlurToolsTest, BlurStatusCaptionNamesTheMaskType) {
    images(1, 1);
    mdiBlur::Open();
    mdiBlur* w = mdiBlur::ifLoaded();
    w->cboMaskType->setCurrentIndex(3);
    w->Form_Activate();
    QString caption;
    // The zero timer only fires once events are processed. The test expects that to happen inside
    // Apply, while the status window is open, and records its title there.
    QTimer::singleShot(0, [&] {
        if (mdiStat* s = mdiStat::ifLoaded()) caption = s->windowTitle();
    });
    w->cmdExec_Click();
    EXPECT_EQ(caption, "Applying Power Law Blur");
    EXPECT_EQ(lastHistory(current()), "Power Law blur applied, radius = 2.0");
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), engine(kPlane, UMask::umPowerLaw, 2, 0).vec());
}

// ---- Sharpen Highlights ----

// 10..32 with one bright pixel of 122 and a ramp of 200..290 on row 0.
const VBArray<float> kBright = planeOf(16, 14, [](int x, int y) {
    // Row 0 gets a ramp of 200, 210 … 290 in its first ten pixels, giving values at and above the
    // thresholds used below.
    if (y == 0 && x < 10) return 200.0 + 10 * x;
    return 10 + (x * 37 + y * 11) % 23 + (x == 7 && y == 6 ? 90.0 : 0.0);
});

class SharpenTest : public BlurToolsTest {
protected:
    // The median is set before Open, because the opening thresholds are derived from the current
    // document's median. With 1000 they come out as 1600 and 4000.
    mdiSharpenHighValues* open(float median) {
        current().Median = median;
        mdiSharpenHighValues::Open();
        return mdiSharpenHighValues::ifLoaded();
    }
    // Only the box texts are written; no Enter or leave fires. The values are read when Apply
    // runs.
    void set(mdiSharpenHighValues* w, const char* low, const char* high) {
        w->txtThreshold(0)->setText(low);
        w->txtThreshold(1)->setText(high);
    }
};

TEST_F(SharpenTest, OpeningStateAndBars) {
    images(1, 1);
    mdiSharpenHighValues* w = open(1000);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::SharpenHighValuesLoaded);
    EXPECT_EQ(w->txtThreshold(0)->text(), "1600");
    EXPECT_EQ(w->txtThreshold(1)->text(), "4000");
    EXPECT_EQ(w->txtContrast->text(), "2.0");
    EXPECT_EQ(w->txtRadius->text(), "1.6");
    // The contrast and radius bars hold tenths: 20 is 2.0 and 16 is 1.6.
    EXPECT_EQ(w->hsbContrast->value(), 20);
    EXPECT_EQ(w->hsbRadius->value(), 16);

    // Bar 0 gives 0.1, not 0, for both radius and contrast.
    w->hsbRadius->setValue(0);
    EXPECT_EQ(w->txtRadius->text(), "0.1");
    EXPECT_FLOAT_EQ(w->Radius, 0.1f);
    w->hsbContrast->setValue(0);
    EXPECT_EQ(w->txtContrast->text(), "0.1");
    // Leaving a box moves the bar; the text changes only through the bar.
    leave(w->txtContrast, "9");
    // 9 is above the contrast bar's end. The bar goes to 40 and, because it moved, the text
    // becomes 4.0.
    EXPECT_EQ(w->hsbContrast->value(), 40);
    EXPECT_EQ(w->txtContrast->text(), "4.0");
    // 2.04 rounds the bar from 16 to 20, so the box is rewritten as 2.0.
    leave(w->txtRadius, "2.04");
    EXPECT_EQ(w->hsbRadius->value(), 20);
    EXPECT_EQ(w->txtRadius->text(), "2.0");
    // 2.03 leaves the bar at 20. The box therefore keeps what was typed, and Radius takes 2.03
    // itself.
    leave(w->txtRadius, "2.03");
    EXPECT_EQ(w->txtRadius->text(), "2.03");
    EXPECT_FLOAT_EQ(w->Radius, 2.03f);
}

TEST_F(SharpenTest, RefusalsMakeNothing) {
    images(1, 1, kBright);
    mdiSharpenHighValues* w = open(100);
    struct Case {
        const char *low, *high, *contrast, *radius, *message;
    };
    // The low thresholds tried are -1, 0 and 65535, and the high ones 70000 and 1e20, with 65535
    // refused as a low value. Contrast 5 and 0.05 lie outside the bar's 0.1..4.0. Each case
    // changes one value from an otherwise accepted set.
    const Case cases[] = {
        {"0", "70000", "2", "1.6", "One or more thresholds is out of range"},
        {"-1", "300", "2", "1.6", "One or more thresholds is out of range"},
        {"65535", "10", "2", "1.6", "One or more thresholds is out of range"},
        {"0", "1e20", "2", "1.6", "One or more thresholds is out of range"},
        {"0", "300", "5", "1.6", "Contrast parameter is out of range"},
        {"0", "300", "0.05", "1.6", "Contrast parameter is out of range"},
        {"0", "300", "2", "4.5", "Radius is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " " + c.high + " " + c.contrast + " " + c.radius);
        // Cleared each case, so messages() holds only the one refusal this case produced.
        ui.calls.clear();
        set(w, c.low, c.high);
        w->txtContrast->setText(c.contrast);
        w->txtRadius->setText(c.radius);
        w->cmdExec_Click();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(ui.messages()[0].title, "KORVANE");
        // A refusal makes no document and keeps the window open for correction.
        EXPECT_EQ(openDocuments(), 1);
        EXPECT_TRUE(mdiSharpenHighValues::loaded());
    }
}

TEST_F(SharpenTest, OnlyPixelsAtOrAboveTheUpperThresholdAreSharpened) {
    // The reference passes contrast 3 to the engine. The test asserts that the window's 2.0 gives
    // exactly this result.
    const VBArray<float> sharp = engine(kBright, UMask::umGaussian, 1.6f, 3);
    struct Case {
        const char *low, *high;
        double threshold;  // the one the run uses
    };
    // The threshold actually used is 250 and 291 when High exceeds Low. The cases 5000/3000 and
    // 0/0 fit Low + 1 when High is not above Low. At 291 nothing in the 200..290 ramp qualifies,
    // so the output equals the input.
    for (const Case& c : {Case{"5000", "3000", 5001}, Case{"0", "0", 1}, Case{"100", "250", 250},
                          Case{"0", "291", 291}}) {
        SCOPED_TRACE(c.high);
        // The document table is reset, so four new documents make the result number 5 in every
        // case.
        DocManagement::ResetForStartup();
        const int16_t src = images(4, 4, kBright);
        mdiSharpenHighValues* w = open(100);
        set(w, c.low, c.high);
        w->cmdExec_Click();
        ASSERT_FALSE(mdiSharpenHighValues::loaded());
        EXPECT_EQ(current().Caption(), "[5] Highlight Sharpened: [4]");
        // The HISTORY line echoes Low and High as typed, not the threshold the run used.
        EXPECT_EQ(lastHistory(current()), QString("Highlight Sharpened: Gaussian UM Radius:1.6, Contrast:2.0, Low:%1, "
                                                  "High:%2").arg(c.low, c.high));
        const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x)
                EXPECT_EQ(r(x, y), kBright(x, y) >= c.threshold ? sharp(x, y) : kBright(x, y)) << x << "," << y;
        EXPECT_EQ(planeOfDoc(src).vec(), kBright.vec());
    }
}

// ---- Smooth Background ----

class SmoothTest : public BlurToolsTest {
protected:
    // The median is set before opening. With 1000 the thresholds open at 1010 and 1500.
    mdiSmoothBackground* open(float median) {
        current().Median = median;
        mdiSmoothBackground::Open();
        return mdiSmoothBackground::ifLoaded();
    }
    static VBArray<float> ranked(const VBArray<float>& p, int proc, int16_t radius, float aspect = 1) {
        VBArray<float> r = p;
        // The rank reference calls RankProc::RankFilter directly, with the same 0.5f argument as
        // the tests expect the window to pass.
        RankProc::RankFilter(r, proc, radius, 0.5f, aspect);
        return r;
    }
};

TEST_F(SmoothTest, OpeningStateAndRadiusBox) {
    images(1, 1);
    mdiSmoothBackground* w = open(1000);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ToolManagement::SmoothBackgroundLoaded);
    EXPECT_EQ(w->txtThreshold(0)->text(), "1010");
    EXPECT_EQ(w->txtThreshold(1)->text(), "1500");
    // The radius bar holds hundredths, 400 for 4.0, as in the blur window.
    EXPECT_EQ(w->txtParam(0)->text(), "4.0");
    EXPECT_EQ(w->hsbParam(0)->value(), 400);
    EXPECT_EQ(w->cboMaskType->currentText(), "Mean of Median Half");
    EXPECT_EQ(UMask::SmoothBackgroundUMType, "Gaussian");

    enter(w->txtParam(0), "55");
    EXPECT_EQ(w->txtParam(0)->text(), "40.0");
    EXPECT_EQ(w->hsbParam(0)->value(), 4000);
    // Leaving with the bar already at 4000 shows the plain limit "40", while Enter had shown
    // "40.0".
    leave(w->txtParam(0), "55");
    EXPECT_EQ(w->txtParam(0)->text(), "40");
    EXPECT_EQ(w->hsbParam(0)->value(), 4000);
    enter(w->txtParam(0), "0.05");
    EXPECT_EQ(w->txtParam(0)->text(), "0.2");
    EXPECT_EQ(w->hsbParam(0)->value(), 20);
    enter(w->txtParam(0), "12.344");
    EXPECT_EQ(w->txtParam(0)->text(), "12.34");
    EXPECT_EQ(w->hsbParam(0)->value(), 1234);
    w->hsbParam(0)->setValue(1250);
    EXPECT_EQ(w->txtParam(0)->text(), "12.5");
}

TEST_F(SmoothTest, BlendFollowsTheUnsmoothedValue) {
    VBArray<float> plane = planeOf(5, 1, [](int x, int) { return std::array{90.0, 100.0, 105.0, 110.0, 120.0}[size_t(x)]; });
    const VBArray<float> smooth = planeOf(5, 1, [](int, int) { return 50.0; });
    // Low 100 and High 110: at or below 100 the smoothed value is used, at or above 110 the
    // original is kept. Between them the weight is linear, so 105 gets 0.5·50 + 0.5·105 = 77.5.
    Filters::BlendBackground(plane, smooth, 100, 110);
    EXPECT_EQ(plane.vec(), (std::vector<float>{50, 50, 77.5f, 110, 120}));
}

TEST_F(SmoothTest, ApplyRankAndGaussianSmoothing) {
    struct Case {
        int filter;
        const char* radius;
        int16_t r;
        const char* history;
    };
    // Filter index 0 (Mean of Median Half) matches rank procedure 5, index 1 (Median) procedure 3,
    // and index 2 the Gaussian engine at contrast 0. Radii round half to even, 2.5 to 2 and 3.5 to
    // 4, and 0.4 rises to 1.
    const Case cases[] = {
        {1, "4.0", 4, "Background Smooth: Median, Rad:4.0, Low:1010, Hi:1500"},
        {0, "2.5", 2, "Background Smooth: Mean of Median Half, Rad:2.5, Low:1010, Hi:1500"},
        {1, "3.5", 4, "Background Smooth: Median, Rad:3.5, Low:1010, Hi:1500"},
        {1, "0.4", 1, "Background Smooth: Median, Rad:0.4, Low:1010, Hi:1500"},
        {2, "2.5", 2, "Background Smooth: Gaussian, Rad:2.5, Low:1010, Hi:1500"},
    };
    // Every pixel below the lower threshold: the result is the smoothed plane.
    const VBArray<float> plane = planeOf(20, 18, [](int x, int y) { return 10 + (x * 37 + y * 11) % 23; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        DocManagement::ResetForStartup();
        // The second of two documents is current, so the result is number 3.
        const int16_t src = images(2, 2, plane);
        // The rank references receive this aspect of 1.5, while the Gaussian reference uses the
        // engine's default of 1.
        current().AspectRatio = 1.5f;
        mdiSmoothBackground* w = open(1000);
        w->cboMaskType->setCurrentIndex(c.filter);
        w->txtParam(0)->setText(c.radius);
        w->cmdExec_Click();
        ASSERT_FALSE(mdiSmoothBackground::loaded());
        EXPECT_EQ(current().Caption(), "[3] Background Smoothed: [2]");
        EXPECT_EQ(lastHistory(current()), c.history);
        const VBArray<float> expected = c.filter == 2 ? engine(plane, UMask::umGaussian, c.r, 0)
                                                      : ranked(plane, c.filter == 0 ? 5 : 3, c.r, 1.5f);
        EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), expected.vec());
        EXPECT_EQ(planeOfDoc(src).vec(), plane.vec());
    }
}

TEST_F(SmoothTest, EqualThresholdsBlendOverOne) {
    // 100 is smoothed, 100.5 half blended, 101 and above kept.
    const VBArray<float> plane = planeOf(12, 12, [](int x, int y) { return x < 4 ? 100.0 : x < 8 ? 100.5 : 101.0 + y; });
    images(1, 1, plane);
    mdiSmoothBackground* w = open(1000);
    w->cboMaskType->setCurrentIndex(1);
    w->txtThreshold(0)->setText("100");
    w->txtThreshold(1)->setText("100");
    w->txtParam(0)->setText("1");
    w->cmdExec_Click();
    EXPECT_EQ(lastHistory(current()), "Background Smooth: Median, Rad:1, Low:100, Hi:100");
    // Median of radius 1 is the smoothed plane the blend is checked against.
    const VBArray<float> s = ranked(plane, 3, 1);
    const VBArray<float> r = planeOfDoc(DocManagement::CurrentDoc);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const float v = plane(x, y);
            // With Low = High = 100, the weight runs over 100..101: weight v − 100, so 100.5 is an
            // even mix of smoothed and original.
            const float want = v <= 100 ? s(x, y) : v >= 101 ? v : 0.5f * s(x, y) + 0.5f * v;
            EXPECT_EQ(r(x, y), want) << x << "," << y;
        }
}

TEST_F(SmoothTest, ColourImageKeepsHueAndSaturation) {
    const VBArray<float> hue = planeOf(16, 14, [](int x, int y) { return x * 0.01 + y; });
    const VBArray<float> sat = planeOf(16, 14, [](int x, int y) { return 0.5 + x * 0.02 - y * 0.01; });
    source(kPlane, itColor);
    current().CopyToHueImage(hue);
    current().CopyToSatImage(sat);
    // The default mask, Mean of Median Half, is used, which is why the reference below is rank
    // procedure 5 with radius 2.
    mdiSmoothBackground* w = open(1000);
    w->txtParam(0)->setText("2");
    w->cmdExec_Click();
    ASSERT_EQ(openDocuments(), 2);
    // The result document stays a colour image, carrying the source's hue and saturation planes
    // unchanged.
    EXPECT_EQ(current().ImageType, itColor);
    VBArray<float> h, s;
    current().CopyFromHueImage(h);
    current().CopyFromSatImage(s);
    EXPECT_EQ(h.vec(), hue.vec());
    EXPECT_EQ(s.vec(), sat.vec());
    EXPECT_EQ(planeOfDoc(DocManagement::CurrentDoc).vec(), ranked(kPlane, 5, 2).vec());
}

TEST_F(SmoothTest, ErrorsAndCancelMakeNothing) {
    images(1, 1);
    mdiSmoothBackground* w = open(1000);
    w->cboMaskType->setCurrentIndex(2);
    // A Gaussian radius of 0.4 ends in a reported run-time error. By contrast, rank filters accept
    // 0.4 by raising it to 1.
    w->txtParam(0)->setText("0.4");
    w->cmdExec_Click();
    ASSERT_EQ(ui.messages().size(), 1u);
    // The error text shows error number, description and module number, separated by CR LF.
    EXPECT_EQ(ui.messages()[0].text, "Error number 11 occurred:\r\nDivision by zero\r\nIn module # 50080");
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(mdiSmoothBackground::loaded());

    w->cboMaskType->setCurrentIndex(1);
    w->txtParam(0)->setText("3");
    // The timer fires while Apply is running with the status window shown, and presses its Cancel.
    QTimer::singleShot(0, [] { mdiStat::get().cmdCancel->click(); });
    w->cmdExec_Click();
    EXPECT_EQ(openDocuments(), 1);
    EXPECT_TRUE(mdiSmoothBackground::loaded());
    // After Cancel the window is enabled again and the status window is gone. No document and no
    // further message appear.
    EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(mdiStat::loaded());
    EXPECT_EQ(ui.messages().size(), 1u);
}

}  // namespace
