/*
 * Maps tool ids to the names of their windows and raises the window of the active tool. The map is
 * built once, on the first call of table(), and is only read after that. BringCurrentToolToFront
 * looks up ActiveTool and only then asks LoadedWindow for the window, so an id without an entry or
 * a window that is not loaded leaves everything as it was.
 */
#include "keepontop.h"

#include <map>

#include "toolregistry.h"

namespace ToolManagement {
namespace {

// A function-local static, so the map is complete before the first lookup whenever that comes; ids
// left out, such as 12, 15 and 16, have no window to raise.
const std::map<int32_t, const char*>& table() {
    static const std::map<int32_t, const char*> t = {
        {5, "mdiDistTool"}, {6, "mdiPixTool"}, {7, "mdiPixelTool"}, {8, "mdiSingleStarPhotometry"},
        {9, "mdiSingleImagePhotometry"}, {10, "mdiMultipleImagePhotometry"}, {11, "mdiExtractivePhotometry"},
        {13, "mdiCalSetup"}, {14, "mdiAstroTool"}, {17, "mdiHistogram"}, {18, "mdiFITSHeader"},
        {19, "mdiCompute"}, {20, "mdiCustom"}, {22, "mdiNoise"}, {23, "mdiUnsharpMask"},
        {26, "mdiHistogramShaping"}, {28, "mdiResample"}, {29, "mdiRotate"}, {30, "mdiBrightnessScaling"},
        {31, "mdiRankProcess"}, {32, "mdiFloat"}, {33, "mdiPref"}, {34, "mdiButt"}, {35, "mdiFFTMask"},
        {36, "mdiMultiProc"}, {39, "mdiProfileTool"}, {40, "mdiStarImageTool"}, {43, "mdiDDP"},
        {44, "mdiHistory"}, {45, "mdiDeconvolution"}, {46, "mdiMinMax"}, {47, "mdiContour"},
        {48, "mdiThreshold"}, {49, "mdiAutoFilter"}, {50, "mdiImageMask"}, {51, "mdiImageMath"},
        {52, "mdiBlink"}, {53, "mdiRegister"}, {54, "mdiTopo"}, {55, "mdiExtreme"}, {56, "mdiAdapt"},
        {60, "mdiPlanetary"}, {62, "mdiMultiBlink"}, {66, "mdiMag"}, {68, "mdiRegRGB"}, {69, "mdiCMY2RGB"},
        {70, "mdiColorCalculator"}, {72, "mdiGradient"}, {73, "mdiAddGaussianNoise"}, {74, "mdiFITSEdit"},
        {75, "mdiSmoothBackground"}, {76, "mdiConstantSigmaScaling"}, {78, "mdiSharpenHighValues"},
        {79, "mdiWaveletIterativeFilter"}, {80, "mdiWaveletMedianFilter"}, {81, "mdiWaveletSpatialFilter"},
        {82, "mdiFixVenetianBlind"}, {85, "mdiCreateSky"}, {86, "mdiCreateStars"}, {87, "mdiCreateObjects"},
        {88, "mdiCreateRealStarfield"}, {90, "mdiCreateOneStar"}, {91, "mdiCreateStarGrid"},
        {92, "mdiCreateOneObject"}, {93, "mdiSkyBackgroundFixer"}, {94, "mdiSyntheticImages"},
        {95, "mdiFatStarFixer"}, {96, "mdiPatchTool"}, {97, "mdiPixelPusher"}, {98, "mdiRollingPinTool"},
        {99, "mdiMakeFalseColorImage"}, {100, "mdiColorEffectsTool"}, {101, "mdiColorImageTool"},
        {102, "mdiJoinColorsTool"}, {103, "mdiJoinRGBChannels"}, {104, "mdiJoinLRGBChannels"},
        {105, "mdiSeriesAnalysisTool"}, {106, "mdiStarColorTool"}, {107, "mdiBatchProcessTool"},
        {108, "mdiMagnitudeEstimationTool"}, {112, "mdiAstrometricPlateSolutionTool"},
        {113, "mdiMagnitudeExtractionTool"},
    };
    return t;
}

}  // namespace

// Missing ids give an empty QString: 5 gives "mdiDistTool", 12 gives an empty name.
QString KeepOnTopWindow(int32_t tool) {
    auto it = table().find(tool);
    return it == table().end() ? QString() : QString::fromLatin1(it->second);
}

// Two guards: no entry returns at once, and a null LoadedWindow result skips the raise.
void BringCurrentToolToFront() {
    const QString name = KeepOnTopWindow(ActiveTool);
    if (name.isEmpty()) return;
    if (ToolWindow* w = LoadedWindow(name)) w->BringToFront();
}

}  // namespace ToolManagement
