/*
 * Drives a batch run. cmdSelectFiles_Click fills SelectedFiles (folder first, then names) and the
 * FirstFile..LastFile range, cmdFolder_Click picks the output folder, and the two combo boxes pick
 * the output type and the process. runBatch reads the process from the picker and the five
 * parameter boxes. Then, for each file, it loads it into a source document, copies that into a
 * second document, runs the process there and hands the result to SaveImage. Running marks a batch
 * in progress: a second start is ignored, and a close request is put off through closeAfterRun_
 * until the current file is done.
 */
#include "mdibatchprocesstool.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "document/displaypanel.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/batchfits.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "fileio/zt900.h"
#include "multiscale/mdideconvolution.h"
#include "series/batchprocess.h"
#include "base/reporterror.h"
#include "base/runlock.h"
#include "settings/shellstate.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

const QString kWindow = QStringLiteral("mdiBatchProcessTool");
const QString kBatchTitle = QStringLiteral("Korvane");

void tellBatch(const QString& text, const QString& title = kBatchTitle) { Ui::get().msgBox(text, Ui::OKOnly, title); }

}  // namespace

mdiBatchProcessTool::mdiBatchProcessTool() {
    setupUi(this);
    // The five label and box pairs go into arrays so the reset, label and read loops can index
    // them 0 to 4.
    lblParameter = {lblParameter_0, lblParameter_1, lblParameter_2, lblParameter_3, lblParameter_4};
    txtParameter = {txtParameter_0, txtParameter_1, txtParameter_2, txtParameter_3, txtParameter_4};
    cboFileType->addItems(BatchProcess::FileTypeEntries());
    // No output type is chosen at first, so FileType stays 0 and FileTypeName stays empty until
    // the user picks one.
    cboFileType->setCurrentIndex(-1);
    connect(cmdSelectFiles, &QPushButton::clicked, this, &mdiBatchProcessTool::cmdSelectFiles_Click);
    connect(cmdFolder, &QPushButton::clicked, this, &mdiBatchProcessTool::cmdFolder_Click);
    connect(cboFileType, &QComboBox::activated, this, &mdiBatchProcessTool::cboFileType_Click);
    connect(chkOverwritePrompt, &QCheckBox::clicked, this, &mdiBatchProcessTool::chkOverwritePrompt_Click);
    connect(cboProcessPicker, &QComboBox::activated, this, &mdiBatchProcessTool::cboProcessPicker_Click);
    connect(cmdBatchProcess, &QPushButton::clicked, this, &mdiBatchProcessTool::cmdBatchProcess_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiBatchProcessTool::cmdClose_Click);
}

void mdiBatchProcessTool::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("BatchProcessTool"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kWindow, this);
    ToolManagement::ToolActivated(ToolManagement::ttBatchProcessTool);
    // The folder chooser starts in the working directory, and runBatch copies folderList_ into
    // SaveDir, so with no choice the output goes there.
    folderList_ = QDir::currentPath();
    ResetWindow();
}

void mdiBatchProcessTool::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttBatchProcessTool); }

void mdiBatchProcessTool::Form_Unload() {
    ToolManagement::ToolUnloaded(kWindow);
    ToolManagement::ActiveTool = ToolManagement::ttNone;
}

void mdiBatchProcessTool::BringToFront() { KOR::BringChildToFront(this); }

void mdiBatchProcessTool::Open() {
    ToolManagement::ShowTool(kWindow, [] { showForm(); });
}

void mdiBatchProcessTool::ResetWindow() {
    SSTab1->setCurrentIndex(0);
    ResetProcessPicker();
}

void mdiBatchProcessTool::ResetProcessPicker() {
    for (size_t i = 0; i < 5; ++i) {
        txtParameter[i]->clear();
        txtParameter[i]->setEnabled(true);
        lblParameter[i]->clear();
    }
    // The picker's signals are blocked while it is refilled and left with no selection; the labels
    // stay empty until a process is picked.
    QSignalBlocker quiet(cboProcessPicker);
    cboProcessPicker->clear();
    cboProcessPicker->addItems(BatchProcess::ProcessEntries());
    cboProcessPicker->setCurrentIndex(-1);
}

