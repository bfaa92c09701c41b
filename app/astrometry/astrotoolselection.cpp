// AstroTool's reference and target selection: centroid the clicked star,
// match a reference to the overlay, measure it, append it and draw its mark;
// from the third reference on the plate is solved at once.
#include <cmath>
#include <limits>

#include "astrometry/astrotool.h"
#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

namespace {

// The instrumental scale of the selection, whatever the tool's settings.
constexpr float kIntegrationTime = 60, kZeroPoint = 20;

// Each refusal in the click handlers ends with this one OK-only box, shown before any star is
// added or drawn.
void advise(const char* text) { Ui::get().msgBox(QString::fromLatin1(text), Ui::OKOnly, kAdvisory); }

// The labels stand after the window's own "RA:" and "DEC:", so the position
// carries no prefix of its own, as under the mouse.
QString locationRA(double hours) { return QLatin1Char(' ') + StringOps::HoursToHMS(hours); }

}  // namespace

// Returns the 1-based index of the overlay star whose marker lies nearest the centroid, or 0 when
// no marker lies within TargRadius on both axes. Overlay positions are mapped to image pixels by
// the overlay's scale and offset. For example, with scale 2 and hsamoff 10, an OverlayX of 100
// sits at x = 210, so a centroid at 205 gives dx = 5.
int32_t AstroTool::MatchOverlayStar(float x, float y) const {
    const OverlayStarList& list = overlay.List;
    const double sx = overlay.OverlayScaleX(), sy = overlay.OverlayScaleY();
    int32_t found = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int32_t k = 1; k <= list.hstars; ++k) {
        const float dx = float(sx * list.OverlayX[size_t(k)] + overlay.hsamoff - x);
        const float dy = float(sy * list.OverlayY[size_t(k)] + overlay.hlinoff - y);
        // Candidates are filtered by a square box, not a circle, and a NaN difference fails both
        // comparisons, so it is skipped too.
        if (!(std::fabs(dx) < TargRadius && std::fabs(dy) < TargRadius)) continue;
        // The nearest marker, so a clicked star never takes a neighbour's
        // catalogue position.
        const double r2 = double(dx) * dx + double(dy) * dy;
        // Because of `<=`, an exact tie goes to the later index.
        if (r2 <= best) best = r2, found = k;
    }
    return found;
}

// Sums the star and sky pixels around the point using the tool's StarD, inner and outer, then
// converts them with the fixed constants above. Every reference and target therefore shares one
// instrumental scale, which ReducePhotometry later maps to catalogue magnitudes.
float AstroTool::MeasureMagnitude(mdiDoc& d, float x, float y) const {
    float StSum = 0, SkSum = 0, StarMax = 0;
    int32_t StPix = 0, SkPix = 0;
    d.Photometry_StarBrightness(x, y, StarD, inner, outer, StSum, StPix, SkSum, SkPix, StarMax);
    return Photometry::StarMagnitude(StSum, SkSum, StPix, SkPix, kIntegrationTime, kZeroPoint);
}

