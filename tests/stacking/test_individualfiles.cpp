// The greyscale individual-files run through the auto-process window.
#include <QFileInfo>

#include "filesizelimit.h"
#include "fileio/batchparams.h"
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

// The disk fills up in the last bytes of one frame's file: that file is
// reported and left out, the frame before it is written whole, and the run
// still ends.
TEST_F(IndividualFiles, AFrameTheDiskCannotHoldIsReportedAndLeavesNoFile) {
    QStringList notes;  // a second header block for s1's file
    for (int i = 0; i < 40; ++i) notes << QStringLiteral("NOTE%1  = %2").arg(i, 2, 10, QLatin1Char('0')).arg(i, 20);
    write("m.fit", Frame(100));
    write("s1.fit", Frame(300).with(notes));
    mdiMultiProc& w = prepare({"m.fit", "s1.fit"}, 0);
    ASSERT_EQ(MultiProc::FITSSaveBitpix, -32);
    {
        // m.fts takes 14,400 bytes; s1.fts, 17,280, meets the full disk in its
        // last block, which the FITS library writes as it closes the file.
        FileSizeLimit full(17000);
        w.cmdOK_Click();
    }
    EXPECT_EQ(QDir(out()).entryList(QDir::Files | QDir::Hidden), QStringList({"m.fts"}));
    EXPECT_EQ(QFileInfo(out() + "/m.fts").size(), 14400);
    ASSERT_TRUE(FileIO::LoadImage(out() + "/m.fts"));
    EXPECT_NEAR(KOR::CCDImage.FPDImage(5, 5), 100, 1e-3);
    QStringList messages;
    for (const auto& c : ui.calls)
        if (c.kind == "message") messages << c.text;
    EXPECT_EQ(messages, QStringList({"error writing to FITS file"}));
    EXPECT_EQ(w.lblStat->text(), "Done");
}

}  // namespace
