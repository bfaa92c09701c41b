/*
 * Drives the Series Analysis Tool window. It offers a fixed list of processes, each showing up to
 * five labelled parameter boxes with their own starting texts, and keeps the chosen file series
 * and the column separator. cmdExecute_Click runs the picked process through SeriesAnalysis::Run
 * and passes it progress hooks. While a run is in progress, running_ refuses new runs and file
 * selection and disables the input frames. A close that arrives during a run only sets
 * stopRequested_ and closeRequested_. The Done hook reads stopRequested_ to stop, and
 * cmdExecute_Click unloads the window once Run has returned.
 */
#include "seriesphot/mdiseriesanalysistool.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "base/procerror.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "ui/ui.h"

namespace {

// One picker entry: its text and the boxes it shows, in box order. No entry has more than the five
// boxes the window owns.
struct ProcessEntry {
    const char* Entry;
    std::vector<std::pair<const char*, const char*>> Boxes;  // label, initial text
};

// Built once on first use and shared by the picker fill and the click handler, so picker index n
// always means entry n here.
const std::vector<ProcessEntry>& processes() {
    static const std::vector<ProcessEntry> p = {
        {"List of Files Selected", {}},
        {"Whole-Image Statistics", {}},
        {"Value of Single Pixel (X,Y)", {{"X coordinate", ""}, {"Y coordinate", ""}}},
        {"Region of Interest Statistics",
         {{"X1 coordinate (upper left)", ""},
          {"Y1 coordinate (upper left)", ""},
          {"X2 coordinate (lower right)", ""},
          {"Y2 coordinate (lower right)", ""}}},
        {"Star Tracking and Quality",
         {{"X coordinate", "0"},
          {"Y coordinate", "0"},
          {"Aperture Radius [pixels]", "6.0"},
          {"Inner Annulus [pixels]", "9.0"},
          {"Outer Annulus [pixels]", "15.0"}}},
        {"Rate by Image Quality",
         {{"X coordinate", "0"},
          {"Y coordinate", "0"},
          {"% Focus Weight", "30"},
          {"% Size Weight", "30"},
          {"% Roundness Weight", "40"}}},
    };
    return p;
}

}  // namespace

mdiSeriesAnalysisTool::mdiSeriesAnalysisTool() {
    setupUi(this);
    // Gathered into arrays so that the picker code can address boxes 0..4 by index.
    lblParameter = {lblParameter_0, lblParameter_1, lblParameter_2, lblParameter_3, lblParameter_4};
    txtParameter = {txtParameter_0, txtParameter_1, txtParameter_2, txtParameter_3, txtParameter_4};
    connect(cboProcessPicker, &QComboBox::currentIndexChanged, this, &mdiSeriesAnalysisTool::cboProcessPicker_Click);
    const std::array<QRadioButton*, 3> sep{opbColSep_0, opbColSep_1, opbColSep_2};
    for (int i = 0; i < 3; ++i)
        connect(sep[size_t(i)], &QRadioButton::clicked, this, [this, i] { opbColSep_Click(i); });
    connect(cmdSelectFiles, &QPushButton::clicked, this, &mdiSeriesAnalysisTool::cmdSelectFiles_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &mdiSeriesAnalysisTool::cmdExecute_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiSeriesAnalysisTool::cmdClose_Click);
}

void mdiSeriesAnalysisTool::Open() {
    ToolManagement::ShowTool(QStringLiteral("mdiSeriesAnalysisTool"), [] { showForm(); });
}

void mdiSeriesAnalysisTool::Form_Load() {
    adjustSize();
    // Order matters: the size is fixed from the form layout before the window is made a child,
    // fitted and placed at its saved position.
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("SeriesAnalysis"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiSeriesAnalysisTool"), this);
    ToolManagement::ActiveTool = ToolManagement::ttSeriesAnalysisTool;
    // Reactivation re-reports the tool through Form_Activate; the second callback drops the active
    // tool to ttNone.
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, [] { ToolManagement::ActiveTool = ToolManagement::ttNone; });
    Initform();
}

void mdiSeriesAnalysisTool::Form_Activate() {
    // A minimised window counts as no active tool.
    ToolManagement::ToolActivated(KOR::IsMinimised(this) ? ToolManagement::ttNone
                                                         : ToolManagement::ttSeriesAnalysisTool);
}

void mdiSeriesAnalysisTool::Form_Unload() { ToolManagement::ToolUnloaded(QStringLiteral("mdiSeriesAnalysisTool")); }

void mdiSeriesAnalysisTool::Initform() {
    SSTab->setCurrentIndex(0);
    FillProcessPicker();
    opbColSep_0->setChecked(true);
    // Called directly, because setChecked alone does not emit clicked and colSep_ would otherwise
    // keep its old value.
    opbColSep_Click(0);
}

void mdiSeriesAnalysisTool::FillProcessPicker() {
    // Five is the size of both arrays; every box starts empty and hidden.
    for (size_t i = 0; i < 5; ++i) {
        txtParameter[i]->clear();
        txtParameter[i]->hide();
        lblParameter[i]->hide();
    }
    {
        QSignalBlocker quiet(cboProcessPicker);
        cboProcessPicker->clear();
        for (const ProcessEntry& p : processes()) cboProcessPicker->addItem(QString::fromLatin1(p.Entry));
        // Index -1 under the blocker makes the unblocked change to 0 below emit
        // currentIndexChanged exactly once. Without it the box would already sit at 0 after
        // addItem, and no parameter boxes would be shown.
        cboProcessPicker->setCurrentIndex(-1);
    }
    cboProcessPicker->setCurrentIndex(0);
}

