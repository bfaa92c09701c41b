// The greyscale median, normalized median and sigma-clip stack run through
// the auto-process window.
#include <QFile>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <optional>

#include "commalocale.h"
#include "filesizelimit.h"
#include "base/numberformat.h"
#include "stackfixture.h"

namespace {

using MultiProc::pmMedianStack;
using MultiProc::pmSigmaClipStack;

class MedianStack : public StackTest {
protected:
    struct Mode {
        int process;
        bool normalise;
    };
    static constexpr Mode kModes[] = {{pmMedianStack, false}, {pmMedianStack, true}, {pmSigmaClipStack, false}};

    // The plane of one run of m over the five frames, with the frame store's
    // memory limit (none: the share of the free memory), aligned on the star
    // at (30, 20) when asked; the run must end "Done" without leftovers.
    VBArray<float> stack(const QStringList& names, Mode m, std::optional<size_t> limit, bool aligned) {
        if (limit)
            MultiProc::RunTempFiles::SetMemoryLimit(*limit);
        else
            MultiProc::RunTempFiles::UseFreeMemory();
        mdiMultiProc& w = aligned ? setUp(names, m.process, 1, {30, 20}) : setUp(names, m.process);
        w.chkNormalize->setChecked(m.normalise);
        wholeRegion(60, 41);
        w.cmdOK_Click();
        EXPECT_EQ(w.lblStat->text(), "Done");
        EXPECT_TRUE(doc(w.MasterDoc).Caption().contains("of 5 images")) << doc(w.MasterDoc).Caption().toStdString();
        VBArray<float> plane = result(w);
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
        return plane;
    }
    static void expectSamePlanes(const std::vector<VBArray<float>>& planes) {
        for (size_t r = 1; r < planes.size(); ++r) {
            ASSERT_EQ(planes[r].size(), planes[0].size());
            EXPECT_EQ(std::memcmp(planes[r].data(), planes[0].data(), planes[0].size() * 4), 0) << r;
        }
    }
};

TEST_F(MedianStack, EvenCountTakesTheLowerMiddleValueAndLeavesNoTemporaryFile) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(200));
    write("c.fts", Frame(300));
    write("d.fts", Frame(400));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts", "d.fts"}, pmMedianStack);
    w.cmdOK_Click();
    EXPECT_FLOAT_EQ(result(w)(7, 7), 200);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Median of 4 images ").arg(d.Number));
    EXPECT_TRUE(history(w).contains("Median of 4 images "));
    EXPECT_EQ(w.lblStat->text(), "Done");
    EXPECT_FALSE(logText().contains("ROI Mean"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(MedianStack, ThePanelListsTheMasterAndTheResultUnderTheirCaptions) {
    write("m.fts", Frame(100));
    write("s.fts", Frame(300));
    write("t.fts", Frame(200));
    mdiMultiProc& w = setUp({"m.fts", "s.fts", "t.fts"}, pmMedianStack);
    w.cmdOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done");
    expectListed(w);
}

TEST_F(MedianStack, NormalizedMedianScalesEveryFrameToTheCommonBackground) {
    KOR::SaveAlignData = 0;  // the table is written all the same
    write("a.fts", Frame(100).stripes(10));
    write("b.fts", Frame(200).stripes(20));
    write("c.fts", Frame(300).stripes(30));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    w.chkNormalize->setChecked(true);
    wholeRegion(60, 41);
    w.cmdOK_Click();
    const VBArray<float> r = result(w);
    EXPECT_NEAR(r(0, 3), 180, 1e-3);  // frame 2's pattern
    EXPECT_NEAR(r(1, 3), 220, 1e-3);
    EXPECT_EQ(logText(), "Image, ROI Mean, Norm Factor\r\n1, 100.00, 2.0000\r\n2, 200.00, 1.0000\r\n"
                         "3, 300.00, 0.6667\r\n\r\n");
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Normalized Median of 3 images ").arg(d.Number));
    EXPECT_EQ(leftovers(), QStringList());
}

// Four frames whose star sits 3 right, 4 left and 2 right of the master's:
// aligned, slave 1 leaves the last 3 columns uncovered, slave 2 the first 4,
// slave 3 the last 2. A sample a frame does not cover takes no part in its
// pixel. On row 5 (pure sky 100, 300, 200, 400) the median is the lower
// middle of the covering frames' skies; normalised to the background of the
// columns every frame covers, every pixel of the row is their mean, 250.
TEST_F(MedianStack, UncoveredSamplesOfShiftedFramesTakeNoPart) {
    KOR::SaveAlignData = 0;
    write("m.fts", Frame(100, {{30, 20}}));
    write("s1.fts", Frame(300, {{33, 20}}));
    write("s2.fts", Frame(200, {{26, 20}}));
    write("s3.fts", Frame(400, {{32, 20}}));
    struct Case {
        const char* name;
        int mode;
        bool normalize;
        float interior, left, right;  // row 5 at x = 30, x = 0..2, x = 58..59
    } cases[] = {{"median", pmMedianStack, false, 200, 300, 100},  // {100, 300, 400}, {100, 200}
                 {"normalized median", pmMedianStack, true, 250, 250, 250},
                 {"sigma clip", pmSigmaClipStack, false, 250, 250, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mdiMultiProc& w = setUp({"m.fts", "s1.fts", "s2.fts", "s3.fts"}, c.mode, 1, {30, 20});
        w.hsbRadius->setValue(12);  // the search reaches the moved stars
        w.chkNormalize->setChecked(c.normalize);
        KOR::ROISelected = true;
        KOR::ROIX1 = 10, KOR::ROIY1 = 0, KOR::ROIWidth = 40, KOR::ROIHeight = 10;
        KOR::ROIX2 = 49, KOR::ROIY2 = 9;
        w.cmdOK_Click();
        ASSERT_EQ(w.lblStat->text(), "Done");
        const VBArray<float> r = result(w);
        EXPECT_NEAR(r(30, 5), c.interior, 1e-3);
        for (int x : {0, 1, 2}) EXPECT_NEAR(r(x, 5), c.left, 1e-3) << x;
        for (int x : {58, 59}) EXPECT_NEAR(r(x, 5), c.right, 1e-3) << x;
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
    }
}

TEST_F(MedianStack, AZeroBackgroundKeepsFactorOne) {
    KOR::SaveAlignData = 0;
    write("a.fts", Frame(0));
    write("b.fts", Frame(200));
    write("c.fts", Frame(400));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    w.chkNormalize->setChecked(true);
    wholeRegion(60, 41);
    w.cmdOK_Click();
    EXPECT_EQ(logText(), "Image, ROI Mean, Norm Factor\r\n1, 0.00, 1.0000\r\n2, 200.00, 1.0000\r\n"
                         "3, 400.00, 0.5000\r\n\r\n");
}

TEST_F(MedianStack, SigmaClipWritesKInTheHistoryButNotInTheCaption) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(100));
    write("c.fts", Frame(100));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmSigmaClipStack);
    wholeRegion(60, 41);
    w.cmdOK_Click();
    EXPECT_FLOAT_EQ(result(w)(4, 4), 100);
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Sigma-Clip Average of 3 images ").arg(d.Number));
    EXPECT_TRUE(history(w).contains("Sigma-Clip Average of 3 images, K = 3.00"));
}

