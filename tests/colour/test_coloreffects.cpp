// The colour effects tool through its controls, with the scripted Ui: the
// effects on a work image rebuilt from its source, HISTORY texts, chaining,
// closed work images and sources, and the refusal of a grey source.
#include <cmath>

#include "colour/mdicoloreffectstool.h"
#include "colourfixture.h"
#include "commalocale.h"
#include "shell/dispatch.h"

namespace {

// Red, blue, green, an orange, a grey and a cyan-green: 8-bit channels.
const float kRed[] = {255, 0, 0, 200, 80, 10};
// Each table is indexed y * 3 + x over the 3 x 2 source: the first row holds the pure red, blue
// and green pixels, and the second holds the orange, the grey (saturation 0) and the cyan-green.
const float kGreen[] = {0, 0, 255, 100, 80, 200};
const float kBlue[] = {0, 255, 0, 50, 80, 150};

// Fixture for the effects tool: it builds the coloured source and switches the tool's tab.
// TearDown unloads the tool before the base teardown, so the next test's get() opens it anew.
class ColorEffectsTest : public ColourToolTest {
protected:
    void TearDown() override {
        mdiColorEffectsTool::unload();
        ColourToolTest::TearDown();
    }
    // Adds one HISTORY line to the source so the tests can check that a work image carries exactly
    // the source's lines plus the effect's line.
    int16_t source(int32_t number = 2) {
        const int16_t s = colour(
            number, 3, 2, [](int x, int y) { return kRed[y * 3 + x]; }, [](int x, int y) { return kGreen[y * 3 + x]; },
            [](int x, int y) { return kBlue[y * 3 + x]; });
        doc(s).AddFITSHistory(QStringLiteral("Source line"));
        return s;
    }
    // The Apply button runs the effect of whichever tab is current, so each call selects the tab
    // before returning the tool.
    static mdiColorEffectsTool& tool(int tab) {
        mdiColorEffectsTool& t = mdiColorEffectsTool::get();
        t.sstabColorEffect->setCurrentIndex(tab);
        return t;
    }
    // FITSHistoryBound is used as the index of the last HISTORY line, so this reads the newest
    // entry.
    QString lastHistory(int16_t s) { return doc(s).GetFITSHistory(doc(s).FITSHistoryBound()); }
    // Luminance is compared on a 0..255 scale and hue on 0..360, so the fractional tolerance is
    // scaled for those two planes. Hue is compared only where the expected saturation is above 0,
    // because the grey pixel's hue carries no colour.
    void expectPlanesNear(int16_t a, int16_t b, float tolerance, const std::string& what) {
        const VBArray<float> la = plane(a), lb = plane(b), sa = sat(a), sb = sat(b), ha = hue(a), hb = hue(b);
        ASSERT_EQ(la.size(), lb.size()) << what;
        for (size_t i = 0; i < la.size(); ++i) {
            EXPECT_NEAR(la.vec()[i], lb.vec()[i], tolerance * 255) << what << " luminance " << i;
            EXPECT_NEAR(sa.vec()[i], sb.vec()[i], tolerance) << what << " saturation " << i;
            if (sb.vec()[i] > 0) {
                EXPECT_NEAR(ha.vec()[i], hb.vec()[i], tolerance * 360) << what << " hue " << i;
            }
        }
    }
};

}  // namespace

