/*
 * Saves and restores each tool's parameters in the settings store through tables of Row entries
 * built afresh on each call. A Row binds a section and key to a variable in Parameters or in the
 * KOR start-up globals. Saving turns that variable into text; restoring reads it back with the
 * typed getter, range and default the row names. toolRows picks the table for a tool id, and the
 * two public functions send it through saveRows or restoreRows, where each key is guarded on its
 * own. The main window is handled apart: its folders, recent files and format options are saved,
 * while on restore only the recent list and two shared rows are read.
 */
#include "toolparameters.h"

#include <QStringList>
#include <cmath>
#include <exception>
#include <variant>
#include <vector>

#include "settings/doclinks.h"
#include "settings/settingsstore.h"
#include "base/numberformat.h"
#include "startup.h"
#include "typedreaders.h"
#include "ui/ui.h"

namespace ToolManagement {

// The per-tool parameter structures; the Row tables point into these members, so saving writes the
// live values and restoring puts values straight into them.
ParameterRecords Parameters;

namespace {

using Target = std::variant<float*, int16_t*, int32_t*, bool*, QString*>;

// The typed reader a row is restored with; None: the row is only saved.
enum class Reader { None, Single, Integer, Long, Boolean, Text };

// One key of a case: where its value lives, how it is read back, and its
// range and default. A row with `base` takes its minimum from *base and its
// default as *base + def, read when the row's turn comes (the apertures).
struct Row {
    QString section;
    QString key;
    // Which variable, and so which type, the row formats and stores.
    Target target;
    // None by default, so rows written with only section, key and target are saved but never read
    // back.
    Reader reader = Reader::None;
    // min and max bound the typed read; def is the default, or the offset added to *base.
    float min = 0, max = 0, def = 0;
    const float* base = nullptr;
    // A NumberFormat picture for float targets; null uses Settings::SingleText.
    const char* picture = nullptr;
};

const QString kPhotometry = QStringLiteral("PhotometryConstants");
const QString kExtractive = QStringLiteral("ExtractivePhotometry");
const QString kDebugTitle = QStringLiteral("Korvane Debugging Message");

// A key that fails is lost alone; the case goes on with the next one.
template <typename F>
void eachKey(F&& f) {
    // Only std::exception is caught; on restore the failed key's variable keeps its value.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Merges several lambdas into one visitor, so std::visit calls the one matching the pointer type
// the variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang before 17 deduces no aggregate template arguments without a guide.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Renders the row's variable as the saved text. Floats go through the row's picture with a dot as
// decimal point, or through the store's own float text; integers and booleans go through their
// helpers, and strings are used as they are.
QString textOf(const Row& r) {
    return std::visit(Overloaded{
                          [&](float* v) {
                              return r.picture ? NumberFormat::Format(*v, QString::fromLatin1(r.picture),
                                                                      NumberFormat::DecimalPoint::Dot)
                                               : Settings::SingleText(*v);
                          },
                          [](int16_t* v) { return Settings::IntegerText(*v); },
                          [](int32_t* v) { return Settings::IntegerText(*v); },
                          [](bool* v) { return BooleanText(*v); },
                          [](QString* v) { return *v; },
                      },
                      r.target);
}

// A number into the row's variable; integers take the nearest, halves to even.
void store(const Target& target, double value) {
    // Strings are not touched here: Text rows are read straight into their QString in restoreRow.
    std::visit(Overloaded{
                   [&](float* v) { *v = static_cast<float>(value); },
                   [&](int16_t* v) { *v = static_cast<int16_t>(std::nearbyint(value)); },
                   [&](int32_t* v) { *v = static_cast<int32_t>(std::nearbyint(value)); },
                   [&](bool* v) { *v = value != 0; },
                   [](QString*) {},
               },
               target);
}

void saveRows(const std::vector<Row>& rows) {
    // Rows are written in table order, each key on its own.
    for (const Row& r : rows) eachKey([&] { Settings::SaveSetting(r.section, r.key, textOf(r)); });
}

void restoreRow(const Row& r) {
    // Example for the single-star apertures: StarD read as 6 gives the inner radius a range of
    // 6..1000 and a default of 6+3 = 9; if inner is then read as 9, the outer radius gets 9..1000
    // and a default of 9+6 = 15.
    const float min = r.base ? *r.base : r.min;
    const float def = r.base ? *r.base + r.def : r.def;
    // Rows restore in table order, so a base row must come before the rows that use it;
    // apertureRows keeps StarD, inner and outer in that order.
    switch (r.reader) {
        case Reader::None:
            return;
        case Reader::Single:
            store(r.target, GetSettingSingle(r.section, r.key, min, r.max, def));
            return;
        case Reader::Integer:
            // The float bounds and default are converted to int16_t, truncating toward zero,
            // before the integer read.
            store(r.target, GetSettingInteger(r.section, r.key, int16_t(min), int16_t(r.max), int16_t(def)));
            return;
        case Reader::Long:
            store(r.target, GetSettingLong(r.section, r.key, int32_t(min), int32_t(r.max), int32_t(def)));
            return;
        case Reader::Boolean:
            // The row's def picks the default: any non-zero value means true; the result reaches
            // store as 1 or 0.
            store(r.target, GetSettingBoolean(r.section, r.key, def != 0) ? 1 : 0);
            return;
        // Read with an empty default.
        case Reader::Text:
            *std::get<QString*>(r.target) = Settings::GetSetting(r.section, r.key, QString());
            return;
    }
}

void restoreRows(const std::vector<Row>& rows) {
    for (const Row& r : rows) eachKey([&] { restoreRow(r); });
}

// ---- Photometry and astrometry ---------------------------------------------

// The three aperture radii; the outer default is the inner radius plus
// outerMargin.
std::vector<Row> apertureRows(const QString& section, ApertureParameters& a, float outerMargin) {
    using enum Reader;
    // With nothing stored, the defaults are 6 for the diaphragm, 6+3 = 9 for the inner annulus and
    // 9 + outerMargin for the outer one, for example 18 with a margin of 9.
    return {
        {section, "PhotomDiaphragm", &a.StarD, Single, 1, 1000, 6},
        {section, "PhotomInnerAnnulus", &a.inner, Single, 0, 1000, 3, &a.StarD},
        {section, "PhotomOuterAnnulus", &a.outer, Single, 0, 1000, outerMargin, &a.inner},
    };
}

std::vector<Row> ccdRows(CCDConstants& c, bool withIntegrationTime = true) {
    using enum Reader;
    // All these keys live under PhotometryConstants, so every tool that includes them shares the
    // same stored values.
    std::vector<Row> rows{
        {kPhotometry, "ZeroPoint", &c.Zconstant, Single, 0, 30, 25},
        {kPhotometry, "Gain", &c.Gain, Single, 0.001f, 100, 1},
        {kPhotometry, "DarkCurrent", &c.DarkCurrent, Single, 0.001f, 100, 1},
        {kPhotometry, "IntegrationTime", &c.IntegrationTime, Single, 0.001f, 10000, 60},
        {kPhotometry, "ReadoutNoise", &c.ReadoutNoise, Single, 0.1f, 1000, 10},
    };
    // Removes the fourth row, IntegrationTime.
    if (!withIntegrationTime) rows.erase(rows.begin() + 3);
    return rows;
}

std::vector<Row> extractionRows(StarExtractionParameters& e) {
    using enum Reader;
    // All five keys are written with a fixed picture: two decimals, or one for the star distance.
    return {
        {kExtractive, "StarSigma", &e.StarSigma, Single, 0.5f, 6, 2, nullptr, "#0.00"},
        {kExtractive, "MinimumStarADUs", &e.MinimumStarADUs, Single, 0.1f, 100, 1, nullptr, "#0.00"},
        {kExtractive, "MaximumStarMag", &e.MaximumStarMag, Single, 0, 30, 25, nullptr, "#0.00"},
        {kExtractive, "MaximumSigmaMag", &e.MaximumSigmaMag, Single, 0.1f, 2, 1, nullptr, "#0.00"},
        {kExtractive, "MinimumStarDistance", &e.MinimumStarDistance, Single, 2, 20, 6, nullptr, "####0.0"},
    };
}

// Concatenates the parts in the order given, which becomes both the save order and the restore
// order.
std::vector<Row> joined(std::initializer_list<std::vector<Row>> parts) {
    std::vector<Row> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::vector<Row> multipleImageRows(MultipleImagePhotometryParameters& m) {
    using enum Reader;
    // TimeZone, ClockError and HelioCorr carry no reader, so this table saves them but never
    // restores them.
    return joined({apertureRows(kPhotometry, m, 9),
                   {{kPhotometry, "PhotomSearchRadius", &m.Track, Single, 4, 100, 20}},
                   ccdRows(m),
                   {{kPhotometry, "TimeZone", &m.TimeZone},
                    {kPhotometry, "ClockError", &m.ClockError},
                    {kPhotometry, "HelioCorr", &m.HelioCorr}}});
}

std::vector<Row> astroToolRows(AstroToolParameters& t) {
    using enum Reader;
    // Shares the aperture, zero-point and integration-time keys with the photometry tools; only
    // SearchAnnulus lives in its own AstrometryTool section.
    return joined({apertureRows(kPhotometry, t, 9),
                   {{QStringLiteral("AstrometryTool"), "SearchAnnulus", &t.TargRadius, Single, 0.5f, 20, 6},
                    {kPhotometry, "ZeroPoint", &t.Zconstant, Single, 0, 30, 25},
                    {kPhotometry, "IntegrationTime", &t.IntegrationTime, Single, 0.001f, 10000, 60}}});
}

std::vector<Row> magnitudeEstimationRows(MagnitudeEstimationToolParameters& m) {
    const QString s = QStringLiteral("MMTConstants");
    using enum Reader;
    // Four file names read as plain text; an absent key restores an empty name.
    return {
        {s, "OBSERVER filename", &m.OBSERVERfile, Text},
        {s, "INSTRUMENT filename", &m.INSTRUMENTfile, Text},
        {s, "APERTURE filename", &m.APERTUREfile, Text},
        {s, "STARDATA filename", &m.STARDATAfile, Text},
    };
}

// ---- Image-processing tools ------------------------------------------------

std::vector<Row> pixelToolRows(PixelToolParameters& p) {
    const QString s = QStringLiteral("PixelTool");
    using enum Reader;
    // These rows have no base, so each radius is bounded only by its own fixed range.
    return {
        {s, "ShapeChoice", &p.ShapeChoice, Single, 0, 4, 0},
        {s, "InsideRadius", &p.InsideRadius, Single, 2, 98, 9},
        {s, "OutsideRadius", &p.OutsideRadius, Single, 4, 100, 15},
    };
}

// Histogram Shaping and Brightness Scaling keep the same six keys.
template <typename P>
std::vector<Row> shapingRows(const QString& s, const QString& modeKey, int32_t& mode, float modeDefault, P& p,
                             float previewDefault) {
    using enum Reader;
    // The mode key differs per tool, but it is read with range 0..13. The default mode and preview
    // mode come from the caller: 4 and 2 for histogram shaping, 1 and 1 for brightness scaling.
    return {
        {s, modeKey, &mode, Integer, 0, 13, modeDefault},
        {s, "LoOutputPV", &p.LoOutputPV, Single, 0, 65535, 0},
        {s, "HiOutputPV", &p.HiOutputPV, Single, 0, 65535, 65535},
        {s, "CurveVisible", &p.CurveVisible, Integer, 0, 1, 1},
        {s, "PreviewVisible", &p.PreviewVisible, Integer, 0, 1, 1},
        {s, "PreviewMode", &p.PreviewMode, Integer, 0, 2, previewDefault},
    };
}

std::vector<Row> constantSigmaRows(ConstantSigmaScalingParameters& c) {
    const QString s = QStringLiteral("ConstantSigmaScaling");
    using enum Reader;
    // NumberStacked is the only Integer row; the rest are floats with fixed ranges.
    return {
        {s, "CCDBias", &c.CCDBias, Single, 0, 1000, 0},
        {s, "CCDGain", &c.CCDGain, Single, 0.01f, 100, 1},
        {s, "CCDNoise", &c.CCDNoise, Single, 0.1f, 100, 10},
        {s, "ImageBias", &c.ImageBias, Single, 0, 1000, 0},
        {s, "ImageNoise", &c.ImageNoise, Single, 0.1f, 100, 10},
        {s, "NumberStacked", &c.NumberStacked, Integer, 1, 1000, 1},
    };
}

std::vector<Row> syntheticCCDRows(SyntheticCCDImageParameters& c) {
    const QString s = QStringLiteral("SyntheticCCDImage");
    using enum Reader;
    // Every row is a float, the two seeds included, so the seeds are saved through SingleText like
    // the rest.
    return {
        {s, "Bias", &c.Bias, Single, 0, 1000, 0},
        {s, "Gain", &c.Gain, Single, 0.1f, 100, 1},
        {s, "Readout", &c.ReadNoise, Single, 0.1f, 100, 5},
        {s, "Glow", &c.Glow, Single, 0, 1000, 10},
        {s, "ReadTime", &c.ReadTime, Single, 0, 100, 3},
        {s, "Exposure", &c.Exposure, Single, 0, 10000, 60},
        {s, "Dark", &c.Dark, Single, 0, 100, 1},
        {s, "Temperature", &c.Temperature, Single, -60, 40, -10},
        {s, "DarkSeed", &c.DarkSeed, Single, 0, 32767, 12345},
        {s, "Vignetting", &c.Vignetting, Single, 0.5f, 1, 1},
        {s, "Donuts", &c.Donuts, Single, 0, 1000, 12},
        {s, "DonutSize", &c.DonutSize, Single, 2, 100, 20},
        {s, "FlatSeed", &c.FlatSeed, Single, 0, 32767, 12345},
    };
}

std::vector<Row> joinColorsRows(JoinColorsToolParameters& j) {
    const QString s = QStringLiteral("JoinColorsTool");
    using enum Reader;
    // Mixes three readers: Single for the colour curve values, Long for the six slider positions,
    // and Boolean for RollChecked, whose def of 0 means false.
    return {
        {s, "Method", &j.Method, Single, 0, 2, 0},
        {s, "Gamma", &j.Gam, Single, 0.25f, 4, 1},
        {s, "Saturation", &j.Sat, Single, 0, 2, 1},
        {s, "Merge", &j.Merge, Single, 0, 1, 0.4f},
        {s, "Smooth", &j.Smoo, Single, 0, 10, 0},
        {s, "LoRollOff", &j.LoRollOff, Single, 0, 1, 0.1f},
        {s, "HiRollOff", &j.HiRollOff, Single, 0, 1, 0.9f},
        {s, "LoCutOff", &j.LoCutOff, Single, -0.5f, 1, 0.06f},
        {s, "HiCutOff", &j.HiCutOff, Single, 0, 1.5f, 1.1f},
        {s, "AutoLumSky", &j.slrAutoLumSkyLevel, Long, 0, 50, 25},
        {s, "AutoLumImage", &j.slrAutoLumImageLevel, Long, 0, 50, 25},
        {s, "AutoColorSky", &j.slrAutoColorSkyLevel, Long, 0, 50, 25},
        {s, "AutoColorImage", &j.slrAutoColorImageLevel, Long, 0, 50, 25},
        {s, "HiglightSaturation", &j.sldHighlightSaturation, Long, 0, 100, 50},
        {s, "ShadowSaturation", &j.sldShadowSaturation, Long, 0, 100, 50},
        {s, "RollChecked", &j.RollChecked, Boolean, 0, 0, 0},
        {s, "OutputMin", &j.OutputMin, Single, 0, 1, 0},
        {s, "OutputMax", &j.OutputMax, Single, 0, 65535, 255},
    };
}

// ---- Main window and Bayer conversion --------------------------------------

const QString kPathInfo = QStringLiteral("PathInfo");
// restoreMainWindow reads at most this many Image keys.
constexpr int kRecentFiles = 8;

std::vector<Row> bayerRows() {
    const QString s = QStringLiteral("BayerSettings");
    using enum Reader;
    using namespace KOR;
    // These rows target the KOR start-up globals directly; ColorSmooth and the two Long rows on
    // int16_t variables are rounded to nearest by store.
    return {
        {s, "BayerConversion", &BayerConversion, Long, 0, 3, 0},
        {s, "WhiteBalance", &WhiteBalance, Long, 0, 5, 1},
        {s, "Red_Scale", &RedScale, Single, 0, 4, 1},
        {s, "Green_Scale", &GreenScale, Single, 0, 4, 1},
        {s, "Blue_Scale", &BlueScale, Single, 0, 4, 1},
        {s, "LoPoint", &LoPoint, Single, 0, 0.1f, 0.005f},
        {s, "SkyPoint", &SkyPoint, Single, 0, 0.5f, 0.2f},
        {s, "HiPoint", &HiPoint, Single, 0.9f, 1, 0.995f},
        {s, "Gamma", &BayerGamma, Single, 0.5f, 4, 2.2f},
        {s, "SmoothRadius", &SmoothRadius, Single, 0, 10, 1},
        {s, "ColorSmooth", &ColorSmooth, Single, 0, 1, 1},
        {s, "deBayerMethod", &DeBayerMethod, Long, 0, 5, 1},
    };
}

std::vector<Row> folderRows() {
    using namespace KOR;
    // No row has a reader: the folders are saved from here and read back at start-up by
    // ReadPathInfo.
    return {
        {kPathInfo, "DataDirectoryPath", &DataPath}, {kPathInfo, "ImagePath", &ImagePath},
        {kPathInfo, "FlatPath", &FlatPath},          {kPathInfo, "FlatDarkPath", &FlatDarkPath},
        {kPathInfo, "DarkPath", &DarkPath},          {kPathInfo, "BiasPath", &BiasPath},
        {kPathInfo, "DefectPath", &DefectPath},      {kPathInfo, "FilterPath", &FilterPath},
        {kPathInfo, "HubblePath", &HubblePath},      {kPathInfo, "USNOPath", &USNOPath},
        {kPathInfo, "USNOSAPath", &USNOSAPath},      {kPathInfo, "QuorrelPath", &QuorrelPath},
        {kPathInfo, "PhotoPath", &PhotoPath},
    };
}

// Shared by formatRows and restoreMainWindow, so the same row is saved with the main window's
// options and restored on its own.
const Row kAssumeCamera{QStringLiteral("UserInfo"), "AssumeCamera", &KOR::AssumeCamera, Reader::Boolean, 0, 0, 0};
const Row kDefaultBayerType{QStringLiteral("CreateColorFromBayer"), "DefaultBayerType", &KOR::DefaultBayerType,
                            Reader::Long, 0, 4, 1};

std::vector<Row> formatRows() {
    const QString s = QStringLiteral("UserInfo");
    using namespace KOR;
    // Apart from the two shared rows, none has a reader: ReadFormatSettings reads these options at
    // start-up.
    return {
        {s, "JPEGPredictor", &JPEGPredictor}, {s, "JPEGQuality", &JPEGQuality},
        {s, "JPEGDecimation", &JPEGDecimation}, {s, "JPEGType", &JPEGType},
        {s, "FITSSaveFormat", &FITSSaveFormat}, {s, "FITSCoersion", &FITSCoersion},
        {s, "TIFFDepth", &TIFFDepth},         kAssumeCamera,
        kDefaultBayerType,
    };
}

// For example, k = 3 gives the key Image3.
QString recentKey(int k) { return QStringLiteral("Image") + QString::number(k); }

void saveMainWindow() {
    saveRows(folderRows());
    const QStringList& recent = DocManagement::RecentFiles;
    // Writes Image1..ImageN for a list of N entries, with no cap at kRecentFiles; no key beyond N
    // is removed here.
    for (int k = 1; k <= recent.size(); ++k)
        eachKey([&] { Settings::SaveSetting(kPathInfo, recentKey(k), recent[k - 1]); });
    saveRows(formatRows());
}

// The list stops at an empty "Image1"; a later empty key, or a path already
// listed (a key left beyond a shorter list saved since), is skipped.
void restoreMainWindow() {
    QStringList recent;
    for (int k = 1; k <= kRecentFiles; ++k) {
        QString path;
        // A failed read leaves path empty, which counts as a missing key.
        eachKey([&] { path = Settings::GetSetting(kPathInfo, recentKey(k), QString()); });
        // Trace with Image1 "a", Image2 empty, Image3 "a" and Image4 "b": the empty key and the
        // repeat are skipped, and the list becomes a, b.
        if (k == 1 && path.isEmpty()) break;
        if (!path.isEmpty() && !recent.contains(path)) recent << path;
    }
    // AssumeCamera is read with or without a recent file, so that a user with
    // none keeps the setting; DefaultBayerType is read again later at start-up.
    if (!recent.isEmpty()) {
        // An empty result leaves the current recent list and its change notice untouched.
        DocManagement::RecentFiles = recent;
        if (DocManagement::links().RecentFilesChanged) DocManagement::links().RecentFilesChanged();
    }
    restoreRows({kAssumeCamera});
    if (!recent.isEmpty()) restoreRows({kDefaultBayerType});
}

// The rows of a tool's case, empty for ids without rows.
std::vector<Row> toolRows(ToolType tool) {
    // Rows point into this global record, which lives for the whole run.
    ParameterRecords& p = Parameters;
    switch (tool) {
        case ttPixelTool: return pixelToolRows(p.PixelTool);
        case ttSingleStarPhotometry:
            // Single-star photometry and the star image tool use an outer margin of 6; the other
            // aperture tables use 9.
            return joined({apertureRows(kPhotometry, p.SingleStarPhotometry, 6), ccdRows(p.SingleStarPhotometry)});
        case ttSingleImagePhotometry:
            return joined({apertureRows(kPhotometry, p.SingleImagePhotometry, 9), ccdRows(p.SingleImagePhotometry)});
        case ttMultipleImagePhotometry: return multipleImageRows(p.MultipleImagePhotometry);
        case ttExtractivePhotometry: {
            auto& e = p.ExtractivePhotometry;
            return joined({apertureRows(kPhotometry, e, 9), ccdRows(e), extractionRows(e)});
        }
        case ttMagnitudeExtractionTool: {
            auto& e = p.MagnitudeExtractionTool;
            // The same as extractive photometry, minus IntegrationTime.
            return joined({apertureRows(kPhotometry, e, 9), ccdRows(e, false), extractionRows(e)});
        }
        case ttAstroTool: return astroToolRows(p.AstroTool);
        // Only the apertures, under a section of its own, so its radii are independent of the
        // photometry tools' keys.
        case ttStarImageTool: return apertureRows(QStringLiteral("StarImageTool"), p.StarImageTool, 6);
        case ttMagnitudeEstimationTool: return magnitudeEstimationRows(p.MagnitudeEstimationTool);
        case ttHistogramShaping: {
            auto& h = p.HistogramShaping;
            return shapingRows(QStringLiteral("HistogramShapingTool"), QStringLiteral("HistogramShapingMode"),
                               h.HistogramShapingMode, 4, h, 2);
        }
        case ttBrightnessScaling: {
            auto& b = p.BrightnessScaling;
            return shapingRows(QStringLiteral("BrightnessScalingTool"), QStringLiteral("BrightnessScalingMode"),
                               b.BrightnessScalingMode, 1, b, 1);
        }
        case ttConstantSigmaScaling: return constantSigmaRows(p.ConstantSigmaScaling);
        case ttSyntheticCCDImage: return syntheticCCDRows(p.SyntheticCCDImage);
        case ttJoinColorsTool: return joinColorsRows(p.JoinColorsTool);
        case ttBayerSettings: return bayerRows();
        // Any id not listed gets an empty table, which both public functions report through
        // undocumented.
        default: return {};
    }
}

void undocumented(const char* procedure) {
    // Shows the procedure's name in a debugging box; the caller then returns without touching the
    // store.
    Ui::get().msgBox(QStringLiteral("Called %1 for undocumented tooltype.").arg(QLatin1String(procedure)),
                     Ui::OKOnly, kDebugTitle);
}

}  // namespace

// Three ids bypass the tables: the main window has its own save, the colour image tool saves
// nothing, and the Bayer-based colour creation writes only DefaultBayerType under BayerSettings.
void SaveSettingToolParameters(ToolType tool) {
    switch (tool) {
        case ttMainWindow:
            saveMainWindow();
            return;
        case ttColorImageTool:
            return;
        case ttCreateColorfromBayer:
            eachKey([] {
                Settings::SaveSetting(QStringLiteral("BayerSettings"), "DefaultBayerType",
                                      Settings::IntegerText(KOR::DefaultBayerType));
            });
            return;
        default:
            break;
    }
    // Every other id goes through its row table, each key written independently.
    const std::vector<Row> rows = toolRows(tool);
    if (rows.empty()) return undocumented("SaveSettingToolParameters");
    saveRows(rows);
}

// Mirrors the save: the main window uses restoreMainWindow, the colour image tool restores
// nothing, and every other id goes through its row table with typed reads.
void GetSettingToolParameters(ToolType tool) {
    switch (tool) {
        case ttMainWindow:
            restoreMainWindow();
            return;
        case ttColorImageTool:
            return;
        default:
            break;
    }
    const std::vector<Row> rows = toolRows(tool);
    // An id with no table shows the debugging message and restores nothing.
    if (rows.empty()) return undocumented("GetSettingToolParameters");
    restoreRows(rows);
}

}  // namespace ToolManagement
