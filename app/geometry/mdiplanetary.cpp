/*
 * Batch-processes planetary frames. The user selects files and an output folder and type, sets
 * stage options, radius, contrast and threshold, and OK runs Planetary::RunBatch over the
 * selection. OK sets Running for the length of the run and hands RunBatch hooks. These hooks read
 * the stage controls when asked, open the save options and the Keep/Skip prompt, and report
 * whether a stop was requested. Close, the window's close box and UnloadTool only set
 * closeAfterRun_ during a run, and the window unloads after RunBatch returns. Answers persists
 * between runs until InitSettings clears it, which it does on load and on each new selection.
 */
#include "geometry/mdiplanetary.h"

#include <QCloseEvent>
#include <QDir>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "fileio/frmsetsave.h"
#include "fileio/openimages.h"
#include "geometry/frmplanetaryintervene.h"
#include "stacking/greystack.h"
#include "ui/ui.h"

namespace {

// This one key is used to show, register and unregister the window.
const QString kPlanetaryWindow = QStringLiteral("mdiPlanetary");

// Typed ranges of the radius (0) and the contrast (1).
constexpr std::array<float, 2> kMin{0.2f, 0};
constexpr std::array<float, 2> kMax{40, 32};

}  // namespace

mdiPlanetary::mdiPlanetary() {
    setupUi(this);
    txtParam = {txtParam_0, txtParam_1};
    hsbParam = {hsbParam_0, hsbParam_1};
    fraParam = {fraParam_0, fraParam_1};
    // The threshold row keeps the slider, the box and the Threshold field in step.
    threshold_ = Planetary::ThresholdRow(hsbThreshold, txtThreshold, &Threshold);
    cboFileType->addItems({QStringLiteral("FITS (.fts)"), QStringLiteral("FITS (.fit)"), QStringLiteral("TIFF (.tif)"),
                           QStringLiteral("JPEG (.jpg)"), QStringLiteral("BMP (.bmp)")});
    // No type is shown at first; FileType stays 0 until an item is chosen.
    cboFileType->setCurrentIndex(-1);
    for (int i = 0; i < 2; ++i) {
        txtParam[size_t(i)]->installEventFilter(this);
        connect(hsbParam[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
    }
    txtThreshold->installEventFilter(this);
    connect(hsbThreshold, &QScrollBar::valueChanged, this, &mdiPlanetary::hsbThreshold_Change);
    connect(cmdSelect, &QPushButton::clicked, this, &mdiPlanetary::cmdSelect_Click);
    connect(cmdDir, &QPushButton::clicked, this, &mdiPlanetary::cmdDir_Click);
    connect(cboFileType, &QComboBox::activated, this, &mdiPlanetary::cboFileType_Click);
    connect(chkCalibrate, &QCheckBox::clicked, this, &mdiPlanetary::chkCalibrate_Click);
    connect(chkUmask, &QCheckBox::clicked, this, &mdiPlanetary::chkUmask_Click);
    connect(cmdOK, &QPushButton::clicked, this, &mdiPlanetary::cmdOK_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiPlanetary::cmdClose_Click);
}

void mdiPlanetary::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("Planetary"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kPlanetaryWindow, this);
    // SaveDrive and SaveDir both start as the process's current folder.
    SaveDrive = SaveDir = QDir::currentPath();
    InitSettings();
    // OK stays off until cmdSelect_Click takes a selection.
    cmdOK->setEnabled(false);
}

void mdiPlanetary::Form_Activate() { ToolManagement::ToolActivated(ToolManagement::ttPlanetary); }

void mdiPlanetary::Form_Unload() {
    ToolManagement::ToolUnloaded(kPlanetaryWindow);
    // ActiveTool is cleared here as well as by the window-state watcher.
    ToolManagement::ActiveTool = ToolManagement::ttNone;
}

void mdiPlanetary::UnloadTool() {
    // The run closing its working window, the last image, unloads the tools;
    // this window stays for the next run.
    if (Running && !DocManagement::DocsExist) return;
    cmdClose_Click();
}

void mdiPlanetary::BringToFront() { KOR::BringChildToFront(this); }

void mdiPlanetary::Open() {
    ToolManagement::ShowTool(kPlanetaryWindow, [] { showForm(); });
}

std::function<void(Planetary::Answers&)>& mdiPlanetary::PromptDialog() {
    // This is a function-local static, so an answerer stored through the returned reference stays
    // in place for later runs.
    static std::function<void(Planetary::Answers&)> ask = [](Planetary::Answers& a) { frmPlanetaryIntervene::Ask(a); };
    return ask;
}

void mdiPlanetary::InitSettings() {
    txtSaveDir->setText(QDir::toNativeSeparators(SaveDir));
    PromptOverWrite = true;
    // The slider positions map to their texts through Planetary::ParamText, so the radius slider
    // can't go below the position for 1.0.
    hsbParam[0]->setRange(100, 4000);
    hsbParam[1]->setRange(0, 4000);
    // Setting the positions writes the texts ("2" and "4") through the change step.
    for (int i = 0; i < 2; ++i) {
        const int start = i == 0 ? 200 : 400;
        // If the slider already sits at the start value, setValue would emit nothing and the text
        // would not be rewritten, so the change step is called directly.
        if (hsbParam[size_t(i)]->value() == start)
            hsbParam_Change(i);
        else
            hsbParam[size_t(i)]->setValue(start);
    }
    threshold_.reset();
    // Clearing Answers means a Keep All or Skip All from an earlier run does not carry into the
    // next one.
    Answers = {};
}

Planetary::Stages mdiPlanetary::CurrentStages() const {
    // The controls are read at each call, and the stages hook calls this whenever RunBatch asks.
    Planetary::Stages s;
    s.Calibrate = chkCalibrate->isChecked();
    s.Square = chkSquare->isChecked();
    s.Center = chkCenter->isChecked();
    s.Crop = chkCrop->isChecked();
    s.Scale = chkScale->isChecked();
    s.Umask = chkUmask->isChecked();
    s.CropWidth = txtWidth->text();
    s.CropHeight = txtHeight->text();
    s.Radius = txtParam[0]->text();
    s.Contrast = txtParam[1]->text();
    s.Threshold = Threshold;
    return s;
}

void mdiPlanetary::cmdSelect_Click() {
    QStringList files;
    int count = 0;
    // A cancelled or failed selection turns OK off and leaves Fnames as it was.
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files for Planetary Auto-Process"), files, count)) {
        cmdOK->setEnabled(false);
        return;
    }
    Fnames.clear();
    // When the first entry is empty, the second entry holds a single full path. Otherwise the
    // first entry is the folder and entries 1..count are file names in it. For example, {"D:/m",
    // "a.fts", "b.fts"} with count 2 gives D:/m/a.fts and D:/m/b.fts.
    if (files.value(0).isEmpty()) {
        Fnames << files.value(1);
    } else {
        const QDir folder(files.front());
        for (int i = 1; i <= count; ++i) Fnames << folder.absoluteFilePath(files.value(i));
    }
    Fcount = int(Fnames.size());
    // Every new selection resets the parameters and clears Answers.
    InitSettings();
    cmdOK->setEnabled(!Running);
}

