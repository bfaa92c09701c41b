// Manual tracking of 8-bit colour and camera colour frames through the
// auto-process window: the first pass shows slave 1 under the status window,
// manual OK and Skip carry the run on.
#include <QFile>

#include "fileio/masterstore.h"
#include "colourfixture.h"
#include "fileio/fitsload.h"
#include "base/mdistat.h"

namespace {

using MultiProc::pmAverageStack;
using MultiProc::pmMedianStack;
using MultiProc::pmSumStack;

// Fixture for manual runs: outputs go to an "out" folder, the preferences hook is silenced, raw
// frames use VNG with automatic white balance, and a zero-interval timer keeps a log of
// status-window states for the tests to search.
class ManualColour : public ColourStackTest {
protected:
    void SetUp() override {
        ColourStackTest::SetUp();
        ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
        // The hook is swapped for one that does nothing and is restored in TearDown, so runs in
        // these tests never reach the real one.
        saved = MultiProc::SavePreferencesDialog();
        MultiProc::SavePreferencesDialog() = [](int32_t) {};
        // These settings give the two conversion lines that the raw test expects in the history:
        // "VNG Bayer interpolation" and "Automatic white balance".
        KOR::DeBayerMethod = DSLR::dbVNG;
        KOR::WhiteBalance = DSLR::wbAutoStretch;
        // The status window as each yield finds it: caption, progress, the
        // bar's place out of 10000, and "+" when the Cancel button shows.
        windows.setInterval(0);
        // With interval 0 the slot runs whenever the event loop gets control, so each yield of a
        // run is sampled while the status window is loaded.
        QObject::connect(&windows, &QTimer::timeout, [this] {
            mdiStat* s = mdiStat::ifLoaded();
            if (!s) return;
            const QString seen = s->windowTitle() +
                                 QStringLiteral(" %1 %2").arg(s->progress()).arg(s->prgStat->value()) +
                                 (s->cmdCancel->isVisibleTo(s) ? "+" : "");
            // Only a change is appended, so loads is a list of distinct successive states and
            // repeated yields in one state add nothing.
            if (loads.isEmpty() || loads.back() != seen) loads << seen;
        });
        windows.start();
    }
    void TearDown() override {
        // The timer is stopped first, so the slot cannot run while the fixture is being torn down.
        windows.stop();
        MultiProc::SavePreferencesDialog() = saved;
        ColourStackTest::TearDown();
    }
    // Sets up the window, sends outputs to "out" without overwrite prompts, checks
    // optStarSelect[1] and clicks OK. The tests then find the run waiting at slave 1 for
    // cmdManOK_Click or cmdSkip_Click.
    mdiMultiProc& start(const QStringList& names, int mode, int align = 0, std::pair<float, float> star = {}) {
        mdiMultiProc& w = setUp(names, mode, align, star);
        w.SaveDir = dir.filePath("out");
        w.PromptOverWrite = false;
        w.optStarSelect[1]->setChecked(true);
        w.cmdOK_Click();
        return w;
    }
    QString out() const { return dir.filePath("out"); }
    // n identical default raw files r0.dng, r1.dng and so on. The first becomes the master.
    QStringList dngSeries(int n) {
        QStringList names;
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("r%1.dng").arg(i);
            writeDng(names.back(), dngtest::Dng{});
        }
        return names;
    }
    // All three planes of the result at (x, y), each within 0.01 of v.
    void expectColour(const mdiMultiProc& w, int x, int y, Rgb v) {
        const auto p = colours(w);
        EXPECT_NEAR(p[0](x, y), v.r, 0.01);
        EXPECT_NEAR(p[1](x, y), v.g, 0.01);
        EXPECT_NEAR(p[2](x, y), v.b, 0.01);
    }

    // Each case clears loads before starting, so its searches see only that case's run.
    QStringList loads;
    std::function<void(int32_t)> saved;

private:
    QTimer windows;
};

