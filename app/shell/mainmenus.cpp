/*
 * Builds the main window's menus and the toolbar tlbMain from two static tables. Small helpers
 * fill in MenuEntry values, buildTable and buildToolbar list the entries in order, and MenuTable
 * and ToolbarTable build each list once and keep it. BuildMenus walks the menu table top to
 * bottom, creating submenus, separators, run-time arrays and actions under the menu each entry
 * names, and hands every action to the dispatcher with its command and start state; BuildToolbar
 * does the same for buttons. Because parents are looked up by name during that walk, the order of
 * the menu table is part of its meaning.
 */
#include "mainmenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "dispatch.h"
#include "frmkor.h"
#include "toolbaricons.h"

namespace MainMenus {
namespace {

// Spelled-out start states for both tables: on means enabled when the window is created, off means
// disabled.
constexpr bool on = true, off = false;

// A plain menu action, enabled unless start is off; every other field keeps its MenuEntry default,
// so it has no shortcut, is not checkable, is visible, is not trapped, and runs the command of its
// own name.
MenuEntry item(const char* name, const char* caption, const char* in, bool start = on) {
    return {Kind::Item, name, caption, in, start};
}
// An action whose command reports its run-time errors with the window's help context; the helper
// takes no start state and always passes off, so every trapped entry starts disabled.
MenuEntry trapped(const char* name, const char* caption, const char* in) {
    MenuEntry e = item(name, caption, in, off);
    e.trapped = true;
    return e;
}
// A View-menu action with a keyboard shortcut; the parent is fixed to mnuView, so this helper
// cannot place a shortcut entry in any other menu.
MenuEntry keyed(const char* name, const char* caption, const char* shortcut) {
    MenuEntry e = item(name, caption, "mnuView");
    e.shortcut = shortcut;
    return e;
}
// An action whose command differs from its name, so CommandOf returns command: mnuCalibrateImage
// runs AutoCalibrate, the same command the toolbar's calibrate button names.
MenuEntry runs(const char* name, const char* caption, const char* in, bool start, const char* command) {
    MenuEntry e = item(name, caption, in, start);
    e.command = command;
    return e;
}
// An action that is built but never shown; it is still attached to the dispatcher with its start
// state like any visible item.
MenuEntry hiddenItem(const char* name, const char* caption, const char* in, bool start) {
    MenuEntry e = item(name, caption, in, start);
    e.hidden = true;
    return e;
}
// A submenu; it must come before every entry that names it as parent, since BuildMenus only knows
// a submenu once it has created it.
MenuEntry submenu(const char* name, const char* caption, const char* in) {
    return {Kind::Submenu, name, caption, in};
}
// A separator carries an empty name and the caption "-"; BuildMenus uses neither, only the parent.
MenuEntry separator(const char* in) { return {Kind::Separator, "", "-", in}; }
// A control array whose element 0 is a hidden separator; later entries are
// loaded at run time.
MenuEntry array(const char* name, const char* in) { return {Kind::Array, name, "-", in}; }

// The whole menu table, menu by menu and each in display order. Every entry's in must be a
// top-level menu of frmKOR or a submenu listed earlier in this vector, so moving a submenu below
// its own items breaks the build of the menus.
std::vector<MenuEntry> buildTable() {
    return {
        // File
        submenu("mnuNew", "&New", "mnuFile"),
        item("mnuNewImages", "&Blank Image", "mnuNew"),
        item("mnuGrayscaleTestImage", "&Grayscale Test Image", "mnuNew"),
        item("mnuColorTestImage", "&Color Test Image", "mnuNew"),
        item("mnuOpenImage", "&Open Image...", "mnuFile"),
        item("mnuLog", "Open &Log (text) File...", "mnuFile"),
        item("mnuImFITSSave", "&Save as FITS...", "mnuFile", off),
        item("mnuViewFileHeader", "&View Header...", "mnuFile"),
        separator("mnuFile"),
        item("mnuExport", "&Export...", "mnuFile", off),
        separator("mnuFile"),
        submenu("mnuBatch", "&Batch", "mnuFile"),
        item("mnuRename", "&Rename...", "mnuBatch"),
        hiddenItem("mnuBatchProcessTool", "&Process...", "mnuBatch", on),
        item("mnuSlideShow", "Slide Show...", "mnuFile"),
        item("mnuMovie", "Movie...", "mnuFile"),
        item("mnuSortImages", "Sort Images...", "mnuFile"),
        separator("mnuFile"),
        item("mnuPrintSetup", "Print Setup...", "mnuFile"),
        item("mnuPrint", "Print...", "mnuFile", off),
        array("mnuFilearray", "mnuFile"),
        separator("mnuFile"),
        item("mnuExit", "E&xit", "mnuFile"),

        // Edit
        item("mnuCopyCurrent", "&Copy Current Image", "mnuEdit", off),
        item("mnuCopyClip", "&Copy Image to Clipboard", "mnuEdit", off),
        item("mnuPasteClip", "&Paste New Image from Clipboard", "mnuEdit"),
        item("mnuChangeCaption", "Change Current Image Caption...", "mnuEdit", off),
        separator("mnuEdit"),
        item("mnuPixelPusher", "Pixel Pusher...", "mnuEdit", off),
        item("mnuGradientCorrect", "&Gradient Correction...", "mnuEdit", off),
        item("mnuPatchTool", "&Patch Tool...", "mnuEdit", off),
        item("mnuFatStarFixer", "&Fat Star Fixer...", "mnuEdit", off),
        item("mnuStarColorTool", "Star &Color Tool...", "mnuEdit", off),
        item("mnuRollingPinTool", "&Rolling Pin Tool", "mnuEdit", off),
        item("mnuSkyBackgroundFixer", "Sky Background &Fixer...", "mnuEdit", off),
        separator("mnuEdit"),
        item("mnuAddGaussianNoise", "Add Gaussian &Noise...", "mnuEdit", off),
        item("mnuSyntheticImages", "Synthetic Images...", "mnuEdit"),
        item("mnuMosaicDemosaic", "Bayer Mosaic/Demosaic...", "mnuEdit"),
        separator("mnuEdit"),
        item("mnuFixVenetianBlind", "Fix Venetian Blind Effect...", "mnuEdit"),
        separator("mnuEdit"),
        item("mnuEditFITSHeader", "&FITS Header...", "mnuEdit", off),

        // View: the menu bar's only shortcuts
        keyed("mnuZoomIn", "Zoom &In", "Ctrl+I"),
        keyed("mnuZoomOut", "Zoom &Out", "Ctrl+O"),
        separator("mnuView"),
        keyed("mnuActualPixels", "&Actual Pixels (100%)", "Ctrl+A"),
        keyed("mnuCenterImage", "&Center Image", "Ctrl+C"),
        keyed("mnuMaximizeImage", "&Fit to Screen", "Ctrl+F"),
        keyed("mnuShrinkwrapImage", "&Shrinkwrap Image", "Ctrl+S"),
        [] {
            // Built by hand because no helper sets checkable; it starts enabled, and a checkable
            // QAction starts unticked.
            MenuEntry e = item("mnuNightMode", "&Night Vision Mode", "mnuView");
            e.checkable = true;
            return e;
        }(),

        // Utilities
        item("mnuCCDCalc", "CCD Calculator...", "mnuUtilities"),
        item("mnuJDCalc", "Julian Day Calculator...", "mnuUtilities"),
        item("mnuSNRCalc", "SNR Calculator...", "mnuUtilities"),

        // Calibrate
        item("mnuCalSetup", "&Setup...", "mnuCal"),
        submenu("mnuCalManual", "&Manual Calibration", "mnuCal"),
        item("mnuSubDark", "Subtract Dark from Image", "mnuCalManual", off),
        item("mnuDivFlat", "Apply Flat to Image", "mnuCalManual", off),
        item("mnuApplyDefectMap", "Apply Defect Map to Image", "mnuCalManual", off),
        runs("mnuCalibrateImage", "&Auto-Calibrate", "mnuCal", off, "AutoCalibrate"),
        submenu("mnuCalMaster", "Master &Frames", "mnuCal"),
        item("mnuCalDark2Image", "Master Dark to Image", "mnuCalMaster", off),
        item("mnuCalFlat2Image", "Master Flat to Image", "mnuCalMaster", off),
        item("mnuCalBias2Image", "Master Bias to Image", "mnuCalMaster", off),
        item("mnuCalDefect2Image", "Master Defect Map to Image", "mnuCalMaster", off),
        separator("mnuCalMaster"),
        submenu("mnuCalClr", "Clear", "mnuCalMaster"),
        item("mnuCalClrAll", "All", "mnuCalClr"),
        item("mnuCalClrDark", "Dark", "mnuCalClr"),
        item("mnuCalClrFlat", "Flat", "mnuCalClr"),
        item("mnuCalClrBias", "Bias", "mnuCalClr"),
        item("mnuCalClrDefect", "Defect Map", "mnuCalClr"),
        separator("mnuCalMaster"),
        submenu("mnuCalDarks", "Master Dark Contents", "mnuCalMaster"),
        item("mnuDarkSep", "(Buffer Empty)", "mnuCalDarks"),
        array("mnuDarkArray", "mnuCalDarks"),
        submenu("mnuCalFlats", "Master Flat Contents", "mnuCalMaster"),
        item("mnuFlatSep", "(Buffer Empty)", "mnuCalFlats"),
        array("mnuFlatArray", "mnuCalFlats"),
        submenu("mnuCalBias", "Master Bias Contents", "mnuCalMaster"),
        item("mnuBiasSep", "(Buffer Empty)", "mnuCalBias"),
        array("mnuBiasArray", "mnuCalBias"),
        submenu("mnuCalDefect", "Master Defect Contents", "mnuCalMaster"),
        item("mnuDefectSep", "(Buffer Empty)", "mnuCalDefect"),
        array("mnuDefectArray", "mnuCalDefect"),
        submenu("mnuDefect", "&Defect Correction", "mnuCal"),
        item("mnuClassifyDefects", "&Classify Defects", "mnuDefect", off),
        item("mnuImage2Defect", "Copy &Image to Defect Map", "mnuDefect", off),
        item("mnuDefectSave", "&Save Defect Map", "mnuDefect", off),
        item("mnuDefectLoad", "&Load Defect Map", "mnuDefect"),

        // Measure
        item("mnuInfo", "&Statistics...", "mnuMeasure", off),
        item("mnuHist", "&Histogram...", "mnuMeasure", off),
        item("mnuPixelTool", "&Pixel Tool...", "mnuMeasure", off),
        item("mnuStarImageTool", "S&tar Image Tool...", "mnuMeasure", off),
        item("mnuDistanceTool", "&Distance Tool...", "mnuMeasure", off),
        item("mnuProfileTool", "P&rofile Tool...", "mnuMeasure", off),
        separator("mnuMeasure"),
        item("mnuMag", "&Magnifying Glass...", "mnuMeasure", off),
        separator("mnuMeasure"),
        item("mnuAstrometry", "&Astrometry...", "mnuMeasure", off),
        hiddenItem("mnuAstrometricPlateSolution", "Astrometric &Plate Solution Tool", "mnuMeasure", off),
        item("mnuSingleStar", "Single Star Photometry Tool (SSPT)...", "mnuMeasure", off),
        item("mnuSinglePhot", "&Single Image Photometry Tool (SIPT)...", "mnuMeasure", off),
        item("mnuMultiPhot", "&Multi-Image Photometry Tool (MIPT)...", "mnuMeasure"),
        item("mnuMagnitudeEstimationTool", "Magnitude &Measurement Tool (MMT)...", "mnuMeasure"),
        item("mnuMagnitudeExtractionTool", "Magnitude &Extraction Tool (MXT)...", "mnuMeasure"),
        item("mnuExtractivePhotometry", "E&xtractive Photometry Tool...", "mnuMeasure"),
        item("mnuSpectroscopy", "Spectroscopy...", "mnuMeasure", off),
        item("mnuSeriesAnalysisTool", "Series A&nalysis Tool...", "mnuMeasure"),
        item("mnuFileStatistics", "File Statistics Report...", "mnuMeasure"),
        item("mnuCharacterize", "Characterize CCD Camera", "mnuMeasure"),

        // Enhance
        item("mnuCompute", "&Pixel Math...", "mnuEnh", off),
        submenu("mnuMorePixMath", "Pixel &Ops", "mnuEnh"),
        trapped("mnuInvert", "Invert", "mnuMorePixMath"),
        item("mnuThreshold", "Threshold...", "mnuMorePixMath", off),
        item("mnuMinMax", "MinMax...", "mnuMorePixMath", off),
        trapped("mnuRemoveOffset", "Remove Offset", "mnuMorePixMath"),
        item("mnuBrightnessScaling", "&Brightness Scaling...", "mnuEnh", off),
        item("mnuHistShape", "&Histogram Shaping...", "mnuEnh", off),
        separator("mnuEnh"),
        item("mnuFFTAuto", "&FFT Filter...", "mnuEnh", off),
        submenu("mnuFilterS", "&Convolution Filters", "mnuEnh"),
        item("mnuCrisp", "&Crispen", "mnuFilterS", off),
        item("mnuSharp", "&Sharpen", "mnuFilterS", off),
        item("mnuAverage", "&Smooth", "mnuFilterS", off),
        item("mnuBlur", "&Blur", "mnuFilterS", off),
        separator("mnuFilterS"),
        item("mnuSobelKernel", "Sobel", "mnuFilterS", off),
        item("mnuPrewittKernel", "Prewitt", "mnuFilterS", off),
        item("mnuLaplacianKernel", "Laplacian", "mnuFilterS", off),
        item("mnuGradient", "Gradient", "mnuFilterS", off),
        item("mnuEmbossKernel", "3x3 Emboss", "mnuFilterS", off),
        item("mnuEmboss5X5Kernel", "5x5 Emboss", "mnuFilterS", off),
        item("mnuBasReliefKernel", "Bas Relief", "mnuFilterS", off),
        separator("mnuFilterS"),
        item("mnuCustom", "Custom &Filter...", "mnuFilterS", off),
        item("mnuBlurTool", "Blur Tool...", "mnuEnh", off),
        item("mnuUmask", "&Unsharp Mask...", "mnuEnh", off),
        item("mnuWaveletSpatialFilter", "Wavelet Spatial Filter...", "mnuEnh", off),
        item("mnuRankProcess", "&Rank Process...", "mnuEnh", off),
        item("mnuDeconvolution", "&Deconvolution...", "mnuEnh", off),
        item("mnuDDP", "&Digital Development...", "mnuEnh", off),
        separator("mnuEnh"),
        item("mnuSmoothBackground", "&Smooth Background...", "mnuEnh", off),
        item("mnuSharpenHighValues", "Sharpen High Values...", "mnuEnh", off),
        separator("mnuEnh"),
        item("mnuAdapt", "&Local Adaptive Sharpening...", "mnuEnh", off),
        item("mnuExtreme", "&Extreme Value Operator...", "mnuEnh", off),
        separator("mnuEnh"),
        item("mnuNoise", "&Noise Filter...", "mnuEnh", off),
        submenu("mnuMorph", "&Morphological Operations", "mnuEnh"),
        item("mnuContour", "Contour Mapping...", "mnuMorph", off),
        separator("mnuMorph"),
        item("mnuDetectEdge", "Frei && Chen Detect Edge", "mnuMorph", off),
        item("mnuDetectLine", "Frei && Chen Detect Line", "mnuMorph", off),
        item("mnuDetectPoint", "Frei && Chen Detect Point", "mnuMorph", off),
        item("mnuDetectRipple", "Frei && Chen Detect Ripple", "mnuMorph", off),
        separator("mnuMorph"),
        trapped("mnuSkeletonize", "Skeletonize", "mnuMorph"),
        item("mnuSkeletonPruning", "Skeleton Pruning", "mnuMorph", off),
        separator("mnuMorph"),
        trapped("mnuDilation", "Dilation", "mnuMorph"),
        trapped("mnuErosion", "Erosion", "mnuMorph"),
        trapped("mnuOpening", "Opening...", "mnuMorph"),
        trapped("mnuClosing", "Closing...", "mnuMorph"),
        item("mnuTopo", "Topographic Lighting...", "mnuEnh", off),
        separator("mnuEnh"),
        item("mnuConstantSigmaScaling", "Constant Sigma Scaling...", "mnuEnh", off),
        item("mnuWaveletIterativeFilter", "Wavelet Iterative Noise Filter...", "mnuEnh", off),
        item("mnuWaveletMedianFilter", "Wavelet K-Sigma Noise Filter...", "mnuEnh", off),
        separator("mnuEnh"),
        submenu("mnuFFTManual", "Manual FFT Operations", "mnuEnh"),
        trapped("mnuFFTD", "&Forward FFT", "mnuFFTManual"),
        item("mnuFFTB", "&Butterworth Filter Mask...", "mnuFFTManual"),
        item("mnuFFTMask", "&Mask Fourier Transform", "mnuFFTManual", off),
        trapped("mnuFFTI", "&Inverse FFT", "mnuFFTManual"),

        // Transform
        item("mnuMirrorX", "Flip", "mnuTransform", off),
        item("mnuMirrorY", "Flop", "mnuTransform", off),
        item("mnuRotate", "&Translate-Rotate-Scale...", "mnuTransform", off),
        item("mnuResample", "&Resample...", "mnuTransform", off),
        trapped("mnuBinPixels2x2", "Bin Pixels 2x2", "mnuTransform"),
        trapped("mnuBinPixels3x3", "Bin Pixels 3x3", "mnuTransform"),
        item("mnuFloat", "&Float...", "mnuTransform", off),
        item("mnuCrop", "&Crop...", "mnuTransform", off),
        item("mnuCenterPlanet", "Center &Planet", "mnuTransform", off),
        item("mnuRotCW", "Rotate 90 CW", "mnuTransform", off),
        item("mnuRotCCW", "Rotate 90 CCW", "mnuTransform", off),
        item("mnuFlip180", "Flip 180", "mnuTransform", off),

        // Color
        item("mnuColorImageTool", "Color Image Tool...", "mnuColor", off),
        submenu("mnuSplitColor", "&Split Colors", "mnuColor"),
        item("mnuColor2RGB", "Color -> &RGB", "mnuSplitColor", off),
        item("mnuColor2RGBW", "Color -> &LRGB", "mnuSplitColor", off),
        item("mnuColor2Grey", "Color -> &Greyscale", "mnuSplitColor", off),
        separator("mnuColor"),
        item("mnuColorCalc", "&Color Calculator...", "mnuColor"),
        item("mnuRegRGB", "&Process RGB...", "mnuColor", off),
        item("mnuCMY2RGB", "&Process CMY...", "mnuColor", off),
        separator("mnuColor"),
        submenu("mnuQXR", "&Join Colors", "mnuColor"),
        item("mnuJoinRGBChannels", "RGB -> Color...", "mnuQXR", off),
        item("mnuJoinLRGBChannels", "LRGB -> Color...", "mnuQXR", off),
        item("mnuJoinColorsTool", "Join Colors Tool...", "mnuColor", off),
        item("mnuColorEffectsTool", "Color Effects Tool...", "mnuColor", off),
        item("mnuMakeFalseColorImage", "False Color Image...", "mnuColor", off),
        separator("mnuColor"),
        item("mnuCreateColorFromBayer", "Create Color Image from  Bayer Array...", "mnuColor", off),

        // Multi-Image
        submenu("mnuAutoProc1", "Auto-&Process", "mnuMulti"),
        item("mnuAutoProc", "&Deep Sky...", "mnuAutoProc1"),
        item("mnuPlanetary", "&Planetary...", "mnuAutoProc1"),
        item("mnuImageMath", "&Image Math...", "mnuMulti", off),
        item("mnuImageMask", "Image Ma&sk...", "mnuMulti", off),
        submenu("mnuAvgCombine", "&Average Combine", "mnuMulti"),
        item("mnuAvgCombineImages", "&Images...", "mnuAvgCombine"),
        item("mnuAvgCombineFiles", "&Files...", "mnuAvgCombine"),
        submenu("mnuMedian", "&Median Combine", "mnuMulti"),
        item("mnuMedianImages", "&Images...", "mnuMedian"),
        item("mnuMedianFiles", "&Files...", "mnuMedian"),
        submenu("mnuKsigma", "&Sigma-Clip Average Combine", "mnuMulti"),
        item("mnuKsigmaImages", "&Images...", "mnuKsigma"),
        item("mnuKsigmaFiles", "&Files...", "mnuKsigma"),
        item("mnuRegister", "&Register Images...", "mnuMulti", off),
        submenu("mnuBlinkMenu", "&Blink", "mnuMulti"),
        item("mnuBlink", "&Images...", "mnuBlinkMenu", off),
        item("mnuFileBlink", "&Files...", "mnuBlinkMenu"),

        // Preferences
        item("mnuPref", "&Customize...", "mnuPreferences"),
        item("mnuDSLRSettings", "&DSLR Conversion Settings...", "mnuPreferences"),
        item("mnuSetDefaultPaths", "&Set Directories...", "mnuPreferences"),
        [] {
            // Ticked at start-up while the toolbar shows.
            MenuEntry e = item("mnuTools", "Main ToolBar", "mnuPreferences");
            // A lambda again, as for mnuNightMode, because no helper sets checkable.
            e.checkable = true;
            return e;
        }(),

        // Window (the list of open child windows follows)
        item("mnuTileHoriz", "Tile &Horizontally", "mnuWindow"),
        item("mnuTileVert", "Tile &Vertically", "mnuWindow"),
        item("mnuCascade", "&Cascade", "mnuWindow"),
        item("mnuArrIcons", "&Arrange Icons", "mnuWindow"),
        item("mnuCloseAllImages", "Close All &Images", "mnuWindow"),
        item("mnuCloseTools", "Close All Open Tool Windows", "mnuWindow"),
        item("mnuWinSave", "&Save Current Tool Window Positions", "mnuWindow"),

        // Help
        item("mnuKORHelp", "&Help On KOR for Windows...", "mnuHelp"),
        item("mnuAbout", "&About KOR for Windows...", "mnuHelp"),
    };
}

// The toolbar, left to right. Fields are key, toolTip, description, command, then startOn (default
// off) and hidden, so only the buttons marked on start enabled: load, calibration setup and help.
// Command strings go straight to Dispatch::AttachButton and need not be menu names, e.g.
// SaveFITSToolbar or RotateFlag; calibrate shares AutoCalibrate with the menu item
// mnuCalibrateImage.
std::vector<ToolbarButton> buildToolbar() {
    // An all-empty button; the empty key is what BuildToolbar takes as a separator, so two of them
    // in a row add two separators.
    const ToolbarButton sep{"", "", "", ""};
    return {
        {"iload", "Load an image file", "Load Image", "mnuOpenImage", on},
        {"isave", "Export  image in JPEG, GIF, TIFF or BMP format", "Export Image", "mnuExport"},
        {"fsave", "Save image in FITS format.", "Save FITS file", "SaveFITSToolbar"},
        sep,
        {"cal", "Setup Calibration", "Setup advanced calibration", "mnuCalSetup", on},
        {"calibrate", "Calibrate Selected Image", "Calibrate Selected Image", "AutoCalibrate"},
        sep,
        {"brightness", "Brightness Scaling", "Brightness Scaling", "BrightnessScalingFlag"},
        {"histshape", "Histogram Shaping", "Histogram Shaping", "HistogramShapingFlag"},
        sep,
        sep,
        {"umask", "Unsharp mask", "Unsharp Mask", "mnuUmask"},
        {"ddp", "Digital Development Process", "Digital Development Process", "mnuDDP"},
        {"decon", "Deconvolution", "Deconvolution", "mnuDeconvolution"},
        {"noise", "Noise filter", "Noise Filter", "mnuNoise"},
        {"fft", "Fast Fourier Transform filtering", "Fast Fourier Transform filtering", "mnuFFTAuto"},
        {"compute", "Pixel math operations", "Pixel Math", "mnuCompute"},
        sep,
        {"trs", "Translate-Rotate-Scale", "Translate-Rotate-Scale", "RotateFlag"},
        {"resample", "Resample", "Resample", "ResampleFlag"},
        sep,
        {"rgb2c", "Join Colors", "Join Colors", "mnuJoinColorsTool"},
        {"c2rgb", "Split color into RGB", "Split color into RGB", "mnuColor2RGB", off, true},
        {"c2rgbw", "Split color into RGB+W", "Split color into RGB+W", "mnuColor2RGBW"},
        {"c2grey", "Convert color into greyscale", "Convert color into greyscale", "mnuColor2Grey"},
        sep,
        sep,
        {"help", "Help", "Help", "mnuKORHelp", on},
    };
}

}  // namespace

// Built on the first call and kept for the program's life; C++ runs that first initialisation once
// even if two threads call together, and every caller gets the same vector.
const std::vector<MenuEntry>& MenuTable() {
    static const std::vector<MenuEntry> table = buildTable();
    return table;
}

// Same pattern as MenuTable: one toolbar vector, built on first use and shared by every caller.
const std::vector<ToolbarButton>& ToolbarTable() {
    static const std::vector<ToolbarButton> table = buildToolbar();
    return table;
}

// The entry's command when set, else its name: mnuCalibrateImage gives AutoCalibrate, mnuZoomIn
// gives mnuZoomIn. Latin-1 conversion is enough for the plain ASCII names the table holds.
QString CommandOf(const MenuEntry& e) { return QString::fromLatin1(e.command ? e.command : e.name); }

// Appends _Click to the name, e.g. mnuAbout gives mnuAbout_Click; a separator's empty name gives
// just _Click.
QString HandlerName(const MenuEntry& e) { return QString::fromLatin1(e.name) + QStringLiteral("_Click"); }

// Walks MenuTable once in order. The hash maps objectName to QMenu, seeded with the window's
// top-level menus and grown by each submenu as it is made, which is why a submenu must come before
// its children.
void BuildMenus(frmKOR& w) {
    QHash<QString, QMenu*> menus;
    for (QMenu* m : w.topMenus()) menus.insert(m->objectName(), m);
    for (const MenuEntry& e : MenuTable()) {
        // An in that names no known menu yields nullptr, which the assertion flags in debug
        // builds.
        QMenu* parent = menus.value(QString::fromLatin1(e.in));
        Q_ASSERT(parent);
        switch (e.kind) {
            case Kind::Submenu: {
                // Captions are read as UTF-8, unlike names, so they may hold non-ASCII text.
                QMenu* sub = parent->addMenu(QString::fromUtf8(e.caption));
                sub->setObjectName(QString::fromLatin1(e.name));
                // The submenu's action gets the same objectName as the menu, so a search by name
                // finds it among actions as well as among menus.
                sub->menuAction()->setObjectName(QString::fromLatin1(e.name));
                // QHash::insert replaces an existing key, so a later submenu of the same name
                // would become the parent for every entry after it.
                menus.insert(sub->objectName(), sub);
                break;
            }
            case Kind::Separator:
                // Only the parent matters here; the entry's name and caption are ignored.
                parent->addSeparator();
                break;
            case Kind::Array:
                // The array's items are left to frmKOR, which receives the array name and the menu
                // they belong in.
                w.addMenuArray(QString::fromLatin1(e.name), parent);
                break;
            case Kind::Item: {
                // Actions are appended in table order, so each menu shows its items as listed.
                QAction* a = parent->addAction(QString::fromUtf8(e.caption));
                a->setObjectName(QString::fromLatin1(e.name));
                // The default shortcut is an empty string, never null, so this test only skips
                // entries without one; in this table that is every entry not made by keyed.
                if (*e.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
                // Checkable and hidden come straight from the entry; a hidden action still exists
                // and is attached below, so its start state is still set.
                a->setCheckable(e.checkable);
                a->setVisible(!e.hidden);
                // The dispatcher gets the command from CommandOf rather than the name, together
                // with the start state and the trapped flag.
                Dispatch::Attach(a, CommandOf(e), e.startOn, e.trapped);
                break;
            }
        }
    }
}

// Walks ToolbarTable once in order, adding to tlbMain a separator for each empty key and an action
// for every other button.
void BuildToolbar(frmKOR& w) {
    for (const ToolbarButton& b : ToolbarTable()) {
        if (!*b.key) {
            w.tlbMain->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        // The icon is looked up by key and the action's text is the description: iload shows Load
        // Image, with Load an image file as its tooltip.
        QAction* a = w.tlbMain->addAction(KOR::ToolbarIcon(key), QString::fromLatin1(b.description));
        // Names follow tlb_ plus the key, e.g. tlb_iload, which keeps them apart from the mnu
        // names of menu actions; the bare key is also stored as the action's data.
        a->setObjectName(QStringLiteral("tlb_") + key);
        a->setData(key);
        a->setToolTip(QString::fromLatin1(b.toolTip));
        // A dynamic property carries the description on the action itself, apart from its text.
        a->setProperty("description", QString::fromLatin1(b.description));
        a->setVisible(!b.hidden);
        // Command and start state go to the dispatcher, as for menu items.
        Dispatch::AttachButton(a, QString::fromLatin1(b.command), b.startOn);
        // Each trigger also calls w.tlbMain_ButtonClick with the key. The lambda holds w by
        // reference and key by value; with &w as context Qt drops the connection when w is
        // destroyed, so the reference is not used after that.
        QObject::connect(a, &QAction::triggered, &w, [&w, key] { w.tlbMain_ButtonClick(key); });
    }
}

}  // namespace MainMenus
