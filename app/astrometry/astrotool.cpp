/*
 * Binds the Astrometry Tool to one document and holds its shared state. Initform resets the star
 * lists, the radii and the image parameters, and it must run before the other commands, which
 * reach the document through Active. Rebind detects a change of active document so the window can
 * re-initialise, and ClearMarksOnUnload removes the tool's glyphs at the end. Reference and target
 * marks are drawn from the lists, both on request and through the overlay's DrawMarks hook
 * whenever it repaints. The catalogue and reference-file loaders fill the overlay list and say
 * whether "Select as Reference" may be used; cmdLoadRefData_Click then centres the overlay and
 * toggles it.
 */
#include "astrometry/astrotool.h"

#include <QDir>
#include <algorithm>

#include "astrometry/gscreader.h"
#include "astrometry/quorrelreader.h"
#include "astrometry/usnoreader.h"
#include "astrometry/catalogues/refstarfiles.h"
#include "astrometry/catalogues/ucac2.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/savefitsas.h"
#include "base/busy.h"
#include "base/doevents.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "base/numberformat.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Astrometry {

namespace {

// The largest radius the boxes' up-downs hold, pixels.
constexpr float kBoxRadiusMax = 100;

}  // namespace

// The overlay calls this hook when it repaints, so the reference and target marks come back each
// time it redraws the image.
AstroTool::AstroTool() {
    overlay.DrawMarks = [this](mdiDoc& d) {
        DrawRef(d);
        DrawTarg(d);
    };
}

void AstroTool::Initform() {
    // Binding comes first, because require() on the new handle supplies the document for
    // everything below.
    Active = DocHandle::current();
    mdiDoc& d = Active.require();
    d.CurrentGlyph = cgPoint;

    overlay.Initialise(Active);
    RefSelected = 0;
    // Each list is cut back to its single placeholder element 0, so stars are counted from 1 and
    // the draw loops run from 1 to the selected count.
    RefStars.assign(1, AstrometryStar{});
    TargSelected = 0;
    TargStars.assign(1, AstrometryStar{});
    RefButtonEnabled = false;
    StarD = 6;
    inner = 9;
    outer = 15;
    Zconstant = 25;
    IntegrationTime = 60;
    TargRadius = 6;

    epoch = d.ImageDateMidpoint.toString();
    // ImageEpoch is the decimal year of the document's date text; see DecimalYear for how it is
    // derived.
    ImageEpoch = DecimalYear(epoch);
    PixelWidthMM = d.PixelWidth / 1000;
    PixelHeightMM = d.PixelHeight / 1000;
    // The document's focal length whether or not it carries a solution.
    overlay.focal = d.FocalLength != 0 ? float(d.FocalLength) : KOR::UserFocalLength;
    DocHasSolution = d.AstrometrySet;
}

bool AstroTool::Rebind() {
    const DocHandle current = DocHandle::current();
    // The same slot and number mean the same document, so nothing changes and the caller need not
    // re-initialise.
    if (current.slot() == Active.slot() && current.number() == Active.number()) return false;
    PreviousActive = Active;
    Active = current;
    if (mdiDoc* old = PreviousActive.get()) {
        // Paints over the marks on the screen; they stay in its glyph list.
        old->Display_DrawChunk();
        // The handle is resolved again after the redraw instead of reusing old, so GlyphExists is
        // cleared only on a document the handle still finds.
        if (mdiDoc* still = PreviousActive.get()) still->GlyphExists = false;
    }
    return true;
}

void AstroTool::ClearMarksOnUnload() {
    // The overlay list is emptied even when the bound document has already gone.
    overlay.List.Clear();
    mdiDoc* d = Active.get();
    if (!d) return;
    // Any exception raised while clearing glyphs becomes an advisory box instead of escaping the
    // unload.
    try {
        d->Draw_ClearMyGlyphs(kTool);
        if (mdiDoc* still = Active.get()) still->CurrentGlyph = 0;
    } catch (...) {
        Ui::get().message({QStringLiteral("Error exiting Astrometry Tool."), QStringLiteral("Korvane advisory.")});
    }
}

// Month and day count from the start of the year: "2024-07-01" gives 2024 + 6/12 + 0.5/365.25 ≈
// 2024.50137. The round trip through text leaves the float equal to the value its text shows, so a
// value that is printed and read back compares equal.
float AstroTool::DecimalYear(const QString& date) {
    const double year = NumberFormat::Val(date.mid(0, 4));
    const double month = NumberFormat::Val(date.mid(5, 2));
    const double day = NumberFormat::Val(date.mid(8, 2));
    const float decimal = float(year + (month - 1) / 12 + (day - 0.5) / 365.25);
    return StringOps::TextToSingle(StringOps::SingleToText(decimal));
}

