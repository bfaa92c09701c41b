/*
 * Runs the magnitude extraction window, which works on one master image. Every working value lives
 * in the shared MagExtract::State: the boxes are read into it before each measurement and written
 * back from it after recall, defaults or a click. Form_Load registers a left-release handler and a
 * mouse-mode provider with ToolManagement, and Form_Unload removes them. A release on the master
 * is routed by the current tab page to image characteristics, a test star, adding or removing a
 * candidate, or the guide star. Extract runs StarDataExtractor in four steps (find, drop close
 * pairs, measure, then mark on the image) while the window is locked and clicks are ignored.
 */
#include "extraction/mdimagnitudeextraction.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "settings/toolwindowload.h"
#include "fileio/masterstore.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "extraction/magextract.h"
#include "extraction/mxtwindow.h"
#include "extraction/stardataextractor.h"
#include "document/openimagedocs.h"
#include "fileio/savefitsas.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "settings/typedreaders.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMagnitudeExtractionTool;
using MagExtract::State;
// Name under which the window is shown by Open and deregistered in Form_Unload.
const QString kMagnitudeWindow = QStringLiteral("mdiMagnitudeExtractionTool");
// Settings section that holds only the column separator choice, read in InitOptions and written in
// SaveOptions.
const QString kPhotometry = QStringLiteral("PhotometryConstants");
const QString kMagnitudeWarning = QStringLiteral("KOR for Windows Warning");
const QString kCanceled = QStringLiteral("Master Image Selection canceled.");
const QString kSelectMaster = QStringLiteral("Select the master image first.");
const QString kWelcome = QStringLiteral("Welcome to the Korvane Magnitude Extraction Tool...");

// The checks of a box on leaving it: an empty text replaced, then an upper
// and a lower limit, each replacing the text ("not at least" low: a text that
// is not a number fails it too).
struct MagnitudeBoxRule {
    // Text put into a box left empty, before any limit test.
    const char* empty = nullptr;
    // Left at infinity for every box except txtStarSigma, and the upper test only runs when
    // highText is set.
    float high = std::numeric_limits<float>::infinity();
    const char* highText = nullptr;
    // Lower limit, tested only when lowText is set; the default minus infinity never fails.
    float low = -std::numeric_limits<float>::infinity();
    const char* lowText = nullptr;
    bool notAtLeast = false;  // the low test is "not >= low" rather than "< low"
    // Where the checked value is stored; null stores nothing and only rewrites the box, as for
    // txtMaximumStarMag.
    float* variable = nullptr;
    bool generalText = false;  // the box then shows the value's shortest text
};

// A box of the search box as an integer for the finder.
int16_t boxInteger(const QLineEdit* box) {
    // Rounds to the nearest integer under the current rounding mode, so under the default mode
    // "12.5" gives 12 and "13.5" gives 14.
    const double v = std::nearbyint(double(StringOps::TextToSingle(box->text())));
    // The negated range test also rejects NaN, because every comparison with NaN is false; either
    // case throws instead of wrapping into int16_t.
    if (!(v >= -32768 && v <= 32767)) throw KorError::standard(6, "mdiMagnitudeExtractionTool");
    return int16_t(v);
}

}  // namespace

mdiMagnitudeExtractionTool::mdiMagnitudeExtractionTool() {
    setupUi(this);
    // The separator buttons are looked up by name (opbColSep_0 to opbColSep_3), so each lambda
    // passes its own index to the shared slot.
    for (int i = 0; i < 4; ++i)
        connect(option("opbColSep", i), &QRadioButton::clicked, this, [this, i] { opbColSep_Click(i); });
    for (QLineEdit* box : {txtDarkCurrent, txtGain, txtExposure, txtReadOutNoise, txtZconstant, txtStarSigma,
                           txtSkyBackground, txtSkyNoise, txtMinimumStarADUs, txtMaximumStarMag, txtMaximumSigmaMag,
                           txtMaximumStarADUs, txtStarD, txtInner, txtOuter}) {
        // The filter turns focus-out into ParameterBox_LostFocus, and Enter triggers the same
        // check, so a value is validated whichever way the user leaves the box.
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this, box] { ParameterBox_LostFocus(box); });
    }
    // Filtered so that leaving the slider clears the threshold prompt that moving it shows.
    sldThreshold->installEventFilter(this);
    connect(sldThreshold, &QSlider::valueChanged, this, &mdiMagnitudeExtractionTool::sldThreshold_Change);
    // Connects a button's clicked signal to a slot with no arguments, keeping the list below to
    // one line per button.
    const auto on = [this](QAbstractButton* b, void (mdiMagnitudeExtractionTool::*slot)()) {
        connect(b, &QAbstractButton::clicked, this, slot);
    };
    on(cmdGetMasterImage, &mdiMagnitudeExtractionTool::cmdGetMasterImage_Click);
    on(cmdExtract, &mdiMagnitudeExtractionTool::cmdExtract_Click);
    on(cmdDefaults, &mdiMagnitudeExtractionTool::cmdDefaults_Click);
    on(cmdRecall, &mdiMagnitudeExtractionTool::cmdRecall_Click);
    on(cmdSave, &mdiMagnitudeExtractionTool::cmdSave_Click);
    on(cmdSendCandidatesToDataLog, &mdiMagnitudeExtractionTool::cmdSendCandidatesToDataLog_Click);
    on(cmdApplyPhotometricLimits, &mdiMagnitudeExtractionTool::cmdApplyPhotometricLimits_Click);
    on(cmdApplyGeometricLimits, &mdiMagnitudeExtractionTool::cmdApplyGeometricLimits_Click);
    on(cmdAllTrue, &mdiMagnitudeExtractionTool::cmdAllTrue_Click);
    on(cmdQualifiedCandidatesToDataLog, &mdiMagnitudeExtractionTool::cmdQualifiedCandidatesToDataLog_Click);
    on(chkExcludeInside, &mdiMagnitudeExtractionTool::chkExcludeInside_Click);
    on(chkExcludeOutside, &mdiMagnitudeExtractionTool::chkExcludeOutside_Click);
    on(cmdSelectImages, &mdiMagnitudeExtractionTool::cmdSelectImages_Click);
    on(cmdRunExtraction, &mdiMagnitudeExtractionTool::cmdRunExtraction_Click);
    on(cmdGenerateReport, &mdiMagnitudeExtractionTool::cmdGenerateReport_Click);
}

