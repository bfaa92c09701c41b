/*
 * The auto-process tool window, which keeps the run's public variables in step with its controls.
 * The constructor gathers the numbered controls into arrays, fills the lists and wires every
 * handler. Form_Load then places the window and sets the starting state through Initform. The
 * handlers copy each change into Param, ProcMode, PostProc, MScaleType and the flags, and
 * EvaluateProcessParameters reads all of them again just before a run. Runs go through run_ under
 * a RunLock; run_ reports its state to showRunState, which turns the input controls off and back
 * on. Closing asks run_ first, and Form_Unload releases the staging data and the master's marks.
 */
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/rundispatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVariant>
#include <vector>

#include "autoprocess/parameterrows.h"
#include "autoprocess/processoptions.h"
#include "fileio/masterstore.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/picturebox.h"
#include "fileio/ccdimage.h"
#include "settings/startup.h"
#include "base/numberformat.h"
#include "base/runlock.h"
#include "base/stringops.h"
#include "ui/ui.h"

using namespace MultiProc;

namespace {

// The name under which the window registers with and leaves ToolManagement.
const QString kWindow = QStringLiteral("mdiMultiProc");
// Slider steps for nudge buttons 0 to 3, applied once on the press and again on every timer tick.
constexpr int kNudgeSteps[4] = {-10, -1, 1, 10};

// A limit text written with "." in the user's decimal separator.
QString localText(const char* text) {
    return NumberFormat::BoxText(QString::fromLatin1(text));
}

// The value of a typed box; a value outside min .. max puts the limit's text
// in the box and gives the limit's value.
float readLimited(QLineEdit* box, float min, float max, const QString& maxText, const QString& minText,
                  float (*read)(const QString&) = StringOps::TextToSingle) {
    const float v = read(box->text());
    // An empty result means v is within min .. max. Otherwise the box shows the limit's text and
    // the value returned is read back from that text, so the value always matches what the box
    // shows.
    const QString limited = LimitedText(v, min, max, maxText, minText);
    if (limited.isEmpty()) return v;
    box->setText(limited);
    return read(limited);
}

template <typename T, size_t N>
void collect(std::array<T*, N>& out, QWidget* parent, const QString& stem) {
    // Children are found as stem plus index, for example "txtParam_0"; a missing child leaves
    // nullptr in that slot.
    for (size_t i = 0; i < N; ++i) out[i] = parent->findChild<T*>(stem + QString::number(i));
}

// Checks a box or option without its handler, then runs the handler once, so
// the handler's effect holds whether or not the value changed.
template <typename F>
void setAndRun(QObject* control, F set, const std::function<void()>& handler) {
    {
        // Only the set itself is blocked. The handler runs regardless, because a set to the value
        // already held emits no signal.
        QSignalBlocker block(control);
        set();
    }
    handler();
}

}  // namespace

