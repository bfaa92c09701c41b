/*
 * Keeps one manual tracking run alive between the window's calls. A single static ManualState is
 * created by BeginManualRun and reached through CurrentManualRun, and the slave on show is parked
 * in ManualFrame() while the window waits for the user. Each call runs inside GuardManualCall.
 * ContinueManualRun takes the frame back, uses or rejects it, then shows the next slave or calls
 * finish. Median and sigma-clip frames are written to temporary files by WriteManualFrame, and
 * ManualFactors turns the stored means into per-frame factors. ReleaseManualRun drops the state
 * and the shared planes; EndManualRunFailed also puts the window back.
 */
#include "stacking/manualrun.h"

#include <memory>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "binder/binder.h"
#include "error/korerror.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "stacking/stackrun.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

// Any nonzero return from this export is treated as a write failure in WriteManualFrame.
const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRaw32Write{"libkor32fp.so", "fpRaw32Write"};

std::unique_ptr<ManualState>& current() {
    // Null between runs; reset only by ReleaseManualRun.
    static std::unique_ptr<ManualState> state;
    return state;
}

}  // namespace

// Sigma clip always normalises; median normalises only when the window's Normalize is set.
bool ManualState::normalising() const { return mode == pmSigmaClipStack || (mode == pmMedianStack && normalize); }

bool ManualState::tracksCoverage() const {
    return mode == pmAverageStack || mode == pmMedianStack || mode == pmSigmaClipStack;
}

ManualState& BeginManualRun(mdiMultiProc& w, int files) {
    ReleaseManualRun();
    auto s = std::make_unique<ManualState>();
    s->mode = w.ProcMode;
    s->normalize = w.Normalize != 0;
    s->k = w.k;
    // The two-star option is checked first, so it wins if both are set.
    s->align = w.optAlign[2]->isChecked() ? 2 : w.optAlign[1]->isChecked() ? 1 : 0;
    s->U = files;
    current() = std::move(s);
    return *current();
}

ManualState* CurrentManualRun() { return current().get(); }

void ReleaseManualRun() {
    // Called at start, at finish, on failure and from the window's close callback, so every exit
    // leaves no shared plane or temporary file behind.
    TempFiles.Erase();
    for (VBArray<float>* p : {&StackSum, &StackSumRed, &StackSumGreen, &StackSumBlue, &FrameCoverage, &StackCoverage,
                              &RoiMeans, &FrameFactors})
        *p = VBArray<float>();
    ManualFrame() = CCDImageRecord();
    current().reset();
}

void EndManualRunFailed(mdiMultiProc& w) {
    ReleaseManualRun();
    w.CloseManTracking();
    w.lblStat->setText(QStringLiteral("Aborted"));
    w.EndManualWait();
}

