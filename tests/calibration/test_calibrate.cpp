// The calibration steps on small planes whose results are worked by hand: the
// readiness test, the order of the steps, the size refusals and the library
// statuses shown as return codes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "calibration/calibrate.h"
#include "calibration/masterstore.h"
#include "document/docmanagement.h"
#include "document/mdidoc.h"
#include "planes.h"
#include "ui/scriptedui.h"

using namespace Calibration;
using caltest::filled;
using caltest::allEqual;

namespace {

// Each test starts and ends with InitializeMasterStore, so the master frames and flags that one
// test sets never reach the next. The steps read those shared globals, not fixture members.
class CalibrationSteps : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the engine is installed, so the document calibrates against a
        // store in its start state.
        InitializeMasterStore();
        // The document's AutoCalibrate runs these steps once installed.
        InstallDocumentEngine();
    }
    void TearDown() override { InitializeMasterStore(); }

    // Stores a master and raises its loaded flag. The flags in these tests use -1 for set and 0
    // for clear.
    void storeDark(const VBArray<float>& dark) {
        MasterDark = dark;
        DarkLoaded = -1;
    }
    void storeFlat(const VBArray<float>& flat) {
        MasterFlat = flat;
        FlatLoaded = -1;
    }
    void storeBias(const VBArray<float>& bias) {
        MasterBias = bias;
        BiasLoaded = -1;
    }
    // The one message shown, as "title|text".
    std::string onlyMessage() const {
        // Any count other than one gives a text naming the count, so a failed EXPECT_EQ shows how
        // many messages appeared instead of an index fault.
        const auto m = ui.messages();
        if (m.size() != 1) return "messages: " + std::to_string(m.size());
        return (m[0].title + "|" + m[0].text).toStdString();
    }

    ScriptedUi ui;
};

// A master dark is loaded but DarkEnabled stays clear, so Calibrate returns 1, leaves every pixel
// at 50 and makes no Ui call.
TEST_F(CalibrationSteps, NoStepTickedReturnsOneAndChangesNothing) {
    storeDark(filled(4, 4, 7));
    VBArray<float> plane = filled(4, 4, 50);
    EXPECT_EQ(Calibration::Calibrate(plane), 1.0f);
    EXPECT_TRUE(allEqual(plane, 50));
    EXPECT_TRUE(ui.calls.empty());
}

// One readiness case: a label for SCOPED_TRACE, the flags it raises, and whether Calibrate should
// go ahead (nonzero) or refuse (0 with one message).
struct Readiness {
    std::string name;
    std::function<void()> setup;
    bool ready;
};