// ---- Opening, activation, closing -------------------------------------------

void mdiMagnitudeExtractionTool::Form_Load() {
    LoadToolWindow(this, "mdiMagnitudeExtractionTool", "MagnitudeExtractionTool", ttMagnitudeExtractionTool);
    // Only left-button releases reach MouseClick, and a release that arrives while no window is
    // loaded is ignored.
    ToolManagement::SetMouseEntry(ttMagnitudeExtractionTool, ToolManagement::MouseEvent::Release,
                                  [](const DocHandle&, int16_t Button, int16_t) {
                                      constexpr int16_t vbLeftButton = 1;
                                      if (Button != vbLeftButton) return;
                                      if (mdiMagnitudeExtractionTool* w = ifLoaded()) w->MouseClick();
                                  });
    // An image that becomes current takes the tool's mouse mode, so its
    // first press and release are recorded.
    ToolManagement::SetMouseMode(ttMagnitudeExtractionTool, [] {
        const mdiMagnitudeExtractionTool* w = ifLoaded();
        const mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
        // Mode 0 is returned when no window is loaded or no image is current.
        return w && d ? MouseModeFor(*d) : 0;
    });
    // Initform runs first; InitOptions then replaces its separator choice with the stored one.
    Initform();
    InitOptions();
    SSTab1->setCurrentIndex(0);
}

void mdiMagnitudeExtractionTool::Form_Activate() {
    // A mode of 0 leaves the current image's glyph as it was.
    ToolManagement::ToolActivated(ttMagnitudeExtractionTool);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
        if (const int32_t mode = MouseModeFor(*d)) d->CurrentGlyph = mode;
}

int32_t mdiMagnitudeExtractionTool::MouseModeFor(const mdiDoc& d) {
    // The run gives the images it opens their pointer itself.
    if (MXT::RunInProgress()) return 0;
    // The master keeps the circle a search box left it, as a click there does.
    if (&d == State.MasterDoc.get() && d.CurrentGlyph == cgCircle) return cgCircle;
    // Any other image, and the master once its glyph is no longer the circle, gets the line glyph.
    return cgLine;
}

void mdiMagnitudeExtractionTool::Form_Unload() {
    // Options are saved before the handlers are removed, while the buttons can still be read.
    SaveOptions();
    // Clearing both callbacks stops later releases and activations from reaching a window that no
    // longer exists.
    ToolManagement::SetMouseEntry(ttMagnitudeExtractionTool, ToolManagement::MouseEvent::Release, nullptr);
    ToolManagement::SetMouseMode(ttMagnitudeExtractionTool, nullptr);
    ToolManagement::ToolUnloaded(kMagnitudeWindow);
}

void mdiMagnitudeExtractionTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiMagnitudeExtractionTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiMagnitudeExtractionTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiMagnitudeExtractionTool::Open() { ToolManagement::ShowTool(kMagnitudeWindow, [] { showForm(); }); }

void mdiMagnitudeExtractionTool::closeEvent(QCloseEvent* event) {
    if (MXT::RunInProgress()) {  // the run closes the window once it has stopped
        MXT::StopRunAndClose();
        // Ignoring the event keeps the window open until the run has stopped.
        event->ignore();
        return;
    }
    event->accept();
    unload();
}

