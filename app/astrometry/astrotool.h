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

// The title of the tool's advisory boxes.
inline const QString kAdvisory = QStringLiteral("Korvane advisory.");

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

// The report data dialog's boxes and lists as texts and indexes.
struct ReportData {
    QString Day, Month, Year, Hour, Minute, Second, ObsCode;
    int32_t ReportType = 0, Note1 = 0, Note2 = 0, Orbit = 0;
    bool Discovery = false;
    QString Number, Designation;          // txtField1, txtField3
    QString Name, Date, Time;             // the disk-report boxes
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
    // The MPC report dialog's values. Obscode is the three-character code as
    // written ("007", "G96", "XXX"), three blanks when none.
    int16_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    QString Obscode = QStringLiteral("   ");
    int16_t MPCReportFormat = 0, Note1Index = 0, Note2Index = 0;
    QString target, daytime;   // the disk-report boxes' name and time texts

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

    // ---- Window hooks ------------------------------------------------------
    // What the selection and solution commands show; each may be left empty
    // (no window).
    enum Button { bnFocal, bnTarg, bnDataLog, bnDiskFile, bnMPC };
    struct View {
        std::function<void(const QString& x, const QString& y)> ShowPixelSize;  // lblX/YPixelSize
        std::function<void(const QString& ra, const QString& dec)> ShowLocation;  // lblLoc(0), lblLoc(1)
        std::function<void(const QString& ref, const QString& pho)> ShowMagnitudes;  // lblRefMag, lblPhoMag
        std::function<void(int32_t)> ShowNumRef, ShowNumTarg;
        std::function<void(Button, bool)> EnableButton;
        // txtFL (and lblFL when label is not null).
        std::function<void(const QString& box, const QString& label)> ShowFocal;
        std::function<void(const QString&)> ShowRotation;  // txtRotate
        // hsbRotate's value; its change handler turns the overlay. Without a
        // window the overlay turns itself.
        std::function<void(int16_t)> SetRotationScroll;
        // The modal "Enter Target Name" dialog, offering "T<number>"; it sets
        // TargetName when "Done" closes it.
        std::function<void(int32_t number)> AskTargetName;
        // The modal report data dialog (mdiAstroRep) in its MPC layout (mpc
        // true) or its disk-report layout, its boxes filled from `data`; true
        // when OK closed it (its OK has then called TakeReportData).
        std::function<bool(const ReportData& data, bool mpc)> ShowReportData;
    };
    View view;

    // ---- Plate solution and magnitudes ------------------------------------
    // Solves the plate from RefStars 1 … RefSelected, stores the solution on
    // the document, fills the residuals, gives the sky position of (TargX,
    // TargY) and the rms values, and refines focal and Angle. Degenerate
    // references raise KorError 5 before anything changes.
    void ReduceAstrometry(float& TargX, float& TargY, double& TargRA, double& TargDEC, float& RArms,
                          float& DECrms);
    // The catalogue magnitude of every target from the references' fit.
    void ReducePhotometry();
    // Position angle and focal length implied by the stored solution.
    void RefinePositionAngleAndFocalLength(float& PA, float& FL) const;
    // "Refine Focal Length and P.A.": solve, refine, turn the overlay by the
    // rotation scroll bar and redraw overlay, references and targets.
    void cmdFocal_Click();
    // Re-solves with the current lists, converts the targets and appends the
    // two FITS history lines (the report commands call it).
    void RecordSolution();
    // The residuals window's text: one line per reference; empty with fewer
    // than four references (the window is then hidden).
    QString ResidualsText() const;
    // One residual as the window writes it: "+0.01", "-0.25", " 0.00".
    static QString ResidualText(float v);
    // The mouse-move display over the image of `over` at pixel (X, Y):
    // change false leaves the labels as they are.
    struct Coordinates {
        bool change = false;
        QString ra, dec;
    };
    Coordinates DisplayCoordinates(const DocHandle& over, float X, float Y) const;

    // ---- Selection ---------------------------------------------------------
    // "Select as Reference", "Select as Target": run-time errors go to
    // KOR::ReportError with the tool's help context.
    void cmdRef_Click();
    void cmdTarg_Click();
    void cmdClrRef_Click();
    void cmdClrTarg_Click();
    // The overlay star (1 … hstars) whose marker lies in the square window of
    // half-width TargRadius about (x, y) nearest to it, the later one on a
    // tie; 0 when none.
    int32_t MatchOverlayStar(float x, float y) const;
    // The instrumental magnitude at (x, y) with integration time 60 and zero
    // point 20; -999 when the measurement fails.
    float MeasureMagnitude(mdiDoc& d, float x, float y) const;
    int HelpContextID = 0;

    // ---- Reports (astroreport.cpp) ----------------------------------------
    // The full astrometry report and the coordinates report, CR LF lines in
    // the user's decimal separator; names are normalised and stored back.
    void GenerateReport(QString& dlog);
    // The same with the target name, date and time lines given.
    void GenerateReport(QString& dlog, const QString& name, const QString& date, const QString& time);
    void GenerateCoordinates(QString& dlog);
    // "Data Log": the coordinates report on a solved document, otherwise
    // RecordSolution and the full report, appended to the data log.
    void cmdDataLogReport_Click();
    // "Disk File": the dialog's disk layout, the save dialog, the overwrite
    // question, RecordSolution and the report followed by one CR LF.
    void cmdDiskFileReport_Click();
    // "MPC": the dialog's MPC layout (Cancel ends), the save dialog, the
    // overwrite question and SaveMPCToFile.
    void cmdMPCReport_Click();
    // Re-solves at target 1 and writes its observation line; false when the
    // file could not be written (the old file then stays whole).
    bool SaveMPCToFile(const QString& fil, bool append);
    // The 80-column observation line of target 1 from the values as they stand.
    QString MPCLine() const;
    // The dialog's OK: every box taken; false when a required input is
    // invalid (the caller shows the message and stays open).
    bool TakeReportData(const ReportData& data, bool mpc);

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
