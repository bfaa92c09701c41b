/*
 * Writes the program's default text value for each settings key it covers, one section after
 * another, through Settings::SaveSetting. The helpers cover the key groups that repeat: the colour
 * keys shared by two tools, the keys shared by the two scaling tools, and the path keys built from
 * the program folder. UserInfo is filled by several separate calls spread through the sequence.
 * When the caller asks, the saved window Top/Left positions of every stem marked deletedByReset
 * are also deleted, and any failure in that step is ignored.
 */
#include "defaultsettings.h"

#include <QString>
#include <initializer_list>
#include <utility>

#include "settings/settingsstore.h"
#include "startup.h"
#include "windowplacement.h"

namespace ToolManagement {
namespace {

using Pairs = std::initializer_list<std::pair<const char*, const char*>>;

// Saves the pairs in list order, all into the same section, each value given as text.
void write(const char* section, Pairs values) {
    for (const auto& [key, text] : values) Settings::SaveSetting(section, key, text);
}

// The sixteen keys the Join Colors and colour image sections share; only the
// two saturations differ.
void writeColorKeys(const char* section, const char* saturation) {
    write(section, {{"Method", "1"}, {"Gamma", "1"}, {"Saturation", "1"}, {"Smooth", "0"}});
    // Both saturations get the same value: "50" for the Join Colors tool and "100" for the colour
    // image tool.
    Settings::SaveSetting(section, "HighlightSaturation", saturation);
    Settings::SaveSetting(section, "ShadowSaturation", saturation);
    write(section, {{"LoCutOff", "0.06"},
                    {"LoRollOff", "0.1"},
                    {"HiRollOff", "0.8"},
                    {"HiCutOff", "1.1"},
                    {"AutoLumSky", "25"},
                    {"AutoLumImage", "25"},
                    {"AutoColorSky", "25"},
                    {"AutoColorImage", "25"},
                    {"OutputMin", "0"},
                    {"OutputMax", "255"}});
}

// The two scaling tools name their mode key differently; each key is set to "0", and the five
// preview and output keys are the same for both.
void writeScalingKeys(const char* section, const char* modeKey) {
    Settings::SaveSetting(section, modeKey, "0");
    write(section,
          {{"LoOutputPV", "0"}, {"HiOutputPV", "65535"}, {"CurveVisible", "1"}, {"PreviewVisible", "1"}, {"PreviewMode", "1"}});
}

void writePathInfo() {
    const QString program = KOR::ProgramPath;
    // The data folder defaults to the Data subfolder of the program folder.
    Settings::SaveSetting("PathInfo", "DataDirectoryPath", program + "/Data");
    // All six image-calibration and photometry path keys start out at the program folder itself.
    for (const char* key : {"BiasPath", "FlatPath", "FlatDarkPath", "DarkPath", "FilterPath", "PhotoPath"})
        Settings::SaveSetting("PathInfo", key, program);
    // Image1 to Image8 are set to empty text, so any remembered image entries are cleared.
    for (int i = 1; i <= 8; ++i) Settings::SaveSetting("PathInfo", QStringLiteral("Image%1").arg(i), QString());
}

}  // namespace

// DeleteWindowPositions acts as a flag: 0 keeps the saved positions, and any other value deletes
// them after the settings are written.
void WriteDefaultSettings(int16_t DeleteWindowPositions) {
    writePathInfo();
    write("UserInfo", {{"DefaultDisplayMode", "0"},
                       {"DefaultLopoint", "0.01"},
                       {"DefaultHipoint", "0.99"},
                       {"DefaultBlack", "0"},
                       {"DefaultWhite", "65535"},
                       {"DefaultZoom", "1"},
                       {"DefaultGamma", "1"},
                       {"DefaultNegative", "False"},
                       {"DefaultIgnore", "0.05"},
                       {"MonitorGamma", "1"},
                       {"JPEGPredictor", "5"},
                       {"JPEGQuality", "85"},
                       {"JPEGDecimation", "1"},
                       {"JPEGType", "0"},
                       {"FITSSaveFormat", "-32"},
                       {"FITSCoersion", "0"},
                       {"TIFFDepth", "8"},
                       {"AssumeCamera", "False"}});
    // The star image tool and the photometry constants get the same aperture values, 6, 9 and 15,
    // so both start out measuring alike.
    write("StarImageTool", {{"PhotomDiaphragm", "6"}, {"PhotomInnerAnnulus", "9"}, {"PhotomOuterAnnulus", "15"}});
    write("PhotometryConstants", {{"PhotomDiaphragm", "6"},
                                  {"PhotomInnerAnnulus", "9"},
                                  {"PhotomOuterAnnulus", "15"},
                                  {"PhotomSearchRadius", "20"},
                                  {"ZeroPoint", "25"},
                                  {"Gain", "1"},
                                  {"DarkCurrent", "1"},
                                  {"IntegrationTime", "60"},
                                  {"ReadoutNoise", "10"},
                                  {"ColSepOption", "0"}});
    write("ExtractivePhotometry", {{"StarSigma", "2"},
                                   {"MinimumStarADUs", "10"},
                                   {"MaximumStarMag", "25"},
                                   {"MaximumSigmaMag", "1"},
                                   {"MinimumStarDistance", "6"}});
    write("AstrometryTool", {{"SearchAnnulus", "20"}});
    // UserInfo is written in four separate calls, each adding keys the others do not touch.
    write("UserInfo", {{"UserFocalLength", "2030"}});
    writeScalingKeys("BrightnessScalingTool", "BrightnessScalingMode");
    writeScalingKeys("HistogramShapingTool", "HistogramShapingMode");
    writeColorKeys("JoinColorsTool", "50");
    // RollChecked is written after the shared colour keys, as the only extra key of this section.
    write("JoinColorsTool", {{"RollChecked", "False"}});
    write("UserInfo", {{"RedExtinct", "0.128"},
                       {"GreenExtinct", "0.202"},
                       {"BlueExtinct", "0.294"},
                       {"RedWeight", "1"},
                       {"GreenWeight", "1"},
                       {"BlueWeight", "1"},
                       {"CyanWeight", "1"},
                       {"MagentaWeight", "1"},
                       {"YellowWeight", "1"}});
    // The colour image tool gets the same sixteen keys as Join Colors, with 100 as its saturation
    // value.
    writeColorKeys("ColorImageTool", "100");
    write("ColorImageTool", {{"DSColSky", "25"},
                             {"DSColImage", "25"},
                             {"DSLumSky", "25"},
                             {"DSLumImage", "25"},
                             {"LPColSky", "50"},
                             {"LPColImage", "50"},
                             {"LPLumSky", "0"},
                             {"LPLumImage", "0"},
                             {"PiColSky", "50"},
                             {"PiColImage", "50"},
                             {"PiLumSky", "50"},
                             {"PiLumImage", "0"},
                             {"RollChecked", "False"}});
    write("ConstantSigmaScaling", {{"CCDBias", "100"},
                                   {"CCDGain", "1"},
                                   {"CCDNoise", "10"},
                                   {"ImageBias", "100"},
                                   {"ImageNoise", "10"},
                                   {"NumberStacked", "1"}});
    write("BayerSettings", {{"BayerConversion", "0"},
                            {"WhiteBalance", "0"},
                            {"Red_Scale", "1"},
                            {"Green_Scale", "1"},
                            {"Blue_Scale", "1"},
                            {"LoPoint", "0.01"},
                            {"SkyPoint", "0.1"},
                            {"HiPoint", "0.99"},
                            {"Gamma", "1"},
                            {"SmoothRadius", "1"},
                            {"ColorSmooth", "1"},
                            {"deBayerMethod", "0"},
                            {"DefaultBayerType", "1"}});
    // Both Bayer sections default to the same DefaultBayerType, "1".
    write("CreateColorFromBayer", {{"DefaultBayerType", "1"}});
    write("PixelTool", {{"ShapeChoice", "0"}, {"InsideRadius", "9"}, {"OutsideRadius", "15"}});
    // The dark and flat generators share the seed "12345", so a fresh synthetic image comes out
    // the same each time.
    write("SyntheticCCDImage", {{"Bias", "100"},
                                {"Gain", "1"},
                                {"Readout", "5"},
                                {"Glow", "10"},
                                {"ReadTime", "3"},
                                {"Exposure", "60"},
                                {"Dark", "1"},
                                {"Temperature", "-10"},
                                {"DarkSeed", "12345"},
                                {"Vignetting", "1"},
                                {"Donuts", "12"},
                                {"DonutSize", "20"},
                                {"FlatSeed", "12345"}});
    write("UserInfo", {{"AutoSizeWhenZoomed", "True"},
                       {"ToolOnTop", "False"},
                       {"NoShowResMsg", "False"},
                       {"FITSErrNoTell", "0"},
                       {"CleanupAAFITS", "0"},
                       {"ImportNoTell", "False"},
                       {"TimeZone", "4"},
                       {"SaveAlignData", "1"}});
    // The positions are touched only after every setting above has been written.
    if (DeleteWindowPositions == 0) return;
    // A stem S gives the keys "STop" and "SLeft" in the WinPos section. Stems without
    // deletedByReset keep their positions.
    for (const WindowStem& s : WindowStems()) {
        if (!s.deletedByReset) continue;
        for (const char* edge : {"Top", "Left"}) {
            // Each key is deleted inside its own try, so a failure on one key does not stop the
            // deletion of the rest.
            try {
                Settings::DeleteSetting("WinPos", QLatin1String(s.stem) + edge);
            } catch (...) {
                // The positions are a convenience: the reset goes on without them.
            }
        }
    }
}

}  // namespace ToolManagement
