// Start-up settings: the program-wide values read once from the settings
// store while the main window loads, and the readers that fill them. Later
// changes come from the preferences, folders and conversion settings windows;
// nothing here reads them again or saves them back (except the repair of a
// bad channel weight).
#pragma once
#include <QString>
#include <cstdint>
#include <functional>

namespace KOR {

// The program's folder, without a trailing separator; set before any reader runs.
extern QString ProgramPath;

// Folders ("PathInfo").
extern QString DataPath, ImagePath, DarkPath, FlatPath, FlatDarkPath, BiasPath, DefectPath, FilterPath, PhotoPath;
extern QString HubblePath, USNOPath, USNOSAPath, UCAC2Path, QuorrelPath;

// Camera-raw and Bayer conversion ("BayerSettings").
extern int16_t BayerConversion;  // kept and saved back only
extern int16_t WhiteBalance;
extern float RedScale, GreenScale, BlueScale;
extern float LoPoint, SkyPoint, HiPoint;
extern float BayerGamma;
extern float SmoothRadius;
extern int32_t ColorSmooth;  // 1 = apply colour smoothing
extern int16_t DeBayerMethod;
extern int32_t DefaultBayerType;
// Kept by the conversion settings window, not stored: its calibration box and
// the white-balance option as three flags (-1 true) for the preferences.
extern bool CalibrateWhileLoading;
extern int32_t AutoWhiteBalance, NoWhiteBalance, ScaleFactorWhiteBalance;

// Observer ("UserInfo").
extern QString UserLoc, UserInst, UserName;
// Position in the preferences window's time-zone list: 0 "UT", 1..12
// "UT+1".."UT+12", 13..24 "UT-1".."UT-12".
extern int16_t TimeZone;
extern float UserFocalLength;  // millimetres
// "Assume guessed imager": the main window's parameters restore it (ToolManagement),
// the FITS reader consults it; not reset by ResetStartupSettings.
extern bool AssumeCamera;

// Channel weights of the colour tools.
extern float RedWeight, GreenWeight, BlueWeight, CyanWeight, MagentaWeight, YellowWeight;
// Extinction coefficients (magnitudes per airmass) of the red, green and blue
// channels; not read at start-up: the colour windows read them when they open.
extern float RedExtinct, GreenExtinct, BlueExtinct;

// File-format options.
extern int32_t JPEGPredictor, JPEGQuality, JPEGDecimation, JPEGType;
extern int32_t FITSSaveFormat;  // default BITPIX: 8, 16, 32, 64, -32 or -64
extern int32_t FITSCoersion;
extern int16_t TIFFDepth;      // 8 or 16
extern int16_t FITSErrNoTell;  // 1 = do not report FITS header errors
extern int16_t CleanupAAFITS;  // 1 = strip empty FITS header lines
extern int16_t SaveAlignData;  // 1 = write alignment data to the data log

// Switches.
extern int16_t ToolOnTop;          // 1 = keep the active tool window in front
extern bool AutoSizeWhenZoomed;    // resize image windows when the zoom changes
extern int16_t WinSave;            // non-zero = tool windows use saved positions

// What the readers ask of the main window. The main window sets these before
// the readers run; unset, the request is dropped.
struct MainWindowHooks {
    std::function<void()> enableToolTimer;           // switch tmrTool on
    std::function<void(bool)> showMainToolbar;       // tlbMain visible and mnuTools ticked, or neither
};
extern MainWindowHooks StartupHooks;

// The values above before any setting is read.
void ResetStartupSettings();

// The readers, in the order start-up calls them (the main window's own
// parameter restore runs between the first and the second).
void ReadPathInfo();
void ReadBayerSettings();
void ReadDefaultBayerType();
void ReadUserInfo();
void ReadColorWeights();
void ReadFormatSettings();
void ReadToolOnTop();
void ReadAutoSizeWhenZoomed();
void ReadWindowSettings();

// Runs every reader above and then the camera table load, in order, each
// under its own guard: a failure escaping one is ignored and the next runs.
// mainWindowParameters (may be empty) runs after ReadPathInfo.
void ReadStartupSettings(const std::function<void()>& mainWindowParameters);

}  // namespace KOR
