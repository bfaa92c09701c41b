// The colour individual-files runs: the master's file as loaded, then every
// slave used, prepared and aligned, as the master window's colour image with
// one block of process lines, saved under the slave's name.
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/stages.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "settings/toolregistry.h"
#include "stacking/colourstack.h"
#include "stacking/greystack.h"

namespace MultiProc {

namespace {

void erasePlanes(CCDImageRecord* frame) {
    for (VBArray<float>* p : {&StackSumRed, &StackSumGreen, &StackSumBlue, &StackSum}) *p = VBArray<float>();
    if (!frame) return;
    frame->RedImage.erase();
    frame->GrnImage.erase();
    frame->BluImage.erase();
}

void individualFiles(bool Camera) {
    mdiMultiProc& w = mdiMultiProc::get();
    try {
        ColourRun run(w, ColourRun::Mode::Individual);
        if (w.FileType >= 0 && w.FileType <= 3) SavePreferencesDialog()(w.FileType);  // BMP has no options
        run.SaveOutput(w.MasterFileName);
        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            const ColourRun::Outcome o =
                Camera ? run.PrepareCamera(SlaveIndex, nullptr) : run.PrepareColour8(SlaveIndex, nullptr);
            if (o == ColourRun::Outcome::Ended) {
                erasePlanes(nullptr);
                return;
            }
            if (o == ColourRun::Outcome::Rejected) continue;
            run.SaveIndividual(SlaveIndex, Camera);
        }
        run.status(QStringLiteral("Done"));
        erasePlanes(&run.frame);
    } catch (...) {
        erasePlanes(nullptr);
        ReportRunError(w);
    }
}

}  // namespace

void IndividualFilesColor() { individualFiles(false); }

void IndividualFilesDSLR() { individualFiles(true); }

}  // namespace MultiProc
