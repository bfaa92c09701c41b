/*
 * Maps command names to handlers and ties menu items and toolbar buttons to those names.
 * RegisterBuiltCommands fills one name-keyed table from the register* groups below. Attach and
 * AttachButton store a command name on a QAction and keep the action disabled while that name has
 * no handler. Attach also runs the command on trigger, passing the item's "index" property, and
 * can report anything the command throws. Many tool commands go through ToolManagement::ShowTool,
 * so an open window comes forward instead of loading twice; showActive also makes an open window
 * the active MDI child.
 */
#include "dispatch.h"

#include <QAction>
#include <QHash>
#include <QSignalBlocker>

#include "astrometry/mdiastrometricplatesolutiontool.h"
#include "astrometry/mdiastrotool.h"
#include "autoprocess/mdimultiproc.h"
#include "geometry/mdidisttool.h"
#include "geometry/mdiregister.h"
#include "brightness/brightnessops.h"
#include "brightness/mdibrightnessscaling.h"
#include "brightness/mdicompute.h"
#include "brightness/mdiddp.h"
#include "brightness/mdihistogram.h"
#include "brightness/mdihistogramshaping.h"
#include "brightness/mdiimagemath.h"
#include "brightness/mdipixelops.h"
#include "brightness/mdiprofiletool.h"
#include "calibration/calcommands.h"
#include "calculators/mdiccdcalc.h"
#include "calculators/mdijdcalc.h"
#include "calculators/mdisnrcalc.h"
#include "calibration/defectmaps.h"
#include "calibration/mdicharacterize.h"
#include "calibration/masterfiles.h"
#include "fileio/masterstore.h"
#include "calibration/mdicalsetup.h"
#include "cameraraw/frmbayersettings.h"
#include "cameraraw/mdicreatecolorfrombayer.h"
#include "cameraraw/mdimosaicdemosaic.h"
#include "colour/colorops.h"
#include "colour/mdichannelset.h"
#include "colour/mdicolorcalculator.h"
#include "colour/mdicoloreffectstool.h"
#include "colour/mdicolorimagetool.h"
#include "colour/mdijoincolorstool.h"
#include "colour/mdijoinchannels.h"
#include "colour/mdimakefalsecolorimage.h"
#include "colour/mdistarcolortool.h"
#include "combine/average.h"
#include "combine/median.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "document/mdidocinformation.h"
#include "extraction/mdiextractivephotometry.h"
#include "extraction/mdimagnitudeextraction.h"
#include "document/mdimag.h"
#include "fileio/exportimage.h"
#include "document/exportdocument.h"
#include "document/fileheader.h"
#include "document/mdifitsedit.h"
#include "document/openimagedocs.h"
#include "filters/edge.h"
#include "filters/frmhowmany.h"
#include "filters/kernelfilters.h"
#include "filters/mdicustom.h"
#include "filters/mdiaddgaussiannoise.h"
#include "filters/mdiadapt.h"
#include "filters/mdiblur.h"
#include "filters/mdiconstantsigmascaling.h"
#include "filters/mdicontour.h"
#include "filters/mdiextreme.h"
#include "filters/mdinoise.h"
#include "filters/mdirankprocess.h"
#include "filters/mdisharpenhighvalues.h"
#include "filters/mdismoothbackground.h"
#include "filters/mditopo.h"
#include "filters/mdiunsharpmask.h"
#include "geometry/mdicrop.h"
#include "geometry/mdifloat.h"
#include "geometry/frmplanetthreshold.h"
#include "geometry/mdiplanetary.h"
#include "geometry/mdiresample.h"
#include "geometry/mdirotate.h"
#include "document/flipcommands.h"
#include "frmkor.h"
#include "frmnew.h"
#include "help.h"
#include "imagecommands.h"
#include "mmt/mdimagnitudeestimationtool.h"
#include "multiscale/mdideconvolution.h"
#include "multiscale/mdiwaveletspatialfilter.h"
#include "multiscale/mdiwaveletiterativefilter.h"
#include "multiscale/mdiwaveletmedianfilter.h"
#include "mdiabout.h"
#include "multiscale/fftcommands.h"
#include "multiscale/mdibutt.h"
#include "multiscale/mdiautofilter.h"
#include "multiscale/mdifftmask.h"
#include "multiscale/mdifixvenetianblind.h"
#include "paste.h"
#include "printing.h"
#include "photometry/mdisingleimagephotometry.h"
#include "photometry/mdisinglestarphotometry.h"
#include "photometry/mdistarimagetool.h"
#include "seriesphot/mdimultipleimagephotometry.h"
#include "ui/ui.h"
#include "pixeltools/mdifatstarfixer.h"
#include "pixeltools/mdipatchtool.h"
#include "pixeltools/mdipixelpusher.h"
#include "pixeltools/mdigradient.h"
#include "pixeltools/mdipixeltool.h"
#include "pixeltools/mdispectool.h"
#include "pixeltools/mdirollingpintool.h"
#include "pixeltools/mdiskybackgroundfixer.h"
#include "base/reporterror.h"
#include "series/imagesorter.h"
#include "series/frmrename.h"
#include "series/mdibatchprocesstool.h"
#include "series/mdiblink.h"
#include "series/mdimultiblink.h"
#include "series/mdimovie.h"
#include "series/mdislideshow.h"
#include "seriesphot/filestatistics.h"
#include "seriesphot/mdiseriesanalysistool.h"
#include "settings/mdidefaultpathselect.h"
#include "settings/mdipref.h"
#include "settings/toolregistry.h"
#include "settings/windowplacement.h"
#include "settings/shellstate.h"
#include "synthetic/mdisyntheticimages.h"
#include "base/systemcolors.h"
#include "base/childwindow.h"

