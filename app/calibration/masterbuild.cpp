/*
 * Builds the master bias, dark and flat from frame lists through the average and median master
 * builders, then takes the header (and for average flats the planes) from the staging record
 * KOR::CCDImage and clears that record. Each build empties its master first, and an
 * EmptyUnlessDone guard empties it again, along with the staging record, on any early return or
 * exception unless the build ends with guard.done(). A successful build turns on its "to Image"
 * menu item, sets its Loaded flag to -1 and may set CalibrationReady and Auto-Calibrate.
 * Flat-darks are combined before the flats, subtracted through fpMerge, and the flat is then
 * normalised.
 */
#include "calibration/masterbuild.h"

#include "binder/binder.h"
#include "calibration/darkmatch.h"
#include "calibration/mastermenus.h"
#include "calibration/masterstore.h"
#include "cameraraw/dslr.h"
#include "combine/average.h"
#include "combine/combineframes.h"
#include "combine/median.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "base/procerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "ui/ui.h"

namespace Calibration {
namespace {

// The subtraction passes weights 1 and -1 for the flat and the flat-dark, with the flat's own
// array as the last argument; a nonzero return is a status that KOR::FPStatusText turns into text.
const binder::Export<int32_t(float, SAFEARRAY**, float, SAFEARRAY**, float, SAFEARRAY**)> fpMerge{"libkor32fp.so",
                                                                                                   "fpMerge"};

const QString kWindowsTitle = QStringLiteral("KOR for Windows");

// Runs the clear of a master unless the build was marked done.
class EmptyUnlessDone {
public:
    explicit EmptyUnlessDone(void (*clear)()) : clear_(clear) {}
    // The destructor runs on every exit path, exceptions included, so a failed or interrupted
    // build never leaves a half-made master or a stale combine result in the staging record.
    ~EmptyUnlessDone() {
        if (done_) return;
        clear_();
        FileIO::ClearCCDImage();
    }
    // Returning true lets each build end with "return guard.done();", which marks success and
    // gives the result in one step.
    bool done() {
        done_ = true;
        return true;
    }

private:
    void (*clear_)();
    bool done_ = false;
};

// The average or median master of one kind; the median builder empties the
// list it gets, so it gets a copy.
bool combine(const QStringList& Files, int Count, int32_t FrameType, CombineChoice How, QWidget* LockedWindow) {
    // The average builder takes the list by reference; only the median path needs the copy made
    // below.
    if (How == CombineChoice::Average) return Median::AvgCombineMaster(Files, Count, FrameType, LockedWindow);
    QStringList names = Files;
    return Median::MedianCombineMaster(names, Count, FrameType, How == CombineChoice::NormalizedMedian, LockedWindow);
}

// Both median choices store 1, so a saved master's history line reads "Median" for a normalised
// median as well.
int32_t medianFlag(CombineChoice How) { return How == CombineChoice::Average ? 0 : 1; }

// A result of 0 from FirstOpenDoc means no document window is open, and Auto-Calibrate then stays
// off.
bool imageOpen() { return DocManagement::FirstOpenDoc() != 0; }

// Flat - FlatDark into a new plane.
VBArray<float> lessFlatDark(const VBArray<float>& Flat, const VBArray<float>& FlatDark) {
    // Both planes are copied because fpMerge needs mutable array pointers; the caller's planes are
    // left as they were.
    VBArray<float> out = Flat;
    VBArray<float> dark = FlatDark;
    const int32_t status = fpMerge(1.0f, out.ppsa(), -1.0f, dark.ppsa(), 0.0f, out.ppsa());
    // A grey flat-dark under colour flats (or the reverse) has no plane to subtract.
    if (status != 0) throw KorError(5, KOR::FPStatusText(status).toStdString(), "cmdCreateMasterFlat");
    return out;
}

// False after the message, e.g. colour "Red " gives "Error, Average Value of zero for Red Flat
// Frame."; a grey flat passes "" and the message has no colour word.
bool normalized(VBArray<float>& Plane, const char* colour) {
    if (NormalizeMasterFlat(Plane)) return true;
    Ui::get().msgBox(QStringLiteral("Error, Average Value of zero for %1Flat Frame.").arg(QString::fromLatin1(colour)),
                     Ui::Exclamation, kWindowsTitle);
    return false;
}

}  // namespace

bool BiasCovered() { return BiasLoaded || UseBiasConstant || DarkMode == dkSimpleSubtract; }

bool BuildMasterBias(const QStringList& Files, int Count, CombineChoice How, QWidget* LockedWindow) {
    // The guard exists before the first clear, so the clear also runs again if anything below
    // fails.
    EmptyUnlessDone guard(&ToolManagement::ClearMasterBias);
    ToolManagement::ClearMasterBias();
    // The lists are indexed from 1, so element 0 is never read.
    for (int i = 1; i <= Count; ++i) AddBiasArrayItem(Files[i]);
    BiasMedianCombine = medianFlag(How);
    if (!combine(Files, Count, itBiasFrame, How, LockedWindow)) return false;
    BiasHeader.takeFrom(KOR::CCDImage);
    FileIO::ClearCCDImage();
    Menus::SetItemEnabled("mnuCalBias2Image", true);
    // -1 is the store's true value for these flags.
    BiasLoaded = -1;
    UseBiasConstant = 0;
    // A new bias enables Auto-Calibrate only when both flat and dark are loaded, while readiness
    // also accepts a disabled flat step.
    if (imageOpen() && FlatLoaded && DarkLoaded) Menus::SetAutoCalibrateEnabled(true);
    if ((FlatLoaded || !FlatEnabled) && DarkLoaded) CalibrationReady = -1;
    return guard.done();
}

bool BuildMasterDark(const QStringList& Files, int Count, CombineChoice How, QWidget* LockedWindow) {
    EmptyUnlessDone guard(&ClearMasterDark);
    ClearMasterDark();
    for (int i = 1; i <= Count; ++i) AddDarkArrayItem(Files[i]);
    DarkMedianCombine = medianFlag(How);
    if (!combine(Files, Count, itDarkFrame, How, LockedWindow)) return false;
    DarkHeader.takeFrom(KOR::CCDImage);
    DarkImageType = KOR::CCDImage.ImageType;
    FileIO::ClearCCDImage();
    // Only automatic matching with a grey dark gets a hot-pixel table; it is built from MasterDark
    // after the staging record is cleared, and an error here leaves the guard to empty the dark.
    if (DarkMode == dkAutoMatch && DarkImageType == itImageFrame) BuildHotPixelTable();
    Menus::SetItemEnabled("mnuCalDark2Image", true);
    DarkLoaded = -1;
    const bool ready = (FlatLoaded || !FlatEnabled) && BiasCovered();
    if (imageOpen() && ready) Menus::SetAutoCalibrateEnabled(true);
    if (ready) CalibrationReady = -1;
    return guard.done();
}

bool BuildMasterFlat(const QStringList& Files, int Count, CombineChoice How, const FlatDarkSet* FlatDarks,
                     QWidget* LockedWindow) {
    EmptyUnlessDone guard(&NewFlat);
    CCDImageRecord& r = KOR::CCDImage;
    VBArray<float> darkRed, darkGreen, darkBlue;
    int16_t darkW = 0, darkH = 0;
    // The flat-darks go through the same staging record as the flats, so their planes and size are
    // copied out before the flat combine overwrites it; a grey flat-dark is kept in darkRed.
    if (FlatDarks) {
        if (!combine(FlatDarks->Files, FlatDarks->Count, itFlatDarkFrame, FlatDarks->How, LockedWindow)) return false;
        darkW = r.ImageWidth;
        darkH = r.ImageHeight;
        if (Median::IsColorKind(r.ImageType)) {
            darkRed = r.RedImage;
            darkGreen = r.GrnImage;
            darkBlue = r.BluImage;
        } else {
            darkRed = r.FPDImage;
        }
        FileIO::ClearCCDImage();
    }
    NewFlat();
    for (int i = 1; i <= Count; ++i) AddFlatArrayItem(Files[i]);
    // Colour is judged from the first flat file's kind alone.
    const bool colour = Median::IsColorKind(FileIO::GetImageTypeOfFile(Files.value(1)));
    FlatMedianCombine = medianFlag(How);
    if (How == CombineChoice::Average) {
        if (!Median::AvgCombineMaster(Files, Count, itFlatFrame, LockedWindow)) return false;
        // The flat-dark size read before the combine is compared with the flat size held once the
        // flats are combined.
        if (FlatDarks && (darkH != FlatHeight || darkW != FlatWidth)) {
            Ui::get().msgBox(QStringLiteral("Flats and Flat-Darks are of different sizes!"), Ui::OKOnly, kWindowsTitle);
            return false;
        }
        if (colour) {
            MasterFlat = FlatDarks ? lessFlatDark(r.RedImage, darkRed) : r.RedImage;
            MasterFlatGreen = FlatDarks ? lessFlatDark(r.GrnImage, darkGreen) : r.GrnImage;
            MasterFlatBlue = FlatDarks ? lessFlatDark(r.BluImage, darkBlue) : r.BluImage;
        } else {
            MasterFlat = FlatDarks ? lessFlatDark(r.FPDImage, darkRed) : r.FPDImage;
        }
    } else {
        // On the median path the flat-dark subtraction is done inside the builder, which gets
        // darkRed as the plane to subtract.
        const bool normalize = How == CombineChoice::NormalizedMedian;
        QStringList names = Files;
        const bool ok = FlatDarks ? Median::MedianCombineMasterFlat(names, Count, itFlatFrame, darkRed, normalize,
                                                                    LockedWindow)
                                  : Median::MedianCombineMaster(names, Count, itFlatFrame, normalize, LockedWindow);
        if (!ok) return false;
    }
    FlatHeader.takeFrom(r);
    FileIO::ClearCCDImage();
    // A camera-raw flat is normalised per colour site by NormalizeBayerFlat, whose nonzero return
    // means a plane averaged zero.
    if (FlatIsRaw) {
        // Left unnormalised, a raw flat would divide every frame by its raw
        // counts and leave it near zero: refuse it as a grey flat is refused.
        if (DSLR::NormalizeBayerFlat(MasterFlat) != 0) {
            Ui::get().msgBox(QStringLiteral("Error, Average Value of zero for Flat Frame."), Ui::Exclamation,
                             kWindowsTitle);
            return false;
        }
    } else if (colour) {
        // The checks stop at the first colour that averages zero; the guard then empties every
        // flat plane.
        if (!normalized(MasterFlat, "Red ") || !normalized(MasterFlatGreen, "Green ") ||
            !normalized(MasterFlatBlue, "Blue "))
            return false;
    } else if (!normalized(MasterFlat, "")) {
        return false;
    }
    Menus::SetItemEnabled("mnuCalFlat2Image", true);
    FlatLoaded = -1;
    if (imageOpen()) Menus::SetAutoCalibrateEnabled(true);
    // A flat makes calibration ready when a dark is loaded or the dark step is off; the bias is
    // not checked here.
    if (DarkLoaded || !DarkEnabled) CalibrationReady = -1;
    return guard.done();
}

}  // namespace Calibration