QRadioButton* mdiMagnitudeExtractionTool::option(const char* name, int index) const {
    // For example option("opbColSep", 3) finds the child named "opbColSep_3"; callers use the
    // result without a null check.
    return findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
}

// ---- Starting state, options and stored settings -------------------------------

void mdiMagnitudeExtractionTool::Initform() {
    using StringOps::SingleToText;
    // Recalling first loads the stored parameters into State and the boxes, and the fixed limits
    // below then replace the stored ones.
    cmdRecall_Click();
    // setChecked does not emit clicked, so the slot is called by hand to set State.ColSep.
    option("opbColSep", 3)->setChecked(true);
    opbColSep_Click(3);
    sldThreshold->setValue(100);
    option("opbOutputData", 0)->setChecked(true);
    option("opbOutputReport", 0)->setChecked(true);
    State.StarSigma = 2;
    State.MaximumSigmaMag = 0.5f;
    State.MaximumStarMag = 20;
    State.MinimumStarADUs = 10;
    State.MaximumStarADUs = 60000;
    showLimits();
    cmdRunExtraction->setEnabled(false);
    cmdGenerateReport->setEnabled(false);
    // A new candidate list replaces any earlier one, and with it the earlier marks' data.
    State.Candidates = StarDataExtractor::CandidateList(1);
    // Resets the guide position.
    State.GuideX = 0;
    State.GuideY = 0;
    lblPrompt->setText(kWelcome);
}

void mdiMagnitudeExtractionTool::showLimits() {
    using StringOps::SingleToText;
    // Writes only the five limit boxes from State, leaving the radii and photometry constants as
    // they are.
    txtStarSigma->setText(SingleToText(State.StarSigma));
    txtMaximumSigmaMag->setText(SingleToText(State.MaximumSigmaMag));
    txtMaximumStarMag->setText(SingleToText(State.MaximumStarMag));
    txtMinimumStarADUs->setText(SingleToText(State.MinimumStarADUs));
    txtMaximumStarADUs->setText(SingleToText(State.MaximumStarADUs));
}

void mdiMagnitudeExtractionTool::InitOptions() {
    option("opbColSep", 3)->setChecked(true);
    opbColSep_Click(3);
    sldThreshold->setValue(100);
    option("opbOutputData", 0)->setChecked(true);
    option("opbOutputReport", 0)->setChecked(true);
    txtTolerance->setText(NumberFormat::BoxText(QStringLiteral("0.2")));
    txtSearchRadius->setText(QStringLiteral("15"));
    // The calibrate box can only be ticked when calibration is ready, and it starts ticked
    // whenever it can be.
    const bool ready = Calibration::CalibrationReady != 0;
    chkCalibrateImages->setEnabled(ready);
    chkCalibrateImages->setChecked(ready);
    State.CalibrateOnOpening = chkCalibrateImages->isChecked();
    // The stored index chooses one of the four separator buttons and, through the slot,
    // State.ColSep.
    State.ColSepOption = ToolManagement::GetSettingInteger(kPhotometry, QStringLiteral("ColSepOption"), 0, 3, 3);
    option("opbColSep", State.ColSepOption)->setChecked(true);
    opbColSep_Click(State.ColSepOption);
}

void mdiMagnitudeExtractionTool::SaveOptions() {
    // The highest checked index wins; if no button is checked, the previous State.ColSepOption is
    // saved.
    for (int i = 0; i < 4; ++i)
        if (option("opbColSep", i)->isChecked()) State.ColSepOption = int16_t(i);
    // A failed save is swallowed so that closing the window still completes.
    try {
        Settings::SaveSetting(kPhotometry, QStringLiteral("ColSepOption"), QString::number(State.ColSepOption));
    } catch (const std::exception&) {
    }
}

void mdiMagnitudeExtractionTool::opbColSep_Click(int index) {
    // Index order: 0 space, 1 comma, 2 tab, 3 semicolon.
    static const char* const separators[] = {" ", ",", "\t", ";"};
    // An out-of-range index leaves the current separator unchanged.
    if (index < 0 || index > 3) return;
    State.ColSep = QString::fromLatin1(separators[index]);
}

void mdiMagnitudeExtractionTool::cmdDefaults_Click() {
    using NumberFormat::General;
    using StringOps::SingleToText;
    // Initform recalls the stored parameters first, and every assignment below then overwrites
    // them with built-in values; MinimumStarDistance keeps its recalled value.
    Initform();
    State.StarD = 6;
    State.inner = 9;
    State.outer = 15;
    txtStarD->setText(NumberFormat::Format(State.StarD, QStringLiteral("#0.0")));
    txtInner->setText(NumberFormat::Format(State.inner, QStringLiteral("#0.0")));
    txtOuter->setText(NumberFormat::Format(State.outer, QStringLiteral("#0.0")));
    State.Zconstant = 20;
    State.Gain = 1.3f;
    State.DarkCurrent = 0.1f;
    State.ReadoutNoise = 10;
    txtZconstant->setText(General(State.Zconstant));
    txtGain->setText(General(State.Gain));
    txtDarkCurrent->setText(General(State.DarkCurrent));
    txtReadOutNoise->setText(General(State.ReadoutNoise));
    State.MaximumStarMag = 20;
    State.StarSigma = 2;
    State.MaximumSigmaMag = 0.5f;
    State.MinimumStarADUs = 10;
    State.MaximumStarADUs = 60000;
    showLimits();
    // Exposure is set here only, because it is not part of the stored parameters.
    State.ExposureTime = 60;
    txtExposure->setText(General(State.ExposureTime));
}

