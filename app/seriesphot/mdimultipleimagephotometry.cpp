/*
 * The window of the multi-image photometry tool, a front end over the SeriesPhot functions. It
 * gathers the boxes and option buttons into BoxTexts or ExecuteInputs and hands them, with a
 * RunView of callbacks into itself, to SeriesPhot::AddStar or SeriesPhot::Execute; the run then
 * steers the window back through those callbacks. Every value lives in the static State(), so
 * values survive the window being closed and reopened. While State().Running is set, closing,
 * unloading and Initform defer to the run, and cmdExecute_Click closes the window once Execute
 * returns. Option buttons are looked up by object name "name_index" through option().
 */
#include "seriesphot/mdimultipleimagephotometry.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "photometry/constantboxes.h"
#include "photometry/mdistarprofile.h"
#include "photometry/radiigroup.h"
#include "photometry/startoolload.h"
#include "settings/mdipref.h"
#include "settings/settingsstore.h"
#include "settings/toolparameters.h"
#include "settings/typedreaders.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttMultipleImagePhotometry;
const QString kWindow = QStringLiteral("mdiMultipleImagePhotometry");
// The settings section that InitOptions reads and SaveOptions writes the three option indexes
// under.
const QString kSection = QStringLiteral("PhotometryConstants");

// Up-down values count tenths of a pixel, so 73 shows as "7.3".
QString Tenths(int value) { return NumberFormat::Format(float(value) / 10, QStringLiteral("#0.0")); }

// Converts pixels to tenths of a pixel for an up-down. The value is clamped to the int32 range
// before rounding so a huge value cannot overflow; for example, 6.04 becomes 60.4, which rounds to
// 60.
int NearestTenths(float pixels) {
    return NumberFormat::RoundToInt32(std::clamp(double(pixels) * 10, -2147483648.0, 2147483647.0));
}

}  // namespace

// A function-local static, built on the first call and kept for the program's lifetime; every
// window instance shares this one run.
SeriesPhot::MultiImageRun& mdiMultipleImagePhotometry::State() {
    static SeriesPhot::MultiImageRun run;
    return run;
}

mdiMultipleImagePhotometry::mdiMultipleImagePhotometry() {
    setupUi(this);
    SeriesPhot::MultiImageRun& r = State();
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);
    // Pairs each constant box with the State() field it belongs to.
    constants_ = new ConstantBoxes(this, {{txtZconstant, &r.Zconstant},
                                          {txtGain, &r.Gain},
                                          {txtReadOutNoise, &r.ReadoutNoise},
                                          {txtDarkCurrent, &r.DarkCurrent},
                                          {txtIntegrationTime, &r.IntegrationTime}});
    mdiPref::FillTimeZoneList(cboTZ);
    connect(cboTZ, &QComboBox::currentIndexChanged, this, &mdiMultipleImagePhotometry::cboTZ_Click);
    // There are three column-separator buttons; each click passes its index to opbColSep_Click.
    for (int i = 0; i < 3; ++i)
        connect(option("opbColSep", i), &QRadioButton::clicked, this, [this, i] { opbColSep_Click(i); });
    // Its report was never defined: a stored choice of it reads as Differential.
    option("opbOutputData", SeriesPhot::ofAAVSOStandard)->setEnabled(false);
    // The event filter catches focus loss on the search-radius box, and the Return key does the
    // same through returnPressed.
    txtSrchRad->installEventFilter(this);
    connect(txtSrchRad, &QLineEdit::returnPressed, this, &mdiMultipleImagePhotometry::txtSrchRad_LostFocus);
    connect(updSrchRad, &QSpinBox::valueChanged, this, &mdiMultipleImagePhotometry::updSrchRad_Change);
    connect(cmdSelectFiles, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdSelectFiles_Click);
    connect(cmdExecute, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdExecute_Click);
    connect(cmdAccept, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdAccept_Click);
    connect(cmdSkip, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdSkip_Click);
    connect(cmdStop, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdStop_Click);
    connect(cmdClear, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdClear_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdCancel_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdDefaults_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdRecall_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiMultipleImagePhotometry::cmdSave_Click);
    connect(chkCurves, &QCheckBox::toggled, this, &mdiMultipleImagePhotometry::chkCurves_Click);
}

