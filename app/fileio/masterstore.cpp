/*
 * Holds the master bias, dark, flat and defect map as namespace globals, each with its size,
 * count, header texts and Contents name list, and keeps the main-window items in step through
 * Menus. A master becomes present through StoreBuiltMaster, or SetDarkLoaded and SetFlatLoaded
 * directly, and its loaded flag becomes -1. Each clear function drops its plane, empties its list
 * and menu entries and turns its commands off. NormalizeMasterFlat scales a flat plane in place
 * through the external fpMultConst routine.
 */
#include "fileio/masterstore.h"

#include <algorithm>
#include <cmath>

#include "base/numberformat.h"
#include "base/procerror.h"
#include "binder/binder.h"
#include "fileio/documenttypes.h"
#include "fileio/mastermenus.h"
#include "settings/shellstate.h"
#include "fileio/ccdimage.h"

namespace Calibration {

// The exposure is read from the text each time, so the number always follows the text.
float MasterHeader::Exposure() const { return float(NumberFormat::Val(FITSExposure)); }

// Static values are the start-up state, as InitializeMasterStore sets it.
VBArray<float> MasterDark{0, 1, 0, 1}, MasterDarkGreen{0, 1, 0, 1}, MasterDarkBlue{0, 1, 0, 1};
// Loaded flags are 0 or -1, so test them for non-zero, not for 1.
int16_t DarkLoaded = 0;
// 2 x 2 matches the placeholder plane, whose bounds are 0..1 on each axis.
int16_t DarkWidth = 2, DarkHeight = 2;
int16_t DarkFrameCount = 0;
int32_t DarkMedianCombine = 0;
int32_t DarkImageType = 0;
MasterHeader DarkHeader;
std::vector<HotPixel> HotPixelTable;
int32_t HotPixelCount = 0;
int16_t HotPixelTableCurrent = 0;
int16_t DarkListCount = 0;
QStringList DarkList;

VBArray<float> MasterFlat{0, 1, 0, 1}, MasterFlatGreen{0, 1, 0, 1}, MasterFlatBlue{0, 1, 0, 1};
int16_t FlatLoaded = 0;
int16_t FlatIsRaw = 0;
int16_t FlatWidth = 2, FlatHeight = 2;
int16_t FlatFrameCount = 0;
int32_t FlatMedianCombine = 0;
MasterHeader FlatHeader;
int16_t FlatListCount = 0;
QStringList FlatList;

VBArray<float> MasterBias{0, 1, 0, 1};
int16_t BiasLoaded = 0;
int16_t BiasWidth = 2, BiasHeight = 2;
int16_t BiasFrameCount = 0;
int32_t BiasMedianCombine = 0;
int16_t UseBiasConstant = 0;
float BiasConstant = 0;
MasterHeader BiasHeader;
int16_t BiasListCount = 0;
QStringList BiasList;

VBArray<float> DefectMap{0, 1, 0, 1};
int16_t DefectMapLoaded = 0;
int16_t DefectWidth = 0, DefectHeight = 0;
MasterHeader DefectHeader;
QString DefectListName;

int16_t CalibrationReady = 0;
int32_t Protocol = cpBasic;
int16_t DarkEnabled = 0, BiasEnabled = 0, FlatEnabled = 0, DefectEnabled = 0;
int32_t DarkMode = dkSimpleSubtract;
float DarkScaleConstant = 1.0f;
int16_t BiasMode = bmNone;

namespace {

// Bound by name from libkor32fp.so; NormalizeMasterFlat passes it the plane's SAFEARRAY and the
// factor 1 / mean.
binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};

// Bounds 0..1 by 0..1, a 2 x 2 plane of zeros that stands for every empty master.
VBArray<float> emptyPlane() { return VBArray<float>(0, 1, 0, 1); }

// Appends a name to a Contents list unless it is listed already; element 0
// of the menu array holds "-", which counts as listed too.
void addListItem(QStringList& list, int16_t& count, const char* array, const char* separator,
                 const QString& FileName) {
    // Duplicates are dropped before any menu change, so the list and the menu array hold the same
    // names.
    if (FileName == QLatin1String("-") || list.contains(FileName)) return;
    list.append(FileName);
    // count mirrors list.size() after each append, narrowed to 16 bits.
    count = int16_t(list.size());
    Menus::AppendEntry(array, separator, FileName);
}

void emptyList(QStringList& list, int16_t& count, const char* array, const char* separator) {
    Menus::EmptyList(array, separator);
    list.clear();
    count = 0;
}

}  // namespace

