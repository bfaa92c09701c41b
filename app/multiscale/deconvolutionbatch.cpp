// The "Batch Mode" tab of mdiDeconvolution: each chosen file is loaded into
// a work window, deconvolved into a second one with the tool's settings, and
// saved in the chosen folder under its own file title.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "combine/combineframes.h"
#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/batchfits.h"
#include "fileio/ccdimage.h"
#include "fileio/exportimage.h"
#include "fileio/exportoptions.h"
#include "fileio/filetype.h"
#include "fileio/fitscoerce.h"
#include "fileio/fitswrite.h"
#include "fileio/frmfitspref.h"
#include "fileio/openimages.h"
#include "fileio/tiffwriter.h"
#include "fileio/zt900.h"
#include "mdideconvolution.h"
#include "settings/pathselect.h"
#include "settings/startup.h"
#include "base/reporterror.h"
#include "base/runlock.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace DeconvolutionPSF;

namespace {

// Runs the batch tab of the deconvolution tool: for each chosen file, load it into a work
// document, copy that into a second document, deconvolve the copy with the tool's settings, and
// save it. runBatch drives the loop. SaveImage builds the output path from the folder, the
// source's file title and the FileType extension, and refuses paths outside that folder or equal
// to any source. The two documents and NewDoc are shared by runBatch and SaveImage. kTitle is the
// caption of every message box here.
const QString kTitle = QStringLiteral("Korvane");

void tell(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kTitle); }

// Indexed by FileType: 0 and 1 are FITS, 2 TIFF, 3 JPEG, 4 BMP, the same numbering TypeOptions
// uses for its dialogs.
const char* const kExtensions[] = {".fts", ".fit", ".tif", ".jpg", ".bmp"};

}  // namespace

namespace DeconvolutionBatch {

// A FileType outside 0..4 yields an empty path, which SaveImage treats as nothing to save, with no
// message.
QString OutputPath(const QString& Folder, const QString& SourceFilename, int FileType) {
    if (FileType < 0 || FileType > 4) return {};
    return QDir(Folder).filePath(StringOps::FileTitleFromPath(SourceFilename) + QLatin1String(kExtensions[FileType]));
}

// Both files must exist, because canonicalFilePath is empty for a missing file. A path that is not
// written yet therefore never counts as the same file. Links and ".." parts are resolved before
// comparing.
bool IsSameFile(const QString& a, const QString& b) {
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists()) return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

}  // namespace DeconvolutionBatch

// A function-local static that is built once and shared by every call. Type 4 (BMP) and any other
// value open no dialog.
std::function<void(int)>& mdiDeconvolution::TypeOptions() {
    static std::function<void(int)> show = [](int type) {
        if (type == 0 || type == 1) {
            frmFITSPref w;
            w.exec();
        } else if (type == 2) {
            frmTIFFSelect w;
            w.exec();
        } else if (type == 3) {
            frmJPEGpref w;
            w.exec();
        }
    };
    return show;
}

void mdiDeconvolution::cmdSelectFiles_Click() {
    FileIO::ToolTimer(false);
    QStringList names;
    int count = 0;
    if (FileIO::SelectImageFiles(QStringLiteral("Select Files to Deconvolve"), names, count)) {
        // Files mirrors the size of FileNames. A cancelled dialog disables Batch, while a
        // selection that yields no names leaves its state unchanged.
        FileNames = Median::ChosenPaths(names, count);
        Files = int(FileNames.size());
        if (Files > 0) cmdBatch->setEnabled(true);
    } else {
        cmdBatch->setEnabled(false);
    }
    FileIO::ToolTimer(true);
}

void mdiDeconvolution::cmdFolder_Click() {
    const QString folder = Ui::get().chooseFolder(QStringLiteral("Save Files in:"), txtFolder->text());
    // A cancelled folder dialog returns an empty string, which leaves the current folder text in
    // place.
    if (!folder.isEmpty()) txtFolder->setText(QDir::toNativeSeparators(folder));
}

void mdiDeconvolution::cmdBatch_Click() {
    // Any error raised in the run is reported here. The cursor and run lock in runBatch are
    // released as the stack unwinds.
    try {
        runBatch();
    } catch (...) {
        KOR::ReportCurrentError(0);
    }
}

