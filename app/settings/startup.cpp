/*
 * Defines the program-wide start-up values with their initial values, and the readers that fill
 * them from the settings store. ReadStartupSettings runs the readers in a fixed order, each inside
 * guarded, so a reader that throws may leave its values partly set while the sequence goes on.
 * Inside, the readers catch their own failures in one of two ways: per key with a fallback value,
 * or per block with one error box. The main window is reached only through StartupHooks, whose
 * functions are tested before each call.
 */
#include "startup.h"

#include <cmath>
#include <exception>
#include <optional>

#include "cameras.h"
#include "base/numberformat.h"
#include "settings/settingsstore.h"
#include "base/busy.h"
#include "toolparameters.h"
#include "typedreaders.h"
#include "ui/ui.h"

using ToolManagement::GetSettingBoolean;
using ToolManagement::GetSettingInteger;
using ToolManagement::GetSettingLong;
using ToolManagement::GetSettingSingle;

namespace KOR {

QString ProgramPath;
QString DataPath, ImagePath, DarkPath, FlatPath, FlatDarkPath, BiasPath, DefectPath, FilterPath, PhotoPath;
QString HubblePath, USNOPath, USNOSAPath, UCAC2Path, QuorrelPath;
int16_t BayerConversion = 0;
int16_t WhiteBalance = 1;
float RedScale = 1, GreenScale = 1, BlueScale = 1;
float LoPoint = 0.005f, SkyPoint = 0.2f, HiPoint = 0.995f;
float BayerGamma = 2.2f;
float SmoothRadius = 1;
int32_t ColorSmooth = 1;
int16_t DeBayerMethod = 1;
int32_t DefaultBayerType = 1;
bool CalibrateWhileLoading = false;
int32_t AutoWhiteBalance = 0, NoWhiteBalance = 0, ScaleFactorWhiteBalance = 0;
QString UserLoc, UserInst, UserName;
int16_t TimeZone = 4;
float UserFocalLength = 2000;
bool AssumeCamera = false;
float RedWeight = 1, GreenWeight = 1, BlueWeight = 1, CyanWeight = 1, MagentaWeight = 1, YellowWeight = 1;
float RedExtinct = 0.128f, GreenExtinct = 0.202f, BlueExtinct = 0.295f;
int32_t JPEGPredictor = 5, JPEGQuality = 85, JPEGDecimation = 1, JPEGType = 1;
int32_t FITSSaveFormat = -32;
int32_t FITSCoersion = 0;
int16_t TIFFDepth = 8, FITSErrNoTell = 0, CleanupAAFITS = 0, SaveAlignData = 1;
int16_t ToolOnTop = 0;
bool AutoSizeWhenZoomed = true;
int16_t WinSave = 0;
// Empty functions until the main window assigns them; ReadToolOnTop and ReadWindowSettings test
// each one before calling it.
MainWindowHooks StartupHooks;

namespace {

const QString kUserInfo = QStringLiteral("UserInfo");
const QString kErrorTitle = QStringLiteral("Korvane Error Message");

// Every reader error is reported in an OK-only box with the same title.
void showError(const QString& text) { Ui::get().msgBox(text, Ui::OKOnly, kErrorTitle); }

// Runs a reader; whatever escapes it is dropped so that the next one runs.
template <typename F>
void guarded(F&& f) {
    // Only exceptions derived from std::exception are swallowed; anything else still leaves
    // ReadStartupSettings.
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace

// Leaves ProgramPath and AssumeCamera as they are; every other value defined above gets back its
// initial value.
void ResetStartupSettings() {
    DataPath = ImagePath = DarkPath = FlatPath = FlatDarkPath = BiasPath = DefectPath = FilterPath = PhotoPath = {};
    HubblePath = USNOPath = USNOSAPath = UCAC2Path = QuorrelPath = {};
    BayerConversion = 0;
    WhiteBalance = 1;
    RedScale = GreenScale = BlueScale = 1;
    LoPoint = 0.005f;
    SkyPoint = 0.2f;
    HiPoint = 0.995f;
    BayerGamma = 2.2f;
    SmoothRadius = 1;
    ColorSmooth = 1;
    DeBayerMethod = 1;
    DefaultBayerType = 1;
    CalibrateWhileLoading = false;
    AutoWhiteBalance = NoWhiteBalance = ScaleFactorWhiteBalance = 0;
    UserLoc = UserInst = UserName = {};
    TimeZone = 4;
    UserFocalLength = 2000;
    RedWeight = GreenWeight = BlueWeight = CyanWeight = MagentaWeight = YellowWeight = 1;
    RedExtinct = 0.128f;
    GreenExtinct = 0.202f;
    BlueExtinct = 0.295f;
    JPEGPredictor = 5;
    JPEGQuality = 85;
    JPEGDecimation = 1;
    JPEGType = 1;
    FITSSaveFormat = -32;
    FITSCoersion = 0;
    TIFFDepth = 8;
    FITSErrNoTell = CleanupAAFITS = 0;
    SaveAlignData = 1;
    ToolOnTop = 0;
    AutoSizeWhenZoomed = true;
    WinSave = 0;
}

void ReadPathInfo() {
    const QString section = QStringLiteral("PathInfo");
    struct Folder {
        const char* key;
        QString* global;
        QString def;
    };
    // The defaults derive from ProgramPath, so it must be set before this runs: a program folder
    // of /opt/k gives /opt/k/Data as the data folder and /opt/k for the image folders.
    const QString program = ProgramPath;
    const Folder folders[] = {
        {"DataDirectoryPath", &DataPath, program + "/Data"},
        {"ImagePath", &ImagePath, program},
        {"DarkPath", &DarkPath, program},
        {"FlatPath", &FlatPath, program},
        {"FlatDarkPath", &FlatDarkPath, program},
        {"BiasPath", &BiasPath, program},
        {"DefectPath", &DefectPath, program},
        {"FilterPath", &FilterPath, program},
        {"HubblePath", &HubblePath, {}},
        {"USNOPath", &USNOPath, {}},
        {"USNOSAPath", &USNOSAPath, {}},
        {"UCAC2Path", &UCAC2Path, {}},
        {"QuorrelPath", &QuorrelPath, {}},
        {"PhotoPath", &PhotoPath, program},
    };
    for (const auto& f : folders) {
        // Each folder falls back to its own default when reading it throws, so one bad key does
        // not stop the rest; the catalogue folders default to empty.
        try {
            *f.global = Settings::GetSetting(section, f.key, f.def);
        } catch (const std::exception&) {
            *f.global = f.def;
        }
    }
}

// The conversion settings window restores the same keys.
void ReadBayerSettings() { ToolManagement::GetSettingToolParameters(ToolManagement::ttBayerSettings); }

void ReadDefaultBayerType() {
    // ReadStartupSettings runs this after mainWindowParameters, so its result replaces any
    // DefaultBayerType set there.
    DefaultBayerType = GetSettingLong(QStringLiteral("BayerSettings"), "DefaultBayerType", 0, 5, 1);
}

void ReadUserInfo() {
    // All five keys share one try: the first that throws skips the rest, which keep their earlier
    // values, and one error box appears.
    try {
        UserLoc = Settings::GetSetting(kUserInfo, "UserLoc", "Location of observer");
        UserInst = Settings::GetSetting(kUserInfo, "UserInst", "CCD camera used");
        UserName = Settings::GetSetting(kUserInfo, "UserName", "");
        // The preferences window stores the position in its 25-entry list.
        TimeZone = GetSettingInteger(kUserInfo, "TimeZone", 0, 24, 4);
        UserFocalLength = GetSettingSingle(kUserInfo, "UserFocalLength", 10, 32000, 2000);
    } catch (const std::exception&) {
        showError("Error getting user preferences from Registry.");
    }
}

void ReadColorWeights() {
    struct Weight {
        const char* key;
        float* global;
    };
    const Weight weights[] = {{"RedWeight", &RedWeight},         {"GreenWeight", &GreenWeight},
                              {"BlueWeight", &BlueWeight},       {"CyanWeight", &CyanWeight},
                              {"MagentaWeight", &MagentaWeight}, {"YellowWeight", &YellowWeight}};
    for (const auto& w : weights) {
        // Each weight is read in 0.1 to 10 with default 1; a read that throws sets that weight to
        // 1 and writes "1.0" over the stored value.
        try {
            *w.global = GetSettingSingle(kUserInfo, w.key, 0.1f, 10, 1);
        } catch (const std::exception&) {
            *w.global = 1;
            Settings::SaveSetting(kUserInfo, w.key, "1.0");  // 1 in the picture "0.0##"
        }
    }
}

void ReadFormatSettings() {
    // As in ReadUserInfo, the first failing key skips every later key in this block.
    try {
        JPEGPredictor = GetSettingLong(kUserInfo, "JPEGPredictor", 1, 7, 5);
        JPEGQuality = GetSettingLong(kUserInfo, "JPEGQuality", 1, 100, 85);
        JPEGDecimation = GetSettingLong(kUserInfo, "JPEGDecimation", 0, 11, 1);
        JPEGType = GetSettingLong(kUserInfo, "JPEGType", 0, 2, 1);
        FITSSaveFormat = GetSettingInteger(kUserInfo, "FITSSaveFormat", -64, 64, -32);
        // Of the numbers the read can give, only 8, 16, 32, 64 and -64 are kept as they are; any
        // other, such as 12 or -16, becomes -32, which also covers -32 itself.
        switch (FITSSaveFormat) {
        case 8: case 16: case 32: case 64: case -64: break;
        default: FITSSaveFormat = -32;
        }
        FITSCoersion = GetSettingInteger(kUserInfo, "FITSCoersion", 0, 3, 0);
        TIFFDepth = GetSettingInteger(kUserInfo, "TIFFDepth", 8, 16, 8);
        // Any depth but 16, such as 12, becomes 8.
        if (TIFFDepth != 16) TIFFDepth = 8;
        FITSErrNoTell = GetSettingInteger(kUserInfo, "FITSErrNoTell", 0, 1, 0);
        CleanupAAFITS = GetSettingInteger(kUserInfo, "CleanupAAFITS", 0, 1, 0);
        SaveAlignData = GetSettingInteger(kUserInfo, "SaveAlignData", 0, 1, 1);
    } catch (const std::exception&) {
        showError("Error getting format settings from Registry.");
    }
}

void ReadToolOnTop() {
    try {
        // Stored as a boolean, but kept as 0 or 1.
        ToolOnTop = GetSettingBoolean(kUserInfo, "ToolOnTop", false) ? 1 : 0;
    } catch (const std::exception&) {
        // A failed read turns the option on rather than leaving it at its initial off.
        ToolOnTop = 1;
    }
    // The tool timer is only started when the option is on; with it off, nothing here stops it.
    if (ToolOnTop > 0 && StartupHooks.enableToolTimer) StartupHooks.enableToolTimer();
    // Clears KOR::Busy whether or not the read succeeded.
    Busy = false;
}

void ReadAutoSizeWhenZoomed() {
    try {
        AutoSizeWhenZoomed = GetSettingBoolean(kUserInfo, "AutoSizeWhenZoomed", true);
    } catch (const std::exception&) {
        AutoSizeWhenZoomed = true;
    }
}

void ReadWindowSettings() {
    try {
        // WinSave is stored as text. The number is parsed, rounded to nearest and taken only if it
        // fits int16_t; otherwise, or on an exception, WinSave keeps its previous value.
        double v = std::nearbyint(NumberFormat::Val(Settings::GetSetting(kUserInfo, "WinSave", "0")));
        if (v >= INT16_MIN && v <= INT16_MAX) WinSave = static_cast<int16_t>(v);
    } catch (const std::exception&) {
    }
    bool show = true;
    // With WinSave 0 the toolbar is always shown; only with saved positions does the stored
    // ToolBar flag count, and any text but "1" hides it.
    if (WinSave != 0) {
        try {
            show = Settings::GetSetting(QStringLiteral("WinState"), "ToolBar", "1") == "1";
        } catch (const std::exception&) {
            show = true;
        }
    }
    if (StartupHooks.showMainToolbar) StartupHooks.showMainToolbar(show);
}

void ReadStartupSettings(const std::function<void()>& mainWindowParameters) {
    guarded(ReadPathInfo);
    if (mainWindowParameters) guarded(mainWindowParameters);
    guarded(ReadBayerSettings);
    guarded(ReadDefaultBayerType);
    guarded(ReadUserInfo);
    guarded(ReadColorWeights);
    guarded(ReadFormatSettings);
    guarded(ReadToolOnTop);
    guarded(ReadAutoSizeWhenZoomed);
    guarded(ReadWindowSettings);
    // The camera table loads last, after every setting reader has run.
    guarded(LoadCameraTable);
}

}  // namespace KOR