// The HISTORY card has "." under a decimal comma too; K typed as the user writes it.
TEST_F(MedianStack, SigmaClipHistoryHasADecimalPointUnderADecimalComma) {
    write("a.fts", Frame(100));
    write("b.fts", Frame(100));
    write("c.fts", Frame(100));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmSigmaClipStack);
    CommaLocale comma;
    w.txtSigma->setText("2,5");
    wholeRegion(60, 41);
    w.cmdOK_Click();
    EXPECT_TRUE(history(w).contains("Sigma-Clip Average of 3 images, K = 2.50")) << history(w).join("|").toStdString();
}

TEST_F(MedianStack, EverySlaveRejectedLeavesTheMasterWithOneTableRow) {
    KOR::SaveAlignData = 0;
    write("m.fts", Frame(100, {{30, 20}}));
    write("s1.fts", Frame(300));
    write("s2.fts", Frame(500));
    mdiMultiProc& w = setUp({"m.fts", "s1.fts", "s2.fts"}, pmMedianStack, 1, {30, 20});
    w.chkNormalize->setChecked(true);
    wholeRegion(60, 41);
    w.cmdOK_Click();
    EXPECT_NEAR(result(w)(5, 5), 100, 1e-3);
    EXPECT_TRUE(logText().startsWith("Image, ROI Mean, Norm Factor\r\n1, "));
    EXPECT_TRUE(logText().endsWith(", 1.0000\r\n\r\n"));
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Normalized Median of 1 images ").arg(d.Number));
}

