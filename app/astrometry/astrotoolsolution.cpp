// AstroTool's plate solution, magnitude fit, refinement, history record,
// residual text and coordinate display; the arithmetic is platesolution's.
#include <cmath>

#include "astrometry/astrotool.h"
#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "safearray/vbarray.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

// Solves the plate from the references and stores the solution in the active document. It then
// converts the given target pixel and the image centre to RA and Dec, and refines the overlay's
// angle and focal length.
void AstroTool::ReduceAstrometry(float& TargX, float& TargY, double& TargRA, double& TargDEC, float& RArms,
                                 float& DECrms) {
    mdiDoc& d = Active.require();
    // Solved before anything is written: a refusal leaves the document's
    // solution, focal and Angle as they were.
    const PlateSolution s =
        SolvePlate(RefStars, RefSelected, PixelWidthMM, PixelHeightMM, overlay.focal, ImageEpoch);
    // Residuals are copied for every slot from 0 to RefSelected, including the unused slot 0.
    for (int32_t i = 0; i <= RefSelected; ++i) {
        RefStars[size_t(i)].RAResidual = s.RAResidual[size_t(i)];
        RefStars[size_t(i)].DecResidual = s.DecResidual[size_t(i)];
    }
    d.RA0 = s.RA0;
    d.DEC0 = s.DEC0;
    d.AstromA = s.AstromA, d.AstromB = s.AstromB, d.AstromC = s.AstromC;
    d.AstromD = s.AstromD, d.AstromE = s.AstromE, d.AstromF = s.AstromF;
    d.FocalLength = overlay.focal;
    d.ParralacticAngle = overlay.Angle;
    d.AstrometrySet = true;
    d.PixelSizeGuessed = false;

    // ConvertXYtoRADEC reads the coefficients just stored, so those writes must come first.
    ConvertXYtoRADEC(d, TargX, TargY, TargRA, TargDEC);
    RArms = s.RArms;
    DECrms = s.DECrms;

    double ra = 0, dec = 0;
    ConvertXYtoRADEC(d, float(d.Xmax / 2.0), float(d.Ymax / 2.0), ra, dec);
    RefinePositionAngleAndFocalLength(overlay.Angle, overlay.focal);
    // RACenter is kept in degrees at 15 per hour, so 2.5 h becomes 37.5.
    d.RACenter = ra * 15;
    d.DECCenter = dec;
    const QString fl = StringOps::SingleToText(overlay.focal);
    if (view.ShowFocal) view.ShowFocal(fl, fl);
    if (view.ShowRotation) view.ShowRotation(StringOps::SingleToText(overlay.Angle));
    DocHasSolution = true;
}

// Fits a line between the references' catalogue and instrumental magnitudes and inverts it for
// each target.
void AstroTool::ReducePhotometry() {
    if (RefSelected < 3) {
        Ui::get().msgBox(QStringLiteral("Cannot solve photometry with fewer than three stars."), Ui::OKOnly,
                         kAdvisory);
        return;
    }
    if (TargSelected < 1) {
        Ui::get().msgBox(QStringLiteral("You must select at least one target object."), Ui::OKOnly, kAdvisory);
        return;
    }
    // Unmeasured (-999) and unknown (99 and above) magnitudes stay out of
    // the fit, as do references without a catalogue magnitude.
    std::vector<float> cat, pho;
    for (int32_t i = 1; i <= RefSelected; ++i) {
        const AstrometryStar& r = RefStars[size_t(i)];
        if (r.Mcat == 0 || r.Mpho == -999 || r.Mpho >= 99) continue;
        cat.push_back(r.Mcat);
        pho.push_back(r.Mpho);
    }
    float slope = 0, intercept = 0, r = 0;
    // A line needs at least two usable references, and a zero slope is refused because the
    // inversion divides by it.
    bool fitted = cat.size() >= 2;
    if (fitted) {
        VBArray<float> x(1, int32_t(cat.size())), y(1, int32_t(pho.size()));
        for (size_t i = 0; i < cat.size(); ++i) {
            x(int32_t(i + 1)) = cat[i];
            y(int32_t(i + 1)) = pho[i];
        }
        fitted = Math::LinearRegression(x, y, slope, intercept, r) && slope != 0;
    }
    if (!fitted) {
        Ui::get().msgBox(QStringLiteral("Unable to solve target magnitudes."), Ui::OKOnly,
                         QStringLiteral("Korvane advisoru."));
        return;
    }
    for (int32_t i = 1; i <= TargSelected; ++i) {
        AstrometryStar& t = TargStars[size_t(i)];
        // Inverts pho = slope·cat + intercept: with slope 1 and intercept -8, a measured 4.5 gives
        // 12.5. Unmeasured targets keep their Mcat of 99.
        if (t.Mpho != -999) t.Mcat = (t.Mpho - intercept) / slope;
    }
}

void AstroTool::RefinePositionAngleAndFocalLength(float& PA, float& FL) const {
    Astrometry::RefinePositionAngleAndFocalLength(Active.require(), PA, FL);
}

