/*
 * Runs the single-image photometry window. Each click on the current image is centroided twice and
 * measured with SingleStar::Measure. The result is added to stars_ (entry 1 is the variable, later
 * entries are comparison stars), removes a hit comparison star, or clears the list when it hits
 * the variable. Entry 0 is kept for the ensemble sums that Get Magnitude forms before it computes
 * the differential magnitude and logs the report. The radii and instrument constants are member
 * floats that RadiiGroup and ConstantBoxes keep in step with their boxes, and Save and Recall copy
 * them to and from the tool's parameter record.
 */
#include "photometry/mdisingleimagephotometry.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "photometry/constantboxes.h"
#include "photometry/mdistarprofile.h"
#include "photometry/radiigroup.h"
#include "photometry/startoolload.h"
#include "settings/mdipref.h"
#include "settings/settingsstore.h"
#include "settings/toolparameters.h"
#include "settings/typedreaders.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttSingleImagePhotometry;
// The variable star is drawn with a white aperture and yellow rings and label, and comparison
// stars with a green aperture and label and blue rings.
constexpr int32_t kWhite = PlotBox::RGB(255, 255, 255);
constexpr int32_t kYellow = PlotBox::RGB(255, 255, 0);
constexpr int32_t kGreen = PlotBox::RGB(0, 255, 0);
constexpr int32_t kBlue = PlotBox::RGB(0, 0, 255);
const QString kSingleImageWindow = QStringLiteral("mdiSingleImagePhotometry");
const QString kSection = QStringLiteral("PhotometryConstants");

}  // namespace

// The radio buttons are found by their names opbColSep_0..2, and each click passes its index. The
// five instrument boxes are bound to the matching members, so leaving a box updates its variable
// at once.
mdiSingleImagePhotometry::mdiSingleImagePhotometry() {
    setupUi(this);
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);
    mdiPref::FillTimeZoneList(cboTZ);
    connect(cboTZ, &QComboBox::currentIndexChanged, this, &mdiSingleImagePhotometry::cboTZ_Click);
    for (int i = 0; i < 3; ++i)
        connect(colSepButton(i), &QRadioButton::clicked, this, [this, i] { opbColSep_Click(i); });
    constants_ = new ConstantBoxes(this, {{txtZconstant, &Zconstant},
                                          {txtGain, &Gain},
                                          {txtReadOutNoise, &ReadoutNoise},
                                          {txtDarkCurrent, &DarkCurrent},
                                          {txtIntegrationTime, &IntegrationTime}});
    connect(cmdGetMag, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdGetMag_Click);
    connect(cmdClear, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdClear_Click);
    connect(chkCurves, &QCheckBox::toggled, this, &mdiSingleImagePhotometry::chkCurves_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdSave_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdDefaults_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdRecall_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSingleImagePhotometry::cmdCancel_Click);
}

// Hands BuildListOfStars to LoadStarTool along with the window's names and tool type. InitOptions
// then restores the column separator, and (-1, -1) marks that there has been no click yet.
void mdiSingleImagePhotometry::Form_Load() {
    LoadStarTool(this, "mdiSingleImagePhotometry", "SingleImagePhotometry", ttSingleImagePhotometry,
                 &mdiSingleImagePhotometry::BuildListOfStars, true);
    // An image brought to the front while the tool is open takes its mouse mode.
    ToolManagement::SetMouseMode(ttSingleImagePhotometry, [] { return int32_t(cgCrossPointer); });
    InitOptions();
    TempStarX = TempStarY = -1;
}

void mdiSingleImagePhotometry::Form_Activate() {
    ToolManagement::ToolActivated(ttSingleImagePhotometry);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        // The current image switches to the cross pointer while this tool is active.
        d->CurrentGlyph = cgCrossPointer;
        // The redraw lets pending events run. A click on one of this window's
        // buttons activates the window while its release is already queued:
        // redrawn here, the release would reach the button before its press
        // and the click would be lost. So the redraw waits for that click.
        QTimer::singleShot(0, this, [] {
            if (mdiDoc* doc = DocManagement::DocOrNull(DocManagement::CurrentDoc))
                doc->DisplayImage(false, false, false, 0, 0);
        });
    }
}