void mdiDeconvolution::runBatch() {
    // SaveImage reads the folder from this global rather than from the text box.
    KOR::PathSelectFolder = QDir::fromNativeSeparators(txtFolder->text());
    KOR::PathSelectDrive = KOR::PathSelectFolder;
    PromptOverWrite = chkOverwritePrompt->isChecked();
    // The output type's options dialog is shown once, before any file is loaded, so every save in
    // the run uses the same choices.
    if (TypeOptions()) TypeOptions()(FileType);
    const RunSettings s = runSettings();
    if (!psfUsable(s)) return;
    BusyCursor hourglass;
    KOR::RunLock lock({this});
    // Cleared so that only a close request made during this run ends the loop at the
    // CloseRequested check.
    KOR::CloseRequested = false;
    int16_t wSlot = 0, newSlot = 0;
    // A slot of 0 means no document was created, and the run ends before any file is touched.
    DocManagement::CreateNewInstance(wSlot, itImageFrame);
    if (wSlot == 0) return;
    DocManagement::CreateNewInstance(newSlot, itImageFrame);
    if (newSlot == 0) return;
    // SaveImage finds the document to write through NewDoc.
    NewDoc = newSlot;
    const DocHandle W = DocHandle::ofSlot(wSlot), made = DocHandle::ofSlot(newSlot);
    // The kernel is flipped once for the whole batch. RunEngine takes a non-const reference, so
    // each file gets its own copy of K.
    const VBArray<float> K = Flipped(PSFKernalArray);
    for (int i = 1; i <= Files; ++i) {
        const QString path = FileNames.value(i - 1);
        // The first file that fails to load ends the batch after a message. Outputs already saved
        // are kept.
        if (!FileIO::LoadImage(path)) {
            tell(QStringLiteral("File: ") + path + QStringLiteral(" Not Found, Quitting"));
            return;
        }
        CCDImageRecord& r = KOR::CCDImage;
        DocManagement::CurrentDoc = W.slot();
        mdiDoc& w = W.require();
        w.InitDoc(r.ImageWidth, r.ImageHeight, 0);
        w.LoadDocData();
        // The loaded image record is cleared once its data is in the work document.
        FileIO::ClearCCDImage();
        DisplayPanel::get().ShowPanel();
        KOR::ImageLoaded = true;
        const QString name = StringOps::FileNameFromPath(path);
        w.SetCaption(QStringLiteral("[%1] File %2:").arg(w.Number).arg(i) + name);
        DisplayPanel::get().UpdateCameraSpecs();
        w.ImageModified = false;
        w.HistoryChange = false;
        DisplayPanel::get().GetDefaultDisplayValues();
        w.DisplayImage(true, true, false, 0, 0);
        // A source without a FITS header gets one built from the document before the copy, so the
        // copy carries it into the saved output.
        if (!W.require().FITSFile) FileIO::BuildFITSHeader(W.require());
        // The deconvolution runs on the copy in made; W keeps the file as loaded.
        DocManagement::CopyDocument(W.slot(), made.slot());
        DocManagement::CurrentDoc = made.slot();
        made.require().DisplayImage(true, false, false, 0, 0);
        made.require().SetCaption(
            QStringLiteral("[%1] Deconvolving image from File%2: ").arg(made.require().Number).arg(i) + name);
        VBArray<float> kernel = K;
        const QString process = RunEngine(made.require(), s, kernel);
        // The program's close cut this frame short: its estimate is no
        // result, so nothing is written for it. Stop in the status window
        // keeps the estimate reached and goes on.
        if (KOR::CloseRequested) break;
        mdiDoc& d = made.require();
        // If the result cannot be displayed, the batch ends without saving this frame.
        if (!d.DisplayImage(true, false, false, 0, 0)) break;
        d.SetCaption(QStringLiteral("[%1] Deconvolved from File%2: ").arg(d.Number).arg(i) + name);
        d.AddFITSHistory(process + QStringLiteral(" deconvolution performed"));
        SaveImage(path);
    }
    // Reached after the last file or a break. Both work documents are closed, and NewDoc is reset
    // so SaveImage has no document to write.
    DocManagement::CloseToolDoc(made.slot());
    DocManagement::CloseToolDoc(W.slot());
    NewDoc = 0;
}

void mdiDeconvolution::SaveImage(const QString& SourceFilename) {
    const QString path = DeconvolutionBatch::OutputPath(KOR::PathSelectFolder, SourceFilename, FileType);
    if (path.isEmpty()) return;
    mdiDoc* d = DocManagement::DocOrNull(NewDoc);
    if (!d) return;
    // The output stays in its folder and never replaces a file of the run.
    if (QFileInfo(path).absolutePath() != QDir(KOR::PathSelectFolder).absolutePath()) {
        tell(QStringLiteral("Not saved: ") + path + QStringLiteral(" is not in the folder ") + KOR::PathSelectFolder +
             QStringLiteral("."));
        return;
    }
    // Every source of the batch is checked, not only the current one, so a later input file is
    // never overwritten.
    for (const QString& source : FileNames) {
        if (DeconvolutionBatch::IsSameFile(path, source)) {
            tell(QStringLiteral("Not saved: ") + path + QStringLiteral(" is one of the files being deconvolved."));
            return;
        }
    }
    // An existing file is asked about only when PromptOverWrite is set. Otherwise it is
    // overwritten without a question.
    if (QFileInfo::exists(path) && PromptOverWrite &&
        Ui::get().msgBox(QStringLiteral("OK to overwrite existing file: ") + path + QStringLiteral("?"), Ui::YesNo,
                         kTitle) == Ui::No)
        return;
    // Any save result other than Failed counts as written.
    const bool written = FileIO::SaveBatchOutput(NewDoc, path, FileType) != FileIO::BatchSave::Failed;
    if (!written) tell(QStringLiteral("An error occurred while saving image file"));
}