void mdiMagnitudeExtractionTool::cmdRecall_Click() {
    using NumberFormat::General;
    // Refreshes ToolManagement::Parameters from the settings store before copying.
    ToolManagement::GetSettingToolParameters(ttMagnitudeExtractionTool);
    const auto& p = ToolManagement::Parameters.MagnitudeExtractionTool;
    State.StarD = p.StarD;
    State.inner = p.inner;
    State.outer = p.outer;
    State.Zconstant = p.Zconstant;
    State.Gain = p.Gain;
    State.DarkCurrent = p.DarkCurrent;
    State.ReadoutNoise = p.ReadoutNoise;
    State.StarSigma = p.StarSigma;
    State.MinimumStarADUs = p.MinimumStarADUs;
    State.MaximumStarMag = p.MaximumStarMag;
    State.MaximumSigmaMag = p.MaximumSigmaMag;
    // MinimumStarDistance has no box, so it reaches State only.
    State.MinimumStarDistance = p.MinimumStarDistance;
    txtStarD->setText(NumberFormat::Format(State.StarD, QStringLiteral("#0.0")));
    txtInner->setText(NumberFormat::Format(State.inner, QStringLiteral("#0.0")));
    txtOuter->setText(NumberFormat::Format(State.outer, QStringLiteral("#0.0")));
    txtZconstant->setText(General(State.Zconstant));
    txtGain->setText(General(State.Gain));
    txtDarkCurrent->setText(General(State.DarkCurrent));
    txtReadOutNoise->setText(General(State.ReadoutNoise));
    showLimits();
}

void mdiMagnitudeExtractionTool::cmdSave_Click() {
    using StringOps::TextToSingle;
    // Each box is read back into State, including ExposureTime and MaximumStarADUs, which the
    // stored parameters do not keep.
    State.StarD = TextToSingle(txtStarD->text());
    State.inner = TextToSingle(txtInner->text());
    State.outer = TextToSingle(txtOuter->text());
    State.Zconstant = TextToSingle(txtZconstant->text());
    State.ExposureTime = TextToSingle(txtExposure->text());
    State.Gain = TextToSingle(txtGain->text());
    State.ReadoutNoise = TextToSingle(txtReadOutNoise->text());
    State.DarkCurrent = TextToSingle(txtDarkCurrent->text());
    State.StarSigma = TextToSingle(txtStarSigma->text());
    State.MaximumStarMag = TextToSingle(txtMaximumStarMag->text());
    State.MaximumSigmaMag = TextToSingle(txtMaximumSigmaMag->text());
    State.MinimumStarADUs = TextToSingle(txtMinimumStarADUs->text());
    State.MaximumStarADUs = TextToSingle(txtMaximumStarADUs->text());
    auto& p = ToolManagement::Parameters.MagnitudeExtractionTool;
    p.StarD = State.StarD;
    p.inner = State.inner;
    p.outer = State.outer;
    p.Zconstant = State.Zconstant;
    p.Gain = State.Gain;
    p.DarkCurrent = State.DarkCurrent;
    p.ReadoutNoise = State.ReadoutNoise;
    p.StarSigma = State.StarSigma;
    p.MinimumStarADUs = State.MinimumStarADUs;
    p.MaximumStarMag = State.MaximumStarMag;
    p.MaximumSigmaMag = State.MaximumSigmaMag;
    // Copied from State because no box holds it; LocateCandidates sets it to StarD.
    p.MinimumStarDistance = State.MinimumStarDistance;
    ToolManagement::SaveSettingToolParameters(ttMagnitudeExtractionTool);
}

void mdiMagnitudeExtractionTool::sldThreshold_Change() {
    lblPrompt->setText(QStringLiteral("Threshold = ") + QString::number(sldThreshold->value()));
}

void mdiMagnitudeExtractionTool::sldThreshold_LostFocus() { lblPrompt->setText(QString()); }