// Re-solves on the image centre, passes the refined angle and focal length to the overlay and its
// controls, and redraws the overlay.
void AstroTool::cmdFocal_Click() {
    mdiDoc& d = Active.require();
    float X = float(d.Xmax / 2.0), Y = float(d.Ymax / 2.0), RArms = 0, DECrms = 0;
    double ra = 0, dec = 0;
    ReduceAstrometry(X, Y, ra, dec, RArms, DECrms);
    float PA = 0, FL = 0;
    RefinePositionAngleAndFocalLength(PA, FL);
    overlay.focal = FL;
    if (view.ShowFocal) view.ShowFocal(NumberFormat::Format(overlay.focal, QStringLiteral("#0.0#")), QString());
    // The scroll value is the angle in hundredths, so 12.34 gives 1234. When the view has a scroll
    // control the value goes through it; otherwise it goes straight to overlay.Rotate.
    const int16_t scroll = NumberFormat::RoundToInt16(double(PA) * 100);
    if (view.SetRotationScroll)
        view.SetRotationScroll(scroll);
    else
        overlay.Rotate(scroll);
    if (view.ShowRotation) view.ShowRotation(NumberFormat::Format(overlay.Angle, QStringLiteral("##0.00")));
    overlay.Redraw();
}

// Solves the centre and the magnitudes, converts every placed target, then writes the reference
// count and the centre into the FITS history.
void AstroTool::RecordSolution() {
    mdiDoc& d = Active.require();
    AstrometryStar& centre = TargStars[0];
    centre.X = float(d.Xmax / 2.0);
    centre.Y = float(d.Ymax / 2.0);
    ReduceAstrometry(centre.X, centre.Y, centre.RA, centre.Dec, centre.RArms, centre.DECrms);
    ReducePhotometry();
    for (int32_t i = 1; i <= TargSelected; ++i) {
        AstrometryStar& t = TargStars[size_t(i)];
        if (t.X != 0) ConvertXYtoRADEC(d, t.X, t.Y, t.RA, t.Dec);
    }
    using NumberFormat::DecimalPoint;
    d.AddFITSHistory(QStringLiteral("Astrometry performed using %1 reference stars.").arg(RefSelected));
    // DecimalPoint::Dot writes the history with a dot whatever the locale's separator.
    d.AddFITSHistory(QStringLiteral("Astrometric center: ") + StringOps::HoursToHMS(centre.RA, DecimalPoint::Dot) +
                     QStringLiteral(", ") + StringOps::DeclinationToDMS(centre.Dec, DecimalPoint::Dot));
}

// Gives every residual a sign column: 0.25 gets "+", -0.25 keeps its own "-", and anything
// strictly between -0.01 and 0.01 gets a space, so the lines align.
QString AstroTool::ResidualText(float v) {
    const QString picture = v >= 0.01f    ? QStringLiteral("+##0.00")
                            : v <= -0.01f ? QStringLiteral("##0.00")
                                          : QStringLiteral(" ##0.00");
    return NumberFormat::Format(v, picture);
}

QString AstroTool::ResidualsText() const {
    // With fewer than four references the text is empty; otherwise each line ends in CR LF.
    if (RefSelected < 4) return {};
    QString text;
    for (int32_t i = 1; i <= RefSelected; ++i) {
        const AstrometryStar& r = RefStars[size_t(i)];
        text += QStringLiteral("R%1  RA: ").arg(i) + ResidualText(r.RAResidual) + QStringLiteral("  Dec: ") +
                ResidualText(r.DecResidual) + QStringLiteral("\r\n");
    }
    return text;
}

// Builds the RA and Dec shown under the mouse. An empty result shows nothing, while " ?" marks a
// pixel that the current solution cannot place.
AstroTool::Coordinates AstroTool::DisplayCoordinates(const DocHandle& over, float X, float Y) const {
    const mdiDoc* d = Active.get();
    if (!d) return {};
    // The solution belongs to the tool's image; another image's pixel has
    // no position by it.
    if (over.slot() != Active.slot() || over.number() != Active.number())
        return {true, QStringLiteral(" ?"), QStringLiteral(" ?")};
    if (X < 0 || X > d->Xmax || Y < 0 || Y > d->Ymax) return {};
    // A solution already stored in the document is accepted even before three references have been
    // picked.
    if (RefSelected < 3 && !d->AstrometrySet) return {};
    // Beyond that, placement needs the tool's own solution, which DocHasSolution records once
    // ReduceAstrometry has run.
    if (!DocHasSolution) return {true, QStringLiteral(" ?"), QStringLiteral(" ?")};
    double ra = 0, dec = 0;
    ConvertXYtoRADEC(*d, X, Y, ra, dec);
    return {true, QStringLiteral(" ") + StringOps::HoursToHMS(ra), StringOps::DeclinationToDMS(dec)};
}

}  // namespace Astrometry