AstroTool::ImageTexts AstroTool::ImageParameterTexts() const {
    const mdiDoc& d = Active.require();
    const QString mm = QStringLiteral(" [mm]");
    return {d.OriginalFileName,
            epoch,
            NumberFormat::Format(ImageEpoch, QStringLiteral("####.#####")),
            StringOps::SingleToText(PixelWidthMM) + mm,
            StringOps::SingleToText(PixelHeightMM) + mm,
            StringOps::SingleToText(overlay.focal)};
}

void AstroTool::AddStar() {
    mdiDoc& d = Active.require();
    // Uses the document's last release position; the cross reaches 2 pixels to each side of it,
    // horizontally and vertically.
    const float x = d.XPixelUp, y = d.YPixelUp;
    d.Draw_Line(x - 2, y, x + 2, y, kRed, kTool);
    d.Draw_Line(x, y - 2, x, y + 2, kRed, kTool);
}

void AstroTool::DrawRef() { DrawRef(Active.require()); }
void AstroTool::DrawTarg() { DrawTarg(Active.require()); }

void AstroTool::DrawRef(mdiDoc& d) const {
    for (int32_t i = 1; i <= RefSelected; ++i) {
        const AstrometryStar& s = RefStars[size_t(i)];
        // Circles use TargRadius, so a changed search radius changes every circle at the next
        // draw. The labels R1, R2 … follow list order and sit one radius to the right of the
        // centroid.
        d.Draw_Circle(s.X, s.Y, TargRadius, kGreen, kTool);
        d.Draw_Text(s.X + TargRadius, s.Y, QStringLiteral("R%1").arg(i), kMarkTextSize, kGreen, kTool);
    }
}

void AstroTool::DrawTarg(mdiDoc& d) const {
    for (int32_t i = 1; i <= TargSelected; ++i) {
        const AstrometryStar& s = TargStars[size_t(i)];
        d.Draw_Circle(s.X, s.Y, TargRadius, kYellow, kTool);
        d.Draw_Text(s.X + TargRadius, s.Y, s.Name, kMarkTextSize, kYellow, kTool);
    }
}

// These are the same values Initform sets; nothing is written to the store.
void AstroTool::Default() {
    StarD = 6;
    inner = 9;
    outer = 15;
    IntegrationTime = 60;
    Zconstant = 25;
    TargRadius = 6;
}

void AstroTool::Save() {
    ToolManagement::AstroToolParameters& p = ToolManagement::Parameters.AstroTool;
    p.StarD = StarD;
    p.inner = inner;
    p.outer = outer;
    p.TargRadius = TargRadius;
    p.Zconstant = Zconstant;
    p.IntegrationTime = IntegrationTime;
    // Writes this tool's entry only, and the values are not range-checked on the way out.
    ToolManagement::SaveSettingToolParameters(ToolManagement::ttAstroTool);
}

void AstroTool::Recall() {
    ToolManagement::GetSettingToolParameters(ToolManagement::ttAstroTool);
    const ToolManagement::AstroToolParameters& p = ToolManagement::Parameters.AstroTool;
    // The store admits radii up to 1000; the boxes show at most 100.0, and
    // the radii measured are the radii shown.
    StarD = std::min(p.StarD, kBoxRadiusMax);
    inner = std::min(p.inner, kBoxRadiusMax);
    outer = std::min(p.outer, kBoxRadiusMax);
    // TargRadius and the two constants come back exactly as stored, without the clamp applied to
    // the other radii.
    TargRadius = p.TargRadius;
    Zconstant = p.Zconstant;
    IntegrationTime = p.IntegrationTime;
}

