// The auto-process window's run control and star picks, offscreen with the
// scripted Ui and stub pipelines that record their calls: the checks and
// refusals before a run, the dispatch to the registered pipeline, Stop, the
// data-log heading, the master and manual star picks, the manual OK and
// Skip, and the Directory button.
#include <QTemporaryDir>

#include "../document/windowfixture.h"
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/processoptions.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/rundispatch.h"
#include "fileio/fitstext.h"
#include "settings/startup.h"
#include "base/busy.h"
#include "shell/dispatch.h"
#include "settings/frmmlog.h"
#include "starfixture.h"

// This lets gtest print QString values in failure messages as quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using W = mdiMultiProc;
using MultiProc::Pipeline;

// There are five kinds of run (average, median, individual files, manual start, manual next), each
// for Mono, DSLR and Color files: fifteen names.
const QStringList kPipelines = {
    "AverageStackMono",  "AverageStackDSLR",  "AverageStackColor",  "MedianStackMono",   "MedianStackDSLR",
    "MedianStackColor",  "IndividualFilesMono", "IndividualFilesDSLR", "IndividualFilesColor", "ManTrackStartMono",
    "ManTrackStartDSLR", "ManTrackStartColor", "ManTrackNextMono",   "ManTrackNextDSLR",  "ManTrackNextColor"};

// Every pipeline is registered to record its name and argument and then run the test's body, so a
// test can act from inside a running pipeline.
class RunWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Settings the window saves go to an ini file in the temporary folder.
        qputenv("KORVANE_SETTINGS", (dir.path() + "/korvane.ini").toUtf8());
        for (const QString& name : kPipelines)
            MultiProc::RegisterPipeline(name, [this, name](bool& arg) {
                // For example, "AverageStackMono(true)".
                calls.push_back(name + (arg ? "(true)" : "(false)"));
                if (body) body();
            });
        KOR::SaveAlignData = 1;
        KOR::ROISelected = false;
        MultiProc::SourceImageType = itImageFrame;
    }
    void TearDown() override {
        // Globals and the shared manual frame are reset so the next test starts from the same
        // state.
        W::unload();
        for (const QString& name : kPipelines) MultiProc::UnregisterPipeline(name);
        frmMLog::unload();
        KOR::SaveAlignData = 0;
        KOR::ROISelected = false;
        KOR::DefaultBayerType = 1;
        MultiProc::SourceImageType = 0;
        MultiProc::ManualFrame() = CCDImageRecord{};
        WindowTest::TearDown();
    }

    // The window with a grey master (stars at (20, 20) and (40, 30)) and
    // three selected files.
    W& open(int files = 3) {
        Dispatch::RegisterBuiltCommands();
        // The window is opened through the same menu command the shell runs.
        EXPECT_TRUE(Dispatch::Run("mnuAutoProc", 0));
        W& w = W::get();
        masterSlot = create(itImageFrame, 64, 48);
        doc(masterSlot).CopyToFPDImage(starfix::sky(64, 48, {{20, 20}, {40, 30}}));
        w.MasterDoc = masterSlot;
        w.MasterHandle = DocHandle::ofSlot(masterSlot);
        w.MasterLoaded = w.FilesSelected = true;
        w.Files = int16_t(files);
        // The first entry is the folder, followed by the names f1.fit, f2.fit and so on; Files
        // holds their count.
        w.SelectedFiles = {dir.path()};
        for (int i = 1; i <= files; ++i) w.SelectedFiles << QString("f%1.fit").arg(i);
        w.tabMultiProc->setEnabled(true);
        // As the master load leaves them.
        for (QRadioButton* o : w.optAlign) o->setEnabled(true);
        for (QPushButton* b : w.cmdStar) b->setEnabled(true);
        return w;
    }
    // A click released at (x, y) on the master, then the star button.
    void pick(QPushButton* button, float x, float y) {
        // The star buttons read the last released mouse position on the master.
        doc(masterSlot).XPixelUp = x;
        doc(masterSlot).YPixelUp = y;
        button->click();
    }
    QStringList history() {
        QStringList h;
        doc(masterSlot).CopyFromHistoryArray(h);
        // Blank history entries are dropped so only real lines are compared.
        h.removeAll(QString());
        return h;
    }
    QString logText() const { return frmMLog::loaded() ? frmMLog::get().logText() : QString(); }
    // These are the glyphs still in use that the given tool drew, by default the auto-process
    // tool.
    std::vector<const GlyphEntry*> marks(int32_t tool = ToolManagement::ttMultiProc) {
        std::vector<const GlyphEntry*> out;
        for (const GlyphEntry& g : doc(masterSlot).Glyphs())
            if (g.InUse && g.Tool == tool) out.push_back(&g);
        return out;
    }

    QTemporaryDir dir;
    std::vector<QString> calls;
    std::function<void()> body;
    int16_t masterSlot = 0;
};

