// The false colour window through its controls, with the scripted Ui: hues by
// where each value lies between the source's display points, the saturation,
// the hue limits, the result's caption and header lines.
#include "colour/mdimakefalsecolorimage.h"
#include "colourfixture.h"
#include "shell/dispatch.h"

namespace {

class FalseColorTest : public ColourToolTest {
protected:
    void TearDown() override {
        mdiMakeFalseColorImage::unload();
        ColourToolTest::TearDown();
    }
    // A grey row of `values` numbered 3, display points 10 and 70, with a header line.
    int16_t row(const std::vector<float>& values) {
        const int16_t s = make(3, int(values.size()), 1, [&](int x, int) { return values[size_t(x)]; });
        doc(s).Black = 10;
        doc(s).White = 70;
        doc(s).AddFITSHistory(QStringLiteral("Source line"));
        return s;
    }
    // The false colour of the current document with these settings; the new document's slot.
    int16_t execute(const QString& begin, const QString& end, int saturation = 100) {
        mdiMakeFalseColorImage& w = mdiMakeFalseColorImage::get();
        w.txtBeginHue->setText(begin);
        w.txtEndHue->setText(end);
        w.slrSaturation->setValue(saturation);
        w.cmdExecute->click();
        return DocManagement::CurrentDoc;
    }
};

const std::vector<float> kRamp = {0, 10, 20, 30, 40, 50, 60, 70, 100};

void expectNear(const VBArray<float>& a, const std::vector<float>& expected, const char* what) {
    ASSERT_EQ(a.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(a.vec()[i], expected[i], 1e-3f) << what << " " << i;
}

}  // namespace

TEST_F(FalseColorTest, DefaultRangeRunsRedThroughTheHuesBackToRed) {
    const int16_t s = row(kRamp);
    Dispatch::RegisterBuiltCommands();
    ASSERT_TRUE(Dispatch::Run(QStringLiteral("mnuMakeFalseColorImage")));
    mdiMakeFalseColorImage& w = mdiMakeFalseColorImage::get();
    EXPECT_EQ(w.txtBeginHue->text(), "0");
    EXPECT_EQ(w.txtEndHue->text(), "360");
    EXPECT_EQ(w.slrSaturation->value(), 100);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttMakeFalseColorImage);
    w.cmdExecute->click();

    const int16_t f = DocManagement::CurrentDoc;
    ASSERT_NE(f, s);
    EXPECT_EQ(doc(f).ImageType, itColor);
    EXPECT_EQ(doc(f).Number, 4);
    EXPECT_EQ(doc(f).Caption(), "[4] False Color");
    EXPECT_EQ(DocManagement::DocSlots[size_t(f)].Caption, "[4] False Color");
    expectNear(hue(f), {0, 0, 60, 120, 180, 240, 300, 360, 360}, "hue");
    expectNear(plane(f), std::vector<float>(9, 255), "luminance");
    expectNear(sat(f), std::vector<float>(9, 1), "saturation");
    EXPECT_EQ(doc(f).GetFITSHistory(doc(f).FITSHistoryBound()), "Source line");
    EXPECT_EQ(plane(s).vec(), kRamp);  // the source keeps its pixels
    EXPECT_EQ(doc(s).ImageType, itImageFrame);
    // The window closes after its run.
    EXPECT_FALSE(mdiMakeFalseColorImage::loaded());
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(FalseColorTest, HueRangesSaturationAndLimits) {
    struct Case {
        const char *begin, *end;
        int saturation;
        float black, white, sat;  // hue of the first and last pixel, the saturation
    };
    // Hues outside 0..360 have no colour and are held to that range.
    for (const Case& c : {Case{"240", "0", 100, 240, 0, 1}, Case{"0", "360", 0, 0, 360, 0},
                          Case{"0", "400", 50, 0, 360, 0.5f}, Case{"-20", "120", 100, 0, 120, 1}}) {
        const int16_t s = row({0, 40, 100});
        DocManagement::CurrentDoc = s;
        const int16_t f = execute(c.begin, c.end, c.saturation);
        ASSERT_NE(f, s);
        const VBArray<float> h = hue(f);
        EXPECT_NEAR(h(0, 0), c.black, 1e-3f) << c.begin << ".." << c.end;
        EXPECT_NEAR(h(1, 0), (c.black + c.white) / 2, 1e-3f) << c.begin << ".." << c.end;
        EXPECT_NEAR(h(2, 0), c.white, 1e-3f) << c.begin << ".." << c.end;
        expectNear(sat(f), std::vector<float>(3, c.sat), c.begin);
        expectNear(plane(f), std::vector<float>(3, 255), c.begin);
    }
}

TEST_F(FalseColorTest, ColourSourceIsColouredFromItsLuminance) {
    // Red 200 and blue 100: luminance 200 and 100.
    const int16_t s = colour(
        5, 2, 1, [](int x, int) { return x == 0 ? 200.0f : 0.0f; }, [](int, int) { return 0.0f; },
        [](int x, int) { return x == 0 ? 0.0f : 100.0f; });
    doc(s).Black = 0;
    doc(s).White = 200;
    const VBArray<float> sourceHue = hue(s);
    const int16_t f = execute("0", "240");
    expectNear(hue(f), {240, 120}, "hue");
    expectNear(plane(f), {255, 255}, "luminance");
    EXPECT_EQ(hue(s).vec(), sourceHue.vec());
    EXPECT_EQ(plane(s).vec(), (std::vector<float>{200, 100}));
}
