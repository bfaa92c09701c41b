// Image registration: a run from the master through its slaves, the star
// picks and their refusals, OK's search from the master positions, Skip,
// the radius box, the data log, and images closed during a run.
#include "registerfixture.h"

namespace {

const VBArray<float> kMaster = starField(160, 160, {{40, 40}, {120, 110}});

// The centroid of the star near (x, y) on a document.
std::pair<float, float> centroid(mdiDoc& d, float x, float y) {
    EXPECT_TRUE(d.Photometry_Centroid(6, x, y));
    return {x, y};
}

TEST_F(RegisterTest, SkipOnTheMasterEndsTheRunAndLeavesEveryImageAsItWas) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    mdiDoc& master = DocManagement::Docs(m);
    const QString caption = master.Caption();
    EXPECT_EQ(master.WindowTitle(), caption + ": Select Alignment Stars");
    EXPECT_EQ(DocManagement::DocSlots[size_t(m)].Caption, caption);
    EXPECT_EQ(master.CurrentGlyph, cgApertureCircle);
    EXPECT_FALSE(w.cboSelIm->isEnabled() || w.cmdSelectSlave->isEnabled() || w.cmdRegister->isEnabled());
    pick(w, 0, 41, 39);
    EXPECT_EQ(marksOf(master, ToolManagement::ttRegister), 2);
    w.cmdSkip->click();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(master.WindowTitle(), caption);
    EXPECT_EQ(master.CurrentGlyph, 0);
    for (int16_t slot : {m, s}) EXPECT_EQ(marksOf(DocManagement::Docs(slot), ToolManagement::ttRegister), 0);
    EXPECT_EQ(planeOfDoc(m).vec(), kMaster.vec());
    EXPECT_EQ(planeOfDoc(s).vec(), starField(160, 160, {{43, 38}, {123, 108}}).vec());
    EXPECT_EQ(logText(), "Register Images\r\n");
}

TEST_F(RegisterTest, OkOnASlaveSearchesFromTheMasterPositions) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    DocManagement::Docs(s).PixelWidth = 7.4f;
    mdiRegister& w = startRun(m, {s});
    pick(w, 0, 41, 39);
    EXPECT_FALSE(w.cmdOK->isEnabled());  // two stars: both first
    pick(w, 1, 121, 111);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    w.cmdOK->click();
    mdiDoc& slave = DocManagement::Docs(s);
    EXPECT_TRUE(same_slot(w.WorkImage, s));
    EXPECT_EQ(slave.WindowTitle(), slave.Caption() + ": Select Alignment Stars");
    EXPECT_EQ(DocManagement::Docs(m).WindowTitle(), DocManagement::Docs(m).Caption());
    // The master positions marked green, then yellow.
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 8);
    EXPECT_FALSE(w.fraAlignMode->isEnabled());
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    for (auto [x, y] : {std::pair{40.0f, 40.0f}, std::pair{120.0f, 110.0f}}) {
        const auto [cx, cy] = centroid(slave, x, y);
        EXPECT_NEAR(cx, x, 0.05);
        EXPECT_NEAR(cy, y, 0.05);
    }
    EXPECT_EQ(slave.PixelWidth, 7.4f);
    EXPECT_EQ(slave.CurrentGlyph, 0);
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 0);
    EXPECT_TRUE(logText().startsWith("Register Images\r\n, dX = -3.00, dY = 2.00, Rotate = "))
        << logText().toStdString();
}

TEST_F(RegisterTest, AStarMovedBeyondTheRadiusIsFoundOnlyAfterAPick) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{60, 55}, {140, 125}}));
    mdiRegister& w = startRun(m, {s});
    w.optAlignMode[0]->click();
    EXPECT_FALSE(w.cmdStar[1]->isEnabled());
    pick(w, 0, 40, 40);
    EXPECT_TRUE(w.cmdOK->isEnabled());  // one star is enough
    w.cmdOK->click();
    const VBArray<float> before = planeOfDoc(s);
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList{"Star 1 not found!, Try again"});
    EXPECT_TRUE(loaded());
    EXPECT_EQ(planeOfDoc(s).vec(), before.vec());
    pick(w, 0, 61, 54);
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const auto [cx, cy] = centroid(DocManagement::Docs(s), 40, 40);
    EXPECT_NEAR(cx, 40, 0.05);
    EXPECT_NEAR(cy, 40, 0.05);
}