TEST(RunDispatch, KindProcessTypeAndTrackingChooseThePipelineAndItsArgument) {
    using MultiProc::FileKind;
    struct Case {
        int32_t type;
        bool bayer;
        int mode;
        bool manual;
        const char* name;
        bool hasArg, arg;
    } cases[] = {
        {itImageFrame, false, 0, false, "AverageStackMono", true, true},
        {itImageFrame, false, 1, false, "AverageStackMono", true, false},
        {itImageFrame, false, 2, false, "MedianStackMono", true, false},
        {itImageFrame, false, 3, false, "MedianStackMono", true, true},
        {itImageFrame, false, 4, false, "IndividualFilesMono", false, false},
        {itImageFrame, false, 3, true, "ManTrackStartMono", false, false},
        {itImageFrame, true, 0, false, "AverageStackDSLR", true, true},
        {itBayer, false, 2, false, "MedianStackDSLR", true, false},
        {itColorFITS, false, 4, false, "IndividualFilesDSLR", false, false},
        {itTIFF16, false, 1, true, "ManTrackStartDSLR", false, false},
        {itColor, false, 1, false, "AverageStackColor", true, false},
        {itColor, true, 3, false, "MedianStackColor", true, true},
        {itColor, false, 0, true, "ManTrackStartColor", false, false},
    };
    for (const Case& c : cases) {
        // Grey frames are Mono unless the bayer flag is set; itBayer, itColorFITS and itTIFF16 are
        // DSLR; itColor stays Color even with the flag. Modes 0 and 3 pass true, 1 and 2 pass
        // false, and mode 4 and manual tracking pass no argument.
        const MultiProc::PipelineChoice p = MultiProc::ChoosePipeline(MultiProc::KindOfFiles(c.type, c.bayer), c.mode, c.manual);
        EXPECT_EQ(p.name, c.name) << c.type << " " << c.mode;
        EXPECT_EQ(p.hasArgument, c.hasArg) << c.name;
        EXPECT_EQ(p.argument, c.arg) << c.name;
    }
    EXPECT_EQ(MultiProc::ContinuationName(itColor), "ManTrackNextColor");
    EXPECT_EQ(MultiProc::ContinuationName(itBayer), "ManTrackNextDSLR");
    EXPECT_EQ(MultiProc::ContinuationName(itTIFF16), "ManTrackNextDSLR");
    EXPECT_EQ(MultiProc::ContinuationName(itImageFrame), "ManTrackNextMono");
}