TEST_F(MedianStack, StopDuringTheLoopCombinesTheFramesSoFar) {
    // Master 100, slaves 200 .. 500: stopped at slave 3, the frames are
    // 100, 200, 300, 400 and the median 200.
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(float(100 * (i + 1)), {{30, 20}}));
    }
    mdiMultiProc& w = setUp(names, pmMedianStack, 1, {30, 20});
    stopAtSlave(w, 3);
    w.cmdOK_Click();
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Median of 4 images ").arg(d.Number));
    EXPECT_NEAR(result(w)(5, 5), 200, 1e-3);
    EXPECT_EQ(w.lblStat->text(), "Done");
    EXPECT_EQ(leftovers(), QStringList());
}

// The exposure is the mean over the frames combined: a slave rejected for
// its lost star or its size, the last one loaded, and the slaves a Stop
// leaves unread take no part, in every mode.
TEST_F(MedianStack, TheExposureIsTheMeanOfTheFramesCombined) {
    struct Case {
        const char* name;
        std::vector<Frame> frames;  // the master first, aligned on its star at (30, 20)
        int stopAt;                 // the slave whose alignment sees Stop; 0 none
        float want;
    };
    const Frame star = Frame(100, {{30, 20}});
    const Case cases[] = {
        {"lost star", {Frame(star).exp(60), Frame(star).exp(45), Frame(star).exp(60), Frame(100).exp(30)}, 0, 55},
        {"other size",
         {Frame(star).exp(60), Frame(star).exp(45), Frame(star).exp(60), Frame(star).exp(30).size(50, 41)}, 0, 55},
        {"stopped", {Frame(star).exp(60), Frame(star).exp(45), Frame(star).exp(60), Frame(star).exp(30)}, 2, 55}};
    for (const Case& c : cases) {
        for (const Mode m : kModes) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(m.process) + (m.normalise ? " normalised" : ""));
            QStringList names;
            for (size_t i = 0; i < c.frames.size(); ++i) {
                names << QStringLiteral("e%1.fts").arg(i);
                write(names.back(), c.frames[i]);
            }
            mdiMultiProc& w = setUp(names, m.process, 1, {30, 20});
            w.chkNormalize->setChecked(m.normalise);
            wholeRegion(60, 41);
            if (c.stopAt) stopAtSlave(w, c.stopAt);
            w.cmdOK_Click();
            stopper.stop();
            stopper.disconnect();
            ASSERT_EQ(w.lblStat->text(), "Done");
            mdiDoc& d = doc(w.MasterDoc);
            EXPECT_TRUE(d.Caption().contains(" of 3 images")) << d.Caption().toStdString();
            EXPECT_EQ(d.Exposure, c.want);
            EXPECT_EQ(NumberFormat::Val(d.FITSExposure), c.want) << d.FITSExposure.toStdString();
            mdiMultiProc::unload();
            frmMLog::unload();
        }
    }
}