TEST_F(RegisterTest, PicksWithoutAReleaseOrOnTheOtherStarsLineAreRefused) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    pick(w, 0, 0, 0);  // no release yet: (0, 0), as the other star's empty position
    pick(w, 1, 121, 109);
    pick(w, 0, 0, 0);
    EXPECT_EQ(messageTexts(), QStringList({"You have chosen the same star", "No star found!, Try again"}));
    EXPECT_EQ(ui.messages()[0].title, "KOR for Windows");
    EXPECT_TRUE(w.cmdStar[0]->isEnabled());
    EXPECT_FALSE(w.StarPicked[0]);
    pick(w, 0, w.Pick2X, 40);  // another star, on star 2's column exactly
    EXPECT_EQ(messageTexts().last(), "You have chosen the same star");
    EXPECT_FALSE(w.cmdOK->isEnabled());
    pick(w, 0, 41, 41);
    EXPECT_TRUE(w.StarPicked[0]);
    EXPECT_TRUE(w.cmdOK->isEnabled());
    w.cmdStar[2]->click();  // Clear
    EXPECT_EQ(marksOf(DocManagement::Docs(m), ToolManagement::ttRegister), 0);
    EXPECT_TRUE(w.cmdStar[0]->isEnabled() && w.cmdStar[1]->isEnabled());
}

TEST_F(RegisterTest, RadiusBoxHoldsTwoToTwentyAndRoundsHalvesToEven) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    const struct {
        const char* typed;
        const char* shown;
        int16_t radius;
    } cases[] = {{"25", "20", 20}, {"1", "2", 2}, {"abc", "2", 2}, {"7.5", "8", 8}, {"6.5", "6", 6}};
    for (const auto& c : cases) {
        enter(w.txtRadius, c.typed);
        EXPECT_EQ(w.txtRadius->text(), c.shown) << c.typed;
        EXPECT_EQ(w.TrackRadius, c.radius) << c.typed;
        EXPECT_EQ(w.hsbRadius->value(), c.radius) << c.typed;
        EXPECT_EQ(DocManagement::Docs(m).PixelRadius, c.radius) << c.typed;
    }
}

TEST_F(RegisterTest, MasterChosenAgainAsASlaveComesBackUnchanged) {
    const int16_t m = field(kMaster);
    mdiRegister& w = startRun(m, {m});
    acceptMaster(w);
    ASSERT_TRUE(same_slot(w.WorkImage, m));
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const VBArray<float> after = planeOfDoc(m);
    // The resampling leaves the outermost columns and rows at 0.
    for (int y = 2; y < 157; ++y)
        for (int x = 2; x < 157; ++x) ASSERT_NEAR(after(x, y), kMaster(x, y), 1e-3f * kMaster(x, y)) << x << "," << y;
}

TEST_F(RegisterTest, WithoutSaveAlignDataTheLogHoldsOnlyTheHeader) {
    KOR::SaveAlignData = 0;
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    acceptMaster(w);
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    EXPECT_EQ(logText(), "Register Images\r\n");
}

TEST_F(RegisterTest, ASlaveClosedBeforeItsTurnIsLeftOut) {
    const int16_t m = field(kMaster);
    const int16_t gone = field(starField(160, 160, {{43, 38}, {123, 108}}));
    const int16_t s = field(starField(160, 160, {{42, 41}, {122, 111}}));
    const int32_t goneNumber = DocManagement::Docs(gone).Number;
    mdiRegister& w = startRun(m, {gone, s});
    pick(w, 0, 40, 40);
    pick(w, 1, 120, 110);
    DocManagement::CloseDoc(gone);
    w.cmdOK->click();
    EXPECT_EQ(messageTexts(), QStringList{QString("Image [%1] has been closed.").arg(goneNumber)});
    EXPECT_TRUE(same_slot(w.WorkImage, s));
    w.cmdOK->click();
    EXPECT_FALSE(loaded());
    const auto [cx, cy] = centroid(DocManagement::Docs(s), 120, 110);
    EXPECT_NEAR(cx, 120, 0.05);
    EXPECT_NEAR(cy, 110, 0.05);
}

TEST_F(RegisterTest, ClosingDuringARunGivesTheWorkingImageBack) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(160, 160, {{43, 38}, {123, 108}}));
    mdiRegister& w = startRun(m, {s});
    acceptMaster(w);
    w.cmdClose->click();
    EXPECT_FALSE(loaded());
    mdiDoc& slave = DocManagement::Docs(s);
    EXPECT_EQ(slave.WindowTitle(), slave.Caption());
    EXPECT_EQ(slave.CurrentGlyph, 0);
    EXPECT_EQ(marksOf(slave, ToolManagement::ttRegister), 0);
}

TEST_F(RegisterTest, SlavesOfAnotherSizeAreRefused) {
    const int16_t m = field(kMaster);
    const int16_t s = field(starField(100, 160, {{40, 40}}));
    mdiRegister& w = open();
    EXPECT_FALSE(w.cmdSelectSlave->isEnabled());
    chooseMaster(w, m);
    selectSlaves(w, {m});
    EXPECT_TRUE(w.cmdRegister->isEnabled());
    selectSlaves(w, {s});
    EXPECT_EQ(messageTexts(), QStringList{"Images selected are of different sizes."});
    EXPECT_FALSE(w.cmdRegister->isEnabled());
    EXPECT_TRUE(w.ImageList.empty());
}

}  // namespace
