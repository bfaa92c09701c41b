// The stars of the multi-image photometry tool: their selection by clicks on
// the first image, and their identification on every image of a run,
// automatic and by clicks during a manual wait.
#include <algorithm>
#include <cmath>

#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"
#include "photometry/starprofileview.h"
#include "seriesphot/multiimagerun.h"
#include "settings/toolregistry.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace SeriesPhot {

namespace {

constexpr int32_t kTool = ToolManagement::ttMultipleImagePhotometry;
// Colours with red in the low byte.
constexpr int32_t kWhite = 16777215;
constexpr int32_t kYellow = 65535;
constexpr int32_t kGreen = 65280;
constexpr int32_t kCyan = 16776960;
constexpr float kLabelSize = 10;

const QString kAdvisory = QStringLiteral("Korvane advisiory.");

void advise(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kAdvisory); }

void tellText(const std::function<void(const QString&)>& f, const QString& text) {
    if (f) f(text);
}

// ---- The two centrings of identification, on the run's window ----

// From (x, y) with the search radius, then from there with the aperture; the
// second centring's outcome. x, y keep whatever the two left.
bool locate(const MultiImageRun& r, mdiDoc& d, float& x, float& y) {
    d.Photometry_Centroid(r.Track, x, y);
    return d.Photometry_Centroid(r.StarD, x, y);
}

// One centring with the aperture from (x, y).
bool check(const MultiImageRun& r, mdiDoc& d, float& x, float& y) { return d.Photometry_Centroid(r.StarD, x, y); }

// Stars from..StarCount of column T moved to their positions in column P plus
// (dx, dy) and tested there. takeCentre: a star that passes moves to its
// centred position (manual), otherwise it keeps the displaced one.
void displace(MultiImageRun& r, mdiDoc& d, int32_t from, int32_t P, int32_t T, float dx, float dy, bool takeCentre) {
    for (int32_t k = from; k <= r.StarCount; ++k) {
        StarCandidate& t = r.StarData(k, T);
        t.X = r.StarData(k, P).X + dx;
        t.Y = r.StarData(k, P).Y + dy;
        float x = t.X, y = t.Y;
        t.Okay = check(r, d, x, y);
        if (t.Okay && takeCentre) {
            t.X = x;
            t.Y = y;
        }
    }
}

// The displacement of C1 located from (x, y) against C1's position in column
// ref; the locate's outcome does not count.
void offsetOfC1(const MultiImageRun& r, mdiDoc& d, float x, float y, int32_t ref, float& dx, float& dy) {
    locate(r, d, x, y);
    dx = x - r.StarData(2, ref).X;
    dy = y - r.StarData(2, ref).Y;
}

// The window's marks of this tool cleared, the image shown again and the
// stars of column marked. False when the window went away while it was shown.
bool redraw(const MultiImageRun& r, const DocHandle& h, int32_t column, bool pixelsChanged, bool sizeChanged) {
    mdiDoc* d = h.get();
    if (!d) return false;
    d->Draw_ClearMyGlyphs(kTool);
    // The clearing and the display let events run.
    d = h.get();
    if (!d || !d->DisplayImage(pixelsChanged, sizeChanged, false, 0, 0)) return false;
    d = h.get();
    if (!d) return false;
    DrawStarMarks(r, *d, column);
    return true;
}

}  // namespace

void DrawStarMarks(const MultiImageRun& r, mdiDoc& doc, int32_t column) {
    for (int32_t k = 1; k <= r.StarCount; ++k) {
        const StarCandidate& s = r.StarData(k, column);
        const bool variable = k == 1;
        doc.Draw_Circle(s.X, s.Y, r.StarD, variable ? kWhite : kGreen, kTool);
        doc.Draw_Circle(s.X, s.Y, r.inner, variable ? kYellow : kCyan, kTool);
        doc.Draw_Circle(s.X, s.Y, r.outer, variable ? kYellow : kCyan, kTool);
        doc.Draw_Text(s.X + r.outer, s.Y, variable ? QStringLiteral("V") : QStringLiteral("C%1").arg(k - 1),
                      kLabelSize, variable ? kYellow : kGreen, kTool);
    }
}

// ---- Selection ------------------------------------------------------------------