mdiMultiProc::mdiMultiProc() {
    // The children exist only after setupUi, so the collect calls must follow it.
    setupUi(this);
    collect(fraParam, this, QStringLiteral("fraParam_"));
    collect(txtParam, this, QStringLiteral("txtParam_"));
    collect(hsbParam, this, QStringLiteral("hsbParam_"));
    collect(optScaling, this, QStringLiteral("optScaling_"));
    collect(optBayerType, this, QStringLiteral("optBayerType_"));
    collect(optAlign, this, QStringLiteral("optAlign_"));
    collect(optStarSelect, this, QStringLiteral("optStarSelect_"));
    collect(optRotation, this, QStringLiteral("optRotation_"));
    collect(cmdStar, this, QStringLiteral("cmdStar_"));
    collect(cmdROI, this, QStringLiteral("cmdROI_"));
    collect(cmdRegion, this, QStringLiteral("cmdRegion_"));
    collect(cmdManStar, this, QStringLiteral("cmdManStar_"));
    collect(cmdHp, this, QStringLiteral("cmdHp_"));
    collect(cmdLp, this, QStringLiteral("cmdLp_"));
    {
        // Filling an empty list moves its current index from -1 to 0; the blockers keep the
        // handlers from firing during construction.
        QSignalBlocker a(cboProcessType), b(cboFileType), c(cboHistShape);
        cboProcessType->addItems(ProcessTypeTexts());
        cboFileType->addItems(FileTypeTexts());
        cboHistShape->addItems(HistogramShapeTexts());
    }
    tmrHp.setInterval(150);
    tmrLp.setInterval(150);
    // The row table is copied for all six rows; configureRow copies it again for the rows it sets
    // up.
    for (size_t i = 0; i < 6; ++i) {
        ParamScale[i] = ParamRows[i].scale;
        ParamMin[i] = ParamRows[i].min;
        ParamMax[i] = ParamRows[i].max;
    }
    // The prescale and deviation rows wait for their boxes.
    greyBox(txtParam[prmScaleFactor], false);
    greyBox(txtParam[prmDeviation], false);

    connect(cboProcessType, &QComboBox::currentIndexChanged, this, &mdiMultiProc::cboProcessType_Click);
    connect(cboFileType, &QComboBox::currentIndexChanged, this, &mdiMultiProc::cboFileType_Click);
    connect(cboHistShape, &QComboBox::currentIndexChanged, this, &mdiMultiProc::cboHistShape_Click);
    // Check boxes and options run their handlers also when code sets them.
    connect(chkSquare, &QCheckBox::toggled, this, &mdiMultiProc::chkSquare_Click);
    connect(chkResample, &QCheckBox::toggled, this, &mdiMultiProc::chkResample_Click);
    connect(chkFlipV, &QCheckBox::toggled, this, &mdiMultiProc::chkFlipV_Click);
    connect(chkFlipH, &QCheckBox::toggled, this, &mdiMultiProc::chkFlipH_Click);
    connect(chkPreScale, &QCheckBox::toggled, this, &mdiMultiProc::chkPreScale_Click);
    connect(chkNoiseFilter, &QCheckBox::toggled, this, &mdiMultiProc::chkNoiseFilter_Click);
    connect(chkCalibrate, &QCheckBox::toggled, this, &mdiMultiProc::chkCalibrate_Click);
    connect(chkRotate, &QCheckBox::toggled, this, &mdiMultiProc::chkRotate_Click);
    for (int i = 0; i < 6; ++i) {
        // toggled fires for the option being switched off as well as the one switched on, so only
        // the checked one runs the handler.
        connect(optScaling[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optScaling_Click(i);
        });
        connect(hsbParam[size_t(i)], &QScrollBar::valueChanged, this, [this, i] { hsbParam_Change(i); });
        connect(txtParam[size_t(i)], &QLineEdit::editingFinished, this, [this, i] { txtParam_Validate(i); });
    }
    connect(hsbGamma, &QScrollBar::valueChanged, this, &mdiMultiProc::hsbGamma_Change);
    connect(txtGamma, &QLineEdit::editingFinished, this, &mdiMultiProc::txtGamma_Validate);
    connect(hsbGammaLog, &QScrollBar::valueChanged, this, &mdiMultiProc::hsbGammaLog_Change);
    connect(txtGammaLog, &QLineEdit::editingFinished, this, &mdiMultiProc::txtGammaLog_Validate);
    connect(hsbHp, &QScrollBar::valueChanged, this, &mdiMultiProc::hsbHp_Change);
    connect(txtHp, &QLineEdit::editingFinished, this, &mdiMultiProc::txtHp_Validate);
    connect(hsbLp, &QScrollBar::valueChanged, this, &mdiMultiProc::hsbLp_Change);
    connect(txtLp, &QLineEdit::editingFinished, this, &mdiMultiProc::txtLp_Validate);
    connect(&tmrHp, &QTimer::timeout, this, &mdiMultiProc::tmrHp_Timer);
    connect(&tmrLp, &QTimer::timeout, this, &mdiMultiProc::tmrLp_Timer);
    // The nudge buttons act on any mouse button's press and release.
    for (QPushButton* b : cmdHp) b->installEventFilter(this);
    for (QPushButton* b : cmdLp) b->installEventFilter(this);
    connect(hsbRadius, &QScrollBar::valueChanged, this, &mdiMultiProc::hsbRadius_Change);
    connect(txtRadius, &QLineEdit::returnPressed, this, &mdiMultiProc::txtRadius_Enter);
    // Watched for FocusOut, which validates the radius text the way Enter does.
    txtRadius->installEventFilter(this);

    connectFileSelection();
    connectStarAndRunControls();
    // Every run state change updates the controls, and a close that run_ allows later unloads the
    // window.
    run_.onStateChanged = [this](RunControl::State s) { showRunState(s); };
    run_.onCloseNow = [] { unload(); };
}

