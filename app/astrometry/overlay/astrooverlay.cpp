/*
 * Keeps a star list projected about the field centre (index 0) and draws it over the active
 * document. Its drawing depends on a sample and line offset, a rotation angle, the focal length
 * and a magnitude limit in hundredths. Initialise must run first because it sets Active and resets
 * every setting. Commands change one setting and call Redraw, which clears the tool's glyphs,
 * draws the overlay when it is shown and then lets the DrawMarks hook add the marks. Turning the
 * overlay re-projects every star from its RA and Dec. Mirror flips the image planes through the FP
 * library and carries the plate solution with them. SaveOverlay writes the list as fixed-column
 * GSC text.
 */
#include "astrooverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binder/binder.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/filehelpers.h"
#include "document/documentfilepath.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "safearray/vbarray.h"
#include "settings/startup.h"
#include "document/flipcommands.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"
#include "wholefile/wholefile.h"

namespace Astrometry {

namespace {

using NumberFormat::DecimalPoint;
using NumberFormat::Format;

constexpr const char* kKor32fp = "libkor32fp.so";
// Both mirror routines are looked up by name in the FP shared library and take the plane's
// SAFEARRAY in place.
const binder::Export<int32_t(SAFEARRAY**)> fpMirX{kKor32fp, "fpMirX"};
const binder::Export<int32_t(SAFEARRAY**)> fpMirY{kKor32fp, "fpMirY"};

const QString kOverlayTitle = QStringLiteral("Korvane");

// Offsets move by whole steps; a sum beyond 32 bits stays at the end.
int32_t addClamped(int32_t a, int32_t b) {
    // For example, 2147483647 plus a step of 10 stays 2147483647 instead of wrapping to a negative
    // value.
    const int64_t s = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// At least one decimal and at most two: 1000 shows as "1000.0" and 1234.567 as "1234.57".
QString focalText(float f) { return Format(f, QStringLiteral("0.0#")); }

}  // namespace

void AstroOverlay::Initialise(const DocHandle& doc) {
    Active = doc;
    List.Clear();
    OverlayEpochRA.assign(2, 0);
    OverlayEpochDec.assign(2, 0);
    Overlay = false;
    hsamoff = hlinoff = 0;
    Angle = 0;
    // In hundredths, matching OverlayMag, so 2500 lets every star up to magnitude 25.00 be drawn.
    DisplayLimit = 2500;
    Fast = false;
    ShiftOffset = 0;
    ShiftX = false;
    HubName.clear();
    Field = OverlayField{};
    const mdiDoc* d = doc.get();
    // The document's focal length is used only when its astrometry is set and the length is
    // non-zero; otherwise the user's focal length is used.
    focal = d && d->AstrometrySet && d->FocalLength != 0 ? float(d->FocalLength) : KOR::UserFocalLength;
    if (d) {
        // Degrees to hours, for example 180 becomes 12. RA0 and DEC0 are used when the centre
        // values are 0.
        Field.CDRA = (d->RACenter != 0 ? d->RACenter : d->RA0) / 15;
        Field.CDDec = d->DECCenter != 0 ? d->DECCenter : d->DEC0;
    }
}

// ---- Drawing --------------------------------------------------------------

void AstroOverlay::DrawOverlay() {
    if (!Overlay) return;
    mdiDoc& d = Active.require();
    // A zero pixel size would divide by zero in the scales below, so the method throws first.
    if (d.PixelWidth == 0 || d.PixelHeight == 0) throw KorError::standard(11, "DrawOverlay");
    // Both negative: east to the left, north up.
    scaleX_ = -(focal / d.PixelWidth) * 1000;
    scaleY_ = -(focal / d.PixelHeight) * 1000;

    // The centre cross is 8 pixels wide, drawn at the offset plus the unscaled centre entry.
    const float cx = float(hsamoff + List.OverlayX[0]), cy = float(hlinoff + List.OverlayY[0]);
    d.Draw_Line(cx + 4, cy, cx - 4, cy, kYellow, kTool);
    d.Draw_Line(cx, cy + 4, cx, cy - 4, kYellow, kTool);

    const int32_t n = List.hstars;
    const double sx = scaleX_, sy = scaleY_;
    for (int32_t i = 1; i <= n; ++i) {
        const int16_t mag = List.OverlayMag[size_t(i)];
        // Magnitudes of 0 or below and those above the display limit are skipped.
        if (mag <= 0 || mag > DisplayLimit) continue;
        const double fx = sx * List.OverlayX[size_t(i)] + hsamoff;
        const double fy = sy * List.OverlayY[size_t(i)] + hlinoff;
        const int32_t px = NumberFormat::RoundToInt32(fx), py = NumberFormat::RoundToInt32(fy);
        // Brighter stars get bigger circles: magnitude 1000 gives radius 7.5, and anything from
        // 1883 on would go negative and is held at 0.
        float r = float(16 - mag * 0.0085);
        if (r < 0) r = 0;
        // Only circles whose rounded centre lies strictly inside the image are drawn, so row 0 and
        // column 0 are excluded too.
        if (px > 0 && px < d.Xmax && py > 0 && py < d.Ymax) d.Draw_Circle(float(fx), float(fy), r, kRed, kTool);
    }
}

void AstroOverlay::Redraw() {
    mdiDoc& d = Active.require();
    d.Draw_ClearMyGlyphs(kTool);
    DrawOverlay();
    if (DrawMarks) DrawMarks(d);
}

// ---- Commands -------------------------------------------------------------

void AstroOverlay::ToggleOverlay() {
    try {
        mdiDoc& d = Active.require();
        d.Draw_ClearMyGlyphs(kTool);
        // Hiding always succeeds. Showing needs a known pixel size, and that refusal returns
        // before the marks are drawn again.
        if (Overlay) {
            Overlay = false;
        } else if (!d.PixelSizeSet) {
            Ui::get().msgBox(
                QStringLiteral("Pixel size is unknown, it must be set using the 'Imager' tab on Image Display Control."),
                Ui::OKOnly, kOverlayTitle);
            return;
        } else {
            Overlay = true;
            DrawOverlay();
        }
        if (DrawMarks) DrawMarks(d);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

bool AstroOverlay::ShiftPress(int index) {
    if (!Overlay) return false;
    // Fast mode moves 10 pixels a press instead of 1.
    const int32_t step = Fast ? 10 : 1;
    switch (index) {
    // Index 0 moves up and 2 down in lines, 1 right and 3 left in samples. The axis and step are
    // kept so ShiftTick can repeat them.
    case 0: hlinoff = addClamped(hlinoff, -step), ShiftX = false, ShiftOffset = -step; break;
    case 1: hsamoff = addClamped(hsamoff, step), ShiftX = true, ShiftOffset = step; break;
    case 2: hlinoff = addClamped(hlinoff, step), ShiftX = false, ShiftOffset = step; break;
    case 3: hsamoff = addClamped(hsamoff, -step), ShiftX = true, ShiftOffset = -step; break;
    default: throw KorError::standard(9, "ShiftPress");
    }
    Redraw();
    return true;
}

void AstroOverlay::ShiftTick() {
    // Repeats the axis and step of the last ShiftPress.
    if (ShiftX)
        hsamoff = addClamped(hsamoff, ShiftOffset);
    else
        hlinoff = addClamped(hlinoff, ShiftOffset);
    Redraw();
}

QString AstroOverlay::ToggleFast() {
    Fast = !Fast;
    return Fast ? QStringLiteral("x10") : QStringLiteral("x1");
}

void AstroOverlay::turnList() {
    // The cosine and sine are rounded to float; with these, Angle 90 maps X, Y to about -Y, X.
    const double c = float(std::cos(3.14159 / 180 * Angle));
    const double s = float(std::sin(3.14159 / 180 * Angle));
    const double ra0 = List.OverlayRA[0], dec0 = List.OverlayDec[0];
    // Always from the unrotated projection, so turns never accumulate.
    for (int32_t i = 1; i <= List.hstars; ++i) {
        const size_t n = size_t(i);
        double X = 0, Y = 0;
        ProjectStar(ra0, dec0, List.OverlayRA[n], List.OverlayDec[n], X, Y);
        List.OverlayX[n] = c * X - s * Y;
        List.OverlayY[n] = s * X + c * Y;
    }
}

void AstroOverlay::Rotate(int scrollValue, const std::function<void(const QString&)>& showBox) {
    // The scroll bar counts hundredths of a degree, so 4500 gives 45.00.
    Angle = float(scrollValue / 100.0);
    if (showBox) showBox(Format(Angle, QStringLiteral("##0.00")));
    // While hidden only the angle changes; the list keeps its last turn.
    if (!Overlay) return;
    turnList();
    Redraw();
}

AstroOverlay::RotateEntry AstroOverlay::RotateBoxEntered(const QString& text, bool enterKey) const {
    try {
        QString box = text;
        const float v = StringOps::TextToSingle(box);
        // A value within ±180 keeps the text as typed. "200" becomes "180.0" on Enter, or
        // SingleToText(180) otherwise, and 180 gives scroll 18000.
        if (v > 180)
            box = enterKey ? Format(180.0f, QStringLiteral("0.0#")) : StringOps::SingleToText(180.0f);
        else if (v < -180)
            box = enterKey ? Format(-180.0f, QStringLiteral("0.0#")) : StringOps::SingleToText(-180.0f);
        const int16_t scroll = NumberFormat::RoundToInt16(double(StringOps::TextToSingle(box)) * 100);
        // The scroll bar refuses a value beyond its range.
        if (scroll < -32000 || scroll > 32000) throw KorError::standard(380, "hsbRotate");
        return {box, scroll};
    } catch (...) {
        // Any failure, including text that is not a number, resets the box to "0" and the scroll
        // value to 0.
        return {QStringLiteral("0"), 0};
    }
}

QString AstroOverlay::FocalBoxEntered(const QString& text) {
    // Each step that fails falls back to the user's focal length and the
    // handler goes on with the next step.
    QString box = text;
    auto fallBack = [&] {
        focal = KOR::UserFocalLength;
        box = focalText(focal);
    };
    try {
        focal = StringOps::TextToSingle(text);
    } catch (...) {
        fallBack();
    }
    try {
        box = focalText(focal);
    } catch (...) {
        fallBack();
    }
    // The overlay is redrawn only while it is shown; the new focal length is kept either way.
    if (Overlay) {
        try {
            Redraw();
        } catch (...) {
            fallBack();
        }
    }
    return box;
}

QString AstroOverlay::FocalUpDown(const QString& text) {
    // While the overlay is hidden, both the focal length and the text are left as they were.
    if (!Overlay) return text;
    focal = StringOps::TextToSingle(text);
    mdiDoc& d = Active.require();
    // Repaints the image without marks and draws the overlay over it; the
    // glyph list keeps its entries.
    d.PaintCCDImage();
    DrawOverlay();
    return focalText(focal);
}

void AstroOverlay::MagLimitChanged(const QString& text) {
    DisplayLimit = HundredfoldLimit(text);
    if (Overlay) Redraw();
}

void AstroOverlay::Mirror(int index) {
    try {
        if (index != 0 && index != 1) throw KorError::standard(9, "Mirror");
        mdiDoc& d = Active.require();
        // Colour images carry hue and saturation planes that must be mirrored along with the
        // working plane.
        const bool colour = d.ImageType == itColor;
        VBArray<float> planes[3];
        d.CopyFromFPDImage(planes[0]);
        if (colour) {
            d.CopyFromHueImage(planes[1]);
            d.CopyFromSatImage(planes[2]);
        }
        // "Mirror Y" reverses the rows, "Mirror X" the columns. Every plane is
        // turned before any is stored, so a failing library leaves them all.
        for (int p = 0; p < (colour ? 3 : 1); ++p) {
            // Index 0 uses fpMirX and 1 uses fpMirY; a non-zero status is shown and nothing is
            // stored.
            const int32_t status = index == 0 ? fpMirX(planes[p].ppsa()) : fpMirY(planes[p].ppsa());
            if (status != 0) {
                Ui::get().msgBox(KOR::FPStatusText(status), Ui::Exclamation, kOverlayTitle);
                return;
            }
        }
        d.CopyToFPDImage(planes[0]);
        if (colour) {
            d.CopyToHueImage(planes[1]);
            d.CopyToSatImage(planes[2]);
        }
        // The solution follows the pixels, so each keeps its sky position.
        ArrayOps::MirrorPlateSolution(d, index == 0, index == 1);
        // Dropped after the solution is mirrored, so no world coordinates from before the flip
        // remain.
        d.DropWorldCoordinates();
        // The image is shown again, then the overlay and marks are drawn over it without clearing
        // the glyph list first.
        d.DisplayImage(true, false, false, 0, 0);
        DrawOverlay();
        if (DrawMarks) DrawMarks(d);
    } catch (...) {
        KOR::ReportCurrentError(HelpContextID);
    }
}

// ---- Saving ---------------------------------------------------------------

QString AstroOverlay::GSCHeader() {
    return QStringLiteral("    RA          DEC      UNC    MAG  UNC      ID       CLASS  BP");
}

QString AstroOverlay::GSCLine(double raHours, double decDegrees, int16_t mag) {
    // "." whatever the locale: the file is read back by the ".gsc" reader.
    QString line = StringOps::HoursToHMS(raHours, DecimalPoint::Dot).leftJustified(12, ' ', true);
    line += StringOps::DeclinationToDMS(decDegrees, DecimalPoint::Dot).leftJustified(12, ' ', true);
    // For example, mag 950 gives "9.5", which prints as "09.50".
    const QString shortest = NumberFormat::General(mag / 100.0, DecimalPoint::Dot).left(5);
    // Columns 31 on, where the reader's field begins.
    line = line.leftJustified(30, ' ');
    line += Format(NumberFormat::Val(shortest), QStringLiteral("00.00"), DecimalPoint::Dot);
    return line;
}

namespace {
}  // namespace

void AstroOverlay::SaveOverlay() {
    // The pause object lets the tool timer resume when the method leaves by any path.
    FileIO::ToolTimerPause pause;
    Ui::SaveRequest r;
    r.title = QStringLiteral("Save Overlay Stars as:");
    r.filter = QStringLiteral("GSC Files (*.gsc)|*.gsc|Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    r.filterIndex = 1;
    r.initialName = QStringLiteral("overlay.gsc");
    // The overwrite question is left to MayOverwrite below, after the same-file check.
    r.overwritePrompt = false;
    const Ui::SaveResult res = Ui::get().saveFile(r);
    if (res.cancelled()) return;
    const QString path = res.path;
    KOR::SelectedFileName = path;

    // Neither the image being measured nor the list's own source is replaced.
    const mdiDoc* d = Active.get();
    const QString imageFile = d ? FileIO::DocumentFilePath(*d) : QString();
    if (FileIO::SameFile(path, imageFile) || FileIO::SameFile(path, HubName)) {
        Ui::get().msgBox(path + QStringLiteral(" is being measured; choose another name."), Ui::OKOnly, kOverlayTitle);
        return;
    }
    if (!FileIO::MayOverwrite(path)) return;

    // Latin-1 text with CR LF line ends. Rows 1 to hstars are written; the centre entry at index 0
    // is not.
    QByteArray text = GSCHeader().toLatin1() + "\r\n";
    for (int32_t i = 1; i <= List.hstars; ++i) {
        const size_t n = size_t(i);
        text += GSCLine(List.OverlayRA[n], List.OverlayDec[n], List.OverlayMag[n]).toLatin1() + "\r\n";
    }
    // A failed write is reported, and any existing file has already been approved for overwriting.
    if (!WriteWholeFile(path, text))
        Ui::get().msgBox(QStringLiteral("The overlay could not be written to ") + path + '.', Ui::OKOnly,
                         kOverlayTitle);
}

}  // namespace Astrometry
