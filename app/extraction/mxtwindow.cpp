// The magnitude extraction window's later pages: the candidate limits and
// lists, the image list and the guide star, the run and its output. The
// window reads its boxes and options and hands them to the MXT core.
#include "extraction/mxtwindow.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>

#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "extraction/mdimagnitudeextraction.h"
#include "extraction/mxtlimits.h"
#include "extraction/mxtreport.h"
#include "extraction/mxtrun.h"
#include "document/openimagedocs.h"
#include "settings/datalogger.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using MagExtract::State;
using StringOps::TextToSingle;

// Run state shared by the handlers and the close path: running blocks a second run and guide-star
// picks, stop is polled through StopRequested, and closeAfter, set only by StopRunAndClose, makes
// the run handler close the window once RunExtraction returns.
struct RunControl {
    bool running = false;
    bool stop = false;
    bool closeAfter = false;
};
RunControl Run;

// Reads a line edit as a float through TextToSingle.
float box(const QLineEdit* b) { return TextToSingle(b->text()); }

// The exposure question of the test star; 0 when cancelled or not above 0.
float askExposure() {
    // The answer box starts at 60; a cancel, or text that converts to 0, a negative value or NaN,
    // yields 0, which callers treat as no exposure.
    const Ui::InputResult answer = Ui::get().input(
        {QStringLiteral("What is the exposure time?"), QStringLiteral("Missing Data: Korvane MXT"), QStringLiteral("60")});
    if (!answer.ok) return 0;
    const float e = TextToSingle(answer.text);
    return e > 0 ? e : 0;
}

// The RunHost handed to the run. It holds the window through a QPointer, so once the window is
// destroyed its reads fall back (Tolerance 0.2, Differential false, DisplayOption 0, GuideRadius
// the last stored value) and Prompt and ShowTool do nothing.
class WindowHost final : public MXT::RunHost {
public:
    WindowHost(mdiMagnitudeExtractionTool& w, KOR::StatusSession& status) : w_(&w), status_(status) {}

    // The list index is not used; every name is opened from State.ImageFolder.
    DocHandle OpenImage(int32_t, const QString& name) override {
        return FileIO::OpenImageAsDocument(State.ImageFolder, name);
    }
    // A handle whose document is already gone is skipped.
    void CloseImage(const DocHandle& d) override {
        if (d.alive()) DocManagement::CloseToolDoc(d.slot());
    }
    void Prompt(const QString& text) override {
        if (w_) w_->lblPrompt->setText(text);
    }
    void Progress(int32_t k, int32_t n) override {
        status_.setCaption(QStringLiteral("Image %1 / %2").arg(k).arg(n));
        // The session's maximum is the image count (set where the session is made), so k fills the
        // bar.
        status_.setProgress(float(k));
    }
    void ShowTool() override {
        if (w_) w_->BringToFront();
    }
    float Tolerance() override { return w_ ? box(w_->txtTolerance) : 0.2f; }
    float GuideRadius() override {
        // The box is written to State on every read, so a change made during the run is kept for
        // later picks.
        if (w_) State.GuideRadius = box(w_->txtSearchRadius);
        return State.GuideRadius;
    }
    bool Differential() override { return w_ && w_->option("opbRawOrDifferential", 1)->isChecked(); }
    int32_t DisplayOption() override {
        if (!w_) return 0;
        // Option 2 is tested before option 1; with neither checked the result is 0.
        for (int i = 2; i >= 1; --i)
            if (w_->option("opbDisplayPhotometry", i)->isChecked()) return i;
        return 0;
    }
    void Beep() override { Ui::get().beep(); }
    void DoEvents() override { KOR::DoEvents(); }
    void WaitOneSecond() override {
        // The event loop runs meanwhile, so a click or Stop is seen at once.
        const KOR::YieldScope yielding;
        // A local loop quit by a one-second single-shot timer tied to the loop, so events, clicks
        // included, are served while waiting.
        QEventLoop loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Either the window's close (StopRunAndClose) or the status session's Stop button stops the
    // run.
    bool StopRequested() override { return Run.stop || status_.cancelled(); }

private:
    QPointer<mdiMagnitudeExtractionTool> w_;
    KOR::StatusSession& status_;
};

}  // namespace

