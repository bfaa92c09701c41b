// Digital development: its central mean, its refusals, the radius box and the
// result document, through the window with the scripted Ui.
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <random>

#include "imagedocfixture.h"
#include "brightness/ddp.h"
#include "brightness/mdiddp.h"
#include "commalocale.h"
#include "shell/dispatch.h"

namespace {

class DDPTest : public ImageToolTest {
protected:
    void TearDown() override {
        mdiDDP::unload();
        ImageToolTest::TearDown();
    }
    // Apply with the given toe, shoulder, sky and radius; true when a document was made.
    bool apply(float toe, float shoulder, float sky, float radius) {
        mdiDDP& w = mdiDDP::get();
        w.Param = {toe, shoulder, sky, radius};
        const int32_t before = DocManagement::DocCounter;
        w.cmdOK_Click();
        return DocManagement::DocCounter != before;
    }
};

TEST_F(DDPTest, CentralMeanStopsOneShortOfTheFarEdges) {
    // 100 x 50: m = 4, window x 4..96, y 4..46; 1 inside it, 1000 outside.
    const VBArray<float> b =
        planeOf(100, 50, [](int x, int y) { return x >= 4 && x <= 96 && y >= 4 && y <= 46 ? 1.0f : 1000.0f; });
    EXPECT_EQ(DDP::CentralMean(b, 4), 1.0f);
}

TEST_F(DDPTest, SmallImageAndZeroMeanMakeNothing) {
    make(1, 10, 200, [](int x, int y) { return float(x + y); });
    EXPECT_FALSE(apply(0, 100, 0, 1));
    make(2, 20, 20, [](int, int) { return 1200.0f; });
    EXPECT_FALSE(apply(0, 0, 1200, 1));
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_TRUE(ui.messages()[0].text.startsWith("Error number 9 occurred:"));
    EXPECT_TRUE(ui.messages()[0].text.endsWith("In module # 7000"));
    EXPECT_EQ(ui.messages()[1].title + "|" + ui.messages()[1].text,
              "KOR for Windows|Error, Average Value of zero for Flat Frame.");
    EXPECT_TRUE(mdiDDP::loaded());
}

TEST_F(DDPTest, TypedRadiusFollowsTheScrollBar) {
    make(1, 20, 20, [](int x, int) { return float(x); });
    mdiDDP& w = mdiDDP::get();
    struct Case {
        const char* typed;
        const char* shown;
        int bar;
        float radius;
    };
    const Case cases[] = {{"2.3456", "2.35", 235, 2.35f}, {"100", "40", 4000, 40}, {"0", "0.1", 10, 0.1f},
                          {"-3", "0.1", 10, 0.1f}};
    for (const Case& c : cases) {
        w.txtRad->setText(c.typed);
        w.txtRad_LostFocus();
        EXPECT_EQ(w.txtRad->text(), c.shown) << c.typed;
        EXPECT_EQ(w.hsbRad->value(), c.bar) << c.typed;
        EXPECT_FLOAT_EQ(w.Param[3], c.radius) << c.typed;
    }
    // A value that rounds to the bar's present value keeps its text.
    w.txtRad->setText("0.104");
    w.txtRad_LostFocus();
    EXPECT_EQ(w.txtRad->text(), "0.104");
    EXPECT_FLOAT_EQ(w.Param[3], 0.104f);
    // A step of the bar writes the radius through "0.0##".
    w.hsbRad->setValue(250);
    EXPECT_EQ(w.txtRad->text(), "2.5");
    EXPECT_FLOAT_EQ(w.Param[3], 2.5f);
}

TEST_F(DDPTest, ResultCaptionHistoryAndStretch) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(1000, 6000);
    const int16_t src = make(7, 60, 40, [&](int, int) { return noise(rng); });
    const DDP::Parameters p{0, 5000, 1200, 2.5f};
    VBArray<float> unstretched = DDP::Develop(doc(src), p);

    DocManagement::DocCounter = 11;
    ASSERT_TRUE(apply(p.Toe, p.Shoulder, p.Sky, p.Radius));
    const int16_t made = DocManagement::CurrentDoc;
    EXPECT_EQ(doc(made).Caption(), "[12] DDP: [7]");
    EXPECT_EQ(doc(made).GetFITSHistory(doc(made).FITSHistoryBound()),
              "DDP applied, Radius = 2.5, Sky = 1200, Toe = 0, Shoulder = 5000");
    EXPECT_FALSE(mdiDDP::loaded());

    // The extremes are the unstretched plane's 1 % and 99.9 % points.
    const int16_t check = create(itImageFrame, 60, 40);
    doc(check).CopyToFPDImage(unstretched);
    doc(check).LoPoint = 0.01f;
    doc(check).HiPoint = 0.999f;
    doc(check).ImageStatistics_BigHisto();
    const VBArray<float> r = plane(made);
    const auto [lo, hi] = std::minmax_element(r.vec().begin(), r.vec().end());
    EXPECT_FLOAT_EQ(*lo, doc(check).Black);
    EXPECT_FLOAT_EQ(*hi, doc(check).White);
    EXPECT_LT(doc(check).Black, doc(check).White);
}

TEST_F(DDPTest, QuotientClipsBeforeTheToe) {
    // Sky 0, shoulder 0 on a plane of 0 and 100: B is the blur, M its mean;
    // zero pixels stay 0 and the toe lifts every pixel.
    const int16_t src = make(1, 30, 30, [](int x, int) { return x < 15 ? 0.0f : 100.0f; });
    doc(src).PVlimit = 40;
    const VBArray<float> out = DDP::Develop(doc(src), {5, 0, 0, 1});
    EXPECT_EQ(out(0, 0), 5.0f);
    const float maxV = *std::max_element(out.vec().begin(), out.vec().end());
    EXPECT_EQ(maxV, 45.0f);  // quotients above PVlimit are cut to it, then raised by the toe
}

TEST_F(DDPTest, CommandsAreRegistered) {
    Dispatch::RegisterBuiltCommands();
    make(1, 20, 20, [](int x, int) { return float(x); });
    for (const char* name : {"mnuImageMath", "mnuImageMask", "mnuDDP"}) EXPECT_TRUE(Dispatch::Available(name)) << name;
    Dispatch::Run("mnuDDP");
    EXPECT_TRUE(mdiDDP::loaded());
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttDDP);
}

}  // namespace

// The HISTORY line has "." under a decimal comma too.
TEST(DDPHistory, LineHasADecimalPointUnderADecimalComma) {
    CommaLocale comma;
    EXPECT_EQ(DDP::HistoryLine({0.5f, 5000.5f, 1200.25f, 2.5f}).toStdString(),
              "DDP applied, Radius = 2.5, Sky = 1200.25, Toe = 0.5, Shoulder = 5000.5");
}