// ---- Opening, activation, closing ----

void mdiMultiProc::Form_Load() {
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("TS"));
    KOR::WatchWindowState(this, [this] { Form_Activate(); }, {});
    ToolManagement::ToolLoaded(kWindow, this);
    ToolManagement::ActiveTool = ToolManagement::ttMultiProc;
    MasterDoc = 0;
    Radius = 6;
    Initform();
    ProcMode = pmAverageStack;
    cboMaster->setEnabled(false);
    cmdDirectory->setVisible(false);
    fraFileType->setVisible(false);
    fraSigmaClip->setVisible(false);
    fraMedian->setVisible(false);
    fraAlign->setEnabled(false);
    tabMultiProc->setCurrentIndex(0);
    tabMultiProc->setEnabled(false);
}

// A window on its way out may still be activated while it hides; it no
// longer names itself the active tool then.
void mdiMultiProc::Form_Activate() {
    if (ifLoaded() == this) ToolManagement::ToolActivated(ToolManagement::ttMultiProc);
}

void mdiMultiProc::Form_Unload() {
    // The timers stop first so that no nudge tick fires during teardown.
    tmrHp.stop();
    tmrLp.stop();
    EraseRunArrays();
    PreparedMaster() = CCDImageRecord{};
    SetMasterBeforeEnhancement(VBArray<float>());
    FileIO::ClearCCDImage();
    ToolManagement::ToolUnloaded(kWindow);
    try {
        // The clear runs inside a try because any exception from the master document is swallowed
        // here.
        if (mdiDoc* d = MasterHandle.get()) {
            d->Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
            d->CurrentGlyph = 0;
        }
    } catch (...) {
        // The window goes whatever became of the master's marks.
    }
}

void mdiMultiProc::closeEvent(QCloseEvent* event) {
    // If run_ refuses the close, the event is ignored and the window stays open.
    if (run_.RequestClose(MultiStop)) {
        event->accept();
        unload();
    } else {
        event->ignore();
    }
}

void mdiMultiProc::UnloadTool() {
    // The same path as closeEvent, but with no event to accept or ignore.
    if (run_.RequestClose(MultiStop)) unload();
}

// ---- Starting state ----