TEST_F(RunWindow, RefusalsEndTheHandlerWithTheBusyFlagClearAndNothingRun) {
    // Each case gives the file count, process mode, normalize box, sigma text, the expected
    // "title|text" box, and the sigma text after the refusal.
    struct Case {
        int files, mode;
        bool normalize;
        const char* sigma;
        const char* box;
        const char* sigmaAfter;
    } cases[] = {
        {1, 0, false, "3.00", "KOR for Windows|Select two or more files.", "3.00"},
        {2, 2, false, "3.00", "KOR for Windows|You must select three or more files for Median processing.", "3.00"},
        {2, 3, false, "3.00", "KOR for Windows|You must select three or more files for Sigma-Clip processing.", "3.00"},
        {3, 3, false, "3.00", "Korvane|For Sigma-Clip processing, a sky background sample must first be selected.",
         "3.00"},
        {3, 2, true, "3.00",
         "Korvane|For Normalized Median processing, a sky background sample must first be selected.", "3.00"},
        {3, 0, false, "0.5",
         "Korvane|For Sigma-Clip processing, the Sigma multiplier must be greater or equal to 1.00.", "3.00"},
    };
    for (const Case& c : cases) {
        W& w = open(c.files);
        // A history line is added first to show that a refusal writes no history.
        doc(masterSlot).AddFITSHistory("kept");
        w.cboProcessType->setCurrentIndex(c.mode);
        w.chkNormalize->setChecked(c.normalize);
        w.txtSigma->setText(c.sigma);
        // The recorded calls are cleared so only this case's box is counted.
        ui.calls.clear();
        w.cmdOK->click();
        ASSERT_EQ(boxes().size(), 1u) << c.box;
        EXPECT_EQ(boxes()[0], c.box);
        EXPECT_EQ(w.txtSigma->text(), c.sigmaAfter);
        EXPECT_FALSE(KOR::Busy) << c.box;
        EXPECT_TRUE(w.cmdGo);
        EXPECT_EQ(w.cmdOK->text(), "OK");
        EXPECT_EQ(history(), QStringList{"kept"}) << c.box;
        // Each case gets a newly opened window.
        W::unload();
    }
    EXPECT_TRUE(calls.empty());
    // Two files with Average start the run.
    W& w = open(2);
    w.cmdOK->click();
    EXPECT_EQ(calls, std::vector<QString>{"AverageStackMono(true)"});
}

TEST_F(RunWindow, AProcessTypeWithoutItsPipelineIsRefusedBeforeTheRunStarts) {
    W& w = open();
    doc(masterSlot).AddFITSHistory("kept");
    // Without its registered pipeline, Median is refused before anything starts.
    MultiProc::UnregisterPipeline("MedianStackMono");
    w.cboProcessType->setCurrentIndex(2);
    w.cmdOK->click();
    EXPECT_EQ(boxes(), std::vector<QString>{
                           "Korvane|This process type is not available for these files in this version of Korvane."});
    EXPECT_EQ(history(), QStringList{"kept"});
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(w.cmdOK->text(), "OK");
}

// Each click meets one refusal in turn: no files, no master, one-star alignment with no star, then
// two-star alignment with only one star.
TEST_F(RunWindow, GoConditionsMessagesInOrder) {
    W& w = open();
    w.FilesSelected = false;
    w.cmdOK->click();
    w.FilesSelected = true;
    // optAlign[1] is one-star alignment, optAlign[2] two-star, and optAlign[0] none.
    w.optAlign[1]->setChecked(true);
    w.MasterLoaded = false;
    w.cmdOK->click();
    w.MasterLoaded = true;
    w.cmdOK->click();
    w.optAlign[2]->setChecked(true);
    pick(w.cmdStar[0], 20, 20);
    w.cmdOK->click();
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|No files have been selected.",
                                             "Korvane|No master image has been selected.",
                                             "Korvane|Alignment star not yet selected.",
                                             "Korvane|One or more alignment star(s) not yet selected."}));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(KOR::Busy);
}