QRadioButton* mdiMultipleImagePhotometry::option(const char* name, int index) const {
    // Builds names such as "opbColSep_2"; findChild returns nullptr when no child has that name.
    return findChild<QRadioButton*>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(index));
}

// Returns the index of the first checked button of the group, or 0 when none of the count buttons
// is checked.
int mdiMultipleImagePhotometry::checkedIndex(const char* name, int count) const {
    for (int i = 0; i < count; ++i)
        if (option(name, i)->isChecked()) return i;
    return 0;
}

// ---- Load, activation, unload ---------------------------------------------------

void mdiMultipleImagePhotometry::Form_Load() {
    SetHeightTwips(5000);
    LoadStarTool(this, "mdiMultipleImagePhotometry", "MultipleImagePhotometry", ttMultipleImagePhotometry,
                 &mdiMultipleImagePhotometry::AddStar, true);
    // InitOptions comes after the star tool is loaded and restores the saved option indexes over
    // the defaults.
    InitOptions();
}

void mdiMultipleImagePhotometry::Form_Activate() { ToolManagement::ToolActivated(ttMultipleImagePhotometry); }

void mdiMultipleImagePhotometry::Form_Unload() {
    // The options are saved first, while the buttons still hold the user's choices. Then the file
    // list and star data are emptied, and the tool's marks and the mouse pointer are cleared.
    SaveOptions();
    SeriesPhot::MultiImageRun& r = State();
    r.FileList.clear();
    r.StarData.Erase();
    clearMyMarks(true);
    UnloadStarTool("mdiMultipleImagePhotometry", ttMultipleImagePhotometry);
}

void mdiMultipleImagePhotometry::UnloadTool() {
    // The run is only asked to end here; cmdExecute_Click unloads the window after Execute
    // returns.
    if (State().Running) {
        SeriesPhot::RequestClose(State());
        return;
    }
    unload();
}

void mdiMultipleImagePhotometry::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiMultipleImagePhotometry::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiMultipleImagePhotometry::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiMultipleImagePhotometry::closeEvent(QCloseEvent* event) {
    if (State().Running) {
        // The run ends first; cmdExecute_Click closes the window after it.
        event->ignore();
        SeriesPhot::RequestClose(State());
        return;
    }
    event->accept();
    unload();
}

void mdiMultipleImagePhotometry::SetHeightTwips(int twips) {
    heightTwips_ = twips;
    // The manual-identification frame shows only at 6600 twips or more.
    fraManual->setVisible(twips >= 6600);
    KOR::SetHeightTwips(this, twips);
}

void mdiMultipleImagePhotometry::AddStar(const DocHandle& clicked) {
    SeriesPhot::ClickInputs in;
    // Fills the BoxTexts part of ClickInputs by assigning through a base reference; the remaining
    // fields are then set by hand.
    static_cast<SeriesPhot::BoxTexts&>(in) = boxTexts();
    in.Analysis = chkCurves->isChecked();
    SeriesPhot::AddStar(State(), clicked, in, view());
}

// The current document's marks of this tool; its mouse pointer back to none.
void mdiMultipleImagePhotometry::clearMyMarks(bool resetPointer) {
    // With no document open there are no marks to clear.
    if (DocManagement::FirstOpenDoc() == 0) return;
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        d->Draw_ClearMyGlyphs(ttMultipleImagePhotometry);
        if (resetPointer) d->CurrentGlyph = 0;
    }
}

// ---- Initform and the options ---------------------------------------------------

void mdiMultipleImagePhotometry::Initform() {
    // A file opened during a manual wait must not empty the list under the run.
    if (State().Running) return;
    reset();
}