namespace MXT {

bool RunInProgress() { return Run.running; }

void StopRunAndClose() {
    // Only flags are set; the run sees stop at its next StopRequested, and the run handler closes
    // the window afterwards.
    Run.stop = true;
    Run.closeAfter = true;
}

}  // namespace MXT

// ---- Candidate limits and lists ---------------------------------------------

void mdiMagnitudeExtractionTool::cmdApplyPhotometricLimits_Click() {
    // The limits are kept in State before they are applied.
    State.MaximumStarMag = box(txtMaximumStarMag);
    State.MaximumSigmaMag = box(txtMaximumSigmaMag);
    State.MinimumStarADUs = box(txtMinimumStarADUs);
    State.MaximumStarADUs = box(txtMaximumStarADUs);
    MXT::ApplyPhotometricLimits(State.Candidates, {State.MaximumStarMag, State.MaximumSigmaMag,
                                                   State.MinimumStarADUs, State.MaximumStarADUs});
    // DrawCandidateMarks redraws the master's marks and returns the counts the prompt reports.
    lblPrompt->setText(MXT::CountsPrompt(MXT::DrawCandidateMarks(State.MasterDoc.get(), State.Candidates, State.StarD)));
}

void mdiMagnitudeExtractionTool::cmdApplyGeometricLimits_Click() {
    MXT::Circle inside, outside;
    inside.Ticked = chkExcludeInside->isChecked();
    inside.Xc = box(txtCenterInsideX);
    inside.Yc = box(txtCenterInsideY);
    inside.R = box(txtRadiusInside);
    outside.Ticked = chkExcludeOutside->isChecked();
    outside.Xc = box(txtCenterOutsideX);
    outside.Yc = box(txtCenterOutsideY);
    outside.R = box(txtRadiusOutside);
    // The circles' boxes are read even when unticked; Ticked decides whether each applies.
    MXT::ApplyGeometricLimits(State.Candidates, inside, outside);
    lblPrompt->setText(MXT::CountsPrompt(MXT::DrawCandidateMarks(State.MasterDoc.get(), State.Candidates, State.StarD)));
}

void mdiMagnitudeExtractionTool::cmdAllTrue_Click() {
    MXT::RemoveAllLimits(State.Candidates);
    MXT::DrawCandidateMarks(State.MasterDoc.get(), State.Candidates, State.StarD);
    lblPrompt->setText(QStringLiteral("All candidates made 'true.'"));
}

void mdiMagnitudeExtractionTool::chkExcludeInside_Click() {
    const bool on = chkExcludeInside->isChecked();
    // The centre and radius boxes are editable only while their exclusion is ticked.
    for (QLineEdit* b : {txtCenterInsideX, txtCenterInsideY, txtRadiusInside}) b->setEnabled(on);
}

void mdiMagnitudeExtractionTool::chkExcludeOutside_Click() {
    const bool on = chkExcludeOutside->isChecked();
    for (QLineEdit* b : {txtCenterOutsideX, txtCenterOutsideY, txtRadiusOutside}) b->setEnabled(on);
}

void mdiMagnitudeExtractionTool::cmdSendCandidatesToDataLog_Click() {
    DataLogger::DataLog(MXT::AllCandidatesText(State.Candidates, State.ColSep, State.MasterDoc.get()));
    lblPrompt->setText(MXT::CountsPrompt(MXT::DrawCandidateMarks(State.MasterDoc.get(), State.Candidates, State.StarD)));
}

void mdiMagnitudeExtractionTool::cmdQualifiedCandidatesToDataLog_Click() {
    // Filled by QualifiedCandidatesText with the number of qualified rows it wrote.
    int32_t rows = 0;
    DataLogger::DataLog(MXT::QualifiedCandidatesText(State.Candidates, State.ColSep, State.MasterDoc.get(), rows));
    MXT::DrawQualifiedMarks(State.MasterDoc.get(), State.Candidates, State.StarD);
    lblPrompt->setText(QString::number(rows) + QStringLiteral(" qualified star images."));
}

// ---- Image list and guide star -----------------------------------------------

