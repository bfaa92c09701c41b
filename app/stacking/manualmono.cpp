// The greyscale manual tracking run: the first pass takes the master and
// shows slave 1; each continuation (the window's manual OK or Skip) uses or
// leaves out the slave on show, then shows the next or finishes. Between
// calls the run lives in ManualState and the slave on show in ManualFrame(),
// where the manual OK tracks on it.
#include <memory>
#include <vector>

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
#include "error/korerror.h"
#include "shell/datalogger.h"
#include "shell/doevents.h"
#include "shell/numberformat.h"
#include "stacking/greystack.h"
#include "stacking/stackrun.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

using DSLR::Calls::fpAddArrays;
using DSLR::Calls::fpDivArrays;

const binder::Export<int32_t(SAFEARRAY**, float)> fpFillSingle{"libkor32fp.so", "fpFillSingle"};
const binder::Export<int32_t(const char*, SAFEARRAY**)> fpRaw32Write{"libkor32fp.so", "fpRaw32Write"};

// A temporary file that could not be made or written, or a kernel that
// failed: the run ends with one message.
struct RunFailed {};

// What a manual run keeps from its first pass to its finish: the settings
// it started with (the window holds its controls meanwhile) and the
// background means of the frames written.
struct ManualState {
    int32_t mode = 0;
    bool normalize = false;
    float k = 0;
    int align = 0;
    int U = 0;  // the number of files
    std::vector<float> means;
};

std::unique_ptr<ManualState>& current() {
    static std::unique_ptr<ManualState> state;
    return state;
}

// Temporary files, planes, tables and the frame on show go.
void releaseRun() {
    TempFiles.Erase();
    StackSum = VBArray<float>();
    FrameCoverage = VBArray<float>();
    StackCoverage = VBArray<float>();
    RoiMeans = VBArray<float>();
    FrameFactors = VBArray<float>();
    ManualFrame() = CCDImageRecord();
    current().reset();
}

void writeFrame(VBArray<float>& plane) {
    try {
        const TempFile& f = TempFiles.Add();
        if (fpRaw32Write(f.path().toLocal8Bit().constData(), plane.ppsa()) != 0) throw RunFailed{};
    } catch (const KorError& e) {
        if (e.number() != 75) throw;
        throw RunFailed{};
    }
}

void noteMean(const StackRun& run, float m) {
    run.status(run.statusText() + QStringLiteral("\r\nMean of ROI: ") + NumberFormat::Format(m, "0.00"));
}

// A run that cannot go on: nothing of it stays, the window back to its
// normal layout.
void endFailed(mdiMultiProc& w) {
    releaseRun();
    w.CloseManTracking();
    w.lblStat->setText(QStringLiteral("Aborted"));
    w.EndManualWait();
}

void failWithMessage(mdiMultiProc& w) {
    Ui::get().msgBox(QStringLiteral("An error occurred, quitting."), Ui::Exclamation,
                     QStringLiteral("KOR for Windows: MultiImageProc"));
    endFailed(w);
}

// A run object for one call, carrying on the counts and tracking positions
// the run reached so far (a fresh StackRun starts them afresh).
struct CallRun {
    explicit CallRun(mdiMultiProc& w)
        : index(SlaveIndex), rejected(RejectedFrames), t1x(TrackStar1X), t1y(TrackStar1Y), t2x(TrackStar2X),
          t2y(TrackStar2Y), run(w) {
        SlaveIndex = index;
        RejectedFrames = rejected;
        TrackStar1X = t1x;
        TrackStar1Y = t1y;
        TrackStar2X = t2x;
        TrackStar2Y = t2y;
        UseUnturnedMasterSize(run);
    }
    int16_t index, rejected;
    float t1x, t1y, t2x, t2y;
    StackRun run;
};