// Saves the separator choice, removes the mouse-mode hook so images brought forward later keep
// their own pointer, and erases this tool's glyphs from the current image.
void mdiSingleImagePhotometry::Form_Unload() {
    SaveOptions();
    ToolManagement::SetMouseMode(ttSingleImagePhotometry, nullptr);
    UnloadStarTool("mdiSingleImagePhotometry", ttSingleImagePhotometry);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        d->Draw_ClearMyGlyphs(ttSingleImagePhotometry);
        d->CurrentGlyph = 0;
    }
}

void mdiSingleImagePhotometry::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiSingleImagePhotometry::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiSingleImagePhotometry::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiSingleImagePhotometry::Open() { ToolManagement::ShowTool(kSingleImageWindow, [] { showForm(); }); }

// Also makes this window the active tool, which Clear and Defaults rely on because they call it
// too.
void mdiSingleImagePhotometry::Initform() {
    ToolManagement::SingleImagePhotometryLoaded = true;
    ToolManagement::ActiveTool = ttSingleImagePhotometry;
    stars_.Clear();
    lblVariableYes->setText(QStringLiteral("No"));
    lblNumberOfCompStars->setText(QStringLiteral("0"));
    lblStarSignal->setText(QStringLiteral("Star Signal [e] = ?"));
    lblNoise->setText(QStringLiteral("Noise [e] = ?"));
    lblSNR->setText(QStringLiteral("Signal-to-Noise Ratio = ?"));
    fraStarInformation->setTitle(QStringLiteral("Star Information"));
    for (QLabel* l : {lblStarX, lblStarY, lblSkyADUs, lblStarADUs, lblMaxPixelValue, lblMagnitude})
        l->setText(QStringLiteral("?"));
    radii_->SetRanges();
    // The option buttons stay as they are: the report uses a space until one
    // of them is clicked again.
    ColSep = QStringLiteral(" ");
    cboTZ->setCurrentIndex(mdiPref::TimeZoneEntry(TimeZone));
    // currentIndexChanged fires only when the index actually changes, so this explicit call makes
    // TimeZone follow the combo even when it does not. If the index is -1, TimeZone is left as it
    // was.
    cboTZ_Click();
    txtOffSet->setText(NumberFormat::General(ClockError));
    txtHelio->setText(NumberFormat::General(HelioCorr));
}

QRadioButton* mdiSingleImagePhotometry::colSepButton(int index) const {
    return findChild<QRadioButton*>(QStringLiteral("opbColSep_%1").arg(index));
}

void mdiSingleImagePhotometry::InitOptions() {
    // Any failure while reading the setting leaves the buttons and ColSep as they were.
    try {
        ColSepOption = ToolManagement::GetSettingInteger(kSection, QStringLiteral("ColSepOption"), 0, 2, 0);
        colSepButton(ColSepOption)->setChecked(true);
        opbColSep_Click(ColSepOption);
    } catch (const std::exception&) {
    }
}

void mdiSingleImagePhotometry::SaveOptions() {
    // With no button checked, ColSepOption keeps its loaded value and that value is saved again.
    // Save errors are ignored.
    for (int i = 0; i < 3; ++i)
        if (colSepButton(i)->isChecked()) ColSepOption = int16_t(i);
    try {
        Settings::SaveSetting(kSection, QStringLiteral("ColSepOption"), QString::number(ColSepOption));
    } catch (const std::exception&) {
    }
}

void mdiSingleImagePhotometry::opbColSep_Click(int index) {
    // An index outside 0..2 leaves ColSep unchanged.
    if (index == 0) ColSep = QStringLiteral(" ");
    if (index == 1) ColSep = QStringLiteral(",");
    if (index == 2) ColSep = QStringLiteral("\t");
}

void mdiSingleImagePhotometry::cboTZ_Click() {
    // TimeZone comes from the entry's item data, not from its position in the list.
    if (cboTZ->currentIndex() >= 0) TimeZone = int16_t(cboTZ->currentData().toInt());
}

void mdiSingleImagePhotometry::cmdClear_Click() {
    Initform();
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc))
        d->Draw_ClearMyGlyphs(ttSingleImagePhotometry);
}

void mdiSingleImagePhotometry::chkCurves_Click() {
    if (chkCurves->isChecked())
        mdiStarProfile::showForm();
    else
        mdiStarProfile::unload();
}