TEST_F(RunWindow, NoAlignmentWithoutAMasterLoadsTheFirstFileEachRun) {
    W& w = open();
    w.MasterLoaded = false;
    std::vector<QString> loaded;
    // With no alignment and no master, each run loads the first selected file through this hook.
    w.LoadMasterFile = [&](const QString& f) {
        loaded.push_back(f);
        w.MasterLoaded = true;
    };
    body = [&] {
        EXPECT_TRUE(w.MasterLoaded);
        EXPECT_TRUE(KOR::BatchRunning);
        EXPECT_TRUE(KOR::Busy);
        EXPECT_EQ(w.cmdOK->text(), "Stop");
        EXPECT_FALSE(w.cmdCancel->isEnabled());
    };
    w.cmdOK->click();
    EXPECT_EQ(loaded, std::vector<QString>{"f1.fit"});
    EXPECT_TRUE(w.cmdROI[0]->isEnabled() && w.cmdROI[1]->isEnabled());
    // The run clears MasterLoaded again, so the second click loads the file once more.
    EXPECT_FALSE(w.MasterLoaded);
    EXPECT_FALSE(KOR::BatchRunning);
    EXPECT_FALSE(KOR::Busy);
    EXPECT_EQ(w.cmdOK->text(), "OK");
    EXPECT_TRUE(w.cmdCancel->isEnabled());
    w.cmdOK->click();
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_EQ(calls, (std::vector<QString>{"AverageStackMono(true)", "AverageStackMono(true)"}));
    EXPECT_TRUE(boxes().empty());
}

TEST_F(RunWindow, ColourFilesLoseTheGreyOnlyOptionsBeforeThePipelineStarts) {
    W& w = open();
    // Colour sources clear pre-scale, noise filter and resampling, set scaling to none and
    // PostProc to 0.
    MultiProc::SourceImageType = itColor;
    w.chkPreScale->setChecked(true);
    w.chkNoiseFilter->setChecked(true);
    w.chkResample->setChecked(true);
    w.optScaling[MultiProc::enGamma]->setChecked(true);
    body = [&] {
        EXPECT_FALSE(w.chkPreScale->isChecked() || w.chkNoiseFilter->isChecked() || w.chkResample->isChecked());
        EXPECT_FALSE(w.PreScale || w.NoiseFilter || w.Resample2X);
        EXPECT_TRUE(w.optScaling[MultiProc::enNone]->isChecked());
        EXPECT_EQ(w.PostProc, 0);
    };
    w.cmdOK->click();
    EXPECT_EQ(calls, std::vector<QString>{"AverageStackColor(true)"});
}

TEST_F(RunWindow, StopAnswersAtOnceAndOKStartsNothingUntilThePipelineReturns) {
    W& w = open();
    body = [&] {
        // During the run the button reads Stop, so this click aborts.
        w.cmdOK->click();  // Stop
        EXPECT_EQ(w.lblStat->text(), "Sequence aborted");
        EXPECT_EQ(w.cmdOK->text(), "OK");
        EXPECT_TRUE(w.MultiStop && w.cmdGo);
        EXPECT_TRUE(w.cmdCancel->isEnabled());
        w.cmdOK->click();  // reads OK, but the pipeline has not returned
        EXPECT_EQ(w.cmdOK->text(), "OK");
    };
    w.cmdOK->click();
    // The click made after Stop started no second run.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(boxes().empty());
    body = nullptr;
    // MasterLoaded is set again because the finished run cleared it, so this run needs no load
    // hook.
    w.MasterLoaded = true;
    w.cmdOK->click();
    EXPECT_EQ(calls.size(), 2u);
    // The new run clears the earlier stop flag.
    EXPECT_FALSE(w.MultiStop);
}

TEST_F(RunWindow, AnErrorInThePipelineIsShownAndEverythingRestored) {
    W& w = open();
    body = [] { throw KorError(6, "Overflow"); };
    w.cmdOK->click();
    // The box joins "Error number 6 occurred." directly to the error's description.
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows: MultiImageProc|Error number 6 occurred.Overflow"});
    EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
    EXPECT_FALSE(KOR::BatchRunning);
    EXPECT_FALSE(KOR::Busy);
    EXPECT_TRUE(w.cmdGo);
    EXPECT_EQ(w.cmdOK->text(), "OK");
    EXPECT_TRUE(w.cmdCancel->isEnabled());
}

TEST_F(RunWindow, TheDataLogHeadingIsWrittenOncePerRunOfRuns) {
    W& w = open();
    w.cmdOK->click();
    w.MasterLoaded = true;
    w.cmdOK->click();
    // Two runs write one heading, followed by three CRLFs.
    EXPECT_EQ(logText(), "Deep-Sky Auto-Process\r\n\r\n\r\n");
    EXPECT_EQ(frmMLog::get().LastTool, ToolManagement::ttMultiProc);
}

