// The greyscale individual-files run: every frame, the master first,
// prepared, aligned, enhanced, turned and mirrored, and saved as a file of
// its own through the master window.
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/stages.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "fileio/exportoptions.h"
#include "fileio/frmfitspref.h"
#include "stacking/greystack.h"
#include "stacking/stackrun.h"

namespace MultiProc {

// A function-local static, so every caller shares one function object, and assigning through the
// returned reference changes the dialog for all later calls.
std::function<void(int32_t)>& SavePreferencesDialog() {
    static std::function<void(int32_t)> show = [](int32_t fileType) {
        // Types 0 and 1 share the FITS dialog and 2 gets the TIFF one; any other value gets the
        // JPEG one, which within the callers' 0 to 3 check means only 3. Each dialog is modal
        // through exec().
        if (fileType == 0 || fileType == 1) {
            frmFITSPref d;
            d.exec();
        } else if (fileType == 2) {
            frmTIFFSelect d;
            d.exec();
        } else {
            frmJPEGpref d;
            d.exec();
        }
    };
    return show;
}

void IndividualFilesMono() {
    mdiMultiProc& w = mdiMultiProc::get();
    try {
        StackRun run(w);
        if (w.FileType >= 0 && w.FileType <= 3) SavePreferencesDialog()(w.FileType);  // BMP has no options
        {
            // The master is saved before any slave. Its history is cleared after the save, so the
            // lines added here are not carried into the slave files written later through the same
            // document.
            TurnMasterForItsFile(run);
            mdiDoc& d = run.master();
            AddProcessHistory(w, run.controls);
            AddGeometryHistory(w, run.controls);
            DocManagement::CurrentDoc = w.MasterDoc;
            SaveOutputFile(d.FileName, w);
            run.master().ClearHistory();
        }
        // SlaveIndex is shared state that runs from 1 to run.H inclusive. A stop request ends the
        // loop but still reports "Done". A load failure returns with no "Done". A differing size
        // or a failed alignment skips only that slave.
        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            if (!run.loadSlave(SlaveIndex)) return;
            run.prepare();
            if (run.sizeDiffers()) continue;
            run.show(SlaveIndex);
            if (!run.alignAndJudge(nullptr)) continue;
            PostProcessImage(run.frame, w, run.controls);
            // Only an aligned frame takes the master's world coordinates, since alignment has put
            // it on the master's grid.
            if (run.aligning()) TakeMastersWorldCoordinates(run.frame.OtherArray);
            RotateFlipImage(run.frame, w);
            run.loadIntoMaster();
            AddProcessHistory(w, run.controls);
            AddGeometryHistory(w, run.controls);
            DocManagement::CurrentDoc = w.MasterDoc;
            SaveOutputFile(run.slavePath(SlaveIndex), w);
        }
        run.status(QStringLiteral("Done"));
    } catch (...) {
        // On any error the running sum is released before the error is reported.
        StackSum = VBArray<float>();
        ReportRunError(w);
    }
}

}  // namespace MultiProc
