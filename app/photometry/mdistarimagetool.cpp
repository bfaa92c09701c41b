/*
 * Characterises the star at the current image's last mouse-up pixel: centroid, sigma and FWHM,
 * aperture brightness and sky, radial profile and shape, then appends a line to the data log.
 * PerformStarImageAnalysis drives each step through an mdiDoc photometry call; after a centroid, a
 * failed step blanks only its own outputs and the later steps still run. The brightness step
 * stores sky_, starMax_ and brightness_, which PlotStarProfile and the shape labels reuse, so it
 * must run before them. The log line is built from the label texts, so it records what is shown.
 */
#include "photometry/mdistarimagetool.h"

#include <QCloseEvent>

#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "photometry/radiigroup.h"
#include "photometry/singlestar.h"
#include "photometry/starimage.h"
#include "photometry/startoolload.h"
#include "settings/toolparameters.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/plotbox.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace {

using ToolManagement::ttStarImageTool;
const QString kStarImageWindow = QStringLiteral("mdiStarImageTool");
const QString kNA = QStringLiteral("n/a");
}  // namespace

mdiStarImageTool::mdiStarImageTool() {
    setupUi(this);
    radii_ = new RadiiGroup(this, txtStarD, updStarD, txtInner, updInner, txtOuter, updOuter);
    connect(cmdSave, &QPushButton::clicked, this, &mdiStarImageTool::cmdSave_Click);
    connect(cmdDefaults, &QPushButton::clicked, this, &mdiStarImageTool::cmdDefaults_Click);
    connect(cmdRecall, &QPushButton::clicked, this, &mdiStarImageTool::cmdRecall_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &mdiStarImageTool::cmdCancel_Click);
}

void mdiStarImageTool::Form_Load() {
    // The same window name and tool id go to UnloadStarTool in Form_Unload.
    LoadStarTool(this, "mdiStarImageTool", "StarImageTool", ttStarImageTool);
    // An image brought to the front while the tool is open takes its mouse mode.
    ToolManagement::SetMouseMode(ttStarImageTool, [] { return int32_t(cgCrossPointer); });
}

void mdiStarImageTool::Form_Activate() {
    ToolManagement::ToolActivated(ttStarImageTool);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        d->CurrentGlyph = cgCrossPointer;
        // Activation removes this tool's earlier circles from the current image.
        d->Draw_ClearMyGlyphs(ttStarImageTool);
    }
}

void mdiStarImageTool::Form_Unload() {
    ToolManagement::SetMouseMode(ttStarImageTool, nullptr);
    UnloadStarTool("mdiStarImageTool", ttStarImageTool);
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) {
        // Unloading both removes the circles and resets the cursor.
        d->Draw_ClearMyGlyphs(ttStarImageTool);
        d->CurrentGlyph = 0;
    }
}

void mdiStarImageTool::Initform() {
    ToolManagement::StarImageToolLoaded = true;
    radii_->SetRanges();
    // The boxes are written after the ranges are set, with one decimal, so a StarD of 6 shows as
    // 6.0.
    txtStarD->setText(NumberFormat::Format(StarD, QStringLiteral("#0.0")));
    txtInner->setText(NumberFormat::Format(inner, QStringLiteral("#0.0")));
    txtOuter->setText(NumberFormat::Format(outer, QStringLiteral("#0.0")));
    if (mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc)) d->Draw_ClearMyGlyphs(ttStarImageTool);
}

void mdiStarImageTool::BringToFront() { KOR::OuterWindow(this)->raise(); }
float mdiStarImageTool::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiStarImageTool::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiStarImageTool::Open() { ToolManagement::ShowTool(kStarImageWindow, [] { showForm(); }); }

void mdiStarImageTool::cmdRecall_Click() {
    // The reference is taken before GetSettingToolParameters fills the shared block, but the
    // fields are read after it, so they receive the stored values.
    auto& p = ToolManagement::Parameters.StarImageTool;
    ToolManagement::GetSettingToolParameters(ttStarImageTool);
    StarD = p.StarD;
    inner = p.inner;
    outer = p.outer;
    radii_->Show(StarD, inner, outer);
}