void mdiMultiProc::Initform() {
    MultiStop = false;
    cmdGo = true;
    txtLp->setText(NumberFormat::Format(0.001, QStringLiteral("0.0##")));
    txtHp->setText(NumberFormat::Format(0.999, QStringLiteral("0.0##")));
    txtGamma->setText(NumberFormat::Format(1.0, QStringLiteral("0.0##")));
    txtGammaLog->setText(NumberFormat::Format(0.35, QStringLiteral("0.0##")));
    tmrHp.stop();
    tmrLp.stop();
    tmrHp.setInterval(150);
    tmrLp.setInterval(150);
    // This must come before the setAndRun below, or curveChanged would return early and leave the
    // box unwritten.
    SyncingGamma = SyncingGammaLog = false;
    setAndRun(hsbGammaLog, [this] { hsbGammaLog->setValue(CurvePosition(GammaLogRow, 0.35f)); },
              [this] { hsbGammaLog_Change(); });
    optScaling[enNone]->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(fraHp), static_cast<QWidget*>(fraLp), static_cast<QWidget*>(fraGamma),
                       static_cast<QWidget*>(fraGammaLog), static_cast<QWidget*>(fraSkew)})
        w->setVisible(false);
    // Rows 2, 3 and 4 start hidden.
    for (int i : {2, 3, 4}) fraParam[size_t(i)]->setVisible(false);
    for (QRadioButton* o : optAlign) o->setEnabled(false);
    // The star picks are hidden while "No Alignment" holds and wait for a master.
    for (QPushButton* b : cmdStar) {
        b->setVisible(false);
        b->setEnabled(false);
    }
    chkCalibrate->setEnabled(true);
    MasterLoaded = FilesSelected = false;
    // Row 2 is skipped here and set up below as a disabled, hidden "Gamma" row showing "1".
    for (int i : {0, 1, 3, 4, 5}) configureRow(i);
    fraParam[2]->setEnabled(false);
    fraParam[2]->setTitle(QStringLiteral("Gamma"));
    hsbParam[2]->setEnabled(false);
    {
        QSignalBlocker block(txtParam[2]);
        txtParam[2]->setText(QStringLiteral("1"));
    }
    fraParam[2]->setVisible(false);
    cboFileType->setCurrentIndex(0);
    FileType = 0;
    MScaleType = 0;
    MHistType = 0;
    SaveDrive = SaveDir = QDir::currentPath();
    PromptOverWrite = true;
    ProcMode = pmAverageStack;
    cboProcessType->setCurrentIndex(0);
    cmdDirectory->setVisible(false);
    fraFileType->setVisible(false);
    chkResample->setEnabled(false);
    chkSquare->setEnabled(false);
    Resample2X = Calibrate = PreScale = NoiseFilter = SquarePixels = false;
    Rot90CW = Rot90CCW = Rot180 = Flip = Flop = false;
    PostProc = 0;
    MasterDoc = 0;
    fraBrightness->setVisible(false);
    fraBayer->setVisible(false);
    // A default of 1 to 4 checks option 0 to 3, the reverse of SetBayerType; for example, 3 checks
    // optBayerType[2]. Any other value leaves the options as they are.
    if (KOR::DefaultBayerType >= 1 && KOR::DefaultBayerType <= 4)
        optBayerType[size_t(KOR::DefaultBayerType - 1)]->setChecked(true);
    RectangleIndex = -1;
    RectangleDoc = DocHandle();
    enableRegionButtons(false);
}

// Caption, text, tooltip, divisor, limits, slider range and position of row
// i; the row's value is its slider position / divisor.
void mdiMultiProc::configureRow(int i) {
    const ParamRowSpec& r = ParamRows[size_t(i)];
    ParamScale[size_t(i)] = r.scale;
    ParamMin[size_t(i)] = r.min;
    ParamMax[size_t(i)] = r.max;
    fraParam[size_t(i)]->setTitle(QString::fromLatin1(r.caption));
    QLineEdit* box = txtParam[size_t(i)];
    QScrollBar* bar = hsbParam[size_t(i)];
    // Blocked so that the range and value changes do not run hsbParam_Change, which would replace
    // the row's own text with the slider's.
    QSignalBlocker b1(box), b2(bar);
    box->setText(i == prmEnhance ? NumberFormat::Format(0.333, QStringLiteral("0.0##")) : localText(r.text));
    box->setToolTip(QString::fromLatin1(r.tooltip));
    bar->setRange(r.sliderMin, r.sliderMax);
    bar->setSingleStep(1);
    bar->setPageStep(r.pageStep);
    bar->setValue(r.position);
    // The value is the position divided by the divisor; for example, position 50 with a divisor of
    // 100 gives 0.5.
    Param[size_t(i)] = float(r.position) / r.scale;
}

// ---- Lists and boxes ----

void mdiMultiProc::cboProcessType_Click(int Index) {
    ProcMode = Index;
    const ProcessFrames f = FramesOfProcessType(Index);
    fraMedian->setVisible(f.median);
    fraSigmaClip->setVisible(f.sigmaClip);
    fraFileType->setVisible(f.fileType);
    cmdDirectory->setVisible(f.fileType);
}

void mdiMultiProc::cboFileType_Click(int Index) { FileType = int16_t(Index); }

// The shape list's first entry, index 0, becomes histogram type 3.
void mdiMultiProc::cboHistShape_Click(int Index) { MHistType = Index + 3; }

void mdiMultiProc::chkSquare_Click() { SquarePixels = chkSquare->isChecked(); }
void mdiMultiProc::chkResample_Click() { Resample2X = chkResample->isChecked(); }
void mdiMultiProc::chkFlipV_Click() { Flip = chkFlipV->isChecked(); }
void mdiMultiProc::chkFlipH_Click() { Flop = chkFlipH->isChecked(); }

