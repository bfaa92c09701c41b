// The greyscale median, normalized median and sigma-clip stack: every frame
// used, the master first, waits in the run's frame store (its own file,
// memory or a temporary raw file) until the loop has ended, the samples an aligned slave
// does not cover marked NaN; a kernel then combines the frames a band of rows
// at a time.
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "autoprocess/stages.h"
#include "binder/binder.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/fitsload.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "stacking/greystack.h"
#include "stacking/stackrun.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

// A temporary file that could not be made or written, or a kernel that
// failed: the run ends with one message.
struct RunFailed {};

// A store into TempFiles that failed ends the run.
template <typename StoreIt>
void writeMonoFrame(StoreIt store) {
    try {
        if (!store()) throw RunFailed{};
    } catch (const KorError& e) {
        if (e.number() != 75) throw;
        throw RunFailed{};
    }
}

// The run's temporary files and tables go on every way out.
struct RunTables {
    RunTables() { TempFiles.Erase(); }
    ~RunTables() {
        TempFiles.Erase();
        RoiMeans = VBArray<float>();
        FrameFactors = VBArray<float>();
        FrameCoverage = VBArray<float>();
    }
};

}  // namespace

void MedianStackMono(bool& SigmaClip) {
    mdiMultiProc& w = mdiMultiProc::get();
    const bool normalising = SigmaClip || w.Normalize;
    const QString mode = SigmaClip      ? QStringLiteral("Sigma-Clip Average")
                         : w.Normalize ? QStringLiteral("Normalized Median")
                                       : QStringLiteral("Median");
    RunTables tables;
    try {
        // The master is stored from its plane before enhancement, and the
        // first slave replaces the frame: no copy of its plane.
        StackRun run(w, StackRun::Plane::NoPlane);
        KOR::DoEvents();
        std::vector<float> means;
        StackTimes times(run.frame);
        const auto noteMean = [&](float m) {
            run.status(run.statusText() + QStringLiteral("\r\n") + QStringLiteral("Mean of ROI: ") +
                       NumberFormat::Format(m, "0.00"));
        };
        // The master goes into the store as prepared before its
        // enhancement, like every slave: the result is enhanced once.
        const VBArray<float>& masterPlane = MasterBeforeEnhancement();
        if (normalising) {
            means.push_back(RoiMean(masterPlane));
            noteMean(means.back());
        }
        writeMonoFrame([&] { return TempFiles.StoreCopy(masterPlane, 0, w.PathOfSelected(w.MasterFileName)); });
        FrameCoverage = VBArray<float>();

        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            if (!run.loadSlave(SlaveIndex)) return;
            // Where an aligned slave does not reach, its samples are marked
            // and left out of the pixel, as the average divides by the
            // coverage. An unaligned slave covers every pixel: no coverage
            // to fill or mark.
            const bool aligning = run.aligning();
            if (aligning && FrameCoverage.empty()) FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            if (aligning) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
            run.prepare();
            if (run.sizeDiffers()) continue;
            // An unaligned slave is stored as it is shown: the window takes
            // its plane without a copy, and the run reads it from there.
            run.show(SlaveIndex, !aligning);
            const auto slave = [&]() -> const VBArray<float>& {
                return aligning ? run.frame.FPDImage : run.master().FPDImagePlane();
            };
            float m = 0;
            const bool used = run.alignAndJudge(aligning ? &FrameCoverage : nullptr, [&] {
                if (!normalising) return;
                m = RoiMean(slave(), aligning ? &FrameCoverage : nullptr);
                noteMean(m);
            });
            if (!used) continue;
            if (aligning) {
                MarkUncovered(FrameCoverage, {&run.frame.FPDImage});
                writeMonoFrame([&] { return TempFiles.Store(std::move(run.frame.FPDImage), 0, run.slavePath(SlaveIndex)); });
            } else {
                writeMonoFrame([&] { return TempFiles.StoreCopy(slave(), 0, run.slavePath(SlaveIndex)); });
                // The window's old plane serves the next load of its size.
                FileIO::OfferPlane(std::move(run.frame.FPDImage));
            }
            if (normalising) means.push_back(m);
            times.Add(run.frame);
        }
        // A Stop during the loop ends the loop only: the frames so far are
        // combined. A Stop from here on ends the run without a result.
        w.MultiStop = false;

        const int n = TempFiles.Frames();
        FrameFactors = VBArray<float>(1, n);
        if (normalising) {
            run.status(QStringLiteral("Normalizing images"));
            RoiMeans = VBArray<float>(1, n);
            for (int i = 1; i <= n; ++i) RoiMeans(i) = means[size_t(i - 1)];
            NormFactors(RoiMeans, FrameFactors);
            QString table = QStringLiteral("Image, ROI Mean, Norm Factor\r\n");
            for (int i = 1; i <= n; ++i)
                table += QString::number(i) + QStringLiteral(", ") + NumberFormat::Format(RoiMeans(i), "0.00") +
                         QStringLiteral(", ") + NumberFormat::Format(FrameFactors(i), "0.0000") +
                         QStringLiteral("\r\n");
            DataLogger::DataLog(table + QStringLiteral("\r\n"));
        } else {
            for (int i = 1; i <= n; ++i) FrameFactors(i) = 1.0f;
        }

        run.status(QStringLiteral("Calculating ") + mode + QStringLiteral(" of ") + QString::number(n) +
                   QStringLiteral(" images"));
        // The kernels combine at the run's size, whatever the last frame loaded was.
        run.frame.ImageWidth = run.width;
        run.frame.ImageHeight = run.height;
        run.frame.Xmax = int16_t(run.width - 1);
        run.frame.Ymax = int16_t(run.height - 1);
        const bool combined = SigmaClip ? TempFileSigmaClip(run.frame, FrameFactors, w.k)
                                        : TempFileMedian(run.frame, FrameFactors);
        if (!combined) {
            if (!w.MultiStop) throw RunFailed{};
            run.status(QStringLiteral("Aborted"));
            return;
        }

        PostProcessImage(run.frame, w, run.controls);
        // The record is the last slave loaded; aligned, the result is on the master's grid.
        if (run.aligning()) TakeMastersWorldCoordinates(run.frame.OtherArray);
        RotateFlipImage(run.frame, w);
        run.loadIntoMaster();
        mdiDoc& d = run.master();
        times.Stamp(d, StackTimes::ExposureOf::Mean);
        AddProcessHistory(w, run.controls);
        const QString what = mode + QStringLiteral(" of ") + QString::number(n) + QStringLiteral(" images");
        d.AddFITSHistory(SigmaClip ? what + QStringLiteral(", K = ") +
                                         NumberFormat::Format(w.k, "0.00", NumberFormat::DecimalPoint::Dot)
                                   : what + QStringLiteral(" "));
        const QString caption = MasterCaption(d, QStringLiteral("Track & Stack: ") + what + QStringLiteral(" "));
        AddGeometryHistory(w, run.controls);
        d.UpdateDisplaySettings();
        KOR::DoEvents();
        run.showResult(caption);
    } catch (const RunFailed&) {
        Ui::get().msgBox(QStringLiteral("An error occurred, quitting."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows: MultiImageProc"));
        w.lblStat->setText(QStringLiteral("Aborted"));
    } catch (...) {
        ReportRunError(w);
    }
}

}  // namespace MultiProc
