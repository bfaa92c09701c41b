/*
 * Measures a single star on the current image at the document's last mouse-up pixel, draws the
 * aperture and annulus circles, shows the photometry in labels and appends it to the data log.
 * PerformStarImageAnalysis reads the radii from RadiiGroup and the constants from their boxes,
 * centroids, fills last_ through SingleStar::Measure, then calls either showFailure or
 * showMeasurement followed by SendReportToDataLog. When the curves box is checked, the same star
 * is also passed to mdiStarProfile. HeaderWritten is shared state: activation, Initform and any
 * edited constant clear it, so the next report starts a new header block. Save and Recall move the
 * fields through ToolManagement::Parameters.SingleStarPhotometry.
 */
#include "photometry/mdisinglestarphotometry.h"

#include <QCloseEvent>
#include <QLineEdit>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "photometry/constantboxes.h"
#include "photometry/mdistarprofile.h"
#include "photometry/radiigroup.h"
#include "photometry/startoolload.h"
#include "settings/toolparameters.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/stringops.h"

namespace {

using ToolManagement::ttSingleStarPhotometry;
// PerformStarImageAnalysis passes these to DrawCircles, so the aperture circle is drawn white and
// the annulus circles yellow.
constexpr int32_t kApertureColor = PlotBox::RGB(255, 255, 255);
constexpr int32_t kAnnulusColor = PlotBox::RGB(255, 255, 0);
const QString kSingleStarWindow = QStringLiteral("mdiSingleStarPhotometry");

}  // namespace

mdiSingleStarPhotometry::mdiSingleStarPhotometry() {
    setupUi(this);
    // The measuring and saving code reads the radii back through this group rather than from the
    // boxes.
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);
    // An edited constant needs a new report header.
    constants_ = new ConstantBoxes(this,
                                   {{txtZconstant, &Zconstant},
                                    {txtGain, &Gain},
                                    {txtReadOutNoise, &ReadoutNoise},
                                    {txtDarkCurrent, &DarkCurrent},
                                    {txtIntegrationTime, &IntegrationTime}},
                                   [this] { HeaderWritten = false; });
    connect(chkCurves, &QCheckBox::toggled, this, &mdiSingleStarPhotometry::chkCurves_Click);
    connect(cmdSave, &QPushButton::clicked, this, &mdiSingleStarPhotometry::cmdSave_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiSingleStarPhotometry::cmdDefaults_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiSingleStarPhotometry::cmdRecall_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiSingleStarPhotometry::cmdCancel_Click);
}

void mdiSingleStarPhotometry::Form_Load() {
    // LoadStarTool and UnloadStarTool take the same window name and tool id, so the load and the
    // unload must stay in step.
    LoadStarTool(this, "mdiSingleStarPhotometry", "SingleStarPhotometry", ttSingleStarPhotometry);
    // An image brought to the front while the tool is open takes its mouse mode.
    ToolManagement::SetMouseMode(ttSingleStarPhotometry, [] { return int32_t(cgCrossPointer); });
}

void mdiSingleStarPhotometry::Form_Activate() {
    ToolManagement::ToolActivated(ttSingleStarPhotometry);
    // While this tool is active, the current image shows the cross pointer; without a current
    // document only the tool is marked active.
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->CurrentGlyph = cgCrossPointer;
    // Every activation makes the next report begin with a header block again.
    HeaderWritten = false;
}

void mdiSingleStarPhotometry::Form_Unload() {
    // The mouse-mode callback is cleared first, so images raised after the tool has gone no longer
    // take the cross pointer.
    ToolManagement::SetMouseMode(ttSingleStarPhotometry, nullptr);
    UnloadStarTool("mdiSingleStarPhotometry", ttSingleStarPhotometry);
    // The circles stay on the image.
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->CurrentGlyph = 0;
}

// Marks the tool as loaded, removes this tool's glyphs from the current image and sets the radius
// controls' ranges; clearing HeaderWritten makes the next report open a new header block.
void mdiSingleStarPhotometry::Initform() {
    ToolManagement::SingleStarPhotometryLoaded = true;
    HeaderWritten = false;
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->Draw_ClearMyGlyphs(ttSingleStarPhotometry);
    radii_->SetRanges();
}

void mdiSingleStarPhotometry::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiSingleStarPhotometry::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiSingleStarPhotometry::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiSingleStarPhotometry::Open() { ToolManagement::ShowTool(kSingleStarWindow, [] { showForm(); }); }

// Checking shows the analysis window, which the next successful measurement fills; unchecking
// unloads it.
void mdiSingleStarPhotometry::chkCurves_Click() {
    if (chkCurves->isChecked())
        mdiStarProfile::showForm();
    else
        mdiStarProfile::unload();
}