// The run calls this directly through RunView::Initform, which bypasses the Running check in
// Initform.
void mdiMultipleImagePhotometry::reset() {
    SeriesPhot::MultiImageRun& r = State();
    ToolManagement::MultipleImagePhotometryLoaded = true;
    ToolManagement::ActiveTool = ttMultipleImagePhotometry;
    SetHeightTwips(5000);
    r.ClearStars();
    cmdExecute->setEnabled(false);
    cmdStop->setEnabled(false);
    const int16_t h = r.TimeZoneHours;
    // Qt emits currentIndexChanged only when the index actually changes. The explicit cboTZ_Click
    // call therefore still writes the shown entry's hours back to State when the index stays the
    // same.
    cboTZ->setCurrentIndex(mdiPref::TimeZoneEntry(h));
    cboTZ_Click();
    txtOffSet->setText(NumberFormat::Str(r.ClockErrorSeconds));
    txtHelio->setText(NumberFormat::Str(r.HelioCorrSeconds));
    radii_->SetRanges();
}

void mdiMultipleImagePhotometry::InitOptions() {
    SeriesPhot::MultiImageRun& r = State();
    r.ColSep = QStringLiteral(" ");
    // Defaults are set first; each saved value below is read in its own try, so a failing read
    // leaves that group's default checked.
    optAutoTrack_0->setChecked(true);
    r.ManualIdentify = false;
    optTrackMode_2->setChecked(true);
    opbOutputReport_0->setChecked(true);
    opbOutputData_0->setChecked(true);
    opbColSep_0->setChecked(true);
    try {
        r.ColSepOption = ToolManagement::GetSettingInteger(kSection, QStringLiteral("ColSepOption"), 0, 2, 0);
        option("opbColSep", r.ColSepOption)->setChecked(true);
        // setChecked does not emit clicked, so the separator string is set by this explicit call.
        opbColSep_Click(r.ColSepOption);
    } catch (const std::exception&) {
    }
    try {
        option("opbOutputReport",
               ToolManagement::GetSettingInteger(kSection, QStringLiteral("OutputReportOption"), 0, 1, 0))
            ->setChecked(true);
    } catch (const std::exception&) {
    }
    try {
        const int16_t data = ToolManagement::GetSettingInteger(kSection, QStringLiteral("OutputDataOption"), 0, 4, 0);
        // A stored AAVSO Standard index is mapped to Differential as it is read.
        option("opbOutputData", data == SeriesPhot::ofAAVSOStandard ? int16_t(SeriesPhot::ofDifferential) : data)
            ->setChecked(true);
    } catch (const std::exception&) {
    }
}

void mdiMultipleImagePhotometry::SaveOptions() {
    SeriesPhot::MultiImageRun& r = State();
    // The groups have three separator buttons, two report buttons and five data buttons;
    // ColSepOption is refreshed from the buttons before it is saved.
    r.ColSepOption = int16_t(checkedIndex("opbColSep", 3));
    const std::pair<const char*, int> keys[] = {{"ColSepOption", r.ColSepOption},
                                                {"OutputReportOption", checkedIndex("opbOutputReport", 2)},
                                                {"OutputDataOption", checkedIndex("opbOutputData", 5)}};
    for (const auto& [key, value] : keys) {
        // Each key is written in its own try, so a failed write loses only that key.
        try {
            Settings::SaveSetting(kSection, QString::fromLatin1(key), QString::number(value));
        } catch (const std::exception&) {
        }
    }
}

// An index outside 0..2 leaves ColSep unchanged.
void mdiMultipleImagePhotometry::opbColSep_Click(int index) {
    SeriesPhot::MultiImageRun& r = State();
    if (index == 0) r.ColSep = QStringLiteral(" ");
    if (index == 1) r.ColSep = QStringLiteral(",");
    if (index == 2) r.ColSep = QStringLiteral("\t");
}

void mdiMultipleImagePhotometry::cboTZ_Click() {
    // An index of -1, which means the list is empty or has no selection, is ignored.
    if (cboTZ->currentIndex() >= 0) State().TimeZoneHours = int16_t(cboTZ->currentData().toInt());
}

// ---- Radius boxes -----------------------------------------------------------------