TEST_F(ManualColour, Colour8TwoFilesFinishInTheContinuationWithOkOrSkip) {
    writePng("a.png", ColourFrame({100, 150, 200}));
    writePng("b.png", ColourFrame({50, 70, 90}));
    struct Case {
        int mode;
        bool skip;
        Rgb expected;
        QString line;
    };
    // Average of 100/150/200 and 50/70/90 gives 75/110/145. The sum gives 150/220/290. Skipping
    // the only slave leaves the master as the single image in both modes.
    for (const Case& c : {Case{pmAverageStack, false, {75, 110, 145}, "Average of 2 images "},
                          Case{pmAverageStack, true, {100, 150, 200}, "Average of 1 images "},
                          Case{pmSumStack, false, {150, 220, 290}, "Sum of 2 images "},
                          Case{pmSumStack, true, {100, 150, 200}, "Sum of 1 images "}}) {
        SCOPED_TRACE(qPrintable(c.line));
        loads.clear();
        mdiMultiProc& w = start({"a.png", "b.png"}, c.mode);
        // With two files, b.png is the only slave, and the run waits on it before any
        // continuation.
        ASSERT_TRUE(waiting(w));
        EXPECT_EQ(MultiProc::SlaveIndex, 1);
        mdiDoc& d = doc(w.MasterDoc);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Slave File 1: ").arg(d.Number) + path("b.png"));
        // Range 0..6: progress 1 puts the bar at a sixth; the Cancel button hidden.
        EXPECT_TRUE(loads.contains("Loading Color Image 1 1667")) << loads.join("|").toStdString();
        EXPECT_TRUE(loads.contains("Displaying Image 5 8333")) << loads.join("|").toStdString();
        // No sampled state showed the Cancel button.
        for (const QString& seen : loads) EXPECT_FALSE(seen.endsWith("+")) << seen.toStdString();
        // The status window is unloaded while the run waits for the user.
        EXPECT_FALSE(mdiStat::ifLoaded());
        expectColour(w, 3, 3, {50, 70, 90});  // slave 1 on show
        c.skip ? w.cmdSkip_Click() : w.cmdManOK_Click();
        EXPECT_FALSE(waiting(w));
        expectColour(w, 3, 3, c.expected);
        EXPECT_EQ(history(w).count(c.line), 1);
        EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: ").arg(d.Number) + c.line);
        EXPECT_EQ(w.lblStat->text(), "Done");
        // After the continuation finishes the run, its control is back to Idle.
        EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Idle);
        mdiMultiProc::unload();
    }
}

TEST_F(ManualColour, Colour8CountsSlavesAgainstTheFilesAndTheImagesUsed) {
    QStringList names;
    const float sky[] = {10, 20, 30, 40, 50};
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("f%1.png").arg(i);
        writePng(names.back(), ColourFrame({sky[i], 2 * sky[i], 3 * sky[i]}));
    }
    // A sum over five frames with the sky levels above, so each slave used adds a distinct amount.
    mdiMultiProc& w = start(names, pmSumStack);
    // OK, Skip, OK, Skip: slaves 1 and 3 used.
    for (int i = 2; i <= 4; ++i) {
        // For i = 2 slave 1 is accepted, i = 3 skips slave 2 and i = 4 accepts slave 3. After each
        // click the label names slave i of 5.
        i % 2 ? w.cmdSkip_Click() : w.cmdManOK_Click();
        EXPECT_EQ(w.lblStat->text(), QStringLiteral("Processing slave file %1/5: \r\n").arg(i) + path(names[i]));
        EXPECT_EQ(MultiProc::SlaveIndex, i);
        EXPECT_EQ(loads.back(), "Displaying Image 5 8333");
    }
    // Skipping slave 4 ends the run with slaves 2 and 4 rejected.
    w.cmdSkip_Click();
    // n = SlaveIndex - RejectedFrames + 1 = 4 - 2 + 1.
    EXPECT_EQ(MultiProc::RejectedFrames, 2);
    EXPECT_EQ(history(w).count("Sum of 3 images "), 1);
    // Frames 0, 1 and 3 are summed: red 10 + 20 + 40 = 70, green and blue twice and three times
    // that.
    expectColour(w, 8, 8, {10 + 20 + 40, 20 + 40 + 80, 30 + 60 + 120});
    // Each slave is logged exactly once, whether it was accepted or skipped.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(logText().count(QStringLiteral("Slave file %1: ").arg(i) + path(names[i])), 1) << i;
}