void mdiSingleStarPhotometry::cmdRecall_Click() {
    // The stored parameters are loaded first; TakeParameters then copies them into this window's
    // fields, and the radii controls and constant boxes are refreshed to match.
    ToolManagement::GetSettingToolParameters(ttSingleStarPhotometry);
    TakeParameters(*this, ToolManagement::Parameters.SingleStarPhotometry);
    radii_->Show(StarD, inner, outer);
    constants_->Show({txtZconstant, txtGain, txtReadOutNoise, txtDarkCurrent, txtIntegrationTime});
}

void mdiSingleStarPhotometry::cmdSave_Click() {
    // The fields are refreshed from the controls before PutParameters copies them into the shared
    // block, which is then written to settings; without this step stale values would be stored.
    StarD = radii_->StarD();
    inner = radii_->Inner();
    outer = radii_->Outer();
    constants_->Read({txtZconstant, txtGain, txtReadOutNoise, txtDarkCurrent, txtIntegrationTime});
    PutParameters(*this, ToolManagement::Parameters.SingleStarPhotometry);
    ToolManagement::SaveSettingToolParameters(ttSingleStarPhotometry);
}

void mdiSingleStarPhotometry::cmdDefaults_Click() {
    StarD = 6;
    inner = 9;
    outer = 15;
    Zconstant = 25;
    Gain = 1;
    DarkCurrent = 1;
    IntegrationTime = 60;
    ReadoutNoise = 10;
    radii_->Show(StarD, inner, outer);
    constants_->Show({txtZconstant, txtGain, txtReadOutNoise, txtDarkCurrent, txtIntegrationTime});
    // Initform runs after the defaults are shown, clearing this tool's glyphs and the header flag.
    Initform();
}

void mdiSingleStarPhotometry::cmdCancel_Click() { unload(); }

// The box is handed to ConstantBoxes, which handles all edits to the instrument constants.
void mdiSingleStarPhotometry::txtInstrument_LostFocus(QLineEdit* box) { constants_->LostFocus(box); }

void mdiSingleStarPhotometry::PerformStarImageAnalysis() {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    // Without a current document, nothing is measured, drawn or logged, and the labels keep their
    // last texts.
    if (!d) return;
    StarD = radii_->StarD();
    inner = radii_->Inner();
    outer = radii_->Outer();
    // The search starts at the last release pixel; Photometry_Centroid moves x_ and y_ in place
    // and returns whether a centroid was found.
    x_ = d->XPixelUp;
    y_ = d->YPixelUp;
    bool centroid = d->Photometry_Centroid(StarD, x_, y_);
    const SingleStar::Radii r{StarD, inner, outer};
    // The circles are drawn at the resulting position whether or not the centroid succeeded.
    SingleStar::DrawCircles(*d, x_, y_, r, kApertureColor, kAnnulusColor, ttSingleStarPhotometry);
    // The constants are parsed from the boxes on every measurement, so unsaved edits take effect
    // at once.
    Zconstant = StringOps::TextToSingle(txtZconstant->text());
    // A positive exposure stored with the image overrides the box: an exposure of 120 makes
    // IntegrationTime 120 and the box shows it, so the header and conditions texts use it too.
    // Zero or less leaves the typed value in use.
    if (d->Exposure > 0) {
        IntegrationTime = d->Exposure;
        txtIntegrationTime->setText(StringOps::SingleToText(IntegrationTime));
    } else {
        IntegrationTime = StringOps::TextToSingle(txtIntegrationTime->text());
    }
    Gain = StringOps::TextToSingle(txtGain->text());
    ReadoutNoise = StringOps::TextToSingle(txtReadOutNoise->text());
    DarkCurrent = StringOps::TextToSingle(txtDarkCurrent->text());
    const bool analysis = chkCurves->isChecked();
    // Without a centroid, last_.ok is cleared and the analysis plots are emptied, so no earlier
    // result is shown as this star's.
    if (!centroid) {
        if (analysis) mdiStarProfile::ClearPlotWindows();
        last_.ok = false;
    } else {
        // The star is centroided again from the refined position before it is measured; this
        // second result decides which label branch runs below.
        centroid = d->Photometry_Centroid(StarD, x_, y_);
        last_ = SingleStar::Measure(*d, x_, y_, r, {Zconstant, Gain, DarkCurrent, IntegrationTime, ReadoutNoise});
        if (analysis) {
            // The analysis window is fed only when last_.noiseModel is set; otherwise its plots
            // are cleared.
            if (last_.noiseModel)
                mdiStarProfile::StarImageAnalysis(DocManagement::CurrentDoc, x_, y_, StarD, inner, outer, Gain,
                                                  ReadoutNoise, DarkCurrent, IntegrationTime, Zconstant);
            else
                mdiStarProfile::ClearPlotWindows();
        }
    }
    using NumberFormat::Format;
    // An uncentroided position is shown with a leading ~ and one decimal, such as ~123.4, against
    // 123.456 for a centroid; neither failure branch logs a report.
    if (!centroid) {
        lblStarX->setText(QStringLiteral("~") + Format(x_, QStringLiteral("###0.0")));
        lblStarY->setText(QStringLiteral("~") + Format(y_, QStringLiteral("###0.0")));
        showFailure(QStringLiteral("n/a"), QStringLiteral("No centroid."), QStringLiteral("n/a"));
        return;
    }
    lblStarX->setText(Format(x_, QStringLiteral("###0.000")));
    lblStarY->setText(Format(y_, QStringLiteral("###0.000")));
    // A centroid without photometry puts ? in the detail labels instead of n/a, so the two
    // failures can be told apart.
    if (!last_.ok) {
        showFailure(QStringLiteral("n/a"), QStringLiteral("No photometry."), QStringLiteral("?"));
        return;
    }
    showMeasurement();
    SendReportToDataLog();
}