void mdiMagnitudeExtractionTool::cmdSelectImages_Click() {
    State.CalibrateOnOpening = chkCalibrateImages->isChecked();
    QStringList files;
    int count = 0;
    if (FileIO::SelectImageFiles(QStringLiteral("Select Files for Magnitude Extraction"), files, count)) {
        // LastImage is the index of the last file; a cancelled dialog leaves it and the list
        // unchanged.
        State.LastImage = count - 1;
        // With one file, element 1 holds its full path, split at the last '/' into folder and
        // name; a path without '/' gives an empty folder and the whole path as name.
        if (count == 1) {
            const QString path = files.value(1);
            const int cut = path.lastIndexOf(QLatin1Char('/'));
            State.ImageFolder = path.left(std::max(cut, 0));
            State.ImageFiles = QStringList{path.mid(cut + 1)};
        } else {
            // With several files, element 0 is the folder and elements 1..count the names, e.g.
            // count 3 takes elements 1, 2 and 3.
            State.ImageFolder = files.value(0);
            State.ImageFiles = files.mid(1, count);
        }
    }
    // Before any list the count reads one image.
    lblPrompt->setText(NumberFormat::Format(std::max(State.LastImage, 0) + 1, QStringLiteral("###0")) +
                       QStringLiteral(" images in processing queue. It's time to select a guide star!"));
    // Element 0 of the candidate list is the guide star and is refreshed from the stored pick, so
    // the list must not be empty here.
    StarCandidate& g = State.Candidates.front();
    g.X = State.GuideX;
    g.Y = State.GuideY;
    g.Mag = State.GuideMag;
}

void mdiMagnitudeExtractionTool::SelectGuideStar() {
    if (Run.running) return;  // the run reads the clicks itself
    if (!master()) return;
    MXT::PhotometrySettings p;
    // Each box is also stored in State, so the run measures with the settings of the last pick.
    State.StarD = p.StarD = box(txtStarD);
    State.inner = p.inner = box(txtInner);
    State.outer = p.outer = box(txtOuter);
    State.Zconstant = p.Zconstant = box(txtZconstant);
    State.Gain = p.Gain = box(txtGain);
    State.ReadoutNoise = p.ReadoutNoise = box(txtReadOutNoise);
    State.DarkCurrent = p.DarkCurrent = box(txtDarkCurrent);
    float E = box(txtExposure);
    State.GuideRadius = box(txtSearchRadius);
    // The negated test also catches NaN from unreadable text.
    if (!(E > 0)) {
        // The pick and the run measure with one time: the answer becomes the tool's.
        E = askExposure();
        // Without an exposure no pick is made and the run stays disabled.
        if (E == 0) {
            cmdRunExtraction->setEnabled(false);
            return;
        }
        State.ExposureTime = E;
        txtExposure->setText(StringOps::SingleToText(E));
    }
    mdiDoc* m = master();  // the question let events run
    // The pick takes the release position on the current document, but PickGuideStar measures on
    // the master.
    mdiDoc* clicked = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!m || !clicked) return;
    // Seeded from the stored pick, so a failure keeps what PickGuideStar leaves: the clicked
    // position or the centroid, and the previous magnitude.
    MXT::GuideStar g{State.GuideX, State.GuideY, State.GuideMag};
    const MXT::PickResult r = MXT::PickGuideStar(*m, clicked->XPixelUp, clicked->YPixelUp, State.GuideRadius, p, E, g);
    // Stored on failure too.
    State.GuideX = g.X;
    State.GuideY = g.Y;
    State.GuideMag = g.Mag;
    lblPrompt->setText(r.Prompt);
    // Only a successful pick enables the run.
    cmdRunExtraction->setEnabled(r.Ok);
}

// ---- The run -------------------------------------------------------------------

