// The multi-image photometry tool without its window: the parameters and the
// run state the window owns, Select Files, the checks and the run started by
// Execute (loading, calibration, identification, measurement, report lines,
// plots, the end of the run), and PerformPhotometry with the ensemble of the
// comparison stars. The window hands in what its controls hold and gets told
// what to show through RunView; everything else is plain state and functions,
// so a run can be driven headless.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/dochandle.h"
#include "extraction/starcandidate.h"

class QEventLoop;
class mdiDoc;

namespace SeriesPhot {

// The line end of the run's report lines and messages.
inline const QString kCRLF = QStringLiteral("\r\n");
// The magnitude error per unit of relative signal error.
inline constexpr double kMagPerRelativeError = 1.0857;  // 2.5 / ln 10

// The stars of every image: element (s, i) is star s on image i. Star 0 is
// the ensemble of the comparison stars, star 1 the variable V, stars 2.. the
// comparison stars C1, C2, ...; image column 1 holds the selection on the
// first image, column 0 is never used.
class StarTable {
public:
    StarTable() { Reset(33); }
    // Empty, bounds (0 To maxStar, 0 To 1).
    void Reset(int32_t maxStar);
    // The image bound raised to maxImage, keeping every record.
    void Extend(int32_t maxImage);
    int32_t UBoundStar() const { return stars_ - 1; }
    int32_t UBoundImage() const { return int32_t(cells_.size() / size_t(stars_)) - 1; }
    // KorError 9 outside the bounds.
    StarCandidate& operator()(int32_t s, int32_t i);
    const StarCandidate& operator()(int32_t s, int32_t i) const;
    // The table erased: no element at all until the next Reset.
    void Erase() { cells_.clear(); }

private:
    int32_t stars_ = 34;
    std::vector<StarCandidate> cells_;  // image-major, so Extend keeps the records
};

// Photometry output formats (opbOutputData).
enum OutputFormat : int16_t {
    ofDifferential = 0,
    ofEnsemble = 1,
    ofDifferentialExtraDecimals = 2,
    ofRawAperture = 3,
    ofAAVSOStandard = 4,
};

// Tracking modes (optTrackMode).
enum TrackMode : int16_t { tmTrackC1AndV = 0, tmTrackAll = 1, tmTrackC1 = 2 };

// The options, read once when Execute starts.
struct RunOptions {
    bool ToFile = false;             // "File on Hard Disk", else "DataLog"
    int16_t OutputData = ofDifferential;
    bool Manual = false;             // "Manual", else "Automatic"
    int16_t Track = tmTrackC1;       // optTrackMode
    bool Calibrate = false;          // "Auto-Calibrate"
};

// The texts of the window's radius and instrument boxes.
struct BoxTexts {
    QString StarD, inner, outer, Track, Zconstant, IntegrationTime, Gain, ReadoutNoise, DarkCurrent;
};

// What a click on an image reads from the window: the boxes and "Analysis".
struct ClickInputs : BoxTexts {
    bool Analysis = false;
};

// The boxes and options that Execute reads.
struct ExecuteInputs : BoxTexts {
    int16_t TimeZoneHours = 0;       // item value of the selected time zone
    QString OffSet, Helio;           // "True-Log" and heliocentric seconds
    RunOptions Options;
};

struct MultiImageRun {
    // ---- Parameters (the window's public values) ----
    float StarD = 6, inner = 9, outer = 15, Track = 20;
    float Zconstant = 25, Gain = 1, DarkCurrent = 1, IntegrationTime = 60, ReadoutNoise = 10;
    // Saved with the parameters; the window never sets them.
    int16_t TimeZone = 0;
    float ClockError = 0, HelioCorr = 0;

    // ---- Run state ----
    int32_t StarCount = 0;
    int32_t MaxStar = 33;
    StarTable StarData;
    int32_t IdentifyIndex = 0;
    QStringList FileList;            // (0) the folder, (1..FileCount) the names
    int32_t FileCount = 0;
    DocHandle Doc;                   // the run's image window (DocIndex)
    int32_t ImageNumber = 0;
    QString OutputFileName;
    bool AcceptFlag = false, SkipFlag = false, StopFlag = false, StarLost = false, ManualIdentify = false;
    QString FirstImageDate, FirstImageTime, FirstImageExposure;
    bool DateTimeFromFile = false;
    int16_t TimeZoneHours = 0;
    double ClockErrorSeconds = 0, HelioCorrSeconds = 0;
    int16_t ColSepOption = 0;
    QString ColSep = QStringLiteral(" ");

    // ---- While a run is in progress ----
    bool Running = false;
    bool CloseRequested = false;     // the tool window asked to close
    RunOptions Options;              // as read when Execute started
    BoxTexts Texts;                  // the boxes as typed when Execute started
    QEventLoop* Wait = nullptr;      // the manual wait, while it runs

