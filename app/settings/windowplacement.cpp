/*
 * Decides where tool windows open and saves where the open ones stand. GetToolWindowPosition
 * centres a window on the main window's outer size. Once KOR::WinSave is non-zero, it reads the
 * stored "WinPos" top and left instead and keeps each one only while it lies within the main
 * window's height or width. SaveToolWindowPositions walks the WindowStems table and writes both
 * edges of each open, registered window marked as saved, then turns position saving on. All sizes
 * and positions come through MainWindowOuterTwips and WindowOuterPositionTwips; while these are
 * unset, sizes are 0 x 0 and positions are 0.
 */
#include "windowplacement.h"

#include <QWidget>
#include <cmath>

#include "settings/settingsstore.h"
#include "base/stringops.h"
#include "startup.h"
#include "toolregistry.h"

namespace ToolManagement {

// Empty until the main window installs it; mainOuter then gives 0 x 0, so every window centres on
// 0 and lands at minus half its own size.
std::function<QSizeF()> MainWindowOuterTwips;
// Empty until the main window installs it; OuterTopTwips and OuterLeftTwips return 0 while it is
// empty.
std::function<QPointF(const QWidget*)> WindowOuterPositionTwips;

// The dynamic_cast works because ToolWindow has virtual members. A tool window that is not also a
// QWidget gets null back and reports 0, and so does any window while the hook is unset.
float ToolWindow::OuterTopTwips() const {
    const auto* w = dynamic_cast<const QWidget*>(this);
    return w && WindowOuterPositionTwips ? float(WindowOuterPositionTwips(w).y()) : 0.0f;
}

// Same rule as OuterTopTwips, but it takes the x of the reported corner.
float ToolWindow::OuterLeftTwips() const {
    const auto* w = dynamic_cast<const QWidget*>(this);
    return w && WindowOuterPositionTwips ? float(WindowOuterPositionTwips(w).x()) : 0.0f;
}

namespace {

// The settings section that holds every stored edge, read here and written by
// SaveToolWindowPositions.
const QString kWinPos = QStringLiteral("WinPos");

QSizeF mainOuter() { return MainWindowOuterTwips ? MainWindowOuterTwips() : QSizeF(0, 0); }

// std::nearbyint follows the current rounding mode, which by default is round-to-nearest with
// halves to even. So 1500.5 gives 1500 and 1501.5 gives 1502. The result must fit in 32 bits.
int32_t twips(float v) { return static_cast<int32_t>(std::nearbyint(double(v))); }

// The stored edge, or the centred one when the key is missing. The store
// writes numbers with "." whatever the locale, so its own reader comes first;
// text that is no number goes to the text box parser, which says so and
// gives 1.
float storedEdge(const QString& key, float centred) {
    // The centred edge is passed as the default text, so a missing key reads back as the centred
    // value. That value then passes the range test in edgeWithin whenever the centre lies within
    // the main window.
    const QString text = Settings::GetSetting(kWinPos, key, Settings::SingleText(centred));
    // Text written by Settings::SingleText, as SaveToolWindowPositions writes it, converts here.
    // StringOps::TextToSingle is reached only for text this reader rejects.
    if (auto v = Settings::TextToNumber(text)) return static_cast<float>(*v);
    return StringOps::TextToSingle(text);
}

// The saved edge when it lies within 0..extent, else centred afresh.
int32_t edgeWithin(float saved, float extent, int32_t own) {
    // Both bounds are inclusive, so a saved edge equal to the extent is kept. Example: extent
    // 9000, own height 3000, saved -10 gives twips(4500 - 1500) = 3000. A saved 9000 stays 9000.
    if (saved < 0 || saved > extent) return twips(extent / 2 - float(own) / 2);
    return twips(saved);
}

}  // namespace

// The function-local static is built once on the first call, and that initialisation is
// thread-safe in C++11. The vector order is the order in which the save writes its keys.
const std::vector<WindowStem>& WindowStems() {
    // Each entry is {window name, key stem, saved, deletedByReset}. The stems often differ from
    // the window names ("mdiButt" becomes "ButFilter"), so the keys must be looked up in this
    // table, not derived from the name.
    static const std::vector<WindowStem> t = {
        // Document, header and shell windows.
        {"frmNew", "New", true, true},
        {"mdiHistory", "History", true, true},
        {"mdiLog", "Log", true, true},
        {"mdiMag", "Mag", true, true},
        {"mdiFITSHeader", "FITS", true, true},
        {"mdiFITSEdit", "FITSEdit", true, true},
        // Brightness, histogram and pixel arithmetic.
        {"mdiCompute", "Compute", true, true},
        {"mdiProfileTool", "ProfTool", true, true},
        {"mdiHistogram", "Hist", true, true},
        {"mdiHistogramShaping", "HS", true, true},
        {"mdiImageMask", "ImageMask", true, true},
        {"mdiMinMax", "MinMax", true, true},
        {"mdiThreshold", "Threshold", true, true},
        {"mdiImageMath", "ImageMath", true, true},
        {"mdiDDP", "DDP", true, true},
        {"mdiBrightnessScaling", "Scale", true, true},
        // Photometry of single images, camera colour, auto-process and geometry.
        {"mdiSingleImagePhotometry", "SingleImagePhotometry", true, true},
        {"mdiStarImageTool", "StarImageTool", true, true},
        {"mdiSingleStarPhotometry", "SingleStarPhotometry", true, true},
        {"mdiRadii", "Radii", false, false},
        {"mdiStarProfile", "StarProf", true, true},
        {"mdiCreateColorfromBayer", "CreateColorFromBayer", true, true},
        {"mdiMultiProc", "TS", true, true},
        {"mdiResample", "Resample", false, false},
        {"mdiCrop", "Crop", true, true},
        {"mdiRegister", "Register", true, true},
        {"mdiRotate", "Rotate", true, true},
        {"mdiPlanetary", "Planetary", true, true},
        {"mdiDistTool", "DistTool", true, true},
        // Spatial, multiscale and Fourier filters.
        {"mdiAddGaussianNoise", "AddGaussianNoise", true, true},
        {"mdiNoise", "Noise", true, true},
        {"mdiCustom", "Custom", true, true},
        {"mdiContour", "Contour", true, true},
        {"mdiUnsharpMask", "UMask", true, true},
        {"mdiBlur", "Blur", true, true},
        {"mdiTopo", "Topo", true, true},
        {"mdiSmoothBackground", "SmoothBackground", true, true},
        {"mdiRankProcess", "RP", true, true},
        {"mdiAdapt", "Adapt", true, true},
        {"mdiExtreme", "Extreme", true, true},
        {"mdiSharpenHighValues", "SharpenHighValues", true, true},
        {"mdiConstantSigmaScaling", "ConstantSigmaScaling", true, true},
        {"mdiWaveletMedianFilter", "WaveletMedianFilter", true, true},
        {"mdiWaveletSpatialFilter", "WaveletSpatialFilter", true, true},
        {"mdiWaveletIterativeFilter", "WaveletIterativeFilter", true, true},
        {"mdiDeconvolution", "Deconvolution", true, true},
        {"mdiButt", "ButFilter", true, true},
        {"mdiAutoFilter", "AutoFilter", true, true},
        {"mdiFixVenetianBlind", "FixVenetianBlind", true, true},
        // Colour.
        {"mdiMakeFalseColorImage", "MakeFalseColorImage", true, true},
        {"mdiJoinLRGBChannels", "JoinLRGBChannels", true, true},
        {"mdiColorEffectsTool", "ColorEffectsTool", true, true},
        {"mdiJoinRGBChannels", "JoinRGBChannels", true, true},
        {"mdiJoinColorsTool", "JoinColorsTool", true, true},
        {"mdiColorCalculator", "ColorCalc", true, true},
        {"mdiRegRGB", "RegRGB", true, true},
        {"mdiCMY2RGB", "CMY2RGB", true, true},
        {"mdiColorImageTool", "ColorImageTool", true, true},
        {"mdiStarColorTool", "StarColorTool", true, false},
        // Measuring tools.
        {"mdiMagnitudeEstimationTool", "MagnitudeEstimationTool", true, false},
        {"mdiMultipleImagePhotometry", "MultipleImagePhotometry", true, true},
        {"mdiSeriesAnalysisTool", "SeriesAnalysis", true, false},
        {"mdiMagnitudeExtractionTool", "MagnitudeExtractionTool", true, false},
        {"mdiExtractivePhotometry", "ExtractivePhotometry", true, true},
        {"mdiAstroTool", "AstroTool", true, true},
        {"mdiAstrometricPlateSolutionTool", "AstrometricPlateSolutionTool", true, false},
        // Pixel tools, series and synthetic images.
        {"mdiFatStarFixer", "FatStarFixer", true, true},
        {"mdiPixelPusher", "PixelPusher", true, true},
        {"mdiPatchTool", "PatchTool", true, true},
        {"mdiSkyBackgroundFixer", "SkyBackgroundFixer", true, true},
        {"mdiRollingPinTool", "RollingPinTool", true, true},
        {"mdiPixelTool", "PixelTool", true, true},
        {"mdiSpecTool", "SpecTool", true, true},
        {"mdiGradient", "Gradient", true, true},
        {"mdiPixTool", "PixTool", true, true},
        {"mdiBlink", "Blink", true, true},
        {"mdiMultiBlink", "MultiBlink", true, true},
        {"mdiSlideShow", "SlideShow", true, true},
        {"mdiBatchProcessTool", "BatchProcessTool", true, false},
        {"mdiSyntheticImages", "SyntheticImages", true, true},
        {"mdiCreateSky", "CreateSky", true, true},
        {"mdiCreateStars", "CreateStars", true, true},
        {"mdiCreateObjects", "CreateObjects", true, true},
        {"mdiCreateOneObject", "CreateOneObject", true, true},
        {"mdiCreateOneStar", "CreateOneStar", true, true},
        {"mdiCreateStarGrid", "CreateStarGrid", true, false},
        {"mdiCreateRealStarfield", "CreateRealStarfield", true, false},
        {"mdiSyntheticCCDImage", "MimicPoissonNoise", false, false},
    };
    // Returning a reference to the static lets callers hold the table for the whole run without a
    // copy.
    return t;
}

// Height and Width are the window's own outer size in twips. Top and Left are output parameters
// and are set on every path.
void GetToolWindowPosition(const QString& TopKey, const QString& LeftKey, int32_t Height, int32_t Width,
                           int32_t& Top, int32_t& Left) {
    // Example: an outer size of 12000 x 9000 with a window 3000 high and 4000 wide gives centreTop
    // 4500 - 1500 = 3000 and centreLeft 6000 - 2000 = 4000.
    QSizeF outer = mainOuter();
    const float centreTop = float(outer.height()) / 2 - float(Height) / 2;
    const float centreLeft = float(outer.width()) / 2 - float(Width) / 2;
    // With position saving off, the stored keys are not read at all and the window simply centres.
    if (KOR::WinSave == 0) {
        Top = twips(centreTop);
        Left = twips(centreLeft);
        return;
    }
    // The centred values serve only as the default text for missing keys. The range test below
    // does its own centring.
    const float savedTop = storedEdge(TopKey, centreTop);
    const float savedLeft = storedEdge(LeftKey, centreLeft);
    // The outer size is taken again after the store reads. The range test and any re-centring in
    // edgeWithin use this second reading.
    outer = mainOuter();
    // Each edge is tested on its own, so a saved top outside the height is re-centred while a
    // valid saved left is still kept.
    Top = edgeWithin(savedTop, float(outer.height()), Height);
    Left = edgeWithin(savedLeft, float(outer.width()), Width);
}

// A window is written only when its entry is marked saved, its open flag exists and is set, and
// the registry holds its ToolWindow. Keys of other windows keep whatever they held before.
void SaveToolWindowPositions() {
    for (const WindowStem& s : WindowStems()) {
        if (!s.saved) continue;
        // OpenFlag returns nullptr for a name without a flag, and LoadedWindow returns nullptr
        // when no window is registered; the check below skips both cases.
        const bool* flag = OpenFlag(QLatin1String(s.window));
        ToolWindow* w = LoadedWindow(QLatin1String(s.window));
        if (!flag || !*flag || !w) continue;
        const QString stem = QLatin1String(s.stem);
        // The keys are stem + "Top" and stem + "Left", the same keys GetToolWindowPosition reads
        // back. SingleText writes the form that storedEdge converts first.
        Settings::SaveSetting(kWinPos, stem + "Top", Settings::SingleText(w->OuterTopTwips()));
        Settings::SaveSetting(kWinPos, stem + "Left", Settings::SingleText(w->OuterLeftTwips()));
    }
    // This runs after the loop whatever it wrote, so saving turns on even when no window was open.
    // From then on, GetToolWindowPosition reads the stored edges.
    KOR::WinSave = 1;
    // The flag is stored as the text "1" under "UserInfo", next to the in-memory KOR::WinSave.
    Settings::SaveSetting(QStringLiteral("UserInfo"), "WinSave", "1");
}

}  // namespace ToolManagement