// Sets every result label in one pass: value goes to the four headline labels, detail follows each
// caption, and conditions replaces the Z and integration line.
void mdiSingleStarPhotometry::showFailure(const QString& value, const QString& conditions, const QString& detail) {
    for (QLabel* l : {lblSkyADUs, lblStarADUs, lblMaxPixelValue, lblMagnitude}) l->setText(value);
    lblMagConditions->setText(conditions);
    lblApertureADUs->setText(QStringLiteral("Aperture [ADU] = ") + detail);
    lblAperturePixels->setText(QStringLiteral("Aperture pixels = ") + detail);
    lblAnnulusADUs->setText(QStringLiteral("Annulus [ADU] = ") + detail);
    lblAnnulusPixels->setText(QStringLiteral("Annulus pixels = ") + detail);
    lblStarSignal->setText(QStringLiteral("Star Signal [e] = ") + detail);
    lblNoise->setText(QStringLiteral("Noise [e rms] = ") + detail);
    lblSNR->setText(QStringLiteral("S/N ratio = ") + detail);
    lblSigmaMagnitude->setText(QStringLiteral("Sigma [mags] = ") + detail);
}

void mdiSingleStarPhotometry::showMeasurement() {
    using NumberFormat::Format;
    using NumberFormat::General;
    using StringOps::SingleToText;
    // The magnitude label and the sigma label share one sigma text, so both show the same ±
    // figure, such as 12.345 ±0.021.
    const QString pm = QString(QChar(SingleStar::PlusMinus));
    const QString sigma = Format(last_.MagSigma, QStringLiteral("#0.000"));
    lblSkyADUs->setText(SingleToText(last_.Sky));
    lblStarADUs->setText(SingleToText(last_.StarMinusSky));
    lblMaxPixelValue->setText(SingleToText(last_.StarMax));
    lblMagnitude->setText(Format(last_.Magnitude, QStringLiteral("#0.000")) + QStringLiteral(" ") + pm + sigma);
    // The conditions echo the box texts, including an exposure written back by
    // PerformStarImageAnalysis.
    lblMagConditions->setText(QStringLiteral("Z= ") + txtZconstant->text() + QStringLiteral(" / Integration= ") +
                              txtIntegrationTime->text() + QStringLiteral(" s."));
    lblApertureADUs->setText(QStringLiteral("Aperture [ADU] = ") + General(last_.StSum));
    lblAperturePixels->setText(QStringLiteral("Aperture pixels = ") + General(last_.StPix));
    lblAnnulusADUs->setText(QStringLiteral("Annulus [ADU] = ") + General(last_.SkSum));
    lblAnnulusPixels->setText(QStringLiteral("Annulus pixels = ") + General(last_.SkPix));
    lblStarSignal->setText(QStringLiteral("Star Signal [e] = ") + General(last_.StarElectrons));
    lblNoise->setText(QStringLiteral("Noise [e rms] = ") + General(last_.Noise));
    // Signal-to-noise is the star's electrons over the rms noise; for example, 10000 e over 100 e
    // rms gives 100.
    lblSNR->setText(QStringLiteral("S/N ratio = ") + General(float(last_.StarElectrons / last_.Noise)));
    lblSigmaMagnitude->setText(QStringLiteral("Sigma [mags] = ") + pm + sigma);
}

void mdiSingleStarPhotometry::SendReportToDataLog() {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    QString text;
    // The header carries the caption, the radii, this measurement's pixel counts and the constants
    // as typed; setting the flag afterwards keeps later lines under it until something clears it.
    if (!HeaderWritten)
        text = SingleStar::ReportHeader(*d, d->Caption(), {StarD, inner, outer}, last_.StPix, last_.SkPix,
                                        {txtZconstant->text(), txtGain->text(), txtReadOutNoise->text(),
                                         txtDarkCurrent->text(), txtIntegrationTime->text()});
    text += SingleStar::ReportLine(x_, y_, last_);
    DataLogger::DataLog(text);
    HeaderWritten = true;
}

void mdiSingleStarPhotometry::closeEvent(QCloseEvent* event) {
    // The close is accepted and routed through unload, so closing the frame behaves like Cancel.
    event->accept();
    unload();
}