void mdiMagnitudeExtractionTool::ParameterBox_LostFocus(QLineEdit* box) {
    using StringOps::TextToSingle;
    // The three radii are only reformatted here; their values reach State when a measurement or
    // save reads the boxes.
    if (box == txtStarD || box == txtInner || box == txtOuter) {
        box->setText(MagExtract::TenthsText(TextToSingle(box->text())));
        return;
    }
    MagnitudeBoxRule r;
    // The five photometry constants take any number: each is stored and then shown again as
    // SingleToText formats it.
    if (box == txtDarkCurrent) r.variable = &State.DarkCurrent;
    else if (box == txtGain) r.variable = &State.Gain;
    else if (box == txtExposure) r.variable = &State.ExposureTime;
    else if (box == txtReadOutNoise) r.variable = &State.ReadoutNoise;
    else if (box == txtZconstant) r.variable = &State.Zconstant;
    if (r.variable) {
        *r.variable = TextToSingle(box->text());
        box->setText(StringOps::SingleToText(*r.variable));
        return;
    }
    // Only txtStarSigma has an upper limit; for example "25" becomes "20.0" and "0.3" becomes
    // "0.5", and StarSigma is set to the result.
    if (box == txtStarSigma) r = {"1.6", 20, "20.0", 0.5f, "0.5", false, &State.StarSigma};
    else if (box == txtSkyBackground) r = {"1000", r.high, nullptr, 0, "0", true, &State.SkyLevel};
    else if (box == txtSkyNoise) r = {"10", r.high, nullptr, r.low, nullptr, false, &State.SkyNoise};
    else if (box == txtMinimumStarADUs) r = {"1", r.high, nullptr, 1, "1", true, &State.MinimumStarADUs};
    else if (box == txtMaximumStarMag) r = {"25", r.high, nullptr, 0, "0", true, nullptr, true};
    else if (box == txtMaximumSigmaMag) r = {"1", r.high, nullptr, 0.01f, "0.01", false, &State.MaximumSigmaMag};
    else if (box == txtMaximumStarADUs) r = {"65535.0", r.high, nullptr, 1000, "1000.0", true, &State.MaximumStarADUs};
    else return;
    QString text = box->text();
    // The replacement text then goes through the limit tests like typed text.
    if (text.isEmpty()) text = NumberFormat::BoxText(QString::fromLatin1(r.empty));
    // The upper test runs before the lower one, so a value above the high limit ends at highText.
    if (r.highText && TextToSingle(text) > r.high) text = NumberFormat::BoxText(QString::fromLatin1(r.highText));
    if (r.lowText) {
        const float v = TextToSingle(text);
        if (r.notAtLeast ? !(v >= r.low) : v < r.low) text = NumberFormat::BoxText(QString::fromLatin1(r.lowText));
    }
    const float value = TextToSingle(text);
    if (r.variable) *r.variable = value;
    box->setText(r.generalText ? NumberFormat::General(value) : text);
}

bool mdiMagnitudeExtractionTool::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) ParameterBox_LostFocus(box);
        else if (watched == sldThreshold) sldThreshold_LostFocus();
    }
    // The base call keeps focus-out and all other events delivered as usual.
    return QWidget::eventFilter(watched, event);
}

// ---- The master image ------------------------------------------------------------

mdiDoc* mdiMagnitudeExtractionTool::master() {
    // Every caller returns when this is null, after the prompt here asks for a master.
    mdiDoc* d = State.MasterDoc.get();
    if (!d) lblPrompt->setText(kSelectMaster);
    return d;
}

void mdiMagnitudeExtractionTool::readRadii() {
    using StringOps::TextToSingle;
    // Radii are read as typed, because leaving a radius box does not store its value.
    State.StarD = TextToSingle(txtStarD->text());
    State.inner = TextToSingle(txtInner->text());
    State.outer = TextToSingle(txtOuter->text());
}

void mdiMagnitudeExtractionTool::cmdGetMasterImage_Click() {
    try {
        Ui::OpenRequest req;
        req.title = QStringLiteral("Select the MASTER IMAGE...");
        req.filter = QStringLiteral("FITS images (*.FTS)|*.FIT|All files (*.*)| *.*");
        req.filterIndex = 1;
        req.initialFolder = KOR::ImagePath;
        Ui::OpenResult res;
        {
            // The pause lasts only for the dialog, ending with this block.
            FileIO::ToolTimerPause pause;
            res = Ui::get().openFiles(req);
        }
        if (res.cancelled()) {
            lblPrompt->setText(kCanceled);
            return;
        }
        // Only the first chosen path is opened.
        const QString path = res.paths.front();
        lblPrompt->setText(QStringLiteral("Master Image = ") + QFileInfo(path).fileName());
        // The master is the document this open made: a file that makes none
        // leaves the previous master in place.
        const DocHandle opened = FileIO::OpenImageAsDocument(QString(), path);
        // A file that yields no live document leaves the previous master in place and reports the
        // cancel.
        if (!opened.alive()) {
            lblPrompt->setText(kCanceled);
            return;
        }
        State.MasterDoc = opened;
        // InitImage runs only for a new master, resetting its search box and exclusion circles.
        InitImage();
    } catch (const std::exception&) {
        // Any std::exception from the dialog or the open is reported as a cancel rather than
        // propagated.
        lblPrompt->setText(kCanceled);
    }
}