void GuardManualCall(mdiMultiProc& w, const std::function<void()>& call) {
    try {
        call();
    } catch (const ManualRunFailed&) {
        Ui::get().msgBox(QStringLiteral("An error occurred, quitting."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows: MultiImageProc"));
        EndManualRunFailed(w);
    } catch (...) {
        ReportRunError(w);
        EndManualRunFailed(w);
    }
}

// Snapshots the shared counts and tracked star positions so Restore can write them back after a
// run object resets them.
ManualCounts::ManualCounts()
    : index_(SlaveIndex), rejected_(RejectedFrames), t1x_(TrackStar1X), t1y_(TrackStar1Y), t2x_(TrackStar2X),
      t2y_(TrackStar2Y) {}

void ManualCounts::Restore() const {
    SlaveIndex = index_;
    RejectedFrames = rejected_;
    TrackStar1X = t1x_;
    TrackStar1Y = t1y_;
    TrackStar2X = t2x_;
    TrackStar2Y = t2y_;
}

void WaitForPicks(StackRun& run) {
    // Assumes a current run; callers reach this only while one is live.
    if (CurrentManualRun()->align != 0) MarkTrackedStars();
    ManualFrame() = std::move(run.frame);
    run.w.InitManTracking();
    // Closing the window during the wait releases the run.
    run.w.BeginManualWait([] { ReleaseManualRun(); });
}

void AnnounceManualSlave(const StackRun& run, const ManualState& s, int i) {
    run.status(QStringLiteral("Processing slave file ") + QString::number(i) + QStringLiteral("/") +
               QString::number(s.U) + QStringLiteral(": \r\n") + run.slavePath(i));
}

void ContinueManualRun(StackRun& run, ManualState& s, bool Skip, const std::function<void()>& use,
                       const std::function<bool()>& showNext, const std::function<void()>& finish) {
    // The frame parked by WaitForPicks is taken back, leaving ManualFrame() empty.
    run.frame = std::move(ManualFrame());
    if (Skip) {
        ++RejectedFrames;
    } else if (run.frame.ImageWidth != run.width || run.frame.ImageHeight != run.height) {
        const QString text = QStringLiteral("Frame size differs from the master frame, rejecting image");
        run.reject(text, text);
    } else {
        use();
    }
    // SlaveIndex runs from 1 to U-1. For example, with U = 4 (master and three slaves), the
    // continuation on slave 3 finds 3 < 3 false and finishes.
    if (SlaveIndex < s.U - 1) {
        ++SlaveIndex;
        AnnounceManualSlave(run, s, SlaveIndex);
        // showNext has already reported its failure; here the run is only ended.
        if (!showNext()) EndManualRunFailed(run.w);
        return;
    }
    // The tracking layout and the wait end before finish, so finish runs with the window back to
    // normal.
    run.w.CloseManTracking();
    run.w.EndManualWait();
    finish();
}

void WriteManualFrame(std::initializer_list<VBArray<float>*> planes) {
    try {
        std::vector<QString> paths;
        int c = 0;
        // All paths are reserved, numbered 0 upward per plane, before any write. c is then reset
        // to pair each plane with its path.
        for (size_t i = 0; i < planes.size(); ++i) paths.push_back(TempFiles.Add(c++).path());
        c = 0;
        for (VBArray<float>* p : planes)
            if (fpRaw32Write(paths[size_t(c++)].toLocal8Bit().constData(), p->ppsa()) != 0) throw ManualRunFailed{};
    } catch (const KorError& e) {
        // Only KorError number 75 becomes ManualRunFailed; any other KorError propagates
        // unchanged.
        if (e.number() != 75) throw;
        throw ManualRunFailed{};
    }
}

void ManualFactors(const StackRun& run, const ManualState& s, int Colours) {
    const int n = TempFiles.Frames();
    const bool colour = Colours == 3;
    // Colour factors are indexed by colour 0 to 2 and frame 1 to n; greyscale factors by frame 1
    // to n only.
    FrameFactors = colour ? VBArray<float>(0, 2, 1, n) : VBArray<float>(1, n);
    const auto at = [colour](VBArray<float>& a, int c, int i) -> float& { return colour ? a(c, i) : a(i); };
    if (!s.normalising()) {
        for (int i = 1; i <= n; ++i)
            for (int c = 0; c < Colours; ++c) at(FrameFactors, c, i) = 1.0f;
        return;
    }
    run.status(QStringLiteral("Normalizing images"));
    RoiMeans = colour ? VBArray<float>(0, 2, 1, n) : VBArray<float>(1, n);
    for (int i = 1; i <= n; ++i)
        for (int c = 0; c < Colours; ++c) at(RoiMeans, c, i) = s.means[size_t(i - 1)][size_t(c)];
    colour ? NormFactorsRGB(RoiMeans, FrameFactors) : NormFactors(RoiMeans, FrameFactors);
    QString table = colour ? QStringLiteral("Image, Red ROI Mean, Red Norm Factor, Grn ROI Mean, Grn Norm Factor, "
                                            "Blu ROI Mean, Blu Norm Factor\r\n")
                           : QStringLiteral("Image, ROI Mean, Norm Factor\r\n");
    for (int i = 1; i <= n; ++i) {
        table += QString::number(i);
        for (int c = 0; c < Colours; ++c)
            table += QStringLiteral(", ") + NumberFormat::Format(at(RoiMeans, c, i), "0.00") + QStringLiteral(", ") +
                     NumberFormat::Format(at(FrameFactors, c, i), "0.0000");
        table += QStringLiteral("\r\n");
    }
    // The normalisation table goes to the data log with a blank line after it.
    DataLogger::DataLog(table + QStringLiteral("\r\n"));
}

QString ManualResultLine(const ManualState& s, int n) {
    const QString count = QString::number(n);
    switch (s.mode) {
    case pmAverageStack:
        return QStringLiteral("Average of ") + count + QStringLiteral(" images ");
    case pmSumStack:
        return QStringLiteral("Sum of ") + count + QStringLiteral(" images ");
    case pmSigmaClipStack:
        return QStringLiteral("Sigma-Clip Average of ") + count + QStringLiteral(" images, K = ") +
               NumberFormat::Format(s.k, "0.00");
    default:
        return (s.normalize ? QStringLiteral("Normalized Median of ") : QStringLiteral("Median of ")) + count +
               QStringLiteral(" images ");
    }
}

// The master plus every slave not rejected or skipped, assuming SlaveIndex has reached the last
// slave.
int ManualImageCount() { return SlaveIndex - RejectedFrames + 1; }

}  // namespace MultiProc
