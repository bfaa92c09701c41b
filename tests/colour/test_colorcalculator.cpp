// The colour calculator through its controls, with the scripted Ui: weights by
// filter set and altitude, the zero and division refusals, the stored weights
// and coefficients, the radius and altitude boxes, and the flux of a star of
// known total.
#include <cmath>

#include "colour/colorcalc.h"
#include "colour/mdicolorcalculator.h"
#include "colourfixture.h"
#include "document/panelwidgets.h"
#include "settings/settingsstore.h"
#include "settings/startup.h"
#include "shell/dispatch.h"
#include "base/numberformat.h"
#include "base/reporterror.h"

namespace {

class ColorCalculatorTest : public ColourToolTest {
protected:
    void SetUp() override {
        ColourToolTest::SetUp();
        KOR::ResetStartupSettings();
        for (const char* key : {"RedExtinct", "GreenExtinct", "BlueExtinct", "RedWeight", "CyanWeight"})
            Settings::DeleteSetting("UserInfo", key);
    }
    void TearDown() override {
        mdiColorCalculator::unload();
        KOR::ResetStartupSettings();
        ColourToolTest::TearDown();
    }
    static mdiColorCalculator& open() {
        Dispatch::RegisterBuiltCommands();
        EXPECT_TRUE(Dispatch::Run(QStringLiteral("mnuColorCalc")));
        return mdiColorCalculator::get();
    }
    static void fluxes(mdiColorCalculator& w, std::initializer_list<const char*> texts) {
        size_t i = 0;
        for (const char* t : texts) w.txtPV[i++]->setText(QString::fromLatin1(t));
    }
    static QStringList weights(mdiColorCalculator& w) {
        QStringList out;
        for (QLineEdit* box : w.txtWt) out << box->text();
        return out;
    }
    static std::array<float, 6> globals() {
        return {KOR::RedWeight,  KOR::GreenWeight,   KOR::BlueWeight,
                KOR::CyanWeight, KOR::MagentaWeight, KOR::YellowWeight};
    }
};

const QString kZero = QStringLiteral("Color Calculator|Cannot calculate color weights if one or more pixel values is zero.");

}  // namespace

TEST_F(ColorCalculatorTest, OpensWithItsStartingState) {
    mdiColorCalculator& w = open();
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttColorCalculator);
    EXPECT_TRUE(ToolManagement::ColorCalculatorLoaded);
    EXPECT_EQ(w.windowTitle(), "Color Calculator");
    EXPECT_EQ(w.cboFilter->currentText(), "RGB");
    EXPECT_EQ(w.txtAltitude->text(), "90");
    EXPECT_EQ(w.txtRad[0]->text(), "6");
    EXPECT_EQ(w.txtRad[1]->text(), "12");
    // The window's own blue default is 0.295, not the design text 0.294.
    EXPECT_EQ(w.txtExtinct[0]->text(), "0.128");
    EXPECT_EQ(w.txtExtinct[1]->text(), "0.202");
    EXPECT_EQ(w.txtExtinct[2]->text(), "0.295");
    EXPECT_FLOAT_EQ(KOR::BlueExtinct, 0.295f);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.txtPV[i]->isEnabled());
        EXPECT_FALSE(w.txtPV[i + 3]->isEnabled());
        EXPECT_FALSE(w.txtWt[i + 3]->isVisibleTo(&w));
        EXPECT_TRUE(w.cmdColor[i]->isVisibleTo(&w));
        EXPECT_FALSE(w.cmdColor[i + 3]->isVisibleTo(&w));
    }
    w.cboFilter->setCurrentIndex(1);  // "CMY"
    EXPECT_EQ(w.FilterSet, 1);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(w.txtPV[i + 3]->isEnabled());
        EXPECT_TRUE(w.txtWt[i + 3]->isVisibleTo(&w));
        EXPECT_FALSE(w.cmdColor[i]->isVisibleTo(&w));
        EXPECT_TRUE(w.cmdColor[i + 3]->isVisibleTo(&w));
    }
    // A set change empties every flux and weight box.
    w.txtPV[3]->setText("5");
    w.txtWt[0]->setText("1.000");
    w.cboFilter->setCurrentIndex(2);
    EXPECT_TRUE(w.txtPV[3]->text().isEmpty());
    EXPECT_TRUE(w.txtWt[0]->text().isEmpty());
}

