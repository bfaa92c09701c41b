/*
 * Builds the environment report section by section in a Report, reading each listed key from the
 * store through SettingLine rather than from the globals in force. ReportUserEnvironment runs the
 * section writers in a fixed order and calls append after each one and after each of four groups
 * of window positions, so the data log receives ten separate texts. Every line ends in CR LF and
 * every label is padded or cut to LabelWidth, so the values start in one column.
 */
#include "environment.h"

#include <QStringList>
#include <initializer_list>

#include "settings/settingsstore.h"
#include "settings/datalogger.h"
#include "base/numberformat.h"
#include "startup.h"
#include "ui/ui.h"

namespace Environment {
namespace {

// The line end of every report line, written as CR LF whatever the platform.
const QString kEnd = QStringLiteral("\r\n");

// Pads the label with spaces to LabelWidth and cuts a longer one, so with a width of 44 "TRUE" is
// followed by 40 spaces and the value starts in the 45th column.
QString labelled(const QString& label, const QString& value) {
    return label.leftJustified(LabelWidth, ' ', true) + value + kEnd;
}

// The report under construction; append() hands it to the data log.
class Report {
public:
    // With no argument it writes a blank line, which is how the sections are separated.
    void line(const QString& text = {}) { text_ += text + kEnd; }
    void label(const QString& label, const QString& value) { text_ += labelled(label, value); }
    // One SettingLine per key in the order given, each ended by kEnd.
    void settings(const QString& section, std::initializer_list<const char*> keys) {
        for (const char* key : keys) text_ += SettingLine(section, QLatin1String(key)) + kEnd;
    }
    // Top and left of each stem.
    void positions(std::initializer_list<const char*> stems) {
        // For stem "Hist" this writes WinPos.HistTop and then WinPos.HistLeft.
        for (const char* stem : stems) {
            text_ += SettingLine("WinPos", QLatin1String(stem) + "Top") + kEnd;
            text_ += SettingLine("WinPos", QLatin1String(stem) + "Left") + kEnd;
        }
    }
    // Each call is one DataLog call; clearing afterwards makes the next section start empty
    // instead of sending earlier text again.
    void append() {
        DataLogger::DataLog(text_);
        text_.clear();
    }

private:
    QString text_;
};

// The seventeen keys the Join Colors and colour image sections both report.
constexpr std::initializer_list<const char*> kColorKeys = {
    "Method",     "Gamma",        "Saturation",   "Smooth",         "LoRollOff",          "LoCutOff",
    "HiRollOff",  "HiCutOff",     "AutoLumSky",   "AutoLumImage",   "AutoColorSky",       "AutoColorImage",
    "HiglightSaturation", "ShadowSaturation", "RollChecked", "OutputMin", "OutputMax"};

// Opens the report: a title with the user name, the version as major.minor.patch from the
// KOR_VERSION parts, a sample number, the two truth labels, the program path and the PathInfo
// folders.
void header(Report& r) {
    r.line();
    r.line(QStringLiteral("Korvane V2 Environment for ") + KOR::UserName);
    r.line();
    r.label("Software Version",
            QStringLiteral("%1.%2.%3").arg(KOR_VERSION_MAJOR).arg(KOR_VERSION_MINOR).arg(KOR_VERSION_PATCH));
    r.line();
    // 1000 formatted with the "0,000.00" pattern shows the reader which grouping and decimal marks
    // the number formatting produces on this machine.
    r.label("Floating point number representation", NumberFormat::Format(1000.0, QStringLiteral("0,000.00")));
    r.line();
    // Both labels carry fixed texts, not values read from the system.
    r.label("TRUE", QStringLiteral("True"));
    r.label("FALSE", QStringLiteral("False"));
    r.line();
    r.label("Program Path", KOR::ProgramPath);
    r.settings("PathInfo", {"DataDirectoryPath", "ImagePath", "BiasPath", "FlatPath", "FlatDarkPath", "DarkPath",
                            "FilterPath", "PhotoPath", "Image1", "Image2", "Image3", "Image4", "Image5", "Image6",
                            "Image7", "Image8"});
    r.line();
}

void userInfo(Report& r) {
    r.settings("UserInfo",
               {"AssumeCamera",   "AutoSizeWhenZoomed", "ToolOnTop",      "NoShowResMsg",   "FITSErrNoTell",
                "CleanupAAFITS",  "ImportNoTell",       "WinSave",        "TimeZone",       "UserFocalLength",
                "SaveAlignData",  "RedExtinct",         "GreenExtinct",   "BlueExtinct",    "RedWeight",
                "GreenWeight",    "BlueWeight",         "CyanWeight",     "MagentaWeight",  "YellowWeight",
                "DefaultDisplayMode", "DefaultLopoint", "DefaultHipoint", "DefaultBlack",   "DefaultWhite",
                "DefaultZoom",    "DefaultGamma",       "DefaultNegative", "DefaultIgnore", "MonitorGamma",
                "JPEGPredictor",  "JPEGQuality",        "JPEGDecimation", "JPEGType",       "FITSSaveFormat",
                "FITSCoersion",   "TIFFDepth",          "AssumeCamera"});
    r.line();
}

// The three diaphragm and annulus keys are read under both StarImageTool and PhotometryConstants,
// so each section's stored text appears separately.
void photometry(Report& r) {
    r.settings("StarImageTool", {"PhotomDiaphragm", "PhotomInnerAnnulus", "PhotomOuterAnnulus"});
    r.line();
    r.settings("PhotometryConstants", {"PhotomDiaphragm", "PhotomInnerAnnulus", "PhotomOuterAnnulus", "ZeroPoint",
                                       "Gain", "DarkCurrent", "IntegrationTime", "ReadoutNoise"});
    r.line();
    r.settings("ExtractivePhotometry",
               {"StarSigma", "MinimumStarADUs", "MaximumStarMag", "MaximumSigmaMag", "MinimumStarDistance"});
    r.line();
    r.settings("AstrometryTool", {"SearchAnnulus"});
    r.line();
}

// Both scaling tools report the same six key names, each under its own section.
void scaling(Report& r) {
    r.settings("BrightnessScalingTool", {"BrightnessScalingMode", "LoOutputPV", "HiOutputPV", "CurveVisible",
                                         "PreviewVisible", "PreviewMode"});
    r.line();
    r.settings("HistogramShapingTool", {"HistogramShapingMode", "LoOutputPV", "HiOutputPV", "CurveVisible",
                                        "PreviewVisible", "PreviewMode"});
    r.line();
}

// ColorImageTool gets the shared kColorKeys and then twelve more keys with no blank line between
// them, so its section reads as one block of 29 lines.
void color(Report& r) {
    r.settings("JoinColorsTool", kColorKeys);
    r.line();
    r.settings("ColorImageTool", kColorKeys);
    r.settings("ColorImageTool", {"DSColSky", "DSColImage", "DSLumSky", "DSLumImage", "LPColSky", "LPColImage",
                                  "LPLumSky", "LPLumImage", "PiColSky", "PiColImage", "PiLumSky", "PiLumImage"});
    r.line();
    r.settings("CreateColorFromBayer", {"DefaultBayerType"});
    r.settings("BayerSettings", {"BayerConversion", "WhiteBalance", "Red_Scale", "Green_Scale", "Blue_Scale",
                                 "LoPoint", "SkyPoint", "HiPoint", "Gamma", "SmoothRadius", "ColorSmooth",
                                 "deBayerMethod"});
    r.line();
}

void tools(Report& r) {
    r.settings("ConstantSigmaScaling", {"CCDBias", "CCDGain", "CCDNoise", "ImageBias", "ImageNoise", "NumberStacked"});
    r.line();
    r.settings("SyntheticCCDImage", {"Bias", "Gain", "Readout", "Glow", "ReadTime", "Exposure", "Dark",
                                     "Temperature", "DarkSeed", "Vignetting", "Donuts", "DonutSize", "FlatSeed"});
    r.line();
    r.settings("PixelTool", {"ShapeChoice", "InsideRadius", "OutsideRadius"});
    r.line();
}

}  // namespace

// The default passed to GetSetting is an empty text, so a key that is absent and a key stored as
// empty both read "<not set>". "Section.Key" is padded or cut like the labels:
// "PathInfo.DataDirectoryPath" has 26 characters and gets 18 spaces.
QString SettingLine(const QString& Section, const QString& Key) {
    QString value = Settings::GetSetting(Section, Key, QString());
    if (value.isEmpty()) value = QStringLiteral("<not set>");
    return (Section + "." + Key).leftJustified(LabelWidth, ' ', true) + value;
}

// The order here is the order in the log; the message box comes only after all ten appends.
void ReportUserEnvironment() {
    Report r;
    header(r);
    r.append();
    userInfo(r);
    r.append();
    photometry(r);
    r.append();
    scaling(r);
    r.append();
    color(r);
    r.append();
    tools(r);
    r.append();
    // Window positions follow in four groups, each appended on its own; every stem yields a Top
    // and a Left line from the WinPos section.
    r.positions({"Hist", "FITS", "Compute", "Custom", "Log", "Noise", "UMask", "New", "Crop", "HS", "Rotate",
                 "Scale", "RP", "TS", "StarImageTool", "PixTool", "PixelTool", "ProfTool",
                 "MultipleImagePhotometry", "DDP"});
    r.append();
    r.positions({"AstroTool", "SpecTool", "DistTool", "History", "Deconvolution", "MinMax", "Contour",
                 "AutoFilter", "ButFilter", "ImageMask", "ImageMath", "Threshold", "Blink", "Register", "Topo",
                 "Extreme", "Adapt", "SingleStarPhotometry", "SingleImagePhotometry", "ExtractivePhotometry"});
    r.append();
    r.positions({"Planetary", "SlideShow", "MultiBlink", "Mag", "Blur", "RegRGB", "CMY2RGB", "ColorCalc",
                 "Gradient", "AddGaussianNoise", "FITSEdit", "SmoothBackground", "ConstantSigmaScaling",
                 "SharpenHighValues", "WaveletSpatialFilter", "WaveletMedianFilter", "WaveletIterativeFilter",
                 "FixVenetianBlind", "CreateSky", "CreateStars"});
    r.append();
    r.positions({"CreateObjects", "CreateOneStar", "CreateOneObject", "SkyBackgroundFixer", "SyntheticImages",
                 "FatStarFixer", "PatchTool", "PixelPusher", "SkyBackgroundFixer", "MakeFalseColorImage",
                 "RollingPinTool", "JoinColorsTool", "JoinRGBChannels", "JoinLRGBChannels", "ColorEffectsTool",
                 "ColorImageTool", "StarProf", "DSLRSettings"});
    r.append();
    Ui::get().msgBox(QStringLiteral("User environment copied to Data Log"), Ui::OKOnly, QStringLiteral("Korvane"));
}

}  // namespace Environment