TEST_F(CalibrationSteps, ReadinessTest) {
    const Readiness cases[] = {
        {"automatic matching with a bias constant needs no bias frame",
         [] {
             // The comma operator chains the four assignments into one statement.
             DarkEnabled = -1, DarkLoaded = -1, DarkMode = dkAutoMatch, BiasMode = bmConstant;
         },
         true},
        {"constant scaling with the bias frame option and no master bias",
         [] { DarkEnabled = -1, DarkLoaded = -1, DarkMode = dkConstScale, BiasMode = bmFrame; }, false},
        {"automatic matching without any bias", [] { DarkEnabled = -1, DarkLoaded = -1, DarkMode = dkAutoMatch; },
         false},
        {"simple subtraction needs no bias", [] { DarkEnabled = -1, DarkLoaded = -1; }, true},
        {"dark ticked without a master dark", [] { DarkEnabled = -1; }, false},
        {"flat ticked without a master flat", [] { FlatEnabled = -1; }, false},
        {"defect correction ticked without a map", [] { DefectEnabled = -1; }, false},
        {"a defect map present but not ticked", [] { DefectMapLoaded = -1; }, true},
    };
    for (const Readiness& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the reset store with a dark of zeros and a defect map that marks
        // every pixel. A wrong subtraction or a defect step that should not run would then change
        // the plane.
        InitializeMasterStore();
        ui.calls.clear();
        MasterDark = filled(4, 4, 0);
        DefectMap = filled(4, 4, dcSingle);  // would change pixels if the step ran
        c.setup();
        VBArray<float> plane = filled(4, 4, 50);
        // A single bright pixel, so a defect pass would replace it and break the equality checked
        // below.
        plane(1, 1) = 80;
        const VBArray<float> before = plane;
        // Calibrate returns 0 when the inputs are not ready and a nonzero factor otherwise.
        const float k = Calibration::Calibrate(plane);
        if (c.ready) {
            EXPECT_NE(k, 0.0f);
            EXPECT_TRUE(ui.messages().empty());
        } else {
            EXPECT_EQ(k, 0.0f);
            EXPECT_EQ(onlyMessage(), "Korvane|Calibration not initialized");
            EXPECT_EQ(ui.messages()[0].icon, Ui::NoIcon);
        }
        // The ready cases subtract a dark of zeros and run no defect step.
        EXPECT_EQ(plane.vec(), before.vec());

        // The colour entry point applies the same test.
        ui.calls.clear();
        VBArray<float> r = filled(4, 4, 50), g = r, b = r;
        // The colour entry returns a bool where the grey one returns a factor. On refusal all
        // three planes stay at 50.
        EXPECT_EQ(CalibrateColorImage(r, g, b), c.ready);
        if (!c.ready) {
            EXPECT_TRUE(allEqual(r, 50) && allEqual(g, 50) && allEqual(b, 50));
        }
    }
}

// Dark, then flat, then defects: the defect step reads the flattened plane.
TEST_F(CalibrationSteps, StepsRunInOrder) {
    VBArray<float> plane = filled(5, 5, 110);
    plane(1, 1) = 130;
    // This pixel is marked as a defect below, so its flattened value of (999 - 10) / 2 is thrown
    // away and rebuilt from its eight neighbours.
    plane(2, 2) = 999;
    storeDark(filled(5, 5, 10));
    storeFlat(filled(5, 5, 2));
    DefectMap = filled(5, 5, dcGood);
    DefectMap(2, 2) = dcSingle;
    DefectMapLoaded = -1;
    DarkEnabled = FlatEnabled = DefectEnabled = -1;
    // The steps run in this order: (110 - 10) / 2 = 50, and (130 - 10) / 2 = 60 for the bright
    // neighbour.
    EXPECT_EQ(Calibration::Calibrate(plane), 1.0f);
    EXPECT_EQ(plane(0, 0), 50.0f);
    EXPECT_EQ(plane(1, 1), 60.0f);
    // (7 x 50 + 60) = 410 -> 410 / 8 = 51
    EXPECT_EQ(plane(2, 2), 51.0f);
    EXPECT_TRUE(ui.calls.empty());
}

// The dark is 6 x 4 and the plane 4 x 4, so in both modes the dark step only warns. The flat of 4
// still divides, and 100 / 4 = 25.
TEST_F(CalibrationSteps, ImageOfAnotherSizeIsStillFlatFielded) {
    for (int32_t mode : {int32_t(dkSimpleSubtract), int32_t(dkAutoMatch)}) {
        SCOPED_TRACE(mode);
        InitializeMasterStore();
        ui.calls.clear();
        storeDark(filled(6, 4, 10));
        storeFlat(filled(4, 4, 4));
        DarkEnabled = FlatEnabled = -1;
        DarkMode = mode;
        BiasMode = bmConstant;
        VBArray<float> plane = filled(4, 4, 100);
        EXPECT_EQ(Calibration::Calibrate(plane), 1.0f);
        // Size refusals carry the "KOR for Windows" title and the Exclamation icon. Library
        // statuses are shown with an empty title.
        EXPECT_EQ(onlyMessage(), "KOR for Windows|Cannot subtract Darkframe from an Image of a different size!");
        EXPECT_EQ(ui.messages()[0].icon, Ui::Exclamation);
        EXPECT_TRUE(allEqual(plane, 25));
    }
}

