/*
 * Runs the camera-characterisation dialog: the user fills five frame slots (two bias, two flat,
 * one long-exposure dark), and Calculate measures them, derives gain and noise, shows the results
 * and logs a report. A second command reads a whole frame set from a chosen folder and fills the
 * transfer and linearity chart windows. The slot arrays FramePaths, FrameChosen and FrameNames are
 * shared by selection and calculation and are reset on each load. The running_ flag links the
 * transfer run to closeEvent, so the window cannot close while that run is still processing
 * events.
 */
#include "calibration/mdicharacterize.h"

#include <QCloseEvent>
#include <QDir>
#include <QScopeGuard>

#include "calibration/mdiccdcurves.h"
#include "calibration/xychart.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "settings/pathselect.h"
#include "settings/startup.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "settings/placement.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

// Every refusal of the window: the message under the program title.
void refuseCharacterize(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, Ui::applicationTitle()); }

}  // namespace

mdiCharacterize::mdiCharacterize() {
    setupUi(this);
    // Each slot button's lambda captures its slot number, so one handler serves all slots.
    for (int i = 0; i < Characterize::FrameSlots; ++i)
        connect(cmdSelect(i), &QPushButton::clicked, this, [this, i] { cmdSelect_Click(i); });
    connect(cmdCalculate, &QPushButton::clicked, this, &mdiCharacterize::cmdCalculate_Click);
    connect(cmdXferCurve, &QPushButton::clicked, this, &mdiCharacterize::cmdXferCurve_Click);
    connect(cmdClose, &QPushButton::clicked, this, &mdiCharacterize::cmdClose_Click);
}

// Slot widgets are found by object name with the slot number appended; index 2 looks for
// "txtBiasFlat_2".
QLineEdit* mdiCharacterize::txtBiasFlat(int index) const {
    return findChild<QLineEdit*>(QStringLiteral("txtBiasFlat_%1").arg(index));
}

QPushButton* mdiCharacterize::cmdSelect(int index) const {
    return findChild<QPushButton*>(QStringLiteral("cmdSelect_%1").arg(index));
}

void mdiCharacterize::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    resize(size().expandedTo(minimumSizeHint()));
    KOR::FitOuterToClient(this);
    KOR::CentreOnMainWindow(this);
    // Clearing every slot means a reopened window starts with nothing chosen, and Calculate stays
    // disabled until slots are refilled.
    for (int i = 0; i < Characterize::FrameSlots; ++i) {
        FramePaths[i].clear();
        FrameChosen[i] = false;
        FrameNames[i].clear();
    }
    cmdCalculate->setEnabled(false);
    lblCF->setText(QStringLiteral("Conversion Factor = "));
    lblRN->setText(QStringLiteral("Readout Noise = "));
}

void mdiCharacterize::cmdSelect_Click(int Index) {
    // Titles are indexed by slot: 0 and 1 bias, 2 and 3 flat, 4 the long dark.
    static const char* const titles[Characterize::FrameSlots] = {"Select Bias Frame", "Select Bias Frame",
                                                                  "Select Flat Frame", "Select Flat Frame",
                                                                  "Select Long-Exposure Dark Frame"};
    Ui::OpenRequest req;
    req.title = QLatin1String(titles[Index]);
    req.filter = FileIO::CameraFormatsFilter();
    req.filterIndex = 9;
    Ui::OpenResult res;
    {
        // The tool timer is paused only while the file dialog is open; the braces end the pause
        // before the result is handled.
        FileIO::ToolTimerPause pause;
        if (!QDir::setCurrent(KOR::ImagePath)) QDir::setCurrent(KOR::ProgramPath);
        req.initialFolder = KOR::ImagePath;
        res = Ui::get().openFiles(req);
    }
    if (res.cancelled()) return;
    // Only the first chosen file fills the slot.
    const QString path = res.paths.front();
    KOR::SelectedFileName = path;
    // When the dialog reports no folder, the next dialog starts in the chosen file's folder.
    KOR::ImagePath = res.folder.isEmpty() ? StringOps::FolderOfPath(path) : res.folder;
    FramePaths[Index] = path;
    FrameChosen[Index] = true;
    FrameNames[Index] = StringOps::FileNameFromPath(path);
    txtBiasFlat(Index)->setText(FrameNames[Index]);
    // Slot 4, the dark, is not needed to enable Calculate.
    if (FrameChosen[0] && FrameChosen[1] && FrameChosen[2] && FrameChosen[3]) cmdCalculate->setEnabled(true);
}