void mdiPlanetary::cmdDir_Click() {
    MultiProc::SaveDirTarget = 1;
    // The record is copied into the shared folder dialog and back out, so this window's fields
    // change only after the dialog returns.
    SaveFolderRecord r{SaveDrive, SaveDir, PromptOverWrite};
    mdiMultiProc::SaveFolderDialog()(r);
    SaveDrive = r.SaveDrive;
    SaveDir = r.SaveDir;
    PromptOverWrite = r.PromptOverWrite;
    txtSaveDir->setText(QDir::toNativeSeparators(SaveDir));
}

// currentIndex is -1 when nothing is chosen, and that case maps to type 0.
void mdiPlanetary::cboFileType_Click() { FileType = std::max(0, cboFileType->currentIndex()); }

void mdiPlanetary::chkCalibrate_Click() {
    // The box can't stay checked while calibration is not ready.
    if (chkCalibrate->isChecked() && !Calibration::CalibrationReady) {
        Ui::get().msgBox(QStringLiteral("Calibration not initialized"), Ui::OKOnly, QStringLiteral("Kor32"));
        chkCalibrate->setChecked(false);
    }
}

void mdiPlanetary::chkUmask_Click() {
    const bool on = chkUmask->isChecked();
    for (QGroupBox* f : fraParam) f->setEnabled(on);
}

