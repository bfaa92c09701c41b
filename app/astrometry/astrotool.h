// AstroTool: the Astrometry Tool without its window. It holds the state the
// tool's commands share (the bound document, the reference and target lists,
// the photometry radii and constants, the search radius, the image's epoch
// and pixel size) and owns the overlay; it binds to a document, re-binds on
// activation, marks clicks, draws the reference and target marks and keeps
// the settings. The window only forwards to it and shows what it holds.
#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "astrometry/overlay/astrooverlay.h"
#include "document/dochandle.h"

class mdiDoc;

namespace Astrometry {

// One reference star or target object.
struct AstrometryStar {
    QString Name;             // "R<n>" for references, the given name for targets
    float X = 0, Y = 0;       // centroid, image pixels
    double RA = 0, Dec = 0;   // hours, degrees
    float PMRA = 0, PMDec = 0;  // arcseconds per year
    float Mcat = 0;           // catalogue magnitude (targets: the fitted one)
    float RAResidual = 0, DecResidual = 0;  // arcseconds
    float RArms = 0, DECrms = 0;            // arcseconds
    float Mpho = 0;           // instrumental magnitude
};

class AstroTool {
public:
    static constexpr int32_t kTool = AstroOverlay::kTool;
    static constexpr int32_t kMaxStars = 24;
    static constexpr int32_t kRed = 255;
    static constexpr int32_t kGreen = 65280;
    static constexpr int32_t kYellow = 65535;
    static constexpr float kMarkTextSize = 10;

    AstroTool();

    // ---- Shared state ----------------------------------------------------
    // The overlay star list, its field and display state (Overlay, hsamoff,
    // hlinoff, Angle, Fast, focal, DisplayLimit, OverlaySource, CDRA, CDDec,
    // CDField, MagLimit, HubName, hstars) live in the overlay.
    AstroOverlay overlay;
    DocHandle Active;          // the tool's document
    int32_t RefSelected = 0, TargSelected = 0;
    // Elements 1 … count are the stars; element 0 is no star (TargStars'
    // element 0 is the image-centre record).
    std::vector<AstrometryStar> RefStars{1}, TargStars{1};
    float TargRadius = 6;      // search radius and mark radius, pixels
    float StarD = 6, inner = 9, outer = 15;  // aperture and sky annulus, pixels
    float Zconstant = 25, IntegrationTime = 60;
    QString epoch;             // the document's date text
    QString TargetName;
    // The MPC report dialog's values.
    int16_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    int16_t Obscode = 0, MPCReportFormat = 0, Note1Index = 0, Note2Index = 0;

    // Read by the solution and selection commands.
    bool DocHasSolution = false;
    float ImageEpoch = 0;      // decimal year
    float PixelWidthMM = 0, PixelHeightMM = 0;
    DocHandle PreviousActive;
    // "Select as Reference": enabled by a completed catalogue load, disabled
    // by one that failed.
    bool RefButtonEnabled = false;

    // ---- Binding ---------------------------------------------------------
    // Binds to the current document and resets everything: empty lists,
    // overlay and settings at their starting values, the image parameters
    // read from the document (KorError 91 when no document is open).
    void Initform();
    // The window's activation: true when the current document differs from
    // the bound one; the old one (when still open) is then redrawn without
    // marks and the caller re-initialises.
    bool Rebind();
    // The unload's last step: the tool's marks cleared from its document and
    // its mouse mode reset; a document that has gone is skipped.
    void ClearMarksOnUnload();

    // The decimal year of a date text "yyyy-mm-dd", kept to the precision its
    // text shows.
    static float DecimalYear(const QString& date);

    // The labels of the image parameters.
    struct ImageTexts {
        QString Name, Date, Epoch, XPixelSize, YPixelSize, FL;
    };
    ImageTexts ImageParameterTexts() const;

    // ---- Marks -----------------------------------------------------------
    // A release over an image: the red cross at the bound document's last
    // release position.
    void AddStar();
    // The marks of every reference, respectively target, with the current
    // search radius; they add glyphs and remove none.
    void DrawRef();
    void DrawTarg();
    void DrawRef(mdiDoc& d) const;
    void DrawTarg(mdiDoc& d) const;

    // ---- Catalogue readers ----------------------------------------------
    // Fill the overlay list for the overlay's field: the Hubble Guide Star
    // Catalog 1.1, USNO-A2.0 and USNO-SA2.0.
    void LoadHubbleCDROMStars();
    void LoadQuorrelCDROMStars();
    void LoadUSNOA20Stars();
    void LoadUSNOStars();
    // ---- Loading the overlay -------------------------------------------
    // "Select as Reference" (cmdRef) switched by the loads; the window sets it.
    std::function<void(bool)> EnableSelectAsReference;

    // The UCAC2 stars of the overlay field up to MagLimit, with their proper
    // motions and central epochs, at the catalogue's epoch 2000.0. Asks for
    // the catalogue folder and disc when needed; tells how many stars the
    // overlay holds, or why none could be searched.
    void LoadUCAC2Stars();
    // The reference-star files (refstarfiles.h); an empty path changes
    // nothing. Errors other than the readers' own messages go to the caller.
    void LoadHSTRefStars(const QString& refstarfil);
    void LoadGSCStars(const QString& refstarfil);
    void LoadDAT1Stars(const QString& refstarfil);
    void LoadBinStars(const QString& refstarfil);
    void LoadHTMLStars2(const QString& refstarfil);

    // ---- "Load Ref  Data" -------------------------------------------------
    // The window's part of the command: the "Select Overlay" dialog shown
    // modally on the overlay's field, and the rotation scroll bar set to 0
    // (its change re-projects a shown overlay) with the box showing "0".
    std::function<void()> ShowSelectOverlay;
    std::function<void()> ResetRotation;
    // "Load Ref  Data": the dialog, one yield, the reader of the chosen
    // source (KOR::Busy held), then the overlay centred on the image at angle
    // 0 and toggled. Raises what the centring and the toggle raise.
    void cmdLoadRefData_Click();
    // The reference-star file dialog and the reader of the chosen file's
    // extension; a Cancel loads nothing. A reader's error becomes "An error
    // was encountered while processing <path>".
    void GetOverlayFile();

    // ---- Settings --------------------------------------------------------
    // "Default": the built-in radii, constants and search radius (nothing saved).
    void Default();
    // "Save": the members to the store (no range check).
    void Save();
    // "Recall": the members from the store; radii above the boxes' 100.0
    // pixels come back as 100.0.
    void Recall();
};

}  // namespace Astrometry