TEST_F(RunWindow, IndividualFilesRefuseAnOutputThatWouldReplaceASelectedFile) {
    W& w = open();
    w.cboProcessType->setCurrentIndex(MultiProc::pmIndividualFiles);
    // With ".fit" output into the sources' folder, f1.fit would overwrite a source, so the run is
    // refused.
    w.cboFileType->setCurrentIndex(1);  // ".fit", the sources' own type
    w.SaveDir = dir.path();
    w.cmdOK->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|The output file " + dir.path() +
                                            "/f1.fit would replace one of the selected files."});
    EXPECT_TRUE(calls.empty());
    w.cboFileType->setCurrentIndex(0);  // ".fts" replaces nothing
    w.cmdOK->click();
    EXPECT_EQ(calls, std::vector<QString>{"IndividualFilesMono(false)"});
}

TEST_F(RunWindow, MasterPicksRefuseACornerPickAndEndTheLineAfterTheLastStarNeeded) {
    W& w = open();
    w.optAlign[1]->setChecked(true);
    // Star 2 is still (0, 0): a star within 2 x Radius of the corner is too close.
    doc(masterSlot).CopyToFPDImage(starfix::sky(64, 48, {{8, 6}, {40, 30}}));
    pick(w.cmdStar[0], 8, 6);
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Selected stars are too close for good image registration"});
    EXPECT_FALSE(w.StarSet[0]);
    ui.calls.clear();
    // A release at (41, 31) is centred on the star at (40, 30).
    pick(w.cmdStar[0], 41, 31);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(w.StarSet[0]);
    EXPECT_NEAR(w.Star1X, 40.0, 0.005);
    EXPECT_NEAR(w.Star1Y, 30.0, 0.005);
    // Once the last needed star is picked, its button and the radius frame are disabled.
    EXPECT_FALSE(w.cmdStar[0]->isEnabled());
    EXPECT_FALSE(w.fraRadius->isEnabled());
    // The CRLF ends the line because one-star alignment needs no more picks.
    EXPECT_EQ(logText(), ", Star1-> X:40.00, Y:30.00\r\n");
    EXPECT_EQ(w.lblStat->text(), "Star1 Elongation = 0.000");  // a round star
    const auto m = marks();
    ASSERT_EQ(m.size(), 2u);
    // The star's circle is drawn in 65535 with the 6-pixel radius, and its label "1" sits at x =
    // 40 + 6.
    EXPECT_EQ(m[0]->Color, 65535);
    EXPECT_EQ(m[0]->Radius, 6.0f);
    EXPECT_EQ(m[1]->Text, "1");
    EXPECT_NEAR(m[1]->X1, 46, 0.005);

    // Two stars: the line ends after the second pick, whichever star it is.
    w.cmdStar[2]->click();
    EXPECT_TRUE(marks().empty());
    doc(masterSlot).CopyToFPDImage(starfix::sky(64, 48, {{20, 20}, {40, 30}}));
    w.optAlign[2]->setChecked(true);
    frmMLog::get().clearText();
    pick(w.cmdStar[1], 20, 20);
    // No CRLF yet, since two-star alignment still needs another pick.
    EXPECT_EQ(logText(), ", Star2-> X:20.00, Y:20.00");
    pick(w.cmdStar[0], 40, 30);
    EXPECT_EQ(logText(), ", Star2-> X:20.00, Y:20.00, Star1-> X:40.00, Y:30.00\r\n");
    EXPECT_TRUE(w.StarSet[0] && w.StarSet[1]);
    // A pick without a click, and a click on empty sky.
    doc(masterSlot).XPixelUp = -1;
    ui.calls.clear();
    w.cmdStar_Click(0);
    doc(masterSlot).XPixelUp = 5;
    doc(masterSlot).YPixelUp = 45;
    w.cmdStar_Click(0);
    EXPECT_EQ(boxes(), (std::vector<QString>{"KOR for Windows|No star selected, you must select a star first.",
                                             "KOR for Windows|No star found!, Try again"}));
}

