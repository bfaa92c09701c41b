#include "photometry/mdistarprofile.h"

#include <QCloseEvent>
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "photometry/staranalysis.h"
#include "shell/numberformat.h"
#include "shell/placement.h"
#include "shell/stringops.h"

namespace {

constexpr int32_t kCurveGrid = PlotBox::RGB(64, 108, 0);
constexpr int32_t kProfileGrid = PlotBox::RGB(32, 128, 0);
constexpr int32_t kMark = PlotBox::RGB(40, 144, 0);
constexpr int32_t kErrorBar = PlotBox::RGB(255, 0, 0);
constexpr int32_t kPoint = PlotBox::RGB(255, 255, 0);

}  // namespace

mdiStarProfile::mdiStarProfile() {
    setupUi(this);
    // Yellow points and green grid lines stand out on black.
    for (PlotBox* p : {picRadialProfile, picCurveOfGrowth}) {
        p->BackColor = PlotBox::RGB(0, 0, 0);
        p->Cls();
    }
}

void mdiStarProfile::Form_Load() {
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
    ToolManagement::ActiveTool = active;
}

void mdiStarProfile::BringToFront() {
    QWidget* outer = KOR::OuterWindow(this);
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
    mdiStarProfile& w = get();
    mdiDoc& d = DocManagement::Docs(DocNum);
    const StarAnalysis::Analysis a = StarAnalysis::Analyse(d, StarX, StarY, Apert, inner, outer, Gain, ReadoutNoise,
                                                           DarkCurrent, IntegrationTime, Zconstant);
    // A curve without a point has no reference magnitude to scale by.
    if (!a.ok || a.R.ubound() < 1) {
        ClearPlotWindows();
        w.BringToFront();
        return false;
    }
    w.PlotCurveofGrowth(a.R, a.M, a.S, Apert);
    const QString mags = QStringLiteral("##0.000");
    w.lblZero->setText(QStringLiteral("0.0"));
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
    const int32_t n = R.ubound();
    const double Mref = m(StarAnalysis::ReferencePoint(A, n));
    const double Rmax = R(n);
    const double lo = Mref - 0.4, hi = Mref + 0.6;
    PlotBox& p = *picCurveOfGrowth;
    p.Cls();
    p.Scale(0, Mref - 0.42, Rmax + 0.5, Mref + 0.62);
    p.DrawWidth = 1;
    p.Line(0.5, lo, 0.5, hi, kCurveGrid);
    for (int32_t i = 1; i <= n; ++i) p.Line(R(i), lo, R(i), hi, kCurveGrid);
    for (int c = 0; c <= 10; ++c) p.Line(0, lo + 0.1 * c, Rmax + 0.5, lo + 0.1 * c, kCurveGrid);
    p.DrawWidth = 2;
    p.Line(0, Mref, Rmax + 0.5, Mref, kMark);
    p.DrawWidth = 3;
    p.Line(A, lo, A, hi, kMark);
    p.Line(Rmax, lo, Rmax, hi, kMark);
    for (int32_t i = 1; i <= n; ++i) {
        p.DrawWidth = 1;
        p.Line(R(i), double(m(i)) - S(i), R(i), double(m(i)) + S(i), kErrorBar);
        p.DrawWidth = 3;
        p.PSet(R(i), m(i), kPoint);
    }
}

void mdiStarProfile::PlotStarProfile(float Aper, float inner, float outer, float SkyPV, float MaxPV,
                                     const VBArray<float>& R, const VBArray<float>& P) {
    const int32_t m = R.ubound();
    const double d = std::fabs(double(MaxPV) - SkyPV);
    double low = SkyPV;
    for (int32_t k = 1; k <= m; ++k) low = std::min(low, double(P(k)));
    const double top = MaxPV + 0.05 * d, bottom = low - 0.1 * d, right = double(outer) + 0.5;
    PlotBox& p = *picRadialProfile;
    p.Cls();
    p.Scale(-0.1, top, right, bottom);
    p.DrawWidth = 1;
    for (double level : {double(SkyPV), double(MaxPV), (double(SkyPV) + MaxPV) / 2})
        p.Line(-0.1, level, right, level, kProfileGrid);
    for (int x = 0; x <= outer; ++x) p.Line(x, bottom, x, top, kProfileGrid);
    p.DrawWidth = 3;
    p.Line(Aper, bottom, Aper, top, kMark);
    p.Line(inner, bottom, inner, top, kProfileGrid);
    p.Line(outer, bottom, outer, top, kProfileGrid);
    for (int32_t k = 1; k <= m; ++k) p.PSet(R(k), P(k), kPoint);
}