void mdiStarImageTool::cmdSave_Click() {
    StarD = radii_->StarD();
    inner = radii_->Inner();
    outer = radii_->Outer();
    // Saving copies the radii read from the controls into the shared block before it is written to
    // settings.
    auto& p = ToolManagement::Parameters.StarImageTool;
    p.StarD = StarD;
    p.inner = inner;
    p.outer = outer;
    ToolManagement::SaveSettingToolParameters(ttStarImageTool);
}

void mdiStarImageTool::cmdDefaults_Click() {
    // Initform runs first and writes the old radii into the boxes; radii_->Show then puts the
    // defaults 6, 9 and 15 over them.
    Initform();
    StarD = 6;
    inner = 9;
    outer = 15;
    radii_->Show(StarD, inner, outer);
}

void mdiStarImageTool::cmdCancel_Click() { unload(); }

// The estimated position gets a ~ and one decimal, every measurement label reads n/a and the
// profile plot is cleared.
void mdiStarImageTool::showNoCentroid() {
    using NumberFormat::Format;
    lblStarX->setText(QStringLiteral("~") + Format(x_, QStringLiteral("###0.0")));
    lblStarY->setText(QStringLiteral("~") + Format(y_, QStringLiteral("###0.0")));
    for (QLabel* l : {lblSigma, lblFWHM, lblSkyADUs, lblStarADUs, lblMaxPixelValue, lblUnround, lblOnAxes,
                      lblDiagonal, lblPeakPV, lblSky})
        l->setText(kNA);
    picStarProfile->Cls();
}

void mdiStarImageTool::PerformStarImageAnalysis() {
    using NumberFormat::Format;
    using StringOps::SingleToText;
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    StarD = radii_->StarD();
    inner = radii_->Inner();
    outer = radii_->Outer();
    x_ = d->XPixelUp;
    y_ = d->YPixelUp;
    const bool centroid = d->Photometry_Centroid(StarD, x_, y_);
    // The aperture circle is yellow and the annulus blue; they are drawn even without a centroid,
    // to show where the measurement was tried.
    SingleStar::DrawCircles(*d, x_, y_, {StarD, inner, outer}, PlotBox::RGB(255, 255, 0), PlotBox::RGB(0, 0, 255),
                            ttStarImageTool);
    // With no centroid nothing is logged.
    if (!centroid) {
        showNoCentroid();
        return;
    }
    lblStarX->setText(Format(x_, QStringLiteral("###0.000")));
    lblStarY->setText(Format(y_, QStringLiteral("###0.000")));

    float sigma = 0;
    // Photometry_Sigma returns sigma through its last argument; SizeTexts turns it into the sigma
    // and FWHM texts.
    if (d->Photometry_Sigma(x_, y_, StarD, inner, outer, sigma)) {
        const auto [sigmaText, fwhmText] = StarImage::SizeTexts(sigma);
        lblSigma->setText(sigmaText);
        lblFWHM->setText(fwhmText);
    } else {
        lblSigma->setText(kNA);
        lblFWHM->setText(kNA);
    }

    float stSum = 0, skSum = 0, starMax = 0;
    int32_t stPix = 0, skPix = 0;
    if (d->Photometry_StarBrightness(x_, y_, StarD, inner, outer, stSum, stPix, skSum, skPix, starMax)) {
        brightness_ = true;
        starMax_ = starMax;
        // Sky is the mean annulus value, and star minus sky is the aperture sum less the sky over
        // the aperture pixels: skSum 1000 over 100 pixels gives sky 10, and stSum 5000 over 100
        // pixels gives 100 × (50 − 10) = 4000.
        sky_ = skSum / float(skPix);
        starMinusSky_ = float(stPix) * (stSum / float(stPix) - sky_);
        lblSkyADUs->setText(SingleToText(sky_));
        lblStarADUs->setText(SingleToText(starMinusSky_));
        lblMaxPixelValue->setText(SingleToText(starMax_));
    } else {
        // brightness_, sky_ and starMax_ keep their values from the last success, which the
        // profile and shape steps then use.
        for (QLabel* l : {lblSkyADUs, lblStarADUs, lblMaxPixelValue}) l->setText(kNA);
    }

    // The profile is sampled out to the inner radius into profileRad_ and profilePV_; a failure
    // clears the plot and shows a message box.
    if (d->Photometry_StarProfile(x_, y_, inner, profileRad_, profilePV_)) {
        PlotStarProfile();
    } else {
        picStarProfile->Cls();
        Ui::get().msgBox(QStringLiteral("Profile failed"), Ui::OKOnly);
    }

    float sigX = 0, sigY = 0, sigSS = 0, sigOS = 0;
    if (d->Photometry_Roundness(x_, y_, StarD, sigX, sigY, sigSS, sigOS)) {
        const StarImage::Shape s = StarImage::ShapeOf(sigX, sigY, sigSS, sigOS);
        lblUnround->setText(Format(s.Unround, QStringLiteral("#0.000")));
        lblOnAxes->setText(Format(s.OnAxes, QStringLiteral("#0.000")));
        lblDiagonal->setText(Format(s.Diagonal, QStringLiteral("#0.000")));
        // Peak and sky come from the stored brightness fields, not from the roundness call.
        lblPeakPV->setText(QStringLiteral("Max minus Sky:  ") + SingleToText(starMax_));
        lblSky->setText(QStringLiteral("Sky background: ") + SingleToText(sky_));
    } else {
        for (QLabel* l : {lblUnround, lblOnAxes, lblDiagonal, lblPeakPV, lblSky}) l->setText(kNA);
    }
    // Reached for every centroided star, with n/a for each step that failed.
    SendReportToDataLog();
}