TEST_F(RunWindow, MasterClearRemovesTheRegionMarkButKeepsItsBoundsAndLogsAsTheManualClear) {
    W& w = open();
    w.optAlign[2]->setChecked(true);
    KOR::ROIX1 = 3, KOR::ROIY1 = 4, KOR::ROIWidth = 10, KOR::ROIHeight = 8;
    // The region rectangle is drawn with the auto-process tool, and the circle with the pixel
    // tool.
    w.RectangleIndex = int16_t(doc(masterSlot).Draw_Rectangle(3, 4, 13, 12, 65535, ToolManagement::ttMultiProc));
    doc(masterSlot).Draw_Circle(1, 1, 1, 255, ToolManagement::ttPixelTool);
    pick(w.cmdStar[0], 20, 20);
    w.cmdStar[2]->click();
    // Clear removes the rectangle mark as well, but the pixel-tool circle, the ROI globals and
    // RectangleIndex stay.
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(marks(ToolManagement::ttPixelTool).size(), 1u);
    EXPECT_EQ(KOR::ROIX1, 3);
    EXPECT_EQ(KOR::ROIWidth, 10);
    EXPECT_NE(w.RectangleIndex, -1);
    EXPECT_FALSE(w.StarSet[0]);
    EXPECT_TRUE(w.cmdStar[0]->isEnabled() && w.cmdStar[1]->isEnabled() && w.fraRadius->isEnabled());
    pick(w.cmdStar[0], 20, 20);
    pick(w.cmdStar[1], 40, 30);
    w.cmdStar[2]->click();
    // With nothing picked, a second Clear logs nothing.
    w.cmdStar[2]->click();  // nothing picked: nothing logged
    EXPECT_EQ(logText(), ", Star1-> X:20.00, Y:20.00, Alignment Stars Cleared"
                         ", Star1-> X:20.00, Y:20.00, Star2-> X:40.00, Y:30.00\r\nAlignment Stars Cleared");
    // The old star 2 still counts: star 1 next to it is too close.
    ui.calls.clear();
    // Clear keeps star 2's old (40, 30), so star 1 at the same place is too close.
    pick(w.cmdStar[0], 40, 30);
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Selected stars are too close for good image registration"});
}

TEST_F(RunWindow, AlignmentOptionsShowTheirButtonsAndGuardTheElongationBox) {
    W& w = open();
    w.optAlign[2]->setChecked(true);
    EXPECT_TRUE(w.fraElong->isEnabled());
    w.chkElongation->setChecked(true);
    EXPECT_TRUE(w.fraParam[MultiProc::prmElongation]->isEnabled());
    pick(w.cmdStar[0], 20, 20);
    w.optAlign[1]->setChecked(true);
    // Switching to one-star alignment unchecks the elongation box and disables its frame.
    EXPECT_FALSE(w.chkElongation->isChecked());
    EXPECT_FALSE(w.fraElong->isEnabled());
    EXPECT_TRUE(w.cmdStar[1]->isHidden());
    EXPECT_FALSE(w.cmdStar[0]->isHidden() || w.cmdStar[2]->isHidden());
    w.optAlign[0]->setChecked(true);
    for (QPushButton* b : w.cmdStar) EXPECT_TRUE(b->isHidden());
    EXPECT_FALSE(w.fraParam[MultiProc::prmElongation]->isEnabled());
    // optRotation[1] sets only Rot90CCW.
    w.optRotation[1]->setChecked(true);
    EXPECT_TRUE(w.Rot90CCW && !w.Rot90CW && !w.Rot180);
}

