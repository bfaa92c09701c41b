// The Calibrate menu's commands on the current image: the new window each
// makes (caption, HISTORY line, pixels), the refusals, the dispatch by image
// type, the masters shown as images, the Clear commands and the items'
// enabled state by image type.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../base/shelltest.h"
#include "calcommandfixture.h"
#include "calibration/calcommands.h"
#include "shell/menustate.h"
#include "planes.h"

using namespace Calibration;
using caltest::filled;

namespace {

// Adds to the command fixture a source for automatic dark matching, a trigger that goes through
// the menu item, and a reader for the current window's caption and last HISTORY line.
class CalCommands : public caltest::CommandTest {
protected:
    // Automatic dark matching on a 6 x 4 image of level 100 with one hot
    // pixel (2, 1) of amplitude 1000 in the table: the factor is the pixel's
    // height above 100 divided by 1000. Bias constant 0, dark level 10.
    int16_t matchingSource(float hot) {
        MasterDark = filled(6, 4, 10);
        // The loaded, enabled and ready flags use -1 for set, as the store's other flags do in
        // these tests.
        DarkLoaded = DarkEnabled = CalibrationReady = -1;
        DarkMode = dkAutoMatch;
        BiasMode = bmConstant;
        // One table entry at (2, 1) with amplitude 1000, with its count and current flag set to
        // match.
        HotPixelTable = {{2, 1, 1000}};
        HotPixelCount = 1;
        HotPixelTableCurrent = -1;
        VBArray<float> plane = filled(6, 4, 100);
        plane(2, 1) = hot;
        return greyDoc(plane, 5);
    }
    // Runs a command as its menu item does.
    void trigger(const char* name) { item(name)->trigger(); }
    // The caption and last HISTORY line of the current document.
    std::pair<QString, QString> current() {
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        return {d.Caption(), lastHistory(d)};
    }
};

// One locale case: the hot pixel's value and the caption and HISTORY line the new window must
// carry.
struct CoeffCase {
    const char* name;
    Sep locale;
    float hot;
    const char* caption;
    const char* history;
};

TEST_F(CalCommands, AutoCalibrateWritesTheMatchedCoefficient) {
    const CoeffCase cases[] = {
        {"point locale", Sep::Point, 973, "[7] Calibrated: [5], Dark Coeff = 0.873", "Calibrated, Dark Coeff = 0.873"},
        {"a factor of one keeps its separator", Sep::Point, 1100, "[7] Calibrated: [5], Dark Coeff = 1.",
         "Calibrated, Dark Coeff = 1."},
        {"comma locale: the card keeps the point", Sep::Comma, 973, "[7] Calibrated: [5], Dark Coeff = 0,873",
         "Calibrated, Dark Coeff = 0.873"},
    };
    for (const CoeffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the case's decimal separator; declared in the loop body so it lasts for one case.
        LocaleScope locale(c.locale);
        // Each case starts from an empty document table, so the source is 5 and the window made
        // from it is 7.
        DocManagement::ResetForStartup();
        const int16_t src = matchingSource(c.hot);
        const VBArray<float> before = planeOfDoc(doc(src));
        // A counter of 6 puts "[7]" in the new window's caption.
        DocManagement::DocCounter = 6;
        Dispatch::Run("AutoCalibrate");
        ASSERT_NE(DocManagement::CurrentDoc, src);
        EXPECT_EQ(current(), std::make_pair(QString(c.caption), QString(c.history)));
        mdiDoc& made = doc(DocManagement::CurrentDoc);
        EXPECT_EQ(made.ImageType, itImageFrame);
        // 100 - k x 10 away from the hot pixel
        const float k = (c.hot - 100) / 1000;
        EXPECT_NEAR(planeOfDoc(made)(0, 0), 100 - 10 * k, 1e-4);
        // The command writes a new window and leaves the source pixels as they were.
        EXPECT_EQ(planeOfDoc(doc(src)).vec(), before.vec());
        EXPECT_TRUE(ui.messages().empty());
    }
}

TEST_F(CalCommands, AutoCalibrateWithoutTheMastersMakesNoWindow) {
    // The dark step is ticked but nothing is loaded, so the command refuses with one box and makes
    // no window; the counter stays at the source's 5.
    DarkEnabled = -1;  // ticked, but no master dark
    const int16_t src = greyDoc(filled(4, 3, 50), 5);
    Dispatch::Run("AutoCalibrate");
    EXPECT_EQ(boxes(), std::vector<QString>{"Korvane|Calibration not initialized"});
    EXPECT_EQ(DocManagement::CurrentDoc, src);
    EXPECT_EQ(DocManagement::DocCounter, 5);

    // The colour image the same.
    const int16_t colour = create(itColor);
    // Read after the colour document is made, so only AutoCalibrate's effect on the counter is
    // checked.
    const int32_t counter = DocManagement::DocCounter;
    Dispatch::Run("AutoCalibrate");
    EXPECT_EQ(DocManagement::CurrentDoc, colour);
    EXPECT_EQ(DocManagement::DocCounter, counter);
}

TEST_F(CalCommands, GreyManualStepsMakeTheirWindows) {
    struct Case {
        const char* name;
        void (*setup)();
        const char* command;
        const char* caption;
        const char* history;
        float result;  // every pixel of the new image; the source is 100
    };
    // Each case's result from a source of 100: 90 after a dark of 10, 25 after dividing by a flat
    // of 4, and 100 when the map marks no defects.
    const Case cases[] = {
        {"simple dark subtraction",
         [] {
             MasterDark = filled(4, 3, 10);
             DarkLoaded = -1;
         },
         "mnuSubDark", "[7] Dark Subtracted: [5]", "Calibrated", 90},
        {"constant scaling with a bias frame",
         [] {
             MasterDark = filled(4, 3, 30);
             MasterBias = filled(4, 3, 10);
             DarkLoaded = BiasLoaded = -1;
             DarkMode = dkConstScale;
             BiasMode = bmFrame;
             DarkScaleConstant = 0.5f;
         },
         "mnuSubDark", "[7] Dark Subtracted: [5]", "Calibrated", 80},  // 100 - 10 - 0.5 x 20
        {"flat", [] { MasterFlat = filled(4, 3, 4), FlatLoaded = -1; }, "mnuDivFlat", "[7] Flat-fielded: [5]",
         "Flat-fielded", 25},
        {"defect map without defects", [] { DefectMap = filled(4, 3, 0), DefectMapLoaded = -1; }, "mnuApplyDefectMap",
         "[7] Defect Corrected: [5]", "Defect Corrected", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocManagement::ResetForStartup();
        // Clears the masters and modes, so a mode set by one case, such as dkConstScale, does not
        // carry into the next.
        InitializeMasterStore();
        c.setup();
        const int16_t src = greyDoc(filled(4, 3, 100), 5);
        DocManagement::DocCounter = 6;
        Dispatch::Run(c.command);
        ASSERT_NE(DocManagement::CurrentDoc, src);
        EXPECT_EQ(current(), std::make_pair(QString(c.caption), QString(c.history)));
        EXPECT_TRUE(caltest::allEqual(planeOfDoc(doc(DocManagement::CurrentDoc)), c.result));
        // Every manual step leaves the source at 100 and writes its result into the new window
        // only.
        EXPECT_TRUE(caltest::allEqual(planeOfDoc(doc(src)), 100));
        EXPECT_TRUE(ui.messages().empty());
    }
}

// A single defect at (1, 1) is replaced from its neighbours, all 10, and the new window keeps the
// Bayer type; the source keeps its 500.
TEST_F(CalCommands, ADefectCorrectedBayerImageStaysBayer) {
    DefectMap = filled(4, 3, 0);
    DefectMap(1, 1) = dcSingle;
    DefectMapLoaded = -1;
    VBArray<float> plane = filled(4, 3, 10);
    plane(1, 1) = 500;
    const int16_t src = greyDoc(plane, 2, itBayer);
    Dispatch::Run("mnuApplyDefectMap");
    mdiDoc& made = doc(DocManagement::CurrentDoc);
    EXPECT_NE(DocManagement::CurrentDoc, src);
    EXPECT_EQ(made.ImageType, itBayer);
    EXPECT_EQ(planeOfDoc(made)(1, 1), 10);
    EXPECT_EQ(planeOfDoc(doc(src))(1, 1), 500);
}

// A 64 x 48 light of 1000 + x + y / 2 with an isolated defect at (10, 10) and
// a row pair at (50, 30)-(51, 30); its twin has a NaN right of (10, 10). The
// NaN leaves that defect with its seven finite neighbours and every other
// defect as in the clean run.
TEST_F(CalCommands, ABlankBesideADefectLeavesTheOtherDefectsCorrected) {
    VBArray<float> light(0, 63, 0, 47);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) light(x, y) = 1000.0f + float(x) + 0.5f * float(y);
    // Far above the slope; its eight neighbours average the slope's own 1015 at (10, 10).
    light(10, 10) = 5000;
    light(50, 30) = 996.404f;
    light(51, 30) = 3;
    std::vector<std::vector<float>> results;
    for (bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank" : "clean");
        DocManagement::ResetForStartup();
        InitializeMasterStore();
        // Drops the first run's recorded calls so the message check covers this run only.
        ui.calls.clear();
        DefectMap = filled(64, 48, dcGood);
        DefectMap(10, 10) = dcSingle;
        DefectMap(50, 30) = DefectMap(51, 30) = dcRow;
        DefectMapLoaded = -1;
        VBArray<float> plane = light;
        if (blank) plane(11, 10) = std::nanf("");
        const int16_t src = greyDoc(plane, 5);
        Dispatch::Run("mnuApplyDefectMap");
        EXPECT_TRUE(ui.messages().empty());
        ASSERT_NE(DocManagement::CurrentDoc, src);
        // Below, the blank run needs 1014 where 7104 / 7 is 1014.857, so the mean is cut down to a
        // whole number rather than rounded up.
        const VBArray<float> out = planeOfDoc(doc(DocManagement::CurrentDoc));
        // 8 x 1015 = 8120 / 8; without (11, 10), 7104 / 7 = 1014.9
        EXPECT_EQ(out(10, 10), blank ? 1014.0f : 1015.0f);
        EXPECT_EQ(out(50, 30), 1065.0f);  // 1064.5 + 1065.5
        // (51, 29) and (51, 31) hold 1065.5 and 1066.5, averaging 1066, as the pair's other pixel
        // is filled from its own column.
        EXPECT_EQ(out(51, 30), 1066.0f);
        // The blank is not marked in the map, so it stays NaN in the output.
        EXPECT_EQ(std::isnan(out(11, 10)), blank);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // Every pixel marked good, other than the blank, must come through unchanged.
                if (DefectMap(x, y) == float(dcGood) && !(x == 11 && y == 10)) {
                    EXPECT_EQ(out(x, y), light(x, y)) << x << ", " << y;
                }
            }
        results.push_back(out.vec());
    }
    // Bit for bit the clean run's, but at the defect beside the blank and the blank.
    ASSERT_EQ(results.size(), 2u);
    for (size_t i = 0; i < results[0].size(); ++i) {
        // 10 * 64 + 10 and 10 * 64 + 11 are (10, 10) and (11, 10) with x varying fastest in vec(),
        // 64 values per row.
        if (i != size_t(10 * 64 + 10) && i != size_t(10 * 64 + 11)) {
            EXPECT_EQ(results[1][i], results[0][i]) << i;
        }
    }
}

