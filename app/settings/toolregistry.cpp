/*
 * Keeps track of which tool windows are open, by window name. Each name has a bool flag, found
 * through the kFlags table, and a map from name to the live ToolWindow that registered itself.
 * ShowTool, ToolLoaded and ToolUnloaded take a window through its life, and the ToolWindow
 * destructor drops every map entry that points at it and clears those flags. The bulk operations
 * (UnloadAllTools, ReinitOpenTools, EnableToolWindows) walk fixed name lists and act only where a
 * flag is set, and unloads or closes that arrive while a window's own command is yielding are
 * handed to KOR::WhenLoopIsFree to run later. The file also keeps per-tool tables of mouse,
 * mouse-mode and arrow entries that the image windows call.
 */
#include "toolregistry.h"

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <map>
#include <vector>

#include "base/busy.h"
#include "base/doevents.h"

namespace ToolManagement {

// Set only by ToolActivated. It goes back to ttNone on every ToolUnloaded, even when the window
// closed was not the active one, and AllowAutoSize then returns true.
int32_t ActiveTool = ttNone;
// Each flag is reached by name only through kFlags. A flag with no kFlags row is never set by
// ToolLoaded or cleared by ClearToolFlags.
bool DistToolLoaded = false, PixToolLoaded = false, PixelToolLoaded = false,
    SingleStarPhotometryLoaded = false, SingleImagePhotometryLoaded = false,
    MultipleImagePhotometryLoaded = false, ExtractivePhotometryLoaded = false, AstroToolLoaded = false,
    CropLoaded = false, HistogramLoaded = false, FITSHeaderLoaded = false, ComputeLoaded = false,
    CustomLoaded = false, NoiseLoaded = false, UnsharpMaskLoaded = false, HistogramShapingLoaded = false,
    ResampleLoaded = false, RotateLoaded = false, BrightnessScalingLoaded = false, RankProcessLoaded = false,
    FloatLoaded = false, PrefLoaded = false, ButtLoaded = false, FFTMaskLoaded = false,
    MultiProcLoaded = false, ProfileToolLoaded = false, StarImageToolLoaded = false, DDPLoaded = false,
    HistoryLoaded = false, DeconvolutionLoaded = false, MinMaxLoaded = false, ContourLoaded = false,
    ThresholdLoaded = false, AutoFilterLoaded = false, ImageMaskLoaded = false, ImageMathLoaded = false,
    BlinkLoaded = false, RegisterLoaded = false, TopoLoaded = false, ExtremeLoaded = false,
    AdaptLoaded = false, PlanetaryLoaded = false, MultiBlinkLoaded = false, SpecToolLoaded = false,
    MagLoaded = false, BlurLoaded = false, RegRGBLoaded = false, CMY2RGBLoaded = false,
    ColorCalculatorLoaded = false, GradientLoaded = false, AddGaussianNoiseLoaded = false,
    FITSEditLoaded = false, SmoothBackgroundLoaded = false, ConstantSigmaScalingLoaded = false,
    SharpenHighValuesLoaded = false, WaveletIterativeFilterLoaded = false, WaveletMedianFilterLoaded = false,
    WaveletSpatialFilterLoaded = false, FixVenetianBlindLoaded = false, SyntheticCCDImageLoaded = false,
    CreateSkyLoaded = false, CreateStarsLoaded = false, CreateObjectsLoaded = false,
    CreateRealStarfieldLoaded = false, CreateOneStarLoaded = false, CreateStarGridLoaded = false,
    CreateOneObjectLoaded = false, SkyBackgroundFixerLoaded = false, SyntheticImagesLoaded = false,
    FatStarFixerLoaded = false, PatchToolLoaded = false, PixelPusherLoaded = false,
    RollingPinToolLoaded = false, MakeFalseColorImageLoaded = false, ColorEffectsToolLoaded = false,
    ColorImageToolLoaded = false, JoinColorsToolLoaded = false, JoinRGBChannelsLoaded = false,
    JoinLRGBChannelsLoaded = false, SeriesAnalysisToolLoaded = false, StarColorToolLoaded = false,
    BatchProcessToolLoaded = false, MagnitudeEstimationToolLoaded = false, CreateColorfromBayerLoaded = false,
    AstrometricPlateSolutionToolLoaded = false, MagnitudeExtractionToolLoaded = false, LogLoaded = false,
    MLogLoaded = false, NewLoaded = false, RadiiLoaded = false, SlideShowLoaded = false,
    StarProfileLoaded = false, ViewLoaded = false;

namespace {

// Links a window name to its open flag.
struct FlagEntry {
    const char* window;
    bool* flag;
};

// OpenFlag scans this table in order and the first exact, case-sensitive match wins. The names do
// not all share one prefix ("frmMLog", "frmNew").
const FlagEntry kFlags[] = {
    {"mdiDistTool", &DistToolLoaded},
    {"mdiPixTool", &PixToolLoaded},
    {"mdiPixelTool", &PixelToolLoaded},
    {"mdiSingleStarPhotometry", &SingleStarPhotometryLoaded},
    {"mdiSingleImagePhotometry", &SingleImagePhotometryLoaded},
    {"mdiMultipleImagePhotometry", &MultipleImagePhotometryLoaded},
    {"mdiExtractivePhotometry", &ExtractivePhotometryLoaded},
    {"mdiAstroTool", &AstroToolLoaded},
    {"mdiCrop", &CropLoaded},
    {"mdiHistogram", &HistogramLoaded},
    {"mdiFITSHeader", &FITSHeaderLoaded},
    {"mdiCompute", &ComputeLoaded},
    {"mdiCustom", &CustomLoaded},
    {"mdiNoise", &NoiseLoaded},
    {"mdiUnsharpMask", &UnsharpMaskLoaded},
    {"mdiHistogramShaping", &HistogramShapingLoaded},
    {"mdiResample", &ResampleLoaded},
    {"mdiRotate", &RotateLoaded},
    {"mdiBrightnessScaling", &BrightnessScalingLoaded},
    {"mdiRankProcess", &RankProcessLoaded},
    {"mdiFloat", &FloatLoaded},
    {"mdiPref", &PrefLoaded},
    {"mdiButt", &ButtLoaded},
    {"mdiFFTMask", &FFTMaskLoaded},
    {"mdiMultiProc", &MultiProcLoaded},
    {"mdiProfileTool", &ProfileToolLoaded},
    {"mdiStarImageTool", &StarImageToolLoaded},
    {"mdiDDP", &DDPLoaded},
    {"mdiHistory", &HistoryLoaded},
    {"mdiDeconvolution", &DeconvolutionLoaded},
    {"mdiMinMax", &MinMaxLoaded},
    {"mdiContour", &ContourLoaded},
    {"mdiThreshold", &ThresholdLoaded},
    {"mdiAutoFilter", &AutoFilterLoaded},
    {"mdiImageMask", &ImageMaskLoaded},
    {"mdiImageMath", &ImageMathLoaded},
    {"mdiBlink", &BlinkLoaded},
    {"mdiRegister", &RegisterLoaded},
    {"mdiTopo", &TopoLoaded},
    {"mdiExtreme", &ExtremeLoaded},
    {"mdiAdapt", &AdaptLoaded},
    {"mdiPlanetary", &PlanetaryLoaded},
    {"mdiMultiBlink", &MultiBlinkLoaded},
    {"mdiSpecTool", &SpecToolLoaded},
    {"mdiMag", &MagLoaded},
    {"mdiBlur", &BlurLoaded},
    {"mdiRegRGB", &RegRGBLoaded},
    {"mdiCMY2RGB", &CMY2RGBLoaded},
    {"mdiColorCalculator", &ColorCalculatorLoaded},
    {"mdiGradient", &GradientLoaded},
    {"mdiAddGaussianNoise", &AddGaussianNoiseLoaded},
    {"mdiFITSEdit", &FITSEditLoaded},
    {"mdiSmoothBackground", &SmoothBackgroundLoaded},
    {"mdiConstantSigmaScaling", &ConstantSigmaScalingLoaded},
    {"mdiSharpenHighValues", &SharpenHighValuesLoaded},
    {"mdiWaveletIterativeFilter", &WaveletIterativeFilterLoaded},
    {"mdiWaveletMedianFilter", &WaveletMedianFilterLoaded},
    {"mdiWaveletSpatialFilter", &WaveletSpatialFilterLoaded},
    {"mdiFixVenetianBlind", &FixVenetianBlindLoaded},
    {"mdiSyntheticCCDImage", &SyntheticCCDImageLoaded},
    {"mdiCreateSky", &CreateSkyLoaded},
    {"mdiCreateStars", &CreateStarsLoaded},
    {"mdiCreateObjects", &CreateObjectsLoaded},
    {"mdiCreateRealStarfield", &CreateRealStarfieldLoaded},
    {"mdiCreateOneStar", &CreateOneStarLoaded},
    {"mdiCreateStarGrid", &CreateStarGridLoaded},
    {"mdiCreateOneObject", &CreateOneObjectLoaded},
    {"mdiSkyBackgroundFixer", &SkyBackgroundFixerLoaded},
    {"mdiSyntheticImages", &SyntheticImagesLoaded},
    {"mdiFatStarFixer", &FatStarFixerLoaded},
    {"mdiPatchTool", &PatchToolLoaded},
    {"mdiPixelPusher", &PixelPusherLoaded},
    {"mdiRollingPinTool", &RollingPinToolLoaded},
    {"mdiMakeFalseColorImage", &MakeFalseColorImageLoaded},
    {"mdiColorEffectsTool", &ColorEffectsToolLoaded},
    {"mdiColorImageTool", &ColorImageToolLoaded},
    {"mdiJoinColorsTool", &JoinColorsToolLoaded},
    {"mdiJoinRGBChannels", &JoinRGBChannelsLoaded},
    {"mdiJoinLRGBChannels", &JoinLRGBChannelsLoaded},
    {"mdiSeriesAnalysisTool", &SeriesAnalysisToolLoaded},
    {"mdiStarColorTool", &StarColorToolLoaded},
    {"mdiBatchProcessTool", &BatchProcessToolLoaded},
    {"mdiMagnitudeEstimationTool", &MagnitudeEstimationToolLoaded},
    {"mdiCreateColorfromBayer", &CreateColorfromBayerLoaded},
    {"mdiAstrometricPlateSolutionTool", &AstrometricPlateSolutionToolLoaded},
    {"mdiMagnitudeExtractionTool", &MagnitudeExtractionToolLoaded},
    {"mdiLog", &LogLoaded},
    {"frmMLog", &MLogLoaded},
    {"frmNew", &NewLoaded},
    {"mdiRadii", &RadiiLoaded},
    {"mdiSlideShow", &SlideShowLoaded},
    {"mdiStarProfile", &StarProfileLoaded},
    {"mdiView", &ViewLoaded},
};

// Windows unloaded by UnloadAllTools, in this order. The ones not listed stay
// open: those that work on their own data (noise, colour calculator, sigma
// scaling, multi-blink, radii, sharpening, slide show, smoothing, star
// profile, magnitude estimation and extraction) and the data log.
const char* const kUnloadOrder[] = {
    "mdiAdapt", "mdiAstroTool", "mdiAutoFilter", "mdiBlink", "mdiBlur", "mdiBrightnessScaling", "mdiButt",
    "mdiCMY2RGB", "mdiMakeFalseColorImage", "mdiColorEffectsTool", "mdiColorImageTool", "mdiCompute",
    "mdiContour", "mdiCreateObjects", "mdiCreateOneObject", "mdiCreateOneStar", "mdiCreateStarGrid",
    "mdiCreateSky", "mdiCreateStars", "mdiCreateRealStarfield", "mdiCrop", "mdiCustom", "mdiDDP",
    "mdiDeconvolution", "mdiDistTool", "mdiExtreme", "mdiFatStarFixer", "mdiFFTMask", "mdiFITSEdit",
    "mdiFITSHeader", "mdiFixVenetianBlind", "mdiFloat", "mdiGradient", "mdiHistogram", "mdiHistory",
    "mdiHistogramShaping", "mdiImageMask", "mdiImageMath", "mdiLog", "mdiMag", "mdiMinMax", "mdiMultiProc",
    "mdiMultipleImagePhotometry", "frmNew", "mdiNoise", "mdiPatchTool", "mdiPixelPusher", "mdiPixTool",
    "mdiPixelTool", "mdiPlanetary", "mdiPref", "mdiProfileTool", "mdiRankProcess", "mdiRegister", "mdiRegRGB",
    "mdiResample", "mdiRotate", "mdiSkyBackgroundFixer", "mdiSpecTool", "mdiSingleStarPhotometry",
    "mdiSingleImagePhotometry", "mdiExtractivePhotometry", "mdiStarImageTool", "mdiSyntheticImages",
    "mdiThreshold", "mdiTopo", "mdiUnsharpMask", "mdiWaveletIterativeFilter", "mdiWaveletMedianFilter",
    "mdiWaveletSpatialFilter", "mdiSyntheticCCDImage", "mdiRollingPinTool", "mdiJoinColorsTool",
    "mdiJoinRGBChannels", "mdiJoinLRGBChannels", "mdiCreateColorfromBayer", "mdiStarColorTool",
    "mdiSeriesAnalysisTool", "mdiBatchProcessTool", "mdiAstrometricPlateSolutionTool",
};

// Image tools whose starting state depends on the current image.
const char* const kReinitOrder[] = {
    "mdiUnsharpMask", "mdiCrop", "mdiHistogramShaping", "mdiBrightnessScaling", "mdiRotate", "mdiRankProcess",
    "mdiFloat", "mdiFFTMask", "mdiPixTool", "mdiPixelTool", "mdiMinMax", "mdiContour", "mdiThreshold",
    "mdiDistTool", "mdiProfileTool", "mdiImageMask", "mdiImageMath", "mdiBlink", "mdiTopo", "mdiGradient",
    "mdiAstrometricPlateSolutionTool",
};

// The image tools EnableToolWindows switches, before the preferences window.
const char* const kEnableOrder[] = {"mdiCompute", "mdiCustom", "mdiNoise", "mdiUnsharpMask", "mdiCrop", "mdiFloat",
                                    "mdiHistogramShaping", "mdiResample", "mdiRotate", "mdiBrightnessScaling",
                                    "mdiRankProcess"};

// A function-local static, built on first call, so a registration made from any other static's
// initialisation finds the map ready.
std::map<QString, ToolWindow*>& loaded() {
    static std::map<QString, ToolWindow*> windows;
    return windows;
}

// Reads only the flag. A name with no kFlags row counts as closed, and a set flag does not mean a
// window is registered, because ToolLoaded accepts a null window.
bool isOpen(const char* window) {
    bool* f = OpenFlag(window);
    return f && *f;
}

// Windows whose unload waits for their own command below to return.
std::vector<const char*> heldUnloads;

// Declared ahead because unload and carryOutHeldUnloads call each other.
void unload(const char* window);

// The list is moved out first, so an unload that is held again pushes onto a fresh heldUnloads and
// not onto the vector being walked. The clear puts the moved-from vector into a known empty state.
// A window closed in the meantime is skipped by the isOpen check.
void carryOutHeldUnloads() {
    const std::vector<const char*> held = std::move(heldUnloads);
    heldUnloads.clear();
    for (const char* window : held)
        if (isOpen(window)) unload(window);
}

// Flow: if a command is yielding in the window and the window does not hold its own unload, the
// window is queued, its flag stays set, and the function returns. Otherwise UnloadTool runs, and
// the bookkeeping is finished here only if the window is no longer registered under this name.
void unload(const char* window) {
    ToolWindow* w = LoadedWindow(window);
    // Nothing is freed under a running command: a window whose command
    // yields below this unload keeps its flag and unloads once it returns.
    if (w && !w->HoldsItsOwnUnload() && KOR::CommandYieldingIn(dynamic_cast<const QObject*>(w))) {
        // Skips duplicates, so repeated requests while the same command yields queue the window
        // only once.
        if (std::find(heldUnloads.begin(), heldUnloads.end(), window) == heldUnloads.end())
            heldUnloads.push_back(window);
        // Every held request passes the same key (&heldUnloads) and the same callback, so all
        // queued windows are retried together in one later pass.
        KOR::WhenLoopIsFree(&heldUnloads, carryOutHeldUnloads);
        return;
    }
    if (w) w->UnloadTool();
    // A window that held its unload itself (its run still going) is still
    // open; one that did not (or could not) run its unload counts as closed.
    if (w && LoadedWindow(window) == w) return;
    // Skipped when the window's destructor has already cleared the flag, which also leaves
    // ActiveTool untouched. Otherwise this drops the registration and flag of a window that was
    // never registered or that still reads as open.
    if (isOpen(window)) ToolUnloaded(window);
}

// Does nothing unless the flag is set and a window is registered under the name.
void setEnabled(const char* window, bool enabled) {
    if (!isOpen(window)) return;
    if (ToolWindow* w = LoadedWindow(window)) w->SetToolEnabled(enabled);
}

}  // namespace

// Returns null for an unknown name. A non-null result points at one of the namespace-scope flags
// above, which live as long as the program.
bool* OpenFlag(const QString& windowName) {
    for (const auto& e : kFlags)
        if (windowName == QLatin1String(e.window)) return e.flag;
    return nullptr;
}

// Null when nothing is registered under the name. The open flag is not checked here.
ToolWindow* LoadedWindow(const QString& windowName) {
    auto it = loaded().find(windowName);
    return it == loaded().end() ? nullptr : it->second;
}

// Walks the whole map because one window may be registered under several names. erase returns the
// next iterator, so the loop stays valid while it removes entries. ActiveTool is not reset here.
ToolWindow::~ToolWindow() {
    auto& windows = loaded();
    for (auto it = windows.begin(); it != windows.end();) {
        if (it->second != this) {
            ++it;
            continue;
        }
        if (bool* f = OpenFlag(it->first)) *f = false;
        it = windows.erase(it);
    }
}

// Brings the window forward and returns false only when the flag is set and a window is
// registered. A set flag with no registered window counts as closed, so load runs and the result
// is true; a null load still returns true.
bool ShowTool(const QString& windowName, const std::function<void()>& load) {
    bool* flag = OpenFlag(windowName);
    ToolWindow* w = LoadedWindow(windowName);
    if (flag && *flag && w) {
        w->BringToFront();
        return false;
    }
    if (load) load();
    return true;
}

// A null window still sets the flag, leaving the name open but unregistered. A second call with
// another window replaces the earlier pointer without touching the first window.
void ToolLoaded(const QString& windowName, ToolWindow* window) {
    if (window) loaded()[windowName] = window;
    if (bool* f = OpenFlag(windowName)) *f = true;
}

void ToolActivated(ToolType tool) { ActiveTool = tool; }

void ToolUnloaded(const QString& windowName) {
    loaded().erase(windowName);
    if (bool* f = OpenFlag(windowName)) *f = false;
    ActiveTool = ttNone;
}

// Clears every flag but leaves the registry and ActiveTool as they are. After this, ShowTool
// treats registered windows as closed and runs their load again.
void ClearToolFlags() {
    for (const auto& e : kFlags) *e.flag = false;
}

// Calls Initform in kReinitOrder order, only for windows that are both flagged open and
// registered.
void ReinitOpenTools() {
    for (const char* window : kReinitOrder)
        if (isOpen(window))
            if (ToolWindow* w = LoadedWindow(window)) w->Initform();
}

// Returns true when a close aimed at a registered tool window, or at the QMdiSubWindow frame that
// is its parent, has to wait. That happens when the yield depth is non-zero, the window does not
// hold its own unload, and a command is yielding in it. The close is then replayed later, and the
// QPointer makes the replay do nothing if the receiver has been deleted by then. The first
// matching window decides the answer; no further entries are checked.
bool KeepToolCloseWhileItsCommandYields(QObject* receiver) {
    if (!receiver || KOR::YieldDepth() == 0) return false;
    for (const auto& [name, w] : loaded()) {
        QObject* window = dynamic_cast<QObject*>(w);
        if (!window) continue;
        // Example: receiver is the window's QMdiSubWindow parent, so frame is true and the check
        // below is made for the window inside it.
        const bool frame = receiver == window->parent() && receiver->inherits("QMdiSubWindow");
        if (receiver != window && !frame) continue;
        if (w->HoldsItsOwnUnload() || !KOR::CommandYieldingIn(window)) return false;
        QPointer<QObject> target(receiver);
        KOR::WhenLoopIsFree(window, [target] {
            // close is invoked by name as a slot, through the meta-object system.
            if (target) QMetaObject::invokeMethod(target, "close");
        });
        return true;
    }
    return false;
}

// Windows missing from kUnloadOrder stay open. A held unload leaves its flag set until the
// deferred pass runs.
void UnloadAllTools() {
    for (const char* window : kUnloadOrder)
        if (isOpen(window)) unload(window);
}

// Only -1 enables; 0, 1 or any other value disables. Enabling unloads the histogram window instead
// of re-enabling it, while disabling only greys it out. The kEnableOrder windows and then the
// preferences window follow.
void EnableToolWindows(int16_t Enable) {
    bool enable = Enable == -1;
    if (enable) {
        if (isOpen("mdiHistogram")) unload("mdiHistogram");
    } else {
        setEnabled("mdiHistogram", false);
    }
    for (const char* window : kEnableOrder) setEnabled(window, enable);
    setEnabled("mdiPref", enable);
}

void SetBusy() { KOR::Busy = true; }

void ClearBusy() { KOR::Busy = false; }

// Judged only by ActiveTool. Once ToolUnloaded has reset it to ttNone, auto-sizing is allowed
// again.
bool AllowAutoSize() {
    switch (ActiveTool) {
    case ttMultiProc:
    case ttFatStarFixer:
    case ttPatchTool:
    case ttPixelPusher:
    case ttStarColorTool:
        return false;
    default:
        return true;
    }
}

// ---- Entries the image windows call ----

namespace {
// Keyed on the pair (tool, event), so each tool has at most one callable per mouse event.
std::map<std::pair<int32_t, MouseEvent>, MouseEntry>& mouseEntries() {
    static std::map<std::pair<int32_t, MouseEvent>, MouseEntry> entries;
    return entries;
}
std::map<int32_t, MouseModeEntry>& mouseModes() {
    static std::map<int32_t, MouseModeEntry> entries;
    return entries;
}
std::map<int32_t, ArrowEntries>& arrowEntries() {
    static std::map<int32_t, ArrowEntries> entries;
    return entries;
}
}  // namespace

// An empty entry removes the key instead of storing a callable that cannot be called.
void SetMouseEntry(ToolType tool, MouseEvent event, MouseEntry entry) {
    if (entry)
        mouseEntries()[{tool, event}] = std::move(entry);
    else
        mouseEntries().erase({tool, event});
}

// Returns false when no entry exists, so the caller can fall back to its own handling.
bool CallMouseEntry(int32_t tool, MouseEvent event, const DocHandle& doc, int16_t Button, int16_t Shift) {
    auto it = mouseEntries().find({tool, event});
    if (it == mouseEntries().end()) return false;
    MouseEntry entry = it->second;  // the entry may remove itself
    entry(doc, Button, Shift);
    return true;
}

void SetMouseMode(ToolType tool, MouseModeEntry entry) {
    if (entry)
        mouseModes()[tool] = std::move(entry);
    else
        mouseModes().erase(tool);
}

// No registered entry gives mode 0. Otherwise the entry is called on every query, so the mode it
// reports reflects the tool's current state.
int32_t MouseModeOf(int32_t tool) {
    auto it = mouseModes().find(tool);
    return it == mouseModes().end() ? 0 : it->second();
}

// Unlike the two setters above, this always stores, even an empty value, and replaces whatever the
// tool had before.
void SetArrowEntries(ToolType tool, ArrowEntries entries) { arrowEntries()[tool] = std::move(entries); }

// Returns a reference, either into the map or to a shared static empty set for a tool with no
// entry. A later SetArrowEntries for the same tool overwrites the value the reference points at.
const ArrowEntries& GetArrowEntries(int32_t tool) {
    static const ArrowEntries none;
    auto it = arrowEntries().find(tool);
    return it == arrowEntries().end() ? none : it->second;
}

}  // namespace ToolManagement
