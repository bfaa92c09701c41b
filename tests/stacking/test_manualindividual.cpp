// Individual files by manual tracking: the master is saved as the master
// load prepared it, each slave accepted with manual OK as its own file.
#include "individualfixture.h"

namespace {

class ManualIndividual : public IndividualFiles {};

TEST_F(ManualIndividual, TheMasterIsTurnedOnceAndSkippedSlavesWriteNothing) {
    write("m.fit", Frame(100));
    write("s1.fit", Frame(300));
    write("s2.fit", Frame(500));
    mdiMultiProc& w = prepare({"m.fit", "s1.fit", "s2.fit"}, 0);
    // Chosen before OK loads the master.
    w.chkRotate->click();
    w.optRotation[0]->click();
    ASSERT_TRUE(w.Rot90CW);
    w.optStarSelect[1]->setChecked(true);
    w.cmdOK_Click();
    ASSERT_TRUE(w.fraManTrack->isVisibleTo(&w));
    w.cmdSkip_Click();
    w.cmdManOK_Click();
    EXPECT_EQ(outputs(), QStringList({"m.fts", "s2.fts"}));
    EXPECT_EQ(dialogs, std::vector<int32_t>{0});
    EXPECT_EQ(w.lblStat->text(), "Done");
    // A 60 x 41 frame turned a quarter once (twice would give 60 x 41 again).
    for (const char* name : {"m.fts", "s2.fts"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(FileIO::LoadImage(out() + "/" + name));
        EXPECT_EQ(KOR::CCDImage.ImageWidth, 41);
        EXPECT_EQ(KOR::CCDImage.ImageHeight, 60);
    }
    EXPECT_NEAR(KOR::CCDImage.FPDImage(5, 5), 500, 1e-3);
}

}  // namespace
