/*
 * Hosts the two plots of the Photometric Analysis window: the curve of growth and the radial
 * profile. The static StarImageAnalysis gets the single instance through get() and runs
 * StarAnalysis::Analyse on the chosen document. It then either hands the arrays to StarGraphs
 * through PlotCurveofGrowth and PlotStarProfile and fills the labels, or clears both plots.
 * Form_Unload puts ToolManagement::ActiveTool back after deregistering the window.
 */
#include "photometry/mdistarprofile.h"

#include <QCloseEvent>
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "photometry/staranalysis.h"
#include "photometry/starprofileview.h"
#include "photometry/stargraphs.h"
#include "base/numberformat.h"
#include "settings/placement.h"
#include "base/stringops.h"

mdiStarProfile::mdiStarProfile() {
    setupUi(this);
    // Yellow points and green grid lines stand out on black.
    for (PlotBox* p : {picRadialProfile, picCurveOfGrowth}) {
        p->BackColor = PlotBox::RGB(0, 0, 0);
        // Cls repaints with the new background, so the empty plots are black from the start.
        p->Cls();
    }
}

void mdiStarProfile::Form_Load() {
    // The window becomes a fixed child dialog, sized around its client area and placed from the
    // position kept under StarProf, then is registered and shown on its first tab.
    KOR::MakeChildWindow(this, KOR::ChildStyle::FixedDialog);
    KOR::FitOuterToClient(this);
    KOR::PlaceToolWindow(this, QStringLiteral("StarProf"));
    ToolManagement::ToolLoaded(QStringLiteral("mdiStarProfile"), this);
    SSTab1->setCurrentIndex(0);
    BringToFront();
}

// Not a tool of its own: closing it leaves the active tool as it was.
void mdiStarProfile::Form_Unload() {
    const int32_t active = ToolManagement::ActiveTool;
    ToolManagement::ToolUnloaded(QStringLiteral("mdiStarProfile"));
    // Whatever ToolUnloaded leaves in ActiveTool is overwritten with the saved value.
    ToolManagement::ActiveTool = active;
}

void mdiStarProfile::BringToFront() {
    QWidget* outer = KOR::OuterWindow(this);
    // show comes before raise, so a hidden window also comes up.
    outer->show();
    outer->raise();
}

float mdiStarProfile::OuterTopTwips() const { return KOR::OuterTopTwips(this); }
float mdiStarProfile::OuterLeftTwips() const { return KOR::OuterLeftTwips(this); }

void mdiStarProfile::closeEvent(QCloseEvent* event) {
    event->accept();
    unload();
}

bool mdiStarProfile::StarImageAnalysis(int16_t DocNum, float& StarX, float& StarY, float Apert, float inner,
                                       float outer, float Gain, float ReadoutNoise, float DarkCurrent,
                                       float IntegrationTime, float Zconstant) {
    using NumberFormat::Format;
    // StarX and StarY are passed on by reference, so the position Analyse refines reaches the
    // caller.
    mdiStarProfile& w = get();
    mdiDoc& d = DocManagement::Docs(DocNum);
    const StarAnalysis::Analysis a = StarAnalysis::Analyse(d, StarX, StarY, Apert, inner, outer, Gain, ReadoutNoise,
                                                           DarkCurrent, IntegrationTime, Zconstant);
    // A curve without a point has no reference magnitude to scale by.
    if (!a.ok || a.R.ubound() < 1) {
        // On failure the window is still raised with empty plots, and the labels keep their old
        // texts.
        ClearPlotWindows();
        w.BringToFront();
        return false;
    }
    w.PlotCurveofGrowth(a.R, a.M, a.S, Apert);
    const QString mags = QStringLiteral("##0.000");
    w.lblZero->setText(QStringLiteral("0.0"));
    // The magnitude axis labels span 0.4 brighter to 0.6 fainter than the star: 12.345 gives
    // 11.945 and 12.945.
    w.lblMinMag->setText(Format(double(a.Magnitude) - 0.4, mags));
    w.lblMag->setText(Format(a.Magnitude, mags));
    w.lblMaxMag->setText(Format(double(a.Magnitude) + 0.6, mags));
    w.lblCoGAperture->setText(QStringLiteral("Aperture: ") + Format(Apert, QStringLiteral("#0.0")) +
                              QStringLiteral(" pixels"));
    w.lblInner->setText(QStringLiteral("Inner: ") + Format(inner, QStringLiteral("#0.0")));
    w.lblMaxPV->setText(StringOps::SingleToText(a.StarMax));
    w.lblSkyPV->setText(StringOps::SingleToText(a.Sky));
    w.lblProfAperture->setText(QStringLiteral("Aperture = ") + Format(Apert, QStringLiteral("#0.0")));
    w.lblProfAnnulus->setText(Format(inner, QStringLiteral("#0.0")) + QStringLiteral(" > Annulus > ") +
                              Format(outer, QStringLiteral("##0.0")));
    w.PlotStarProfile(Apert, inner, outer, a.Sky, a.StarMax, a.ProfileRad, a.ProfilePV);
    w.BringToFront();
    return false;
}

void mdiStarProfile::ClearPlotWindows() {
    mdiStarProfile& w = get();
    w.picRadialProfile->Cls();
    w.picCurveOfGrowth->Cls();
}

void mdiStarProfile::PlotCurveofGrowth(const VBArray<float>& R, const VBArray<float>& m, const VBArray<float>& S,
                                       float A) {
    StarGraphs::CurveOfGrowth(*picCurveOfGrowth, R, m, S, A, 1);
}

void mdiStarProfile::PlotStarProfile(float Aper, float inner, float outer, float SkyPV, float MaxPV,
                                     const VBArray<float>& R, const VBArray<float>& P) {
    StarGraphs::Profile(*picRadialProfile, Aper, inner, outer, SkyPV, MaxPV, R, P);
}

namespace StarProfileView {

bool StarImageAnalysis(int16_t DocNum, float& StarX, float& StarY, float Apert, float inner, float outer, float Gain,
                       float ReadoutNoise, float DarkCurrent, float IntegrationTime, float Zconstant) {
    // A free-function entry point for code using StarProfileView instead of the window class; it
    // forwards every argument unchanged.
    return mdiStarProfile::StarImageAnalysis(DocNum, StarX, StarY, Apert, inner, outer, Gain, ReadoutNoise,
                                             DarkCurrent, IntegrationTime, Zconstant);
}

}  // namespace StarProfileView
