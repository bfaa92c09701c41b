// The greyscale manual tracking run: the first pass takes the master and
// shows slave 1; each continuation (the window's manual OK or Skip) uses or
// leaves out the slave on show, then shows the next or finishes. The course
// of a manual run is manualrun's; this file holds the greyscale frame.
#include "autoprocess/alignment.h"
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "autoprocess/stages.h"
#include "binder/binder.h"
#include "cameraraw/rawcalls.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/numberformat.h"
#include "stacking/greystack.h"
#include "stacking/manualrun.h"
#include "stacking/stackrun.h"

namespace MultiProc {

namespace {

using DSLR::Calls::fpAddArrays;
using DSLR::Calls::fpDivArrays;

void noteMean(const StackRun& run, float m) {
    run.status(run.statusText() + QStringLiteral("\r\nMean of ROI: ") + NumberFormat::Format(m, "0.00"));
}

// Slave SlaveIndex loaded, prepared and shown with the predicted stars
// circled; the window then waits for the user. False after a load failure
// (message and "Aborted" given).
bool showSlave(StackRun& run, const ManualState& s) {
    const int i = SlaveIndex;
    if (!run.loadFrame(i)) return false;
    if (s.tracksCoverage()) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
    run.prepare();
    run.show(i);
    WaitForPicks(run);
    return true;
}

// The alignment the user accepted: never a rejection; a star not found
// leaves the frame as it is.
void alignAccepted(StackRun& run, const ManualState& s, VBArray<float>* coverage) {
    mdiMultiProc& w = run.w;
    if (s.align == 1) {
        if (coverage)
            AlignOneStarMonoCoverage(run.frame, *coverage, w.Radius, w.Star1X, w.Star1Y, TrackStar1X, TrackStar1Y);
        else
            AlignOneStarMono(run.frame, w.Radius, w.Star1X, w.Star1Y, TrackStar1X, TrackStar1Y);
    } else if (s.align == 2) {
        if (coverage)
            AlignTwoStarsMonoCoverage(run.frame, *coverage, w.Radius, w.Star1X, w.Star1Y, w.Star2X, w.Star2Y,
                                      TrackStar1X, TrackStar1Y, TrackStar2X, TrackStar2Y);
        else
            AlignTwoStarsMono(run.frame, w.Radius, w.Star1X, w.Star1Y, w.Star2X, w.Star2Y, TrackStar1X, TrackStar1Y,
                              TrackStar2X, TrackStar2Y);
    }
}

void use(StackRun& run, ManualState& s) {
    mdiMultiProc& w = run.w;
    const bool average = s.mode == pmAverageStack;
    alignAccepted(run, s, s.tracksCoverage() ? &FrameCoverage : nullptr);
    s.times.Add(run.frame);
    switch (s.mode) {
    case pmAverageStack:
    case pmSumStack:
        PostProcessImage(run.frame, w, run.controls);
        fpAddArrays(StackSum.ppsa(), run.frame.FPDImage.ppsa());
        if (average) fpAddArrays(StackCoverage.ppsa(), FrameCoverage.ppsa());
        break;
    case pmMedianStack:
    case pmSigmaClipStack: {
        float m = 0;
        if (s.normalising()) {
            m = RoiMean(run.frame.FPDImage, &FrameCoverage);
            noteMean(run, m);
        }
        MarkUncovered(FrameCoverage, {&run.frame.FPDImage});
        WriteManualFrame({&run.frame.FPDImage});
        s.means.push_back({m, 0, 0});
        break;
    }
    default:
        PostProcessImage(run.frame, w, run.controls);
        if (s.align != 0) TakeMastersWorldCoordinates(run.frame.OtherArray);
        RotateFlipImage(run.frame, w);
        run.loadIntoMaster();
        AddProcessHistory(w, run.controls);
        AddGeometryHistory(w, run.controls);
        DocManagement::CurrentDoc = w.MasterDoc;
        SaveOutputFile(run.slavePath(SlaveIndex), w);
        break;
    }
}

void setRunSize(StackRun& run) {
    run.frame.ImageWidth = run.width;
    run.frame.ImageHeight = run.height;
    run.frame.Xmax = int16_t(run.width - 1);
    run.frame.Ymax = int16_t(run.height - 1);
}

void finish(StackRun& run, ManualState& s) {
    mdiMultiProc& w = run.w;
    if (s.mode == pmIndividualFiles) {
        run.status(QStringLiteral("Done"));
        ReleaseManualRun();
        return;
    }
    if (s.mode == pmAverageStack || s.mode == pmSumStack) {
        if (s.mode == pmAverageStack) fpDivArrays(StackSum.ppsa(), StackCoverage.ppsa());
        run.frame.FPDImage = std::move(StackSum);
    } else {
        ManualFactors(run, s, 1);
        setRunSize(run);
        const bool combined = s.mode == pmSigmaClipStack ? TempFileSigmaClip(run.frame, FrameFactors, s.k)
                                                         : TempFileMedian(run.frame, FrameFactors);
        if (!combined) throw ManualRunFailed{};
        PostProcessImage(run.frame, w, run.controls);
    }
    const QString what = ManualResultLine(s, ManualImageCount());
    // The result keeps the last slave's header at the run's size; aligned,
    // it is on the master's grid.
    setRunSize(run);
    if (s.align != 0) TakeMastersWorldCoordinates(run.frame.OtherArray);
    RotateFlipImage(run.frame, w);
    run.loadIntoMaster();
    mdiDoc& d = run.master();
    s.times.Stamp(d, s.mode == pmSumStack ? StackTimes::ExposureOf::Total : StackTimes::ExposureOf::Mean);
    AddProcessHistory(w, run.controls);
    d.AddFITSHistory(what);
    AddGeometryHistory(w, run.controls);
    run.showResult(MasterCaption(d, QStringLiteral("Track & Stack: ") + what));
    ReleaseManualRun();
}

}  // namespace

void ManTrackStartMono() {
    mdiMultiProc& w = mdiMultiProc::get();
    ReleaseManualRun();
    GuardManualCall(w, [&w] {
        StackRun run(w);
        ManualState& s = BeginManualRun(w, run.H + 1);
        s.times = StackTimes(run.frame);
        // The master as the automatic runs take it: prepared and enhanced by
        // the master load, turned only at the end (median modes: before its
        // enhancement), so nothing is applied twice.
        switch (s.mode) {
        case pmAverageStack:
            StackSum = run.frame.FPDImage;
            FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            fpFillSingle(StackCoverage.ppsa(), 1.0f);
            break;
        case pmSumStack:
            StackSum = run.frame.FPDImage;
            break;
        case pmMedianStack:
        case pmSigmaClipStack: {
            VBArray<float> plane = MasterBeforeEnhancement();
            if (s.normalising()) {
                s.means.push_back({RoiMean(plane), 0, 0});
                noteMean(run, s.means.back()[0]);
            }
            WriteManualFrame({&plane});
            FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            break;
        }
        default: {
            if (w.FileType >= 0 && w.FileType <= 3) SavePreferencesDialog()(w.FileType);
            TurnMasterForItsFile(run);
            mdiDoc& d = run.master();
            AddProcessHistory(w, run.controls);
            AddGeometryHistory(w, run.controls);
            DocManagement::CurrentDoc = w.MasterDoc;
            SaveOutputFile(d.FileName, w);
            run.master().ClearHistory();
            break;
        }
        }
        SlaveIndex = 1;
        if (!showSlave(run, s)) EndManualRunFailed(w);
    });
}

void ManTrackNextMono(bool& Skip) {
    mdiMultiProc& w = mdiMultiProc::get();
    ManualState* state = CurrentManualRun();
    if (!state) return;
    GuardManualCall(w, [&] {
        const ManualCounts counts;
        StackRun run(w);
        counts.Restore();
        ManualState& s = *state;
        ContinueManualRun(
            run, s, Skip, [&] { use(run, s); }, [&] { return showSlave(run, s); }, [&] { finish(run, s); });
    });
}

}  // namespace MultiProc