TEST_F(ManualColour, Colour8NormalizedMedianLogsTheSevenColumnTable) {
    KOR::SaveAlignData = 0;  // the table is written all the same
    writePng("a.png", ColourFrame({100, 50, 80}));
    writePng("b.png", ColourFrame({200, 150, 80}));
    writePng("c.png", ColourFrame({150, 100, 80}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, pmMedianStack);
    w.chkNormalize->setChecked(true);
    wholeRegion(60, 41);
    w.optStarSelect[1]->setChecked(true);
    w.cmdOK_Click();
    EXPECT_EQ(leftovers().size(), 3);  // the master's three colours
    w.cmdManOK_Click();
    w.cmdManOK_Click();
    // Every red factor is 150 / mean and every green one 100 / mean, the third frame's levels: 100
    // × 1.5 and 200 × 0.75 both give 150. With blue equal throughout, each frame scales to
    // 150/100/80, which is the median's result.
    EXPECT_EQ(logText(),
              "Image, Red ROI Mean, Red Norm Factor, Grn ROI Mean, Grn Norm Factor, Blu ROI Mean, Blu Norm Factor\r\n"
              "1, 100.00, 1.5000, 50.00, 2.0000, 80.00, 1.0000\r\n"
              "2, 200.00, 0.7500, 150.00, 0.6667, 80.00, 1.0000\r\n"
              "3, 150.00, 1.0000, 100.00, 1.0000, 80.00, 1.0000\r\n\r\n");
    expectColour(w, 7, 7, {150, 100, 80});
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Normalized Median of 3 images ").arg(d.Number));
    // No temporary file is left once the run is done.
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(ManualColour, ASecondManualOkDuringAContinuationChangesNothing) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, ColourFrame({10, 20, 30}));
    mdiMultiProc& w = start({"a.png", "b.png", "c.png"}, pmSumStack);
    ASSERT_TRUE(waiting(w));
    // The first value is expected positive and the second zero, and the button stays enabled
    // afterwards.
    const auto [pressed, enabled] = okDuringContinuation(w);
    EXPECT_GT(pressed, 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_TRUE(w.cmdManOK->isEnabled());
    // Still at slave 2 and waiting: the extra press did not advance the run.
    EXPECT_EQ(MultiProc::SlaveIndex, 2);
    EXPECT_TRUE(waiting(w));
    w.cmdManOK_Click();
    EXPECT_EQ(history(w).count("Sum of 3 images "), 1);
    // Three frames of 10/20/30 summed once each.
    expectColour(w, 4, 4, {30, 60, 90});
}

TEST_F(ManualColour, RawAverageLogsEachSlaveOnceAndRecordsTheConversionFirst) {
    struct Case {
        int mode;
        QString line;
        bool conversion;
    };
    for (const Case& c : {Case{pmAverageStack, "Average of 3 images ", true},
                          Case{pmSumStack, "Sum of 3 images ", true},
                          Case{pmMedianStack, "Median of 3 images ", false}}) {
        SCOPED_TRACE(qPrintable(c.line));
        loads.clear();
        const QStringList names = dngSeries(3);
        mdiMultiProc& w = start(names, c.mode);
        ASSERT_TRUE(waiting(w)) << ui.messages().size();
        // Range 0..5: progress 1 puts the bar at a fifth.
        EXPECT_TRUE(loads.contains("Loading DSLR Image 1 2000")) << loads.join("|").toStdString();
        EXPECT_TRUE(loads.contains("Displaying image 4 8000")) << loads.join("|").toStdString();
        loads.clear();
        // In the continuation the slave is loaded as a Bayer image and interpolated. The "Loading
        // DSLR Image" step of the first pass does not appear.
        w.cmdManOK_Click();
        EXPECT_TRUE(loads.contains("Loading Bayer Image 1 2000")) << loads.join("|").toStdString();
        EXPECT_FALSE(loads.join("|").contains("Loading DSLR Image")) << loads.join("|").toStdString();
        EXPECT_TRUE(loads.contains("Interpolating color channels 2 4000")) << loads.join("|").toStdString();
        EXPECT_EQ(shown(QStringLiteral("Processing slave file 2/3: \r\n") + path(names[2])) >= 0, true);
        w.cmdManOK_Click();
        ASSERT_EQ(w.lblStat->text(), "Done");
        const QStringList h = history(w);
        const QStringList conversion = {"Converted from raw DSLR image using VNG Bayer interpolation",
                                        "Automatic white balance"};
        // Average and sum open the history with the two conversion lines, then the tool line. The
        // median run records neither conversion line.
        if (c.conversion) {
            ASSERT_GE(h.size(), 4);
            EXPECT_EQ(h.mid(0, 3), conversion + QStringList{"KORVANE V2 AutoProcess Tool"});
        } else {
            for (const QString& line : conversion) EXPECT_FALSE(h.contains(line));
        }
        EXPECT_EQ(h.back(), c.line);  // colour runs record no geometry
        for (int i = 1; i <= 2; ++i)
            EXPECT_EQ(logText().count(QStringLiteral("Slave file %1: ").arg(i) + path(names[i])), 1) << i;
        // The raw runs too leave no temporary file behind.
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
        frmMLog::unload();
    }
}

// Skipping both slaves of a colour FITS series leaves the master alone as an "Average of 1
// images".
TEST_F(ManualColour, ColourFitsSkippedEverywhereGivesTheMaster) {
    writeColourFits("m.fts", ColourFrame({100, 150, 200}));
    writeColourFits("s1.fts", ColourFrame({300, 350, 400}));
    writeColourFits("s2.fts", ColourFrame({300, 350, 400}));
    mdiMultiProc& w = start({"m.fts", "s1.fts", "s2.fts"}, pmAverageStack);
    ASSERT_EQ(MultiProc::SourceImageType, itColorFITS);
    w.cmdSkip_Click();
    w.cmdSkip_Click();
    expectColour(w, 5, 5, {100, 150, 200});
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Track & Stack: Average of 1 images ").arg(d.Number));
    // A FITS series records no conversion line.
    for (const QString& line : history(w)) EXPECT_FALSE(line.startsWith("Converted")) << line.toStdString();
}

TEST_F(ManualColour, AFailedContinuationEndsTheRunCleanly) {
    struct Case {
        bool camera;
        bool missingFolder;  // else the slave is removed
        QString message;
    };
    for (const Case& c : {Case{false, false, "Autoprocess Error|Error loading slave file: %1, quitting"},
                          Case{false, true, "KOR for Windows: MultiImageProc|An error occurred, quitting."},
                          Case{true, false, "Autoprocess Error|Error loading slave file: %1, quitting"},
                          Case{true, true, "KOR for Windows: MultiImageProc|An error occurred, quitting."}}) {
        SCOPED_TRACE(testing::Message() << c.camera << c.missingFolder);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("f%1.").arg(i) + (c.camera ? "fts" : "png");
            c.camera ? writeColourFits(names.back(), ColourFrame({50, 60, 70}))
                     : writePng(names.back(), ColourFrame({50, 60, 70}));
        }
        mdiMultiProc& w = start(names, pmMedianStack);
        ASSERT_TRUE(waiting(w));
        // Either the temporary folder points nowhere, giving the generic error box, or slave 2 is
        // removed, giving the load error that names its path.
        if (c.missingFolder)
            qputenv("TMPDIR", (tmp.path() + "/missing").toUtf8());
        else
            QFile::remove(path(names[2]));
        w.cmdManOK_Click();
        // TMPDIR is restored right after the click, so later cases and teardown use the real
        // temporary folder.
        qputenv("TMPDIR", tmp.path().toUtf8());
        const QString expected = c.missingFolder ? c.message : c.message.arg(path(names[2]));
        // The last message box, as "title|text", is compared with the expected one.
        EXPECT_EQ(boxes().back(), expected);
        EXPECT_EQ(w.lblStat->text(), "Aborted");
        EXPECT_FALSE(waiting(w));
        EXPECT_TRUE(w.cmdOK->isEnabled());
        EXPECT_FALSE(mdiStat::ifLoaded());
        EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Idle);
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
        writePng("f2.png", ColourFrame());
    }
}

