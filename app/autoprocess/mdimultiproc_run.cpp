// mdiMultiProc: the checks before a run, the OK / Stop button that hands the
// run to its pipeline, and the Close and Directory buttons.
#include <QDir>
#include <QMainWindow>
#include <QMdiSubWindow>

#include "autoprocess/mdimultiproc.h"
#include "base/numberformat.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/processoptions.h"
#include "autoprocess/roiregion.h"
#include "autoprocess/rundispatch.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "base/procerror.h"
#include "fileio/ccdimage.h"
#include "fileio/fitstext.h"
#include "fileio/openimages.h"
#include "settings/startup.h"
#include "base/busy.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/host.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace MultiProc;

namespace {

// Message-box title for the refusals that name the program alone.
const QString kKorvane = QStringLiteral("Korvane");
const QString kKorTitle = QStringLiteral("KOR for Windows");

// Each refusal before a run is an OK-only message box under the given title, and the caller
// returns right after it.
void refuseRun(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// The master's window brought up again after a run, current with the menus
// of its image: the master load set them by the staging record's type, which
// a grey FITS file leaves at itNone, and a window that is already active
// gets no new activation to set them again.
void showMaster(mdiDoc& d) {
    // Walks up from the picture box through its parents to the first QMdiSubWindow that holds it;
    // a picture not inside one is left as it is.
    PictureBox* p = d.Picture();
    if (!p) return;
    for (QWidget* w = p; w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            sub->show();
            d.Form_Activate();
            return;
        }
}

}  // namespace

// One callable, held in a function-local static and shared by every caller. Because a reference is
// returned, a caller may put another callable in its place, and cmdDirectory_Click runs whatever
// it holds. The default shows frmSetSave modally, centred on the main window when there is one.
std::function<void(SaveFolderRecord&)>& mdiMultiProc::SaveFolderDialog() {
    static std::function<void(SaveFolderRecord&)> show = [](SaveFolderRecord& r) {
        frmSetSave dialog(r);
        if (QMainWindow* k = KOR::MainWindow()) dialog.move(k->geometry().center() - dialog.rect().center());
        dialog.exec();
    };
    return show;
}

// Returns true when the run may start; otherwise it shows the first reason that fails and returns
// false. The checks run in order: files, then a master for star alignment (options 1 and 2), then
// the stars that alignment needs, one for option 1 and both for option 2. Option 0 needs neither a
// master nor stars here.
bool mdiMultiProc::EvaluateGoConditions() {
    QString why;
    const bool aligned = optAlign[1]->isChecked() || optAlign[2]->isChecked();
    if (!FilesSelected)
        why = QStringLiteral("No files have been selected.");
    else if (aligned && !MasterLoaded)
        why = QStringLiteral("No master image has been selected.");
    else if (optAlign[1]->isChecked() && !StarSet[0])
        why = QStringLiteral("Alignment star not yet selected.");
    else if (optAlign[2]->isChecked() && !(StarSet[0] && StarSet[1]))
        why = QStringLiteral("One or more alignment star(s) not yet selected.");
    if (why.isEmpty()) return true;
    refuseRun(why, kKorvane);
    return false;
}

// The selected files with their folder.
QStringList mdiMultiProc::selectedPaths() const {
    // Entry 0 of SelectedFiles holds the folder, and KOR::SelectedFilesFolder is used when it is
    // empty. Names follow from entry 1, and at most Files of them are taken: with Files = 3 and
    // five entries, entries 1 to 3 are joined to the folder.
    const QString folder = SelectedFiles.value(0).isEmpty() ? KOR::SelectedFilesFolder : SelectedFiles.value(0);
    QStringList paths;
    for (qsizetype i = 1; i < SelectedFiles.size() && i <= Files; ++i)
        paths << QDir(folder).absoluteFilePath(SelectedFiles[i]);
    return paths;
}

// OK and Stop share one button, told apart by cmdGo. Stop only raises MultiStop and puts the
// button back; the run itself ends inside the pipeline.
void mdiMultiProc::cmdOK_Click() {
    if (!cmdGo) {
        // Stop: the pipeline sees the flag at its next check.
        lblStat->setText(QStringLiteral("Sequence aborted"));
        MultiStop = true;
        cmdOK->setText(QStringLiteral("OK"));
        cmdGo = true;
        cmdCancel->setEnabled(true);
        return;
    }
    // A stopped pipeline that has not returned yet, or a manual run waiting
    // for picks: the run state serves one run at a time.
    if (run_.state() != RunControl::State::Idle) return;
    if (!EvaluateGoConditions()) return;
    // With no star alignment, the master is the first selected file, loaded here if it is not
    // loaded yet. The ROI buttons are enabled before the result of the load is checked.
    if (optAlign[0]->isChecked() && !MasterLoaded) {
        LoadMasterFile(SelectedFiles.value(1));
        cmdROI[0]->setEnabled(true);
        cmdROI[1]->setEnabled(true);
        if (!MasterLoaded) return;  // the load has said why
    }
    // The checks from here read ProcMode, Normalize and Files as they stand after
    // EvaluateProcessParameters.
    EvaluateProcessParameters();
    // The guard is scoped to this function, so it lasts through every early return below.
    KOR::BusyGuard busy;
    // Median and sigma-clip need at least three frames and the other modes two. Sigma-clip always
    // needs a background region, and median needs one only when normalising.
    if (Files < 2) return refuseRun(QStringLiteral("Select two or more files."), kKorTitle);
    if (Files < 3 && ProcMode == pmMedianStack)
        return refuseRun(QStringLiteral("You must select three or more files for Median processing."), kKorTitle);
    if (Files < 3 && ProcMode == pmSigmaClipStack)
        return refuseRun(QStringLiteral("You must select three or more files for Sigma-Clip processing."), kKorTitle);
    if (ProcMode == pmSigmaClipStack && !KOR::ROISelected)
        return refuseRun(QStringLiteral("For Sigma-Clip processing, a sky background sample must first be selected."),
                      kKorvane);
    if (ProcMode == pmMedianStack && Normalize && !KOR::ROISelected)
        return refuseRun(
            QStringLiteral("For Normalized Median processing, a sky background sample must first be selected."),
            kKorvane);
    // The sigma text is parsed for every mode. A value below 1, say 0.5, refuses the run and
    // resets the box to 3.00.
    k = StringOps::TextToSingle(txtSigma->text());
    if (k < 1) {
        refuseRun(QStringLiteral("For Sigma-Clip processing, the Sigma multiplier must be greater or equal to 1.00."),
               kKorvane);
        txtSigma->setText(NumberFormat::BoxText(QStringLiteral("3.00")));
        return;
    }
    // For individual-file output, each source's output path is compared against all the sources.
    // The first collision refuses the run before anything is written.
    if (ProcMode == pmIndividualFiles) {
        const QStringList sources = selectedPaths();
        for (const QString& s : sources) {
            const QString out = OutputPath(SaveDir, s, FileType);
            if (!ReplacedSource(out, sources).isEmpty())
                return refuseRun(QStringLiteral("The output file ") + out +
                                  QStringLiteral(" would replace one of the selected files."),
                              kKorvane);
        }
    }
    const bool manual = optStarSelect[1]->isChecked();
    // The pipeline is chosen by the file kind (from the source type and the Bayer box), the
    // process mode, and whether stars are picked by hand. The registry entry is copied into a
    // local Pipeline.
    const PipelineChoice choice = ChoosePipeline(KindOfFiles(SourceImageType, chkBayer->isChecked()), ProcMode, manual);
    const Pipeline* found = FindPipeline(choice.name);
    if (!found)
        return refuseRun(QStringLiteral("This process type is not available for these files in this version of Korvane."),
                      kKorvane);
    const Pipeline pipeline = *found;

    // From here the button reads "Stop" until the run is over, however it ends.
    cmdOK->setText(QStringLiteral("Stop"));
    cmdGo = false;
    cmdCancel->setEnabled(false);
    MultiStop = false;
    // The destructor of RestoreButtons puts back the OK text, cmdGo and Cancel. They come back
    // whether the pipeline finishes, is stopped, or throws into the catch below.
    struct RestoreButtons {
        mdiMultiProc* w;
        ~RestoreButtons() {
            w->cmdOK->setText(QStringLiteral("OK"));
            w->cmdGo = true;
            w->cmdCancel->setEnabled(true);
        }
    } restore{this};
    // Events are processed once, so the Stop label and the disabled Cancel show before the run
    // starts.
    KOR::DoEvents();
    // master() throws when the master document has gone. This call sits outside the try, so such a
    // throw leaves cmdOK_Click, with the buttons still put back by RestoreButtons.
    master().ClearHistory();
    // Colour runs apply none of these steps, so none may be recorded.
    if (KindOfFiles(SourceImageType, chkBayer->isChecked()) != FileKind::Grey) {
        for (QCheckBox* b : {chkResample, chkFlipV, chkFlipH, chkPreScale, chkRotate, chkSquare})
            b->setChecked(false);
        optScaling[enNone]->setChecked(true);
        if (SourceImageType == itColor) chkNoiseFilter->setChecked(false);
    }
    if (chkBayer->isChecked()) KOR::DefaultBayerType = SetBayerType();
    try {
        // The log heading for this tool is written only when DataLogger says one is needed, and is
        // then marked as written for the current document.
        if (DataLogger::HeadingNeeded(ToolManagement::ttMultiProc)) {
            if (KOR::SaveAlignData == 1) DataLogger::DataLog(QStringLiteral("Deep-Sky Auto-Process\r\n"));
            DataLogger::HeadingWritten(ToolManagement::ttMultiProc, DocManagement::CurrentDoc);
        }
        // RoundnessLimit takes its copy of the elongation parameter here, at the start of each
        // run.
        RoundnessLimit = Param[prmElongation];
        // The batch guard lasts to the end of the try block, so it covers the whole pipeline run.
        KOR::BatchRunningGuard batch;
        if (optAlign[0]->isChecked()) {
            if (KOR::SaveAlignData == 1) DataLogger::DataLog(QStringLiteral("\r\n"));
            if (QMainWindow* k = KOR::MainWindow()) k->activateWindow();
        }
        // A local bool is passed to the pipeline instead of choice.argument, which is const here.
        RunPipeline([&] {
            bool argument = choice.argument;
            pipeline(argument);
        });
        // After an automatic run MasterLoaded is cleared, so the next OK with option 0 loads the
        // master again. A manual run leaves it set.
        if (!manual) MasterLoaded = false;
    } catch (...) {
        KOR::ShowProcedureError("MultiImageProc");
    }
    // The master is found through MasterHandle when that has a slot, else through the slot number
    // MasterDoc. When neither gives a document, nothing is shown.
    if (mdiDoc* d = MasterHandle.slot() ? MasterHandle.get() : DocManagement::DocOrNull(MasterDoc)) showMaster(*d);
}

void mdiMultiProc::cmdCancel_Click() {
    // Close drops the selection and the loaded CCD image before it closes the window.
    SelectedFiles.clear();
    FileIO::ClearCCDImage();
    close();
}

void mdiMultiProc::cmdDirectory_Click() {
    // Target 0 marks the dialog as serving this window rather than the planetary tool.
    MultiProc::SaveDirTarget = 0;
    // The dialog edits a copy, and all three fields are written back after it returns, whatever
    // the user did.
    SaveFolderRecord r{SaveDrive, SaveDir, PromptOverWrite};
    SaveFolderDialog()(r);
    SaveDrive = r.SaveDrive;
    SaveDir = r.SaveDir;
    PromptOverWrite = r.PromptOverWrite;
}