// The neutral value of each tab is applied in turn; each should reproduce the source within
// rounding and add only its own HISTORY line.
TEST_F(ColorEffectsTest, MiddleSettingsLeaveThePlanes) {
    const int16_t s = source();
    Dispatch::RegisterBuiltCommands();
    // Running the menu command by name opens the tool and makes it the active tool.
    ASSERT_TRUE(Dispatch::Run(QStringLiteral("mnuColorEffectsTool")));
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttColorEffectsTool);
    struct Case {
        int tab;
        const char* history;
    };
    // The hue field starts at 180, so it is set to 0 to make rotation a neutral effect too.
    tool(mdiColorEffectsTool::RotateHue).txtRotateHue->setText(QStringLiteral("0"));
    for (const Case& c : {Case{mdiColorEffectsTool::Saturation, "Color effect, saturation=1"},
                          Case{mdiColorEffectsTool::RGBBalance, "Color effect, color balance. Red:1 Grn:1 Blu:1"},
                          Case{mdiColorEffectsTool::LabColor, "Color effect, Lab color. a=1 b=1"},
                          Case{mdiColorEffectsTool::RotateHue, "Color effect, rotate hue 0 degrees."}}) {
        mdiColorEffectsTool& t = tool(c.tab);
        t.cmdApplyColorEffects->click();
        const int16_t w = t.WorkDoc.slot();
        ASSERT_NE(w, s);
        // The source is number 2; every apply in the loop reuses number 3, so the work image is
        // rebuilt in place instead of a new one being made.
        EXPECT_EQ(doc(w).Number, 3);  // one work image, rebuilt each time
        EXPECT_EQ(doc(w).Caption(), "[3] Color Effect");
        EXPECT_EQ(DocManagement::DocSlots[size_t(w)].Caption, "[3] Color Effect");
        // Exactly one line more than the source shows that each apply starts again from the source
        // rather than stacking on the previous result.
        EXPECT_EQ(doc(w).FITSHistoryBound(), doc(s).FITSHistoryBound() + 1) << c.history;
        EXPECT_EQ(lastHistory(w), c.history);
        expectPlanesNear(w, s, 1e-4f, c.history);
    }
    // No message box was raised and the Ui is not left busy after the four applies.
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(ui.isBusy());
}

// The HISTORY line has "." under a decimal comma too.
TEST_F(ColorEffectsTest, HistoryHasADecimalPointUnderADecimalComma) {
    // The comma locale lasts for the scope of the test; slider 150 must still be written as "1.5",
    // not "1,5".
    CommaLocale comma;
    source();
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Saturation);
    t.slrSaturation->setValue(150);
    t.cmdApplyColorEffects->click();
    EXPECT_EQ(lastHistory(t.WorkDoc.slot()), "Color effect, saturation=1.5");
}

// The first part checks that a second Apply rebuilds the same work image from the source. The
// second part checks that New Image takes the current image, here the work image, as the next
// source.
TEST_F(ColorEffectsTest, ApplyRebuildsFromTheSourceAndNewImageChains) {
    const int16_t s = source();
    const VBArray<float> s0 = sat(s);
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Saturation);
    t.slrSaturation->setValue(150);
    t.cmdApplyColorEffects->click();
    const int16_t w = t.WorkDoc.slot();
    const VBArray<float> once = sat(w);
    // Changing the current document between clicks must not redirect Apply, which keeps using its
    // stored source and work image.
    DocManagement::CurrentDoc = s;  // another image activated between the clicks
    t.cmdApplyColorEffects->click();
    EXPECT_EQ(t.WorkDoc.slot(), w);
    // Identical saturation after the second click proves it was applied to the source again, not
    // to the already saturated work image.
    EXPECT_EQ(sat(w).vec(), once.vec());
    EXPECT_EQ(lastHistory(w), "Color effect, saturation=1.5");
    EXPECT_EQ(doc(w).FITSHistoryBound(), doc(s).FITSHistoryBound() + 1);
    // A factor of 1.5 maps a saturation s to s^(1/1.5), so 0.5 becomes about 0.63 and 0 and 1 stay
    // fixed.
    for (size_t i = 0; i < s0.size(); ++i)
        EXPECT_NEAR(once.vec()[i], std::pow(s0.vec()[i], 1 / 1.5f), 1e-5f) << i;

    // With the work image current, a new work image saturates it again.
    DocManagement::CurrentDoc = w;
    // New Image makes the current document (w) the source and opens a fresh work image numbered 4.
    t.cmdNewImage->click();
    const int16_t w2 = t.WorkDoc.slot();
    ASSERT_NE(w2, w);
    EXPECT_EQ(t.SourceDoc.slot(), w);
    EXPECT_EQ(doc(w2).Caption(), "[4] Color Effect");
    // Two lines over the original source: w's saturation line plus the new one, so the effects
    // chain through HISTORY.
    EXPECT_EQ(doc(w2).FITSHistoryBound(), doc(s).FITSHistoryBound() + 2);
    for (size_t i = 0; i < s0.size(); ++i)
        EXPECT_NEAR(sat(w2).vec()[i], std::pow(once.vec()[i], 1 / 1.5f), 1e-5f) << i;
    // The earlier work image is left untouched by the chained one.
    EXPECT_EQ(sat(w).vec(), once.vec());
}