// With bias 100 and factor 1, each pixel gives (p - 100) - 1 x (p - 100) = 0, whatever its value.
// The second run and the check against MasterDark show that the master is not altered between
// calls.
TEST_F(CalibrationSteps, ConstantScalingOfTheDarkItselfGivesZeroEveryTime) {
    VBArray<float> dark = filled(5, 4, 300);
    dark(2, 1) = 4321.5f;
    dark(0, 3) = 87;
    storeDark(dark);
    DarkEnabled = -1;
    DarkMode = dkConstScale;
    BiasMode = bmConstant;
    BiasConstant = 100;
    DarkScaleConstant = 1.0f;
    for (int run = 0; run < 2; ++run) {
        VBArray<float> plane = dark;
        EXPECT_EQ(Calibration::Calibrate(plane), 1.0f);
        EXPECT_TRUE(allEqual(plane, 0)) << "run " << run;
    }
    EXPECT_EQ(MasterDark.vec(), dark.vec());
    EXPECT_TRUE(ui.calls.empty());
}

// Here the bias frame is taken from both the light and the dark before scaling. MasterDark still
// holds 300 afterwards, so that subtraction does not write into the master.
TEST_F(CalibrationSteps, ConstantScalingWithABiasFrame) {
    storeDark(filled(3, 3, 300));
    storeBias(filled(3, 3, 100));
    DarkEnabled = -1;
    DarkMode = dkConstScale;
    BiasMode = bmFrame;
    DarkScaleConstant = 0.5f;
    VBArray<float> plane = filled(3, 3, 500);
    Calibration::Calibrate(plane);
    // 500 - 100 - 0.5 x (300 - 100)
    EXPECT_TRUE(allEqual(plane, 300));
    EXPECT_TRUE(allEqual(MasterDark, 300));

    // A bias frame of another size refuses the whole step.
    storeBias(filled(2, 3, 100));
    plane = filled(3, 3, 500);
    ConstScaleDarkSubtractImage(plane);
    EXPECT_EQ(onlyMessage(), "KOR for Windows|Cannot subtract Biasframe from an Image of a different size!");
    EXPECT_TRUE(allEqual(plane, 500));
}

// With a bias of 45 and a bias constant of 30, the constant mode gives 500 - 30 = 470, the frame
// mode 500 - 45 = 455, and bmNone leaves 500.
TEST_F(CalibrationSteps, BiasAlone) {
    struct Case {
        int16_t mode;
        float expected;
    };
    for (Case c : {Case{bmConstant, 470}, Case{bmFrame, 455}, Case{bmNone, 500}}) {
        SCOPED_TRACE(c.mode);
        InitializeMasterStore();
        storeBias(filled(3, 3, 45));
        BiasConstant = 30;
        BiasEnabled = -1;
        BiasMode = c.mode;
        VBArray<float> plane = filled(3, 3, 500);
        EXPECT_EQ(Calibration::Calibrate(plane), 1.0f);
        EXPECT_TRUE(allEqual(plane, c.expected));
    }
    EXPECT_TRUE(ui.calls.empty());
}

// Only the red dark matches the 4 x 3 planes. Red becomes 100 - 10 = 90. Green and blue fail
// against their placeholders and keep 100, and the call still returns true.
TEST_F(CalibrationSteps, ColourImageWithAGreyMasterDark) {
    VBArray<float> dark = filled(4, 3, 10);
    storeDark(dark);  // green and blue dark planes stay the 2 x 2 placeholders
    DarkEnabled = -1;
    DarkMode = dkAutoMatch;  // the colour step subtracts whatever the method
    BiasMode = bmConstant;
    VBArray<float> r = filled(4, 3, 100), g = r, b = r;
    EXPECT_TRUE(CalibrateColorImage(r, g, b));
    // The status number and the failing routine's name are joined into the message text with an
    // empty title.
    EXPECT_EQ(onlyMessage(), "|Error, Return Code = 6KOR for Windows: DarkSubtractImage");
    EXPECT_EQ(ui.messages()[0].icon, Ui::NoIcon);
    EXPECT_TRUE(allEqual(r, 90));
    EXPECT_TRUE(allEqual(g, 100));
    EXPECT_TRUE(allEqual(b, 100));
}