// Grey FITS frames with chkBayer checked after loading are refused at OK, before the run starts.
TEST_F(ManualColour, AGreyMasterTickedAsBayerAfterLoadingNeverWaits) {
    write("a.fts", Frame(1000, {{30, 20}}));
    write("b.fts", Frame(1000, {{30, 20}}));
    write("c.fts", Frame(1000, {{30, 20}}));
    mdiMultiProc& w = setUp({"a.fts", "b.fts", "c.fts"}, pmSumStack, 1, {30, 20});
    ASSERT_EQ(MultiProc::SourceImageType, itImageFrame);
    w.chkBayer->setChecked(true);
    w.optStarSelect[1]->setChecked(true);
    w.lblStat->setText("before");
    ui.calls.clear();
    w.cmdOK_Click();
    const auto m = ui.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].text, "Unsupported image type, quitting.");
    EXPECT_EQ(m[0].title, "Autoprocess Error");
    EXPECT_FALSE(waiting(w));
    // The label still reads "before": the refusal happens before any status is set.
    EXPECT_EQ(w.lblStat->text(), "before");
    EXPECT_FALSE(mdiStat::ifLoaded());
    EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Idle);
}

TEST_F(ManualColour, IndividualFilesWriteTheMasterAndEachSlaveAccepted) {
    writePng("a.png", ColourFrame({20, 30, 40}));
    writePng("b.png", ColourFrame({50, 60, 70}));
    writePng("c.png", ColourFrame({80, 90, 100}));
    mdiMultiProc& w = start({"a.png", "b.png", "c.png"}, MultiProc::pmIndividualFiles);
    // The master is written as soon as the run starts.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList({"a.fts"}));
    w.cmdManOK_Click();
    w.cmdSkip_Click();
    // OK on slave 1 writes b.fts, and skipping slave 2 writes nothing for c.png.
    EXPECT_EQ(QDir(out()).entryList(QDir::Files), QStringList({"a.fts", "b.fts"}));
    mdiDoc& d = doc(w.MasterDoc);
    EXPECT_EQ(d.Caption(), QStringLiteral("[%1]Slave File 2: ").arg(d.Number) + path("c.png"));
    EXPECT_EQ(w.lblStat->text(), "Done");
    // The written slave reads back with its own red and blue levels.
    ASSERT_TRUE(FileIO::LoadColorFITS(out() + "/b.fts"));
    EXPECT_NEAR(KOR::CCDImage.RedImage(5, 5), 50, 0.5);
    EXPECT_NEAR(KOR::CCDImage.BluImage(5, 5), 70, 0.5);
}

