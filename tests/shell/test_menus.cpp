/*
 * Checks the main window's command surface against its design: the thirteen menus with their
 * items, captions, shortcuts and start states, the toolbar buttons, and the routing of every item
 * and toolbar key through Dispatch to a named command. Tests swap handlers in with
 * Dispatch::Register and Unregister, either to record what runs or to throw, and expect errors to
 * be trapped and reported with the main window's help context. Further cases cover the keep-on-top
 * timer, Shift-drag on the background, window arrangements and the window list, recent files,
 * night vision, help and the toolbar toggle.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QToolBar>

#include "document/docmanagement.h"
#include "error/korerror.h"
#include "frameapp.h"
#include "menuwalk.h"
#include "settings/keepontop.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "base/busy.h"
#include "shell/dispatch.h"
#include "shell/frmnew.h"
#include "shell/help.h"
#include "shell/mainmenus.h"
#include "shell/mdiabout.h"
#include "settings/shellstate.h"
#include "base/systemcolors.h"
#include "ui/scriptedui.h"
#include "menushows.h"

namespace {

// The menus as the window is designed: every item of the thirteen menus in
// order, with caption, shortcut, start state ("off": disabled at creation),
// hidden items and the ticked ones.
const char* const kDesignedMenus = R"menus(mnuFile "&File"
  mnuNew "&New" >
    mnuNewImages "&Blank Image"
    mnuGrayscaleTestImage "&Grayscale Test Image"
    mnuColorTestImage "&Color Test Image"
  mnuOpenImage "&Open Image..."
  mnuLog "Open &Log (text) File..."
  mnuImFITSSave "&Save as FITS..." off
  mnuViewFileHeader "&View Header..."
  -
  mnuExport "&Export..." off
  -
  mnuBatch "&Batch" >
    mnuRename "&Rename..."
    mnuBatchProcessTool "&Process..." hidden
  mnuSlideShow "Slide Show..."
  mnuMovie "Movie..."
  mnuSortImages "Sort Images..."
  -
  mnuPrintSetup "Print Setup..."
  mnuPrint "Print..." off
  mnuFilearray[0] - hidden
  -
  mnuExit "E&xit"
mnuEdit "&Edit"
  mnuCopyCurrent "&Copy Current Image" off
  mnuCopyClip "&Copy Image to Clipboard" off
  mnuPasteClip "&Paste New Image from Clipboard"
  mnuChangeCaption "Change Current Image Caption..." off
  -
  mnuPixelPusher "Pixel Pusher..." off
  mnuGradientCorrect "&Gradient Correction..." off
  mnuPatchTool "&Patch Tool..." off
  mnuFatStarFixer "&Fat Star Fixer..." off
  mnuStarColorTool "Star &Color Tool..." off
  mnuRollingPinTool "&Rolling Pin Tool" off
  mnuSkyBackgroundFixer "Sky Background &Fixer..." off
  -
  mnuAddGaussianNoise "Add Gaussian &Noise..." off
  mnuSyntheticImages "Synthetic Images..."
  mnuMosaicDemosaic "Bayer Mosaic/Demosaic..."
  -
  mnuFixVenetianBlind "Fix Venetian Blind Effect..."
  -
  mnuEditFITSHeader "&FITS Header..." off
mnuView "&View"
  mnuZoomIn "Zoom &In" [Ctrl+I]
  mnuZoomOut "Zoom &Out" [Ctrl+O]
  -
  mnuActualPixels "&Actual Pixels (100%)" [Ctrl+A]
  mnuCenterImage "&Center Image" [Ctrl+C]
  mnuMaximizeImage "&Fit to Screen" [Ctrl+F]
  mnuShrinkwrapImage "&Shrinkwrap Image" [Ctrl+S]
  mnuNightMode "&Night Vision Mode" check
mnuUtilities "Utilities"
  mnuCCDCalc "CCD Calculator..."
  mnuJDCalc "Julian Day Calculator..."
  mnuSNRCalc "SNR Calculator..."
mnuCal "&Calibrate"
  mnuCalSetup "&Setup..."
  mnuCalManual "&Manual Calibration" >
    mnuSubDark "Subtract Dark from Image" off
    mnuDivFlat "Apply Flat to Image" off
    mnuApplyDefectMap "Apply Defect Map to Image" off
  mnuCalibrateImage "&Auto-Calibrate" off
  mnuCalMaster "Master &Frames" >
    mnuCalDark2Image "Master Dark to Image" off
    mnuCalFlat2Image "Master Flat to Image" off
    mnuCalBias2Image "Master Bias to Image" off
    mnuCalDefect2Image "Master Defect Map to Image" off
    -
    mnuCalClr "Clear" >
      mnuCalClrAll "All"
      mnuCalClrDark "Dark"
      mnuCalClrFlat "Flat"
      mnuCalClrBias "Bias"
      mnuCalClrDefect "Defect Map"
    -
    mnuCalDarks "Master Dark Contents" >
      mnuDarkSep "(Buffer Empty)"
      mnuDarkArray[0] - hidden
    mnuCalFlats "Master Flat Contents" >
      mnuFlatSep "(Buffer Empty)"
      mnuFlatArray[0] - hidden
    mnuCalBias "Master Bias Contents" >
      mnuBiasSep "(Buffer Empty)"
      mnuBiasArray[0] - hidden
    mnuCalDefect "Master Defect Contents" >
      mnuDefectSep "(Buffer Empty)"
      mnuDefectArray[0] - hidden
  mnuDefect "&Defect Correction" >
    mnuClassifyDefects "&Classify Defects" off
    mnuImage2Defect "Copy &Image to Defect Map" off
    mnuDefectSave "&Save Defect Map" off
    mnuDefectLoad "&Load Defect Map"
mnuMeasure "&Measure"
  mnuInfo "&Statistics..." off
  mnuHist "&Histogram..." off
  mnuPixelTool "&Pixel Tool..." off
  mnuStarImageTool "S&tar Image Tool..." off
  mnuDistanceTool "&Distance Tool..." off
  mnuProfileTool "P&rofile Tool..." off
  -
  mnuMag "&Magnifying Glass..." off
  -
  mnuAstrometry "&Astrometry..." off
  mnuAstrometricPlateSolution "Astrometric &Plate Solution Tool" off hidden
  mnuSingleStar "Single Star Photometry Tool (SSPT)..." off
  mnuSinglePhot "&Single Image Photometry Tool (SIPT)..." off
  mnuMultiPhot "&Multi-Image Photometry Tool (MIPT)..."
  mnuMagnitudeEstimationTool "Magnitude &Measurement Tool (MMT)..."
  mnuMagnitudeExtractionTool "Magnitude &Extraction Tool (MXT)..."
  mnuExtractivePhotometry "E&xtractive Photometry Tool..."
  mnuSpectroscopy "Spectroscopy..." off
  mnuSeriesAnalysisTool "Series A&nalysis Tool..."
  mnuFileStatistics "File Statistics Report..."
  mnuCharacterize "Characterize CCD Camera"
mnuEnh "E&nhance"
  mnuCompute "&Pixel Math..." off
  mnuMorePixMath "Pixel &Ops" >
    mnuInvert "Invert" off
    mnuThreshold "Threshold..." off
    mnuMinMax "MinMax..." off
    mnuRemoveOffset "Remove Offset" off
  mnuBrightnessScaling "&Brightness Scaling..." off
  mnuHistShape "&Histogram Shaping..." off
  -
  mnuFFTAuto "&FFT Filter..." off
  mnuFilterS "&Convolution Filters" >
    mnuCrisp "&Crispen" off
    mnuSharp "&Sharpen" off
    mnuAverage "&Smooth" off
    mnuBlur "&Blur" off
    -
    mnuSobelKernel "Sobel" off
    mnuPrewittKernel "Prewitt" off
    mnuLaplacianKernel "Laplacian" off
    mnuGradient "Gradient" off
    mnuEmbossKernel "3x3 Emboss" off
    mnuEmboss5X5Kernel "5x5 Emboss" off
    mnuBasReliefKernel "Bas Relief" off
    -
    mnuCustom "Custom &Filter..." off
  mnuBlurTool "Blur Tool..." off
  mnuUmask "&Unsharp Mask..." off
  mnuWaveletSpatialFilter "Wavelet Spatial Filter..." off
  mnuRankProcess "&Rank Process..." off
  mnuDeconvolution "&Deconvolution..." off
  mnuDDP "&Digital Development..." off
  -
  mnuSmoothBackground "&Smooth Background..." off
  mnuSharpenHighValues "Sharpen High Values..." off
  -
  mnuAdapt "&Local Adaptive Sharpening..." off
  mnuExtreme "&Extreme Value Operator..." off
  -
  mnuNoise "&Noise Filter..." off
  mnuMorph "&Morphological Operations" >
    mnuContour "Contour Mapping..." off
    -
    mnuDetectEdge "Frei && Chen Detect Edge" off
    mnuDetectLine "Frei && Chen Detect Line" off
    mnuDetectPoint "Frei && Chen Detect Point" off
    mnuDetectRipple "Frei && Chen Detect Ripple" off
    -
    mnuSkeletonize "Skeletonize" off
    mnuSkeletonPruning "Skeleton Pruning" off
    -
    mnuDilation "Dilation" off
    mnuErosion "Erosion" off
    mnuOpening "Opening..." off
    mnuClosing "Closing..." off
  mnuTopo "Topographic Lighting..." off
  -
  mnuConstantSigmaScaling "Constant Sigma Scaling..." off
  mnuWaveletIterativeFilter "Wavelet Iterative Noise Filter..." off
  mnuWaveletMedianFilter "Wavelet K-Sigma Noise Filter..." off
  -
  mnuFFTManual "Manual FFT Operations" >
    mnuFFTD "&Forward FFT" off
    mnuFFTB "&Butterworth Filter Mask..."
    mnuFFTMask "&Mask Fourier Transform" off
    mnuFFTI "&Inverse FFT" off
mnuTransform "&Transform"
  mnuMirrorX "Flip" off
  mnuMirrorY "Flop" off
  mnuRotate "&Translate-Rotate-Scale..." off
  mnuResample "&Resample..." off
  mnuBinPixels2x2 "Bin Pixels 2x2" off
  mnuBinPixels3x3 "Bin Pixels 3x3" off
  mnuFloat "&Float..." off
  mnuCrop "&Crop..." off
  mnuCenterPlanet "Center &Planet" off
  mnuRotCW "Rotate 90 CW" off
  mnuRotCCW "Rotate 90 CCW" off
  mnuFlip180 "Flip 180" off
mnuColor "Color"
  mnuColorImageTool "Color Image Tool..." off
  mnuSplitColor "&Split Colors" >
    mnuColor2RGB "Color -> &RGB" off
    mnuColor2RGBW "Color -> &LRGB" off
    mnuColor2Grey "Color -> &Greyscale" off
  -
  mnuColorCalc "&Color Calculator..."
  mnuRegRGB "&Process RGB..." off
  mnuCMY2RGB "&Process CMY..." off
  -
  mnuQXR "&Join Colors" >
    mnuJoinRGBChannels "RGB -> Color..." off
    mnuJoinLRGBChannels "LRGB -> Color..." off
  mnuJoinColorsTool "Join Colors Tool..." off
  mnuColorEffectsTool "Color Effects Tool..." off
  mnuMakeFalseColorImage "False Color Image..." off
  -
  mnuCreateColorFromBayer "Create Color Image from  Bayer Array..." off
mnuMulti "Multi-&Image"
  mnuAutoProc1 "Auto-&Process" >
    mnuAutoProc "&Deep Sky..."
    mnuPlanetary "&Planetary..."
  mnuImageMath "&Image Math..." off
  mnuImageMask "Image Ma&sk..." off
  mnuAvgCombine "&Average Combine" >
    mnuAvgCombineImages "&Images..."
    mnuAvgCombineFiles "&Files..."
  mnuMedian "&Median Combine" >
    mnuMedianImages "&Images..."
    mnuMedianFiles "&Files..."
  mnuKsigma "&Sigma-Clip Average Combine" >
    mnuKsigmaImages "&Images..."
    mnuKsigmaFiles "&Files..."
  mnuRegister "&Register Images..." off
  mnuBlinkMenu "&Blink" >
    mnuBlink "&Images..." off
    mnuFileBlink "&Files..."
mnuPreferences "&Preferences"
  mnuPref "&Customize..."
  mnuDSLRSettings "&DSLR Conversion Settings..."
  mnuSetDefaultPaths "&Set Directories..."
  mnuTools "Main ToolBar" check
mnuWindow "&Window"
  mnuTileHoriz "Tile &Horizontally"
  mnuTileVert "Tile &Vertically"
  mnuCascade "&Cascade"
  mnuArrIcons "&Arrange Icons"
  mnuCloseAllImages "Close All &Images"
  mnuCloseTools "Close All Open Tool Windows"
  mnuWinSave "&Save Current Tool Window Positions"
mnuHelp "&Help"
  mnuKORHelp "&Help On KOR for Windows..."
  mnuAbout "&About KOR for Windows..."
)menus";

class Menus : public ::testing::Test {
protected:
    void SetUp() override { frameApp(); }
    // Registering the built commands last undoes every Register and Unregister a test made. This
    // includes ones skipped when an assertion ended the test early, so no replaced handler reaches
    // the next test.
    void TearDown() override {
        mdiAbout::unload();
        frmNew::unload();
        flushDeletes();
        KOR::Busy = false;
        KOR::ToolOnTop = 0;
        ToolManagement::ActiveTool = ToolManagement::ttNone;
        Dispatch::RegisterBuiltCommands();
    }
    ScriptedUi ui;
};

}  // namespace

TEST_F(Menus, ThirteenMenusWithTheirItemsCaptionsShortcutsAndStartStates) {
    frmKOR w;
    // The whole designed layout is compared as one text, so any added, moved, renamed or
    // re-captioned item shows up as a difference in the walked output.
    EXPECT_EQ(walkMenus(w), QString::fromUtf8(kDesignedMenus));
}

TEST_F(Menus, EveryItemRunsItsNamedCommand) {
    frmKOR w;
    // Only Item entries are checked, and entries of any other kind are skipped. Each item's
    // action, found by object name, must route to the command the table gives it. Its handler name
    // is the item name plus _Click, for example mnuOpenImage_Click.
    for (const MainMenus::MenuEntry& e : MainMenus::MenuTable()) {
        if (e.kind != MainMenus::Kind::Item) continue;
        QAction* a = w.item(QString::fromLatin1(e.name));
        ASSERT_NE(a, nullptr) << e.name;
        EXPECT_EQ(Dispatch::CommandOf(a), MainMenus::CommandOf(e));
        EXPECT_EQ(MainMenus::HandlerName(e), QString::fromLatin1(e.name) + "_Click");
    }
    // Auto-Calibrate shares the toolbar button's dispatch by image type.
    EXPECT_EQ(Dispatch::CommandOf(w.item("mnuCalibrateImage")), "AutoCalibrate");
}

TEST_F(Menus, ACommandNotBuiltStaysDisabledWhoeverEnablesIt) {
    frmKOR w;
    // A built command taken away stands for a part of the program that is not
    // built (TearDown registers it again).
    Dispatch::Unregister("mnuMagnitudeExtractionTool");
    QAction* show = w.item("mnuMagnitudeExtractionTool");
    ASSERT_FALSE(Dispatch::Available("mnuMagnitudeExtractionTool"));
    show->setEnabled(false);
    show->setEnabled(true);
    EXPECT_FALSE(show->isEnabled());

    int runs = 0;
    // Registering any handler makes the name available again. The same setEnabled(true) then takes
    // effect, and one trigger runs the handler exactly once.
    Dispatch::Register("mnuMagnitudeExtractionTool", [&](int) { ++runs; });
    show->setEnabled(true);
    EXPECT_TRUE(show->isEnabled());
    show->trigger();
    EXPECT_EQ(runs, 1);
    // The counting handler is removed here; TearDown registers the real one again.
    Dispatch::Unregister("mnuMagnitudeExtractionTool");

    // The built commands take their designed state.
    EXPECT_TRUE(w.item("mnuOpenImage")->isEnabled());
    EXPECT_TRUE(w.item("mnuLog")->isEnabled());
    EXPECT_TRUE(w.item("mnuViewFileHeader")->isEnabled());
    EXPECT_TRUE(w.button("iload")->isEnabled());
    EXPECT_TRUE(w.item("mnuNewImages")->isEnabled());
    EXPECT_TRUE(w.item("mnuAbout")->isEnabled());
    EXPECT_TRUE(w.item("mnuExit")->isEnabled());
    EXPECT_TRUE(w.item("mnuCloseTools")->isEnabled());
}

TEST_F(Menus, TrappedCommandsReportWithTheMainWindowsHelpContext) {
    frmKOR w;
    // The handler throws a KorError. The action starts disabled in the design, so it is enabled
    // before being triggered.
    Dispatch::Register("mnuInvert", [](int) { throw KorError::standard(11); });
    QAction* invert = w.item("mnuInvert");
    invert->setEnabled(true);
    invert->trigger();
    // Exactly one message is shown: the trap reports the error once, with the error number in its
    // text and the main window's help context 3200 as the module number.
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "KOR for Windows Error");
    EXPECT_TRUE(ui.calls[0].text.contains("Error number 11 occurred:"));
    EXPECT_TRUE(ui.calls[0].text.endsWith("In module # 3200"));
    Dispatch::Unregister("mnuInvert");
}

TEST_F(Menus, ToolbarHasItsButtonsInOrderWithTipsAndStartStates) {
    frmKOR w;
    QStringList keys;
    // Separators are written as | and buttons by the key in their data, so two separators in a row
    // appear as | |.
    for (QAction* a : w.tlbMain->actions()) keys << (a->isSeparator() ? "|" : a->data().toString());
    EXPECT_EQ(keys.join(' '),
              "iload isave fsave | cal calibrate | brightness histshape | | umask ddp decon noise fft compute | "
              "trs resample | rgb2c c2rgb c2rgbw c2grey | | help");
    EXPECT_EQ(w.button("isave")->toolTip(), "Export  image in JPEG, GIF, TIFF or BMP format");
    EXPECT_EQ(w.button("isave")->property("description").toString(), "Export Image");
    EXPECT_EQ(w.button("fsave")->toolTip(), "Save image in FITS format.");
    EXPECT_EQ(w.button("cal")->property("description").toString(), "Setup advanced calibration");
    EXPECT_EQ(w.button("c2grey")->toolTip(), "Convert color into greyscale");
    EXPECT_FALSE(w.button("c2rgb")->isVisible());
    for (QAction* a : w.tlbMain->actions()) {
        if (a->isSeparator()) continue;
        const QString key = a->data().toString();
        // The startOn property holds the designed start state: only iload, cal and help start
        // enabled.
        const bool designedOn = key == "iload" || key == "cal" || key == "help";
        EXPECT_EQ(a->property("startOn").toBool(), designedOn) << qPrintable(key);
        EXPECT_FALSE(a->icon().isNull());
    }
    EXPECT_TRUE(w.button("help")->isEnabled());
}

TEST_F(Menus, EachToolbarKeyReachesItsCommand) {
    frmKOR w;
    // Key and the command it runs: the menu item it stands for, or the
    // toolbar's own form (FITS save, and the four tools opened by open flag).
    const std::vector<std::pair<const char*, const char*>> expected = {
        {"iload", "mnuOpenImage"},      {"isave", "mnuExport"},           {"fsave", "SaveFITSToolbar"},
        {"cal", "mnuCalSetup"},         {"calibrate", "AutoCalibrate"},   {"brightness", "BrightnessScalingFlag"},
        {"histshape", "HistogramShapingFlag"}, {"umask", "mnuUmask"},     {"ddp", "mnuDDP"},
        {"decon", "mnuDeconvolution"},  {"noise", "mnuNoise"},            {"fft", "mnuFFTAuto"},
        {"compute", "mnuCompute"},      {"trs", "RotateFlag"},            {"resample", "ResampleFlag"},
        {"rgb2c", "mnuJoinColorsTool"}, {"c2rgb", "mnuColor2RGB"},        {"c2rgbw", "mnuColor2RGBW"},
        {"c2grey", "mnuColor2Grey"},    {"help", "mnuKORHelp"},
    };
    QStringList ran;
    // Each recording handler captures its own command name by value, so one click must add exactly
    // that one name.
    for (const auto& [key, command] : expected)
        Dispatch::Register(command, [&ran, c = QString(command)](int) { ran << c; });
    for (const auto& [key, command] : expected) {
        ran.clear();
        // Dispatch is by key. For example, fsave runs the toolbar's own SaveFITSToolbar command,
        // not the menu's mnuImFITSSave.
        w.tlbMain_ButtonClick(key);
        EXPECT_EQ(ran, QStringList{command}) << key;
    }
    // Keys compare exactly; an unknown key does nothing.
    ran.clear();
    w.tlbMain_ButtonClick("ILOAD");
    w.tlbMain_ButtonClick("zoom");
    EXPECT_TRUE(ran.isEmpty());

    // Every button traps: an error is reported with the help context 3200.
    Dispatch::Register("mnuDDP", [](int) { throw KorError::standard(9); });
    w.tlbMain_ButtonClick("ddp");
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_TRUE(ui.calls[0].text.contains("Error number 9 occurred:"));
    EXPECT_TRUE(ui.calls[0].text.endsWith("In module # 3200"));
    // Every recording handler is removed. TearDown then registers the built commands again,
    // including mnuDDP, which the throwing handler had replaced.
    for (const auto& [key, command] : expected) Dispatch::Unregister(command);
}

TEST_F(Menus, KeepOnTopTimer) {
    // A tool window that only counts how often it is brought to the front.
    struct Tool : ToolManagement::ToolWindow {
        int raised = 0;
        void UnloadTool() override {}
        void SetToolEnabled(bool) override {}
        void BringToFront() override { ++raised; }
    } pref, crop;
    // Both counting tools are registered under their window names. The timer reaches a loaded
    // window through the active tool's keep-on-top entry.
    ToolManagement::ToolLoaded("mdiPref", &pref);
    ToolManagement::ToolLoaded("mdiCrop", &crop);
    frmKOR w;

    // Busy: the timer keeps running and does nothing.
    KOR::ToolOnTop = 1;
    ToolManagement::ActiveTool = ToolManagement::ttPref;
    w.tmrTool->start();
    KOR::Busy = true;
    // Each direct tmrTool_Timer call acts as one tick, so no waiting on the timer is needed.
    w.tmrTool_Timer();
    EXPECT_EQ(pref.raised, 0);
    EXPECT_TRUE(w.tmrTool->isActive());
    KOR::Busy = false;
    w.tmrTool_Timer();
    EXPECT_EQ(pref.raised, 1);

    // Tools without an entry, and no active tool, are left alone.
    ToolManagement::ActiveTool = ToolManagement::ttCrop;
    w.tmrTool_Timer();
    ToolManagement::ActiveTool = ToolManagement::ttNone;
    w.tmrTool_Timer();
    ToolManagement::ActiveTool = ToolManagement::ttMainWindow;
    w.tmrTool_Timer();
    EXPECT_EQ(crop.raised, 0);
    EXPECT_EQ(pref.raised, 1);
    // A tool with no keep-on-top entry maps to an empty window name.
    EXPECT_TRUE(ToolManagement::KeepOnTopWindow(ToolManagement::ttSpecTool).isEmpty());
    EXPECT_EQ(ToolManagement::KeepOnTopWindow(113), "mdiMagnitudeExtractionTool");

    // The option off: the first tick switches the timer off.
    KOR::ToolOnTop = 0;
    ToolManagement::ActiveTool = ToolManagement::ttPref;
    // With ToolOnTop at 0, the tick stops the timer without raising anything. Pref's count stays
    // at 1 even though it is the active tool.
    w.tmrTool_Timer();
    EXPECT_FALSE(w.tmrTool->isActive());
    EXPECT_EQ(pref.raised, 1);
    // Both counting tools live only as long as this test, so they are taken out of the tool
    // registry before it ends.
    ToolManagement::ToolUnloaded("mdiPref");
    ToolManagement::ToolUnloaded("mdiCrop");
}

TEST_F(Menus, ShiftDragOnTheBackgroundMovesFromTheOrigin) {
    frmKOR w;
    w.resize(800, 600);
    QList<std::pair<float, float>> drags;
    // Every BackgroundDrag emission is collected so the test can check the offset each move
    // produces.
    QObject::connect(&w, &frmKOR::BackgroundDrag, [&](float dx, float dy) { drags.append({dx, dy}); });

    // Before any press the origin is the client area's top-left corner.
    w.MDIForm_MouseMove(0, 1, 600, 1200);
    ASSERT_EQ(drags.size(), 1);
    EXPECT_FLOAT_EQ(drags[0].first, -10.0f);
    EXPECT_FLOAT_EQ(drags[0].second, -20.0f);

    // Ctrl+Shift, Alt+Shift or no Shift: nothing, neither press nor move.
    w.MDIForm_MouseDown(1, 3, 3000, 3000);
    w.MDIForm_MouseMove(1, 3, 0, 0);
    w.MDIForm_MouseMove(1, 5, 0, 0);
    w.MDIForm_MouseMove(1, 0, 0, 0);
    EXPECT_EQ(drags.size(), 1);

    // Every move applies the whole offset from the press point again.
    w.MDIForm_MouseDown(2, 1, 1500, 900);
    w.MDIForm_MouseMove(0, 1, 1440, 900);
    w.MDIForm_MouseMove(0, 1, 1380, 960);
    // Each offset is measured from the press, not from the previous move. The first move gives
    // (1500 - 1440) / 60 = 1 and 0. The second gives (1500 - 1380) / 60 = 2 and (900 - 960) / 60 =
    // -1.
    ASSERT_EQ(drags.size(), 3);
    EXPECT_FLOAT_EQ(drags[1].first, 1.0f);
    EXPECT_FLOAT_EQ(drags[1].second, 0.0f);
    EXPECT_FLOAT_EQ(drags[2].first, 2.0f);
    EXPECT_FLOAT_EQ(drags[2].second, -1.0f);

    // Real mouse events over the background arrive in twips.
    QWidget* bg = w.mdiArea->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), bg->mapToGlobal(QPointF(100, 50)),
                      Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(bg, &press);
    // Viewport pixels become twips at 15 per pixel: the press at (100, 50) is stored as DragX 1500
    // and DragY 750.
    EXPECT_FLOAT_EQ(w.DragX, 1500.0f);
    EXPECT_FLOAT_EQ(w.DragY, 750.0f);
    QMouseEvent move(QEvent::MouseMove, QPointF(96, 50), bg->mapToGlobal(QPointF(96, 50)), Qt::NoButton,
                     Qt::NoButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(bg, &move);
    ASSERT_EQ(drags.size(), 4);
    // Moving to pixel x 96, which is 1440 twips, gives (1500 - 1440) / 60 = 1.
    EXPECT_FLOAT_EQ(drags[3].first, 1.0f);
}

TEST_F(Menus, WindowArrangements) {
    frmKOR w;
    w.resize(800, 600);
    w.show();
    QList<QMdiSubWindow*> subs;
    for (int i = 0; i < 2; ++i) {
        // Two plain 200 x 150 sub-windows give the arrangement commands something to move.
        subs << w.mdiArea->addSubWindow(new QWidget);
        subs.last()->resize(200, 150);
        subs.last()->show();
    }
    subs[0]->setWindowTitle("[1] m31.fits");
    subs[1]->setWindowTitle("[2]Track & Stack: Average of 5 images ");
    // The Window menu ends with the list of open child windows; an "&" of a
    // caption is shown as itself, not taken for a mnemonic.
    w.mnuWindow->aboutToShow();
    QStringList listed;
    for (QAction* a : w.mnuWindow->actions()) listed << (a->isSeparator() ? "-" : a->text());
    // The list is rebuilt when aboutToShow is emitted, here by hand. Its entries are numbered &1
    // and &2 in window order, and the second caption's & is doubled so the menu shows a single &.
    EXPECT_EQ(listed.mid(listed.size() - 3),
              (QStringList{"-", "&1 [1] m31.fits", "&2 [2]Track && Stack: Average of 5 images "}));
    subs[1]->setWindowTitle("[2] m42.fits");

    const QSize area = w.mdiArea->viewport()->size();
    w.item("mnuTileHoriz")->trigger();
    // Tiling horizontally stacks full-width windows, each half the viewport's height. For example,
    // a viewport 560 high gives the first window a height of 280, and the second starts at y 280.
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(subs[1]->geometry().top(), area.height() / 2);
    w.item("mnuTileVert")->trigger();
    // Tiling vertically places the windows side by side, each half the viewport's width, with the
    // first at the left.
    EXPECT_EQ(subs[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(subs[1]->geometry().left(), area.width() / 2);
    // Cascading moves the windows but keeps their sizes: an image window
    // must not shrink to its title bar.
    subs[0]->resize(300, 220);
    subs[1]->resize(180, 120);
    w.item("mnuCascade")->trigger();
    EXPECT_LT(subs[0]->geometry().top(), subs[1]->geometry().top());
    EXPECT_LT(subs[0]->geometry().left(), subs[1]->geometry().left());
    EXPECT_EQ(subs[0]->size(), QSize(300, 220));
    EXPECT_EQ(subs[1]->size(), QSize(180, 120));
    // Cascading puts the first window at the area's origin and each later one further down and to
    // the right.
    EXPECT_EQ(subs[0]->pos(), QPoint(0, 0));
    subs[1]->showMinimized();
    w.item("mnuArrIcons")->trigger();
    // Arranging icons puts the minimised window at the viewport's left edge, with its bottom on
    // the last pixel row.
    EXPECT_EQ(subs[1]->geometry().bottom(), area.height() - 1);
    EXPECT_EQ(subs[1]->geometry().left(), 0);
}

TEST_F(Menus, RecentFilesFollowTheSeparatorAndOpenTheirEntry) {
    frmKOR w;
    MenuArray& recent = w.menuArray("mnuFilearray");
    EXPECT_EQ(recent.count(), 0);
    // Element 0 exists from the design but is hidden and not counted; count gives only the file
    // entries loaded after it.
    EXPECT_FALSE(recent.element(0)->isVisible());
    recent.load("/data/m31.fits");
    recent.load("/data/m42.fits");
    // Showing element 0 makes it the separator before the entries. With two files loaded, the File
    // menu then reads: mnuPrint, element 0, m31, m42, a separator, then mnuExit.
    recent.element(0)->setVisible(true);
    const QList<QAction*> items = w.mnuFile->actions();
    const qsizetype sep = items.indexOf(recent.element(0));
    EXPECT_EQ(items[sep - 1]->objectName(), "mnuPrint");
    EXPECT_EQ(items[sep + 2]->text(), "/data/m42.fits");
    EXPECT_TRUE(items[sep + 3]->isSeparator());
    EXPECT_EQ(items[sep + 4]->objectName(), "mnuExit");

    // The entries are offered and each opens its own entry.
    EXPECT_TRUE(recent.element(1)->isEnabled());
    int opened = 0;
    Dispatch::Register("mnuFilearray", [&](int index) { opened = index; });
    // All elements share the mnuFilearray command and pass their own index, so triggering element
    // 2 hands 2 to the handler.
    recent.element(2)->trigger();
    EXPECT_EQ(opened, 2);
    Dispatch::Unregister("mnuFilearray");
    // unloadLast removes the highest element, so element 2 no longer exists and count drops to 1.
    recent.unloadLast();
    EXPECT_EQ(recent.count(), 1);
    EXPECT_EQ(recent.element(2), nullptr);
}

TEST_F(Menus, NightVisionTwiceReturnsToTheSavedColoursUnticked) {
    frmKOR w;
    const QPalette before = QApplication::palette();
    // The colours are saved before the first toggle. The second toggle returns to exactly these,
    // so the palette compares equal to the one read before.
    KOR::SaveSystemColors();
    QAction* night = w.item("mnuNightMode");
    ASSERT_TRUE(night->isEnabled());
    night->trigger();
    EXPECT_TRUE(night->isChecked());
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(0, 0, 0));
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
    night->trigger();
    EXPECT_FALSE(night->isChecked());
    EXPECT_EQ(QApplication::palette(), before);
}

TEST_F(Menus, AboutHelpBlankImageAndToolbarItem) {
    frmKOR w;
    w.item("mnuAbout")->trigger();
    ASSERT_TRUE(mdiAbout::loaded());
    EXPECT_EQ(mdiAbout::get().lblVersion->text(), KOR::VersionText());

    w.item("mnuNewImages")->trigger();
    EXPECT_TRUE(frmNew::loaded());
    EXPECT_TRUE(ToolManagement::NewLoaded);

    // Help opens our page when it is there; otherwise it says where it looked.
    QTemporaryDir dir;
    QStringList opened;
    // Opening the help page is replaced by a recorder that reports success, so nothing is launched
    // and each opened path is kept.
    KOR::OpenHelpPage = [&](const QString& path) {
        opened << path;
        return true;
    };
    KOR::HelpFile = dir.filePath("help/index.html");
    // The help file does not exist yet, so nothing is opened and a single message names the path
    // that was checked.
    w.item("mnuKORHelp")->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].title, "Korvane");
    EXPECT_TRUE(ui.calls[0].text.endsWith(KOR::HelpFile));
    QDir(dir.path()).mkpath("help");
    QFile page(KOR::HelpFile);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // Once the file exists, the toolbar's help key opens it and adds no second message.
    w.tlbMain_ButtonClick("help");
    EXPECT_EQ(opened, QStringList{KOR::HelpFile});
    EXPECT_EQ(ui.calls.size(), 1u);

    // "Main ToolBar" shows and hides the toolbar with its tick.
    w.show();
    // The item starts ticked with the toolbar shown, and each trigger flips both together.
    EXPECT_TRUE(w.item("mnuTools")->isChecked());
    w.item("mnuTools")->trigger();
    EXPECT_TRUE(w.tlbMain->isHidden());
    EXPECT_FALSE(w.item("mnuTools")->isChecked());
    w.item("mnuTools")->trigger();
    EXPECT_FALSE(w.tlbMain->isHidden());
    EXPECT_TRUE(w.item("mnuTools")->isChecked());
}

TEST_F(Menus, CloseAllImagesAndTheRecentFilesFollowTheDocumentTable) {
    frmKOR w;
    w.show();
    DocManagement::CreateNewDocument(16, 8, 0.0f, 1);
    DocManagement::CreateNewDocument(16, 8, 0.0f, 1);
    // FirstOpenDoc is non-zero while any document is open and 0 after Close All Images has run.
    ASSERT_NE(DocManagement::FirstOpenDoc(), 0);
    QAction* closeAll = w.item("mnuCloseAllImages");
    ASSERT_TRUE(closeAll->isEnabled());
    closeAll->trigger();
    EXPECT_EQ(DocManagement::FirstOpenDoc(), 0);

    MenuArray& recent = w.menuArray("mnuFilearray");
    DocManagement::AddRecentFile("/data/a.fits");
    DocManagement::AddRecentFile("/data/Sun & Moon/R&D && test.fits");
    // Adding a path already in the list does not add a second entry: three additions leave two,
    // with the re-added a.fits first.
    DocManagement::AddRecentFile("/data/a.fits");
    ASSERT_EQ(recent.count(), 2);
    EXPECT_TRUE(recent.element(0)->isVisible());
    EXPECT_EQ(menuShows(recent.element(1)), "/data/a.fits");
    // menuShows gives the text as the menu displays it, so the ampersands of this path appear
    // exactly as in the file name.
    EXPECT_EQ(menuShows(recent.element(2)), "/data/Sun & Moon/R&D && test.fits");
    // The recent list is global, so it is emptied and the document table reset to keep these
    // entries from later tests.
    DocManagement::RecentFiles.clear();
    DocManagement::ResetForStartup();
}