void mdiMagnitudeExtractionTool::cmdRunExtraction_Click() {
    if (Run.running) return;
    // A guide star at exactly (0,0) counts as never picked.
    if (State.GuideX == 0 && State.GuideY == 0) {
        Ui::get().msgBox(QStringLiteral("You have not selected a guide star."), Ui::OKOnly, MXT::ToolTitle());
        return;
    }
    if (!master()) return;
    if (State.ImageFiles.isEmpty()) {
        lblPrompt->setText(QStringLiteral("Select the images first."));
        return;
    }
    if (State.CalibrateOnOpening && !Calibration::CalibrationReady) {
        Ui::get().msgBox(QStringLiteral("Calibration not initialized"), Ui::OKOnly, QStringLiteral("Korvane"));
        return;
    }
    MXT::RunSettings s;
    s.StarD = State.StarD;
    s.inner = State.inner;
    s.outer = State.outer;
    s.Zconstant = State.Zconstant;
    // The maximum star magnitude box also gives the faint limit L stored for stars that cannot be
    // measured.
    s.FaintLimit = box(txtMaximumStarMag);
    s.StarTrackRadius = box(txtStarTrackRadius);
    s.OutputData = option("opbOutputData", 1)->isChecked() ? 1 : 0;
    s.ExposureTime = box(txtExposure);
    if (!(s.ExposureTime > 0)) {
        s.ExposureTime = askExposure();  // for this run only
        if (s.ExposureTime == 0) return;
    }
    // The exposure question let events run, so the master is checked again.
    if (!master()) return;
    const DocHandle masterDoc = State.MasterDoc;

    // Events run throughout the run, so the window can be destroyed; self tells the later steps
    // whether its widgets still exist.
    QPointer<mdiMagnitudeExtractionTool> self(this);
    const std::vector<QWidget*> locked{cmdGetMasterImage, cmdSelectImages, cmdDefaults, cmdRecall, cmdSave,
                                       cmdExtract, cmdApplyPhotometricLimits, cmdApplyGeometricLimits, cmdAllTrue,
                                       cmdSendCandidatesToDataLog, cmdQualifiedCandidatesToDataLog,
                                       cmdRunExtraction, cmdGenerateReport};
    // Every button that starts another action is disabled while the run lasts.
    for (QWidget* b : locked) b->setEnabled(false);
    // Fresh flags: a stop or close request from an earlier run does not carry over.
    Run = RunControl{true, false, false};
    MXT::RunOutcome out;
    {
        KOR::RunLock lock;  // the menus: another open would work under the run
        KOR::StatusSession status(QStringLiteral("Image 1 / %1").arg(State.ImageFiles.size()),
                                  float(State.ImageFiles.size()), KOR::StatusSession::Button::Stop, 0);
        WindowHost host(*this, status);
        MXT::GuideStar g{State.GuideX, State.GuideY, State.GuideMag};
        // On an exception the running flag is cleared and the buttons re-enabled, except Run and
        // Report, before the exception is rethrown.
        try {
            out = MXT::RunExtraction(host, State.Candidates, masterDoc, g, s, State.ImageFiles);
        } catch (...) {
            Run.running = false;
            if (self)
                for (QWidget* b : locked) b->setEnabled(b != cmdRunExtraction && b != cmdGenerateReport);
            throw;
        }
        // The guide values come back at the last image's position and magnitude.
        State.GuideX = g.X;
        State.GuideY = g.Y;
        State.GuideMag = g.Mag;
    }
    // Stored for a stopped run too, which keeps its finished columns.
    State.Magnitudes = MXT::MatrixPlane(out.Magnitudes);
    // Read before the flags are reset.
    const bool closeAfter = Run.closeAfter;
    Run = RunControl{};
    // A window destroyed during the run has no buttons to re-enable.
    if (!self) return;
    for (QWidget* b : locked) b->setEnabled(true);
    // The guide values now belong to the last image: a new run needs a new pick.
    cmdRunExtraction->setEnabled(false);
    cmdGenerateReport->setEnabled(true);
    // Set by StopRunAndClose during the run.
    if (closeAfter) close();
}

// ---- Output ----------------------------------------------------------------------

void mdiMagnitudeExtractionTool::cmdGenerateReport_Click() {
    // The report is built from the stored plane, so it shows the last run; with no report option
    // checked nothing is done.
    const MXT::MagnitudeMatrix m = MXT::MatrixFromPlane(State.Magnitudes);
    const MXT::Prompt prompt = [this](const QString& t) { lblPrompt->setText(t); };
    if (option("opbOutputReport", 0)->isChecked())
        MXT::ReportToDataLog(m, State.ColSep, prompt);
    else if (option("opbOutputReport", 1)->isChecked())
        MXT::ReportToFile(m, State.ColSep, State.ImageFolder, State.ImageFiles, prompt);
    else if (option("opbOutputReport", 2)->isChecked())
        MXT::ReportToFITSImage(m, prompt);
}