TEST_F(ColorCalculatorTest, WeightsByFilterSetAndAltitude) {
    mdiColorCalculator& w = open();
    struct Case {
        int set;
        const char* altitude;
        std::initializer_list<const char*> flux;
        QStringList shown;
        std::array<float, 6> stored;
    };
    // Altitude 30 is airmass 2: factors 10^(-0.4 k) of 0.128, 0.202, 0.295.
    const float fr = std::pow(10.0f, -0.4f * 0.128f), fg = std::pow(10.0f, -0.4f * 0.202f),
                fb = std::pow(10.0f, -0.4f * 0.295f);
    const Case cases[] = {
        {0, "90", {"5000", "8000", "10000"}, {"0.500", "0.800", "1.000", "", "", ""}, {0.5f, 0.8f, 1, 0, 0, 0}},
        {0, "30", {"10000", "10000", "10000"}, {"0.857", "0.918", "1.000", "", "", ""}, {fb / fr, fb / fg, 1, 0, 0, 0}},
        // A negative flux is taken: its weight comes out negative.
        {0, "90", {"-200", "400", "800.00"}, {"-0.250", "0.500", "1.000", "", "", ""}, {-0.25f, 0.5f, 1, 0, 0, 0}},
        // Equal complements give R = G = B; cyan, magenta and yellow weigh 1.
        {1, "90", {"", "", "", "700", "700", "700"}, {"1.000", "1.000", "1.000", "1.000", "1.000", "1.000"},
         {1, 1, 1, 1, 1, 1}},
        // R = Mg + Ye - Cy = 300, G = Cy + Ye - Mg = 500, B = Cy + Mg - Ye = 700.
        {1, "90", {"", "", "", "600", "500", "400"}, {"0.429", "0.714", "1.000", "1.000", "1.000", "1.000"},
         {3 / 7.0f, 5 / 7.0f, 1, 1, 1, 1}},
        // Complementary weights from the raw pairs: 900 / (400 + 800), 1000 / (800 + 200), 300 / (400 + 200).
        {2, "90", {"200", "400", "800", "900", "1000", "300"}, {"0.250", "0.500", "1.000", "0.750", "1.000", "0.500"},
         {0.25f, 0.5f, 1, 0.75f, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        w.cboFilter->setCurrentIndex(c.set);
        w.txtAltitude->setText(c.altitude);
        fluxes(w, c.flux);
        w.cmdCalc->click();
        EXPECT_EQ(weights(w), c.shown) << c.set << " " << c.altitude;
        const auto g = globals();
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(g[i], c.stored[i], 2e-6f) << c.set << " weight " << i;
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_F(ColorCalculatorTest, RgbWeightsZeroTheComplementsAndSaveAsTyped) {
    mdiColorCalculator& w = open();
    fluxes(w, {"5000", "8000", "10000"});
    w.cmdCalc->click();
    w.cmdSave->click();
    const std::pair<const char*, const char*> stored[] = {{"RedWeight", "0.5"},     {"GreenWeight", "0.8"},
                                                          {"BlueWeight", "1.0"},    {"CyanWeight", "0.0"},
                                                          {"MagentaWeight", "0.0"}, {"YellowWeight", "0.0"}};
    for (const auto& [key, text] : stored) EXPECT_EQ(Settings::GetSetting("UserInfo", key, "none"), text) << key;
    // A stored 0.0 is below the reader's range and reads back as 1.
    KOR::ReadColorWeights();
    EXPECT_EQ(KOR::CyanWeight, 1.0f);
    EXPECT_EQ(KOR::RedWeight, 0.5f);
}

TEST_F(ColorCalculatorTest, AZeroFluxTheSetNeedsIsRefused) {
    mdiColorCalculator& w = open();
    KOR::RedWeight = 0.25f;
    struct Case {
        int set;
        std::initializer_list<const char*> flux;
        bool refused;
    };
    const Case cases[] = {
        {0, {"100", "", "100"}, true},
        {0, {"100", "100", "0.00"}, true},
        {0, {"100", "100", "100", "", "", ""}, false},       // the complements may stay empty
        {1, {"", "", "", "100", "0.00", "100"}, true},
        {1, {"", "", "", "100", "100", "100"}, false},       // and so may red, green and blue
        {2, {"100", "100", "100", "100", "100", ""}, true},
    };
    for (const Case& c : cases) {
        w.cboFilter->setCurrentIndex(c.set);
        w.txtAltitude->setText("90");
        fluxes(w, c.flux);
        ui.calls.clear();
        KOR::RedWeight = 0.25f;
        w.cmdCalc->click();
        if (c.refused) {
            EXPECT_EQ(boxes(), std::vector<QString>{kZero}) << c.set;
            EXPECT_EQ(KOR::RedWeight, 0.25f);
            EXPECT_TRUE(w.txtWt[0]->text().isEmpty());
        } else {
            EXPECT_TRUE(boxes().empty()) << c.set;
            EXPECT_EQ(w.txtWt[0]->text(), "1.000");
        }
    }
}

TEST_F(ColorCalculatorTest, ADivisionByZeroIsReportedAsError11) {
    mdiColorCalculator& w = open();
    struct Case {
        int set;
        std::initializer_list<const char*> flux;
    };
    const Case cases[] = {
        {0, {"-100", "-5", "-30"}},                         // no positive corrected flux
        {2, {"10", "5", "-5", "100", "100", "100"}},        // G + B = 0
    };
    for (const Case& c : cases) {
        w.cboFilter->setCurrentIndex(c.set);
        fluxes(w, c.flux);
        ui.calls.clear();
        KOR::RedWeight = 0.25f;
        w.cmdCalc->click();
        EXPECT_EQ(boxes(), std::vector<QString>{QStringLiteral("KOR for Windows Error|") +
                                                KOR::ErrorReportText(11, 11010)});
        EXPECT_TRUE(boxes().front().endsWith("In module # 11010"));
        EXPECT_EQ(KOR::RedWeight, 0.25f);
        EXPECT_TRUE(w.txtWt[0]->text().isEmpty());
    }
}

TEST_F(ColorCalculatorTest, CoefficientsSetSavedAndDefaulted) {
    Settings::SaveSetting("UserInfo", "GreenExtinct", "0.9");  // out of range: the default
    Settings::SaveSetting("UserInfo", "RedExtinct", "0.2");
    mdiColorCalculator& w = open();
    EXPECT_EQ(w.txtExtinct[0]->text(), "0.2");
    EXPECT_EQ(w.txtExtinct[1]->text(), "0.202");

    // Coefficients of 0 cancel the extinction at any altitude.
    for (QLineEdit* box : w.txtExtinct) box->setText("0");
    w.cmdSetCoeff->click();
    EXPECT_EQ(KOR::RedExtinct, 0.0f);
    // Load Defaults changes only the boxes: the next calculation keeps the old values.
    w.cmdDefault->click();
    EXPECT_EQ(w.txtExtinct[2]->text(), "0.295");
    w.txtAltitude->setText("30");
    fluxes(w, {"10000", "10000", "10000"});
    w.cmdCalc->click();
    EXPECT_EQ(weights(w).mid(0, 3), (QStringList{"1.000", "1.000", "1.000"}));

    w.txtExtinct[0]->setText("0.15x");
    w.cmdSaveCoeff->click();
    EXPECT_FLOAT_EQ(KOR::RedExtinct, 0.15f);
    EXPECT_EQ(Settings::GetSetting("UserInfo", "RedExtinct", ""), "0.15x");  // as typed
    EXPECT_EQ(Settings::GetSetting("UserInfo", "BlueExtinct", ""), "0.295");
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|Extinction coefficients updated in Registry"});
}

TEST_F(ColorCalculatorTest, AltitudeBoxIsHeldTo1To90) {
    mdiColorCalculator& w = open();
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"95", "90"}, Case{"0.5", "1"}, Case{"45.5", "45.5"}, Case{"-3", "1"}}) {
        w.txtAltitude->setText(c.typed);
        w.txtAltitude_Validate();
        EXPECT_EQ(w.txtAltitude->text(), c.shown) << c.typed;
    }
    // The arrows step whole degrees within the same range.
    w.txtAltitude->setText("90");
    w.updAltitude->UpClick();
    EXPECT_EQ(w.txtAltitude->text(), "90");
    w.updAltitude->DownClick();
    EXPECT_EQ(w.txtAltitude->text(), "89");
    w.txtAltitude->setText("1");
    w.updAltitude->DownClick();
    EXPECT_EQ(w.txtAltitude->text(), "1");
}

TEST_F(ColorCalculatorTest, RadiusBoxesLimitEachOther) {
    mdiColorCalculator& w = open();
    struct Case {
        int index;
        const char* inside;
        const char* outside;
        const char* insideAfter;
        const char* outsideAfter;
        int16_t radius;
    };
    // Without an image the outer radius is limited to 12.
    const Case cases[] = {
        {1, "6", "30", "6", "12", 12},
        {0, "20", "12", "12", "12", 12},   // inside pulled down to outside
        {1, "6", "4", "6", "6", 6},        // outside pushed up to inside
        {0, "0.4", "12", "1", "12", 1},
        {0, "150", "200", "100", "200", 100},
        {0, "2.5", "12", "2.5", "12", 2},  // halves to even
    };
    for (const Case& c : cases) {
        w.txtRad[0]->setText(c.inside);
        w.txtRad[1]->setText(c.outside);
        w.txtRad_Validate(c.index);
        EXPECT_EQ(w.txtRad[0]->text(), c.insideAfter) << c.inside << " " << c.outside;
        EXPECT_EQ(w.txtRad[1]->text(), c.outsideAfter) << c.inside << " " << c.outside;
        EXPECT_EQ(c.index ? w.OutsideRadius : w.InsideRadius, c.radius);
    }
    // An arrow steps by one, then validates.
    w.txtRad[0]->setText("6");
    w.txtRad[1]->setText("12");
    w.updRad[1]->UpClick();
    EXPECT_EQ(w.txtRad[1]->text(), "12");
    w.updRad[0]->UpClick();
    EXPECT_EQ(w.txtRad[0]->text(), "7");
    EXPECT_EQ(w.InsideRadius, 7);
}

TEST_F(ColorCalculatorTest, OuterRadiusIsHalfTheSmallerSideOfTheImage) {
    const int16_t s = make(1, 100, 75, [](int, int) { return 100.0f; });
    mdiColorCalculator& w = open();
    doc(s).Form_Activate();  // the image activated while the calculator is the active tool
    w.txtRad[1]->setText("60");
    w.txtRad_Validate(1);
    EXPECT_EQ(w.txtRad[1]->text(), "37");
    EXPECT_EQ(w.OutsideRadius, 37);
    // In cross-pointer mode a change redraws the circles, around (0, 0) before any measurement.
    EXPECT_EQ(doc(s).CurrentGlyph, cgCrossPointer);
    const auto marks = marksOf(s, ToolManagement::ttColorCalculator);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].Radius, 6.0f);
    EXPECT_EQ(marks[1].Radius, 37.0f);
    EXPECT_EQ(marks[0].X1, 0.0f);
    // The image closed, the limit is that of no image and nothing is drawn.
    DocManagement::CloseDoc(s);
    make(2, 300, 300, [](int, int) { return 100.0f; });
    w.txtRad[1]->setText("60");
    w.txtRad_Validate(1);
    EXPECT_EQ(w.txtRad[1]->text(), "12");
}