TEST_F(ColorEffectsTest, HueRotation) {
    source();
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::RotateHue);
    // The default angle in the hue field is 180.
    EXPECT_EQ(t.txtRotateHue->text(), "180");
    struct Case {
        const char* angle;
        float red, blue;  // hues of the red and the blue pixel
        const char* history;
    };
    // Red starts at hue 0 and blue at 240, so 180 gives 180 and 420 - 360 = 60, and -90 gives 270
    // and 150.
    for (const Case& c : {Case{"180", 180, 60, "Color effect, rotate hue 180 degrees."},
                          Case{"-90", 270, 150, "Color effect, rotate hue -90 degrees."}}) {
        t.txtRotateHue->setText(c.angle);
        t.cmdApplyColorEffects->click();
        const VBArray<float> h = hue(t.WorkDoc.slot());
        EXPECT_NEAR(h(0, 0), c.red, 1e-3f) << c.angle;
        EXPECT_NEAR(h(1, 0), c.blue, 1e-3f) << c.angle;
        EXPECT_EQ(lastHistory(t.WorkDoc.slot()), c.history);
    }
    // A full turn leaves every colour where it was.
    t.txtRotateHue->setText(QStringLiteral("360"));
    t.cmdApplyColorEffects->click();
    // Hues are compared modulo 360 because a full turn may produce 360 where the source had 0.
    const VBArray<float> h = hue(t.WorkDoc.slot()), h0 = hue(t.SourceDoc.slot());
    for (size_t i = 0; i < h.size(); ++i)
        EXPECT_NEAR(std::fmod(h.vec()[i], 360.0f), std::fmod(h0.vec()[i], 360.0f), 1e-3f) << i;
}

// The smoothing slider shows tenths of a pixel: values 1 and 2 are radii 0.1 and 0.2, too small to
// change any pixel.
TEST_F(ColorEffectsTest, SmallSmoothingRadiusChangesNothing) {
    const int16_t s = source();
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Smoothing);
    EXPECT_EQ(t.slrSmoothing->value(), 20);
    for (int value : {1, 2}) {
        t.slrSmoothing->setValue(value);
        t.cmdApplyColorEffects->click();
        const int16_t w = t.WorkDoc.slot();
        EXPECT_EQ(hue(w).vec(), hue(s).vec()) << value;
        EXPECT_EQ(sat(w).vec(), sat(s).vec()) << value;
        // The radius text is built from the slider value, for example 2 gives "Radius=0.2".
        EXPECT_EQ(lastHistory(w), QString("Color effect, smoothing. Radius=0.%1").arg(value));
    }
    // The tool is re-enabled and the Ui is no longer busy after the run.
    EXPECT_TRUE(t.isEnabled());
    EXPECT_FALSE(ui.isBusy());
}

// Chrominance only replaces every luminance pixel with the typed constant, makes that constant the
// display white with black at 0, and leaves saturation as it was. The value 1000 shows that a
// constant above the 8-bit range is taken as typed.
TEST_F(ColorEffectsTest, ChrominanceOnlyShowsItsLuminanceAsWhite) {
    const int16_t s = source();
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Chrominance);
    EXPECT_EQ(t.txtConstantLuminance->text(), "255");
    for (const char* k : {"255", "1000"}) {
        t.txtConstantLuminance->setText(k);
        t.cmdApplyColorEffects->click();
        const int16_t w = t.WorkDoc.slot();
        const float value = QString(k).toFloat();
        EXPECT_EQ(plane(w).vec(), std::vector<float>(6, value)) << k;
        EXPECT_EQ(doc(w).White, value) << k;
        EXPECT_EQ(doc(w).Black, 0.0f) << k;
        EXPECT_EQ(sat(w).vec(), sat(s).vec()) << k;
        EXPECT_EQ(lastHistory(w), QString("Color effect, chrominance only. Luminance=") + k);
    }
}