void mdiPlanetary::hsbParam_Change(int i) { txtParam[size_t(i)]->setText(Planetary::ParamText(hsbParam[size_t(i)]->value())); }

void mdiPlanetary::txtParam_Commit(int i) {
    QLineEdit* box = txtParam[size_t(i)];
    QScrollBar* bar = hsbParam[size_t(i)];
    // The typed text is limited to kMin..kMax for this parameter before its slider position is
    // worked out.
    box->setText(Planetary::LimitedParamText(box->text(), kMin[size_t(i)], kMax[size_t(i)]));
    const int p = Planetary::ParamPosition(box->text());
    if (p < bar->minimum() || p > bar->maximum()) {
        // A typed radius below the slider's 1.0 keeps its text; the slider
        // waits at its minimum.
        const QSignalBlocker quiet(bar);
        bar->setValue(p);
        return;
    }
    // An in-range position moves the slider, and hsbParam_Change then rewrites the box in the
    // slider's format.
    bar->setValue(p);
}

void mdiPlanetary::hsbThreshold_Change() { threshold_.sliderChanged(); }
void mdiPlanetary::txtThreshold_Commit() { threshold_.commitText(); }

void mdiPlanetary::cmdOK_Click() {
    // A second OK during a run, or an OK with nothing selected, does nothing.
    if (Running || Fnames.isEmpty()) return;
    // Running is set for the length of the call and restored on any exit, including an exception
    // from RunBatch.
    const QScopedValueRollback<bool> running(Running, true);
    closeAfterRun_ = false;
    cmdOK->setEnabled(false);
    Planetary::RunInput in;
    in.Fnames = Fnames;
    in.FileType = FileType;
    in.SaveDir = SaveDir;
    in.PromptOverWrite = PromptOverWrite;
    Planetary::RunHooks hooks;
    hooks.stages = [this] { return CurrentStages(); };
    hooks.options = [](int type) { MultiProc::SavePreferencesDialog()(type); };
    hooks.prompt = [](Planetary::Answers& a) { PromptDialog()(a); };
    // RunBatch polls this hook, so a Close during the run stops it.
    hooks.stopRequested = [this] { return closeAfterRun_; };
    Planetary::RunBatch(in, Answers, hooks);
    // A close asked for during the run is carried out here, once RunBatch has returned.
    if (closeAfterRun_) {
        Fnames.clear();
        unload();
        return;
    }
    cmdOK->setEnabled(true);
}

void mdiPlanetary::cmdClose_Click() {
    if (Running) {
        // During a run the window only records the request; cmdOK_Click unloads after the batch
        // ends.
        closeAfterRun_ = true;
        return;
    }
    Fnames.clear();
    unload();
}

void mdiPlanetary::closeEvent(QCloseEvent* event) {
    if (Running) {
        closeAfterRun_ = true;
        // Ignoring the event keeps the window open until the run finishes.
        event->ignore();
        return;
    }
    event->accept();
    Fnames.clear();
    unload();
}

bool mdiPlanetary::eventFilter(QObject* watched, QEvent* event) {
    // When IsCommit accepts the event, the handler runs. Only a key press is then consumed; any
    // other commit event still goes on to the base class.
    const auto commit = [&](auto handler) {
        if (!Planetary::IsCommit(event)) return false;
        handler();
        return event->type() == QEvent::KeyPress;
    };
    for (int i = 0; i < 2; ++i)
        if (watched == txtParam[size_t(i)] && commit([&] { txtParam_Commit(i); })) return true;
    if (watched == txtThreshold && commit([&] { txtThreshold_Commit(); })) return true;
    return QWidget::eventFilter(watched, event);
}