TEST_F(MedianStack, FramesKeptInMemoryOrInTemporaryFilesGiveTheSamePlanes) {
    // Five striped frames whose star moves by whole and half pixels, aligned
    // on it: every mode gives the same plane, bit for bit, whether the frames
    // wait in temporary files, in memory, or two in memory and the rest in
    // files.
    const std::vector<std::pair<int, int>> stars{{30, 20}, {31, 20}, {30, 21}, {29, 19}, {31, 21}};
    QStringList names;
    for (size_t i = 0; i < stars.size(); ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(float(100 + 17 * i), {stars[i]}).stripes(float(3 + i)));
    }
    const size_t frameBytes = 60 * 41 * 4;
    for (const Mode m : kModes) {
        SCOPED_TRACE(m.process * 2 + m.normalise);
        std::vector<VBArray<float>> planes;
        for (const size_t limit : {size_t(0), 100 * frameBytes, 2 * frameBytes})
            planes.push_back(stack(names, m, limit, true));
        expectSamePlanes(planes);
    }
}

TEST_F(MedianStack, UnchangedFramesAreReadAgainFromTheirOwnFiles) {
    // Without alignment nothing changes a frame after its load: each is read
    // again from its own file, and every mode gives the planes of the road
    // through temporary files, bit for bit. A file changed during the run
    // ends it without a result.
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(float(100 + 17 * i)).stripes(float(3 + i)));
    }
    for (const Mode m : kModes) {
        SCOPED_TRACE(m.process * 2 + m.normalise);
        expectSamePlanes({stack(names, m, size_t(0), false), stack(names, m, std::nullopt, false)});
    }

    MultiProc::RunTempFiles::UseFreeMemory();
    mdiMultiProc& w = setUp(names, pmMedianStack);
    bool touched = false;
    QTimer toucher;
    toucher.setInterval(0);
    QObject::connect(&toucher, &QTimer::timeout, [&] {
        if (touched || MultiProc::TempFiles.Frames() < 2) return;
        const timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
        touched = utimensat(AT_FDCWD, path("f0.fts").toLocal8Bit().constData(), times, 0) == 0;
    });
    toucher.start();
    w.cmdOK_Click();
    toucher.stop();
    EXPECT_TRUE(touched);
    ASSERT_FALSE(boxes().empty());
    EXPECT_EQ(boxes().back(), "KOR for Windows: MultiImageProc|An error occurred, quitting.");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    EXPECT_FALSE(doc(w.MasterDoc).Caption().contains("Track & Stack"));
    EXPECT_TRUE(MultiProc::TempFiles.Empty());
}

TEST_F(MedianStack, AnAbortLeavesTheLastSlaveShownWithItsPixels) {
    // Whether the frames wait in their own files or in temporary ones, the
    // window shows the last slave loaded, pixels and caption, when the next
    // one cannot be loaded.
    for (const bool temporary : {false, true}) {
        SCOPED_TRACE(temporary);
        if (temporary) MultiProc::RunTempFiles::SetMemoryLimit(0);
        write("a.fts", Frame(100));
        write("b.fts", Frame(200));
        write("c.fts", Frame(300));
        write("d.fts", Frame(400));
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts", "d.fts"}, pmMedianStack);
        fitstest::writeBytes(path("d.fts"), "not a FITS file");
        w.cmdOK_Click();
        EXPECT_EQ(w.lblStat->text(), "Aborted");
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Slave File 2: ").arg(d.Number) + path("c.fts"));
        const VBArray<float> shown = result(w);
        ASSERT_EQ(shown.count(1), 60);
        EXPECT_FLOAT_EQ(shown(0, 0), 300);
        EXPECT_FLOAT_EQ(shown(59, 40), 300);
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
    }
}

TEST_F(MedianStack, FailuresEndTheRunAndDeleteEveryTemporaryFile) {
    MultiProc::RunTempFiles::SetMemoryLimit(0);  // every frame through a temporary file
    {
        SCOPED_TRACE("load failure");
        write("a.fts", Frame(100));
        write("b.fts", Frame(200));
        write("c.fts", Frame(300));
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
        fitstest::writeBytes(path("c.fts"), "not a FITS file");
        w.cmdOK_Click();
        EXPECT_EQ(boxes().back(), "Autoprocess Error|Error loading slave file: " + path("c.fts") + ", quitting");
        EXPECT_EQ(w.lblStat->text(), "Aborted");
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
    }
    {
        SCOPED_TRACE("temporary file not made");
        write("c.fts", Frame(300));
        mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
        qputenv("TMPDIR", (tmp.path() + "/missing").toUtf8());
        w.cmdOK_Click();
        EXPECT_EQ(boxes().back(), "KOR for Windows: MultiImageProc|An error occurred, quitting.");
        EXPECT_EQ(w.lblStat->text(), "Aborted");
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_FALSE(d.Caption().contains("Track & Stack"));
        EXPECT_FALSE(history(w).contains("Median of 1 images "));
    }
}

