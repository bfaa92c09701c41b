/*
 * Holds one table of menu items and toolbar buttons, each with a cell to write for four cases: no
 * image, a monochrome frame, a colour image and a Bayer mosaic. SetMenusForImageType picks the
 * column for the image type and looks up each row in the host by name, as a toolbar button or a
 * menu item. It then hands that row's cell to apply, the only place that knows the calibration
 * conditions. The table is built once on first use and kept for the program's life. A name the
 * host does not find is skipped.
 */
#include "menustate.h"

#include <QAction>

#include "fileio/masterstore.h"
#include "document/displaypanel.h"
#include "fileio/documenttypes.h"
#include "base/host.h"
#include "shell/frmkor.h"

namespace ToolManagement {
namespace {

using C = MenuCell;
// Short names so that each table row reads as a line of columns.
constexpr C off = C::Off, on = C::On, keep = C::Keep;

// An image command: off without an image, on for every kind of image.
MenuStateRow image(const char* name) { return {name, false, off, on, on, on}; }
// A menu item row with one cell for each column, in the order none, grey, colour, bayer.
MenuStateRow row(const char* name, C none, C grey, C colour, C bayer) { return {name, false, none, grey, colour, bayer}; }
// As row, but the name is a toolbar button key, looked up with the host's button() instead of
// item().
MenuStateRow key(const char* name, C none, C grey, C colour, C bayer) { return {name, true, none, grey, colour, bayer}; }

// Rows are applied in this order. An item the table leaves out keeps whatever state it had before.
std::vector<MenuStateRow> buildStateTable() {
    return {
        // File
        image("mnuImFITSSave"), image("mnuExport"), image("mnuPrint"),
        row("mnuBatchProcessTool", on, on, on, off),

        // Edit
        image("mnuCopyCurrent"), image("mnuCopyClip"), image("mnuChangeCaption"), image("mnuGradientCorrect"),
        image("mnuPatchTool"), image("mnuFatStarFixer"), image("mnuRollingPinTool"), image("mnuSkyBackgroundFixer"),
        image("mnuAddGaussianNoise"), image("mnuEditFITSHeader"),
        row("mnuPixelPusher", off, on, keep, on),
        row("mnuStarColorTool", off, off, on, off),
        row("mnuSyntheticImages", on, on, on, on),
        row("mnuFixVenetianBlind", off, on, off, on),

        // Calibrate: a colour image may always be calibrated, never defect-mapped
        row("mnuSubDark", off, C::IfReadyDark, on, C::IfReadyDark),
        row("mnuDivFlat", off, C::IfReadyFlat, on, C::IfReadyFlat),
        row("mnuApplyDefectMap", off, C::IfDefectMap, off, C::IfDefectMap),
        row("mnuCalibrateImage", off, C::IfReady, on, C::IfReady),
        row("mnuClassifyDefects", off, on, off, on),
        row("mnuImage2Defect", off, on, off, on),

        // Measure
        image("mnuInfo"), image("mnuHist"), image("mnuPixelTool"), image("mnuStarImageTool"),
        image("mnuDistanceTool"), image("mnuProfileTool"), image("mnuMag"), image("mnuAstrometry"),
        image("mnuSpectroscopy"),
        row("mnuAstrometricPlateSolution", off, on, on, off),
        row("mnuSingleStar", off, on, off, on),
        row("mnuSinglePhot", off, on, off, on),
        row("mnuMagnitudeEstimationTool", on, on, on, off),
        row("mnuMagnitudeExtractionTool", on, on, keep, keep),
        row("mnuSeriesAnalysisTool", on, on, off, off),

        // Enhance
        image("mnuCompute"), image("mnuInvert"), image("mnuThreshold"), image("mnuMinMax"),
        image("mnuBrightnessScaling"), image("mnuHistShape"), image("mnuFFTAuto"),
        image("mnuCrisp"), image("mnuSharp"), image("mnuAverage"), image("mnuBlur"), image("mnuSobelKernel"),
        image("mnuPrewittKernel"), image("mnuLaplacianKernel"), image("mnuGradient"), image("mnuEmbossKernel"),
        image("mnuEmboss5X5Kernel"), image("mnuBasReliefKernel"), image("mnuCustom"),
        image("mnuBlurTool"), image("mnuUmask"), image("mnuWaveletSpatialFilter"), image("mnuRankProcess"),
        image("mnuDeconvolution"), image("mnuDDP"), image("mnuSmoothBackground"), image("mnuSharpenHighValues"),
        image("mnuAdapt"), image("mnuExtreme"), image("mnuNoise"),
        image("mnuContour"), image("mnuDetectEdge"), image("mnuDetectLine"), image("mnuDetectPoint"),
        image("mnuDetectRipple"), image("mnuSkeletonize"), image("mnuSkeletonPruning"), image("mnuDilation"),
        image("mnuErosion"), image("mnuOpening"), image("mnuClosing"),
        image("mnuTopo"), image("mnuConstantSigmaScaling"), image("mnuWaveletIterativeFilter"),
        image("mnuWaveletMedianFilter"), image("mnuFFTD"), image("mnuFFTMask"),
        row("mnuRemoveOffset", off, on, off, on),
        row("mnuFFTI", off, off, off, off),  // only an FFT image enables it

        // Transform
        image("mnuMirrorX"), image("mnuMirrorY"), image("mnuRotate"), image("mnuResample"), image("mnuFloat"),
        image("mnuCrop"), image("mnuCenterPlanet"), image("mnuRotCW"), image("mnuRotCCW"), image("mnuFlip180"),
        row("mnuBinPixels2x2", off, on, off, on),
        row("mnuBinPixels3x3", off, on, off, on),

        // Color
        row("mnuColorImageTool", off, off, on, on),
        row("mnuColor2RGB", off, off, on, on),
        row("mnuColor2RGBW", off, off, on, on),
        row("mnuColor2Grey", off, off, on, on),
        row("mnuRegRGB", off, on, off, off),
        row("mnuCMY2RGB", off, on, off, off),
        row("mnuJoinRGBChannels", off, on, off, on),
        row("mnuJoinLRGBChannels", off, on, off, on),
        row("mnuJoinColorsTool", off, on, off, on),
        row("mnuColorEffectsTool", off, off, on, off),
        row("mnuMakeFalseColorImage", off, on, on, off),
        row("mnuCreateColorFromBayer", off, on, off, off),

        // Multi-Image
        image("mnuImageMath"), image("mnuImageMask"),
        row("mnuRegister", off, on, off, on),
        row("mnuBlink", off, on, off, on),

        // Window
        image("mnuCloseAllImages"),

        // Toolbar: as the menu item beside each, except that the split
        // buttons stay off for a Bayer image while their menu items are on
        key("fsave", off, on, on, on),
        key("isave", off, on, on, on),
        key("calibrate", off, C::IfReady, on, C::IfReady),
        key("brightness", off, on, on, on),
        key("histshape", off, on, on, on),
        key("umask", off, on, on, on),
        key("ddp", off, on, on, on),
        key("decon", off, on, on, on),
        key("noise", off, on, on, on),
        key("fft", off, on, on, on),
        key("compute", off, on, on, on),
        key("trs", off, on, on, on),
        key("resample", off, on, on, on),
        key("rgb2c", off, on, off, on),
        key("c2rgb", off, off, on, off),
        key("c2rgbw", off, off, on, off),
        key("c2grey", off, off, on, off),
    };
}

// Off and On always write. IfDefectMap and IfReady only ever enable. The dark and flat cells write
// both ways, but only once calibration is ready, so while calibration is not ready these items
// keep their earlier state.
void apply(QAction* a, MenuCell cell) {
    using namespace Calibration;
    switch (cell) {
        case C::Off: a->setEnabled(false); break;
        case C::On: a->setEnabled(true); break;
        case C::Keep: break;
        case C::IfDefectMap:
            if (DefectMapLoaded) a->setEnabled(true);
            break;
        case C::IfReady:
            if (CalibrationReady) a->setEnabled(true);
            break;
        case C::IfReadyDark:
            // Example: with calibration ready and DarkLoaded 0, a grey image disables mnuSubDark.
            if (CalibrationReady) a->setEnabled(DarkLoaded != 0);
            break;
        case C::IfReadyFlat:
            if (CalibrationReady) a->setEnabled(FlatLoaded != 0);
            break;
    }
}

}  // namespace

// Function-local static: built on the first call, with the language making that initialisation
// thread-safe. Every later call returns the same vector.
const std::vector<MenuStateRow>& MenuStateTable() {
    static const std::vector<MenuStateRow> t = buildStateTable();
    return t;
}

void SetMenusForImageType(int32_t ImageType) {
    KOR::Host* w = KOR::host();
    if (!w) return;

    // Points at the MenuStateRow member that is the chosen column. It stays null for an unlisted
    // type, and then the table is skipped.
    MenuCell MenuStateRow::*column = nullptr;
    switch (ImageType) {
        case itNone: column = &MenuStateRow::none; break;
        case itImageFrame:
        case itDarkFrame:
        case itFlatFrame:
        case itBiasFrame: column = &MenuStateRow::grey; break;
        case itColor: column = &MenuStateRow::colour; break;
        case itBayer: column = &MenuStateRow::bayer; break;
        // itFFT and every other value land here: no column, so no row of the table is written.
        default: break;
    }
    // An image window is current: the display control panel is enabled,
    // and loaded when it is not yet.
    if (column && ImageType != itNone) DisplayPanel::get().EnablePanel();
    if (column) {
        for (const MenuStateRow& r : MenuStateTable()) {
            // r.*column reads this row's cell for the image type. For example, mnuStarColorTool
            // with a colour image gives On.
            QAction* a = r.button ? w->button(QString::fromLatin1(r.name)) : w->item(QString::fromLatin1(r.name));
            if (a) apply(a, r.*column);
        }
    }
    // For an FFT image only this item is touched, and every other item keeps its earlier state.
    // Its table row is Off in every column, so this is the only place it is ever enabled.
    if (ImageType == itFFT) {
        if (QAction* a = w->item(QStringLiteral("mnuFFTI"))) a->setEnabled(true);
    }
}

}  // namespace ToolManagement