// The survey readers report the state they leave "Select as Reference" in;
// the window hears it through the same hook as the other loads.
void AstroTool::LoadHubbleCDROMStars() {
    // The reader sets RefButtonEnabled itself; the hook only passes that state on to the window's
    // button.
    Astrometry::LoadHubbleCDROMStars(overlay, RefButtonEnabled);
    if (EnableSelectAsReference) EnableSelectAsReference(RefButtonEnabled);
}
void AstroTool::LoadQuorrelCDROMStars() {
    Astrometry::LoadQuorrelCDROMStars(overlay, RefButtonEnabled);
    if (EnableSelectAsReference) EnableSelectAsReference(RefButtonEnabled);
}
void AstroTool::LoadUSNOA20Stars() {
    Astrometry::LoadUSNOA20Stars(overlay, RefButtonEnabled);
    if (EnableSelectAsReference) EnableSelectAsReference(RefButtonEnabled);
}
void AstroTool::LoadUSNOStars() {
    Astrometry::LoadUSNOStars(overlay, RefButtonEnabled);
    if (EnableSelectAsReference) EnableSelectAsReference(RefButtonEnabled);
}
// ---- Loading the overlay ---------------------------------------------------

void AstroTool::LoadUCAC2Stars() {
    OverlayStarList& list = overlay.List;
    const OverlayField& f = overlay.Field;
    // When the folder check fails the list is left as it was; when the disc check fails, the list
    // is emptied by setting hstars to 0.
    if (!EnsureUCAC2Folder()) return;
    const QString folder = UCAC2Folder();
    if (!EnsureUCAC2Disc(folder, f.CDDec)) {
        list.hstars = 0;
        return;
    }
    // The box is CDField wide in degrees of right ascension, as the catalogue
    // search takes it, not widened by sec δ.
    const UCAC2Search found = SearchUCAC2(folder, f.CDRA * 15, f.CDDec, f.CDField, f.CDField);
    // These three statuses empty the list and explain why in a box; an otherwise successful search
    // with no stars empties it silently below.
    if (found.status == UCAC2Search::kNoIndex || found.status == UCAC2Search::kFailed ||
        found.status == UCAC2Search::kNoTempFile) {
        list.hstars = 0;
        QString text;
        if (found.status == UCAC2Search::kNoIndex)
            text = QStringLiteral("No UCAC2 catalogue index was found in ") + QDir::cleanPath(folder) + '.';
        else if (found.status == UCAC2Search::kFailed)
            text = QStringLiteral("The UCAC2 search failed; no stars were loaded.");
        else
            text = QStringLiteral("No temporary file could be made for the UCAC2 search; no stars were loaded.");
        Ui::get().msgBox(text, Ui::OKOnly, kAdvisory);
        return;
    }
    if (found.stars.empty()) {
        list.hstars = 0;
        return;
    }
    // The list is reset to its centre element alone. The epoch vectors get a matching placeholder
    // at 0, so each push_back lands at the same index j as the star in the list.
    list.Dimension(0);
    overlay.OverlayEpochRA.assign(1, 0);
    overlay.OverlayEpochDec.assign(1, 0);
    for (const UCAC2Star& s : found.stars) {
        // Stars whose Mag100 exceeds MagLimit are skipped and leave no entry in any of the arrays.
        if (s.Mag100 > float(f.MagLimit)) continue;
        list.Add(s.RA, s.Dec, NumberFormat::RoundToInt16(s.Mag100));
        // Add has just raised hstars, so j is the index of the star just added.
        const size_t j = size_t(list.hstars);
        // Positions stay at the catalogue's epoch 2000.0: the plate
        // solution carries each reference to the image's epoch once.
        list.OverlayPMRA[j] = s.PMRA;
        list.OverlayPMDec[j] = s.PMDec;
        overlay.OverlayEpochRA.push_back(s.EpochRA);
        overlay.OverlayEpochDec.push_back(s.EpochDec);
    }
    // Element 0 carries the field centre's RA and Dec, not a star.
    list.OverlayRA[0] = f.CDRA;
    list.OverlayDec[0] = f.CDDec;
    // FormatOverlay runs only when at least one star passed the magnitude limit.
    if (list.hstars >= 1) FormatOverlay(list);
    Ui::get().msgBox(QStringLiteral("Overlay contains %1 stars.").arg(list.hstars), Ui::OKOnly, kAdvisory);
    if (EnableSelectAsReference) EnableSelectAsReference(true);
    Ui::get().setBusy(false);
}

void AstroTool::LoadHSTRefStars(const QString& refstarfil) { Astrometry::LoadHSTRefStars(overlay.List, refstarfil); }
void AstroTool::LoadGSCStars(const QString& refstarfil) { Astrometry::LoadGSCStars(overlay.List, refstarfil); }
void AstroTool::LoadDAT1Stars(const QString& refstarfil) { Astrometry::LoadDAT1Stars(overlay.List, refstarfil); }
void AstroTool::LoadHTMLStars2(const QString& refstarfil) { Astrometry::LoadHTMLStars2(overlay.List, refstarfil); }

