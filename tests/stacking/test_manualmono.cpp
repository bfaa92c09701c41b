// The greyscale manual tracking run through the auto-process window: the
// first pass shows slave 1, manual OK and Skip carry the run on.
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "autoprocess/processoptions.h"
#include "base/numberformat.h"
#include "stackfixture.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmIndividualFiles;
using MultiProc::pmMedianStack;
using MultiProc::pmSumStack;

class ManualMono : public StackTest {
protected:
    // The window set up for a manual run on these files and started.
    mdiMultiProc& start(const QStringList& names, int mode, int align = 0, std::pair<float, float> star = {}) {
        mdiMultiProc& w = setUp(names, mode, align, star);
        w.optStarSelect[1]->setChecked(true);
        w.cmdOK_Click();
        return w;
    }
};

TEST_F(ManualMono, TwoFilesFinishInTheContinuationWithOkOrSkip) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    struct Case {
        int mode;
        bool skip;
        float pixel;
        QString line;
    };
    for (const Case& c : {Case{pmAverageStack, false, 200, "Average of 2 images "},
                          Case{pmAverageStack, true, 100, "Average of 1 images "},
                          Case{pmSumStack, false, 400, "Sum of 2 images "},
                          Case{pmSumStack, true, 100, "Sum of 1 images "}}) {
        SCOPED_TRACE(qPrintable(c.line));
        mdiMultiProc& w = start({"a.fts", "b.fts"}, c.mode);
        ASSERT_TRUE(waiting(w));
        EXPECT_EQ(MultiProc::SlaveIndex, 1);
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Slave File 1: ").arg(d.Number) + path("b.fts"));
        EXPECT_FALSE(w.lblStat->text().startsWith("Processing slave file"));
        c.skip ? w.cmdSkip_Click() : w.cmdManOK_Click();
        EXPECT_FALSE(waiting(w));
        EXPECT_FLOAT_EQ(result(w)(7, 7), c.pixel);
        EXPECT_TRUE(history(w).contains(c.line));
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: ").arg(d.Number) + c.line);
        EXPECT_EQ(w.lblStat->text(), "Done");
        EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Idle);
        mdiMultiProc::unload();
    }
}

TEST_F(ManualMono, TheMasterIsEnhancedOnceAsInTheAutomaticRun) {
    write("a.fts", Frame(1000).stripes(400));
    write("a2.fts", Frame(1000).stripes(400));
    write("b.fts", Frame(50));
    // Automatic: two identical frames, each enhanced once.
    mdiMultiProc& a = setUp({"a.fts", "a2.fts"}, pmAverageStack);
    a.optScaling[MultiProc::enGamma]->setChecked(true);
    a.cmdOK_Click();
    const VBArray<float> automatic = result(a);
    mdiMultiProc::unload();
    // Manual: the master alone once the slave is skipped.
    mdiMultiProc& w = setUp({"a.fts", "b.fts"}, pmAverageStack);
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    w.optStarSelect[1]->setChecked(true);
    w.cmdOK_Click();
    w.cmdSkip_Click();
    const VBArray<float> manual = result(w);
    EXPECT_NE(manual(0, 3), 600);  // the enhancement did change the frame
    EXPECT_NE(manual(1, 3), 1400);
    for (int x : {0, 1, 30})
        EXPECT_FLOAT_EQ(manual(x, 3), automatic(x, 3)) << x;
}

TEST_F(ManualMono, LaterSlavesAreCountedAgainstTheNumberOfFiles) {
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(100 + 10 * i));
    }
    mdiMultiProc& w = start(names, pmAverageStack);
    for (int i = 2; i <= 4; ++i) {
        w.cmdManOK_Click();
        EXPECT_EQ(w.lblStat->text(), QStringLiteral("Processing slave file %1/5: \r\n").arg(i) +
                                         path(names[i]));
        EXPECT_EQ(MultiProc::SlaveIndex, i);
    }
    w.cmdSkip_Click();
    EXPECT_TRUE(history(w).contains("Average of 4 images "));
    EXPECT_FLOAT_EQ(result(w)(3, 3), (100 + 110 + 120 + 130) / 4.0f);
}