    // The run's state after Initform: no star selected.
    void ClearStars();
};

// What the run tells its window; an unset member tells nothing.
struct RunView {
    std::function<void(int twips)> SetHeight;               // 5000 normal, 6600 with fraManual
    std::function<void(bool enabled)> EnableExecuteStop;
    std::function<void(const QString& caption)> SetIdentifyCaption;  // lblIdentify
    std::function<void(const QString& text)> SetVariableYes;        // lblVariableYes
    std::function<void(const QString& text)> SetNumberOfCompStars;  // lblNumberOfCompStars
    std::function<void(bool running)> SetRunning;           // controls off while a run is in progress
    std::function<void()> Initform;                         // the window's reset at the end of a run
};

// The procedures the run calls by name, each built (tests may stand in for
// them).
struct Seams {
    // A click on an image: a star selection, or a manual identification.
    std::function<void(MultiImageRun&, const DocHandle& clicked, const ClickInputs&, const RunView&)> BuildListOfStars;
    std::function<void(MultiImageRun&, const DocHandle& clicked, const RunView&)> IdentifyStarsManually;
    // Finds the stars on image thisimage: X, Y and Okay of its column.
    std::function<void(MultiImageRun&, int32_t thisimage)> IdentifyStars;
    // The report header: CreateMainHeader, then the format's own header.
    std::function<void(MultiImageRun&, QString& dlog)> CreateMainHeader;
    std::function<void(MultiImageRun&, int16_t format, QString& dlog)> CreateFormatHeader;
    // The format's line of image thisimage.
    std::function<void(MultiImageRun&, int16_t format, int32_t thisimage, QString& dlog)> FormatLine;
    std::function<void(MultiImageRun&)> PlotDifferentialData;
    std::function<void(MultiImageRun&)> PlotEnsembleData;
    // Unloads the plot window when it exists.
    std::function<void()> UnloadPhotoPlot;
};
Seams& seams();
// Every seam back to its built procedure.
void ResetSeams();

// A date or time of a document as text: a text as it is, a number (an
// unset date) as its general text.
QString VariantText(const QVariant& v);

// Select Files after the window's calibration question: the chosen files,
// the first one loaded (calibrated when calibrate) into a new image window
// that becomes the run's window and the current document. A selection whose
// first file does not load makes no window and leaves the earlier one.
// True when a new selection stands.
bool SelectFiles(MultiImageRun& r, bool calibrate);

// Execute: the checks, the report file, the header, the loop over the files
// and the end of the run. Returns when the run has ended.
void Execute(MultiImageRun& r, const ExecuteInputs& in, const RunView& view);

// Measures stars 1..StarCount of image thisimage on doc and forms the
// ensemble (star 0) when every star is usable.
void PerformPhotometry(MultiImageRun& r, mdiDoc& doc, int32_t thisimage);
// Star 0 of image thisimage: the sums of the comparison stars, their
// magnitude and its error. An error that cannot be evaluated makes the
// ensemble unusable and counts as a lost star.
void Ensemble(MultiImageRun& r, int32_t thisimage);
// StSum, StPix, SkSum and SkPix of star 0 of image thisimage: the sums over
// the comparison stars.
void SumComparisonStars(MultiImageRun& r, int32_t thisimage);

// The buttons of the run: Accept Stars, Skip Image, Stop.
void Accept(MultiImageRun& r);
void Skip(MultiImageRun& r);
void Stop(MultiImageRun& r);
// The tool window asks to close: a run in progress ends as after Stop.
void RequestClose(MultiImageRun& r);

// Image clicks while tool 10 is active: identification during a manual run,
// otherwise the star selection.
void AddStar(MultiImageRun& r, const DocHandle& clicked, const ClickInputs& in, const RunView& view);

// ---- Star selection and identification (starselection.cpp) ----

// A click on the clicked image before a run: the star there is centred,
// measured and added to the list, or removes the listed star it lies on (V:
// the whole list); the marks, labels, Execute and Stop and the ensemble of
// image 1 follow.
void BuildListOfStars(MultiImageRun& r, const DocHandle& clicked, const ClickInputs& in, const RunView& view);
// Finds the stars of image thisimage on the run's window from the previous
// image (image 1: from the selection) by the run's track mode, and redraws
// the window with their marks.
void IdentifyStars(MultiImageRun& r, int32_t thisimage);
// A click during a manual wait on the run's window: corrects the positions of
// image ImageNumber by the track mode and prompts for the next click. Clicks
// outside a wait or on another window do nothing.
void IdentifyStarsManually(MultiImageRun& r, const DocHandle& clicked, const RunView& view);
// The marks of stars 1..StarCount of image column on doc, owned by tool 10.
void DrawStarMarks(const MultiImageRun& r, mdiDoc& doc, int32_t column);

// The caption of lblIdentify during a manual wait, by the track mode.
QString IdentifyCaption(int16_t track);

}  // namespace SeriesPhot
