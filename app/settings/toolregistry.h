// The tool registry: which tool windows are open, which one is active, and
// the operations that act on all open tool windows at once.
//
// The window contract every tool window follows (each adds its own work):
// 1. The command that opens window W calls ShowTool("mdiW", load): W comes to
//    the front when its open flag is set, otherwise `load` creates it.
// 2. W's load places the window, calls ToolLoaded("mdiW", this) (open flag set,
//    window known to the registry), puts W into its starting state
//    (Initform) and restores its stored parameters where it keeps any.
// 3. W's activation calls ToolActivated(ttW).
// 4. W's unload does its own clean-up (its overlay marks, saving its
//    parameters) and then calls ToolUnloaded("mdiW"): open flag cleared,
//    ActiveTool back to ttNone.
// The registry reaches a loaded window only through ToolWindow, so the core
// here needs no widget.
//
// The busy flag KOR::Busy (shell/busy.h) belongs to the registry too: while
// set, the keep-in-front timer leaves the tool windows alone. A scoped
// operation holds KOR::BusyGuard; SetBusy/ClearBusy serve the callers whose
// busy span does not follow one scope (a save button's before and after).
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

class DocHandle;
class QObject;

namespace ToolManagement {

// One value per tool window that takes part: tt + the window's name without "mdi".
enum ToolType : int32_t {
    ttNone = 0,
    ttMainWindow = 1,
    ttDistTool = 5,
    ttPixTool = 6,
    ttPixelTool = 7,
    ttSingleStarPhotometry = 8,
    ttSingleImagePhotometry = 9,
    ttMultipleImagePhotometry = 10,
    ttExtractivePhotometry = 11,
    ttCalSetup = 13,
    ttAstroTool = 14,
    ttCrop = 16,
    ttHistogram = 17,
    ttFITSHeader = 18,
    ttCompute = 19,
    ttCustom = 20,
    ttNoise = 22,
    ttUnsharpMask = 23,
    ttHistogramShaping = 26,
    ttResample = 28,
    ttRotate = 29,
    ttBrightnessScaling = 30,
    ttRankProcess = 31,
    ttFloat = 32,
    ttPref = 33,
    ttButt = 34,
    ttFFTMask = 35,
    ttMultiProc = 36,
    ttProfileTool = 39,
    ttStarImageTool = 40,
    ttDDP = 43,
    ttHistory = 44,
    ttDeconvolution = 45,
    ttMinMax = 46,
    ttContour = 47,
    ttThreshold = 48,
    ttAutoFilter = 49,
    ttImageMask = 50,
    ttImageMath = 51,
    ttBlink = 52,
    ttRegister = 53,
    ttTopo = 54,
    ttExtreme = 55,
    ttAdapt = 56,
    ttPlanetary = 60,
    ttMultiBlink = 62,
    ttSpecTool = 65,
    ttMag = 66,
    ttBlur = 67,
    ttRegRGB = 68,
    ttCMY2RGB = 69,
    ttColorCalculator = 70,
    ttGradient = 72,
    ttAddGaussianNoise = 73,
    ttFITSEdit = 74,
    ttSmoothBackground = 75,
    ttConstantSigmaScaling = 76,
    ttSharpenHighValues = 78,
    ttWaveletIterativeFilter = 79,
    ttWaveletMedianFilter = 80,
    ttWaveletSpatialFilter = 81,
    ttFixVenetianBlind = 82,
    ttSyntheticCCDImage = 83,
    ttCreateSky = 85,
    ttCreateStars = 86,
    ttCreateObjects = 87,
    ttCreateRealStarfield = 88,
    ttCreateOneStar = 90,
    ttCreateStarGrid = 91,
    ttCreateOneObject = 92,
    ttSkyBackgroundFixer = 93,
    ttSyntheticImages = 94,
    ttFatStarFixer = 95,
    ttPatchTool = 96,
    ttPixelPusher = 97,
    ttRollingPinTool = 98,
    ttMakeFalseColorImage = 99,
    ttColorEffectsTool = 100,
    ttColorImageTool = 101,
    ttJoinColorsTool = 102,
    ttJoinRGBChannels = 103,
    ttJoinLRGBChannels = 104,
    ttSeriesAnalysisTool = 105,
    ttStarColorTool = 106,
    ttBatchProcessTool = 107,
    ttMagnitudeEstimationTool = 108,
    ttSelectROI = 109,
    ttCreateColorfromBayer = 110,
    ttBayerSettings = 111,
    ttAstrometricPlateSolutionTool = 112,
    ttMagnitudeExtractionTool = 113,
};

// The ToolType of the active tool window; ttNone when none is active.
extern int32_t ActiveTool;

// Open flags: true while window mdi<Tool> (frmMLog, frmNew for MLog, New) is
// loaded. The calibration setup, region-of-interest and Bayer conversion
// settings windows have none; ViewLoaded is never set.
extern bool DistToolLoaded, PixToolLoaded, PixelToolLoaded, SingleStarPhotometryLoaded,
    SingleImagePhotometryLoaded, MultipleImagePhotometryLoaded, ExtractivePhotometryLoaded, AstroToolLoaded,
    CropLoaded, HistogramLoaded, FITSHeaderLoaded, ComputeLoaded, CustomLoaded, NoiseLoaded, UnsharpMaskLoaded,
    HistogramShapingLoaded, ResampleLoaded, RotateLoaded, BrightnessScalingLoaded, RankProcessLoaded,
    FloatLoaded, PrefLoaded, ButtLoaded, FFTMaskLoaded, MultiProcLoaded, ProfileToolLoaded,
    StarImageToolLoaded, DDPLoaded, HistoryLoaded, DeconvolutionLoaded, MinMaxLoaded, ContourLoaded,
    ThresholdLoaded, AutoFilterLoaded, ImageMaskLoaded, ImageMathLoaded, BlinkLoaded, RegisterLoaded,
    TopoLoaded, ExtremeLoaded, AdaptLoaded, PlanetaryLoaded, MultiBlinkLoaded, SpecToolLoaded, MagLoaded,
    BlurLoaded, RegRGBLoaded, CMY2RGBLoaded, ColorCalculatorLoaded, GradientLoaded, AddGaussianNoiseLoaded,
    FITSEditLoaded, SmoothBackgroundLoaded, ConstantSigmaScalingLoaded, SharpenHighValuesLoaded,
    WaveletIterativeFilterLoaded, WaveletMedianFilterLoaded, WaveletSpatialFilterLoaded,
    FixVenetianBlindLoaded, SyntheticCCDImageLoaded, CreateSkyLoaded, CreateStarsLoaded, CreateObjectsLoaded,
    CreateRealStarfieldLoaded, CreateOneStarLoaded, CreateStarGridLoaded, CreateOneObjectLoaded,
    SkyBackgroundFixerLoaded, SyntheticImagesLoaded, FatStarFixerLoaded, PatchToolLoaded, PixelPusherLoaded,
    RollingPinToolLoaded, MakeFalseColorImageLoaded, ColorEffectsToolLoaded, ColorImageToolLoaded,
    JoinColorsToolLoaded, JoinRGBChannelsLoaded, JoinLRGBChannelsLoaded, SeriesAnalysisToolLoaded,
    StarColorToolLoaded, BatchProcessToolLoaded, MagnitudeEstimationToolLoaded, CreateColorfromBayerLoaded,
    AstrometricPlateSolutionToolLoaded, MagnitudeExtractionToolLoaded, LogLoaded, MLogLoaded, NewLoaded,
    RadiiLoaded, SlideShowLoaded, StarProfileLoaded, ViewLoaded;

// What the registry asks of a loaded tool window.
class ToolWindow {
public:
    // A window destroyed without its unload (with the main window, as its
    // child) leaves the registry: no pointer to it stays behind, and its
    // flag says it is closed.
    virtual ~ToolWindow();
    // Back to the starting state (after a file has been opened).
    virtual void Initform() {}
    // Runs the window's unload (step 4 of the contract) and closes it.
    virtual void UnloadTool() = 0;
    // True for a window whose UnloadTool itself waits while a run of its own
    // goes on (asking it to stop, closing once it has): the registry asks it
    // even then. Any other window is left alone while its command yields.
    virtual bool HoldsItsOwnUnload() const { return false; }
    // Enables or disables the whole window.
    virtual void SetToolEnabled(bool enabled) = 0;
    virtual void BringToFront() = 0;
    // The window's outer top and left edges in twips, in the main window's
    // client area, for "Save Current Tool Window Positions". A window that is
    // a widget reports where it stands (WindowOuterPositionTwips); one that
    // is not reports 0.
    virtual float OuterTopTwips() const;
    virtual float OuterLeftTwips() const;
};

// The contract's steps (see the top of this file).
// Returns true when it loaded the window, false when it brought it to the front.
bool ShowTool(const QString& windowName, const std::function<void()>& load);
void ToolLoaded(const QString& windowName, ToolWindow* window);
void ToolActivated(ToolType tool);
void ToolUnloaded(const QString& windowName);

// The open flag of a window ("mdiCrop", "frmMLog"), nullptr when it has none.
bool* OpenFlag(const QString& windowName);
// The loaded window of that name, nullptr when none is registered.
ToolWindow* LoadedWindow(const QString& windowName);

// Clears every open flag (start-up, before any window loads). ActiveTool stays.
void ClearToolFlags();
// Initform of the open image tools, after image files were opened as new documents.
void ReinitOpenTools();
// Unloads every open tool window except the few that stay (data log, magnitude
// estimation and extraction tools, and others listed with the code). A window
// whose command yields below the call is left until that command has
// returned, then unloaded; a window that holds its own unload (a run of its
// own still going) keeps its open flag.
void UnloadAllTools();
// The close of a tool window (receiver: the window, or the frame that hosts
// it) asked for while its own command yields below: kept, and asked again
// from the main loop once the command has returned; true when kept. A window
// that holds its own unload decides for itself.
bool KeepToolCloseWhileItsCommandYields(QObject* receiver);
// Enable -1: closes the histogram window and enables the open image tools and
// preferences; any other value disables them and the histogram window.
void EnableToolWindows(int16_t Enable);
void SetBusy();
void ClearBusy();
// ---- Entries the image windows call ----
// A tool that takes clicks on images registers its entries when it loads and
// removes them (nullptr) when it unloads. The image window calls the active
// tool's entry with the clicked document, the VB button bits (1 left, 2 right,
// 4 middle) and the Shift bits (1 Shift, 2 Ctrl, 4 Alt); the positions are on
// the document (PixelX, XPixelDown, XPixelUp ...). A tool without an entry is
// called nothing. Which tools the window calls on which event is the
// window's routing (mdiDoc's picView handlers): every release, the moves of
// ttAstroTool and ttMag, the press of ttMag.
using MouseEntry = std::function<void(const DocHandle& doc, int16_t Button, int16_t Shift)>;
enum class MouseEvent { Press, Move, Release };
void SetMouseEntry(ToolType tool, MouseEvent event, MouseEntry entry);
// Calls the entry of tool for event when one is registered; true when called.
bool CallMouseEntry(int32_t tool, MouseEvent event, const DocHandle& doc, int16_t Button, int16_t Shift);

// The mouse mode (the image's CurrentGlyph) a tool gives every image that
// becomes current while the tool is active, so that a drag on that image is
// drawn and recorded; it returns the mode of the tool's present options.
// A tool registers it when it loads and removes it (nullptr) when it unloads.
using MouseModeEntry = std::function<int32_t()>;
void SetMouseMode(ToolType tool, MouseModeEntry entry);
// The mode tool gives an image that becomes current; 0 when it gives none.
int32_t MouseModeOf(int32_t tool);

// The arrow-key moves of the crop window; Step is 1, or 10 with Shift.
struct ArrowEntries {
    std::function<void(int16_t Step)> MoveLeft, MoveRight, MoveUp, MoveDown;
};
void SetArrowEntries(ToolType tool, ArrowEntries entries);
// The entries of tool; empty entries when it registered none.
const ArrowEntries& GetArrowEntries(int32_t tool);

// False while a tool that draws on the image is active (multi-image processing,
// fat-star fixer, patch tool, pixel pusher, star colour tool).
bool AllowAutoSize();

}  // namespace ToolManagement