void mdiSeriesAnalysisTool::cboProcessPicker_Click() {
    for (size_t i = 0; i < 5; ++i) {
        txtParameter[i]->clear();
        txtParameter[i]->hide();
        lblParameter[i]->hide();
    }
    const int index = cboProcessPicker->currentIndex();
    // After a clear the index is -1; every box then stays hidden.
    if (index < 0 || index >= int(processes().size())) return;
    const auto& boxes = processes()[size_t(index)].Boxes;
    // Only the entry's own boxes are shown. For example, "Region of Interest Statistics" shows
    // boxes 0..3 empty, and "Whole-Image Statistics" shows none.
    for (size_t i = 0; i < boxes.size(); ++i) {
        lblParameter[i]->setText(QString::fromLatin1(boxes[i].first));
        txtParameter[i]->setText(NumberFormat::BoxText(QString::fromLatin1(boxes[i].second)));
        lblParameter[i]->show();
        txtParameter[i]->show();
    }
}

void mdiSeriesAnalysisTool::opbColSep_Click(int index) {
    // Any other index leaves the separator unchanged.
    if (index == 0) colSep_ = QStringLiteral(",");
    if (index == 1) colSep_ = QStringLiteral("\t");
    if (index == 2) colSep_ = QStringLiteral(";");
}

void mdiSeriesAnalysisTool::cmdSelectFiles_Click() {
    // A run yields to events, so the button can be clicked during it; it is refused then.
    if (running_) return;
    try {
        // A cancelled selection leaves the file count label as it was.
        if (!SeriesAnalysis::SelectFiles(series_)) return;
    } catch (...) {
        KOR::ShowProcedureError("cmdSelectFiles_Click");
        return;
    }
    lblNumberOfFiles->setText(NumberFormat::Str(series_.FileCount));
}

void mdiSeriesAnalysisTool::cmdExecute_Click() {
    if (running_) return;
    SSTab->setCurrentIndex(0);
    lblFilesAnalyzedLabel->setText(QStringLiteral("Files Analyzed:"));
    lblFilesAnalyzed->setText(QStringLiteral("0"));
    // A count below 1 means no selection; nothing is run.
    if (series_.FileCount < 1) {
        Ui::get().msgBox(QStringLiteral("No files selected."), Ui::OKOnly, SeriesAnalysis::Title());
        return;
    }
    QString path;
    if (!opbOutputReport_0->isChecked()) {
        path = SeriesAnalysis::ChooseOutputFile(series_);
        // An empty path from the chooser ends the click before any run state changes.
        if (path.isEmpty()) return;
    }
    SeriesAnalysis::RunInputs in;
    in.Files = series_;
    in.ColSep = colSep_;
    for (size_t i = 0; i < 5; ++i) in.Parameter[i] = txtParameter[i]->text();

    std::optional<QString> report;
    // Set before the try and cleared after the catch, so the controls are enabled again even when
    // Run throws.
    setRunning(true);
    try {
        BusyCursor busy;
        KOR::StatusSession status(SeriesAnalysis::Title(), float(series_.FileCount), KOR::StatusSession::Button::Cancel);
        SeriesAnalysis::RunHooks hooks;
        hooks.Starting = [&](int index, const QString& name) {
            status.setCaption(QStringLiteral("Series Analysis Tool: ") + name);
            // Progress counts from the series' first file. With FirstFile 3, file 5 starting shows
            // 2.
            status.setProgress(float(index - in.Files.FirstFile));
        };
        hooks.Done = [&](int index) {
            lblFilesAnalyzed->setText(NumberFormat::Str(index));
            // Returning true (status.step's result or stopRequested_) is how a close or Stop
            // reaches Run between files.
            return status.step(float(index - in.Files.FirstFile + 1)) || stopRequested_;
        };
        // If Run throws, report stays empty and nothing is sent.
        report = SeriesAnalysis::Run(cboProcessPicker->currentIndex(), in, hooks);
    } catch (...) {
        KOR::ShowProcedureError("cmdExecute_Click");
    }
    setRunning(false);
    if (report) SeriesAnalysis::SendReport(*report, path);
    lblFilesAnalyzedLabel->setText(QString());
    lblFilesAnalyzed->setText(QString());
    // The close asked for during the run is carried out only now, after the controls and labels
    // are reset.
    if (closeRequested_) unload();
}

void mdiSeriesAnalysisTool::setRunning(bool running) {
    running_ = running;
    // Cleared at both the start and end of a run so that a stale stop never ends the next one.
    stopRequested_ = false;
    // cmdClose is left enabled, so Close still reaches UnloadTool during a run.
    for (QWidget* w : std::initializer_list<QWidget*>{cmdExecute, cmdSelectFiles, fraOutputFormat, fraProcess})
        w->setEnabled(!running);
}

void mdiSeriesAnalysisTool::UnloadTool() {
    if (running_) {
        // The Done hook sees stopRequested_ after the current file, and cmdExecute_Click then
        // unloads.
        stopRequested_ = closeRequested_ = true;
        return;
    }
    unload();
}

void mdiSeriesAnalysisTool::cmdClose_Click() { UnloadTool(); }

void mdiSeriesAnalysisTool::closeEvent(QCloseEvent* event) {
    if (running_) {
        // The run stops first; cmdExecute_Click closes the window after it.
        event->ignore();
        stopRequested_ = closeRequested_ = true;
        return;
    }
    // Idle: the close goes ahead and the tool is unloaded at once.
    event->accept();
    unload();
}