void mdiCharacterize::cmdCalculate_Click() {
    Characterize::FrameMeasures m;
    Characterize::Derived d;
    QString refusal;
    {
        BusyCursor hourglass;
        lblFrameList->clear();
        refusal = Characterize::MeasureFrames(FramePaths, m);
        if (refusal.isEmpty()) {
            lblFrameList->setText(Characterize::FrameListText(m));
            if (!Characterize::Derive(m, d)) refusal = Characterize::NoGainMessage;
        }
    }
    if (!refusal.isEmpty()) {
        refuseCharacterize(refusal);
        return;
    }
    BusyCursor hourglass;
    lblCF->setText(Characterize::ConversionLabel(d));
    lblRN->setText(Characterize::NoiseLabel(d));
    lblDC->setText(Characterize::DarkCurrentLabel(m, d));
    DataLogger::DataLog(Characterize::Report(FramePaths, m, d));
    // The transfer curve becomes available only after a successful calculation.
    cmdXferCurve->setEnabled(true);
}

void mdiCharacterize::cmdXferCurve_Click() {
    KOR::PathSelectCancelled = false;
    KOR::ShowPathSelect(QStringLiteral("Location of Advanced Characterization File Set:"));
    if (KOR::PathSelectCancelled) return;
    QString folder = KOR::PathSelectFolder;
    // A trailing slash lets file names be appended directly: "C:/data" becomes "C:/data/", and a
    // missing set is reported as "C:/data/FLATP5A.* not found."
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    KOR::ImagePath = folder;
    const QString extension = Characterize::SetExtension(folder);
    if (extension.isEmpty()) {
        refuseCharacterize(QStringLiteral("File ") + folder + QStringLiteral("FLATP5A.*") + QStringLiteral(" not found."));
        return;
    }
    Characterize::TransferData data;
    QString refusal;
    {
        // Events run after every frame read: nothing may start another run
        // or refill the staging record meanwhile.
        running_ = true;
        // The guard clears running_ however the block is left, so the window can close again
        // afterwards.
        const auto done = qScopeGuard([this] { running_ = false; });
        KOR::RunLock lock({this});
        BusyCursor hourglass;
        refusal = Characterize::RunTransfer(folder, extension, data, [] { KOR::DoEvents(); });
    }
    if (!refusal.isEmpty()) {
        refuseCharacterize(refusal);
        return;
    }
    BusyCursor hourglass;
    // The fixed-length arrays are copied into vectors of LevelCount points for the charts.
    const std::vector<double> time(data.Time, data.Time + Characterize::LevelCount),
        mean(data.Mean, data.Mean + Characterize::LevelCount),
        variance(data.Variance, data.Variance + Characterize::LevelCount),
        rate(data.CountRate, data.CountRate + Characterize::LevelCount);
    // The transfer chart plots variance against mean, and the linearity chart plots count rate
    // against integration time.
    mdiCCDTransferCurve::showForm().chrtTransfer->SetData(mean, variance);
    mdiCCDLinearityCurve::showForm().chrtLinearity->SetData(time, rate);
}

void mdiCharacterize::cmdClose_Click() { unload(); }

void mdiCharacterize::closeEvent(QCloseEvent* event) {
    // While a transfer run is processing events, a close request is ignored so that the run can
    // finish.
    if (running_) {
        event->ignore();
        return;
    }
    event->accept();
    unload();
}