TEST_F(RunWindow, ManualRunTracksUnpickedStarsKeepsPicksAfterClearAndIgnoresButtonsWhileItContinues) {
    W& w = open();
    w.optAlign[1]->setChecked(true);
    pick(w.cmdStar[0], 20, 20);
    // optStarSelect[1] chooses manual star selection, so the run starts ManTrackStartMono.
    w.optStarSelect[1]->setChecked(true);
    // The first pass shows a frame whose stars moved by (+2, +1).
    CCDImageRecord& frame = MultiProc::ManualFrame();
    // Each star in the staged frame is moved by (+2, +1) from the master.
    starfix::stage(frame, starfix::sky(64, 48, {{22, 21}, {42, 31}}));
    body = [&] {
        MultiProc::TrackStar1X = 20, MultiProc::TrackStar1Y = 20;
        MultiProc::TrackStar2X = 40, MultiProc::TrackStar2Y = 30;
        // This pass enters the manual wait and shows the manual frame, so the run returns waiting.
        w.BeginManualWait([] {});
        w.InitManTracking();
    };
    w.cmdOK->click();
    EXPECT_EQ(calls, std::vector<QString>{"ManTrackStartMono(false)"});
    EXPECT_TRUE(w.fraManTrack->isVisibleTo(&w));
    EXPECT_FALSE(w.tabMultiProc->isEnabled() || w.cmdDirectory->isEnabled() || w.fraFileType->isEnabled());
    EXPECT_FALSE(w.cmdManStar[1]->isVisibleTo(&w));  // one-star alignment
    // The manual star 1 starts at the tracked star 1.
    EXPECT_EQ(w.ManStar1X, 20.0f);

    // OK without picks: both stars tracked on the run's frame and logged.
    frmMLog::get().clearText();
    body = [&] {
        EXPECT_EQ(w.runControl().state(), MultiProc::RunControl::State::Running);
        // These clicks come while the continuation runs, and the call count of 2 below shows both
        // were ignored.
        w.cmdManOK_Click();  // ignored while the continuation runs
        w.cmdSkip_Click();
    };
    w.cmdManOK->click();
    EXPECT_EQ(calls.back(), "ManTrackNextMono(false)");
    EXPECT_EQ(calls.size(), 2u);
    // Tracking on the staged frame finds (20, 20) moved to (22, 21) and (40, 30) moved to (42,
    // 31).
    EXPECT_NEAR(MultiProc::TrackStar1X, 22.0, 0.005);
    EXPECT_NEAR(MultiProc::TrackStar1Y, 21.0, 0.005);
    EXPECT_NEAR(MultiProc::TrackStar2X, 42.0, 0.005);
    EXPECT_NEAR(MultiProc::TrackStar2Y, 31.0, 0.005);
    EXPECT_EQ(logText(), ", Star1-> X:22.00, Y:21.00, Star2-> X:42.00, Y:31.00");

    // A manual pick, Clear, then OK: the earlier pick is used, nothing tracked.
    body = [&] { w.InitManTracking(); };
    // Skip starts the continuation with true, where OK passes false.
    w.cmdSkip->click();
    EXPECT_EQ(calls.back(), "ManTrackNextMono(true)");
    w.optAlign[2]->setChecked(true);
    w.InitManTracking();
    doc(masterSlot).CopyToFPDImage(starfix::sky(64, 48, {{24, 22}, {44, 32}}));
    // A release at (24, 23) is centred on the star at (24, 22).
    pick(w.cmdManStar[0], 24, 23);
    pick(w.cmdManStar[1], 44, 32);
    frmMLog::get().clearText();
    // With an empty frame nothing can be tracked, so the values below can only come from the
    // picks.
    MultiProc::ManualFrame() = CCDImageRecord{};  // nothing to track on
    // Clear logs only itself, removes the marks and re-enables the pick buttons, but the picked
    // positions remain.
    w.cmdManStar[2]->click();
    EXPECT_EQ(logText(), "Alignment Stars Cleared");
    EXPECT_TRUE(marks().empty());
    EXPECT_TRUE(w.cmdManStar[0]->isEnabled() && w.cmdManStar[1]->isEnabled());
    // This continuation ends the wait and closes the manual frame, which re-enables the main
    // controls.
    body = [&] { w.EndManualWait(); w.CloseManTracking(); };
    w.cmdManOK->click();
    EXPECT_NEAR(MultiProc::TrackStar1X, 24.0, 0.005);
    EXPECT_NEAR(MultiProc::TrackStar1Y, 22.0, 0.005);
    EXPECT_NEAR(MultiProc::TrackStar2X, 44.0, 0.005);
    EXPECT_EQ(logText(), "Alignment Stars Cleared");
    EXPECT_FALSE(w.fraManTrack->isVisibleTo(&w));
    EXPECT_TRUE(w.tabMultiProc->isEnabled() && w.cmdOK->isEnabled());
}