void BuildListOfStars(MultiImageRun& r, const DocHandle& clicked, const ClickInputs& in, const RunView& view) {
    using StringOps::TextToSingle;
    // The list a run is measuring stays as it is.
    if (r.Running) return;
    mdiDoc* d = clicked.get();
    if (!d) return;
    r.StarD = TextToSingle(in.StarD);
    r.inner = TextToSingle(in.inner);
    r.outer = TextToSingle(in.outer);
    r.Track = TextToSingle(in.Track);
    r.Zconstant = TextToSingle(in.Zconstant);
    r.IntegrationTime = d->Exposure > 0 ? d->Exposure : TextToSingle(in.IntegrationTime);
    r.Gain = TextToSingle(in.Gain);
    r.ReadoutNoise = TextToSingle(in.ReadoutNoise);
    r.DarkCurrent = TextToSingle(in.DarkCurrent);
    float X = d->XPixelUp, Y = d->YPixelUp;

    // Steps that end the click early still bring the buttons and the ensemble up to date.
    auto buttonsAndEnsemble = [&] {
        const bool enough = r.StarCount > 1;
        if (view.EnableExecuteStop) view.EnableExecuteStop(enough);
        if (!enough) return;
        StarCandidate& e = r.StarData(0, 1);
        e.Okay = true;
        Ensemble(r, 1);
    };

    if (!d->Photometry_Centroid(r.StarD, X, Y)) {
        advise(QStringLiteral("Could not determine good centroid."));
        return buttonsAndEnsemble();
    }
    d->Photometry_Centroid(r.StarD, X, Y);

    StarCandidate m;
    bool accepted = d->Photometry_StarBrightness(X, Y, r.StarD, r.inner, r.outer, m.StSum, m.StPix, m.SkSum, m.SkPix,
                                                 m.ADUmax);
    if (accepted) {
        m.Mag = Photometry::StarMagnitude(m.StSum, m.SkSum, m.StPix, m.SkPix, r.IntegrationTime, r.Zconstant);
        if (m.Mag > 99) accepted = false;
        try {
            m.Sig = Photometry::StarMagnitudeSigma(m.StSum, m.SkSum, m.StPix, m.SkPix, r.Gain, r.DarkCurrent,
                                                   r.ReadoutNoise, m.Electrons, m.Noise);
            // V and C1 pass whatever their error; later comparison stars must be good.
            if (m.Sig > 1 && r.StarCount >= 2) accepted = false;
        } catch (const KorError&) {
            // A noise model that cannot be evaluated is failed photometry.
            accepted = false;
        }
        if (in.Analysis)
            StarProfileView::StarImageAnalysis(clicked.slot(), X, Y, r.StarD, r.inner, r.outer, r.Gain, r.ReadoutNoise,
                                               r.DarkCurrent, r.IntegrationTime, r.Zconstant);
        // The analysis window let events run.
        d = clicked.get();
        if (!d) return;
    }
    if (!accepted) {
        advise(QStringLiteral("Could not perform adequate photometry."));
        return buttonsAndEnsemble();
    }

    int32_t found = 0;
    for (int32_t k = 1; k <= r.StarCount; ++k) {
        const float dx = r.StarData(k, 1).X - X, dy = r.StarData(k, 1).Y - Y;
        if (std::abs(dx) < r.StarD && std::abs(dy) < r.StarD && dx * dx + dy * dy < r.StarD * r.StarD) found = k;
    }

    if (found == 1) {
        r.StarCount = 0;
        d->Draw_ClearMyGlyphs(kTool);
        tellText(view.SetNumberOfCompStars, NumberFormat::Str(0));
        tellText(view.SetVariableYes, QStringLiteral("No"));
        return;
    }
    if (found >= 2) {
        for (int32_t j = found; j <= r.StarCount - 1; ++j) r.StarData(j, 1) = r.StarData(j + 1, 1);
        --r.StarCount;
        tellText(view.SetNumberOfCompStars, NumberFormat::Str(r.StarCount - 1));
    } else if (r.StarCount < r.MaxStar) {
        ++r.StarCount;
        if (r.StarCount == 1)
            tellText(view.SetVariableYes, QStringLiteral("Yes"));
        else
            tellText(view.SetNumberOfCompStars, NumberFormat::Str(r.StarCount - 1));
        m.X = X;
        m.Y = Y;
        m.SkyADU = m.SkSum / float(m.SkPix);
        m.NetADU = float(m.StPix) * (m.StSum / float(m.StPix) - m.SkyADU);
        m.Okay = true;
        StarCandidate& s = r.StarData(r.StarCount, 1);
        // RA, Dec and Filter stay as they were.
        m.RA = s.RA;
        m.Dec = s.Dec;
        m.Filter = s.Filter;
        s = m;
    } else {
        advise(QStringLiteral("Maximum number of comparison stars is") + NumberFormat::Str(r.MaxStar - 1) +
               QStringLiteral("."));
    }
    if (!redraw(r, clicked, 1, false, false)) return;
    buttonsAndEnsemble();
}