void mdiStarImageTool::PlotStarProfile() {
    if (!brightness_) return;  // no sky and peak to scale by yet
    try {
        // r is the plot height, peak minus sky; a zero height is reported as KOR error 11 with
        // this window's help context, and nothing is drawn.
        const double r = double(starMax_) - sky_;
        // A plot without height cannot be scaled.
        if (r == 0) throw KorError::standard(11, "PlotStarProfile");
        PlotBox& p = *picStarProfile;
        p.Cls();
        p.DrawWidth = 1;
        // World coordinates run from x −0.5 to inner + 0.5 and from y sky + 1.1r at the top to sky
        // − 0.1r at the bottom; sky 100 and peak 1100 give r 1000 and y from 1200 down to 0.
        p.Scale(-0.5, sky_ + 1.1 * r, double(inner) + 0.5, sky_ - 0.1 * r);
        const int32_t blue = PlotBox::RGB(0, 0, 255);
        // Blue grid: a vertical line at each whole pixel radius from 0 to inner, and eleven
        // horizontal lines at tenths of r, at 100, 200 … 1100 for sky 100 and r 1000.
        for (int x = 0; x <= int(inner); ++x) p.Line(x, sky_ + r, x, sky_, blue);
        for (int c = 0; c <= 10; ++c) p.Line(0, sky_ + 0.1 * c * r, inner, sky_ + 0.1 * c * r, blue);
        const int32_t cyan = PlotBox::RGB(0, 255, 255);
        // A cyan box frames the range from sky to peak over radii 0 to inner.
        p.Line(0, sky_ + r, inner, sky_ + r, cyan);
        p.Line(inner, sky_ + r, inner, sky_, cyan);
        p.Line(inner, sky_, 0, sky_, cyan);
        p.Line(0, sky_, 0, sky_ + r, cyan);
        p.DrawWidth = 2;
        // The profile arrays are 1-based; each sample is a red dot at its radius and pixel value,
        // drawn two wide.
        for (int32_t k = 1; k <= profileRad_.ubound(); ++k) p.PSet(profileRad_(k), profilePV_(k), PlotBox::RGB(255, 0, 0));
    } catch (const KorError& e) {
        KOR::ReportError(e.number(), HelpContextID);
    }
}

void mdiStarImageTool::SendReportToDataLog() {
    mdiDoc* d = DocManagement::DocOrNull(DocManagement::CurrentDoc);
    if (!d) return;
    QString text;
    // HeaderWritten is static, so a reopened window adds no second header.
    if (!HeaderWritten) text = StarImage::ReportHeader(d->Caption(), StarD, inner, outer);
    // The line takes the label texts, so failed steps appear as n/a.
    text += StarImage::ReportLine(lblStarX->text(), lblStarY->text(), lblSigma->text(), lblFWHM->text(),
                                  lblStarADUs->text(), lblSkyADUs->text());
    DataLogger::DataLog(text);
    HeaderWritten = true;
}

void mdiStarImageTool::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}