namespace Dispatch {
namespace {

// A Measure menu command that shows its window: one that is already open is
// made the active window again, as at its first opening, so that the image
// clicks go to it and not to the tool used last.
template <class W, class Open>
void showActive(Open open) {
    // open runs first, so a closed window is loaded before the lookup. W::ifLoaded then finds it
    // whether it is new or was already open. When open leaves no window, nothing is activated.
    open();
    if (W* w = W::ifLoaded()) KOR::ActivateChild(w);
}

// A function-local static, so the table exists at the first Register call whatever order static
// objects are built in.
QHash<QString, Command>& registry() {
    static QHash<QString, Command> r;
    return r;
}

// The initial state needs both the "startOn" property and a registered command. The changed-signal
// hook then cancels any later enable while the command stays unavailable.
void keepUnavailableDisabled(QAction* a) {
    // Whoever enables an item later (the image-type rules, a tool), a command
    // that is not built is never offered.
    QObject::connect(a, &QAction::changed, a, [a] {
        // The setEnabled(false) emits changed again, but isEnabled is then false, so the second
        // call does nothing and the hook does not loop.
        if (a->isEnabled() && !Available(CommandOf(a))) a->setEnabled(false);
    });
    // This reads the "startOn" and "command" properties, so Attach and AttachButton set both
    // before calling here.
    a->setEnabled(a->property("startOn").toBool() && Available(CommandOf(a)));
}

// Returns nullptr when no main window instance exists.
QAction* mainItem(const char* name) {
    frmKOR* w = frmKOR::instance();
    return w ? w->item(QString::fromLatin1(name)) : nullptr;
}

// Commands of the main window itself and of the shell.
void registerShellCommands() {
    Register("mnuNewImages", [](int) { frmNew::showForm(); });
    // Closing the main window goes through its normal close handling rather than ending the
    // program here.
    Register("mnuExit", [](int) {
        if (frmKOR* w = frmKOR::instance()) w->close();
    });
    // The item's tick decides the direction: ticked means night colours are on, so they are
    // undone. This works because Attach reverts Qt's automatic toggle before the command runs,
    // leaving the tick as it was before the click.
    Register("mnuNightMode", [](int) {
        QAction* a = mainItem("mnuNightMode");
        if (a && a->isChecked()) {
            KOR::RestoreSystemColors();
            a->setChecked(false);
        } else {
            KOR::SetNightColors();
            if (a) a->setChecked(true);
        }
    });
    // The toolbar's hidden state decides the flip, and the menu tick is then set to match the new
    // visibility.
    Register("mnuTools", [](int) {
        frmKOR* w = frmKOR::instance();
        if (!w) return;
        const bool show = w->tlbMain->isHidden();
        w->tlbMain->setVisible(show);
        w->item(QStringLiteral("mnuTools"))->setChecked(show);
    });
    Register("mnuCascade", [](int) { frmKOR::instance()->Arrange(frmKOR::Cascade); });
    Register("mnuTileHoriz", [](int) { frmKOR::instance()->Arrange(frmKOR::TileHorizontal); });
    Register("mnuTileVert", [](int) { frmKOR::instance()->Arrange(frmKOR::TileVertical); });
    Register("mnuArrIcons", [](int) { frmKOR::instance()->Arrange(frmKOR::ArrangeIcons); });
    Register("mnuCloseAllImages", [](int) { DocManagement::CloseAllDocs(); });
    // Unloads the open tool windows through the registry, which leaves the windows it keeps and
    // defers those whose command is still yielding.
    Register("mnuCloseTools", [](int) { ToolManagement::UnloadAllTools(); });
    // Writes the open windows' positions and turns position saving on for every later window load.
    Register("mnuWinSave", [](int) { ToolManagement::SaveToolWindowPositions(); });
    // Through ShowTool, so an already open preferences window is brought forward instead of loaded
    // again.
    Register("mnuPref", [](int) { ToolManagement::ShowTool(QStringLiteral("mdiPref"), [] { mdiPref::showForm(); }); });
    Register("mnuSetDefaultPaths", [](int) { mdiDefaultPathSelect::showForm(); });
    Register("mnuKORHelp", [](int) { KOR::ShowHelp(); });
    Register("mnuPasteClip", [](int) { KOR::PasteFromClipboard(); });
    Register("mnuAbout", [](int) {
        // showForm returns the window, and its version label is filled after it is shown.
        mdiAbout& about = mdiAbout::showForm();
        about.lblVersion->setText(KOR::VersionText());
    });
}

// The interactive open of image files.
void registerOpenCommands() {
    // The first two pass fixed open modes. mnuFilearray passes the index carried by the attached
    // item straight to OpenImages.
    Register("mnuOpenImage", [](int) { FileIO::OpenImages(FileIO::OpenFromDialog); });
    Register("OpenCommandLine", [](int) { FileIO::OpenImages(FileIO::OpenFromCommandLine); });
    Register("mnuFilearray", [](int index) { FileIO::OpenImages(index); });
}

// Saving the current document as FITS or through the imaging kit.
void registerSaveCommands() {
    Register("mnuImFITSSave", [](int) { KOR::SaveAsFITSMenu(); });
    Register("SaveFITSToolbar", [](int) { KOR::SaveAsFITSToolbar(); });
    Register("mnuExport", [](int) { FileIO::ExportImage(); });
    Register("mnuViewFileHeader", [](int) { FileIO::ShowFileHeader(); });
    Register("mnuLog", [](int) { FileIO::OpenLogFile(); });
    Register("mnuEditFITSHeader", [](int) { mdiFITSEdit::ShowForDocument(); });
    Register("mnuPrintSetup", [](int) { KOR::PrintSetup(); });
    Register("mnuPrint", [](int) { KOR::PrintCurrentImage(); });
}

// The main window's commands on the current image and the test images.
void registerImageCommands() {
    Register("mnuCopyCurrent", [](int) { KOR::CopyCurrentImage(); });
    Register("mnuChangeCaption", [](int) { KOR::ChangeCurrentImageCaption(); });
    Register("mnuGrayscaleTestImage", [](int) { KOR::GrayscaleTestImage(); });
    Register("mnuColorTestImage", [](int) { KOR::ColorTestImage(); });
    Register("mnuRemoveOffset", [](int) { KOR::RemoveOffset(); });
    Register("mnuBinPixels2x2", [](int) { KOR::BinPixels2x2(); });
    Register("mnuBinPixels3x3", [](int) { KOR::BinPixels3x3(); });
}

// The View menu's zoom steps on the display panel; none acts while no image is open.
void registerViewCommands() {
    // Builds a handler from a DisplayPanel member pointer. The step runs only while FirstOpenDoc
    // returns non-zero; with no open document the item does nothing.
    auto withDocument = [](void (DisplayPanel::*step)()) {
        return [step](int) {
            if (DocManagement::FirstOpenDoc() != 0) (DisplayPanel::get().*step)();
        };
    };
    Register("mnuZoomIn", withDocument(&DisplayPanel::updZoom_UpClick));
    Register("mnuZoomOut", withDocument(&DisplayPanel::updZoom_DownClick));
    Register("mnuActualPixels", withDocument(&DisplayPanel::Zoom100Pct));
    Register("mnuCenterImage", [](int) { KOR::CenterImage(); });
    Register("mnuMaximizeImage", [](int) { KOR::FitToScreen(); });
    Register("mnuShrinkwrapImage", [](int) { KOR::ShrinkwrapImage(); });
}

// The Calibrate menu: the setup window, the manual steps and Auto-Calibrate
// (menu item and toolbar button), the masters shown as images, the Clear
// commands and the defect maps.
void registerCalibrationCommands() {
    using namespace CalibrateMenu;
    // A static table of command names and free functions, built once and registered by the loop
    // below.
    static const std::pair<const char*, void (*)()> kItems[] = {
        {"mnuSubDark", mnuSubDark_Click},
        {"mnuDivFlat", mnuDivFlat_Click},
        {"mnuApplyDefectMap", mnuApplyDefectMap_Click},
        {"AutoCalibrate", AutoCalibrate},
        {"mnuCalDark2Image", mnuCalDark2Image_Click},
        {"mnuCalFlat2Image", mnuCalFlat2Image_Click},
        {"mnuCalBias2Image", mnuCalBias2Image_Click},
        {"mnuCalDefect2Image", mnuCalDefect2Image_Click},
        {"mnuCalClrAll", mnuCalClrAll_Click},
        {"mnuCalClrDark", mnuCalClrDark_Click},
        {"mnuCalClrFlat", mnuCalClrFlat_Click},
        {"mnuCalClrBias", mnuCalClrBias_Click},
        {"mnuCalClrDefect", mnuCalClrDefect_Click},
        {"mnuClassifyDefects", mnuClassifyDefects_Click},
        {"mnuImage2Defect", mnuImage2Defect_Click},
        {"mnuDefectLoad", Calibration::LoadDefectMap},
        {"mnuDefectSave", Calibration::SaveDefectMap},
    };
    // The init-capture copies the function pointer into each handler, since a structured binding
    // cannot be captured by name in C++17.
    for (const auto& [name, command] : kItems) Register(QString::fromLatin1(name), [command = command](int) { command(); });
    // Calibrate > "&Setup..." and the toolbar button "cal".
    Register("mnuCalSetup", [](int) { ToolManagement::ShowTool("mdiCalSetup", [] { mdiCalSetup::showForm(); }); });
}

// The Transform menu's mirrors and quarter turns.
void registerTransformCommands() {
    // The mirrors and quarter turns act at once, without a window.
    Register("mnuMirrorX", [](int) { ArrayOps::FlipImage(); });
    Register("mnuMirrorY", [](int) { ArrayOps::FlopImage(); });
    Register("mnuFlip180", [](int) { ArrayOps::Rotate180(); });
    Register("mnuRotCW", [](int) { ArrayOps::Rotate90CW(); });
    Register("mnuRotCCW", [](int) { ArrayOps::Rotate90CCW(); });
    Register("mnuCrop", [](int) { mdiCrop::Open(); });
    Register("mnuFloat", [](int) { mdiFloat::Open(); });
    Register("mnuRotate", [](int) { mdiRotate::Open(); });
    // The window's second name opens the same window as mnuRotate; ResampleFlag below does the
    // same for mnuResample.
    Register("RotateFlag", [](int) { mdiRotate::Open(); });
    Register("mnuResample", [](int) { mdiResample::Open(); });
    Register("ResampleFlag", [](int) { mdiResample::Open(); });
    // A modal dialog, outside the tool registry.
    Register("mnuCenterPlanet", [](int) { frmPlanetThreshold::ShowModal(); });
}

// The inspection windows and the clipboard copy of the current image.
void registerInspectionCommands() {
    Register("mnuInfo", [](int) { mdiDocInformation::ShowReport(); });
    // ShowTool loads the window or brings it forward, then showActive makes it the active child so
    // image clicks reach it.
    Register("mnuMag", [](int) {
        showActive<mdiMag>([] { ToolManagement::ShowTool("mdiMag", [] { mdiMag::showForm(); }); });
    });
    // Acts on the current document directly, with no check here that one is open.
    Register("mnuCopyClip", [](int) { DocManagement::Docs(DocManagement::CurrentDoc).CopyToClip(); });
}

// The single-star measuring tools of the Measure menu.
void registerPhotometryCommands() {
    // Each Open is passed as a function pointer, and showActive then activates the window it finds
    // loaded.
    Register("mnuSingleStar", [](int) { showActive<mdiSingleStarPhotometry>(mdiSingleStarPhotometry::Open); });
    Register("mnuStarImageTool", [](int) { showActive<mdiStarImageTool>(mdiStarImageTool::Open); });
    Register("mnuCharacterize", [](int) { showActive<mdiCharacterize>(mdiCharacterize::showForm); });
    Register("mnuMagnitudeEstimationTool",
             [](int) { showActive<mdiMagnitudeEstimationTool>(mdiMagnitudeEstimationTool::Open); });
    Register("mnuSinglePhot", [](int) { showActive<mdiSingleImagePhotometry>(mdiSingleImagePhotometry::Open); });
    Register("mnuExtractivePhotometry", [](int) { showActive<mdiExtractivePhotometry>(mdiExtractivePhotometry::Open); });
    Register("mnuMagnitudeExtractionTool",
             [](int) { showActive<mdiMagnitudeExtractionTool>(mdiMagnitudeExtractionTool::Open); });
    Register("mnuDistanceTool", [](int) { showActive<mdiDistTool>(mdiDistTool::Open); });
    // The tool is kept for those who still want it: it asks first.
    Register("mnuMultiPhot", [](int) {
        // Only a Yes answer opens the window; any other answer returns with nothing done.
        if (Ui::get().msgBox(QStringLiteral("Although it still works as well as it always has, the Multi-Image "
                                            "Photometry Tool is obsolete. Do you wish to use it anyway?"),
                             Ui::YesNo) == Ui::Yes)
            showActive<mdiMultipleImagePhotometry>([] {
                // The obsolete tool opens through ShowTool inside showActive, like the magnitude
                // and histogram windows.
                ToolManagement::ShowTool(QStringLiteral("mdiMultipleImagePhotometry"),
                                         [] { mdiMultipleImagePhotometry::showForm(); });
            });
    });
}

// The two windows of the Measure menu's astrometry.
void registerAstrometryCommands() {
    // The two astrometry windows open directly, without showActive.
    Register("mnuAstrometry", [](int) { mdiAstroTool::Open(); });
    Register("mnuAstrometricPlateSolution", [](int) { mdiAstrometricPlateSolutionTool::Open(); });
}

// The brightness and image arithmetic tools, the point operations, the
// histogram window and the profile tool.
void registerBrightnessCommands() {
    // One lambda serves both the menu item and the "Flag" name, so both open the same window the
    // same way.
    const auto scaling = [](int) {
        ToolManagement::ShowTool("mdiBrightnessScaling", [] { mdiBrightnessScaling::showForm(); });
    };
    Register("mnuBrightnessScaling", scaling);
    Register("BrightnessScalingFlag", scaling);
    const auto shaping = [](int) {
        ToolManagement::ShowTool("mdiHistogramShaping", [] { mdiHistogramShaping::showForm(); });
    };
    Register("mnuHistShape", shaping);
    Register("HistogramShapingFlag", shaping);
    // The histogram window goes through showActive, so an open one becomes the active child again.
    Register("mnuHist", [](int) {
        showActive<mdiHistogram>([] { ToolManagement::ShowTool("mdiHistogram", [] { mdiHistogram::showForm(); }); });
    });
    Register("mnuImageMath", [](int) { ToolManagement::ShowTool("mdiImageMath", [] { mdiImageMath::showForm(); }); });
    Register("mnuImageMask", [](int) { ToolManagement::ShowTool("mdiImageMask", [] { mdiImageMask::showForm(); }); });
    Register("mnuDDP", [](int) { ToolManagement::ShowTool("mdiDDP", [] { mdiDDP::showForm(); }); });
    Register("mnuCompute", [](int) { ToolManagement::ShowTool("mdiCompute", [] { mdiCompute::showForm(); }); });
    // A point operation on the current image, with no tool window.
    Register("mnuInvert", [](int) { BrightnessOps::InvertImage(); });
    Register("mnuThreshold", [](int) { ToolManagement::ShowTool("mdiThreshold", [] { mdiThreshold::showForm(); }); });
    Register("mnuMinMax", [](int) { ToolManagement::ShowTool("mdiMinMax", [] { mdiMinMax::showForm(); }); });
    Register("mnuProfileTool", [](int) {
        showActive<mdiProfileTool>(
            [] { ToolManagement::ShowTool("mdiProfileTool", [] { mdiProfileTool::showForm(); }); });
    });
}

// Multi-Image > Average, Median and Sigma-Clip Average Combine; the handlers
// trap nothing.
void registerCombineCommands() {
    // All six combine commands call into Median; the two variants of each method differ only by
    // Images or Files.
    Register("mnuAvgCombineImages", [](int) { Median::AvgCombineImages(); });
    Register("mnuAvgCombineFiles", [](int) { Median::AvgCombineFiles(); });
    Register("mnuMedianImages", [](int) { Median::MedianCombineImages(); });
    Register("mnuMedianFiles", [](int) { Median::MedianCombineFiles(); });
    Register("mnuKsigmaImages", [](int) { Median::SigmaClipCombineImages(); });
    Register("mnuKsigmaFiles", [](int) { Median::SigmaClipCombineFiles(); });
}

// The in-place repair tools of the Edit menu.
void registerRepairCommands() {
    // The repair tools open through their own Open, without ShowTool or showActive here.
    Register("mnuPatchTool", [](int) { mdiPatchTool::Open(); });
    Register("mnuPixelPusher", [](int) { mdiPixelPusher::Open(); });
    Register("mnuFatStarFixer", [](int) { mdiFatStarFixer::Open(); });
    Register("mnuSkyBackgroundFixer", [](int) { mdiSkyBackgroundFixer::Open(); });
    Register("mnuRollingPinTool", [](int) { mdiRollingPinTool::Open(); });
    // Edit > Gradient Correction: a corrected copy of the current image.
    Register("mnuGradientCorrect", [](int) { mdiGradient::Open(); });
    // Measure > Pixel Tool: it reads the pixels and changes none.
    Register("mnuPixelTool", [](int) {
        // ShowTool's load step is mdiPixelTool::Open, and showActive then activates the window.
        showActive<mdiPixelTool>([] { ToolManagement::ShowTool("mdiPixelTool", [] { mdiPixelTool::Open(); }); });
    });
    // Only loads the window: an open one is neither re-bound nor brought forward.
    Register("mnuSpectroscopy", [](int) { mdiSpecTool::Open(); });
    Register("mnuSyntheticImages", [](int) { mdiSyntheticImages::Open(); });
}

// Multi-Image > Blink > Images... and Files..., File > Movie..., Slide Show..., Sort
// Images...; Measure > "Series A&nalysis Tool..." and "File Statistics
// Report...".
void registerSeriesCommands() {
    // The series windows open through their own Open. Only the series analysis tool is also made
    // active.
    Register("mnuBlink", [](int) { mdiBlink::Open(); });
    Register("mnuFileBlink", [](int) { mdiMultiBlink::Open(); });
    Register("mnuMovie", [](int) { mdiMovie::Open(); });
    Register("mnuSlideShow", [](int) { mdiSlideShow::Open(); });
    Register("mnuSortImages", [](int) { ImageSorter::SortImages(); });
    Register("mnuRename", [](int) { frmRename::Open(); });
    Register("mnuBatchProcessTool", [](int) { mdiBatchProcessTool::Open(); });
    Register("mnuSeriesAnalysisTool", [](int) { showActive<mdiSeriesAnalysisTool>(mdiSeriesAnalysisTool::Open); });
    Register("mnuFileStatistics", [](int) { MultiStat::MeasureFileStatistics(); });
}

// Utilities > the three calculators.
void registerCalculatorCommands() {
    // The three calculators open through their own Open, without the tool registry.
    Register("mnuJDCalc", [](int) { mdiJDCalc::Open(); });
    Register("mnuCCDCalc", [](int) { mdiCCDCalc::Open(); });
    Register("mnuSNRCalc", [](int) { mdiSNRCalc::Open(); });
}

// The Edit menu's experimenters' mosaic and demosaic window, the Bayer
// conversion settings and the Bayer-to-colour tool window.
void registerCameraRawCommands() {
    Register("mnuMosaicDemosaic", [](int) { mdiMosaicDemosaic::showForm(); });
    // A modal dialog for the Bayer conversion settings.
    Register("mnuDSLRSettings", [](int) { frmBayerSettings::ShowModal(); });
    Register("mnuCreateColorFromBayer", [](int) {
        ToolManagement::ShowTool("mdiCreateColorfromBayer", [] { mdiCreateColorfromBayer::showForm(); });
    });
}

// Multi-Image > Auto-Process > "&Deep Sky..." and "&Planetary...".
void registerAutoProcessCommands() {
    // The deep-sky auto-process window opens through ShowTool; the registration and planetary
    // windows open directly.
    Register("mnuAutoProc", [](int) { ToolManagement::ShowTool("mdiMultiProc", [] { mdiMultiProc::showForm(); }); });
    Register("mnuRegister", [](int) { mdiRegister::Open(); });
    Register("mnuPlanetary", [](int) { mdiPlanetary::Open(); });
}

// Enhance > Morphological Operations; which items trap their errors is set
// where the menu is built.
void registerMorphologyCommands() {
    // Each morphological operation acts on the current image at once.
    Register("mnuDilation", [](int) { Edge::ApplyDilation(); });
    Register("mnuErosion", [](int) { Edge::ApplyErosion(); });
    Register("mnuOpening", [](int) { Edge::ApplyOpening(); });
    Register("mnuClosing", [](int) { Edge::ApplyClosing(); });
    Register("mnuSkeletonize", [](int) { Edge::Skeletonize(); });
    Register("mnuSkeletonPruning", [](int) {
        // Pruning runs only when frmHowMany::Ask returns true, using the repeat count held in
        // KOR::RepeatCount.
        if (frmHowMany::Ask()) Edge::PruneSkeleton(KOR::RepeatCount);
    });
    Register("mnuContour", [](int) { mdiContour::Open(); });
}

// The Enhance menu's fixed kernel filters; the menu handlers trap nothing.
void registerFilterCommands() {
    // A static table of item names and kernel filter values, registered by the loop below.
    static const std::pair<const char*, Filters::KernelFilter> kItems[] = {
        {"mnuCrisp", Filters::kfCrispen},
        {"mnuSharp", Filters::kfSharpen},
        {"mnuAverage", Filters::kfSmooth},
        {"mnuBlur", Filters::kfBlur},
        {"mnuBasReliefKernel", Filters::kfBasRelief},
        {"mnuDetectEdge", Filters::kfFreiChenEdge},
        {"mnuDetectLine", Filters::kfFreiChenLine},
        {"mnuDetectPoint", Filters::kfFreiChenPoint},
        {"mnuDetectRipple", Filters::kfFreiChenRipple},
        {"mnuEmboss5X5Kernel", Filters::kfEmboss5x5},
        {"mnuEmbossKernel", Filters::kfEmboss3x3},
        {"mnuGradient", Filters::kfGradient},
        {"mnuLaplacianKernel", Filters::kfLaplacian},
        {"mnuPrewittKernel", Filters::kfPrewitt},
        {"mnuSobelKernel", Filters::kfSobel},
    };
    // The filter value is copied into each handler through an init-capture, as with the
    // calibration table.
    for (const auto& [name, filter] : kItems)
        Register(QString::fromLatin1(name), [filter = filter](int) { Filters::ApplyKernelFilter(filter); });
    Register("mnuCustom", [](int) { ToolManagement::ShowTool("mdiCustom", [] { mdiCustom::showForm(); }); });
    Register("mnuNoise", [](int) { mdiNoise::Open(); });
    Register("mnuUmask", [](int) { mdiUnsharpMask::Open(); });
    Register("mnuRankProcess", [](int) { mdiRankProcess::Open(); });
    Register("mnuAdapt", [](int) { mdiAdapt::Open(); });
    Register("mnuExtreme", [](int) { mdiExtreme::Open(); });
    Register("mnuAddGaussianNoise", [](int) { mdiAddGaussianNoise::Open(); });
    Register("mnuBlurTool", [](int) { mdiBlur::Open(); });
    Register("mnuTopo", [](int) { mdiTopo::Open(); });
    Register("mnuConstantSigmaScaling", [](int) { mdiConstantSigmaScaling::Open(); });
    Register("mnuSharpenHighValues", [](int) { mdiSharpenHighValues::Open(); });
    Register("mnuSmoothBackground", [](int) { mdiSmoothBackground::Open(); });
    // The morphology items are registered as part of the filter group.
    registerMorphologyCommands();
}

// The main window's Fourier commands: the tool timer is off while the
// command runs and on again on every way out; Attach reports what escapes.
void withToolTimerOff(void (*command)()) {
    // The destructor restarts tmrTool whether the command returns or throws. An exception that
    // reaches Attach's trap therefore still leaves the timer running. The restart happens only
    // when a main window existed at entry.
    struct TimerOn {
        frmKOR* w;
        ~TimerOn() {
            if (w) w->tmrTool->start();
        }
    } on{frmKOR::instance()};
    // Stops the timer for the command's whole duration; TimerOn starts it again on the way out.
    if (on.w) on.w->tmrTool->stop();
    command();
}

// Manual Fourier filtering.
void registerFourierCommands() {
    // Both FFT directions run with the tool timer off; the other Fourier items open tool windows.
    Register("mnuFFTD", [](int) { withToolTimerOff(FFT::ForwardFFT); });
    Register("mnuFFTI", [](int) { withToolTimerOff(FFT::InverseFFT); });
    Register("mnuFFTB", [](int) { ToolManagement::ShowTool("mdiButt", [] { mdiButt::showForm(); }); });
    Register("mnuFFTMask", [](int) { ToolManagement::ShowTool("mdiFFTMask", [] { mdiFFTMask::showForm(); }); });
    Register("mnuFFTAuto", [](int) { ToolManagement::ShowTool("mdiAutoFilter", [] { mdiAutoFilter::showForm(); }); });
    Register("mnuFixVenetianBlind",
             [](int) { ToolManagement::ShowTool("mdiFixVenetianBlind", [] { mdiFixVenetianBlind::showForm(); }); });
}

// The multiscale filters' tool windows.
void registerMultiscaleCommands() {
    Register("mnuWaveletSpatialFilter", [](int) {
        ToolManagement::ShowTool("mdiWaveletSpatialFilter", [] { mdiWaveletSpatialFilter::showForm(); });
    });
    Register("mnuWaveletMedianFilter", [](int) {
        ToolManagement::ShowTool("mdiWaveletMedianFilter", [] { mdiWaveletMedianFilter::showForm(); });
    });
    Register("mnuWaveletIterativeFilter", [](int) {
        ToolManagement::ShowTool("mdiWaveletIterativeFilter", [] { mdiWaveletIterativeFilter::showForm(); });
    });
    Register("mnuDeconvolution", [](int) {
        ToolManagement::ShowTool("mdiDeconvolution", [] { mdiDeconvolution::showForm(); });
    });
}

// The Color menu's channel split (also the toolbar's "c2rgb", "c2rgbw" and
// "c2grey") and the one-step channel joins.
void registerColourCommands() {
    // The argument selects which split each item makes: the same function serves all three items.
    Register("mnuColor2RGB", [](int) { ColorOps::SplitColorImage(0); });
    Register("mnuColor2RGBW", [](int) { ColorOps::SplitColorImage(1); });
    Register("mnuColor2Grey", [](int) { ColorOps::SplitColorImage(2); });
    Register("mnuJoinRGBChannels", [](int) {
        ToolManagement::ShowTool("mdiJoinRGBChannels", [] { mdiJoinRGBChannels::showForm(); });
    });
    Register("mnuJoinLRGBChannels", [](int) {
        ToolManagement::ShowTool("mdiJoinLRGBChannels", [] { mdiJoinLRGBChannels::showForm(); });
    });
    Register("mnuColorImageTool", [](int) {
        ToolManagement::ShowTool("mdiColorImageTool", [] { mdiColorImageTool::showForm(); });
    });
    Register("mnuJoinColorsTool", [](int) {
        ToolManagement::ShowTool("mdiJoinColorsTool", [] { mdiJoinColorsTool::showForm(); });
    });
    Register("mnuMakeFalseColorImage", [](int) {
        ToolManagement::ShowTool("mdiMakeFalseColorImage", [] { mdiMakeFalseColorImage::showForm(); });
    });
    Register("mnuColorEffectsTool", [](int) {
        ToolManagement::ShowTool("mdiColorEffectsTool", [] { mdiColorEffectsTool::showForm(); });
    });
    Register("mnuColorCalc", [](int) {
        ToolManagement::ShowTool("mdiColorCalculator", [] { mdiColorCalculator::showForm(); });
    });
    Register("mnuRegRGB", [](int) { ToolManagement::ShowTool("mdiRegRGB", [] { mdiRegRGB::showForm(); }); });
    Register("mnuCMY2RGB", [](int) { ToolManagement::ShowTool("mdiCMY2RGB", [] { mdiCMY2RGB::showForm(); }); });
    Register("mnuStarColorTool", [](int) {
        ToolManagement::ShowTool("mdiStarColorTool", [] { mdiStarColorTool::showForm(); });
    });
}

}  // namespace

// QHash::insert replaces any handler already stored under the name. An empty Command can be
// stored, and Available then reports the name as unavailable.
void Register(const QString& name, Command fn) { registry().insert(name, std::move(fn)); }

// Removing a name does not disable an item already attached; the changed hook only stops later
// enables.
void Unregister(const QString& name) { registry().remove(name); }

// A name counts as available only when it is present and its handler is non-empty.
bool Available(const QString& name) { return registry().contains(name) && bool(registry().value(name)); }

// value returns a copy, or an empty Command for an unknown name; in that case Run returns false
// with nothing done. Because the handler is a copy, it can still run while it unregisters its own
// name.
bool Run(const QString& name, int index) {
    const Command fn = registry().value(name);
    if (!fn) return false;
    fn(index);
    return true;
}

// Returns an empty string for an action without a "command" property, and that name is never
// registered.
QString CommandOf(const QAction* a) { return a->property("command").toString(); }

// Sets the properties first, because keepUnavailableDisabled reads "command" and "startOn" to set
// the first enabled state.
void Attach(QAction* item, const QString& command, bool start, bool trapped) {
    item->setProperty("command", command);
    item->setProperty("startOn", start);
    keepUnavailableDisabled(item);
    // The "index" property is read at each trigger, so a later change to it changes what the
    // command receives.
    QObject::connect(item, &QAction::triggered, item, [item, trapped] {
        // A ticked item keeps its tick until its command sets it.
        if (item->isCheckable()) {
            // Qt toggles a checkable action before emitting triggered. This reverts that toggle
            // with signals blocked, so no toggled or changed handler sees the flip, and the
            // command sets the tick itself.
            QSignalBlocker block(item);
            item->setChecked(!item->isChecked());
        }
        // toInt gives 0 when the item carries no "index" property.
        const int index = item->property("index").toInt();
        // On the untrapped path, an exception from the command passes up to whoever emitted the
        // trigger.
        if (!trapped) {
            Run(CommandOf(item), index);
            return;
        }
        try {
            Run(CommandOf(item), index);
        } catch (...) {
            // Every exception is caught and reported with the main window's help context, and none
            // is rethrown.
            KOR::ReportCurrentError(frmKOR::HelpContextID);
        }
    });
}

// Sets the same properties and enable rule as Attach but connects no trigger handler.
void AttachButton(QAction* button, const QString& command, bool start) {
    button->setProperty("command", command);
    button->setProperty("startOn", start);
    keepUnavailableDisabled(button);
}

// Attach sets each item's first enabled state from Available, so items attached before this runs
// start disabled. Where two groups register one name, the later group's handler replaces the
// earlier one.
void RegisterBuiltCommands() {
    registerShellCommands();
    registerOpenCommands();
    registerSaveCommands();
    registerImageCommands();
    registerViewCommands();
    registerTransformCommands();
    registerCalibrationCommands();
    registerCameraRawCommands();
    registerMultiscaleCommands();
    registerFilterCommands();
    registerInspectionCommands();
    registerPhotometryCommands();
    registerAstrometryCommands();
    registerBrightnessCommands();
    registerFourierCommands();
    registerColourCommands();
    registerCombineCommands();
    registerRepairCommands();
    registerSeriesCommands();
    registerCalculatorCommands();
    registerAutoProcessCommands();
}

}  // namespace Dispatch
