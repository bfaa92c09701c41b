// The Fix Venetian Blind Effect window, offscreen with the scripted Ui: its
// strength on opening, the padded run and its result document, the refusal.
#include "../document/windowfixture.h"
#include "multiscale/mdifixvenetianblind.h"
#include "base/mdistat.h"

namespace {

using W = mdiFixVenetianBlind;

class VenetianBlindWindow : public WindowTest {
protected:
    void TearDown() override {
        W::unload();
        mdiStat::unload();
        WindowTest::TearDown();
    }
};

TEST_F(VenetianBlindWindow, PaddedRunGivesTheSourceSizeBackAndCloses) {
    DocManagement::DocCounter = 3;
    const int16_t src = create(itImageFrame, 100, 60);
    // Blinds over a level field: the padding's median is the level.
    doc(src).CopyToFPDImage(planeOf(100, 60, [](int, int y) { return y % 2 ? 40.0f : 60.0f; }));
    doc(src).Median = 50.0f;
    W& w = W::showForm();
    EXPECT_EQ(w.windowTitle(), "Fix Venetian Blind Effect");
    EXPECT_TRUE(w.opbStrength_1->isChecked());
    EXPECT_EQ(w.Strength, 1);
    w.opbStrength_2->click();
    EXPECT_EQ(w.Strength, 2);
    w.cmdApply->click();
    EXPECT_FALSE(ToolManagement::FixVenetianBlindLoaded);
    EXPECT_EQ(w.FFTSize, 128);
    const int16_t made = DocManagement::CurrentDoc;
    ASSERT_NE(made, src);
    EXPECT_EQ(doc(made).Caption(), "[5] Venetian Blind Fixed: [4]");
    EXPECT_EQ(doc(made).GetFITSHistory(doc(made).FITSHistoryBound()), "Venetian Blind Tool applied.");
    VBArray<float> p;
    doc(made).CopyFromFPDImage(p);
    ASSERT_EQ(p.count(1), 100u);
    ASSERT_EQ(p.count(2), 60u);
    // Away from the padding's edge, the rows have been brought together.
    for (int y = 20; y < 40; ++y) EXPECT_NEAR(p(50, y), 50.0f, 3.0f) << y;

    // Reopened: normal strength again.
    W& again = W::showForm();
    EXPECT_TRUE(again.opbStrength_1->isChecked());
    EXPECT_EQ(again.Strength, 1);
}

TEST_F(VenetianBlindWindow, TooLargeIsRefusedAndTheWindowStays) {
    create(itImageFrame, 8, 4097);
    const int16_t counter = DocManagement::DocCounter;
    W& w = W::showForm();
    w.cmdApply_Click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Image too large"});
    EXPECT_TRUE(ToolManagement::FixVenetianBlindLoaded);
    EXPECT_EQ(DocManagement::DocCounter, counter);
}

}  // namespace