// Each refusal shows one box with the given title, text and icon, leaves the source current and
// makes no window, so the counter stays at 1.
TEST_F(CalCommands, GreyRefusalsMakeNothing) {
    struct Case {
        const char* name;
        void (*setup)();
        const char* command;
        const char* box;
        Ui::Icon icon;
    };
    const Case cases[] = {
        {"no master dark", [] {}, "mnuSubDark", "KOr32|Calibration not initialized", Ui::NoIcon},
        {"constant scaling with a bias constant but no bias frame",
         [] {
             MasterDark = filled(4, 3, 1);
             // Constant scaling with a bias constant is refused here for a grey image, while the
             // colour test below accepts the same modes.
             DarkLoaded = -1, DarkMode = dkConstScale, BiasMode = bmConstant;
         },
         "mnuSubDark", "KOr32|Calibration not initialized", Ui::NoIcon},
        {"dark of another size",
         [] {
             MasterDark = filled(5, 3, 1);
             DarkLoaded = -1;
         },
         "mnuSubDark", "KOR for Windows|Cannot subtract Darkframe from an Image of a different size!",
         Ui::Exclamation},
        {"bias of another size for automatic matching",
         [] {
             MasterDark = filled(4, 3, 1);
             // A bias one row taller than the 4 x 3 image.
             MasterBias = filled(4, 4, 1);
             DarkLoaded = BiasLoaded = -1, DarkMode = dkAutoMatch;
         },
         "mnuSubDark", "KOR for Windows|Cannot subtract Biasframe from an Image of a different size!",
         Ui::Exclamation},
        {"no flat", [] {}, "mnuDivFlat", "KOr32|No Flat Frame Loaded", Ui::NoIcon},
        {"flat of another size",
         [] {
             MasterFlat = filled(4, 2, 1);
             FlatLoaded = -1;
         },
         "mnuDivFlat", "KOR for Windows|Cannot divide Image by a Flatframe of a different size!", Ui::Exclamation},
        {"no defect map", [] {}, "mnuApplyDefectMap", "KOr32|No Defect Map Loaded", Ui::NoIcon},
        {"defect map of another size",
         [] {
             DefectMap = filled(3, 3, 0);
             DefectMapLoaded = -1;
         },
         "mnuApplyDefectMap", "KOR for Windows|Cannot process an Image with a Defect Map of a different size!",
         Ui::Exclamation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocManagement::ResetForStartup();
        InitializeMasterStore();
        ui.calls.clear();
        c.setup();
        const int16_t src = greyDoc(filled(4, 3, 100), 1);
        Dispatch::Run(c.command);
        EXPECT_EQ(boxes(), std::vector<QString>{c.box});
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].icon, c.icon);
        EXPECT_EQ(DocManagement::CurrentDoc, src);
        EXPECT_EQ(DocManagement::DocCounter, 1);
    }
}