// ---- Automatic identification -------------------------------------------------------

void IdentifyStars(MultiImageRun& r, int32_t thisimage) {
    const int32_t T = thisimage;
    const int32_t P = thisimage == 1 ? 1 : thisimage - 1;
    mdiDoc& d = r.Doc.require();
    if (thisimage == 1)
        for (int32_t k = 1; k <= r.StarCount; ++k) r.StarData(k, 1).Okay = true;
    float dx = 0, dy = 0;
    switch (r.Options.Track) {
    case tmTrackC1:
        offsetOfC1(r, d, r.StarData(2, P).X, r.StarData(2, P).Y, P, dx, dy);
        displace(r, d, 1, P, T, dx, dy, false);
        break;
    case tmTrackC1AndV: {
        float x = r.StarData(1, P).X, y = r.StarData(1, P).Y;
        StarCandidate& v = r.StarData(1, T);
        v.Okay = locate(r, d, x, y);
        if (v.Okay) {
            v.X = x;
            v.Y = y;
        }
        offsetOfC1(r, d, r.StarData(2, P).X, r.StarData(2, P).Y, P, dx, dy);
        displace(r, d, 2, P, T, dx, dy, false);
        break;
    }
    default:
        for (int32_t k = 1; k <= r.StarCount; ++k) {
            const StarCandidate& p = r.StarData(k, P);
            StarCandidate& t = r.StarData(k, T);
            if (!p.Okay) {
                // A lost star is not searched for again.
                t.X = p.X;
                t.Y = p.Y;
                t.Okay = false;
                continue;
            }
            float x = p.X, y = p.Y;
            d.Photometry_Centroid(r.Track, x, y);
            t.Okay = d.Photometry_Centroid(r.StarD, x, y);
            if (t.Okay) {
                t.X = x;
                t.Y = y;
            }
        }
        break;
    }
    redraw(r, r.Doc, T, true, true);
}

// ---- Manual identification ----------------------------------------------------------

void IdentifyStarsManually(MultiImageRun& r, const DocHandle& clicked, const RunView& view) {
    // Only the image that waits for its identification takes clicks.
    if (!r.Wait || !r.Doc.alive() || clicked.get() != r.Doc.get()) return;
    if (r.ImageNumber < 1 || r.ImageNumber > r.StarData.UBoundImage()) return;
    const int32_t T = r.ImageNumber;
    mdiDoc& d = r.Doc.require();
    const float cx = d.XPixelUp, cy = d.YPixelUp;
    const QString accept = QStringLiteral("Accept identifications...") + kCRLF;
    const QString done = QStringLiteral("Done. ") + accept;
    float dx = 0, dy = 0;
    switch (r.Options.Track) {
    case tmTrackC1:
        offsetOfC1(r, d, cx, cy, T, dx, dy);
        displace(r, d, 1, T, T, dx, dy, true);
        tellText(view.SetIdentifyCaption, done + QStringLiteral("...or try again."));
        break;
    case tmTrackC1AndV:
        if (r.IdentifyIndex == 1) {
            float x = cx, y = cy;
            StarCandidate& v = r.StarData(1, T);
            v.Okay = locate(r, d, x, y);
            if (v.Okay) {
                v.X = x;
                v.Y = y;
            }
            tellText(view.SetIdentifyCaption, accept + QStringLiteral("...or identify C1..."));
            r.IdentifyIndex = 2;
        } else {
            offsetOfC1(r, d, cx, cy, T, dx, dy);
            displace(r, d, 2, T, T, dx, dy, true);
            tellText(view.SetIdentifyCaption, done + QStringLiteral("...or re-identify V."));
            r.IdentifyIndex = 1;
        }
        break;
    default: {
        const int32_t s = std::clamp(r.IdentifyIndex, int32_t(1), r.StarCount);
        StarCandidate& t = r.StarData(s, T);
        float x = cx, y = cy;
        d.Photometry_Centroid(r.Track, x, y);
        t.Okay = d.Photometry_Centroid(r.StarD, x, y);
        if (t.Okay) {
            t.X = x;
            t.Y = y;
        }
        if (s < r.StarCount) {
            tellText(view.SetIdentifyCaption, accept + QStringLiteral("...or identify C") + NumberFormat::Str(s));
            r.IdentifyIndex = s + 1;
        } else {
            tellText(view.SetIdentifyCaption, done + QStringLiteral("...or re-identify V"));
            r.IdentifyIndex = 1;
        }
        break;
    }
    }
    redraw(r, r.Doc, T, true, false);
}

}  // namespace SeriesPhot