// A row's box on a window-coloured ground when the row is in use, on the
// grey-text colour when it is not.
void mdiMultiProc::greyBox(QLineEdit* box, bool on) {
    QPalette p = box->palette();
    const QPalette app = QApplication::palette();
    // Only the Base colour changes; an unused row's box takes the disabled text colour as its
    // ground.
    p.setColor(QPalette::Base, on ? app.color(QPalette::Base) : app.color(QPalette::Disabled, QPalette::Text));
    box->setPalette(p);
}

void mdiMultiProc::chkPreScale_Click() {
    const bool on = chkPreScale->isChecked();
    fraParam[prmScaleFactor]->setEnabled(on);
    greyBox(txtParam[prmScaleFactor], on);
    PreScale = on;
}

void mdiMultiProc::chkNoiseFilter_Click() {
    const bool on = chkNoiseFilter->isChecked();
    fraParam[prmDeviation]->setEnabled(on);
    greyBox(txtParam[prmDeviation], on);
    NoiseFilter = on;
}

void mdiMultiProc::chkCalibrate_Click() {
    if (!chkCalibrate->isChecked()) {
        Calibrate = false;
        return;
    }
    if (Calibration::CalibrationReady) {
        Calibrate = true;
        return;
    }
    Ui::get().msgBox(QStringLiteral("Calibration not initialized"), Ui::OKOnly, QStringLiteral("Kor32"));
    // Unchecking here re-enters this handler through toggled, which then takes the first branch.
    chkCalibrate->setChecked(false);
    Calibrate = false;
}

void mdiMultiProc::chkRotate_Click() {
    const bool on = chkRotate->isChecked();
    fraRotation->setVisible(on);
    // Only 180 degrees is set here; EvaluateProcessParameters later takes the rotation from the
    // option that is checked.
    Rot90CW = false;
    Rot90CCW = false;
    Rot180 = on;
}

// ---- Enhancement options ----

void mdiMultiProc::optScaling_Click(int Index) {
    const EnhancementSpec& e = Enhancement(Index);
    PostProc = e.postProc;
    // A negative scaleType keeps the previous MScaleType.
    if (e.scaleType >= 0) MScaleType = e.scaleType;
    fraGamma->setVisible(e.gamma);
    fraGammaLog->setVisible(e.gammaLog);
    fraHp->setVisible(e.points);
    fraLp->setVisible(e.points);
    fraParam[3]->setVisible(false);
    fraParam[4]->setVisible(false);
    fraSkew->setVisible(false);
    fraBrightness->setVisible(e.brightness);
    // Each scaling with a parameter starts from its reset value, also when
    // the slider already stands there.
    if (Index == enGamma)
        setAndRun(hsbGamma, [this] { hsbGamma->setValue(CurveSliderOne); }, [this] { hsbGamma_Change(); });
    if (Index == enGammaLog)
        setAndRun(hsbGammaLog, [this] { hsbGammaLog->setValue(CurvePosition(GammaLogRow, 0.35f)); },
                  [this] { hsbGammaLog_Change(); });
    QGroupBox* row2 = fraParam[prmEnhance];
    switch (e.row2) {
    case Row2::LogMix:
        row2->setEnabled(true);
        hsbParam[prmEnhance]->setEnabled(true);
        hsbParam[prmEnhance]->setVisible(true);
        txtParam[prmEnhance]->setVisible(true);
        cboHistShape->setVisible(false);
        configureRow(prmEnhance);
        row2->setVisible(true);
        break;
    case Row2::Shape:
        row2->setEnabled(true);
        row2->setTitle(QStringLiteral("Histogram Shape"));
        hsbParam[prmEnhance]->setVisible(false);
        txtParam[prmEnhance]->setVisible(false);
        cboHistShape->setVisible(true);
        setAndRun(cboHistShape, [this] { cboHistShape->setCurrentIndex(0); }, [this] { cboHistShape_Click(0); });
        // Set without a blocker while the skew frame stays hidden.
        hsbSkew->setValue(CurveSliderOne);
        row2->setVisible(true);
        break;
    case Row2::Hidden:
        row2->setVisible(false);
        // Only "None" clears and disables row 2; the other hidden cases leave its contents in
        // place.
        if (Index == enNone) {
            row2->setEnabled(false);
            row2->setTitle(QString());
            QSignalBlocker block(txtParam[prmEnhance]);
            txtParam[prmEnhance]->clear();
            hsbParam[prmEnhance]->setEnabled(false);
            cboHistShape->setVisible(false);
        }
        break;
    }
}

