// The greyscale average and sum stack run through the auto-process window.
#include "base/numberformat.h"
#include "stackfixture.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmSumStack;

// Adds nothing to StackTest. It gives these tests their own name.
class AverageStack : public StackTest {};

TEST_F(AverageStack, NoAlignmentGivesTheMeanOrTheSumWithCaptionHistoryAndExposure) {
    struct Case {
        int mode;
        float value;
        const char* what;
        float exposure;
    };
    // The frames are flat skies of 100, 200 and 600, each 60 s. Their mean is 900 / 3 = 300 and
    // their sum is 900. The average keeps one frame's 60 s and the sum adds 3 x 60 = 180 s. The
    // captions end in a space.
    for (const Case& c : {Case{pmAverageStack, 300, "Average of 3 images ", 60}, Case{pmSumStack, 900, "Sum of 3 images ", 180}}) {
        SCOPED_TRACE(c.what);
        write("a.fts", Frame(100).exp(60));
        write("b.fts", Frame(200).exp(60));
        write("c.fts", Frame(600).exp(60));
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, c.mode);
        w.cmdOK_Click();
        const VBArray<float> r = result(w);
        // 60 is the frame's default width. The pixel (59, 40) is the last one of a 60 x 41 frame.
        ASSERT_EQ(r.count(1), 60);
        EXPECT_FLOAT_EQ(r(0, 0), c.value);
        EXPECT_FLOAT_EQ(r(59, 40), c.value);
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: ").arg(d.Number) + c.what);
        EXPECT_TRUE(history(w).contains(c.what));
        EXPECT_FLOAT_EQ(d.Exposure, c.exposure);
        EXPECT_TRUE(d.ImageModified);
        EXPECT_EQ(w.lblStat->text(), "Done");
        // The log ends with the master's path, then one line per slave with its number and full
        // path, each ended by CRLF.
        EXPECT_TRUE(logText().endsWith("a.fts\r\nSlave file 1: " + path("b.fts") + "\r\nSlave file 2: " +
                                       path("c.fts") + "\r\n"));
        // Unloading the log and the window lets the second case start with an empty log and a new
        // window.
        frmMLog::unload();
        mdiMultiProc::unload();
    }
}

TEST_F(AverageStack, ThePanelListsTheMasterAndTheResultUnderTheirCaptions) {
    // The panel's image list follows the master window's caption when the
    // master is loaded and when the result replaces it.
    write("m.fts", Frame(100));
    write("s.fts", Frame(300));
    mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack);
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done");
    expectListed(w);
}

TEST_F(AverageStack, TheStatusNamesTheSlaveAndItsPathOnTheirOwnLine) {
    write("m.fts", Frame(100, {{30, 20}}));
    write("s.fts", Frame(300, {{30, 20}}));
    // With alignment 1 the master is loaded during setUp and its star is set at (30, 20). The
    // slave's star is at the same place.
    mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack, 1, {30, 20});
    // Read in the event-loop turn of the slave's alignment.
    QString seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Keeps only the first "Processing" status. Texts shown later in the run, up to "Done", do
        // not replace it.
        if (seen.isEmpty() && w.lblStat->text().startsWith("Processing")) seen = w.lblStat->text();
    });
    watch.start();
    w.cmdOK_Click();
    // The status ends the line after the slave's number and a colon, and puts the path on the next
    // line.
    EXPECT_EQ(seen, "Processing slave file 1/1: \r\n" + path("s.fts"));
    EXPECT_EQ(w.lblStat->text(), "Done");
}

TEST_F(AverageStack, AShiftedSlaveCountsOnlyWhereItCovers) {
    // The slave's star is 10 pixels right of the master's: aligned, the slave
    // leaves the last 10 columns uncovered.
    for (int mode : {pmAverageStack, pmSumStack}) {
        SCOPED_TRACE(mode);
        write("m.fts", Frame(100, {{30, 20}}));
        write("s.fts", Frame(300, {{40, 20}}));
        mdiMultiProc& w = setUp({"m.fts", "s.fts"}, mode, 1, {30, 20});
        w.hsbRadius->setValue(12);  // the search reaches the moved star
        w.cmdOK_Click();
        const VBArray<float> r = result(w);
        // This column is covered by both frames. The average is (100 + 300) / 2 = 200 and the sum
        // is 400.
        EXPECT_NEAR(r(5, 5), mode == pmAverageStack ? 200 : 400, 1e-3);
        // Column 55 lies past 50, where the shifted slave gives nothing. Both modes then hold the
        // master's 100 alone, so the sum does not double it there.
        EXPECT_NEAR(r(55, 5), 100, 1e-3);  // the master alone
        // The star peaks at 100 + 1000 in the master and 300 + 1000 in the aligned slave. That
        // gives 1200 for the average and 2400 for the sum, allowing 1 for sub-pixel alignment.
        EXPECT_NEAR(r(30, 20), mode == pmAverageStack ? 1200 : 2400, 1);
        EXPECT_TRUE(logText().contains("Slave file 1: " + path("s.fts") + ", dX = ")) << logText().toStdString();
        frmMLog::unload();
        mdiMultiProc::unload();
    }
}

