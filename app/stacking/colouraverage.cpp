// The colour average and sum stacks: one running sum per colour and, for the
// average, one coverage plane that serves the three.
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/stages.h"
#include "binder/binder.h"
#include "cameraraw/rawcalls.h"
#include "autoprocess/rundispatch.h"
#include "document/mdidoc.h"
#include "fileio/documenttypes.h"
#include "fileio/fitsload.h"
#include "settings/toolregistry.h"
#include "base/doevents.h"
#include "stacking/colourstack.h"
#include "stacking/greystack.h"

namespace MultiProc {

namespace {

// Empties the three colour sums and both coverage planes and drops the planes offered to the next
// load; called on an early end, after the combine and on an error.
void eraseColourPlanes() {
    for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue, &FrameCoverage, &StackCoverage})
        *p = VBArray<float>();
    FileIO::DropOfferedPlanes();
}

// Camera: the camera-colour frame and its end texts; otherwise 8-bit colour.
void averageStack(bool IsAverage, bool Camera) {
    using namespace DSLR::Calls;
    mdiMultiProc& w = mdiMultiProc::get();
    try {
        ColourRun run(w, ColourRun::Mode::Stack);
        const CCDImageRecord& master = PreparedMaster();
        // The sums start from the prepared master's planes, so the master is already the first
        // frame counted; that is why frames starts at 1.
        StackSumRed = master.RedImage;
        StackSumGreen = master.GrnImage;
        StackSumBlue = master.BluImage;
        // An unaligned frame covers every pixel: the coverage is then the
        // number of frames, set at the end.
        const bool covering = IsAverage && run.align != 0;
        if (covering) {
            FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            // The stack coverage starts at 1 everywhere for the master; each used slave's
            // FrameCoverage is added to it.
            fpFillSingle(StackCoverage.ppsa(), 1.0f);
        }
        // Only a covering run hands FrameCoverage to the prepare calls, to be filled with the
        // slave's reach after alignment; the others pass null.
        VBArray<float>* coverage = covering ? &FrameCoverage : nullptr;
        float frames = 1;
        StackTimes times(master);
        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            const ColourRun::Outcome o =
                Camera ? run.PrepareCamera(SlaveIndex, coverage) : run.PrepareColour8(SlaveIndex, coverage);
            // Ended leaves at once with the planes emptied and no result shown, unlike a Stop,
            // whose frames so far are still combined.
            if (o == ColourRun::Outcome::Ended) {
                eraseColourPlanes();
                return;
            }
            // A rejected slave adds nothing to the sums, the coverage or frames.
            if (o == ColourRun::Outcome::Rejected) continue;
            fpAddArrays(StackSumRed.ppsa(), run.frame.RedImage.ppsa());
            fpAddArrays(StackSumGreen.ppsa(), run.frame.GrnImage.ppsa());
            fpAddArrays(StackSumBlue.ppsa(), run.frame.BluImage.ppsa());
            if (covering) fpAddArrays(StackCoverage.ppsa(), FrameCoverage.ppsa());
            frames += 1;
            times.Add(run.frame);
            // The next colour FITS load fills these planes instead of new ones.
            if (SourceImageType == itColorFITS)
                for (VBArray<float>* p : {&run.frame.RedImage, &run.frame.GrnImage, &run.frame.BluImage})
                    FileIO::OfferPlane(std::move(*p));
        }
        FileIO::DropOfferedPlanes();
        // Only StackCoverage is still needed, for the division; the per-frame plane is freed
        // before it.
        FrameCoverage = VBArray<float>();
        if (Camera) {
            if (IsAverage) {
                run.status(QStringLiteral("Averaging stack"));
                KOR::DoEvents();
            }
        } else {
            run.status(QStringLiteral("Averaging Stack"));
        }
        // Without alignment every frame covers every pixel, so a plane filled with the frame count
        // is the divisor: with frames at 5, each sum is divided by 5.
        if (IsAverage && !covering) {
            StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            fpFillSingle(StackCoverage.ppsa(), frames);
        }
        // The one coverage plane divides all three sums pixel by pixel: a pixel reached by two
        // frames is divided by 2.
        if (IsAverage)
            for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue})
                fpDivArrays(p->ppsa(), StackCoverage.ppsa());
        StackCoverage = VBArray<float>();
        if (Camera) {
            run.status(QStringLiteral("Building final color image"));
            KOR::DoEvents();
            run.status(QStringLiteral("Color Balancing..."));
        } else {
            run.status(QStringLiteral("Constructing final image"));
        }
        run.CombineIntoMaster(StackSumRed, StackSumGreen, StackSumBlue);
        if (Camera) run.ConversionHistory(true);
        eraseColourPlanes();
        if (Camera) {
            run.status(QStringLiteral("Collecting image statistics"));
            KOR::DoEvents();
        }
        mdiDoc& d = run.master();
        // With KeepOwn the master keeps its own exposure when no frame had one; otherwise the
        // average stamps the mean exposure and the sum the total.
        times.Stamp(d, IsAverage ? StackTimes::ExposureOf::Mean : StackTimes::ExposureOf::Total,
                    StackTimes::NoExposure::KeepOwn);
        times.StampHeader(d);
        AddProcessHistory(w, run.controls);
        // After a full loop SlaveIndex is H + 1: with H = 4 and RejectedFrames at 1, n = 5 - 1 =
        // 4, the master and three slaves. A Stop leaves SlaveIndex at the slave not loaded.
        const int n = SlaveIndex - RejectedFrames;
        const QString what = (IsAverage ? QStringLiteral("Average of ") : QStringLiteral("Sum of ")) +
                             QString::number(n) + QStringLiteral(" images ");
        d.AddFITSHistory(what);
        const QString caption = MasterCaption(d, QStringLiteral("Track & Stack: ") + what);
        AddGeometryHistory(w, run.controls);
        if (Camera) {
            d.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
            run.status(QStringLiteral("Displaying image"));
            KOR::DoEvents();
        }
        run.showResult(caption);
    } catch (...) {
        eraseColourPlanes();
        ReportRunError(w);
    }
}

}  // namespace

void AverageStackColor(bool& IsAverage) { averageStack(IsAverage, false); }

void AverageStackDSLR(bool& IsAverage) { averageStack(IsAverage, true); }

}  // namespace MultiProc