// ---- Evaluation before a run ----

void mdiMultiProc::EvaluateProcessParameters() {
    // Every flag is read again from its box, whatever the handlers last stored.
    scaler = Param[prmScaleFactor];
    Deviation = Param[prmDeviation];
    Calibrate = chkCalibrate->isChecked();
    Resample2X = chkResample->isChecked();
    PreScale = chkPreScale->isChecked();
    NoiseFilter = chkNoiseFilter->isChecked();
    Normalize = chkNormalize->isChecked();
    const auto readPoints = [this] {
        // The points come from the boxes' text, not from Param, so typed text that was never
        // validated still counts.
        Param[prmHighPoint] = StringOps::TextToSingle(txtHp->text());
        Param[prmLowPoint] = StringOps::TextToSingle(txtLp->text());
    };
    int scaling = -1;
    // The four curve options give PostProc 1, "None" gives 0, and any other checked option gives 2
    // with the histogram shape.
    for (int i : {enLinear, enGamma, enGammaLog, enLogarithmic})
        if (optScaling[size_t(i)]->isChecked()) {
            scaling = i;
            break;
        }
    if (scaling >= 0) {
        MScaleType = Enhancement(scaling).scaleType;
        PostProc = 1;
        readPoints();
    } else if (optScaling[enNone]->isChecked()) {
        PostProc = 0;
        MScaleType = 0;
    } else {
        PostProc = 2;
        readPoints();
        MHistType = cboHistShape->currentIndex() + 3;
    }
    const bool rotate = chkRotate->isChecked();
    // The rotations count only while the rotate box is checked, and each follows its own option.
    Rot90CW = rotate && optRotation[0]->isChecked();
    Rot90CCW = rotate && optRotation[1]->isChecked();
    Rot180 = rotate && optRotation[2]->isChecked();
    Flip = chkFlipV->isChecked();
    Flop = chkFlipH->isChecked();
}

int32_t mdiMultiProc::SetBayerType() const {
    // Options 0 to 2 give types 1 to 3; the fourth option, or none checked, gives 4.
    for (int i = 0; i < 3; ++i)
        if (optBayerType[size_t(i)]->isChecked()) return i + 1;
    return 4;
}

MultiProc::StageControls mdiMultiProc::stageControls() const {
    MultiProc::StageControls c;
    c.PreScaleBox = chkPreScale->isChecked();
    c.SquareBox = chkSquare->isChecked();
    // Option 1 gives 1 and option 2 gives 2; option 0, or none checked, gives 0.
    c.Align = optAlign[1]->isChecked() ? 1 : optAlign[2]->isChecked() ? 2 : 0;
    c.AutomaticStars = optStarSelect[0]->isChecked();
    c.GammaSlider = slrGamma->value();
    return c;
}

// ---- Generic parameter rows ----

void mdiMultiProc::hsbParam_Change(int Index) {
    const float v = float(hsbParam[size_t(Index)]->value()) / ParamScale[size_t(Index)];
    QSignalBlocker block(txtParam[size_t(Index)]);
    txtParam[size_t(Index)]->setText(PlainText(v));
    Param[size_t(Index)] = v;
}

void mdiMultiProc::txtParam_Validate(int Index) {
    const size_t i = size_t(Index);
    // If the new position differs, hsbParam_Change rewrites both text and value at the slider's
    // step. If it does not, the limited typed value stays.
    Param[i] = readLimited(txtParam[i], ParamMin[i], ParamMax[i], PlainText(ParamMax[i]), PlainText(ParamMin[i]));
    // A new position rewrites text and value from the slider's step.
    hsbParam[i]->setValue(SliderPosition(ParamScale[i] * Param[i]));
}

// ---- Gamma and GammaLog ----