void mdiMultipleImagePhotometry::txtSrchRad_LostFocus() {
    // The text is converted to tenths, clamped to the int16 range before rounding, and then held
    // within the up-down's range. For example, "2.34" becomes 23.4, which rounds to 23 and shows
    // as "2.3".
    const double tenths = double(StringOps::TextToSingle(txtSrchRad->text())) * 10;
    int v = NumberFormat::RoundToInt16(std::clamp(tenths, -32768.0, 32767.0));
    v = std::max(std::min(v, updSrchRad->maximum()), updSrchRad->minimum());
    updSrchRad->setValue(v);
    // setValue emits no signal when the value is unchanged, so the text is rewritten here to show
    // the value that was kept.
    txtSrchRad->setText(Tenths(v));
}

void mdiMultipleImagePhotometry::updSrchRad_Change() { txtSrchRad->setText(Tenths(updSrchRad->value())); }

bool mdiMultipleImagePhotometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSrchRad && event->type() == QEvent::FocusOut) txtSrchRad_LostFocus();
    // The event is passed on to the base filter, so the focus change still takes its normal
    // course.
    return QWidget::eventFilter(watched, event);
}

// ---- Default, Recall, Save ------------------------------------------------------------

void mdiMultipleImagePhotometry::cmdDefaults_Click() {
    SeriesPhot::MultiImageRun& r = State();
    // Initform does nothing while a run is in progress, but the radii and constants below are
    // still reset.
    Initform();
    r.StarD = 6;
    r.inner = 9;
    r.outer = 15;
    r.Track = 20;
    // 60 tenths is the 6.0-pixel star diameter.
    updStarD->setValue(60);
    updInner->setValue(NearestTenths(r.inner));
    updOuter->setValue(NearestTenths(r.outer));
    updSrchRad->setValue(NearestTenths(r.Track));
    txtStarD->setText(NumberFormat::Format(r.StarD, QStringLiteral("#0.0")));
    txtInner->setText(NumberFormat::Format(r.inner, QStringLiteral("#0.0")));
    txtOuter->setText(NumberFormat::Format(r.outer, QStringLiteral("#0.0")));
    // This is written after setValue, whose updSrchRad_Change handler had already written the
    // "#0.0" form.
    txtSrchRad->setText(NumberFormat::Format(r.Track, QStringLiteral("##0.0")));
    r.Gain = 1;
    r.Zconstant = 25;
    r.DarkCurrent = 1;
    r.IntegrationTime = 60;
    r.ReadoutNoise = 10;
    constants_->Show({txtZconstant, txtGain, txtDarkCurrent, txtIntegrationTime, txtReadOutNoise});
}

void mdiMultipleImagePhotometry::cmdRecall_Click() {
    SeriesPhot::MultiImageRun& r = State();
    // Loads the stored tool parameters into ToolManagement::Parameters, which TakeParameters then
    // copies from into the run; Track is copied separately.
    ToolManagement::GetSettingToolParameters(ttMultipleImagePhotometry);
    const ToolManagement::MultipleImagePhotometryParameters& p = ToolManagement::Parameters.MultipleImagePhotometry;
    TakeParameters(r, p);
    r.Track = p.Track;
    txtStarD->setText(NumberFormat::Format(r.StarD, QStringLiteral("#0.0")));
    txtInner->setText(NumberFormat::Format(r.inner, QStringLiteral("#0.0")));
    txtOuter->setText(NumberFormat::Format(r.outer, QStringLiteral("#0.0")));
    txtSrchRad->setText(NumberFormat::Format(r.Track, QStringLiteral("##0.0")));
    // The up-downs keep to their ranges: a stored radius beyond them shows as
    // the nearest one they hold.
    updStarD->setValue(NearestTenths(r.StarD));
    updInner->setValue(NearestTenths(r.inner));
    updOuter->setValue(NearestTenths(r.outer));
    updSrchRad->setValue(NearestTenths(r.Track));
    // The texts are rewritten from the up-downs, so each box and its up-down end up showing the
    // same number.
    txtStarD->setText(Tenths(updStarD->value()));
    txtInner->setText(Tenths(updInner->value()));
    txtOuter->setText(Tenths(updOuter->value()));
    txtSrchRad->setText(Tenths(updSrchRad->value()));
    constants_->Show({txtZconstant, txtGain, txtDarkCurrent, txtIntegrationTime, txtReadOutNoise});
}