// Neither slave has a star, so neither can be aligned. The result is the master alone, counted as
// 1 image.
TEST_F(AverageStack, EverySlaveRejectedGivesTheMaster) {
    write("m.fts", Frame(100, {{30, 20}}));
    write("s1.fts", Frame(300));
    write("s2.fts", Frame(500));
    mdiMultiProc& w = setUp({"m.fts", "s1.fts", "s2.fts"}, pmAverageStack, 1, {30, 20});
    w.cmdOK_Click();
    const VBArray<float> r = result(w);
    EXPECT_FLOAT_EQ(r(5, 5), 100);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 1 images ").arg(d.Number));
    EXPECT_TRUE(history(w).contains("Average of 1 images "));
    EXPECT_EQ(MultiProc::RejectedFrames, 2);
    // The rejection reason follows the path directly, with no separator between them.
    EXPECT_TRUE(logText().endsWith("Slave file 2: " + path("s2.fts") + "Unable to find alignment stars, rejecting image\r\n"));
}

TEST_F(AverageStack, ExposureAndMidTimeDescribeTheFramesUsed) {
    // Six 60 s frames, the fourth without its star: five are summed.
    QStringList names;
    for (int i = 0; i < 6; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        Frame f = Frame(100).exp(60).date("2024-03-10T01:00:00");
        if (i != 3) f.stars = {{30, 20}};
        write(names.back(), f);
    }
    // The five frames with a star are summed: 5 x 60 = 300 s.
    mdiMultiProc& w = setUp(names, pmSumStack, 1, {30, 20});
    w.cmdOK_Click();
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_FLOAT_EQ(d.Exposure, 300);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Sum of 5 images ").arg(d.Number));
    // Every frame starts at 01:00:00 and lasts 60 s, so each mid-exposure is 01:00:30 and so is
    // their mean.
    EXPECT_EQ(d.ImageDateMidpoint.toString(), "2024-03-10");
    EXPECT_EQ(d.ImageTimeMidpoint.toString(), "01:00:30.000");
    // The window is unloaded so that setUp can open a new one for the average.
    mdiMultiProc::unload();
    // The average counts the same five.
    mdiMultiProc& a = setUp(names, pmAverageStack, 1, {30, 20});
    a.cmdOK_Click();
    EXPECT_EQ(doc(a.MasterDoc).Caption(),
              QStringLiteral("[%1]Track & Stack: Average of 5 images ").arg(doc(a.MasterDoc).Number));
    EXPECT_TRUE(history(a).contains("Average of 5 images "));
}

// The mid-exposures are 23:59:30 on the 9th and 00:00:30 on the 10th. Their mean, 00:00:00, falls
// on the 10th, so the midpoint date must move forward.
TEST_F(AverageStack, MeanMidExposureAcrossMidnightKeepsItsDate) {
    write("a.fts", Frame(100).exp(60).date("2024-03-09T23:59:00"));
    write("b.fts", Frame(100).exp(60).date("2024-03-10T00:00:00"));
    mdiMultiProc& w = setUp({"a.fts", "b.fts"}, pmAverageStack);
    w.cmdOK_Click();
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.ImageDateMidpoint.toString(), "2024-03-10");
    EXPECT_EQ(d.ImageTimeMidpoint.toString(), "00:00:00.000");
    EXPECT_EQ(d.ImageDate.toString(), "2024-03-09");  // the master's, with its time
    EXPECT_EQ(d.ImageTime.toString().left(8), "23:59:00");
}