void mdiMultiProc::curveChanged(const GammaCurve& c, QScrollBar* bar, QLineEdit* box, bool syncing) {
    // Set while a typed value positions the slider, so that the box keeps exactly what was typed.
    if (syncing) return;
    const QString t = CurveText(c, bar->value());
    box->setText(t);
    // Read back from the text so that Param equals what the box shows.
    Param[prmEnhance] = StringOps::TextToSingle(t);
}

// The box positions its own slider without the slider rewriting its text.
void mdiMultiProc::curveTyped(const GammaCurve& c, QScrollBar* bar, QLineEdit* box, bool& syncing) {
    const float v = readLimited(box, c.min, c.max, localText(c.maxText), localText(c.minText));
    syncing = true;
    bar->setValue(CurvePosition(c, v));
    syncing = false;
    Param[prmEnhance] = v;
}

void mdiMultiProc::hsbGamma_Change() { curveChanged(GammaRow, hsbGamma, txtGamma, SyncingGamma); }
void mdiMultiProc::txtGamma_Validate() { curveTyped(GammaRow, hsbGamma, txtGamma, SyncingGamma); }
void mdiMultiProc::hsbGammaLog_Change() { curveChanged(GammaLogRow, hsbGammaLog, txtGammaLog, SyncingGammaLog); }
void mdiMultiProc::txtGammaLog_Validate() { curveTyped(GammaLogRow, hsbGammaLog, txtGammaLog, SyncingGammaLog); }

// ---- High Point and Low Point ----

void mdiMultiProc::pointChanged(QScrollBar* bar, QLineEdit* box, int index) {
    // A position of 999 gives 0.999.
    const float v = float(bar->value()) / 1000.0f;
    QSignalBlocker block(box);
    box->setText(PlainText(v));
    Param[size_t(index)] = v;
}

void mdiMultiProc::pointTyped(QScrollBar* bar, QLineEdit* box, int index) {
    const float v = readLimited(box, 0, 1, QStringLiteral("1"), QStringLiteral("0"));
    Param[size_t(index)] = v;
    bar->setValue(SliderPosition(v * 1000.0f));
}

void mdiMultiProc::hsbHp_Change() { pointChanged(hsbHp, txtHp, prmHighPoint); }
void mdiMultiProc::txtHp_Validate() { pointTyped(hsbHp, txtHp, prmHighPoint); }
void mdiMultiProc::hsbLp_Change() { pointChanged(hsbLp, txtLp, prmLowPoint); }
void mdiMultiProc::txtLp_Validate() { pointTyped(hsbLp, txtLp, prmLowPoint); }

void mdiMultiProc::cmdHp_MouseDown(int Index) {
    // The press moves the slider once at once, and the 150 ms timer repeats the step until the
    // release.
    HpStep = kNudgeSteps[Index];
    hsbHp->setValue(Nudged(hsbHp->value(), HpStep, hsbHp->minimum(), hsbHp->maximum()));
    tmrHp.start();
}

void mdiMultiProc::cmdHp_MouseUp() { tmrHp.stop(); }

void mdiMultiProc::cmdLp_MouseDown(int Index) {
    LpStep = kNudgeSteps[Index];
    hsbLp->setValue(Nudged(hsbLp->value(), LpStep, hsbLp->minimum(), hsbLp->maximum()));
    tmrLp.start();
}

void mdiMultiProc::cmdLp_MouseUp() { tmrLp.stop(); }

void mdiMultiProc::tmrHp_Timer() {
    hsbHp->setValue(Nudged(hsbHp->value(), HpStep, hsbHp->minimum(), hsbHp->maximum()));
}

void mdiMultiProc::tmrLp_Timer() {
    hsbLp->setValue(Nudged(hsbLp->value(), LpStep, hsbLp->minimum(), hsbLp->maximum()));
}

