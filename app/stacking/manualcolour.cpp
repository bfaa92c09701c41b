// Manual tracking of colour frames: 8-bit colour (ManTrackStartColor /
// ManTrackNextColor) and camera colour (ManTrackStartDSLR / ManTrackNextDSLR).
// The course of the run is manualrun's, the frames are ColourRun's: each
// slave is loaded under the status window and shown in the master window,
// and the manual OK tracks on its tracking plane (8-bit: R + G + B; camera:
// the luminance).
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "binder/binder.h"
#include "calibration/calibrate.h"
#include "cameraraw/rawcalls.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "base/statussession.h"
#include "stacking/colourstack.h"
#include "stacking/greystack.h"
#include "stacking/manualrun.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

using DSLR::Calls::fpAddArrays;
using DSLR::Calls::fpDivArrays;

// Red, green and blue in that order, so finishColour can divide or reallocate all three in one
// loop.
std::array<VBArray<float>*, 3> sums() { return {&StackSumRed, &StackSumGreen, &StackSumBlue}; }

// Over the pixels Coverage marks as covered, when given.
std::array<float, 3> roiMeansRGB(const CCDImageRecord& f, const VBArray<float>* Coverage = nullptr) {
    // Index 0 is red, matching how ManualFactors reads each means entry by colour. Without
    // Coverage, as for the master at start, the means are taken without a coverage mask.
    return {RoiMean(f.RedImage, Coverage), RoiMean(f.GrnImage, Coverage), RoiMean(f.BluImage, Coverage)};
}

// Slave SlaveIndex of an 8-bit run loaded under the status window and shown:
// in the first pass from its channel planes (calibrated when ticked), later
// from its bytes as loaded. A frame of another size is not shown (its bytes
// cannot stand in the master window's view); the continuation leaves it out.
bool showColour8(ColourRun& run, const ManualState& s, bool FirstPass) {
    mdiMultiProc& w = run.w;
    const int i = SlaveIndex;
    // The master window is asked for afresh after every turn of the events.
    run.master().Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
    run.ShowCaption(i);
    {
        KOR::StatusSession progress(QStringLiteral("Loading Color Image"), 6, KOR::StatusSession::Button::Hidden);
        progress.step(1);
        // A load failure returns false before anything is shown. The caller then ends the run.
        if (!run.LoadColour8(i)) return false;
        // Coverage is reset to 1 for each new frame, so only the following alignment can mark
        // pixels uncovered.
        if (s.tracksCoverage()) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
        progress.setProgress(2);
        // On a size mismatch, progress steps 3 to 6 are skipped. The frame still reaches
        // WaitForPicks, and the later OK rejects it in ContinueManualRun.
        if (run.frame.ImageWidth == run.width && run.frame.ImageHeight == run.height) {
            progress.setProgress(3);
            run.master().CopyToRGBArrays(run.frame.RedArray, run.frame.GrnArray, run.frame.BluArray);
            progress.setProgress(4);
            run.master().Display_SizeDisplay();
            run.master().Display_DrawChunk();
            progress.step(4);
            if (FirstPass) {
                run.ChannelPlanes();
                if (w.chkCalibrate->isChecked()) {
                    progress.setCaption(QStringLiteral("Calibrating Image"));
                    Calibration::CalibrateColorImage(run.frame.RedImage, run.frame.GrnImage, run.frame.BluImage);
                }
                progress.setCaption(QStringLiteral("Converting color image to HSL colorspace"));
                run.CombineIntoMaster(run.frame.RedImage, run.frame.GrnImage, run.frame.BluImage);
            } else {
                progress.setCaption(QStringLiteral("Converting color image to HSL colorspace"));
                run.master().Color_CombineRGBytes_to_LumHueSat();
            }
            progress.step(5);
            progress.setCaption(QStringLiteral("Displaying Image"));
            run.master().DisplayImage(true, true, false, 0, 0);
            progress.setProgress(6);
        }
    }
    // Built outside the status session and whatever the frame size, so the frame parked by
    // WaitForPicks always carries the plane the manual OK tracks on.
    run.TrackingPlane();
    // WaitForPicks moves run.frame into ManualFrame(), so run.frame is empty until the next
    // continuation takes it back.
    WaitForPicks(run);
    return true;
}