TEST_F(ManualColour, ClosingWhileWaitingLeavesNoTemporaryFile) {
    for (const char* n : {"a.png", "b.png", "c.png"}) writePng(n, ColourFrame({10, 20, 30}));
    mdiMultiProc& w = start({"a.png", "b.png", "c.png"}, pmMedianStack);
    w.cmdManOK_Click();
    // The seven temporary files are all removed by closing the window, and the TempFiles record is
    // emptied.
    EXPECT_EQ(leftovers().size(), 6);  // master and slave 1, three colours each
    w.close();
    EXPECT_FALSE(mdiMultiProc::ifLoaded());
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(MultiProc::TempFiles.Empty());
}

TEST_F(ManualColour, OneStarAlignmentMovesTheSlaveOrLeavesItWhenNoStarIsFound) {
    // The slave's star 5 pixels right of the master's: aligned, the last 5
    // columns hold the master alone. A slave without a star is used as loaded.
    struct Case {
        const char* ext;
        bool star;
        Rgb left, right;
    };
    for (const Case& c : {Case{"png", true, {75, 110, 145}, {100, 150, 200}},
                          Case{"fts", true, {75, 110, 145}, {100, 150, 200}},
                          Case{"png", false, {75, 110, 145}, {75, 110, 145}},
                          Case{"fts", false, {75, 110, 145}, {75, 110, 145}}}) {
        SCOPED_TRACE(testing::Message() << c.ext << c.star);
        const QString m = QStringLiteral("m.") + c.ext, sl = QStringLiteral("s.") + c.ext;
        // The master's star is at (30, 20). With a star, the slave's is at (35, 20).
        const ColourFrame master({100, 150, 200}, {{30, 20}});
        ColourFrame slave({50, 70, 90});
        if (c.star) slave.stars = {{35, 20}};
        if (QString(c.ext) == "png") {
            writePng(m, master);
            writePng(sl, slave);
        } else {
            writeColourFits(m, master);
            writeColourFits(sl, slave);
        }
        mdiMultiProc& w = setUp({m, sl}, pmAverageStack, 1, {30, 20});
        // Radius 10 for the star search around the picked position.
        w.hsbRadius->setValue(10);
        w.optStarSelect[1]->setChecked(true);
        w.cmdOK_Click();
        ASSERT_TRUE(waiting(w));
        if (c.star) {
            // The manual pick at the slave's star gives the 5-pixel shift. Without a star nothing
            // is picked.
            w.ManStar1X = 35;
            w.ManStar1Y = 20;
            w.ManStarSet[0] = true;
        }
        w.cmdManOK_Click();
        ASSERT_EQ(w.lblStat->text(), "Done");
        EXPECT_EQ(MultiProc::RejectedFrames, 0);
        EXPECT_EQ(history(w).count("Average of 2 images "), 1);
        // Column 5 is covered by both frames, so it is the average. Column 57 lies among the last
        // five columns, which the shifted slave leaves uncovered.
        expectColour(w, 5, 5, c.left);
        expectColour(w, 57, 5, c.right);
        mdiMultiProc::unload();
        frmMLog::unload();
    }
}