void mdiMagnitudeExtractionTool::InitImage() {
    using NumberFormat::General;
    mdiDoc* d = State.MasterDoc.get();
    if (!d) return;
    // The first press and release on the new master are recorded.
    d->CurrentGlyph = cgLine;
    // The search box starts as the whole image.
    State.BoxXmin = 0;
    State.BoxXmax = d->Xmax;
    State.BoxYmin = 0;
    State.BoxYmax = d->Ymax;
    txtXmin->setText(General(State.BoxXmin));
    txtXmax->setText(General(State.BoxXmax));
    txtYmin->setText(General(State.BoxYmin));
    txtYmax->setText(General(State.BoxYmax));
    // Exposure is taken from the image, replacing the box's value.
    State.ExposureTime = d->Exposure;
    txtExposure->setText(StringOps::SingleToText(State.ExposureTime));
    lblAstrometryStatus->setText(d->AstrometrySet ? QStringLiteral("TRUE") : QStringLiteral("False"));
    // Centre of the image; for Xmax 1023 and Ymax 767 it is (512, 384), and the radius below is
    // 0.4 × 1023 = 409.2.
    const int32_t cx = (State.BoxXmax + 1) / 2, cy = (State.BoxYmax + 1) / 2;
    const QString radius = General(double(State.BoxXmax) * 0.4);
    // Both exclusion circles start with the same centre and radius, unticked and with their boxes
    // disabled.
    for (QLineEdit* box : {txtCenterOutsideX, txtCenterInsideX}) box->setText(General(cx));
    for (QLineEdit* box : {txtCenterOutsideY, txtCenterInsideY}) box->setText(General(cy));
    for (QLineEdit* box : {txtRadiusOutside, txtRadiusInside}) box->setText(radius);
    chkExcludeOutside->setChecked(false);
    chkExcludeInside->setChecked(false);
    for (QLineEdit* box : {txtCenterOutsideX, txtCenterOutsideY, txtRadiusOutside, txtCenterInsideX,
                           txtCenterInsideY, txtRadiusInside})
        box->setEnabled(false);
}

// ---- Clicks on the master image --------------------------------------------------

void mdiMagnitudeExtractionTool::MouseClick() {
    // Clicks are dropped while LocateCandidates runs, because its event processing could otherwise
    // start a measurement mid-run.
    if (locating_) return;
    // Page 0 gathers image characteristics, 1 measures a test star, 2 adds or removes a candidate,
    // and 4 picks the guide star; page 3 and others ignore clicks.
    switch (SSTab1->currentIndex()) {
        case 0:
            if (!master()) return;
            GetImageCharacteristics();
            lblPrompt->setText(
                QStringLiteral("Click typical star images, select starless sky, and draw a bounding box..."));
            return;
        case 1: MeasureTestStar(); return;
        case 2:
            // Button 0 of the click selector adds; any other state removes.
            if (option("opbButtonClickSelector", 0)->isChecked())
                AddCandidate();
            else
                RemoveCandidate();
            return;
        case 4: SelectGuideStar(); return;
        default: return;
    }
}

void mdiMagnitudeExtractionTool::GetImageCharacteristics() {
    using NumberFormat::Format;
    using NumberFormat::General;
    mdiDoc* d = master();
    if (!d) return;
    // The current radius boxes are read so the measurement uses what is typed now.
    readRadii();
    ToolManagement::ActiveTool = ttMagnitudeExtractionTool;
    // The outcome chooses which boxes are refreshed from State; Nothing leaves every box as it
    // was.
    switch (MagExtract::GetImageCharacteristics(State, *d)) {
        case MagExtract::Characteristic::Star:
            txtStarSigma->setText(Format(State.StarSigma, QStringLiteral("##0.00")));
            break;
        case MagExtract::Characteristic::Sky:
            txtSkyBackground->setText(StringOps::SingleToText(State.SkyLevel));
            // The noise is shown with a leading plus-minus sign and two decimals.
            txtSkyNoise->setText(QChar(0xB1) + Format(State.SkyNoise, QStringLiteral("#####0.00")));
            break;
        case MagExtract::Characteristic::SearchBox:
            txtXmin->setText(General(State.BoxXmin));
            txtXmax->setText(General(State.BoxXmax));
            txtYmin->setText(General(State.BoxYmin));
            txtYmax->setText(General(State.BoxYmax));
            break;
        case MagExtract::Characteristic::Nothing: break;
    }
}