void mdiSingleImagePhotometry::cmdRecall_Click() {
    // Loads the tool's stored record into Parameters, copies it into the members and then shows
    // it. The order of the Show list has no effect because each box looks up its own variable.
    ToolManagement::GetSettingToolParameters(ttSingleImagePhotometry);
    TakeParameters(*this, ToolManagement::Parameters.SingleImagePhotometry);
    radii_->Show(StarD, inner, outer);
    constants_->Show({txtZconstant, txtGain, txtDarkCurrent, txtIntegrationTime, txtReadOutNoise});
}

void mdiSingleImagePhotometry::cmdSave_Click() {
    using StringOps::TextToSingle;
    // The radii are read straight from their boxes and the constants through ConstantBoxes, so
    // edits that were never confirmed are saved as well.
    StarD = TextToSingle(txtStarD->text());
    inner = TextToSingle(txtInner->text());
    outer = TextToSingle(txtOuter->text());
    constants_->Read({txtZconstant, txtIntegrationTime, txtGain, txtReadOutNoise, txtDarkCurrent});
    PutParameters(*this, ToolManagement::Parameters.SingleImagePhotometry);
    ToolManagement::SaveSettingToolParameters(ttSingleImagePhotometry);
}

void mdiSingleImagePhotometry::cmdDefaults_Click() {
    // The marks stay on the image until the next click or Clear.
    Initform();
    // These values match the member initialisers. The star list has already been emptied by
    // Initform.
    StarD = 6;
    inner = 9;
    outer = 15;
    radii_->Show(StarD, inner, outer);
    ReadoutNoise = 10;
    Zconstant = 25;
    Gain = 1;
    DarkCurrent = 1;
    IntegrationTime = 60;
    constants_->Show({txtZconstant, txtGain, txtDarkCurrent, txtIntegrationTime, txtReadOutNoise});
}

void mdiSingleImagePhotometry::cmdCancel_Click() { unload(); }

void mdiSingleImagePhotometry::txtInstrument_LostFocus(QLineEdit* box) { constants_->LostFocus(box); }

void mdiSingleImagePhotometry::BuildListOfStars() {
    using StringOps::TextToSingle;
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    // Every box is read again here, so a value typed without leaving the box still takes part in
    // the measurement.
    StarD = TextToSingle(txtStarD->text());
    inner = TextToSingle(txtInner->text());
    outer = TextToSingle(txtOuter->text());
    Zconstant = TextToSingle(txtZconstant->text());
    // A positive exposure recorded with the image overrides the typed integration time and is
    // written back into its box.
    if (d->Exposure > 0) {
        IntegrationTime = d->Exposure;
        txtIntegrationTime->setText(StringOps::SingleToText(IntegrationTime));
    } else {
        IntegrationTime = TextToSingle(txtIntegrationTime->text());
    }
    Gain = TextToSingle(txtGain->text());
    ReadoutNoise = TextToSingle(txtReadOutNoise->text());
    DarkCurrent = TextToSingle(txtDarkCurrent->text());
    // The search starts at the image's last button-release position.
    TempStarX = d->XPixelUp;
    TempStarY = d->YPixelUp;

    if (!d->Photometry_Centroid(StarD, TempStarX, TempStarY)) {
        // On failure the labels show the position as the centroid search left it.
        lblStarX->setText(NumberFormat::Format(TempStarX, QStringLiteral("~###0.0")));
        lblStarY->setText(NumberFormat::Format(TempStarY, QStringLiteral("~###0.0")));
        showFailure(QStringLiteral("No centroid."));
        return;
    }
    // A second pass from the first centre; when it fails the first stands.
    d->Photometry_Centroid(StarD, TempStarX, TempStarY);
    const float x = TempStarX, y = TempStarY;
    const SingleStar::Result m =
        SingleStar::Measure(*d, x, y, {StarD, inner, outer}, {Zconstant, Gain, DarkCurrent, IntegrationTime, ReadoutNoise});
    // A zero brightness means nothing could be measured, and the list stays unchanged.
    if (!m.brightness) {
        showFailure(QStringLiteral("No photometry."));
        return;
    }
    // From the second comparison star on, an error above one magnitude is
    // refused; a noise model that cannot be evaluated always is.
    const bool rejected = !m.ok || (m.MagSigma > 1 && stars_.StarCount() > 1);
    // The profile window is fed even for a star that is rejected just below, because it runs
    // before that check.
    if (chkCurves->isChecked() && !(TempStarX == -1 && TempStarY == -1))
        mdiStarProfile::StarImageAnalysis(DocManagement::CurrentDoc, TempStarX, TempStarY, StarD, inner, outer, Gain,
                                          ReadoutNoise, DarkCurrent, IntegrationTime, Zconstant);
    if (rejected) {
        showFailure(QStringLiteral("No photometry."));
        return;
    }

    // A hit of 1 is the variable star and clears everything. A hit above 1 is the index of a
    // listed comparison star, which is removed. Any other result adds the new star.
    const int32_t hit = stars_.Hit(TempStarX, TempStarY, StarD);
    if (hit == 1) {
        Initform();
        d->Draw_ClearMyGlyphs(ttSingleImagePhotometry);
        return;
    }
    // The change is made on a copy, so a KorError from MagnitudeLine leaves stars_ and the marks
    // untouched.
    SingleImage::StarList next = stars_;
    if (hit > 1)
        next.Entry.erase(next.Entry.begin() + hit);
    else
        next.Entry.push_back(SingleImage::EntryOf(TempStarX, TempStarY, m));
    const int32_t n = next.StarCount();
    QString line;
    try {
        // n is the last entry: the new star, or after a removal the last star left. For example,
        // removing comparison 2 of 3 leaves n = 3.
        line = SingleImage::MagnitudeLine(next, n);
    } catch (const KorError&) {
        showFailure(QStringLiteral("No photometry."));
        return;
    }
    stars_ = std::move(next);
    // The first star added becomes the variable. After that the label shows the comparison count n
    // - 1, including after a removal.
    if (hit == 0 && n == 1)
        lblVariableYes->setText(QStringLiteral("Yes"));
    else
        lblNumberOfCompStars->setText(QString::number(n - 1));
    drawMarks(*d);
    showEntry(n, line);
}