void mdiBatchProcessTool::cmdSelectFiles_Click() {
    QStringList files;
    int count = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files to Process"), files, count)) return;
    if (count == 1) {
        // One file comes back as its full path.
        const QString path = files.value(1);
        // Example: /data/m42.fit becomes {"/data", "m42.fit"}, the same shape as a multi-file
        // answer.
        files = QStringList{StringOps::FolderOfPath(path), StringOps::FileOfPath(path)};
    }
    SelectedFiles = files;
    FileCount = count;
    lblNumberOfFiles->setText(QString::number(FileCount));
    FirstFile = 1;
    // LastFile is the index of the last name, equal to count for a list of this shape; a Cancel
    // above leaves the earlier list untouched.
    LastFile = int(SelectedFiles.size()) - 1;
    SourceFolder = SelectedFiles.front();
    txtFilePath->setText(QDir::toNativeSeparators(SourceFolder));
    QString list;
    // CurrentFile serves as the loop counter here and ends at LastFile + 1; runBatch sets it
    // again.
    for (CurrentFile = FirstFile; CurrentFile <= LastFile; ++CurrentFile)
        list += SelectedFiles[CurrentFile] + QStringLiteral("\r\n");
    txtListOfFiles->setPlainText(list);
}

void mdiBatchProcessTool::cmdFolder_Click() {
    const QString folder = Ui::get().chooseFolder(QStringLiteral("Save Files in:"), folderList_);
    // An empty answer means the chooser was cancelled, so the output folder stays as it was.
    if (folder.isEmpty()) return;
    folderList_ = folder;
    SaveDir = folder;
    txtSavePath->setText(QDir::toNativeSeparators(SaveDir));
}

void mdiBatchProcessTool::cboFileType_Click() {
    FileType = cboFileType->currentIndex();
    FileTypeName = cboFileType->currentText();
    lblSaveAsType->setText(FileTypeName);
}

void mdiBatchProcessTool::chkOverwritePrompt_Click() { PromptOverWrite = chkOverwritePrompt->isChecked(); }

void mdiBatchProcessTool::cboProcessPicker_Click() {
    const QStringList labels = BatchProcess::ParameterLabels(cboProcessPicker->currentIndex());
    // value() gives an empty text past the end of the label list, so labels the process does not
    // use are cleared; the boxes keep their text.
    for (size_t i = 0; i < 5; ++i) lblParameter[i]->setText(labels.value(int(i)));
}

void mdiBatchProcessTool::cmdClose_Click() {
    if (Running) {
        // The batch ends after the current file and then closes the window.
        closeAfterRun_ = true;
        return;
    }
    unload();
}

