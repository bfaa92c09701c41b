// The colour median, normalized median and sigma-clip stacks: every frame
// used, the master first, waits in the run's frame store as three planes
// (red, green, blue; its own file, memory or temporary raw files) until the
// loop has ended; the colour kernel then combines each colour over all
// frames.
#include <array>
#include <vector>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/stackkernels.h"
#include "autoprocess/stages.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/numberformat.h"
#include "stacking/colourstack.h"
#include "stacking/greystack.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

// A temporary file that could not be made or written, or a kernel that
// failed: the run ends with one message.
struct RunFailed {};

// The planes go into the store; the caller's are left empty, or kept with
// Copy. Source is the file they were loaded from, plane after plane.
void writeFrame(const std::array<VBArray<float>*, 3>& planes, const QString& Source, bool Copy = false) {
    try {
        for (int c = 0; c < 3; ++c) {
            VBArray<float>& p = *planes[size_t(c)];
            if (!(Copy ? TempFiles.StoreCopy(p, c, Source, c) : TempFiles.Store(std::move(p), c, Source, c)))
                throw RunFailed{};
        }
    } catch (const KorError& e) {
        if (e.number() != 75) throw;
        throw RunFailed{};
    }
}

// The run's temporary files go on every way out; the planes too.
struct RunFiles {
    RunFiles() { TempFiles.Erase(); }
    ~RunFiles() {
        TempFiles.Erase();
        for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue, &FrameCoverage}) *p = VBArray<float>();
    }
};

using Means = std::array<float, 3>;

// Over the pixels Coverage marks as covered, when given.
Means roiMeans(const VBArray<float>& r, const VBArray<float>& g, const VBArray<float>& b,
               const VBArray<float>* Coverage = nullptr) {
    return {RoiMean(r, Coverage), RoiMean(g, Coverage), RoiMean(b, Coverage)};
}