void mdiMultipleImagePhotometry::cmdSave_Click() {
    using StringOps::TextToSingle;
    SeriesPhot::MultiImageRun& r = State();
    // The radii come from the text boxes, not the up-downs.
    r.StarD = TextToSingle(txtStarD->text());
    r.inner = TextToSingle(txtInner->text());
    r.outer = TextToSingle(txtOuter->text());
    r.Track = TextToSingle(txtSrchRad->text());
    constants_->Read({txtZconstant, txtIntegrationTime, txtGain, txtReadOutNoise, txtDarkCurrent});
    ToolManagement::MultipleImagePhotometryParameters& p = ToolManagement::Parameters.MultipleImagePhotometry;
    PutParameters(r, p);
    p.Track = r.Track;
    // The time zone, clock error and heliocentric correction are stored as they stand in State;
    // this method does not re-read them from their boxes.
    p.TimeZone = r.TimeZone;
    p.ClockError = r.ClockError;
    p.HelioCorr = r.HelioCorr;
    ToolManagement::SaveSettingToolParameters(ttMultipleImagePhotometry);
}

// ---- Command buttons ----------------------------------------------------------------

void mdiMultipleImagePhotometry::cmdAccept_Click() { SeriesPhot::Accept(State()); }
void mdiMultipleImagePhotometry::cmdSkip_Click() { SeriesPhot::Skip(State()); }
void mdiMultipleImagePhotometry::cmdStop_Click() { SeriesPhot::Stop(State()); }

void mdiMultipleImagePhotometry::cmdClear_Click() {
    // Initform is a no-op during a run; the star count and labels are zeroed either way. The marks
    // are cleared, but the mouse pointer is kept.
    Initform();
    State().StarCount = 0;
    lblNumberOfCompStars->setText(NumberFormat::Str(0));
    lblVariableYes->setText(QStringLiteral("No"));
    clearMyMarks(false);
}

void mdiMultipleImagePhotometry::cmdCancel_Click() {
    if (State().Running) {
        // closeButton_ makes cmdExecute_Click call this method again after the run, so that the
        // plot window also closes.
        closeButton_ = true;
        SeriesPhot::RequestClose(State());
        return;
    }
    // When no run is in progress, the plot window is unloaded together with this window.
    SeriesPhot::seams().UnloadPhotoPlot();
    clearMyMarks(false);
    unload();
}

void mdiMultipleImagePhotometry::chkCurves_Click() {
    // Unchecking the box closes the star profile window.
    if (!chkCurves->isChecked()) {
        mdiStarProfile::unload();
        return;
    }
    SeriesPhot::MultiImageRun& r = State();
    if (r.StarCount < 1) return;
    // During a manual identification the image on show is the run's current one.
    const int32_t column = r.Wait ? r.ImageNumber : 1;
    // Uses the most recently added star; StarData takes the star index first and the image index
    // second.
    StarCandidate& s = r.StarData(r.StarCount, column);
    mdiStarProfile::StarImageAnalysis(DocManagement::CurrentDoc, s.X, s.Y, r.StarD, r.inner, r.outer, r.Gain,
                                      r.ReadoutNoise, r.DarkCurrent, r.IntegrationTime, r.Zconstant);
}

void mdiMultipleImagePhotometry::cmdSelectFiles_Click() {
    // The question is asked only when calibration is off; answering No leaves it off.
    if (!chkCalibrate->isChecked() &&
        Ui::get().msgBox(QStringLiteral("Automatically calibrate files?"), Ui::YesNo,
                         QStringLiteral("Auto-calibration?")) == Ui::Yes)
        chkCalibrate->setChecked(true);
    try {
        SeriesPhot::SelectFiles(State(), chkCalibrate->isChecked());
    } catch (...) {
        KOR::ShowProcedureError("cmdSelectFiles_Click");
    }
    cmdExecute->setEnabled(false);
    cmdStop->setEnabled(false);
}