TEST_F(AverageStack, ADriftingStarIsFollowedAndNotRejectedAsElongated) {
    // The star moves 3 pixels a frame: 9 pixels (1.5 x Radius 6) by the last.
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << QStringLiteral("d%1.fts").arg(i);
        write(names.back(), Frame(100, {{30 + 3 * i, 20}}));
    }
    mdiMultiProc& w = setUp(names, pmAverageStack, 1, {30, 20});
    // Turns on the elongation check, which is off when the window opens.
    w.chkElongation->click();
    // Radius is set after setUp. Each frame's star is only 3 pixels from the one before, but the
    // last is 9 from the master's. The test expects no frame to be rejected.
    w.Radius = 6;
    w.cmdOK_Click();
    EXPECT_EQ(MultiProc::RejectedFrames, 0);
    EXPECT_EQ(doc(w.MasterDoc).Caption(), QStringLiteral("[%1]Track & Stack: Average of 4 images ").arg(doc(w.MasterDoc).Number));
}

TEST_F(AverageStack, AnElongationEqualToTheLimitPasses) {
    // An oval star (sigma 1.2 across, drawn twice 1 pixel apart), the same in
    // every frame: the limit set to its own elongation lets it through; the
    // next float below rejects it.
    const Frame oval(100, {{30, 20}, {31, 20}});
    write("m.fts", oval);
    write("s.fts", oval);
    float e = 0;
    for (bool atLimit : {true, false}) {
        SCOPED_TRACE(atLimit);
        mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack, 1, {30, 20});
        w.chkElongation->click();
        ASSERT_TRUE(w.chkElongation->isChecked());
        // The elongation is measured once, on the master, at the window's star with radii Radius,
        // Radius + 2 and Radius + 6. The second pass reuses that value.
        if (atLimit) e = doc(w.MasterDoc).Elongation(w.Star1X, w.Star1Y, w.Radius, w.Radius + 2, w.Radius + 6);
        ASSERT_GT(e, 0.01f);  // measurably oval
        // The limit is set to e itself, then to the largest float below e. This tests that a value
        // equal to the limit passes and only a greater one is rejected.
        MultiProc::Param[MultiProc::prmElongation] = atLimit ? e : std::nextafter(e, 0.0f);
        w.cmdOK_Click();
        EXPECT_EQ(MultiProc::RejectedFrames, atLimit ? 0 : 1);
        // Formatted to three decimals, as the log line shows it.
        const QString text = "Alignment star elongation = " + NumberFormat::Format(e, "#0.000");
        if (atLimit)
            EXPECT_EQ(doc(w.MasterDoc).Caption(),
                      QStringLiteral("[%1]Track & Stack: Average of 2 images ").arg(doc(w.MasterDoc).Number));
        else
            EXPECT_TRUE(logText().endsWith(text + ", too elongated, rejecting image\r\n")) << logText().toStdString();
        frmMLog::unload();
        mdiMultiProc::unload();
    }
}

// Ten frames make a master and nine slaves.
TEST_F(AverageStack, StopDuringSlaveThreeStillJudgesItAndEndsDone) {
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(100, {{30, 20}}));
    }
    mdiMultiProc& w = setUp(names, pmAverageStack, 1, {30, 20});
    // Stop is pressed while slave 3 is being processed.
    stopAtSlave(w, 3);
    w.cmdOK_Click();
    mdiDoc& d = doc(w.MasterDoc);
    // The result is the master plus slaves 1 to 3. Slave 3 is still judged and counted after Stop,
    // and slave 4 is never reached.
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 4 images ").arg(d.Number));
    EXPECT_EQ(w.lblStat->text(), "Done");
    EXPECT_TRUE(logText().contains("Slave file 3: " + path("f3.fts") + ", dX = "));
    EXPECT_FALSE(logText().contains("Slave file 4: "));
}

TEST_F(AverageStack, ASlaveThatFailsToLoadEndsTheRunWithTheMasterShown) {
    write("m.fts", Frame(100));
    write("s.fts", Frame(300));
    mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack);
    // The slave is spoiled after it was selected, so only its load during the run fails.
    fitstest::writeBytes(path("s.fts"), "not a FITS file");
    w.cmdOK_Click();
    // The recorded box holds its title and its text, split by "|".
    EXPECT_EQ(boxes().back(), "Autoprocess Error|Error loading slave file: " + path("s.fts") + ", quitting");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1] Master Image").arg(d.Number));
    // The master keeps its caption and its pixels: 100 is the master's sky.
    EXPECT_FLOAT_EQ(result(w)(3, 3), 100);
}

TEST_F(AverageStack, ASlaveOfAnotherSizeIsRejected) {
    write("a.fts", Frame(100).size(100, 100));
    // This frame is one column wider than the master.
    write("b.fts", Frame(700).size(101, 100));
    write("c.fts", Frame(300).size(100, 100));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmAverageStack);
    w.cmdOK_Click();
    const VBArray<float> r = result(w);
    EXPECT_EQ(r.count(1), 100);
    // Frames a and c are left, so the value is (100 + 300) / 2 = 200.
    EXPECT_FLOAT_EQ(r(50, 50), 200);
    EXPECT_EQ(MultiProc::RejectedFrames, 1);
    EXPECT_TRUE(logText().contains("Slave file 1: " + path("b.fts") + "Frame size differs from the master frame, rejecting image\r\n"));
}