// Colour sources built from three RGB planes, with results checked by converting back to RGB at
// pixel (0, 0).
class ColourCommands : public CalCommands {
protected:
    // A 4 x 3 colour image of red 100, green 80, blue 60, numbered 5.
    int16_t colourSource() {
        DocManagement::DocCounter = 4;
        const int16_t s = create(itColor);
        VBArray<float> r = filled(4, 3, 100), g = filled(4, 3, 80), b = filled(4, 3, 60);
        doc(s).Color_CombineRGBImages_to_LumHueSat(r, g, b, 0, 0, 0, 1, 1, 1);
        return s;
    }
    // A colour master dark of 10, 20 and 30.
    static void storeColourDark() {
        MasterDark = filled(4, 3, 10);
        MasterDarkGreen = filled(4, 3, 20);
        MasterDarkBlue = filled(4, 3, 30);
        DarkLoaded = -1;
    }
    static std::vector<float> rgbAt00(mdiDoc& d) {
        VBArray<float> r(0, d.Xmax, 0, d.Ymax), g = r, b = r;
        EXPECT_TRUE(d.Color_ConvertLumHueSat_to_RGBImages(r, g, b));
        return {r(0, 0), g(0, 0), b(0, 0)};
    }
    static void expectRGB(mdiDoc& d, std::vector<float> want) {
        const std::vector<float> got = rgbAt00(d);
        // The tolerance allows for the conversion into the combined colour planes and back.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << "plane " << i;
    }
};