void mdiBatchProcessTool::closeEvent(QCloseEvent* event) {
    // Same rule as cmdClose_Click: while a batch runs the window stays open, and it unloads when
    // the run ends.
    if (Running) {
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

void mdiBatchProcessTool::cmdBatchProcess_Click() {
    if (Running) return;
    try {
        runBatch();
    } catch (...) {
        KOR::ReportCurrentError(0);
    }
    // A close asked for during the run is carried out now.
    if (closeAfterRun_) unload();
}

void mdiBatchProcessTool::runBatch() {
    // The output folder and the overwrite choice are read afresh at each run, from the last chosen
    // folder and from the check box.
    SaveDir = folderList_;
    PromptOverWrite = chkOverwritePrompt->isChecked();
    if (FileCount < 1) {
        tellBatch(QStringLiteral("No files selected."));
        return;
    }
    QStringList boxes;
    for (QLineEdit* t : txtParameter) boxes << t->text();
    BatchProcess::Process process;
    QString refusal;
    // The process index and the five texts are turned into a process; on a refusal the reason is
    // shown and nothing is loaded.
    if (!BatchProcess::ReadProcess(cboProcessPicker->currentIndex(), boxes, process, refusal)) {
        tellBatch(refusal);
        return;
    }
    BusyCursor hourglass;
    KOR::RunLock lock({cmdSelectFiles, cmdBatchProcess, cmdFolder});
    // Running goes back to false on every exit from here, including early returns and exceptions.
    const QScopedValueRollback<bool> running(Running, true);
    // Both stop requests are cleared so that an earlier one cannot cut this run short.
    closeAfterRun_ = false;
    KOR::CloseRequested = false;
    int16_t sourceSlot = 0, newSlot = 0;
    DocManagement::CreateNewInstance(sourceSlot, itImageFrame);
    // Slot 0 means no document was created.
    if (sourceSlot == 0) return;
    const DocHandle source = DocHandle::ofSlot(sourceSlot);
    DocManagement::CreateNewInstance(newSlot, itImageFrame);
    if (newSlot == 0) return;
    const DocHandle made = DocHandle::ofSlot(newSlot);
    NewDoc = newSlot;
    // Captions carry the file's index. Example: document 2, file 3 and m42.fit give "[2] File
    // 3:m42.fit", with no space before the name.
    for (CurrentFile = FirstFile; CurrentFile <= LastFile; ++CurrentFile) {
        const QString name = SelectedFiles.value(CurrentFile);
        if (!FileIO::LoadImage(QDir(SourceFolder).filePath(name))) {
            tellBatch(QStringLiteral("File: ") + name + QStringLiteral(" Not Found, Quitting"));
            return;
        }
        CCDImageRecord& r = KOR::CCDImage;
        mdiDoc& s = source.require();
        s.InitDoc(r.ImageWidth, r.ImageHeight, 0);
        s.LoadDocData();
        FileIO::ClearCCDImage();
        DisplayPanel::get().ShowPanel();
        KOR::ImageLoaded = true;
        s.SetCaption(QStringLiteral("[%1] File %2:").arg(s.Number).arg(CurrentFile) + name);
        DocManagement::CurrentDoc = source.slot();
        DisplayPanel::get().UpdateCameraSpecs();
        s.ImageModified = false;
        s.HistoryChange = false;
        DisplayPanel::get().GetDefaultDisplayValues();
        s.DisplayImage(true, true, false, 0, 0);
        // A source that is not a FITS file gets a FITS header built before it is copied.
        if (!source.require().FITSFile) FileIO::BuildFITSHeader(source.require());

        DocManagement::CurrentDoc = source.slot();
        // CurrentDoc is the source during the copy and is switched to the result document
        // afterwards.
        DocManagement::CopyDocument(source.slot(), made.slot());
        DocManagement::CurrentDoc = made.slot();
        made.require().DisplayImage(true, false, false, 0, 0);
        made.require().SetCaption(QStringLiteral("[%1] Processing...%2:").arg(made.require().Number).arg(CurrentFile) +
                                  name);
        BatchProcess::RunProcess(made.require(), process);
        // The program's close cut this file short: nothing is written for it.
        // Closing this window lets the file finish and saves it.
        if (KOR::CloseRequested) break;
        mdiDoc& d = made.require();
        // A failed redisplay ends the batch without saving this file.
        if (!d.DisplayImage(true, false, false, 0, 0)) break;
        d.SetCaption(QStringLiteral("[%1] Deconvolved from File%2:").arg(d.Number).arg(CurrentFile) + name);
        d.AddFITSHistory(QStringLiteral("Processing performed"));
        // Handed the source's name joined to SaveDir; SaveImage forms the final path and extension
        // from it.
        SaveImage(QDir(SaveDir).filePath(name));
        // A close of this window asked for during the file takes effect only here, after the save.
        if (closeAfterRun_) break;
    }
    // Each work document is closed only if it still exists; NewDoc returns to 0, so SaveImage
    // finds no document to write outside a run.
    if (made.alive()) DocManagement::CloseToolDoc(made.slot());
    if (source.alive()) DocManagement::CloseToolDoc(source.slot());
    NewDoc = 0;
}

void mdiBatchProcessTool::SaveImage(const QString& SourceFilename) {
    const QString path = DeconvolutionBatch::OutputPath(SaveDir, SourceFilename, FileType);
    // Nothing is written when no output path can be formed or the result document is gone.
    if (path.isEmpty() || !DocManagement::DocOrNull(NewDoc)) return;
    // Every file of the list is checked, not only the current one, so a source still waiting to be
    // read is never written over.
    for (int i = FirstFile; i <= LastFile; ++i) {
        if (DeconvolutionBatch::IsSameFile(path, QDir(SourceFolder).filePath(SelectedFiles.value(i)))) {
            tellBatch(QStringLiteral("Not saved: ") + path + QStringLiteral(" is one of the files being processed."));
            return;
        }
    }
    // The overwrite question comes only when the file exists and the prompt was ticked at the
    // start of the run; No skips this file and the batch goes on.
    if (QFileInfo::exists(path) && PromptOverWrite &&
        Ui::get().msgBox(QStringLiteral("OK to overwrite existing file: ") + path + QStringLiteral("?"), Ui::YesNo,
                         kBatchTitle) == Ui::No)
        return;
    // Only the Failed result is reported; any other result passes without a message.
    if (FileIO::SaveBatchOutput(NewDoc, path, FileType) == FileIO::BatchSave::Failed)
        tellBatch(QStringLiteral("An error occurred while saving image file"), QStringLiteral("KOR for Windows"));
}
