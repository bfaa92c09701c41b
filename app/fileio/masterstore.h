// The master frame store: the master bias, dark, flat and defect map of the
// running program, each with its size, frame count, combine method, header
// texts and the list of source files shown under Calibrate > Master Frames,
// and the settings the calibration steps obey. Nothing of it is stored in the
// settings: every run starts empty. Truth values are 16-bit, true = -1.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "safearray/vbarray.h"

namespace Calibration {

// The values of DarkMode and of BiasMode (the variables below carry the names).
enum : int32_t { dkSimpleSubtract = 1, dkAutoMatch = 2, dkConstScale = 3 };
enum : int16_t { bmNone = 0, bmConstant = 1, bmFrame = 2 };
enum CalibrationProtocol : int32_t { cpBasic = 0, cpStandard = 1, cpAdvanced = 2, cpReset = 99 };
// The codes of a classified defect map.
enum DefectClass : int32_t { dcGood = 0, dcSingle = 1, dcCluster = 2, dcColumn = 3, dcRow = 4 };

// The FITS header texts kept with a master, taken from the staging record
// when the master is built and given back to it when the master is saved.
struct MasterHeader {
    QString FITSDate, FITSExposure, FITSInstrument, FITSObservat, FITSObserver, FITSTime, FITSTelescope;

    // From and into the staging record (CCDImageRecord) or an image document
    // (mdiDoc), which name the texts alike. The defect map keeps five of the
    // seven (no exposure, no telescope).
    template <typename From>
    void takeFrom(const From& from, bool defectMap = false) {
        copy(from, *this, defectMap);
    }
    template <typename To>
    void putInto(To& to, bool defectMap = false) const {
        copy(*this, to, defectMap);
    }
    // The exposure in seconds that the text gives, read as the FITS reader
    // reads an EXPTIME card; the numeric exposure goes with the text.
    float Exposure() const;

private:
    template <typename From, typename To>
    static void copy(const From& from, To& to, bool defectMap) {
        to.FITSDate = from.FITSDate;
        to.FITSInstrument = from.FITSInstrument;
        to.FITSObservat = from.FITSObservat;
        to.FITSObserver = from.FITSObserver;
        to.FITSTime = from.FITSTime;
        if (defectMap) return;
        to.FITSExposure = from.FITSExposure;
        to.FITSTelescope = from.FITSTelescope;
    }
};

// One entry of the hot-pixel table of automatic dark matching.
struct HotPixel {
    float x = 0, y = 0, amplitude = 0;
};

// Master dark (for a colour dark MasterDark is its red plane).
extern VBArray<float> MasterDark, MasterDarkGreen, MasterDarkBlue;
extern int16_t DarkLoaded;
extern int16_t DarkWidth, DarkHeight;
extern int16_t DarkFrameCount;
extern int32_t DarkMedianCombine;  // 1 median, 0 average
extern int32_t DarkImageType;      // itColor marks a colour dark
extern MasterHeader DarkHeader;
extern std::vector<HotPixel> HotPixelTable;  // entry i (1-based) at [i - 1]
extern int32_t HotPixelCount;
// True while the table was built from the master dark now held: storing a
// master dark (SetDarkLoaded) clears it, BuildHotPixelTable sets it.
extern int16_t HotPixelTableCurrent;
extern int16_t DarkListCount;
extern QStringList DarkList;       // the names of "Master Dark Contents", in order

// Master flat, normalised to mean 1.
extern VBArray<float> MasterFlat, MasterFlatGreen, MasterFlatBlue;
extern int16_t FlatLoaded;
extern int16_t FlatIsRaw;
extern int16_t FlatWidth, FlatHeight;
extern int16_t FlatFrameCount;
extern int32_t FlatMedianCombine;
extern MasterHeader FlatHeader;
extern int16_t FlatListCount;
extern QStringList FlatList;

// Master bias, or a bias constant.
extern VBArray<float> MasterBias;
extern int16_t BiasLoaded;
extern int16_t BiasWidth, BiasHeight;
extern int16_t BiasFrameCount;
extern int32_t BiasMedianCombine;
extern int16_t UseBiasConstant;
extern float BiasConstant;
extern MasterHeader BiasHeader;
extern int16_t BiasListCount;
extern QStringList BiasList;

// Defect map: 0 good, 1..4 the class code of a defective pixel.
extern VBArray<float> DefectMap;
extern int16_t DefectMapLoaded;
extern int16_t DefectWidth, DefectHeight;
extern MasterHeader DefectHeader;  // five of the seven texts
extern QString DefectListName;     // the one entry of "Master Defect Contents"

// Step settings, written by the setup window.
extern int16_t CalibrationReady;  // every master the ticked steps need is present
extern int32_t Protocol;
extern int16_t DarkEnabled, BiasEnabled, FlatEnabled, DefectEnabled;
extern int32_t DarkMode;
extern float DarkScaleConstant;
extern int16_t BiasMode;

// The start-up state: every master empty (2 x 2 zeros), sizes 2, flags false,
// basic protocol, simple dark subtraction with factor 1, no bias removal.
void InitializeMasterStore();

// The clear operations: each empties its master and its list ("(Buffer
// Empty)" shown) and disables the commands that use the master.
void ClearMasterDark();
void NewFlat();  // traps its own errors
void ClearDefectMap();  // only while a defect map is present

// A master dark or flat is present; with an image open its Manual
// Calibration item comes on. The file name is not used. A new master dark
// no longer matches the hot-pixel table until the table is built again.
void SetDarkLoaded(const QString& FileName);
void SetFlatLoaded(const QString& FileName);

// A master a combiner built from Count frames (dark, flat or bias by
// FrameType) becomes the store's, with its size, count and loaded state.
void StoreBuiltMaster(int32_t FrameType, VBArray<float> Plane, int16_t Count, const QString& FirstFile);

// One name for a Contents list; a name already listed is not listed again.
void AddDarkArrayItem(const QString& FileName);
void AddFlatArrayItem(const QString& FileName);
void AddBiasArrayItem(const QString& FileName);
// The one entry of the defect list.
void SetDefectArrayItem(const QString& FileName);

// Divides the plane by the mean of its central region (finite pixels only)
// and puts 1.0 in the pixels that are then 0. False, the plane unchanged,
// when that mean is 0 or the region holds no finite pixel.
bool NormalizeMasterFlat(VBArray<float>& Plane);

}  // namespace Calibration

namespace ToolManagement {
// Empties the master bias, its list and the bias-constant choice.
void ClearMasterBias();
}  // namespace ToolManagement