TEST_F(ColourCommands, AGreyMasterDarkSubtractsOnlyTheRedPlane) {
    MasterDark = filled(4, 3, 10);  // green and blue stay the empty 2 x 2 planes
    DarkLoaded = -1;
    const int16_t src = colourSource();
    DocManagement::DocCounter = 6;
    trigger("mnuSubDark");
    // The box carries return code 6, yet a window is still made with only red reduced by 10.
    EXPECT_EQ(boxes(), std::vector<QString>{"|Error, Return Code = 6KOR for Windows: DarkSubtractColorImage"});
    ASSERT_NE(DocManagement::CurrentDoc, src);
    EXPECT_EQ(current(), std::make_pair(QString("[7] Dark Subtracted: [5]"), QString("Calibrated")));
    EXPECT_EQ(doc(DocManagement::CurrentDoc).ImageType, itColor);
    expectRGB(doc(DocManagement::CurrentDoc), {90, 80, 60});
    expectRGB(doc(src), {100, 80, 60});
}

TEST_F(ColourCommands, TheScaledMethodsPassWithABiasConstantAndSubtractPlainly) {
    storeColourDark();
    // Unlike the grey command, which refuses these modes, each plane loses its own dark unscaled:
    // 100 - 10, 80 - 20, 60 - 30.
    DarkMode = dkConstScale, BiasMode = bmConstant, DarkScaleConstant = 0.5f;
    colourSource();
    Dispatch::Run("mnuSubDark");
    EXPECT_TRUE(ui.messages().empty());
    expectRGB(doc(DocManagement::CurrentDoc), {90, 60, 30});
}

TEST_F(ColourCommands, OneMasterFlatDividesAllThreePlanes) {
    MasterFlat = filled(4, 3, 2);
    FlatLoaded = -1;
    const int16_t src = colourSource();
    DocManagement::DocCounter = 6;
    Dispatch::Run("mnuDivFlat");
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(current(), std::make_pair(QString("[7] Flat-fielded: [5]"), QString("Calibrated")));
    // One grey flat of 2 halves every plane: 50, 40, 30.
    expectRGB(doc(DocManagement::CurrentDoc), {50, 40, 30});
    expectRGB(doc(src), {100, 80, 60});
}

TEST_F(ColourCommands, AutoCalibrateRunsTheColourSteps) {
    storeColourDark();
    // The modes are the ones InitializeMasterStore set in SetUp; each plane loses its own dark,
    // and the caption has no Dark Coeff part.
    DarkEnabled = CalibrationReady = -1;
    colourSource();
    DocManagement::DocCounter = 6;
    trigger("mnuCalibrateImage");
    EXPECT_EQ(current(), std::make_pair(QString("[7] Calibrated: [5]"), QString("Calibrated")));
    expectRGB(doc(DocManagement::CurrentDoc), {90, 60, 30});
}