// Adds the clicked star as the next reference: centroid, overlay match, measurement, append and
// mark, then a plate solution once three or more references exist.
void AstroTool::cmdRef_Click() {
    try {
        mdiDoc& d = Active.require();
        const mdiDoc* current = DocHandle::current().get();
        if (current && current->PixelSizeSet) {
            // The document's pixel size is divided by 1000 for display in millimetres, so 9
            // becomes 0.009.
            PixelWidthMM = d.PixelWidth / 1000;
            PixelHeightMM = d.PixelHeight / 1000;
            const QString mm = QStringLiteral(" [mm]");
            if (view.ShowPixelSize)
                view.ShowPixelSize(StringOps::SingleToText(PixelWidthMM) + mm, StringOps::SingleToText(PixelHeightMM) + mm);
        }
        if (!overlay.Overlay) return advise("Turn on the ref star overlay.");
        if (RefSelected >= kMaxStars) return advise("Maximum of 24 reference stars.");
        float x = d.XPixelUp, y = d.YPixelUp;
        // The centroid search moves x and y from the release point to the star's centre, and both
        // the match and the measurement use the moved point.
        if (!d.Photometry_Centroid(TargRadius, x, y)) return advise("Try again: No centroid obtained.");
        const int32_t k = MatchOverlayStar(x, y);
        if (k == 0) return advise("No astrometric data for this star. Try again");

        const OverlayStarList& list = overlay.List;
        AstrometryStar s;
        s.X = x;
        s.Y = y;
        s.RA = list.OverlayRA[size_t(k)];
        s.Dec = list.OverlayDec[size_t(k)];
        s.PMRA = float(list.OverlayPMRA[size_t(k)]);
        s.PMDec = float(list.OverlayPMDec[size_t(k)]);
        // Overlay magnitudes are kept in hundredths, so 1234 becomes 12.34.
        s.Mcat = float(list.OverlayMag[size_t(k)] / 100.0);
        s.Mpho = MeasureMagnitude(d, x, y);
        // The count and the list change together.
        s.Name = QStringLiteral("R%1").arg(RefSelected + 1);
        // Index 0 stays an unused slot, so resizing to the old count and then appending puts the
        // new star at the 1-based index equal to the new count. With two references, the list is
        // resized to 3 and the push gives index 3.
        RefStars.resize(size_t(RefSelected) + 1);
        RefStars.push_back(s);
        ++RefSelected;
        if (view.ShowNumRef) view.ShowNumRef(RefSelected);

        if (view.ShowLocation)
            view.ShowLocation(locationRA(s.RA), StringOps::DeclinationToDMS(s.Dec));
        if (view.ShowMagnitudes)
            view.ShowMagnitudes(NumberFormat::General(s.Mcat), NumberFormat::Format(s.Mpho, QStringLiteral("#00.00")));
        d.Draw_Circle(s.X, s.Y, TargRadius, kGreen, kTool);
        d.Draw_Text(s.X + TargRadius, s.Y, s.Name, kMarkTextSize, kGreen, kTool);

        // Three references are the fewest the solution works with, and ReducePhotometry refuses
        // fewer. Only from then on are the focal and target buttons enabled and the plate solved
        // at once.
        if (RefSelected >= 3) {
            if (view.EnableButton) {
                view.EnableButton(bnFocal, true);
                view.EnableButton(bnTarg, true);
            }
            cmdFocal_Click();
        }
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

// Adds the clicked point as the next target, named by TargetName as read after the dialog. Once
// three references exist, it also solves the plate, fits the magnitudes and shows the new target's
// position.
void AstroTool::cmdTarg_Click() {
    try {
        mdiDoc& d = Active.require();
        if (TargSelected >= kMaxStars) return advise("Maximum number of targets is 24.");
        float x = d.XPixelUp, y = d.YPixelUp;
        if (!d.Photometry_Centroid(TargRadius, x, y)) return advise("Try again: No centroid obtained.");
        if (view.AskTargetName) view.AskTargetName(TargSelected + 1);
        // The dialog runs events; the document may have gone meanwhile.
        mdiDoc& doc = Active.require();

        AstrometryStar t;
        t.Name = TargetName;
        t.X = x;
        t.Y = y;
        t.Mcat = 99;  // no catalogue magnitude until the fit gives one
        t.Mpho = MeasureMagnitude(doc, x, y);
        TargStars.resize(size_t(TargSelected) + 1);
        TargStars.push_back(t);
        ++TargSelected;
        if (view.ShowNumTarg) view.ShowNumTarg(TargSelected);
        doc.Draw_Circle(x, y, TargRadius, kYellow, kTool);
        doc.Draw_Text(x + TargRadius, y, t.Name, kMarkTextSize, kYellow, kTool);

        if (RefSelected >= 3) {
            if (view.EnableButton)
                for (Button b : {bnDataLog, bnDiskFile, bnMPC}) view.EnableButton(b, true);
            // Slot 0 holds the image centre; solving there refreshes the document's solution
            // before the new target is converted.
            AstrometryStar& centre = TargStars[0];
            centre.X = float(doc.Xmax / 2.0);
            centre.Y = float(doc.Ymax / 2.0);
            ReduceAstrometry(centre.X, centre.Y, centre.RA, centre.Dec, centre.RArms, centre.DECrms);
            ReducePhotometry();
            // After the increment, TargSelected is the new target's index, following the same
            // 1-based layout as the references.
            AstrometryStar& added = TargStars[size_t(TargSelected)];
            ConvertXYtoRADEC(doc, x, y, added.RA, added.Dec);
            if (view.ShowLocation)
                view.ShowLocation(locationRA(added.RA), StringOps::DeclinationToDMS(added.Dec));
            if (view.ShowMagnitudes)
                view.ShowMagnitudes(NumberFormat::General(added.Mcat),
                                    NumberFormat::Format(added.Mpho, QStringLiteral("#00.00")));
        }
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

// Clearing every tool glyph also wipes the targets' marks, so the overlay and the targets are
// drawn again afterwards and only the references disappear.
void AstroTool::cmdClrRef_Click() {
    RefSelected = 0;
    if (view.ShowNumRef) view.ShowNumRef(0);
    // One empty slot keeps index 0 in place for the 1-based list.
    RefStars.assign(1, AstrometryStar{});
    mdiDoc& d = Active.require();
    d.Draw_ClearMyGlyphs(kTool);
    overlay.DrawOverlay();
    DrawTarg(d);
    if (view.EnableButton)
        for (Button b : {bnDataLog, bnDiskFile, bnMPC, bnFocal}) view.EnableButton(b, false);
}

// Mirrors cmdClrRef_Click: the targets are emptied and the references redrawn. The focal button is
// left as it is, since the references are untouched.
void AstroTool::cmdClrTarg_Click() {
    TargSelected = 0;
    if (view.ShowNumTarg) view.ShowNumTarg(0);
    TargStars.assign(1, AstrometryStar{});
    mdiDoc& d = Active.require();
    d.Draw_ClearMyGlyphs(kTool);
    overlay.DrawOverlay();
    DrawRef(d);
    if (view.EnableButton)
        for (Button b : {bnDiskFile, bnMPC}) view.EnableButton(b, false);
}

}  // namespace Astrometry