TEST_F(ManualMono, MedianWithoutNormalizeLogsNoMeansAndLeavesNoTemporaryFile) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    write("c.fts", Frame(200));
    mdiMultiProc& w = start({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    EXPECT_EQ(leftovers().size(), 1);  // the master's
    w.cmdManOK_Click();
    w.cmdManOK_Click();
    EXPECT_FLOAT_EQ(result(w)(5, 5), 200);
    EXPECT_TRUE(history(w).contains("Median of 3 images "));
    EXPECT_FALSE(logText().contains("ROI Mean"));
    EXPECT_FALSE(w.lblStat->text().contains("Mean of ROI"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ManualMono, ClosingWhileWaitingEndsTheRunAndTheNextStartsAfresh) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    write("c.fts", Frame(200));
    mdiMultiProc& w = start({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    w.cmdManOK_Click();
    EXPECT_EQ(leftovers().size(), 2);
    w.close();
    EXPECT_FALSE(mdiMultiProc::ifLoaded());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(MultiProc::TempFiles.Frames(), 0);
    mdiMultiProc& again = start({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    EXPECT_EQ(MultiProc::TempFiles.Frames(), 1);
    again.cmdSkip_Click();
    again.cmdSkip_Click();
    EXPECT_TRUE(history(again).contains("Median of 1 images "));
    EXPECT_FLOAT_EQ(result(again)(5, 5), 100);
}

TEST_F(ManualMono, ATemporaryFileFailureInAContinuationEndsTheRunCleanly) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    write("c.fts", Frame(200));
    mdiMultiProc& w = start({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    qputenv("TMPDIR", (tmp.path() + "/missing").toUtf8());
    w.cmdManOK_Click();
    EXPECT_EQ(boxes().back(), "KOR for Windows: MultiImageProc|An error occurred, quitting.");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    EXPECT_FALSE(waiting(w));
    EXPECT_TRUE(w.cmdOK->isEnabled());
    EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Idle);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ManualMono, ASlaveThatDoesNotLoadEndsTheRunCleanly) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    write("c.fts", Frame(200));
    mdiMultiProc& w = start({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    QFile::remove(path("c.fts"));
    w.cmdManOK_Click();
    EXPECT_EQ(boxes().back(), "Autoprocess Error|Error loading slave file: " + path("c.fts") + ", quitting");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    EXPECT_FALSE(waiting(w));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ManualMono, AFrameOfAnotherSizeIsLeftOutLikeASkip) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(300).size(50, 41));
    mdiMultiProc& w = start({"a.fts", "b.fts"}, pmAverageStack);
    w.cmdManOK_Click();
    EXPECT_TRUE(history(w).contains("Average of 1 images "));
    EXPECT_FLOAT_EQ(result(w)(7, 7), 100);
}

// The exposure a manual stack carries is that of the frames it used: a
// slave skipped, the last shown, or of another size takes no part, in
// every mode (a sum their total, the others their mean); and the text the
// header editor lists reads as it.
TEST_F(ManualMono, TheExposureCountsOnlyTheFramesUsed) {
    write("m.fts", Frame(100).exp(60));
    write("s1.fts", Frame(200).exp(45));
    write("s2.fts", Frame(300).exp(20).size(50, 41));
    write("s3.fts", Frame(400).exp(30));
    struct Case {
        int mode;
        float want;
    };
    for (const Case& c : {Case{pmAverageStack, 52.5f}, Case{pmSumStack, 105}, Case{pmMedianStack, 52.5f},
                          Case{MultiProc::pmSigmaClipStack, 52.5f}}) {
        SCOPED_TRACE(c.mode);
        mdiMultiProc& w = setUp({"m.fts", "s1.fts", "s2.fts", "s3.fts"}, c.mode);
        wholeRegion(60, 41);
        w.optStarSelect[1]->setChecked(true);
        w.cmdOK_Click();
        ASSERT_TRUE(waiting(w));
        w.cmdManOK_Click();  // s1
        w.cmdManOK_Click();  // s2, of another size
        w.cmdSkip_Click();   // s3
        ASSERT_FALSE(waiting(w));
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_TRUE(d.Caption().contains(" of 2 images")) << d.Caption().toStdString();
        EXPECT_EQ(d.Exposure, c.want);
        EXPECT_EQ(NumberFormat::Val(d.FITSExposure), c.want) << d.FITSExposure.toStdString();
        mdiMultiProc::unload();
    }
}

TEST_F(ManualMono, OneStarAlignmentMovesTheSlaveOntoTheMasterStar) {
    write("a.fts", Frame(100, {{20, 20}}));
    write("b.fts", Frame(100, {{24, 20}}));
    mdiMultiProc& w = start({"a.fts", "b.fts"}, pmSumStack, 1, {20, 20});
    ASSERT_TRUE(waiting(w));
    // The pick on the slave, then OK: the slave's star lands on the master's.
    w.ManStar1X = 24;
    w.ManStar1Y = 20;
    w.ManStarSet[0] = true;
    w.cmdManOK_Click();
    const VBArray<float> r = result(w);
    EXPECT_NEAR(r(20, 20), 2 * 1100, 5);
    // Both frames carry only the star's wing there: 2 x (100 + 1000 exp(-16 / 2.88)).
    EXPECT_NEAR(r(24, 20), 207.7, 2);
}

// Slaves picked at stars 3 right, 4 left and 2 right of the master's: once
// aligned, what a slave does not cover takes no part in the median, as in
// the automatic run (row 5 is sky 100, 300, 200, 400).
TEST_F(ManualMono, MedianLeavesOutWhatAnAlignedSlaveDoesNotCover) {
    write("m.fts", Frame(100, {{30, 20}}));
    write("s1.fts", Frame(300, {{33, 20}}));
    write("s2.fts", Frame(200, {{26, 20}}));
    write("s3.fts", Frame(400, {{32, 20}}));
    mdiMultiProc& w = start({"m.fts", "s1.fts", "s2.fts", "s3.fts"}, pmMedianStack, 1, {30, 20});
    for (int x : {33, 26, 32}) {
        ASSERT_TRUE(waiting(w));
        w.ManStar1X = float(x);
        w.ManStar1Y = 20;
        w.ManStarSet[0] = true;
        w.cmdManOK_Click();
    }
    ASSERT_EQ(w.lblStat->text(), "Done");
    const VBArray<float> r = result(w);
    EXPECT_NEAR(r(30, 5), 200, 1e-3);                              // all four
    for (int x : {0, 1, 2}) EXPECT_NEAR(r(x, 5), 300, 1e-3) << x;  // 100, 300, 400
    for (int x : {58, 59}) EXPECT_NEAR(r(x, 5), 100, 1e-3) << x;   // 100, 200
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ManualMono, ASecondManualOkDuringAContinuationChangesNothing) {
    write("a.fts", Frame(100, {{20, 20}}));
    write("b.fts", Frame(200, {{20, 20}}));
    write("c.fts", Frame(300, {{20, 20}}));
    mdiMultiProc& w = start({"a.fts", "b.fts", "c.fts"}, pmSumStack, 1, {20, 20});
    ASSERT_TRUE(waiting(w));
    const auto [pressed, enabled] = okDuringContinuation(w);
    EXPECT_GT(pressed, 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_TRUE(w.cmdManOK->isEnabled());
    EXPECT_EQ(MultiProc::SlaveIndex, 2);
    EXPECT_TRUE(waiting(w));
    w.cmdManOK_Click();
    EXPECT_TRUE(history(w).contains("Sum of 3 images "));
    EXPECT_FLOAT_EQ(result(w)(5, 5), 600);
}

TEST_F(ManualMono, TheWindowTakesItsNormalHeightBackWhenTheRunEnds) {
    // The manual frame makes the window taller while a frame waits for
    // picks; once the run is over the window, a child of the main window's
    // area, is as tall as before it.
    write("a.fts", Frame(100));
    write("b.fts", Frame(300));
    mdiMultiProc& w = setUp({"a.fts", "b.fts"}, pmAverageStack);
    w.optStarSelect[1]->setChecked(true);
    QMdiArea area;
    area.resize(1400, 1000);
    QMdiSubWindow* sub = area.addSubWindow(&w);
    area.show();
    sub->show();
    QCoreApplication::processEvents();
    const int before = sub->height();
    w.cmdOK_Click();
    ASSERT_TRUE(waiting(w));
    QCoreApplication::processEvents();
    EXPECT_GT(sub->height(), before);
    w.cmdManOK_Click();
    ASSERT_FALSE(waiting(w));
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->height(), before);
    area.removeSubWindow(&w);
}

}  // namespace
