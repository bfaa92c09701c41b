// The greyscale individual-files run through the auto-process window.
#include "individualfixture.h"

namespace {

TEST_F(IndividualFiles, EveryFrameIsSavedUnderItsOwnRootName) {
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.fit").arg(i);
        write(names.back(), Frame(float(100 * (i + 1))).exp(float(15 * (i + 1))));
    }
    mdiMultiProc& w = prepare(names, 0);
    w.cmdOK_Click();
    EXPECT_EQ(outputs(), QStringList({"f0.fts", "f1.fts", "f2.fts", "f3.fts", "f4.fts"}));
    // Each file keeps its frame's own exposure, the master's too.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(FileIO::LoadImage(out() + QStringLiteral("/f%1.fts").arg(i)));
        EXPECT_EQ(KOR::CCDImage.Exposure, float(15 * (i + 1))) << i;
    }
    EXPECT_EQ(dialogs, std::vector<int32_t>{0});
    EXPECT_FALSE(header("f0.fts").contains("Original image"));
    EXPECT_TRUE(header("f2.fts").contains(("Original image: " + path("f2.fit")).toLatin1()));
    EXPECT_EQ(w.lblStat->text(), "Done");
    // Each file holds its own frame.
    ASSERT_TRUE(FileIO::LoadImage(out() + "/f3.fts"));
    EXPECT_NEAR(KOR::CCDImage.FPDImage(5, 5), 400, 1e-3);
}

TEST_F(IndividualFiles, BmpShowsNoOptionWindowAndRejectedSlavesWriteNothing) {
    write("m.fit", Frame(100, {{30, 20}}));
    write("s1.fit", Frame(300));
    write("s2.fit", Frame(500));
    mdiMultiProc& w = prepare({"m.fit", "s1.fit", "s2.fit"}, 4, 1);
    w.cmdOK_Click();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(outputs(), QStringList({"m.bmp"}));
}

}  // namespace

namespace {

// The master load turns the master before the run; the slaves are turned only
// after they are judged, so their size is compared with the unturned master.
TEST_F(IndividualFiles, TurnedNonSquareFramesAreAllSaved) {
    write("m.fit", Frame(100));
    write("s1.fit", Frame(300));
    mdiMultiProc& w = prepare({"m.fit", "s1.fit"}, 0);
    w.chkRotate->click();
    w.optRotation[0]->click();
    ASSERT_TRUE(w.Rot90CW);
    w.cmdOK_Click();
    EXPECT_EQ(outputs(), QStringList({"m.fts", "s1.fts"}));
    EXPECT_EQ(MultiProc::RejectedFrames, 0);
    ASSERT_TRUE(FileIO::LoadImage(out() + "/s1.fts"));
    EXPECT_EQ(KOR::CCDImage.ImageWidth, 41);
    EXPECT_EQ(KOR::CCDImage.ImageHeight, 60);
    EXPECT_NEAR(KOR::CCDImage.FPDImage(5, 5), 300, 1e-3);
}

}  // namespace