// Slave SlaveIndex loaded, prepared and shown with the predicted stars
// circled; the window then waits for the user. False after a load failure
// (message and "Aborted" given).
bool showSlave(StackRun& run, const ManualState& s, bool announce) {
    mdiMultiProc& w = run.w;
    const int i = SlaveIndex;
    if (announce)
        run.status(QStringLiteral("Processing slave file ") + QString::number(i) + QStringLiteral("/") +
                   QString::number(s.U) + QStringLiteral(": \r\n") + run.slavePath(i));
    if (!run.loadFrame(i)) return false;
    if (s.mode == pmAverageStack) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
    run.prepare();
    run.show(i);
    if (s.align != 0) MarkTrackedStars();
    ManualFrame() = std::move(run.frame);
    w.InitManTracking();
    w.BeginManualWait([] { releaseRun(); });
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

void saveIndividual(StackRun& run, const QString& source) {
    mdiMultiProc& w = run.w;
    PostProcessImage(run.frame, w, run.controls);
    RotateFlipImage(run.frame, w);
    run.loadIntoMaster();
    AddProcessHistory(w, run.controls);
    AddGeometryHistory(w, run.controls);
    DocManagement::CurrentDoc = w.MasterDoc;
    SaveOutputFile(source, w);
}

void finish(StackRun& run, ManualState& s) {
    mdiMultiProc& w = run.w;
    w.CloseManTracking();
    w.EndManualWait();
    const int n = SlaveIndex - RejectedFrames + 1;
    if (s.mode == pmIndividualFiles) {
        run.status(QStringLiteral("Done"));
        releaseRun();
        return;
    }
    QString what;
    if (s.mode == pmAverageStack || s.mode == pmSumStack) {
        if (s.mode == pmAverageStack) fpDivArrays(StackSum.ppsa(), StackCoverage.ppsa());
        run.frame.FPDImage = std::move(StackSum);
        what = (s.mode == pmAverageStack ? QStringLiteral("Average of ") : QStringLiteral("Sum of ")) +
               QString::number(n) + QStringLiteral(" images ");
    } else {
        const bool sigma = s.mode == pmSigmaClipStack;
        const bool normalising = sigma || s.normalize;
        const int files = TempFiles.Frames();
        FrameFactors = VBArray<float>(1, files);
        if (normalising) {
            run.status(QStringLiteral("Normalizing images"));
            RoiMeans = VBArray<float>(1, files);
            for (int i = 1; i <= files; ++i) RoiMeans(i) = s.means[size_t(i - 1)];
            NormFactors(RoiMeans, FrameFactors);
            QString table = QStringLiteral("Image, ROI Mean, Norm Factor\r\n");
            for (int i = 1; i <= files; ++i)
                table += QString::number(i) + QStringLiteral(", ") + NumberFormat::Format(RoiMeans(i), "0.00") +
                         QStringLiteral(", ") + NumberFormat::Format(FrameFactors(i), "0.0000") +
                         QStringLiteral("\r\n");
            DataLogger::DataLog(table + QStringLiteral("\r\n"));
        } else {
            for (int i = 1; i <= files; ++i) FrameFactors(i) = 1.0f;
        }
        run.frame.ImageWidth = run.width;
        run.frame.ImageHeight = run.height;
        run.frame.Xmax = int16_t(run.width - 1);
        run.frame.Ymax = int16_t(run.height - 1);
        const bool combined =
            sigma ? TempFileSigmaClip(run.frame, FrameFactors, s.k) : TempFileMedian(run.frame, FrameFactors);
        if (!combined) throw RunFailed{};
        PostProcessImage(run.frame, w, run.controls);
        what = sigma ? QStringLiteral("Sigma-Clip Average of ") + QString::number(n) + QStringLiteral(" images, K = ") +
                           NumberFormat::Format(s.k, "0.00")
                     : (s.normalize ? QStringLiteral("Normalized Median of ") : QStringLiteral("Median of ")) +
                           QString::number(n) + QStringLiteral(" images ");
    }
    // The result keeps the last slave's header at the run's size.
    run.frame.ImageWidth = run.width;
    run.frame.ImageHeight = run.height;
    run.frame.Xmax = int16_t(run.width - 1);
    run.frame.Ymax = int16_t(run.height - 1);
    RotateFlipImage(run.frame, w);
    run.loadIntoMaster();
    mdiDoc& d = run.master();
    AddProcessHistory(w, run.controls);
    d.AddFITSHistory(what);
    AddGeometryHistory(w, run.controls);
    run.showResult(MasterCaption(d, QStringLiteral("Track & Stack: ") + what));
    releaseRun();
}

}  // namespace

void ManTrackStartMono() {
    mdiMultiProc& w = mdiMultiProc::get();
    releaseRun();
    try {
        StackRun run(w);
        UseUnturnedMasterSize(run);
        auto state = std::make_unique<ManualState>();
        ManualState& s = *state;
        s.mode = w.ProcMode;
        s.normalize = w.Normalize != 0;
        s.k = w.k;
        s.align = w.optAlign[2]->isChecked() ? 2 : w.optAlign[1]->isChecked() ? 1 : 0;
        s.U = run.H + 1;
        current() = std::move(state);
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
            if (s.mode == pmSigmaClipStack || s.normalize) {
                s.means.push_back(RoiMean(plane));
                noteMean(run, s.means.back());
            }
            writeFrame(plane);
            break;
        }
        default: {
            if (w.FileType >= 0 && w.FileType <= 3) SavePreferencesDialog()(w.FileType);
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
        if (!showSlave(run, s, false)) endFailed(w);
    } catch (const RunFailed&) {
        failWithMessage(w);
    } catch (...) {
        releaseRun();
        ReportRunError(w);
        w.CloseManTracking();
        w.EndManualWait();
    }
}

void ManTrackNextMono(bool& Skip) {
    mdiMultiProc& w = mdiMultiProc::get();
    if (!current()) return;
    ManualState& s = *current();
    try {
        CallRun call(w);
        StackRun& run = call.run;
        run.frame = std::move(ManualFrame());
        bool skip = Skip;
        if (!skip && (run.frame.ImageWidth != run.width || run.frame.ImageHeight != run.height)) {
            const QString text = QStringLiteral("Frame size differs from the master frame, rejecting image");
            run.reject(text, text);
        } else if (skip) {
            ++RejectedFrames;
        } else {
            const bool average = s.mode == pmAverageStack;
            alignAccepted(run, s, average ? &FrameCoverage : nullptr);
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
                if (s.mode == pmSigmaClipStack || s.normalize) {
                    m = RoiMean(run.frame.FPDImage);
                    noteMean(run, m);
                }
                writeFrame(run.frame.FPDImage);
                s.means.push_back(m);
                break;
            }
            default:
                saveIndividual(run, run.slavePath(SlaveIndex));
                break;
            }
        }
        if (SlaveIndex < s.U - 1) {
            ++SlaveIndex;
            if (!showSlave(run, s, true)) endFailed(w);
            return;
        }
        finish(run, s);
    } catch (const RunFailed&) {
        failWithMessage(w);
    } catch (...) {
        ReportRunError(w);
        endFailed(w);
    }
}

}  // namespace MultiProc