void mdiSingleImagePhotometry::showFailure(const QString& message) {
    // The position labels keep whatever they showed before the failure.
    for (QLabel* l : {lblSkyADUs, lblStarADUs, lblMaxPixelValue}) l->setText(QStringLiteral("n/a"));
    lblMagnitude->setText(message);
}

// Clears this tool's glyphs and redraws the image before drawing each entry from 1 up. Each entry
// gets an aperture of StarD plus the inner and outer rings, and a label placed outer pixels to the
// right: V for entry 1, then C1 for entry 2, C2 for entry 3, and so on.
void mdiSingleImagePhotometry::drawMarks(mdiDoc& d) {
    d.Draw_ClearMyGlyphs(ttSingleImagePhotometry);
    d.DisplayImage(false, false, false, 0, 0);
    for (int32_t i = 1; i <= stars_.StarCount(); ++i) {
        const SingleImage::StarEntry& e = stars_.Entry[i];
        const bool variable = i == 1;
        d.Draw_Circle(e.StarX, e.StarY, StarD, variable ? kWhite : kGreen, ttSingleImagePhotometry);
        for (float r : {inner, outer})
            d.Draw_Circle(e.StarX, e.StarY, r, variable ? kYellow : kBlue, ttSingleImagePhotometry);
        d.Draw_Text(e.StarX + outer, e.StarY, variable ? QStringLiteral("V") : QStringLiteral("C%1").arg(i - 1), 10,
                    variable ? kYellow : kGreen, ttSingleImagePhotometry);
    }
}

void mdiSingleImagePhotometry::showEntry(int32_t n, const QString& magnitudeLine) {
    using NumberFormat::General;
    using StringOps::SingleToText;
    const SingleImage::StarEntry& e = stars_.Entry[n];
    // Entry 1 is titled as the variable, and entry n > 1 as comparison star n - 1.
    fraStarInformation->setTitle(n == 1 ? QStringLiteral("Variable Star") : QStringLiteral("Comp Star #%1").arg(n - 1));
    lblStarX->setText(General(e.StarX));
    lblStarY->setText(General(e.StarY));
    lblSkyADUs->setText(SingleToText(e.SkyADU));
    lblStarADUs->setText(SingleToText(e.StarADU));
    lblMaxPixelValue->setText(SingleToText(e.StarMax));
    fraMagnitude->setTitle(QStringLiteral("Raw Instrumental Magnitude"));
    lblMagnitude->setText(magnitudeLine);
}