// After its work image is closed, Apply takes the current document as the source and makes a new
// work image.
TEST_F(ColorEffectsTest, ClosedWorkImageIsMadeAnewFromTheCurrentDocument) {
    const int16_t a = source(2);
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Saturation);
    t.cmdApplyColorEffects->click();
    const int16_t w = t.WorkDoc.slot();
    const int16_t b = source(10);
    DocManagement::CloseDoc(w);
    // A new document takes the closed work image's slot and must not be overwritten.
    const int16_t other = make(20, 3, 2, [](int, int) { return 7.0f; });
    DocManagement::CurrentDoc = b;
    t.cmdApplyColorEffects->click();
    EXPECT_EQ(t.SourceDoc.slot(), b);
    EXPECT_NE(t.WorkDoc.slot(), other);
    // Number 21 is the next one after document 20, so the work image is a new document.
    EXPECT_EQ(doc(t.WorkDoc.slot()).Caption(), "[21] Color Effect");
    EXPECT_EQ(plane(other).vec(), std::vector<float>(6, 7.0f));
    EXPECT_EQ(doc(other).ImageType, itImageFrame);
    // The first source stays open; only the work image was closed.
    EXPECT_TRUE(DocManagement::DocOrNull(a));
    EXPECT_TRUE(boxes().empty());
}

// A closed source and a grey current image are each refused with a box, and neither changes or
// makes an image.
TEST_F(ColorEffectsTest, ClosedSourceAndGreySourceAreRefused) {
    const int16_t s = source(6);
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Saturation);
    t.cmdApplyColorEffects->click();
    const int16_t w = t.WorkDoc.slot();
    const QString before = lastHistory(w);
    // With the source closed, Apply raises the box and leaves the existing work image's HISTORY
    // unchanged.
    DocManagement::CloseDoc(s);
    t.cmdApplyColorEffects->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"|Image [6] has been closed."}));
    EXPECT_EQ(lastHistory(w), before);
    EXPECT_FALSE(ui.isBusy());

    // A grey image current for a new work image: nothing is made.
    make(9, 3, 2, [](int x, int) { return float(x); });
    // The counter is read after the grey image is made, so any document created by New Image would
    // show as a difference.
    const int32_t made = DocManagement::DocCounter;
    t.cmdNewImage->click();
    EXPECT_EQ(boxes().back(), "Korvane advisory.|The current image is not a color image.");
    EXPECT_EQ(DocManagement::DocCounter, made);
    // The refused New Image keeps the previous work image as the tool's target.
    EXPECT_EQ(t.WorkDoc.slot(), w);
    EXPECT_FALSE(ui.isBusy());
    EXPECT_TRUE(t.isEnabled());
}

// Rolloff is applied with its default cuts and rolls, then Median and Equalize are checked for
// their HISTORY lines and untouched luminance.
TEST_F(ColorEffectsTest, RolloffMedianAndEqualizeHistory) {
    const int16_t s = source();
    // Luminance 255 at the high cut loses its colour; 200 and 80 lie between the rolls.
    mdiColorEffectsTool& t = tool(mdiColorEffectsTool::Rolloff);
    t.cmdApplyColorEffects->click();
    int16_t w = t.WorkDoc.slot();
    const VBArray<float> s0 = sat(s), s1 = sat(w);
    // The three pixels of the first row lose all saturation, while the second row keeps its
    // saturation exactly.
    for (size_t i : {0u, 1u, 2u}) EXPECT_EQ(s1.vec()[i], 0.0f) << i;
    for (size_t i : {3u, 4u, 5u}) EXPECT_EQ(s1.vec()[i], s0.vec()[i]) << i;
    EXPECT_EQ(lastHistory(w), "Color effect, saturation. LoCut:0 LoRoll:16 HiRoll:240 HiCut:255");

    struct Case {
        int tab;
        const char* history;
    };
    for (const Case& c : {Case{mdiColorEffectsTool::Median, "Color effect, median. Radius=3"},
                          Case{mdiColorEffectsTool::Equalize, "Color effect, hue equalization."}}) {
        // tool() returns the same instance as t, so t's work image is the one this click rebuilt.
        tool(c.tab).cmdApplyColorEffects->click();
        w = t.WorkDoc.slot();
        EXPECT_EQ(lastHistory(w), c.history);
        EXPECT_EQ(doc(w).FITSHistoryBound(), doc(s).FITSHistoryBound() + 1) << c.history;
        EXPECT_EQ(plane(w).vec(), plane(s).vec()) << c.history;
    }
}