void medianStack(bool SigmaClip, bool Camera) {
    mdiMultiProc& w = mdiMultiProc::get();
    const bool normalising = SigmaClip || w.Normalize;
    const QString mode = SigmaClip      ? QStringLiteral("Sigma-Clip Average")
                         : w.Normalize ? QStringLiteral("Normalized Median")
                                       : QStringLiteral("Median");
    RunFiles files;
    try {
        ColourRun run(w, ColourRun::Mode::Median);
        KOR::DoEvents();
        for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue}) *p = VBArray<float>();
        CCDImageRecord& master = PreparedMaster();
        std::vector<Means> means;
        StackTimes times(master);
        if (normalising) means.push_back(roiMeans(master.RedImage, master.GrnImage, master.BluImage));
        writeFrame({&master.RedImage, &master.GrnImage, &master.BluImage}, w.PathOfSelected(w.MasterFileName), true);
        // Where an aligned slave does not reach, its samples are marked and
        // left out of the pixel, as the average divides by the coverage.
        FrameCoverage = VBArray<float>();
        if (run.align != 0) FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);

        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            // An unaligned slave covers every pixel: no coverage to fill or mark.
            VBArray<float>* coverage = run.align != 0 ? &FrameCoverage : nullptr;
            const ColourRun::Outcome o = Camera ? run.PrepareCamera(SlaveIndex, coverage)
                                                : run.PrepareColour8(SlaveIndex, coverage);
            if (o == ColourRun::Outcome::Ended) return;
            if (o == ColourRun::Outcome::Rejected) continue;
            CCDImageRecord& f = run.frame;
            if (normalising) means.push_back(roiMeans(f.RedImage, f.GrnImage, f.BluImage, coverage));
            if (coverage) MarkUncovered(FrameCoverage, {&f.RedImage, &f.GrnImage, &f.BluImage});
            writeFrame({&f.RedImage, &f.GrnImage, &f.BluImage}, run.slavePath(SlaveIndex));
            times.Add(f);
        }
        // A Stop during the loop ends the loop only: the frames so far are
        // combined.
        w.MultiStop = false;
        if (Camera) {
            run.frame.RedImage.erase();
            run.frame.GrnImage.erase();
            run.frame.BluImage.erase();
        }

        const int n = TempFiles.Frames();
        FrameFactors = VBArray<float>(0, 2, 1, n);
        if (normalising) {
            run.status(QStringLiteral("Normalizing images"));
            RoiMeans = VBArray<float>(0, 2, 1, n);
            for (int i = 1; i <= n; ++i)
                for (int c = 0; c < 3; ++c) RoiMeans(c, i) = means[size_t(i - 1)][size_t(c)];
            NormFactorsRGB(RoiMeans, FrameFactors);
            QString table = QStringLiteral(
                "Image, Red ROI Mean, Red Norm Factor, Grn ROI Mean, Grn Norm Factor, Blu ROI Mean, Blu Norm "
                "Factor\r\n");
            for (int i = 1; i <= n; ++i) {
                table += QString::number(i);
                for (int c = 0; c < 3; ++c)
                    table += QStringLiteral(", ") + NumberFormat::Format(RoiMeans(c, i), "0.00") +
                             QStringLiteral(", ") + NumberFormat::Format(FrameFactors(c, i), "0.0000");
                table += QStringLiteral("\r\n");
            }
            DataLogger::DataLog(table + QStringLiteral("\r\n"));
        } else {
            for (int i = 1; i <= n; ++i)
                for (int c = 0; c < 3; ++c) FrameFactors(c, i) = 1.0f;
        }

        run.status(SigmaClip ? QStringLiteral("Calculating Sigma-Clip Average")
                             : QStringLiteral("Calculating ") + mode + QStringLiteral(" of ") + QString::number(n) +
                                   QStringLiteral(" images"));
        // The kernels combine at the run's size, whatever the last frame loaded was.
        run.frame.ImageWidth = run.width;
        run.frame.ImageHeight = run.height;
        run.frame.Xmax = int16_t(run.width - 1);
        run.frame.Ymax = int16_t(run.height - 1);
        const bool combined =
            SigmaClip ? TempFileSigmaClipRGB(run.frame, StackSumRed, StackSumGreen, StackSumBlue, FrameFactors, w.k)
                      : TempFileMedianRGB(run.frame, StackSumRed, StackSumGreen, StackSumBlue, FrameFactors);
        if (!combined) throw RunFailed{};

        run.status(QStringLiteral("Constructing final image"));
        if (Camera) run.status(QStringLiteral("Color Balancing..."));
        run.CombineIntoMaster(StackSumRed, StackSumGreen, StackSumBlue);
        if (Camera) run.ConversionHistory(false);
        for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue}) *p = VBArray<float>();

        mdiDoc& d = run.master();
        times.Stamp(d, StackTimes::ExposureOf::Mean, StackTimes::NoExposure::KeepOwn);
        times.StampHeader(d);
        AddProcessHistory(w, run.controls);
        const QString what = mode + QStringLiteral(" of ") + QString::number(n) + QStringLiteral(" images");
        // The HISTORY card has "." in every locale; the caption the user's separator.
        auto line = [&](NumberFormat::DecimalPoint point) {
            return SigmaClip ? what + QStringLiteral(", K = ") + NumberFormat::Format(w.k, "0.00", point)
                             : what + QStringLiteral(" ");
        };
        d.AddFITSHistory(line(NumberFormat::DecimalPoint::Dot));
        const QString caption =
            MasterCaption(d, QStringLiteral("Track & Stack: ") + line(NumberFormat::DecimalPoint::User));
        AddGeometryHistory(w, run.controls);
        run.showResult(caption);
        KOR::DoEvents();
    } catch (const RunFailed&) {
        Ui::get().msgBox(QStringLiteral("An error occurred, quitting."), Ui::Exclamation,
                         QStringLiteral("KOR for Windows: MultiImageProc"));
        w.lblStat->setText(QStringLiteral("Aborted"));
    } catch (...) {
        ReportRunError(w);
    }
}

}  // namespace

void MedianStackColor(bool& SigmaClip) { medianStack(SigmaClip, false); }

void MedianStackDSLR(bool& SigmaClip) { medianStack(SigmaClip, true); }

}  // namespace MultiProc