void mdiSingleImagePhotometry::cmdGetMag_Click() {
    using NumberFormat::Format;
    // Needs the variable and at least one comparison star, so StarCount must be at least 2.
    if (stars_.StarCount() <= 1) {
        Ui::get().msgBox(QStringLiteral("Select a variable star and at least one comparison star."), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory."));
        return;
    }
    fraStarInformation->setTitle(QStringLiteral("Variable Star"));
    fraMagnitude->setTitle(QStringLiteral("Differential Magnitude"));
    const SingleImage::StarEntry& v = stars_.Entry[1];
    lblStarX->setText(NumberFormat::General(v.StarX));
    lblStarY->setText(NumberFormat::General(v.StarY));
    lblSkyADUs->setText(Format(v.SkyADU, QStringLiteral("#####0.00")));
    lblStarADUs->setText(Format(v.StarADU, QStringLiteral("######0.0")));
    lblMaxPixelValue->setText(Format(v.StarMax, QStringLiteral("#####0.0")));
    VariableStarCalculation();
    // An ensemble whose noise model cannot be evaluated is failed photometry:
    // the list keeps its ensemble entry and nothing is reported.
    const SingleImage::StarEntry before = stars_.Entry[0];
    // Only this block can fail, because Ensemble may throw. The report is sent only when both
    // steps succeed.
    try {
        CompStarCalculation();
        DifferentialMagnitudeCalculation();
    } catch (const KorError&) {
        stars_.Entry[0] = before;
        lblMagnitude->setText(QStringLiteral("No photometry."));
        return;
    }
    SendReportToDataLog();
}

void mdiSingleImagePhotometry::VariableStarCalculation() {
    using StringOps::SingleToText;
    const SingleImage::StarEntry& v = stars_.Entry[1];
    lblStarSignal->setText(QStringLiteral("Star Signal [e] = ") + SingleToText(v.StarElectrons));
    lblNoise->setText(QStringLiteral("Noise [e rms] = ") + SingleToText(v.Noise));
    // Shows the variable star's electrons, its noise and their ratio.
    lblSNR->setText(QStringLiteral("Signal-to-Noise Ratio = ") + SingleToText(v.StarElectrons / v.Noise));
}

void mdiSingleImagePhotometry::CompStarCalculation() {
    // Entry 0 is replaced by the ensemble of the listed comparison stars, using the current
    // constants.
    stars_.Entry[0] = SingleImage::Ensemble(stars_, IntegrationTime, Zconstant, Gain, DarkCurrent, ReadoutNoise);
}

void mdiSingleImagePhotometry::DifferentialMagnitudeCalculation() {
    // Entry 0 holds the sums CompStarCalculation has just formed.
    const SingleImage::StarEntry &v = stars_.Entry[1], &e = stars_.Entry[0];
    const float sigma = SingleImage::DifferenceSigma(v, e);
    // The magnitude is the variable's net magnitude minus the ensemble's. The error comes from
    // both entries.
    DifferentialMag = SingleImage::NetMagnitude(v) - SingleImage::NetMagnitude(e);
    DifferentialSigma = sigma;
    lblMagnitude->setText(SingleImage::DifferentialText(DifferentialMag, DifferentialSigma));
}

SingleImage::ReportInputs mdiSingleImagePhotometry::reportInputs() const {
    SingleImage::ReportInputs in;
    in.StarD = StarD;
    in.inner = inner;
    in.outer = outer;
    // The constants are passed as the box text rather than the floats, so the report shows them
    // exactly as typed.
    in.IntegrationTime = txtIntegrationTime->text();
    in.Zconstant = txtZconstant->text();
    in.Gain = txtGain->text();
    in.ReadoutNoise = txtReadOutNoise->text();
    in.DarkCurrent = txtDarkCurrent->text();
    in.ColSep = ColSep;
    in.TimeZone = TimeZone;
    in.ClockError = ClockError;
    in.HelioCorr = HelioCorr;
    return in;
}

void mdiSingleImagePhotometry::SendReportToDataLog() {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    // The report needs the variable and a comparison star.
    if (!d || stars_.StarCount() < 2) return;
    // The time zone, clock offset and heliocentric correction are read from their controls now, so
    // the report uses what those controls currently show.
    cboTZ_Click();
    ClockError = NumberFormat::UserVal(txtOffSet->text());
    HelioCorr = NumberFormat::UserVal(txtHelio->text());
    DataLogger::DataLog(SingleImage::Report(*d, stars_, reportInputs()));
}

void mdiSingleImagePhotometry::closeEvent(QCloseEvent* event) {
    // The close is accepted, and unload takes the window down just as Cancel does.
    event->accept();
    unload();
}