// Slave SlaveIndex of a camera run loaded by its kind under the status
// window, prepared and shown as its colour model.
bool showCamera(ColourRun& run, const ManualState& s, bool FirstPass) {
    mdiMultiProc& w = run.w;
    const int i = SlaveIndex;
    {
        mdiDoc& d = run.master();
        d.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
        run.ShowCaption(i);
    }
    {
        const QString caption = FirstPass ? QStringLiteral("Loading DSLR Image") : QStringLiteral("Loading Bayer Image");
        KOR::StatusSession progress(caption, 5, KOR::StatusSession::Button::Hidden);
        progress.step(1);
        // Only Outcome::Ended is treated as failure here; any other outcome goes on to show the
        // frame.
        if (run.LoadCamera(i, &progress, FirstPass) == ColourRun::Outcome::Ended) {
            const ColourRun::Failure f = run.failure;
            // A raw open failure is reported here only after the first pass. An interpolation
            // failure is reported in either pass.
            if (f == ColourRun::Failure::Interpolation || (f == ColourRun::Failure::RawOpen && !FirstPass))
                Ui::get().msgBox(QStringLiteral("An error occurred, quitting."), Ui::Exclamation,
                                 QStringLiteral("KOR for Windows: MultiImageProc"));
            if (f == ColourRun::Failure::Unsupported) {
                // The status is left as it was: nothing was loaded.
                const QString kept = w.lblStat->text();
                // EndManualRunFailed sets the status to "Aborted"; the saved text is put back
                // afterwards, so the status stays as it was.
                EndManualRunFailed(w);
                w.lblStat->setText(kept);
            }
            return false;
        }
    }
    // Filled only after a successful load, because a failed load has already returned.
    if (s.tracksCoverage()) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
    WaitForPicks(run);
    return true;
}

bool showColourSlave(ColourRun& run, const ManualState& s, bool Camera, bool FirstPass) {
    return Camera ? showCamera(run, s, FirstPass) : showColour8(run, s, FirstPass);
}

void useColour(ColourRun& run, ManualState& s, bool Camera) {
    // Only average, median and sigma clip align with coverage; sum and individual files align
    // without it.
    VBArray<float>* coverage = s.tracksCoverage() ? &FrameCoverage : nullptr;
    if (Camera) {
        run.AlignCameraAccepted(coverage);
    } else {
        // The 8-bit frame aligns on its tracking plane, which is rebuilt from the returned frame
        // before AlignColour8 reads it.
        run.TrackingPlane();
        run.AlignColour8(coverage, false);
    }
    CCDImageRecord& f = run.frame;
    s.times.Add(f);
    switch (s.mode) {
    case pmAverageStack:
    case pmSumStack:
        // Sum and average add each channel into the running sums. Average also adds the frame's
        // coverage, so finishColour divides each pixel by the number of frames covering it. For
        // example, a pixel covered by the master and two of three slaves is divided by 3.
        fpAddArrays(StackSumRed.ppsa(), f.RedImage.ppsa());
        fpAddArrays(StackSumGreen.ppsa(), f.GrnImage.ppsa());
        fpAddArrays(StackSumBlue.ppsa(), f.BluImage.ppsa());
        if (s.mode == pmAverageStack) fpAddArrays(StackCoverage.ppsa(), FrameCoverage.ppsa());
        break;
    case pmMedianStack:
    case pmSigmaClipStack:
        // One means entry is pushed per frame written, with zeros when not normalising, so entry
        // i-1 stays paired with temporary frame i when ManualFactors reads them.
        s.means.push_back(s.normalising() ? roiMeansRGB(f, &FrameCoverage) : std::array<float, 3>{0, 0, 0});
        MarkUncovered(FrameCoverage, {&f.RedImage, &f.GrnImage, &f.BluImage});
        WriteManualFrame({&f.RedImage, &f.GrnImage, &f.BluImage});
        break;
    default:
        // Individual files: each accepted slave is saved at once; no sums are kept.
        run.SaveIndividual(SlaveIndex, Camera);
        break;
    }
}