// 8-bit and camera colour: slaves picked at stars 3 right, 4 left and 2 right
// of the master's leave the last 3, the first 4 and the last 2 columns
// uncovered once aligned; there the median takes the covering frames alone.
TEST_F(ManualColour, MedianLeavesOutWhatAnAlignedSlaveDoesNotCover) {
    const struct {
        const char* stem;
        float red;  // green 80 less, blue 40 less
        int starX;
    } frames[] = {{"m", 100, 30}, {"s1", 160, 33}, {"s2", 130, 26}, {"s3", 190, 32}};
    for (const char* ext : {"png", "fts"}) {
        SCOPED_TRACE(ext);
        QStringList names;
        for (const auto& f : frames) {
            ColourFrame c({f.red, f.red - 80, f.red - 40}, {{f.starX, 20}});
            c.peak = 150;
            names << QStringLiteral("%1.%2").arg(f.stem, ext);
            QString(ext) == "png" ? writePng(names.back(), c) : writeColourFits(names.back(), c);
        }
        mdiMultiProc& w = setUp(names, pmMedianStack, 1, {30, 20});
        w.hsbRadius->setValue(10);
        w.optStarSelect[1]->setChecked(true);
        w.cmdOK_Click();
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(waiting(w));
            // Each slave's own star is picked, so each is aligned by its own offset.
            w.ManStar1X = float(frames[i].starX);
            w.ManStar1Y = 20;
            w.ManStarSet[0] = true;
            w.cmdManOK_Click();
        }
        ASSERT_EQ(w.lblStat->text(), "Done");
        EXPECT_EQ(MultiProc::RejectedFrames, 0);
        // At x = 30 all four cover: reds 100, 130, 160, 190 give the lower middle, 130. At x = 0
        // and 2, s2 is missing: 100, 160, 190 give 160. At x = 58 and 59, s1 and s3 are missing:
        // 100, 130 give 100.
        for (auto [x, red] : {std::pair{30, 130.0f}, {0, 160.0f}, {2, 160.0f}, {58, 100.0f}, {59, 100.0f}})
            expectColour(w, x, 5, {red, red - 80, red - 40});
        EXPECT_EQ(leftovers(), QStringList());
        mdiMultiProc::unload();
        frmMLog::unload();
    }
}