TEST_F(ColourCommands, ColourRefusals) {
    // With no masters, the dark and flat commands each refuse.
    colourSource();
    Dispatch::Run("mnuSubDark");
    Dispatch::Run("mnuDivFlat");
    // Automatic matching needs a bias frame unless the bias is a constant.
    MasterDark = filled(4, 3, 1);
    DarkLoaded = -1, DarkMode = dkAutoMatch, BiasMode = bmFrame;
    Dispatch::Run("mnuSubDark");
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|Calibration not initialized",
                                             "Korvane|Calibration not initialized",
                                             "Korvane|Calibration not initialized"}));
    // Three refusals and no window: the counter stays at the source's 5.
    EXPECT_EQ(DocManagement::DocCounter, 5);
}

TEST_F(CalCommands, OtherImageTypesAreRefusedAndCameraDocumentsGoToTheRawCommands) {
    CalibrationReady = DarkLoaded = FlatLoaded = -1;
    MasterDark = filled(4, 3, 1);
    greyDoc(filled(4, 3, 100), 1, itFlatFrame);
    // The item is on for a flat-frame image, so the refusals below come from the commands, not
    // from a disabled item.
    ASSERT_TRUE(on("mnuSubDark"));
    trigger("mnuSubDark");
    trigger("mnuDivFlat");
    trigger("mnuCalibrateImage");
    EXPECT_EQ(boxes(), (std::vector<QString>{"Korvane|Manual Dark Subtraction not supported for current image type.",
                                             "Korvane|Manual Flatfielding not supported for current image type.",
                                             "Korvane|Calibration not supported for current image type."}));
    EXPECT_EQ(DocManagement::DocCounter, 1);

    // Camera documents are calibrated in place by their own commands.
    DarkEnabled = FlatEnabled = DefectEnabled = 0;
    const QString noRaw = "Korvane|This image has no raw camera values to calibrate.";
    struct Raw {
        int32_t type;
        bool isBayer;
        const char* command;
        QString box;  // empty: done, the caption's suffix below
    };
    const Raw raws[] = {
        {itColor, true, "AutoCalibrate", noRaw},
        {itBayer, false, "AutoCalibrate", noRaw},
        {itColor, true, "mnuSubDark", noRaw},
        {itBayer, false, "mnuSubDark", {}},
        {itColor, true, "mnuDivFlat", noRaw},
        {itBayer, false, "mnuDivFlat", "Korvane|Raw Bayer image and flat frame are not the same size."},
    };
    // Of these rows only dark subtraction on the Bayer-type document succeeds, in place; the
    // colour document with IsBayer set is refused by all three, and the Bayer one by AutoCalibrate
    // and, on size, by the flat.
    for (const Raw& r : raws) {
        SCOPED_TRACE(r.command);
        ui.calls.clear();
        // Number 9 each time: greyDoc sets the counter back before making the document.
        const int16_t s = greyDoc(filled(4, 3, 100), 9, r.type);
        doc(s).IsBayer = r.isBayer;
        Dispatch::Run(r.command);
        EXPECT_EQ(boxes(), r.box.isEmpty() ? std::vector<QString>{} : std::vector<QString>{r.box});
        // Success changes the same document's caption; a refusal leaves "[9] source".
        EXPECT_EQ(doc(s).Caption(), r.box.isEmpty() ? "[9] source: Dark-subtracted" : "[9] source");
        EXPECT_EQ(DocManagement::CurrentDoc, s);
    }
}