TEST_F(ColorCalculatorTest, MeasuresTheFluxOfAStarOfKnownTotal) {
    // A Gaussian star of total 50000 and sigma 1.5 on a flat sky of 100.
    const double total = 50000, sigma = 1.5, xc = 40.3, yc = 30.6;
    const int16_t s = make(1, 80, 60, [=](int x, int y) {
        const double d2 = (x - xc) * (x - xc) + (y - yc) * (y - yc);
        return float(100 + total / (2 * M_PI * sigma * sigma) * std::exp(-d2 / (2 * sigma * sigma)));
    });
    mdiColorCalculator& w = open();
    release(41, 30);  // the click of the user on the star, in cross-pointer mode
    w.cmdColor[1]->click();
    EXPECT_TRUE(boxes().empty());
    const QString text = w.txtPV[1]->text();
    EXPECT_NEAR(text.toDouble(), total, 0.01 * total) << text.toStdString();
    EXPECT_NEAR(w.StarX, xc, 0.05);
    EXPECT_NEAR(w.StarY, yc, 0.05);
    float flux = 0;
    ASSERT_TRUE(ColorCalc::MeasureFlux(doc(s), w.StarX, w.StarY, 6, 12, flux));
    EXPECT_EQ(text, NumberFormat::Format(flux, QStringLiteral("###0.00")));
    EXPECT_TRUE(w.txtPV[0]->text().isEmpty());  // only the button's own box
    const auto marks = marksOf(s, ToolManagement::ttColorCalculator);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].Color, 65535);
    EXPECT_EQ(marks[1].Radius, 12.0f);

    // Close removes the window's marks from every image.
    w.cmdClose->click();
    EXPECT_TRUE(marksOf(s, ToolManagement::ttColorCalculator).empty());
    EXPECT_FALSE(ToolManagement::ColorCalculatorLoaded);
    EXPECT_EQ(ToolManagement::ActiveTool, ToolManagement::ttNone);
}

TEST_F(ColorCalculatorTest, MeasurementRefusals) {
    mdiColorCalculator& w = open();
    w.cmdColor[0]->click();
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|You must have an image open and have selected a star."});

    const int16_t s = make(1, 40, 30, [](int, int) { return 100.0f; });
    ui.calls.clear();
    doc(s).XPixelUp = 20;
    doc(s).YPixelUp = 15;
    w.cmdColor[0]->click();  // a flat image has no star
    EXPECT_EQ(boxes(), std::vector<QString>{"KOR for Windows|No star found!, Try again"});

    // An outer radius above 50 asks first; Cancel stops.
    ui.calls.clear();
    w.txtRad[1]->setText("60");
    ui.answers.push_back(Ui::Cancel);
    w.cmdColor[0]->click();
    EXPECT_EQ(boxes(), std::vector<QString>{
                           "KOR for Windows: Photometry Tool|Outside Radius is > 50 Pixels, This could take a while"});
    EXPECT_TRUE(w.txtPV[0]->text().isEmpty());
}