void mdiMultipleImagePhotometry::cmdExecute_Click() {
    SeriesPhot::MultiImageRun& r = State();
    // Guards against a second Execute, for example a click during a manual wait while the first
    // Execute has not yet returned.
    if (r.Running) return;
    // Only a Close pressed during this run counts.
    closeButton_ = false;
    SeriesPhot::Execute(r, inputs(), view());
    // CloseRequested is checked and cleared only after Execute returns, which is the point at
    // which the run has ended.
    if (r.CloseRequested) {
        r.CloseRequested = false;
        // Only the Close button takes the plot window along; a close from
        // elsewhere (the run's last image closing unloads every tool) leaves
        // the plot of the run on show.
        if (closeButton_)
            cmdCancel_Click();
        else
            unload();
    }
}

// Raw box texts; parsing them is left to SeriesPhot.
SeriesPhot::BoxTexts mdiMultipleImagePhotometry::boxTexts() const {
    SeriesPhot::BoxTexts in;
    in.StarD = txtStarD->text();
    in.inner = txtInner->text();
    in.outer = txtOuter->text();
    in.Track = txtSrchRad->text();
    in.Zconstant = txtZconstant->text();
    in.IntegrationTime = txtIntegrationTime->text();
    in.Gain = txtGain->text();
    in.ReadoutNoise = txtReadOutNoise->text();
    in.DarkCurrent = txtDarkCurrent->text();
    return in;
}

SeriesPhot::ExecuteInputs mdiMultipleImagePhotometry::inputs() const {
    SeriesPhot::ExecuteInputs in;
    static_cast<SeriesPhot::BoxTexts&>(in) = boxTexts();
    // The time zone is read from the combo box's data, not from State.
    in.TimeZoneHours = int16_t(cboTZ->currentData().toInt());
    in.OffSet = txtOffSet->text();
    in.Helio = txtHelio->text();
    in.Options.ToFile = opbOutputReport_1->isChecked();
    in.Options.OutputData = int16_t(checkedIndex("opbOutputData", 5));
    in.Options.Manual = optAutoTrack_1->isChecked();
    in.Options.Track = int16_t(checkedIndex("optTrackMode", 3));
    in.Options.Calibrate = chkCalibrate->isChecked();
    return in;
}

SeriesPhot::RunView mdiMultipleImagePhotometry::view() {
    SeriesPhot::RunView v;
    // Every callback captures this window, so a RunView is only valid while the window exists.
    v.SetHeight = [this](int twips) { SetHeightTwips(twips); };
    v.EnableExecuteStop = [this](bool enabled) {
        cmdExecute->setEnabled(enabled);
        cmdStop->setEnabled(enabled);
    };
    v.SetIdentifyCaption = [this](const QString& caption) { lblIdentify->setText(caption); };
    v.SetVariableYes = [this](const QString& text) { lblVariableYes->setText(text); };
    v.SetNumberOfCompStars = [this](const QString& text) { lblNumberOfCompStars->setText(text); };
    v.SetRunning = [this](bool running) { setRunning(running); };
    // Uses reset rather than Initform, so the run's own reset is not blocked by the Running check.
    v.Initform = [this] { reset(); };
    return v;
}

// While a run is in progress only Accept Stars, Skip Image, Stop and Close
// (which ends the run first) act.
void mdiMultipleImagePhotometry::setRunning(bool running) {
    // Execute is only switched off here; the end of a run does not switch it back on.
    if (running) cmdExecute->setEnabled(false);
    QList<QWidget*> controls = {cmdSelectFiles, chkCalibrate, cmdClear, cmdDefaults, cmdRecall, cmdSave,
                                txtStarD, txtInner, txtOuter, txtSrchRad, updStarD, updInner, updOuter, updSrchRad,
                                txtZconstant, txtGain, txtReadOutNoise, txtDarkCurrent, txtIntegrationTime,
                                cboTZ, txtOffSet, txtHelio};
    // Every radio button except opbOutputData_4 is locked during the run.
    for (QRadioButton* b : findChildren<QRadioButton*>())
        if (b != opbOutputData_4) controls << b;
    for (QWidget* c : controls) c->setEnabled(!running);
}