bool mdiMultiProc::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == txtRadius && t == QEvent::FocusOut) txtRadius_LostFocus();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 4; ++i) {
            // Any mouse button counts, and the event still passes on to the button below.
            if (watched == cmdHp[size_t(i)]) t == QEvent::MouseButtonPress ? cmdHp_MouseDown(i) : cmdHp_MouseUp();
            if (watched == cmdLp[size_t(i)]) t == QEvent::MouseButtonPress ? cmdLp_MouseDown(i) : cmdLp_MouseUp();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Track Radius ----

// The master's circle radius follows the track radius.
void mdiMultiProc::radiusToMaster() {
    mdiDoc* d = MasterHandle.get();
    if (!d) return;
    d->PixelRadius = Radius;
    // For example, zoom 2 and radius 6 give 12 pixels times TwipsPerPixel.
    d->TwipRadius = d->Zoom * Radius * float(KOR::TwipsPerPixel);
}

void mdiMultiProc::hsbRadius_Change() {
    {
        QSignalBlocker block(txtRadius);
        txtRadius->setText(QString::number(hsbRadius->value()));
    }
    Radius = float(hsbRadius->value());
    try {
        radiusToMaster();
        mdiDoc* d = MasterHandle.get();
        // The redraw happens only when the master has a glyph: it repaints the image and then
        // draws the circle at the last XPixelUp and YPixelUp.
        if (!d || !d->GlyphExists) return;
        d->DisplayImage(false, false, false, 0, 0);
        if (PictureBox* pic = d->Picture()) {
            float x = 0, y = 0;
            d->XYPixelsToXYTwips(d->XPixelUp, d->YPixelUp, x, y);
            pic->Circle(x, y, d->TwipRadius);
        }
    } catch (...) {
        // The radius stays set; the master's circle is only a guide.
    }
}

void mdiMultiProc::txtRadius_Enter() {
    // Enter reads the text with StringOps::TextToSingle, while LostFocus uses NumberFormat::Val.
    radiusTyped(readLimited(txtRadius, RadiusMin, RadiusMax, QStringLiteral("20"), QStringLiteral("2")));
}

// Leaving the box reads the text with "." as the only decimal point.
void mdiMultiProc::txtRadius_LostFocus() {
    radiusTyped(readLimited(txtRadius, RadiusMin, RadiusMax, QStringLiteral("20"), QStringLiteral("2"),
                            [](const QString& t) { return float(NumberFormat::Val(t)); }));
}

void mdiMultiProc::radiusTyped(float value) {
    Radius = value;
    // A changed slider position runs hsbRadius_Change, which sets Radius to the whole slider
    // value. A typed fraction survives only when the position stays the same.
    hsbRadius->setValue(SliderPosition(Radius));
    radiusToMaster();
}

// ---- Runs ----

void mdiMultiProc::RunPipeline(const std::function<void()>& pipeline) {
    // Menus and toolbar are off while the pipeline yields: another open would
    // refill the staging record under it.
    KOR::RunLock lock;
    // The lock is held until run_.Run returns.
    run_.Run(pipeline);
}

void mdiMultiProc::BeginManualWait(std::function<void()> endRun) { run_.BeginManualWait(std::move(endRun)); }

void mdiMultiProc::EndManualWait() { run_.EndManualWait(); }

// While a run goes or a manual run waits, the controls that change its inputs
// are off; the enhancement controls stay live. Idle again, they come back as
// they were.
void mdiMultiProc::showRunState(RunControl::State s) {
    const std::vector<QWidget*> inputs = {cmdSelectFiles, cboMaster, cboProcessType, cmdROI[0], cmdROI[1],
                                          cmdStar[0],     cmdStar[1], cmdStar[2],     chkNormalize,
                                          cmdRegion[0],   cmdRegion[1]};
    static const char* const kHeld = "runHeldEnabled";
    const bool idle = s == RunControl::State::Idle;
    // One continuation at a time: it yields inside its alignment. The frame's
    // buttons keep their own states for when it has returned.
    fraManTrack->setEnabled(s != RunControl::State::Running);
    for (QWidget* w : inputs) {
        const QVariant held = w->property(kHeld);
        // Each control's enabled state is saved once per busy period, so repeated busy states
        // cannot overwrite it with false. A control that was off before the run stays off once the
        // run is idle again.
        if (!idle && !held.isValid()) {
            w->setProperty(kHeld, w->isEnabled());
            w->setEnabled(false);
        } else if (idle && held.isValid()) {
            w->setEnabled(held.toBool());
            w->setProperty(kHeld, QVariant());
        }
    }
}