// Resets every global of the store to its start-up value, but switches no menu item, unlike the
// clear functions.
void InitializeMasterStore() {
    for (VBArray<float>* p : {&MasterDark, &MasterDarkGreen, &MasterDarkBlue, &MasterFlat, &MasterFlatGreen,
                              &MasterFlatBlue, &MasterBias, &DefectMap})
        *p = emptyPlane();
    DarkWidth = DarkHeight = FlatWidth = FlatHeight = BiasWidth = BiasHeight = 2;
    DefectWidth = DefectHeight = 0;
    DarkLoaded = FlatLoaded = FlatIsRaw = BiasLoaded = DefectMapLoaded = CalibrationReady = 0;
    DarkFrameCount = FlatFrameCount = BiasFrameCount = 0;
    DarkMedianCombine = FlatMedianCombine = BiasMedianCombine = 0;
    DarkImageType = 0;
    // Assigning {} empties all seven texts of each header.
    DarkHeader = FlatHeader = BiasHeader = DefectHeader = {};
    HotPixelTable.clear();
    HotPixelCount = 0;
    HotPixelTableCurrent = 0;
    DarkList.clear();
    FlatList.clear();
    BiasList.clear();
    DefectListName.clear();
    DarkListCount = FlatListCount = BiasListCount = 0;
    UseBiasConstant = 0;
    BiasConstant = 0;
    Protocol = cpBasic;
    DarkEnabled = BiasEnabled = FlatEnabled = DefectEnabled = 0;
    DarkMode = dkSimpleSubtract;
    DarkScaleConstant = 1.0f;
    BiasMode = bmNone;
}

// The dark's hot-pixel table, header, image type and combine method are left as they are.
void ClearMasterDark() {
    Menus::SetItemEnabled("mnuSubDark", false);
    // Showing an empty master would make a window of the 2 x 2 placeholder.
    Menus::SetItemEnabled("mnuCalDark2Image", false);
    DarkFrameCount = 0;
    DarkLoaded = 0;
    MasterDark = emptyPlane();
    MasterDarkGreen = emptyPlane();
    MasterDarkBlue = emptyPlane();
    emptyList(DarkList, DarkListCount, "mnuDarkArray", "mnuDarkSep");
    DarkWidth = DarkHeight = 1;
}

// Takes the same steps as ClearMasterDark, for the flat. Any exception is caught and reported
// under the name NewFlat, so it never reaches the caller; FlatIsRaw is kept.
void NewFlat() {
    try {
        Menus::SetItemEnabled("mnuDivFlat", false);
        Menus::SetItemEnabled("mnuCalFlat2Image", false);
        FlatFrameCount = 0;
        FlatLoaded = 0;
        MasterFlat = emptyPlane();
        MasterFlatGreen = emptyPlane();
        MasterFlatBlue = emptyPlane();
        emptyList(FlatList, FlatListCount, "mnuFlatArray", "mnuFlatSep");
        FlatWidth = FlatHeight = 1;
    } catch (...) {
        KOR::ShowProcedureError("NewFlat");
    }
}

void ClearDefectMap() {
    // With no defect map present it returns at once, leaving the menu untouched.
    if (!DefectMapLoaded) return;
    Menus::SetItemEnabled("mnuCalDefect2Image", false);
    DefectMapLoaded = 0;
    DefectMap = emptyPlane();
    // Calls Menus::EmptyList directly, because the defect map keeps its one name in DefectListName
    // rather than in a list.
    Menus::EmptyList("mnuDefectArray", "mnuDefectSep");
    DefectListName.clear();
    DefectWidth = DefectHeight = 1;
}

