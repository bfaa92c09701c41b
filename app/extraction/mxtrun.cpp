/*
 * Runs the extraction. The user picks a guide star on the master; each listed image is then opened
 * in turn, the guide star is tracked to find the image's shift, and each qualified candidate is
 * measured at its master position moved by that shift. Results go into a MagnitudeMatrix with
 * column k + 2 for image k. Waiting, prompting, opening and closing all go through RunHost.
 * StopRequested is checked between images and between stars, and a stopped run's matrix is trimmed
 * to its finished images. The guide star is passed by reference from image to image, so each
 * search starts where the star was last found.
 */
#include "extraction/mxtrun.h"

#include <cmath>

#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "extraction/mxtlimits.h"
#include "fileio/photometry.h"
#include "base/numberformat.h"

namespace MXT {

namespace {

// A cross of half-length r through the guide star, owned by kTool, so clearing the tool's glyphs
// removes it.
void drawCross(mdiDoc& d, const GuideStar& g, float r) {
    d.Draw_Line(g.X + r, g.Y, g.X - r, g.Y, kYellow, kTool);
    d.Draw_Line(g.X, g.Y + r, g.X, g.Y - r, kYellow, kTool);
}

QString fmt(float v, const char* picture) { return NumberFormat::Format(v, QString::fromLatin1(picture)); }

// " 3": a number after the blank of its sign's place.
QString str(int32_t v) { return NumberFormat::Str(v); }

}  // namespace

PickResult PickGuideStar(mdiDoc& master, float clickX, float clickY, float guideRadius,
                         const PhotometrySettings& p, float E, GuideStar& guide) {
    // The tool's earlier marks are cleared first; if the pick then fails, the master is left
    // without marks.
    master.Draw_ClearMyGlyphs(kTool);
    guide.X = clickX;
    guide.Y = clickY;
    // The centroid refines guide.X and guide.Y in place, starting from the click.
    if (!master.Photometry_Centroid(guideRadius, guide.X, guide.Y))
        return {false, QStringLiteral("Failed to get a good centroid.")};
    float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
    const PickResult noPhotometry{false, QStringLiteral("Failed to get good photometry.")};
    if (!master.Photometry_SoftAperture(guide.X, guide.Y, p.StarD, p.inner, p.outer, StSum, StPix, SkSum, SkPix,
                                        StarMax))
        return noPhotometry;
    float mag = 0, S = 0;
    // Only KorError is caught. The pick then reports the photometry failure, and guide.Mag is not
    // changed.
    try {
        mag = Photometry::SoftApertureMagnitude(StSum, SkSum, StPix, SkPix, E, p.Zconstant);
        float electrons = 0, noise = 0;
        S = Photometry::SoftApertureMagnitudeSigma(StSum, SkSum, StPix, SkPix, p.Gain, p.DarkCurrent,
                                                   p.ReadoutNoise, electrons, noise);
    } catch (const KorError&) {
        return noPhotometry;
    }
    guide.Mag = mag;
    master.Draw_Circle(guide.X, guide.Y, guideRadius, kYellow, kTool);
    drawCross(master, guide, guideRadius);
    return {true, QStringLiteral("Guide Star (") + fmt(guide.X, "###0") + QStringLiteral(",") + fmt(guide.Y, "###0") +
                      QStringLiteral("). Magnitude = ") + fmt(guide.Mag, "#0.000") + QStringLiteral(" Sigma: ") +
                      fmt(S, "0.000") + QStringLiteral(" ADU(max) = ") + fmt(StarMax, "0.000")};
}

bool GuideAccepted(bool measured, float dX, float dY, float dM, float guideRadius, float tolerance) {
    // Each position shift must stay below two thirds of the radius: radius 9 gives a limit of
    // 6.003, so a 6-pixel move passes and a 6.1-pixel move fails. The magnitude change must be
    // strictly below the tolerance.
    const double limit = 0.667 * double(guideRadius);
    return measured && std::fabs(double(dX)) < limit && std::fabs(double(dY)) < limit &&
           std::fabs(dM) < tolerance;
}

QString ShiftText(float dX, float dY, float dM) {
    return QStringLiteral("dX=") + fmt(dX, "###0.00") + QStringLiteral(" dY=") + fmt(dY, "###0.00") +
           QStringLiteral(" dM=") + fmt(dM, "##0.000") + QStringLiteral("  ");
}

Track TrackGuideStar(RunHost& host, const DocHandle& d, GuideStar& guide, float StarD, float inner, float outer,
                     float ExposureTime, float Zconstant, const QString& P) {
    const float T = host.Tolerance();
    const float R = host.GuideRadius();
    // before holds the previous position and magnitude, the reference for dX, dY and dM.
    const GuideStar before = guide;
    mdiDoc& doc = d.require();
    // A wide centroid within the guide radius comes first, then a tighter one within StarD; each
    // step runs only if the one before it succeeded.
    bool ok = doc.Photometry_Centroid(R, guide.X, guide.Y);
    ok = ok && doc.Photometry_Centroid(StarD, guide.X, guide.Y);
    float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
    ok = ok && doc.Photometry_SoftAperture(guide.X, guide.Y, StarD, inner, outer, StSum, StPix, SkSum, SkPix, StarMax);
    // When a step failed, guide.Mag keeps its last value, so dM is 0; ok being false still rejects
    // the track.
    if (ok) guide.Mag = Photometry::SoftApertureMagnitude(StSum, SkSum, StPix, SkPix, ExposureTime, Zconstant);
    float dX = before.X - guide.X, dY = before.Y - guide.Y, dM = before.Mag - guide.Mag;
    Track result = Track::Accepted;
    if (GuideAccepted(ok, dX, dY, dM, R, T)) {
        drawCross(doc, guide, R);
        doc.Draw_Circle(guide.X, guide.Y, R, kYellow, kTool);
    } else {
        host.Beep();
        drawCross(doc, guide, R);
        doc.Draw_Circle(guide.X, guide.Y, R, kYellow, kTool);
        host.Prompt(P + ShiftText(dX, dY, dM) + QStringLiteral("Click on guide star."));
        // Polls for the user's click on the image. XPixelUp and YPixelUp are read once a second
        // and accepted only when both are nonzero and both differ from the previous position.
        for (;;) {
            host.DoEvents();
            // The image may be closed while events run, so its liveness is checked both before and
            // after the wait.
            if (host.StopRequested() || !d.alive()) return Track::Ended;
            host.WaitOneSecond();
            mdiDoc* now = d.get();
            if (host.StopRequested() || !now) return Track::Ended;
            guide.X = now->XPixelUp;
            guide.Y = now->YPixelUp;
            if (guide.X != 0 && guide.Y != 0 && guide.X != before.X && guide.Y != before.Y) break;
        }
        dX = guide.X - before.X;
        dY = guide.Y - before.Y;
        // The clicked position is not measured, so dM reports the measurement made before the
        // click.
        dM = guide.Mag - before.Mag;
        mdiDoc& clicked = d.require();
        // Clearing removes the marks drawn at the rejected position before the clicked one is
        // marked.
        clicked.Draw_ClearMyGlyphs(kTool);
        clicked.Draw_Circle(guide.X, guide.Y, R, kYellow, kTool);
        drawCross(clicked, guide, R);
        result = Track::Clicked;
    }
    host.Prompt(P + ShiftText(dX, dY, dM) + QStringLiteral("Okay."));
    return result;
}

RunOutcome RunExtraction(RunHost& host, CandidateList& list, const DocHandle& masterDoc, GuideStar& guide,
                         const RunSettings& s, const QStringList& imageFiles) {
    // Element 0 is reserved for the guide star, so an empty list gets a slot for it.
    if (list.empty()) list.resize(1);
    list[0].X = guide.X;
    list[0].Y = guide.Y;
    list[0].Mag = guide.Mag;
    list[0].Okay = true;
    // M0 is the guide's magnitude on the master, fixed before guide.Mag changes from image to
    // image; DifferentialMagnitude uses it as the reference.
    const float M0 = guide.Mag;
    const float L = s.FaintLimit;
    const int32_t n = int32_t(list.size()) - 1;
    const int32_t images = int32_t(imageFiles.size());

    // Indices of the qualified candidates in list order; the q-th one becomes row q + 2.
    std::vector<int32_t> qualified;
    for (int32_t i = 1; i <= n; ++i)
        if (list[size_t(i)].Okay) qualified.push_back(i);
    const int32_t NQ = int32_t(qualified.size());
    // The window stays live while the run yields: work from copies, so that
    // nothing it does to the list reaches the run.
    std::vector<StarCandidate> stars;
    host.Prompt(QStringLiteral("Running %1 images with %2 qualified stars.").arg(images).arg(NQ));

    RunOutcome out;
    MagnitudeMatrix& M = out.Magnitudes;
    // images + 2 columns (two coordinates plus one per image) by NQ + 2 rows (header, guide,
    // qualified); 5 images and 12 stars give 7 x 14.
    M = MagnitudeMatrix(images + 2, NQ + 2);

    const mdiDoc& master = masterDoc.require();
    // Element 0 gets coordinates too, since the guide row carries them.
    if (master.AstrometrySet)
        for (int32_t i = 0; i <= n; ++i) {
            StarCandidate& c = list[size_t(i)];
            double AA = 0, DD = 0;
            Astrometry::ConvertXYtoRADEC(master, c.X, c.Y, AA, DD);
            c.RA = float(AA) * 15.0f;
            c.Dec = float(DD);
        }
    // OutputData 1 selects sky coordinates and Julian dates in the header; any other value selects
    // pixel coordinates and image numbers.
    const bool sky = s.OutputData == 1;
    auto coordinates = [&](int32_t row, const StarCandidate& c) {
        M(0, row) = sky ? c.RA : c.X;
        M(1, row) = sky ? c.Dec : c.Y;
    };
    coordinates(1, list[0]);
    for (int32_t q = 0; q < NQ; ++q) {
        stars.push_back(list[size_t(qualified[size_t(q)])]);
        coordinates(q + 2, stars.back());
    }
    // These are read before the master closes; every image's shift is measured against them.
    const float masterX = list[0].X, masterY = list[0].Y;
    // The master has given all it gives: only one image of the run is open at a time.
    host.CloseImage(masterDoc);
    // In pixel mode the two header cells hold 10. In sky mode cell (0, 0) receives the date base
    // from DateHeader and cell (1, 0) stays 0.
    M(0, 0) = 10.0f;
    M(1, 0) = 10.0f;
    if (sky) {
        M(0, 0) = 0;  // B of the first dated image, when one comes
        M(1, 0) = 0;
    }
    DateHeader dates;

    auto fillColumn = [&](int32_t col, float v) {
        for (int32_t r = 1; r < M.Height(); ++r) M(col, r) = v;
    };

    for (int32_t k = 0; k < images && !out.Stopped; ++k) {
        if (host.StopRequested()) {
            out.Stopped = true;
            break;
        }
        host.Progress(k + 1, images);
        const QString& name = imageFiles[k];
        const DocHandle d = host.OpenImage(k, name);
        const int32_t col = k + 2;
        // An image that did not open still gets its column: a header cell (date 0 or the image
        // number) and L in every row from the guide row down. It counts as finished.
        if (!d.alive()) {
            if (sky)
                dates.Store(0, M, k);
            else
                M(col, 0) = float(k + 1);
            fillColumn(col, L);
            out.Finished = k + 1;
            continue;
        }
        {
            mdiDoc& D = d.require();
            D.SetCaption(QStringLiteral("[%1] ").arg(D.Number) + name);
            D.CurrentGlyph = 9;  // cgCrossPointer
            D.PixelRadius = s.outer;
            D.TwipRadius = D.PixelsToTwips(s.outer);
            D.ZOrder();
            // The Julian date comes from the image's midpoint date and time strings.
            if (sky)
                dates.Store(Photometry::ComputeJD(D.ImageDateMidpoint.toString(), D.ImageTimeMidpoint.toString(), 0,
                                                  0, 0),
                            M, k);
            else
                M(col, 0) = float(k + 1);
        }
        host.ShowTool();
        // str gives a leading blank, so the third of ten images reads "Image  3 / 10  ".
        const QString P = QStringLiteral("Image ") + str(k + 1) + QStringLiteral(" /") + str(images) +
                          QStringLiteral("  ");
        host.Prompt(P);
        // On Ended, Finished is not advanced for this image, so KeepColumns drops its partly
        // filled column.
        if (TrackGuideStar(host, d, guide, s.StarD, s.inner, s.outer, s.ExposureTime, s.Zconstant, P) ==
            Track::Ended) {
            out.Stopped = true;
            if (d.alive()) host.CloseImage(d);
            break;
        }
        // The guide's shift from the master to this image. The master guide at (100, 100) found at
        // (103, 98) gives dX -3 and dY 2, so a star at (50, 60) is sought at (53, 58).
        const float dX = masterX - guide.X, dY = masterY - guide.Y;
        // The guide row stores the tracked magnitude without the differential shift.
        M(col, 1) = guide.Mag;
        int32_t q = 0;
        for (; q < NQ; ++q) {
            // The image may close while DoEvents runs, so the document is looked up again for each
            // star.
            mdiDoc* D = d.get();
            if (!D) {
                out.Stopped = true;
                break;
            }
            const StarCandidate& c = stars[size_t(q)];
            float x = c.X - dX, y = c.Y - dY;
            // The centroid's result is not checked; the aperture is measured at the refined
            // position or at the guess.
            D->Photometry_Centroid(s.StarTrackRadius, x, y);
            float StSum = 0, StPix = 0, SkSum = 0, SkPix = 0, StarMax = 0;
            // m starts at L, so a failed aperture stores the faint limit.
            float m = L;
            if (D->Photometry_SoftAperture(x, y, s.StarD, s.inner, s.outer, StSum, StPix, SkSum, SkPix, StarMax)) {
                m = Photometry::SoftApertureMagnitude(StSum, SkSum, StPix, SkPix, s.ExposureTime, s.Zconstant);
                if (host.Differential()) m = DifferentialMagnitude(m, M0, guide.Mag);
            }
            // The clamp comes after the differential shift, so shifted magnitudes stay within 0 ..
            // L too.
            m = ClampMagnitude(m, L);
            const int32_t display = host.DisplayOption();
            // Display option 1 draws the star aperture; option 2 also draws the inner and outer
            // sky circles.
            if (display == 1 || display == 2) D->Draw_Circle(x, y, s.StarD, kGreen, kTool);
            if (display == 2) {
                D->Draw_Circle(x, y, s.inner, kYellow, kTool);
                D->Draw_Circle(x, y, s.outer, kYellow, kTool);
            }
            M(col, q + 2) = m;
            host.DoEvents();
            if (host.StopRequested()) {
                ++q;  // this star's cell is written
                out.Stopped = true;
                break;
            }
        }
        // Finished moves only when every star of this image was written; a stop partway through
        // leaves the image uncounted.
        if (q == NQ) out.Finished = k + 1;
        if (d.alive()) host.CloseImage(d);
    }
    if (out.Stopped) {
        // Finished + 2 keeps the two coordinate columns and one column per finished image.
        M.KeepColumns(out.Finished + 2);
        host.Prompt(QStringLiteral("Run stopped after image %1 of %2.").arg(out.Finished).arg(images));
    } else {
        host.Prompt(QStringLiteral("Run completed. Don't forget to save your data!"));
    }
    return out;
}

}  // namespace MXT