TEST_F(MedianStack, AFrameThatCannotBeWrittenEndsTheRunWithoutLeftovers) {
    MultiProc::RunTempFiles::SetMemoryLimit(0);  // every frame through a temporary file
    // The file-size limit stops the master's write part-way (9840 bytes
    // against 4096): the temporary file exists and is short.
    write("a.fts", Frame(100));
    write("b.fts", Frame(200));
    write("c.fts", Frame(300));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmMedianStack);
    {
        FileSizeLimit full(4096);
        w.cmdOK_Click();
    }
    EXPECT_EQ(boxes().back(), "KOR for Windows: MultiImageProc|An error occurred, quitting.");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    EXPECT_FALSE(doc(w.MasterDoc).Caption().contains("Track & Stack"));
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(MedianStack, AKernelThatFailsEndsTheRunWithoutAResultOrLeftovers) {
    MultiProc::RunTempFiles::SetMemoryLimit(0);  // every frame through a temporary file
    // The master's temporary file is cut short while slave 1 is aligned: the
    // kernel's read of it fails after the loop.
    for (bool sigma : {false, true}) {
        SCOPED_TRACE(sigma);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("f%1.fts").arg(i);
            write(names.back(), Frame(float(100 * (i + 1)), {{30, 20}}));
        }
        mdiMultiProc& w = setUp(names, sigma ? pmSigmaClipStack : pmMedianStack, 1, {30, 20});
        if (sigma) wholeRegion(60, 41);
        bool cut = false;
        QTimer cutter;
        cutter.setInterval(0);
        QObject::connect(&cutter, &QTimer::timeout, [&] {
            const QStringList files = leftovers();
            if (cut || files.isEmpty()) return;
            cut = QFile::resize(tmp.filePath(files.first()), 0);
        });
        cutter.start();
        w.cmdOK_Click();
        cutter.stop();
        ASSERT_TRUE(cut);
        EXPECT_EQ(boxes().back(), "KOR for Windows: MultiImageProc|An error occurred, quitting.");
        EXPECT_EQ(w.lblStat->text(), "Aborted");
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_FALSE(d.Caption().contains("Track & Stack")) << d.Caption().toStdString();
        for (const QString& h : history(w)) EXPECT_FALSE(h.contains("of 3 images")) << h.toStdString();
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_TRUE(MultiProc::TempFiles.Empty());
        mdiMultiProc::unload();
    }
}

// A close of the master asked for during the run waits for it: the run ends
// as it would have, then the master closes.
TEST_F(MedianStack, AMasterClosedDuringTheRunWaitsForItAndLeavesNothingBehind) {
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        names << QStringLiteral("f%1.fts").arg(i);
        write(names.back(), Frame(100, {{30, 20}}));
    }
    mdiMultiProc& w = setUp(names, pmMedianStack, 1, {30, 20});
    const int16_t slot = w.MasterDoc;
    // Closed in the event-loop turn of slave 2's alignment.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (!logText().contains("Slave file 2: " + path("f2.fts") + ", dX = ")) return;
        closer.stop();
        DocManagement::CloseDoc(slot);
    });
    closer.start();
    w.cmdOK_Click();
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(w.lblStat->text(), "Done");
    ASSERT_NE(DocManagement::DocOrNull(slot), nullptr);
    EXPECT_EQ(doc(slot).Caption(), QStringLiteral("[%1]Track & Stack: Median of 4 images ").arg(doc(slot).Number));
    EXPECT_EQ(leftovers(), QStringList());
    for (int i = 0; i < 50 && DocManagement::DocOrNull(slot); ++i) QTest::qWait(10);
    EXPECT_EQ(DocManagement::DocOrNull(slot), nullptr);
}

}  // namespace