TEST_F(ManualColour, Colour8CalibratesEveryFrameUsedButShowsOnlySlave1Calibrated) {
    // Every frame has a hot pixel at (45, 20); the dark has it too.
    using namespace Calibration;
    struct Masters {
        // The destructor resets the master store when the test ends, also when an assertion
        // returns early.
        ~Masters() { InitializeMasterStore(); }
    } restore;
    // A dark of 60 × 41 pixels that is zero except 200 at the hot pixel.
    VBArray<float> dark(0, 59, 0, 40);
    dark(45, 20) = 200;
    MasterDark = MasterDarkGreen = MasterDarkBlue = dark;
    DarkLoaded = -1;
    DarkEnabled = -1;
    DarkMode = dkSimpleSubtract;
    CalibrationReady = 1;
    for (const char* n : {"a.png", "b.png", "c.png"})
        writePng(n, ColourFrame({50, 50, 50}).pixel(45, 20, {250, 250, 250}));
    mdiMultiProc& w = setUp({"a.png", "b.png", "c.png"}, pmSumStack);
    w.chkCalibrate->setChecked(true);
    w.optStarSelect[1]->setChecked(true);
    w.cmdOK_Click();
    ASSERT_TRUE(waiting(w));
    // 250 − 200 = 50: slave 1 is shown after dark subtraction.
    EXPECT_NEAR(colours(w)[0](45, 20), 50, 0.01);  // slave 1 shown calibrated
    w.cmdManOK_Click();
    EXPECT_NEAR(colours(w)[0](45, 20), 250, 0.01);  // slave 2 shown as loaded
    w.cmdManOK_Click();
    ASSERT_EQ(w.lblStat->text(), "Done");
    // Three calibrated frames sum to 3 × 50 = 150, at the hot pixel as elsewhere, so every frame
    // used had the dark subtracted.
    expectColour(w, 45, 20, {150, 150, 150});
    expectColour(w, 10, 10, {150, 150, 150});
    EXPECT_TRUE(history(w).contains("Calibrated"));
}

TEST_F(ManualColour, ARawFileThatCannotBeOpenedInAContinuationEndsTheRunCleanly) {
    const QStringList names = dngSeries(3);
    mdiMultiProc& w = start(names, pmMedianStack);
    ASSERT_TRUE(waiting(w));
    EXPECT_EQ(leftovers().size(), 3);
    // Slave 2 is overwritten with bytes that are not a raw file, after the master's three planes
    // are already staged.
    fitstest::writeBytes(path(names[2]), "not a raw file");
    ui.calls.clear();
    w.cmdManOK_Click();
    const auto m = ui.messages();
    // The last two messages are the load error that names the file, then the generic error.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[m.size() - 2].text, "Error loading slave file: " + path(names[2]) + ", quitting");
    EXPECT_EQ(m[m.size() - 2].title, "Autoprocess Error");
    EXPECT_EQ(m.back().text, "An error occurred, quitting.");
    EXPECT_EQ(m.back().title, "KOR for Windows: MultiImageProc");
    EXPECT_EQ(w.lblStat->text(), "Aborted");
    EXPECT_FALSE(waiting(w));
    EXPECT_FALSE(mdiStat::ifLoaded());
    EXPECT_EQ(leftovers(), QStringList());
}

}  // namespace