TEST_F(AverageStack, ASlaveOfAnotherSizeIsRejectedWithoutADisplayError) {
    // The master window cannot show a plane of another size: the frame is
    // turned away before it is put there, in every greyscale mode.
    struct Case {
        const char* name;
        int mode, w, h;
        // With the 700 frame rejected, the frames left are 100, 300 and 500, so mean and median
        // are both 300.
        float want;  // mean and median of 100, 300, 500
    } cases[] = {{"average, narrower", pmAverageStack, 50, 41, 300}, {"average, taller", pmAverageStack, 60, 45, 300},
                 {"median, narrower", MultiProc::pmMedianStack, 50, 41, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts the boxes before the run, so any box this case raises shows up in the comparison.
        const size_t before = boxes().size();
        write("a.fts", Frame(100));
        write("b.fts", Frame(700).size(c.w, c.h));
        write("c.fts", Frame(300));
        write("d.fts", Frame(500));
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts", "d.fts"}, c.mode);
        w.cmdOK_Click();
        EXPECT_EQ(boxes().size(), before) << boxes().back().toStdString();
        EXPECT_EQ(w.lblStat->text(), "Done");
        EXPECT_EQ(MultiProc::RejectedFrames, 1);
        EXPECT_NEAR(result(w)(30, 20), c.want, 1e-3);
        mdiMultiProc::unload();
    }
}

TEST_F(AverageStack, AnImageOpenedBeforeOkDoesNotEnterTheStack) {
    write("m.fts", Frame(100, {{30, 20}}));
    write("s.fts", Frame(300, {{30, 20}}));
    write("other.fts", Frame(5000, {{30, 20}}));
    mdiMultiProc& w = setUp({"m.fts", "s.fts"}, pmAverageStack, 1, {30, 20});
    // This frame's sky of 5000 would lift the mean to (100 + 300 + 5000) / 3 = 1800 if it were
    // stacked. The expected 200 is the two selected frames alone.
    ASSERT_TRUE(FileIO::LoadImage(path("other.fts")));  // what an Open Image leaves in the staging record
    w.cmdOK_Click();
    EXPECT_NEAR(result(w)(5, 5), 200, 1e-3);
}

TEST_F(AverageStack, ResamplingDoublesEveryFrameAndNothingIsLoggedWithoutAlignData) {
    // Overrides the fixture's setting of 1, so the run writes no alignment lines and the log stays
    // empty.
    KOR::SaveAlignData = 0;
    write("a.fts", Frame(100).size(765, 510));
    write("b.fts", Frame(300).size(765, 510));
    mdiMultiProc& w = setUp({"a.fts", "b.fts"}, pmAverageStack);
    // Resampling doubles each side: 765 x 510 becomes 1530 x 1020. The sky is flat, so the mean
    // stays 200.
    w.chkResample->click();
    w.cmdOK_Click();
    const VBArray<float> r = result(w);
    EXPECT_EQ(r.count(1), 1530);
    EXPECT_EQ(r.count(2), 1020);
    EXPECT_NEAR(r(700, 500), 200, 1e-3);
    EXPECT_EQ(logText(), "");
}

}  // namespace

TEST_F(AverageStack, TheResultIsCurrentWithTheMenusOfItsImage) {
    // A grey FITS master leaves the staging record's type at itNone, and the
    // master load sets the menus by it: the result window, shown current
    // after the run, must give the menus of a grey image back (Save as FITS
    // and the rest), with or without alignment.
    for (int align : {0, 1}) {
        SCOPED_TRACE(align);
        write("a.fts", Frame(100, {{30, 20}}));
        write("b.fts", Frame(300, {{31, 20}}));
        write("c.fts", Frame(500, {{29, 21}}));
        // When align is 0, setUp does not use the star position.
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmAverageStack, align, {30, 20});
        w.cmdOK_Click();
        ASSERT_EQ(w.lblStat->text(), "Done");
        EXPECT_EQ(DocManagement::CurrentDoc, w.MasterDoc);
        ASSERT_FALSE(menus.empty());
        // The last menu set must be the grey-image menu, set for the result after the master's
        // load set it by itNone.
        EXPECT_EQ(menus.back(), itImageFrame);
        mdiMultiProc::unload();
    }
}