namespace {

MagExtract::SoftInputs readSoftInputs(const Forms::Ui_mdiMagnitudeExtractionTool& w) {
    using StringOps::TextToSingle;
    // Reading the inputs also stores the radii and constants in State as a side effect; the
    // exposure reaches only the returned inputs.
    State.StarD = TextToSingle(w.txtStarD->text());
    State.inner = TextToSingle(w.txtInner->text());
    State.outer = TextToSingle(w.txtOuter->text());
    State.Zconstant = TextToSingle(w.txtZconstant->text());
    State.Gain = TextToSingle(w.txtGain->text());
    State.ReadoutNoise = TextToSingle(w.txtReadOutNoise->text());
    State.DarkCurrent = TextToSingle(w.txtDarkCurrent->text());
    MagExtract::SoftInputs in;
    in.StarD = State.StarD;
    in.inner = State.inner;
    in.outer = State.outer;
    in.Zconstant = State.Zconstant;
    in.Gain = State.Gain;
    in.ReadoutNoise = State.ReadoutNoise;
    in.DarkCurrent = State.DarkCurrent;
    in.Exposure = TextToSingle(w.txtExposure->text());
    return in;
}

}  // namespace

void mdiMagnitudeExtractionTool::MeasureTestStar() {
    if (!master()) return;
    MagExtract::SoftInputs in = readSoftInputs(*this);
    // A zero exposure prompts for one; a cancelled question gives the value of an empty text.
    if (in.Exposure == 0) {
        // Used for this star only: the next test star asks again.
        const Ui::InputResult answer = Ui::get().input(
            {QStringLiteral("What is the exposure time?"), QStringLiteral("Missing Data: Korvane MXT"),
             QStringLiteral("60")});
        in.Exposure = StringOps::TextToSingle(answer.ok ? answer.text : QString());
    }
    mdiDoc* d = master();  // the question let events run
    if (!d) return;
    // Earlier tool marks are cleared so that only this star's circles remain.
    d->Draw_ClearMyGlyphs(MagExtract::kTool);
    // Measured at the point where the button was released.
    const MagExtract::SoftMeasurement m = MagExtract::MeasureSoft(*d, d->XPixelUp, d->YPixelUp, in);
    if (m.outcome == MagExtract::SoftMeasurement::NoCentroid) {
        lblPrompt->setText(QStringLiteral("Failed to get a good centroid."));
        return;
    }
    if (m.outcome == MagExtract::SoftMeasurement::NoPhotometry) {
        lblPrompt->setText(QStringLiteral("Failed to get good photometry."));
        return;
    }
    // The aperture is drawn in green and the two sky radii in blue.
    d->Draw_Circle(m.X, m.Y, in.StarD, MagExtract::kGreen, MagExtract::kTool);
    d->Draw_Circle(m.X, m.Y, in.inner, MagExtract::kBlue, MagExtract::kTool);
    d->Draw_Circle(m.X, m.Y, in.outer, MagExtract::kBlue, MagExtract::kTool);
    lblPrompt->setText(MagExtract::TestStarPrompt(m));
}

// ---- Candidate list ------------------------------------------------------------------

void mdiMagnitudeExtractionTool::cmdExtract_Click() { LocateCandidates(); }