void SetDarkLoaded(const QString&) {
    DarkLoaded = -1;
    HotPixelTableCurrent = 0;
    // Without an open image the item keeps its state, which is off after ClearMasterDark.
    if (KOR::ImageLoaded) Menus::SetItemEnabled("mnuSubDark", true);
}

void SetFlatLoaded(const QString&) {
    FlatLoaded = -1;
    if (KOR::ImageLoaded) Menus::SetItemEnabled("mnuDivFlat", true);
}

void StoreBuiltMaster(int32_t FrameType, VBArray<float> Plane, int16_t Count, const QString& FirstFile) {
    // One plus the upper bounds of dimensions 1 and 2: bounds 0..511 and 0..383 give 512 x 384.
    // Both are read before the plane is moved away.
    const auto width = int16_t(Plane.ubound(1) + 1);
    const auto height = int16_t(Plane.ubound(2) + 1);
    switch (FrameType) {
    case itDarkFrame:
        MasterDark = std::move(Plane);
        DarkWidth = width;
        DarkHeight = height;
        DarkFrameCount = Count;
        SetDarkLoaded(FirstFile);
        break;
    case itFlatFrame:
        MasterFlat = std::move(Plane);
        FlatWidth = width;
        FlatHeight = height;
        FlatFrameCount = Count;
        SetFlatLoaded(FirstFile);
        break;
    // The bias sets BiasLoaded itself and enables no menu item.
    case itBiasFrame:
        MasterBias = std::move(Plane);
        BiasLoaded = -1;
        BiasWidth = width;
        BiasHeight = height;
        BiasFrameCount = Count;
        break;
    // Any other frame type leaves the store unchanged, and the plane is discarded.
    default:
        break;
    }
}

void AddDarkArrayItem(const QString& FileName) {
    addListItem(DarkList, DarkListCount, "mnuDarkArray", "mnuDarkSep", FileName);
}

void AddFlatArrayItem(const QString& FileName) {
    addListItem(FlatList, FlatListCount, "mnuFlatArray", "mnuFlatSep", FileName);
}

void AddBiasArrayItem(const QString& FileName) {
    addListItem(BiasList, BiasListCount, "mnuBiasArray", "mnuBiasSep", FileName);
}

void SetDefectArrayItem(const QString& FileName) {
    DefectListName = FileName;
    Menus::SetOnlyEntry("mnuDefectArray", "mnuDefectSep", FileName);
}

bool NormalizeMasterFlat(VBArray<float>& Plane) {
    const int32_t X = Plane.ubound(1), Y = Plane.ubound(2);
    // The margin m is a tenth of the shorter upper bound. For upper bounds 511 and 383, m = 38, so
    // x runs 38..473 and y runs 38..345.
    const int32_t m = std::min(X, Y) / 10;
    double sum = 0;
    int64_t count = 0;
    for (int32_t y = m; y <= Y - m; ++y)
        for (int32_t x = m; x <= X - m; ++x) {
            const float v = Plane(x, y);
            // One bad pixel must not turn the whole flat into NaN.
            if (!std::isfinite(v)) continue;
            sum += v;
            ++count;
        }
    // With no finite pixel, count is 0 and the mean is 0, which takes the same false return.
    const float mean = count ? float(sum / double(count)) : 0.0f;
    // The plane is changed only past this point.
    if (mean == 0) return false;
    fpMultConst(Plane.ppsa(), 1.0f / mean);
    // After scaling, exact zeros become 1, the neutral value of a mean-1 flat.
    for (float& v : Plane.vec())
        if (v == 0) v = 1.0f;
    return true;
}

}  // namespace Calibration

namespace ToolManagement {

// Clears the bias-constant choice too, but BiasConstant and BiasMode keep their values.
void ClearMasterBias() {
    using namespace Calibration;
    Menus::SetItemEnabled("mnuCalBias2Image", false);
    BiasFrameCount = 0;
    BiasLoaded = 0;
    UseBiasConstant = 0;
    MasterBias = emptyPlane();
    emptyList(BiasList, BiasListCount, "mnuBiasArray", "mnuBiasSep");
    BiasWidth = BiasHeight = 1;
}

}  // namespace ToolManagement