TEST_F(CalCommands, MasterDarkToImage) {
    MasterDark = VBArray<float>(0, 511, 0, 511);
    // i % 977 gives a non-uniform pattern, so the exact copy check below compares distinct values.
    for (size_t i = 0; i < MasterDark.vec().size(); ++i) MasterDark.vec()[i] = float(i % 977);
    DarkWidth = DarkHeight = 512;
    DarkLoaded = -1;
    // The seven header fields map in order to date, exposure, instrument, observatory, observer,
    // time and telescope, as checked below.
    DarkHeader = {"2026-03-01", "120", "ST-8", "Home", "Ann", "21:04:00", "C8"};
    greyDoc(filled(4, 3, 1), 1);
    const int updatesBefore = docListUpdates();
    item("mnuCalDark2Image")->setEnabled(true);
    trigger("mnuCalDark2Image");
    mdiDoc& d = doc(DocManagement::CurrentDoc);
    // The source is 1, so the master window is 2; the caption ends with a space.
    EXPECT_EQ(d.Caption(), "[2] DarkFrame ");
    EXPECT_EQ(DocManagement::DocSlots[size_t(DocManagement::CurrentDoc)].Caption, "[2] DarkFrame ");
    EXPECT_EQ(d.ImageType, itImageFrame);
    EXPECT_EQ(d.ImageWidth, 512);
    EXPECT_EQ(d.ImageHeight, 512);
    EXPECT_EQ(planeOfDoc(d).vec(), MasterDark.vec());
    EXPECT_EQ((QStringList{d.FITSDate, d.FITSExposure, d.FITSInstrument, d.FITSObservat, d.FITSObserver, d.FITSTime,
                           d.FITSTelescope}),
              (QStringList{"2026-03-01", "120", "ST-8", "Home", "Ann", "21:04:00", "C8"}));
    EXPECT_EQ(lastHistory(d), "Copied from master dark frame");
    // The list was filled once, when the window was made, before its caption.
    EXPECT_EQ(docListUpdates(), updatesBefore + 1);
    EXPECT_TRUE(on("mnuClassifyDefects"));  // the menus follow the grey image
}