// Each colour plane takes its own dark before the shared flat: (110 - 10) / 2 = 50, (110 - 20) / 2
// = 45, (110 - 30) / 2 = 40.
TEST_F(CalibrationSteps, ColourImageDarkAndFlat) {
    storeDark(filled(3, 3, 10));
    MasterDarkGreen = filled(3, 3, 20);
    MasterDarkBlue = filled(3, 3, 30);
    storeFlat(filled(3, 3, 2));
    DarkEnabled = FlatEnabled = BiasEnabled = DefectEnabled = -1;
    DefectMapLoaded = -1;
    DefectMap = filled(3, 3, dcSingle);  // no defect step for colour
    VBArray<float> r = filled(3, 3, 110), g = r, b = r;
    EXPECT_TRUE(CalibrateColorImage(r, g, b));
    EXPECT_TRUE(allEqual(r, 50));
    EXPECT_TRUE(allEqual(g, 45));
    EXPECT_TRUE(allEqual(b, 40));
    EXPECT_TRUE(ui.calls.empty());
}

// The pixel under the zero of the flat keeps 100 while every other pixel becomes 100 / 4 = 25. The
// status is reported once and not thrown.
TEST_F(CalibrationSteps, FlatWithAZeroPixelKeepsThatPixel) {
    VBArray<float> flat = filled(3, 3, 4);
    flat(1, 2) = 0;
    storeFlat(flat);
    FlatEnabled = -1;
    VBArray<float> plane = filled(3, 3, 100);
    Calibration::Calibrate(plane);
    EXPECT_EQ(onlyMessage(), "|Error, Return Code = 7 KOR for Windows: FlattenImage");
    EXPECT_EQ(plane(1, 2), 100.0f);
    EXPECT_EQ(plane(0, 0), 25.0f);
    EXPECT_EQ(plane(2, 2), 25.0f);

    // The colour step sums the three planes' statuses.
    ui.calls.clear();
    VBArray<float> r = filled(3, 3, 100), g = r, b = r;
    CalibrateColorImage(r, g, b);
    // 21 = 7 + 7 + 7: each of the three planes meets the same zero in the flat.
    EXPECT_EQ(onlyMessage(), "|Error, Return Code = 21 KOR for Windows: FlattenImage");
    EXPECT_EQ(b(1, 2), 100.0f);
    EXPECT_EQ(b(1, 1), 25.0f);
}

// FlattenImage called alone also refuses a 3 x 4 flat for a 3 x 3 plane and leaves every pixel
// unchanged.
TEST_F(CalibrationSteps, FlatOfAnotherSize) {
    storeFlat(filled(3, 4, 2));
    VBArray<float> plane = filled(3, 3, 100);
    FlattenImage(plane);
    EXPECT_EQ(onlyMessage(), "KOR for Windows|Cannot divide Image by FlatFrame of a different size!");
    EXPECT_TRUE(allEqual(plane, 100));
}

// Runs through the installed document engine. A 3 x 3 document of 500 with only the bias constant
// of 30 enabled keeps 470 in its working plane.
TEST_F(CalibrationSteps, DocumentCalibratesItsWorkingPlane) {
    // The reset is also done at the end, so no document from here is left open in the shared
    // document list.
    DocManagement::ResetForStartup();
    DocManagement::CreateNewDocument(3, 3, 500, itImageFrame);
    mdiDoc& d = DocManagement::Docs(DocManagement::CurrentDoc);
    BiasEnabled = -1;
    BiasMode = bmConstant;
    BiasConstant = 30;
    d.AutoCalibrate();
    VBArray<float> plane;
    d.CopyFromFPDImage(plane);
    EXPECT_TRUE(allEqual(plane, 470));
    DocManagement::ResetForStartup();
}

}  // namespace