void mdiMagnitudeExtractionTool::LocateCandidates() {
    using StringOps::TextToSingle;
    State.StarD = TextToSingle(txtStarD->text());
    State.inner = TextToSingle(txtInner->text());
    State.outer = TextToSingle(txtOuter->text());
    State.ExposureTime = TextToSingle(txtExposure->text());
    State.Gain = TextToSingle(txtGain->text());
    State.ReadoutNoise = TextToSingle(txtReadOutNoise->text());
    State.DarkCurrent = TextToSingle(txtDarkCurrent->text());
    State.Zconstant = TextToSingle(txtZconstant->text());
    // Extraction uses these fixed, looser limits in place of the limit boxes, and the minimum
    // separation is the aperture diameter.
    State.MaximumStarMag = 25;
    State.MinimumStarADUs = 1;
    State.MaximumSigmaMag = 1;
    State.MinimumStarDistance = State.StarD;
    // The box holds a sigma, and the finder gets 2.35 times it (about the FWHM of a Gaussian): 2
    // gives 4.7.
    State.StarSigma = float(2.35 * double(TextToSingle(txtStarSigma->text())));
    // A box outside the int16_t range throws here, after State has already taken the values above.
    const int16_t left = boxInteger(txtXmin), right = boxInteger(txtXmax);
    const int16_t top = boxInteger(txtYmin), bottom = boxInteger(txtYmax);
    State.BoxXmin = left;
    State.BoxXmax = right;
    State.BoxYmin = top;
    State.BoxYmax = bottom;
    // The slider position is turned into the finder's threshold factor.
    State.FinderThreshold = MagExtract::ThresholdFactor(sldThreshold->value());

    if (!DocManagement::DocsExist) {
        Ui::get().msgBox(QStringLiteral("No images are open."), Ui::OKOnly, kMagnitudeWarning);
        return;
    }
    mdiDoc* d = master();
    if (!d) return;
    d->Draw_ClearMyGlyphs(MagExtract::kTool);
    // Output option 1 needs the master's astrometric coefficients, so it is refused before any
    // search starts.
    if (option("opbOutputData", 1)->isChecked() && !d->AstrometrySet) {
        Ui::get().msgBox(QStringLiteral("Astrometric coefficients not available."), Ui::OKOnly, kMagnitudeWarning);
        return;
    }
    // A copy of the handle lets each step check that the master was not closed while events ran.
    const DocHandle doc = State.MasterDoc;
    KOR::RunLock lock({this});
    locating_ = true;
    // The guard resets locating_ on every exit, including exceptions, so clicks are accepted again
    // afterwards.
    const struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{locating_};
    BusyCursor hourglass;
    lblPrompt->setText(QStringLiteral("Locating star candidates. This usually takes a long time."));
    KOR::DoEvents();
    int32_t n = 0;
    bool cancelled = false;
    {
        // The status session, with its Cancel button, lasts only for the search, so it closes
        // before the measuring starts.
        KOR::StatusSession status(QStringLiteral("Locating star candidates..."), float(d->Xmax + 1),
                                  KOR::StatusSession::Button::Cancel);
        n = StarDataExtractor::FindStarCandidates(doc.slot(), State.StarSigma, State.StarD, State.FinderThreshold,
                                                  left, right, top, bottom, State.Candidates, &status);
        cancelled = status.cancelled();
    }
    lblPrompt->setText(QStringLiteral("Candidates located: ") + QString::number(n));
    KOR::DoEvents();
    // A cancel or a closed image stops before the close pairs are dropped and before measuring,
    // leaving the list as the finder left it.
    if (cancelled || !doc.stillOpen()) return;
    // Pairs closer than MinimumStarDistance (the aperture diameter) are thinned before any
    // photometry is spent on them.
    StarDataExtractor::RemoveCloseCandidates(State.MinimumStarDistance, State.Candidates);
    // k is the number of candidates that pass the photometric limits set above.
    const int32_t k = StarDataExtractor::MeasureCandidates(
        doc.slot(), State.StarD, State.inner, State.outer, State.Gain, State.ReadoutNoise, State.DarkCurrent,
        State.ExposureTime, State.Zconstant, State.MinimumStarADUs, State.MaximumStarMag, State.MaximumSigmaMag,
        State.Candidates);
    KOR::DoEvents();
    lblPrompt->setText(QStringLiteral("Candidates after photometry: ") + QString::number(k));
    KOR::DoEvents();
    if (!doc.stillOpen()) return;
    MagExtract::MarkCandidates(State, doc.require());
    // Counts from 1 to 100 keep the "after photometry" prompt; 0 and more than 100 replace it with
    // advice about the threshold.
    if (k == 0)
        lblPrompt->setText(QStringLiteral("No candidates found! Lower the threshold and try again."));
    else if (k > 100)
        lblPrompt->setText(QStringLiteral(" %1 candidates found. If this is too many, raise the threshold and try again.")
                               .arg(k));
    KOR::DoEvents();
}

void mdiMagnitudeExtractionTool::AddCandidate() {
    if (!master()) return;
    const MagExtract::SoftInputs in = readSoftInputs(*this);
    // Checked just above, and reading the boxes runs no events, so the master is still set here.
    mdiDoc& d = *State.MasterDoc.get();
    d.Draw_ClearMyGlyphs(MagExtract::kTool);
    // Same measurement as a test star; on failure the list and the marks are left as they were.
    const MagExtract::SoftMeasurement m = MagExtract::MeasureSoft(d, d.XPixelUp, d.YPixelUp, in);
    if (m.outcome == MagExtract::SoftMeasurement::NoCentroid) {
        lblPrompt->setText(QStringLiteral("Failed to get a good centroid."));
        return;
    }
    if (m.outcome == MagExtract::SoftMeasurement::NoPhotometry) {
        lblPrompt->setText(QStringLiteral("Failed to get good photometry."));
        return;
    }
    // The candidate is appended and all marks are redrawn from the list.
    MagExtract::AppendCandidate(State, m);
    MagExtract::MarkCandidates(State, d);
    lblPrompt->setText(MagExtract::AddedPrompt(m));
}

void mdiMagnitudeExtractionTool::RemoveCandidate() {
    mdiDoc* d = master();
    if (!d) return;
    readRadii();
    float X = d->XPixelUp, Y = d->YPixelUp;
    // The centroid moves X and Y onto the nearest star, and candidates are removed only when it
    // succeeds.
    if (d->Photometry_Centroid(State.StarD, X, Y)) {
        const QString prompt = MagExtract::RemoveCandidatesNear(State, X, Y);
        if (!prompt.isEmpty()) lblPrompt->setText(prompt);
    }
    // Marks are redrawn whether or not anything was removed, replacing the glyphs the centroid
    // step left unchanged.
    MagExtract::MarkCandidates(State, *d);
}

// ---- The later pages' work -----------------------------------------------------------

// The limits, lists, image list, guide star, run and output are in mxtwindow.cpp.