TEST_F(CalCommands, TheOtherMastersToImage) {
    struct Case {
        const char* command;
        VBArray<float>* plane;
        int16_t *width, *height;
        MasterHeader* header;
        const char* caption;
        const char* history;
    };
    const Case cases[] = {
        {"mnuCalFlat2Image", &MasterFlat, &FlatWidth, &FlatHeight, &FlatHeader, "[1] FlatFrame ",
         "Copied from master flat frame"},
        {"mnuCalBias2Image", &MasterBias, &BiasWidth, &BiasHeight, &BiasHeader, "[1] BiasFrame ",
         "Copied from master bias frame"},
        {"mnuCalDefect2Image", &DefectMap, &DefectWidth, &DefectHeight, &DefectHeader, "[1] Defect Map ",
         "Copied from master defect map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts from an empty table, so the master window is 1; the 3 x 2 plane of 4
        // with one 7 makes a wrong copy fail the vec() check.
        DocManagement::ResetForStartup();
        *c.plane = filled(3, 2, 4);
        (*c.plane)(2, 1) = 7;
        *c.width = 3;
        *c.height = 2;
        *c.header = {"2026-03-01", "60", "ST-8", "Home", "Ann", "21:04:00", "C8"};
        Dispatch::Run(c.command);
        mdiDoc& d = doc(DocManagement::CurrentDoc);
        EXPECT_EQ(d.Caption(), c.caption);
        EXPECT_EQ(lastHistory(d), c.history);
        EXPECT_EQ(planeOfDoc(d).vec(), c.plane->vec());
        EXPECT_EQ(d.FITSObserver, "Ann");
        // The defect map keeps no exposure and no telescope.
        const bool defect = c.plane == &DefectMap;
        EXPECT_EQ(d.FITSExposure, defect ? "" : "60");
        EXPECT_EQ(d.FITSTelescope, defect ? "" : "C8");
    }
}

// A master shown as an image carries the exposure its kept text holds, as
// an opened file of that exposure would; the defect map keeps none.
TEST_F(CalCommands, MastersToImageCarryTheKeptExposure) {
    struct Case {
        const char* command;
        VBArray<float>* plane;
        int16_t *width, *height;
        MasterHeader* header;
        const char* kept;
        float exposure;
    };
    const Case cases[] = {
        {"mnuCalDark2Image", &MasterDark, &DarkWidth, &DarkHeight, &DarkHeader, "60.0", 60.0f},
        {"mnuCalFlat2Image", &MasterFlat, &FlatWidth, &FlatHeight, &FlatHeader, "1", 1.0f},
        {"mnuCalBias2Image", &MasterBias, &BiasWidth, &BiasHeight, &BiasHeader, "0.12", 0.12f},
        {"mnuCalDefect2Image", &DefectMap, &DefectWidth, &DefectHeight, &DefectHeader, "30", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        DocManagement::ResetForStartup();
        *c.plane = filled(3, 2, 4);
        *c.width = 3;
        *c.height = 2;
        *c.header = {"2026-03-01", c.kept, "ST-8", "Home", "Ann", "21:04:00", "C8"};
        Dispatch::Run(c.command);
        // The kept texts "60.0", "1" and "0.12" become 60, 1 and 0.12; the defect map's "30" is
        // not carried and gives 0.
        EXPECT_EQ(doc(DocManagement::CurrentDoc).Exposure, c.exposure);
    }
}

TEST_F(CalCommands, ClearAllEmptiesEveryMaster) {
    KOR::ImageLoaded = true;
    MasterDark = filled(4, 3, 1);
    SetDarkLoaded("d.fit");
    AddDarkArrayItem("d.fit");
    MasterFlat = filled(4, 3, 1);
    SetFlatLoaded("f.fit");
    BiasLoaded = -1;
    DefectMap = filled(4, 3, 0);
    DefectMapLoaded = -1;
    SetDefectArrayItem("defects.fit");
    Protocol = cpStandard;
    CalibrationReady = -1;
    // Turned on by hand so the checks after the clear show that the command turned them off.
    for (const char* n : {"mnuApplyDefectMap", "mnuDefectSave", "mnuCalibrateImage", "mnuCalDark2Image",
                          "mnuCalFlat2Image", "mnuCalBias2Image", "mnuCalDefect2Image"})
        item(n)->setEnabled(true);
    w->button("calibrate")->setEnabled(true);

    Dispatch::Run("mnuCalClrAll");
    for (const char* n : {"mnuSubDark", "mnuDivFlat", "mnuApplyDefectMap", "mnuDefectSave", "mnuCalibrateImage",
                          "mnuCalDark2Image", "mnuCalFlat2Image", "mnuCalBias2Image", "mnuCalDefect2Image"})
        EXPECT_FALSE(on(n)) << n;
    EXPECT_FALSE(buttonOn("calibrate"));
    EXPECT_EQ(w->menuArray("mnuDefectArray").count(), 0);
    EXPECT_EQ(w->menuArray("mnuDarkArray").count(), 0);
    EXPECT_TRUE(item("mnuDefectSep")->isVisible());  // "(Buffer Empty)"
    EXPECT_EQ(item("mnuDefectSep")->text(), "(Buffer Empty)");
    // The protocol goes back to cpReset, but CalibrationReady is left at -1.
    EXPECT_EQ(Protocol, cpReset);
    EXPECT_EQ(CalibrationReady, -1);
    EXPECT_FALSE(DarkLoaded || FlatLoaded || BiasLoaded || DefectMapLoaded);
    // The masters are shrunk rather than kept at 4 x 3: an upper bound of 1 on x.
    EXPECT_EQ(MasterDark.ubound(1), 1);
    EXPECT_EQ(DefectMap.ubound(1), 1);
}

TEST_F(CalCommands, ClearFlatAndBiasResetOnlyTheProtocolsThatNeedThem) {
    struct Case {
        const char* name;
        const char* command;
        int32_t protocol;
        int16_t flatEnabled, biasLoaded;
        bool resets;
    };
    // A clear resets the protocol only when that protocol uses the cleared master: the flat under
    // cpStandard, or under cpAdvanced with the flat step on, and the bias under cpAdvanced when
    // one is loaded.
    const Case cases[] = {
        {"flat, basic", "mnuCalClrFlat", cpBasic, -1, 0, false},
        {"flat, standard", "mnuCalClrFlat", cpStandard, 0, 0, true},
        {"flat, advanced with the flat step", "mnuCalClrFlat", cpAdvanced, -1, 0, true},
        {"flat, advanced without the flat step", "mnuCalClrFlat", cpAdvanced, 0, 0, false},
        {"bias, advanced with a bias", "mnuCalClrBias", cpAdvanced, 0, -1, true},
        {"bias, advanced without a bias", "mnuCalClrBias", cpAdvanced, 0, 0, false},
        {"bias, standard", "mnuCalClrBias", cpStandard, 0, -1, false},
    };
    KOR::ImageLoaded = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with a flat loaded and the protocol and flags from its row.
        InitializeMasterStore();
        MasterFlat = filled(4, 3, 1);
        SetFlatLoaded("f.fit");
        Protocol = c.protocol;
        FlatEnabled = c.flatEnabled;
        BiasLoaded = c.biasLoaded;
        for (const char* n : {"mnuCalibrateImage", "mnuCalFlat2Image", "mnuCalBias2Image"}) item(n)->setEnabled(true);
        w->button("calibrate")->setEnabled(true);
        Dispatch::Run(c.command);
        // On a reset the Calibrate item and the button go off and Protocol becomes cpReset;
        // otherwise both stay on and the protocol is kept.
        EXPECT_EQ(on("mnuCalibrateImage"), !c.resets);
        EXPECT_EQ(buttonOn("calibrate"), !c.resets);
        EXPECT_EQ(Protocol, c.resets ? int32_t(cpReset) : c.protocol);
        // Clearing the flat turns off only the flat's items and flag, leaving the bias item on;
        // clearing the bias turns off the bias item and flag, leaving the flat's on.
        const bool flat = QByteArray(c.command) == "mnuCalClrFlat";
        EXPECT_EQ(on("mnuCalFlat2Image"), !flat);
        EXPECT_EQ(on("mnuDivFlat"), !flat);
        EXPECT_EQ(FlatLoaded != 0, !flat);
        EXPECT_EQ(on("mnuCalBias2Image"), flat);
        EXPECT_FALSE(BiasLoaded && !flat);
    }
}

TEST_F(CalCommands, ClearDarkAndDefectMap) {
    KOR::ImageLoaded = true;
    MasterDark = filled(4, 3, 1);
    SetDarkLoaded("d.fit");
    DefectMapLoaded = -1;
    SetDefectArrayItem("defects.fit");
    for (const char* n : {"mnuCalibrateImage", "mnuCalDark2Image", "mnuApplyDefectMap", "mnuDefectSave",
                          "mnuCalDefect2Image"})
        item(n)->setEnabled(true);
    Dispatch::Run("mnuCalClrDark");
    // Clearing the dark turns off the dark items and Calibrate but leaves the defect map's item
    // on.
    EXPECT_FALSE(on("mnuSubDark") || on("mnuCalDark2Image") || on("mnuCalibrateImage"));
    EXPECT_EQ(DarkLoaded, 0);
    EXPECT_TRUE(on("mnuApplyDefectMap"));
    Dispatch::Run("mnuCalClrDefect");
    EXPECT_FALSE(on("mnuApplyDefectMap") || on("mnuDefectSave") || on("mnuCalDefect2Image"));
    EXPECT_EQ(DefectMapLoaded, 0);
    EXPECT_TRUE(item("mnuDefectSep")->isVisible());
}

// The Calibrate items by image type, with calibration ready or not, from a
// start where every item is on and one where every item is off: "keep" cells
// show which.
TEST_F(CalCommands, ItemsFollowTheImageType) {
    const char* const items[] = {"mnuSubDark",         "mnuDivFlat",     "mnuApplyDefectMap", "mnuCalibrateImage",
                                 "mnuClassifyDefects", "mnuImage2Defect"};
    // Keep means the item keeps its starting state; Dark, Flat and Defect mean on exactly when
    // that master is held, which the flags below fix as dark yes, flat no, defect yes.
    enum Cell { Off, On, Keep, Dark, Flat, Defect };
    // One row per type group; columns in the order of items, then the
    // button "calibrate", for calibration not ready / ready.
    struct Row {
        std::vector<int32_t> types;
        Cell notReady[7], ready[7];
    };
    // No image turns all off; grey types not ready keep the dark, flat, Calibrate and button cells
    // and turn the defect and classify items on; ready turns Calibrate and the button on; colour
    // is the same either way.
    const Row rows[] = {
        {{itNone}, {Off, Off, Off, Off, Off, Off, Off}, {Off, Off, Off, Off, Off, Off, Off}},
        {{itImageFrame, itDarkFrame, itFlatFrame, itBiasFrame, itBayer},
         {Keep, Keep, Defect, Keep, On, On, Keep},
         {Dark, Flat, Defect, On, On, On, On}},
        {{itColor}, {On, On, Off, On, Off, Off, On}, {On, On, Off, On, Off, Off, On}},
    };
    // A dark and a defect map are held, no flat.
    DarkLoaded = DefectMapLoaded = -1;
    QAction* button = w->button("calibrate");
    // Every type of every row, ready and not, from both starting states: 7 types x 2 x 2 runs of
    // the 7 cells.
    for (const Row& r : rows)
        for (int32_t type : r.types)
            for (int16_t ready : {0, -1})
                for (bool start : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "type " << type << " ready " << ready << " start " << start);
                    // Set before SetMenusForImageType, whose outcome differs between the ready and
                    // not-ready cells.
                    CalibrationReady = ready;
                    for (const char* n : items) item(n)->setEnabled(start);
                    button->setEnabled(start);
                    ToolManagement::SetMenusForImageType(type);
                    const Cell* cells = ready ? r.ready : r.notReady;
                    for (int i = 0; i < 7; ++i) {
                        bool want = false;
                        switch (cells[i]) {
                            case Off: want = false; break;
                            case On: want = true; break;
                            case Keep: want = start; break;
                            case Dark: want = true; break;   // a dark is held
                            case Flat: want = false; break;  // no flat
                            case Defect: want = true; break;  // a defect map is held
                        }
                        // Cell 6 is the button; the others are items by name.
                        const bool got = i < 6 ? on(items[i]) : EnabledState(button);
                        EXPECT_EQ(got, want) << (i < 6 ? items[i] : "calibrate");
                    }
                }
}

}  // namespace