TEST_F(RunWindow, ManualPicksRefuseTheSameStarAndMarkInGreen) {
    W& w = open();
    w.optAlign[2]->setChecked(true);
    // Star 1 sits on empty sky, so its elongation shows 999.000 until a real pick gives 0.000.
    MultiProc::TrackStar1X = 5, MultiProc::TrackStar1Y = 45;  // no star to measure there
    MultiProc::TrackStar2X = 40, MultiProc::TrackStar2Y = 30;
    w.InitManTracking();
    EXPECT_EQ(w.lblElongation->text(), "999.000");
    pick(w.cmdManStar[0], 20, 21);
    EXPECT_EQ(w.lblElongation->text(), "0.000");
    ui.calls.clear();
    // A pick at star 1's x is refused as the same star.
    pick(w.cmdManStar[1], w.ManStar1X, 25);  // x of star 1
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|You have chosen the same star"});
    EXPECT_FALSE(w.ManStarSet[1]);
    pick(w.cmdManStar[1], 41, 31);
    EXPECT_TRUE(w.ManStarSet[1]);
    EXPECT_NEAR(w.ManStar2X, 40.0, 0.005);
    const auto m = marks();
    ASSERT_EQ(m.size(), 4u);
    // Manual marks are green (65280), where master marks use 65535; marks 2 and 3 are star 2's
    // circle and label.
    EXPECT_EQ(m[2]->Color, 65280);
    EXPECT_EQ(m[3]->Text, "2");
}

TEST_F(RunWindow, MarkTrackedStarsDrawsStarTwoOnlyForTwoStarAlignment) {
    W& w = open();
    MultiProc::TrackStar1X = 10, MultiProc::TrackStar1Y = 12;
    MultiProc::TrackStar2X = 30, MultiProc::TrackStar2Y = 32;
    w.optAlign[1]->setChecked(true);
    MultiProc::MarkTrackedStars();
    // One-star alignment draws only star 1's circle and label.
    EXPECT_EQ(marks().size(), 2u);
    w.optAlign[2]->setChecked(true);
    MultiProc::MarkTrackedStars();
    const auto m = marks();
    // Two-star alignment adds four more marks to the two already there, with star 2's label at (30
    // + 6, 32).
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[5]->Text, "2");
    EXPECT_EQ(m[5]->X1, 36.0f);
    EXPECT_EQ(m[5]->Y1, 32.0f);
    EXPECT_EQ(m[5]->Color, 65535);
}

TEST_F(RunWindow, DirectoryButtonServesThisWindowsFolder) {
    W& w = open();
    w.cboProcessType->setCurrentIndex(MultiProc::pmIndividualFiles);
    // The target is set to 1 so the check inside the dialog shows the button resets it to 0.
    MultiProc::SaveDirTarget = 1;
    int shown = 0;
    // The dialog hook is kept and put back after the click.
    auto keep = W::SaveFolderDialog();
    W::SaveFolderDialog() = [&](SaveFolderRecord& r) {
        ++shown;
        EXPECT_EQ(MultiProc::SaveDirTarget, 0);
        EXPECT_EQ(r.SaveDir, w.SaveDir);
        r.SaveDir = "/out";
        r.PromptOverWrite = false;
    };
    w.cmdDirectory->click();
    W::SaveFolderDialog() = keep;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w.SaveDir, "/out");
    EXPECT_FALSE(w.PromptOverWrite);
}

}  // namespace