void AstroTool::LoadBinStars(const QString& refstarfil) {
    // A failed load disables the reference button; a successful one leaves the button as it was.
    if (!Astrometry::LoadBinStars(overlay.List, refstarfil, overlay.Field.MagLimit) && EnableSelectAsReference)
        EnableSelectAsReference(false);
}

// ---- "Load Ref  Data" -------------------------------------------------------

void AstroTool::cmdLoadRefData_Click() {
    if (ShowSelectOverlay) ShowSelectOverlay();
    // One yield lets pending events run before the busy section starts.
    KOR::DoEvents();
    {
        // Busy is held only for the load itself; the guard ends with the block, before the
        // centring.
        const KOR::BusyGuard busy;
        switch (overlay.Field.OverlaySource) {
        case osHubbleGSC: LoadHubbleCDROMStars(); break;
        case osQuorrel: LoadQuorrelCDROMStars(); break;
        case osUSNOSA2: LoadUSNOStars(); break;
        case osUSNOA2: LoadUSNOA20Stars(); break;
        case osUCAC2: LoadUCAC2Stars(); break;
        case osReferenceFile: GetOverlayFile(); break;
        default: break;
        }
    }
    const OverlayStarList& list = overlay.List;
    // A centre pixel of (0, 0) counts as unset, and the overlay is then centred on the image: Xmax
    // 1536 gives 768. Otherwise the stored centre is rounded to int16.
    if (list.OverlayX[0] == 0 && list.OverlayY[0] == 0) {
        const mdiDoc& d = Active.require();
        overlay.hsamoff = d.Xmax / 2;
        overlay.hlinoff = d.Ymax / 2;
    } else {
        overlay.hsamoff = NumberFormat::RoundToInt16(list.OverlayX[0]);
        overlay.hlinoff = NumberFormat::RoundToInt16(list.OverlayY[0]);
    }
    // Angle and the window's rotation control are both set to 0 before the overlay is toggled.
    overlay.Angle = 0;
    if (ResetRotation) ResetRotation();
    overlay.ToggleOverlay();
}

void AstroTool::GetOverlayFile() {
    Ui::OpenRequest req;
    req.title = QStringLiteral("Select Hubble Guidestar File");
    req.filter = QStringLiteral(
        "Hubble GSC Files (*.ref)|*.ref|Quorrel GSC Files (*.gsc)|*.gsc|Celestial Object Reference Network Files "
        "(*.dat1,*.bin)|*.dat1;*.bin|USNO Files (*.txt,*.html,*.gz)|*.txt;*.html;*.gz|All Guidstar Files "
        "(*.ref,*.gsc,*.dat1,*.bin,*.txt,*.html,*.gz)|*.ref;*.gsc;*.dat1;*.bin;*.txt;*.html;*.gz|All Files "
        "(*.*)|*.*");
    // Index 6 preselects the last filter, All Files.
    req.filterIndex = 6;
    Ui::OpenResult chosen;
    {
        // The tool timer is paused only while the dialog is open.
        const FileIO::ToolTimerPause pause;
        chosen = Ui::get().openFiles(req);
    }
    // A Cancel returns here, which skips the SetToolTimer call at the end.
    if (chosen.cancelled()) return;
    // Only the first chosen path is used, and it is stored as HubName before any reading starts.
    overlay.HubName = chosen.paths.front();
    const QString path = overlay.HubName;
    try {
        // ReferenceFileKindOf judges the file's kind from its path, and that kind picks the
        // reader.
        switch (ReferenceFileKindOf(path)) {
        case ReferenceFileKind::HSTRef: LoadHSTRefStars(path); break;
        case ReferenceFileKind::GSC: LoadGSCStars(path); break;
        case ReferenceFileKind::DAT1: LoadDAT1Stars(path); break;
        case ReferenceFileKind::Bin: LoadBinStars(path); break;
        case ReferenceFileKind::USNOExtract: LoadHTMLStars2(path); break;
        }
        // Any load that returns without throwing enables "Select as Reference".
        RefButtonEnabled = true;
        if (EnableSelectAsReference) EnableSelectAsReference(true);
    } catch (...) {
        // The readers close their files on every way out.
        Ui::get().msgBox(QStringLiteral("An error was encountered while processing ") + path, Ui::OKOnly,
                         QStringLiteral("KOR"));
    }
    // This runs after a successful load and after a caught error alike.
    FileIO::SetToolTimer(true);
}

}  // namespace Astrometry
