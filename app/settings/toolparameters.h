// Tool parameter save and restore: the working parameters of the main window
// and of the tool windows that keep them, carried across runs in the settings
// store. Each tool id with parameters has one case in each procedure; a case
// writes or reads its keys in a fixed order, each key on its own (a key that
// cannot be written or read is lost alone, and nothing is reported).
//
// The caller names its own tool: a window that is not the active one (closed
// in bulk, or re-initialised after an open) still saves and restores its own
// parameters.
//
// Values are written in the store's forms: floats through
// Settings::SingleText, integers as digits, truth values "True"/"False",
// texts unchanged, and the few rows with a picture ("#0.00", "####0.0")
// through that picture with "." in every locale. Reading goes through the
// typed readers with each row's range and default; an integer read with the
// float reader takes the nearest integer, halves to even.
#pragma once
#include <QString>
#include <cstdint>

#include "toolregistry.h"

namespace ToolManagement {

// ---- The records of the tool windows -------------------------------------
// Each holds a window's public variables under their names. Until a window is
// built its record lives in Parameters below; the window shows and reads it.

// Aperture radii in pixels: star, inner and outer annulus.
struct ApertureParameters {
    float StarD = 0, inner = 0, outer = 0;
    bool operator==(const ApertureParameters&) const = default;
};

// CCD constants of "PhotometryConstants".
struct CCDConstants {
    float Zconstant = 0, Gain = 0, DarkCurrent = 0, IntegrationTime = 0, ReadoutNoise = 0;
    bool operator==(const CCDConstants&) const = default;
};

// Star extraction limits of "ExtractivePhotometry".
struct StarExtractionParameters {
    float StarSigma = 0, MinimumStarADUs = 0, MaximumStarMag = 0, MaximumSigmaMag = 0, MinimumStarDistance = 0;
    bool operator==(const StarExtractionParameters&) const = default;
};

struct PixelToolParameters {
    int16_t ShapeChoice = 0;  // 0..5; 5 "Entire image (slow)" is saved but not restored
    int16_t InsideRadius = 0, OutsideRadius = 0;
    bool operator==(const PixelToolParameters&) const = default;
};

struct SingleStarPhotometryParameters : ApertureParameters, CCDConstants {
    bool operator==(const SingleStarPhotometryParameters&) const = default;
};
struct SingleImagePhotometryParameters : ApertureParameters, CCDConstants {
    bool operator==(const SingleImagePhotometryParameters&) const = default;
};

struct MultipleImagePhotometryParameters : ApertureParameters, CCDConstants {
    float Track = 0;  // search radius
    // Saved only: the tool sets them from each run's own inputs.
    int16_t TimeZone = 0;
    float ClockError = 0, HelioCorr = 0;
    bool operator==(const MultipleImagePhotometryParameters&) const = default;
};

struct ExtractivePhotometryParameters : ApertureParameters, CCDConstants, StarExtractionParameters {
    bool operator==(const ExtractivePhotometryParameters&) const = default;
};

// Its case leaves IntegrationTime alone.
struct MagnitudeExtractionToolParameters : ApertureParameters, CCDConstants, StarExtractionParameters {
    bool operator==(const MagnitudeExtractionToolParameters&) const = default;
};

struct AstroToolParameters : ApertureParameters {
    float TargRadius = 0, Zconstant = 0, IntegrationTime = 0;
    bool operator==(const AstroToolParameters&) const = default;
};

struct StarImageToolParameters : ApertureParameters {
    bool operator==(const StarImageToolParameters&) const = default;
};

// Names of the keyword files, looked up in the data folder.
struct MagnitudeEstimationToolParameters {
    QString OBSERVERfile, INSTRUMENTfile, APERTUREfile, STARDATAfile;
    bool operator==(const MagnitudeEstimationToolParameters&) const = default;
};

struct HistogramShapingParameters {
    int32_t HistogramShapingMode = 0;
    float LoOutputPV = 0, HiOutputPV = 0;
    int16_t CurveVisible = 0, PreviewVisible = 0;  // check-box states 0 or 1
    int16_t PreviewMode = 0;
    bool operator==(const HistogramShapingParameters&) const = default;
};

struct BrightnessScalingParameters {
    int32_t BrightnessScalingMode = 0;
    float LoOutputPV = 0, HiOutputPV = 0;
    int16_t CurveVisible = 0, PreviewVisible = 0;
    int16_t PreviewMode = 0;
    bool operator==(const BrightnessScalingParameters&) const = default;
};

struct ConstantSigmaScalingParameters {
    float CCDBias = 0, CCDGain = 0, CCDNoise = 0, ImageBias = 0, ImageNoise = 0;
    int16_t NumberStacked = 0;
    bool operator==(const ConstantSigmaScalingParameters&) const = default;
};

struct SyntheticCCDImageParameters {
    float Bias = 0, Gain = 0, ReadNoise = 0, Glow = 0, ReadTime = 0, Exposure = 0, Dark = 0, Temperature = 0;
    int16_t DarkSeed = 0;
    float Vignetting = 0;
    int16_t Donuts = 0;
    float DonutSize = 0;
    int16_t FlatSeed = 0;
    bool operator==(const SyntheticCCDImageParameters&) const = default;
};

struct JoinColorsToolParameters {
    int16_t Method = 0;
    float Gam = 0, Sat = 0, Merge = 0, Smoo = 0;
    float LoRollOff = 0, HiRollOff = 0, LoCutOff = 0, HiCutOff = 0;
    // Positions of the window's six sliders.
    int32_t slrAutoLumSkyLevel = 0, slrAutoLumImageLevel = 0, slrAutoColorSkyLevel = 0, slrAutoColorImageLevel = 0;
    int32_t sldHighlightSaturation = 0, sldShadowSaturation = 0;
    bool RollChecked = false;
    float OutputMin = 0, OutputMax = 0;
    bool operator==(const JoinColorsToolParameters&) const = default;
};

struct ParameterRecords {
    PixelToolParameters PixelTool;
    SingleStarPhotometryParameters SingleStarPhotometry;
    SingleImagePhotometryParameters SingleImagePhotometry;
    MultipleImagePhotometryParameters MultipleImagePhotometry;
    ExtractivePhotometryParameters ExtractivePhotometry;
    AstroToolParameters AstroTool;
    HistogramShapingParameters HistogramShaping;
    BrightnessScalingParameters BrightnessScaling;
    StarImageToolParameters StarImageTool;
    ConstantSigmaScalingParameters ConstantSigmaScaling;
    SyntheticCCDImageParameters SyntheticCCDImage;
    JoinColorsToolParameters JoinColorsTool;
    MagnitudeEstimationToolParameters MagnitudeEstimationTool;
    MagnitudeExtractionToolParameters MagnitudeExtractionTool;
    bool operator==(const ParameterRecords&) const = default;
};
extern ParameterRecords Parameters;

// ---- The two procedures ---------------------------------------------------
// The main window (ttMainWindow) saves the folders, the recent files
// (DocManagement::RecentFiles), the file-format options, KOR::AssumeCamera and
// KOR::DefaultBayerType, and restores the recent files, AssumeCamera and, when
// a recent file is stored, DefaultBayerType. ttCreateColorfromBayer saves
// KOR::DefaultBayerType and has no restore; ttBayerSettings saves and restores
// the camera-raw conversion values of KOR. ttColorImageTool does nothing. Any
// other id without a case shows the debug box and touches nothing.

void SaveSettingToolParameters(ToolType tool);
void GetSettingToolParameters(ToolType tool);

}  // namespace ToolManagement