void finishColour(ColourRun& run, ManualState& s, bool Camera) {
    mdiMultiProc& w = run.w;
    // The last frame's channel planes are dropped before the result is built. For median modes,
    // run.frame is then given the run size for the kernels.
    run.frame.RedImage.erase();
    run.frame.GrnImage.erase();
    run.frame.BluImage.erase();
    if (s.mode == pmIndividualFiles) {
        run.status(QStringLiteral("Done"));
        ReleaseManualRun();
        return;
    }
    if (s.mode == pmAverageStack) {
        // Each channel sum is divided pixel by pixel by the accumulated coverage; the master
        // counted as 1 everywhere.
        for (VBArray<float>* p : sums()) fpDivArrays(p->ppsa(), StackCoverage.ppsa());
    } else if (s.mode == pmMedianStack || s.mode == pmSigmaClipStack) {
        ManualFactors(run, s, 3);
        // The sums are reallocated at run size to receive the median or sigma-clip output.
        for (VBArray<float>* p : sums()) *p = VBArray<float>(0, run.width - 1, 0, run.height - 1);
        run.frame.ImageWidth = run.width;
        run.frame.ImageHeight = run.height;
        run.frame.Xmax = int16_t(run.width - 1);
        run.frame.Ymax = int16_t(run.height - 1);
        const bool combined =
            s.mode == pmSigmaClipStack
                ? TempFileSigmaClipRGB(run.frame, StackSumRed, StackSumGreen, StackSumBlue, FrameFactors, s.k)
                : TempFileMedianRGB(run.frame, StackSumRed, StackSumGreen, StackSumBlue, FrameFactors);
        // A kernel failure throws ManualRunFailed. GuardManualCall turns this into "An error
        // occurred, quitting." and ends the run.
        if (!combined) throw ManualRunFailed{};
    }
    if (Camera) run.status(QStringLiteral("Color Balancing..."));
    run.CombineIntoMaster(StackSumRed, StackSumGreen, StackSumBlue);
    // Only a stack of mosaics records their conversion, in the words of a
    // converted frame.
    if (Camera && (s.mode == pmAverageStack || s.mode == pmSumStack)) run.ConversionHistory(false);
    mdiDoc& d = run.master();
    // Sum stamps the total exposure; every other stacking mode stamps the mean.
    s.times.Stamp(d, s.mode == pmSumStack ? StackTimes::ExposureOf::Total : StackTimes::ExposureOf::Mean,
                  StackTimes::NoExposure::KeepOwn);
    s.times.StampHeader(d);
    AddProcessHistory(w, run.controls);
    // The count is SlaveIndex minus RejectedFrames plus 1. For example, a master plus five slaves
    // with one skipped gives 5 - 1 + 1 = 5.
    const QString what = ManualResultLine(s, ManualImageCount());
    d.AddFITSHistory(what);
    AddGeometryHistory(w, run.controls);
    run.showResult(MasterCaption(d, QStringLiteral("Track & Stack: ") + what));
    ReleaseManualRun();
}

void start(bool Camera) {
    mdiMultiProc& w = mdiMultiProc::get();
    // Any earlier run's files and planes are released before the run object loads the master.
    ReleaseManualRun();
    GuardManualCall(w, [&w, Camera] {
        ColourRun run(w, ColourRun::Mode::Manual);
        // run.H + 1 because U counts the master as well as the slaves.
        ManualState& s = BeginManualRun(w, run.H + 1);
        CCDImageRecord& m = run.frame;
        s.times = StackTimes(m);
        switch (s.mode) {
        case pmAverageStack:
        case pmSumStack:
            // Sum and average are seeded with the master's channels. For average, StackCoverage
            // starts at 1 everywhere for the master, and FrameCoverage is allocated for the
            // slaves.
            StackSumRed = m.RedImage;
            StackSumGreen = m.GrnImage;
            StackSumBlue = m.BluImage;
            if (s.mode == pmAverageStack) {
                FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
                StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
                fpFillSingle(StackCoverage.ppsa(), 1.0f);
            }
            break;
        case pmMedianStack:
        case pmSigmaClipStack:
            // The master's means are taken with no coverage mask, and its planes become the first
            // temporary frame.
            if (s.normalising()) s.means.push_back(roiMeansRGB(m));
            WriteManualFrame({&m.RedImage, &m.GrnImage, &m.BluImage});
            FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            break;
        default:
            if (w.FileType >= 0 && w.FileType <= 3) SavePreferencesDialog()(w.FileType);  // BMP has no options
            // Individual files: the master is saved first under its own file name.
            run.SaveOutput(w.MasterFileName);
            break;
        }
        SlaveIndex = 1;
        // A failing show may already have ended and released the run (the camera Unsupported path
        // does). Checking CurrentManualRun() keeps the run from being ended twice.
        if (!showColourSlave(run, s, Camera, true) && CurrentManualRun()) EndManualRunFailed(w);
    });
}

void next(bool Skip, bool Camera) {
    mdiMultiProc& w = mdiMultiProc::get();
    ManualState* state = CurrentManualRun();
    // No run to continue, for example after closing the window released it.
    if (!state) return;
    GuardManualCall(w, [&] {
        // The counts are captured before ColourRun is constructed and restored after. Constructing
        // a run object resets SlaveIndex, RejectedFrames and the tracked star positions, which the
        // continuation must keep.
        const ManualCounts counts;
        ColourRun run(w, ColourRun::Mode::Manual);
        counts.Restore();
        ManualState& s = *state;
        ContinueManualRun(
            run, s, Skip, [&] { useColour(run, s, Camera); }, [&] { return showColourSlave(run, s, Camera, false); },
            [&] { finishColour(run, s, Camera); });
    });
}

}  // namespace

void ManTrackStartColor() { start(false); }
// Skip is taken by reference but only read.
void ManTrackNextColor(bool& Skip) { next(Skip, false); }
void ManTrackStartDSLR() { start(true); }
void ManTrackNextDSLR(bool& Skip) { next(Skip, true); }

}  // namespace MultiProc
