/*
 * Tests SaveSettingToolParameters and GetSettingToolParameters, which copy one tool's settings
 * between the store and memory, chosen by the ToolType the caller passes. Most tools' settings
 * live in the global Parameters, while the Bayer and main-window cases use KOR and DocManagement
 * globals. The ToolParametersTest fixture builds on StoreTest's file and resets all those globals
 * around each test. It counts RecentFilesChanged callbacks and records dialogs through ScriptedUi,
 * so each test can check the records, the stored texts and whether any box appeared. The cases
 * cover defaults on an empty store, range repairs, locale-independent number texts and tool ids
 * that have no case.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include "settings/doclinks.h"
#include "settings/startup.h"
#include "settings/toolparameters.h"
#include "storefixture.h"
#include "ui/scriptedui.h"

using namespace ToolManagement;

namespace {

// These exact texts are what the debug box shows for a tool id with no case; tests compare them
// with ScriptedUi's recorded messages.
const char* const kSaveDebug = "Called SaveSettingToolParameters for undocumented tooltype.";
const char* const kGetDebug = "Called GetSettingToolParameters for undocumented tooltype.";

// A comma locale for the test's span, so that any text written with the
// user's separator would show.
class CommaLocale {
public:
    // Keeps the current default locale and switches to German, whose decimal comma would show up
    // in any number written through the default locale. The destructor puts the kept locale back.
    CommaLocale() : previous_(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~CommaLocale() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

class ToolParametersTest : public StoreTest {
protected:
    // Resets every global the tested functions touch, so results do not depend on test order.
    // RecentFilesChanged is pointed at a counter so tests can see whether a restore announced new
    // recent files.
    void SetUp() override {
        StoreTest::SetUp();
        Parameters = {};
        KOR::ResetStartupSettings();
        KOR::AssumeCamera = false;
        DocManagement::RecentFiles.clear();
        DocManagement::links().RecentFilesChanged = [this] { ++recentChanged; };
    }
    // The hook is cleared first, because its lambda captures this and must not outlive the
    // fixture. The same globals as in SetUp are then reset.
    void TearDown() override {
        DocManagement::links().RecentFilesChanged = nullptr;
        DocManagement::RecentFiles.clear();
        Parameters = {};
        KOR::ResetStartupSettings();
        KOR::AssumeCamera = false;
        StoreTest::TearDown();
    }
    // Writes straight to the store, bypassing the tool functions, to seed what a reader will find.
    void save(const QString& section, const QString& key, const QString& text) {
        Settings::SaveSetting(section, key, text);
    }

    // Saves `values` from the tool's record, clears the record and restores it.
    template <typename R>
    void roundTrip(ToolType tool, R& record, const R& values) {
        record = values;
        SaveSettingToolParameters(tool);
        // Clearing to a default-constructed record ensures a passing check comes from the restore,
        // not from values left in place.
        record = R{};
        GetSettingToolParameters(tool);
        // R must provide operator==; the tool id is streamed only to label a failure.
        EXPECT_TRUE(record == values) << "tool " << tool;
    }

    // Records every UI call made during a test; an empty calls list proves no dialog appeared.
    ScriptedUi ui;
    // Incremented by the RecentFilesChanged hook set in SetUp.
    int recentChanged = 0;
};

// Maps each aperture tool to its record in Parameters. Any other id falls to
// MagnitudeExtractionTool, which is also ttMagnitudeExtractionTool's own record.
ApertureParameters& aperture(ToolType tool) {
    switch (tool) {
        case ttSingleStarPhotometry: return Parameters.SingleStarPhotometry;
        case ttSingleImagePhotometry: return Parameters.SingleImagePhotometry;
        case ttMultipleImagePhotometry: return Parameters.MultipleImagePhotometry;
        case ttExtractivePhotometry: return Parameters.ExtractivePhotometry;
        case ttAstroTool: return Parameters.AstroTool;
        case ttStarImageTool: return Parameters.StarImageTool;
        default: return Parameters.MagnitudeExtractionTool;
    }
}

}  // namespace

TEST_F(ToolParametersTest, EmptyStoreGivesEveryDefaultAndWritesNothing) {
    const struct {
        ToolType tool;
        float outer;
    } apertures[] = {{ttSingleStarPhotometry, 15},  {ttStarImageTool, 15}, {ttSingleImagePhotometry, 18},
                     {ttMultipleImagePhotometry, 18}, {ttExtractivePhotometry, 18}, {ttAstroTool, 18},
                     {ttMagnitudeExtractionTool, 18}};
    // On an empty store every aperture tool gets StarD 6 and inner 9. outer is 15 for the
    // single-star and star-image tools and 18 for the others.
    for (const auto& c : apertures) {
        GetSettingToolParameters(c.tool);
        const ApertureParameters& a = aperture(c.tool);
        EXPECT_EQ(a.StarD, 6) << c.tool;
        EXPECT_EQ(a.inner, 9) << c.tool;
        EXPECT_EQ(a.outer, c.outer) << c.tool;
    }
    // The CCD defaults are checked on one record only, through its CCDConstants base.
    const CCDConstants& ccd = Parameters.SingleStarPhotometry;
    EXPECT_EQ(ccd.Zconstant, 25);
    EXPECT_EQ(ccd.Gain, 1);
    EXPECT_EQ(ccd.DarkCurrent, 1);
    EXPECT_EQ(ccd.IntegrationTime, 60);
    EXPECT_EQ(ccd.ReadoutNoise, 10);
    EXPECT_EQ(Parameters.MultipleImagePhotometry.Track, 20);
    EXPECT_EQ(Parameters.AstroTool.TargRadius, 6);

    // The record starts filled so the restore's effect shows: with nothing stored, it must match a
    // default-constructed record rather than keep these names.
    Parameters.MagnitudeEstimationTool = {"obs.txt", "inst.txt", "ap.txt", "stars.txt"};
    GetSettingToolParameters(ttMagnitudeEstimationTool);
    EXPECT_TRUE(Parameters.MagnitudeEstimationTool == MagnitudeEstimationToolParameters{});

    // The rest of the cases, each with one default of its own.
    for (ToolType t : {ttPixelTool, ttHistogramShaping, ttBrightnessScaling, ttConstantSigmaScaling,
                       ttSyntheticCCDImage, ttJoinColorsTool, ttBayerSettings, ttMainWindow})
        GetSettingToolParameters(t);
    EXPECT_EQ(Parameters.PixelTool.OutsideRadius, 15);
    EXPECT_EQ(Parameters.HistogramShaping.PreviewMode, 2);
    EXPECT_EQ(Parameters.BrightnessScaling.PreviewMode, 1);
    EXPECT_EQ(Parameters.ConstantSigmaScaling.CCDNoise, 10);
    EXPECT_EQ(Parameters.SyntheticCCDImage.ReadNoise, 5);
    EXPECT_EQ(Parameters.JoinColorsTool.Merge, 0.4f);
    EXPECT_EQ(Parameters.JoinColorsTool.sldShadowSaturation, 50);
    EXPECT_EQ(Parameters.JoinColorsTool.OutputMax, 255);
    // After these restores on an empty store, HiPoint must read 0.995.
    EXPECT_EQ(KOR::HiPoint, 0.995f);
    // A main-window restore with no stored images leaves RecentFiles empty and sends no change
    // notice.
    EXPECT_TRUE(DocManagement::RecentFiles.isEmpty());
    EXPECT_EQ(recentChanged, 0);

    // No restore wrote anything back to the store, and no dialog appeared.
    EXPECT_FALSE(fileExists());
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ToolParametersTest, ApertureLimitsFollowTheRadiiRestoredBeforeThem) {
    save("PhotometryConstants", "PhotomDiaphragm", "8");
    save("PhotometryConstants", "PhotomInnerAnnulus", "7");
    // StarD 8 is restored first, and the stored inner radius of 7 is then raised to 11, three
    // beyond it. The outer radius becomes 20, nine beyond the repaired inner one, instead of the
    // default 18.
    GetSettingToolParameters(ttSingleImagePhotometry);
    EXPECT_EQ(Parameters.SingleImagePhotometry.StarD, 8);
    EXPECT_EQ(Parameters.SingleImagePhotometry.inner, 11);
    EXPECT_EQ(Parameters.SingleImagePhotometry.outer, 20);  // 11 + 9
    // The repair happens in memory only; the store still holds 7.
    EXPECT_EQ(stored("PhotometryConstants", "PhotomInnerAnnulus"), "7");

    // The save writes the radii as they are; the next restore mends them.
    Parameters.SingleStarPhotometry.StarD = 10;
    Parameters.SingleStarPhotometry.inner = 4;
    Parameters.SingleStarPhotometry.outer = 30;
    SaveSettingToolParameters(ttSingleStarPhotometry);
    EXPECT_EQ(stored("PhotometryConstants", "PhotomInnerAnnulus"), "4");
    // The save wrote inner 4 as it was. On restore it rises to 13, three beyond StarD 10, while
    // outer 30 is far enough out to stay.
    GetSettingToolParameters(ttSingleStarPhotometry);
    EXPECT_EQ(Parameters.SingleStarPhotometry.inner, 13);
    EXPECT_EQ(Parameters.SingleStarPhotometry.outer, 30);
}

TEST_F(ToolParametersTest, StarExtractionLimitsAndPictures) {
    save("ExtractivePhotometry", "MaximumStarMag", "31");
    save("ExtractivePhotometry", "MaximumSigmaMag", "0.05");
    // A stored MaximumStarMag of 31 restores as 25 and a MaximumSigmaMag of 0.05 as 1; neither
    // replacement is written back.
    GetSettingToolParameters(ttExtractivePhotometry);
    EXPECT_EQ(Parameters.ExtractivePhotometry.MaximumStarMag, 25);
    EXPECT_EQ(Parameters.ExtractivePhotometry.MaximumSigmaMag, 1);
    EXPECT_EQ(stored("ExtractivePhotometry", "MaximumStarMag"), "31");

    // Written by the magnitude extraction tool in a comma locale, read by the
    // extractive photometry tool.
    CommaLocale comma;
    // The magnitude extraction tool saves into the ExtractivePhotometry and PhotometryConstants
    // keys, so the extractive photometry tool later reads what it wrote.
    auto& x = Parameters.MagnitudeExtractionTool;
    x.MaximumStarMag = 18.5f;
    x.MaximumSigmaMag = 0.3f;
    x.StarSigma = 2;
    x.MinimumStarADUs = 1;
    x.MinimumStarDistance = 6;
    x.Zconstant = 21.75f;
    x.IntegrationTime = 120;
    SaveSettingToolParameters(ttMagnitudeExtractionTool);
    // These keys are written with fixed decimals, two places or one depending on the key, and with
    // a dot despite the comma locale.
    EXPECT_EQ(stored("ExtractivePhotometry", "MaximumStarMag"), "18.50");
    EXPECT_EQ(stored("ExtractivePhotometry", "MaximumSigmaMag"), "0.30");
    EXPECT_EQ(stored("ExtractivePhotometry", "StarSigma"), "2.00");
    EXPECT_EQ(stored("ExtractivePhotometry", "MinimumStarDistance"), "6.0");
    EXPECT_EQ(stored("PhotometryConstants", "ZeroPoint"), "21.75");
    // IntegrationTime is set on the record, but this tool's save does not write it.
    EXPECT_EQ(stored("PhotometryConstants", "IntegrationTime"), "<missing>");

    GetSettingToolParameters(ttExtractivePhotometry);
    EXPECT_EQ(Parameters.ExtractivePhotometry.MaximumStarMag, 18.5f);
    EXPECT_EQ(Parameters.ExtractivePhotometry.MaximumSigmaMag, 0.3f);
    EXPECT_EQ(Parameters.ExtractivePhotometry.Zconstant, 21.75f);
}

TEST_F(ToolParametersTest, MultipleImagePhotometryWritesTheRunValuesButNeverReadsThem) {
    auto& m = Parameters.MultipleImagePhotometry;
    m.TimeZone = -5;
    m.ClockError = 1.5f;
    m.HelioCorr = 0.25f;
    m.Track = 12;
    // The save writes TimeZone, ClockError and HelioCorr, and writes Track under the key
    // PhotomSearchRadius.
    SaveSettingToolParameters(ttMultipleImagePhotometry);
    EXPECT_EQ(stored("PhotometryConstants", "TimeZone"), "-5");
    EXPECT_EQ(stored("PhotometryConstants", "ClockError"), "1.5");
    EXPECT_EQ(stored("PhotometryConstants", "HelioCorr"), "0.25");
    EXPECT_EQ(stored("PhotometryConstants", "PhotomSearchRadius"), "12");

    m.TimeZone = 3;
    m.ClockError = 9;
    m.HelioCorr = 7;
    m.Track = 0;
    // The restore reads Track back but leaves TimeZone, ClockError and HelioCorr as they were in
    // memory.
    GetSettingToolParameters(ttMultipleImagePhotometry);
    EXPECT_EQ(m.Track, 12);
    EXPECT_EQ(m.TimeZone, 3);
    EXPECT_EQ(m.ClockError, 9);
    EXPECT_EQ(m.HelioCorr, 7);
}

TEST_F(ToolParametersTest, ImageToolReadersApplyRangesDefaultsAndRounding) {
    const struct {
        const char* section;
        const char* key;
        const char* text;
        ToolType tool;
        // Returns the restored field as a double so one table can hold both int and float fields.
        std::function<double()> restored;
        double expected;
    } cases[] = {
        {"SyntheticCCDImage", "DarkSeed", "40000", ttSyntheticCCDImage,
         [] { return Parameters.SyntheticCCDImage.DarkSeed; }, 12345},
        {"SyntheticCCDImage", "Temperature", "-70", ttSyntheticCCDImage,
         [] { return Parameters.SyntheticCCDImage.Temperature; }, -10},
        {"HistogramShapingTool", "HistogramShapingMode", "14", ttHistogramShaping,
         [] { return Parameters.HistogramShaping.HistogramShapingMode; }, 4},
        {"BrightnessScalingTool", "BrightnessScalingMode", "14", ttBrightnessScaling,
         [] { return Parameters.BrightnessScaling.BrightnessScalingMode; }, 1},
        {"JoinColorsTool", "OutputMin", "2", ttJoinColorsTool, [] { return Parameters.JoinColorsTool.OutputMin; },
         0},
        {"JoinColorsTool", "AutoLumSky", "51", ttJoinColorsTool,
         [] { return Parameters.JoinColorsTool.slrAutoLumSkyLevel; }, 25},
        {"PixelTool", "InsideRadius", "12.5", ttPixelTool, [] { return Parameters.PixelTool.InsideRadius; }, 12},
        {"ConstantSigmaScaling", "NumberStacked", "0", ttConstantSigmaScaling,
         [] { return Parameters.ConstantSigmaScaling.NumberStacked; }, 1},
    };
    for (const auto& c : cases) {
        save(c.section, c.key, c.text);
        GetSettingToolParameters(c.tool);
        EXPECT_EQ(c.restored(), c.expected) << c.key;
        // Each stored text is replaced by a default or rounded only in memory: 40000 becomes
        // 12345, -70 becomes -10, mode 14 becomes 4 for one tool and 1 for the other, 12.5 becomes
        // 12 and 0 becomes 1. The store keeps the original text.
        EXPECT_EQ(stored(c.section, c.key), c.text) << c.key;
    }
}

TEST_F(ToolParametersTest, RollCheckedReadsTruthTextAndRepairsOtherText) {
    save("JoinColorsTool", "RollChecked", "True");
    GetSettingToolParameters(ttJoinColorsTool);
    EXPECT_TRUE(Parameters.JoinColorsTool.RollChecked);
    // Unreadable text restores as false and, unlike the numeric repairs, the reader writes False
    // back to the store.
    save("JoinColorsTool", "RollChecked", "abc");
    GetSettingToolParameters(ttJoinColorsTool);
    EXPECT_FALSE(Parameters.JoinColorsTool.RollChecked);
    EXPECT_EQ(stored("JoinColorsTool", "RollChecked"), "False");
}

TEST_F(ToolParametersTest, PixelToolSavesTheWholeImageShapeButRestoresTheCircle) {
    // The aggregate order puts ShapeChoice first, as the stored 5 shows.
    Parameters.PixelTool = {5, 9, 15};
    SaveSettingToolParameters(ttPixelTool);
    EXPECT_EQ(stored("PixelTool", "ShapeChoice"), "5");
    Parameters.PixelTool.ShapeChoice = 3;
    // Whatever shape was saved or held in memory, the restore sets ShapeChoice to 0.
    GetSettingToolParameters(ttPixelTool);
    EXPECT_EQ(Parameters.PixelTool.ShapeChoice, 0);
}

TEST_F(ToolParametersTest, JoinColorsRollOffAndCutOffAreSavedAndRestoredWithinTheirLimits) {
    auto& j = Parameters.JoinColorsTool;
    j.LoRollOff = 0.2f;
    j.HiRollOff = 0.8f;
    j.LoCutOff = -0.25f;
    j.HiCutOff = 1.4f;
    SaveSettingToolParameters(ttJoinColorsTool);
    // HiCutOff is written as 1.4, with no fixed decimals.
    EXPECT_EQ(stored("JoinColorsTool", "HiCutOff"), "1.4");
    j = {};
    GetSettingToolParameters(ttJoinColorsTool);
    EXPECT_EQ(j.LoRollOff, 0.2f);
    EXPECT_EQ(j.HiRollOff, 0.8f);
    EXPECT_EQ(j.LoCutOff, -0.25f);
    EXPECT_EQ(j.HiCutOff, 1.4f);
    // Values beyond the boxes' limits read as the boxes' defaults.
    j.LoRollOff = 2;
    j.HiRollOff = -1;
    j.LoCutOff = -0.6f;
    j.HiCutOff = 60000;
    // The save writes the out-of-range values as they are. Only the restore swaps them for 0.1,
    // 0.9, 0.06 and 1.1.
    SaveSettingToolParameters(ttJoinColorsTool);
    GetSettingToolParameters(ttJoinColorsTool);
    EXPECT_EQ(j.LoRollOff, 0.1f);
    EXPECT_EQ(j.HiRollOff, 0.9f);
    EXPECT_EQ(j.LoCutOff, 0.06f);
    EXPECT_EQ(j.HiCutOff, 1.1f);
}

TEST_F(ToolParametersTest, EveryOtherCaseRoundTripsItsRecord) {
    CommaLocale comma;  // the store's texts do not depend on the locale

    PixelToolParameters pixel;
    pixel.ShapeChoice = 4;
    pixel.InsideRadius = 20;
    pixel.OutsideRadius = 40;
    roundTrip(ttPixelTool, Parameters.PixelTool, pixel);

    SingleStarPhotometryParameters photometry;
    photometry.StarD = 4.5f;
    photometry.inner = 7.25f;
    photometry.outer = 14;
    photometry.Zconstant = 22.3f;
    photometry.Gain = 2.35f;
    photometry.DarkCurrent = 0.02f;
    photometry.IntegrationTime = 300;
    photometry.ReadoutNoise = 12.5f;
    roundTrip(ttSingleStarPhotometry, Parameters.SingleStarPhotometry, photometry);
    // Gain is stored as 2.35 with a dot, even under the comma locale.
    EXPECT_EQ(stored("PhotometryConstants", "Gain"), "2.35");
    SingleImagePhotometryParameters image;
    // Copying the aperture and CCD bases from photometry lets every aperture-based record be
    // checked with the same values.
    static_cast<ApertureParameters&>(image) = photometry;
    static_cast<CCDConstants&>(image) = photometry;
    roundTrip(ttSingleImagePhotometry, Parameters.SingleImagePhotometry, image);

    MultipleImagePhotometryParameters multiple;
    static_cast<ApertureParameters&>(multiple) = photometry;
    static_cast<CCDConstants&>(multiple) = photometry;
    multiple.Track = 33;
    roundTrip(ttMultipleImagePhotometry, Parameters.MultipleImagePhotometry, multiple);

    ExtractivePhotometryParameters extractive;
    static_cast<ApertureParameters&>(extractive) = photometry;
    static_cast<CCDConstants&>(extractive) = photometry;
    extractive.StarSigma = 3.25f;
    extractive.MinimumStarADUs = 0.5f;
    extractive.MaximumStarMag = 19.75f;
    extractive.MaximumSigmaMag = 0.25f;
    extractive.MinimumStarDistance = 4.5f;
    roundTrip(ttExtractivePhotometry, Parameters.ExtractivePhotometry, extractive);
    MagnitudeExtractionToolParameters extraction;
    static_cast<ApertureParameters&>(extraction) = photometry;
    static_cast<CCDConstants&>(extraction) = photometry;
    static_cast<StarExtractionParameters&>(extraction) = extractive;
    extraction.IntegrationTime = 0;  // not in its case
    roundTrip(ttMagnitudeExtractionTool, Parameters.MagnitudeExtractionTool, extraction);

    AstroToolParameters astro;
    static_cast<ApertureParameters&>(astro) = photometry;
    astro.TargRadius = 3.5f;
    astro.Zconstant = 20;
    astro.IntegrationTime = 45;
    roundTrip(ttAstroTool, Parameters.AstroTool, astro);
    EXPECT_EQ(stored("AstrometryTool", "SearchAnnulus"), "3.5");

    StarImageToolParameters starImage;
    static_cast<ApertureParameters&>(starImage) = {3, 5, 11};
    roundTrip(ttStarImageTool, Parameters.StarImageTool, starImage);
    EXPECT_EQ(stored("StarImageTool", "PhotomOuterAnnulus"), "11");

    // An empty name and a name with a blank both round-trip. The empty one is stored as empty
    // text, not left out.
    roundTrip(ttMagnitudeEstimationTool, Parameters.MagnitudeEstimationTool,
              {"observer.kwd", "", "aperture 2.kwd", "stars.kwd"});
    EXPECT_EQ(stored("MMTConstants", "INSTRUMENT filename"), "");

    HistogramShapingParameters shaping;
    shaping.HistogramShapingMode = 13;
    shaping.LoOutputPV = 100.5f;
    shaping.HiOutputPV = 4095;
    shaping.CurveVisible = 0;
    shaping.PreviewVisible = 1;
    shaping.PreviewMode = 0;
    roundTrip(ttHistogramShaping, Parameters.HistogramShaping, shaping);
    BrightnessScalingParameters scaling;
    scaling.BrightnessScalingMode = 7;
    scaling.LoOutputPV = 10;
    scaling.HiOutputPV = 255;
    scaling.CurveVisible = 1;
    scaling.PreviewVisible = 0;
    scaling.PreviewMode = 2;
    roundTrip(ttBrightnessScaling, Parameters.BrightnessScaling, scaling);

    roundTrip(ttConstantSigmaScaling, Parameters.ConstantSigmaScaling, {100, 2.5f, 8.5f, 50, 0.75f, 16});

    SyntheticCCDImageParameters synthetic;
    synthetic = {12, 1.8f, 7.5f, 0, 2.5f, 900, 0.5f, -25.5f, 777, 0.85f, 3, 45.5f, 32767};
    roundTrip(ttSyntheticCCDImage, Parameters.SyntheticCCDImage, synthetic);
    // -25.5 lies within Temperature's accepted range, unlike the -70 replaced in the earlier test.
    EXPECT_EQ(stored("SyntheticCCDImage", "Temperature"), "-25.5");

    JoinColorsToolParameters join;
    join.Method = 2;
    join.Gam = 1.8f;
    join.Sat = 1.25f;
    join.Merge = 0.6f;
    join.Smoo = 2.5f;
    join.slrAutoLumSkyLevel = 10;
    join.slrAutoLumImageLevel = 20;
    join.slrAutoColorSkyLevel = 30;
    join.slrAutoColorImageLevel = 40;
    join.sldHighlightSaturation = 70;
    join.sldShadowSaturation = 90;
    join.RollChecked = true;
    join.OutputMin = 0.05f;
    join.OutputMax = 65535;
    roundTrip(ttJoinColorsTool, Parameters.JoinColorsTool, join);
    // The flag is stored as the text True, and sldShadowSaturation is stored under the key
    // ShadowSaturation.
    EXPECT_EQ(stored("JoinColorsTool", "RollChecked"), "True");
    EXPECT_EQ(stored("JoinColorsTool", "ShadowSaturation"), "90");
}

TEST_F(ToolParametersTest, BayerConversionSettings) {
    save("BayerSettings", "HiPoint", "0.5");
    save("BayerSettings", "ColorSmooth", "0.5");
    KOR::HiPoint = 0.95f;
    KOR::ColorSmooth = 1;
    // Both in-memory values are overwritten: the stored HiPoint 0.5 restores as 0.995 and
    // ColorSmooth 0.5 as 0, while the store keeps 0.5.
    GetSettingToolParameters(ttBayerSettings);
    EXPECT_EQ(KOR::HiPoint, 0.995f);
    EXPECT_EQ(KOR::ColorSmooth, 0);
    EXPECT_EQ(stored("BayerSettings", "HiPoint"), "0.5");

    // Saved and read back through the start-up reader of the same keys.
    CommaLocale comma;
    KOR::BayerConversion = 2;
    KOR::WhiteBalance = 4;
    KOR::RedScale = 1.5f;
    KOR::GreenScale = 0.75f;
    KOR::BlueScale = 2.25f;
    KOR::LoPoint = 0.01f;
    KOR::SkyPoint = 0.3f;
    KOR::HiPoint = 0.98f;
    KOR::BayerGamma = 1.8f;
    KOR::SmoothRadius = 2.5f;
    KOR::ColorSmooth = 1;
    KOR::DeBayerMethod = 5;
    // The save goes through ttBayerSettings and the check through ReadBayerSettings, so both must
    // use the same section and key names. DefaultBayerType is not among those keys.
    SaveSettingToolParameters(ttBayerSettings);
    EXPECT_EQ(stored("BayerSettings", "Red_Scale"), "1.5");
    EXPECT_EQ(stored("BayerSettings", "deBayerMethod"), "5");
    EXPECT_EQ(stored("BayerSettings", "DefaultBayerType"), "<missing>");
    // Resetting first means each matching value must come from the store.
    KOR::ResetStartupSettings();
    KOR::ReadBayerSettings();
    EXPECT_EQ(KOR::BayerConversion, 2);
    EXPECT_EQ(KOR::WhiteBalance, 4);
    EXPECT_EQ(KOR::RedScale, 1.5f);
    EXPECT_EQ(KOR::GreenScale, 0.75f);
    EXPECT_EQ(KOR::BlueScale, 2.25f);
    EXPECT_EQ(KOR::LoPoint, 0.01f);
    EXPECT_EQ(KOR::SkyPoint, 0.3f);
    EXPECT_EQ(KOR::HiPoint, 0.98f);
    EXPECT_EQ(KOR::BayerGamma, 1.8f);
    EXPECT_EQ(KOR::SmoothRadius, 2.5f);
    EXPECT_EQ(KOR::ColorSmooth, 1);
    EXPECT_EQ(KOR::DeBayerMethod, 5);
}

TEST_F(ToolParametersTest, BayerArrayToColourOnlySavesTheDefaultPattern) {
    KOR::DefaultBayerType = 3;
    KOR::RedScale = 2;
    // This case writes only DefaultBayerType, so the file holds one equals sign, and the changed
    // RedScale is not saved.
    SaveSettingToolParameters(ttCreateColorfromBayer);
    EXPECT_EQ(fileText().count('='), 1);
    EXPECT_EQ(stored("BayerSettings", "DefaultBayerType"), "3");
    EXPECT_TRUE(ui.calls.empty());

    KOR::DefaultBayerType = 0;
    // The restore for this id has no case: one debug box appears and DefaultBayerType stays 0.
    GetSettingToolParameters(ttCreateColorfromBayer);
    EXPECT_EQ(KOR::DefaultBayerType, 0);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, kGetDebug);
    EXPECT_EQ(ui.messages()[0].title, "Korvane Debugging Message");
}

TEST_F(ToolParametersTest, IdsWithoutACaseShowTheDebugBoxAndLeaveTheStoreAlone) {
    save("PixelTool", "ShapeChoice", "2");
    const QString before = fileText();
    // Ids 0, 5, 17, 112, 114 and 200 fall outside every case. Each save and each restore shows one
    // debug box with OK only, and neither one changes the store or Parameters.
    for (int id : {0, 5, 17, 112, 114, 200}) {
        ui.calls.clear();
        SaveSettingToolParameters(ToolType(id));
        GetSettingToolParameters(ToolType(id));
        ASSERT_EQ(ui.messages().size(), 2u) << id;
        EXPECT_EQ(ui.messages()[0].text, kSaveDebug);
        EXPECT_EQ(ui.messages()[1].text, kGetDebug);
        EXPECT_EQ(ui.messages()[1].title, "Korvane Debugging Message");
        EXPECT_EQ(ui.messages()[1].buttons, Ui::OKOnly);
    }
    EXPECT_EQ(fileText(), before);
    EXPECT_TRUE(Parameters == ParameterRecords{});

    // The Color Image Tool's case does nothing at all.
    ui.calls.clear();
    // ttColorImageTool has a case that does nothing: no box and no write.
    SaveSettingToolParameters(ttColorImageTool);
    GetSettingToolParameters(ttColorImageTool);
    EXPECT_TRUE(ui.calls.empty());
    EXPECT_EQ(fileText(), before);
}

TEST_F(ToolParametersTest, TheCallerNamesTheToolWhateverToolIsActive) {
    // A window re-initialised after an open restores its own keys while
    // another tool is active, and one closed in bulk saves its own.
    save("HistogramShapingTool", "HistogramShapingMode", "9");
    save("BrightnessScalingTool", "BrightnessScalingMode", "3");
    // ActiveTool is set to another tool to show that both functions follow their argument, not
    // ActiveTool.
    ActiveTool = ttBrightnessScaling;
    GetSettingToolParameters(ttHistogramShaping);
    EXPECT_EQ(Parameters.HistogramShaping.HistogramShapingMode, 9);
    // BrightnessScaling was not restored, so its stored 3 never reached memory.
    EXPECT_EQ(Parameters.BrightnessScaling.BrightnessScalingMode, 0);
    ActiveTool = ttNone;
    Parameters.PixelTool.OutsideRadius = 33;
    SaveSettingToolParameters(ttPixelTool);
    EXPECT_EQ(stored("PixelTool", "OutsideRadius"), "33");
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ToolParametersTest, AKeyThatCannotBeReadOrWrittenIsLostAlone) {
    Parameters.AstroTool.StarD = 5;
    Parameters.AstroTool.TargRadius = 2;
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the store's file should be
    // The save cannot write and the restore cannot read, yet neither throws nor shows a box, and
    // the values in memory stay as set.
    SaveSettingToolParameters(ttAstroTool);
    GetSettingToolParameters(ttAstroTool);  // each reader's repair fails too
    EXPECT_EQ(Parameters.AstroTool.StarD, 5);
    EXPECT_EQ(Parameters.AstroTool.TargRadius, 2);
    EXPECT_TRUE(ui.calls.empty());
}

TEST_F(ToolParametersTest, MainWindowRecentFilesSkipGapsAndRepeats) {
    save("PathInfo", "Image1", "/img/m31.fts");
    save("PathInfo", "Image3", "/img/m42.fts");
    // Reading goes on past the missing Image2 and collects Image3, then sends one change notice.
    GetSettingToolParameters(ttMainWindow);
    EXPECT_EQ(DocManagement::RecentFiles, (QStringList{"/img/m31.fts", "/img/m42.fts"}));
    EXPECT_EQ(recentChanged, 1);

    // The save numbers the list from Image1 with no gaps. Image3 lies beyond the two entries and
    // keeps its old text.
    SaveSettingToolParameters(ttMainWindow);
    EXPECT_EQ(stored("PathInfo", "Image1"), "/img/m31.fts");
    EXPECT_EQ(stored("PathInfo", "Image2"), "/img/m42.fts");
    EXPECT_EQ(stored("PathInfo", "Image3"), "/img/m42.fts");  // beyond the count: left as it was
    EXPECT_EQ(stored("PathInfo", "Image4"), "<missing>");

    // The key left beyond the list is not listed twice.
    DocManagement::RecentFiles.clear();
    // Image3 now repeats Image2's path, so the restore drops it and the list stays at two.
    GetSettingToolParameters(ttMainWindow);
    EXPECT_EQ(DocManagement::RecentFiles, (QStringList{"/img/m31.fts", "/img/m42.fts"}));
}

TEST_F(ToolParametersTest, MainWindowAssumedCameraAndBayerPattern) {
    // No recent file: the assumed-camera flag is still read; the pattern is not.
    save("UserInfo", "AssumeCamera", "True");
    save("CreateColorFromBayer", "DefaultBayerType", "3");
    KOR::DefaultBayerType = 2;
    DocManagement::RecentFiles = {"/kept.fts"};
    // With no stored ImageN, RecentFiles is left as it was and no notice is sent. AssumeCamera is
    // still read, but DefaultBayerType is not.
    GetSettingToolParameters(ttMainWindow);
    EXPECT_TRUE(KOR::AssumeCamera);
    EXPECT_EQ(KOR::DefaultBayerType, 2);
    EXPECT_EQ(DocManagement::RecentFiles, QStringList{"/kept.fts"});
    EXPECT_EQ(recentChanged, 0);

    // With one, both are read; the pattern's range is 0..4.
    save("PathInfo", "Image1", "/img/a.fts");
    GetSettingToolParameters(ttMainWindow);
    EXPECT_EQ(KOR::DefaultBayerType, 3);
    // 5 lies outside 0..4, so the restore sets the pattern to 1.
    save("CreateColorFromBayer", "DefaultBayerType", "5");
    GetSettingToolParameters(ttMainWindow);
    EXPECT_EQ(KOR::DefaultBayerType, 1);
}

TEST_F(ToolParametersTest, MainWindowSaveWritesFoldersRecentFilesAndFormatOptions) {
    CommaLocale comma;
    KOR::DataPath = "/opt/korvane/Data";
    KOR::ImagePath = "/img";
    KOR::QuorrelPath = "/cat/q";
    KOR::JPEGQuality = 70;
    KOR::FITSSaveFormat = -64;
    KOR::TIFFDepth = 16;
    KOR::AssumeCamera = true;
    KOR::DefaultBayerType = 4;
    DocManagement::RecentFiles = {"/img/new.fts", "/img/old.fts"};
    // All folder, recent-file and format keys are written under the comma locale.
    SaveSettingToolParameters(ttMainWindow);
    const struct {
        const char* section;
        const char* key;
        const char* text;
    } expected[] = {
        {"PathInfo", "DataDirectoryPath", "/opt/korvane/Data"},
        {"PathInfo", "ImagePath", "/img"},
        {"PathInfo", "QuorrelPath", "/cat/q"},
        {"PathInfo", "HubblePath", ""},
        {"PathInfo", "UCAC2Path", "<missing>"},
        {"PathInfo", "Image1", "/img/new.fts"},
        {"PathInfo", "Image2", "/img/old.fts"},
        {"UserInfo", "JPEGPredictor", "5"},
        {"UserInfo", "JPEGQuality", "70"},
        {"UserInfo", "FITSSaveFormat", "-64"},
        {"UserInfo", "TIFFDepth", "16"},
        {"UserInfo", "AssumeCamera", "True"},
        {"CreateColorFromBayer", "DefaultBayerType", "4"},
    };
    // JPEGPredictor is written as 5 although the test never sets it. HubblePath is written as
    // empty text, while UCAC2Path is not among the keys the save writes.
    for (const auto& e : expected) EXPECT_EQ(stored(e.section, e.key), e.text) << e.key;
    // 13 folders, 2 recent files, 7 format options, the flag and the pattern.
    EXPECT_EQ(fileText().count('='), 24);
}
