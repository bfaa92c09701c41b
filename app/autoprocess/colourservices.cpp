/*
 * Builds the colour master of an autoprocess run and supplies the colour steps for its frames.
 * Both openers load into the global KOR::CCDImage and create the master document through
 * MasterInTheMaking. That object makes the document the run's master at once and undoes this in
 * its destructor unless done() was reached; both openers end in finishMaster. DeBayerCCDImage
 * turns a frame's mosaic into red, green and blue planes, using the master's camera data and the
 * white balance setting. The two transforms move the colour planes and update the pixel geometry
 * only when the library reports 0.
 */
#include "autoprocess/colourservices.h"

#include "autoprocess/multiprocstate.h"
#include "autoprocess/transforms.h"
#include "calibration/calibrate.h"
#include "fileio/masterstore.h"
#include "cameraraw/bayertype.h"
#include "cameraraw/dslr.h"
#include "cameraraw/rawcalls.h"
#include "document/displaypanel.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "document/mdiview.h"
#include "base/procerror.h"
#include "error/korerror.h"
#include "fileio/filetype.h"
#include "fileio/fitsload.h"
#include "fileio/tiffreader.h"
#include "settings/startup.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "ui/ui.h"

namespace DSLR {
namespace {

using namespace Calls;
using namespace MultiProc::Calls;
using KOR::StatusSession;

const binder::Export<int32_t(Plane, Plane, float)> fpNoise{"libkor32fp.so", "fpNoise"};

// Gives all three colour planes the same zero-based bounds of width by height.
void redimColour(CCDImageRecord& r, int32_t width, int32_t height) {
    for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) p->redim2(0, width - 1, 0, height - 1);
}

// A master document in the making: it becomes the run's master as soon as it
// exists (the demosaic reads its camera data), and is closed again, the
// master forgotten, when the load does not reach its end.
class MasterInTheMaking {
public:
    explicit MasterInTheMaking(MultiProcVariables& Run) : run_(Run) {}
    // Runs on every exit from an opener's try block, early returns included, and undoes the load
    // only when done() was never called.
    ~MasterInTheMaking() {
        if (done_) return;
        try {
            // The run's master fields are reset and the document is closed only when create()
            // stored a document slot.
            if (made_.slot() != 0) {
                run_.MasterDoc = 0;
                run_.MasterHandle = DocHandle();
                // The document may already have been closed while events ran; only a document that
                // is still open is closed here.
                if (made_.alive()) DocManagement::CloseToolDoc(made_.slot());
            }
            // The staging record is cleared on every abandoned load, whether or not a document was
            // created.
            FileIO::ClearCCDImage();
        } catch (...) {
            // A load that failed stays failed; nothing more can be undone.
        }
    }
    MasterInTheMaking(const MasterInTheMaking&) = delete;
    MasterInTheMaking& operator=(const MasterInTheMaking&) = delete;

    // Registers the new document as the run's master before returning, so DeBayerCCDImage can find
    // it through Run.MasterHandle.
    mdiDoc& create(int32_t width, int32_t height) {
        const int16_t slot = DocManagement::CreateNewDocument(int16_t(width), int16_t(height), 0, itColor);
        made_ = DocHandle::ofSlot(slot);
        run_.MasterDoc = slot;
        run_.MasterHandle = made_;
        return made_.require();
    }
    // The document after events ran; error 91 when it was closed meanwhile.
    mdiDoc& doc() const { return made_.require(); }
    void done() { done_ = true; }

private:
    MultiProcVariables& run_;
    DocHandle made_;
    bool done_ = false;
};

// What both openers do once the colour planes are in the staging record:
// noise filter, colour model, caption, display. Progress 4 to 8.
void finishMaster(MultiProcVariables& Run, MasterInTheMaking& master, StatusSession& status,
                  const QString& MasterText, bool rawHeader, bool frontBeforeDisplay) {
    // Progress runs through steps 4 to 8 in a fixed order. done() is called last, so a throw
    // anywhere before it, including error 91 from doc(), leaves the destructor to close the
    // document.
    CCDImageRecord& r = KOR::CCDImage;
    status.step(4);
    if (Run.NoiseFilter) {
        status.setCaption(QStringLiteral("Noise filtering color channels..."));
        KOR::DoEvents();
        // The filter works on the RGB planes before they are combined into the document's colour
        // model.
        NoiseFilterColorPlanes(r, Run.Deviation);
    }
    status.step(5);
    status.setCaption(QStringLiteral("Building internal color model..."));
    KOR::DoEvents();
    mdiDoc& d = master.doc();
    d.Color_CombineRGBImages_to_LumHueSat(r.RedImage, r.GrnImage, r.BluImage, 0, 0, 0, 1, 1, 1);
    KOR::ImageLoaded = true;
    d.SetCaption(QStringLiteral("[") + QString::number(d.Number) + QStringLiteral("] Master Image: ") + MasterText);
    d.FileName = MasterText;
    d.ImageModified = false;
    d.HistoryChange = false;
    if (rawHeader) d.LoadDSLRHeaderLines();
    status.step(6);
    DisplayPanel::get().ShowPanel();
    if (mdiView* panel = mdiView::ifLoaded()) {
        panel->PixelHeight = panel->PixelWidth = panel->Gain = panel->ReadoutNoise = 1.0f;
    }
    status.step(7);
    // Only the colour opener lets events run once more here.
    if (frontBeforeDisplay) KOR::DoEvents();
    status.setCaption(QStringLiteral("Displaying image..."));
    // doc() is fetched again after the events, so a document closed in the meantime raises 91
    // instead of being drawn.
    master.doc().DisplayImage(true, false, false, 0, 0);
    status.setProgress(8);
    DocManagement::SetMenusForImageType(itColor);
    master.done();
}

}  // namespace

// Returns 0 once the planes are built and clipped, and 1 after any exception, which is shown under
// the title and not passed on. The multipliers, the filter pattern and the demosaic inputs come
// from the run's master document and KOR::DSLRData.
int16_t DeBayerCCDImage(const MultiProcVariables& Run, CCDImageRecord& r) {
    DSLRDataRecord& D = KOR::DSLRData;
    try {
        const BalanceLimits limits = BalanceLimits::fromSettings();
        r.HueImage.redim2(0, r.ImageWidth - 1, 0, r.ImageHeight - 1);
        // The run's master, not whichever window a click made current.
        mdiDoc& master = Run.MasterHandle.require();
        // The four multipliers pass through an array indexed 0..3 into the DSLR record.
        VBArray<float> m(0, 3);
        master.CopyFromCamMul(m);
        for (int i = 0; i < 4; ++i) D.cam_mul[size_t(i)] = m(i);
        master.CopyFromPreMul(m);
        for (int i = 0; i < 4; ++i) D.pre_mul[size_t(i)] = m(i);
        D.DSLR_Raw_Filters = master.DSLR_Raw_Filters;
        const int32_t method =
            KOR::DeBayerMethod >= 0 && KOR::DeBayerMethod <= 3 ? int32_t(KOR::DeBayerMethod) : int32_t(dbBilinear);
        using namespace Calibration;
        // A master of another size is skipped without a word.
        if (Run.Calibrate && DarkEnabled && DarkLoaded && SameUpperBounds(MasterDark, r.FPDImage))
            fpDrkSub(r.FPDImage.ppsa(), MasterDark.ppsa());
        if (Run.Calibrate && FlatEnabled && FlatLoaded && SameUpperBounds(MasterFlat, r.FPDImage))
            fpDivArrays(r.FPDImage.ppsa(), MasterFlat.ppsa());
        // The mosaic is clipped to 0..65535 after calibration and before interpolation.
        fpClip(r.FPDImage.ppsa(), 0, 65535);
        // Never scaled before the interpolation: the scale array is not applied.
        VBArray<float> scale(0, 3);
        // Shared by every mode except raw Bayer, so each of those modes replaces all three planes.
        const auto demosaic = [&] {
            DeBayer(r.FPDImage.ppsa(), r.RedImage.ppsa(), r.GrnImage.ppsa(), r.BluImage.ppsa(), r.HueImage.ppsa(), 0,
                    scale.ppsa(), 3, uint32_t(D.DSLR_Raw_Filters), method, D.RGB_cam.ppsa());
        };
        switch (KOR::WhiteBalance) {
        case wbAutoStretch:
            demosaic();
            AutoStretchPlanes(r, limits);
            break;
        case wbCamera: {
            demosaic();
            // Only the first five characters count, upper-cased; any other make keeps the plain
            // interpolation.
            const QString make = r.FITSInstrument.left(5).toUpper();
            if (make == QLatin1String("CANON") || make == QLatin1String("NIKON")) {
                VBArray<float> matrix(0, 2, 0, 2);
                GetCameraMatrix(matrix, make);
                ApplyColorMatrix(r.RedImage, r.GrnImage, r.BluImage, matrix, limits.exponent);
            }
            break;
        }
        case wbMonochrome:
            demosaic();
            MonochromeSum(r);
            break;
        case wbRawBayer:
            // No interpolation here: each plane is assigned the calibrated, clipped mosaic.
            r.RedImage = r.FPDImage;
            r.GrnImage = r.FPDImage;
            r.BluImage = r.FPDImage;
            break;
        default:
            // wbScaleFactors, and a setting outside the modes (a reset stores
            // 0): the interpolation alone. Leaving the planes would stack the
            // previous frame again.
            demosaic();
            break;
        }
        // A final clip to 0..65535 applies to the planes of every mode.
        for (VBArray<float>* p : {&r.RedImage, &r.GrnImage, &r.BluImage}) fpClip(p->ppsa(), 0, 65535);
        return 0;
    } catch (...) {
        KOR::ShowErrorUnderTitle(QStringLiteral("KOR for Windows"));
        return 1;
    }
}

void NoiseFilterColorPlanes(CCDImageRecord& Image, float Threshold) {
    for (VBArray<float>* p : {&Image.RedImage, &Image.GrnImage, &Image.BluImage}) {
        // fpNoise gets each plane twice: once as a local array built from it, and once as the
        // plane itself.
        VBArray<float> copy = *p;
        fpNoise(copy.ppsa(), p->ppsa(), Threshold);
    }
}

// True once the master is displayed. With IsBayerFile, a grey mosaic comes through LoadImage and
// is described from BayerType; otherwise OpenDSLR reads a camera raw file. On a false return,
// whether from a failed load or an exception, the destructor of master forgets and closes what was
// made.
bool OpenBayerMasterImage(MultiProcVariables& Run, bool IsBayerFile, const QString& MasterText, int32_t BayerType) {
    CCDImageRecord& r = KOR::CCDImage;
    DSLRDataRecord& D = KOR::DSLRData;
    try {
        MasterInTheMaking master(Run);
        BusyCursor hourglass;
        StatusSession status(QStringLiteral("Loading Bayer image..."), 8, StatusSession::Button::Hidden);
        status.step(1);
        if (IsBayerFile) {
            // This return comes before create(), so the destructor only clears the staging record.
            if (!FileIO::LoadImage(Run.PathOfSelected(Run.MasterFileName))) return false;
            D.DSLR_Width = r.ImageWidth;
            D.DSLR_Height = r.ImageHeight;
            D.BayerType = BayerType;
            D.DSLR_Raw_Filters = int32_t(BayerTypeToFilters(BayerType));
            D.DSLR_Colors = 3;
            D.DSLR_MaxVal = 65535;
            // A grey mosaic has no camera description: nothing of the last
            // raw file opened may pass for its own.
            D.cam_mul = D.pre_mul = {1, 1, 1, 1};
            D.RGB_cam = VBArray<float>(0, 2, 0, 3);
            // Puts ones on the diagonal of the first three columns of the 3 x 4 camera matrix.
            for (int i = 0; i < 3; ++i) D.RGB_cam(i, i) = 1;
            D.RawImage.erase();
        } else if (!OpenDSLR(Run.PathOfSelected(Run.MasterFileName))) {
            return false;
        }
        status.step(2);
        if (!IsBayerFile) {
            // RawImageToSingle turns the raw image into FPDImage. The colour planes and the raw
            // buffer are then erased before the planes are sized anew.
            RawImageToSingle(D.RawImage, r.FPDImage);
            r.RedImage.erase();
            r.GrnImage.erase();
            r.BluImage.erase();
            D.RawImage.erase();
        }
        status.step(3);
        r.ImageHeight = int16_t(D.DSLR_Height);
        r.ImageWidth = int16_t(D.DSLR_Width);
        redimColour(r, D.DSLR_Width, D.DSLR_Height);
        // CopyToDSLRData is called on the new document before DeBayerCCDImage reads cam_mul,
        // pre_mul and the filter pattern from it.
        master.create(D.DSLR_Width, D.DSLR_Height).CopyToDSLRData();
        status.setCaption(QStringLiteral("Interpolating color channels..."));
        KOR::DoEvents();
        // Checks that the document is still open after the events; if it is not, error 91 goes to
        // the catch.
        master.doc();
        DeBayerCCDImage(Run, r);
        finishMaster(Run, master, status, MasterText, !IsBayerFile, false);
        return true;
    } catch (...) {
        return false;
    }
}

// Only colour FITS and 16-bit TIFF are loaded; any other type shows a message and returns false.
// Calibration is applied to the RGB planes before the master document exists.
bool OpenColorMasterImage(MultiProcVariables& Run, int32_t FileType, const QString& MasterText) {
    CCDImageRecord& r = KOR::CCDImage;
    try {
        MasterInTheMaking master(Run);
        BusyCursor hourglass;
        StatusSession status(QStringLiteral("Loading Color image..."), 8, StatusSession::Button::Hidden);
        status.step(1);
        bool loaded = false;
        if (FileType == itColorFITS) {
            loaded = FileIO::LoadColorFITS(Run.PathOfSelected(Run.MasterFileName));
        } else if (FileType == itTIFF16) {
            loaded = FileIO::LoadTIFF16Color(Run.PathOfSelected(Run.MasterFileName));
        } else {
            Ui::get().msgBox(QStringLiteral("Unsupported image type, quitting."), Ui::OKOnly,
                             QStringLiteral("Autoprocess Tool"));
        }
        if (!loaded) return false;
        status.step(2);
        if (Run.Calibrate) {
            status.setCaption(QStringLiteral("Calibrating Image..."));
            KOR::DoEvents();
            Calibration::CalibrateColorImage(r.RedImage, r.GrnImage, r.BluImage);
        }
        status.step(3);
        // The document takes the size the loader wrote into the staging record.
        master.create(r.ImageWidth, r.ImageHeight);
        finishMaster(Run, master, status, MasterText, false, true);
        return true;
    } catch (...) {
        return false;
    }
}

int32_t TransformColorPlanes(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY,
                             float Angle, float ScaleX, float ScaleY) {
    // RefuseZeroScale runs before the library call, and the pixel geometry follows only a status
    // of 0, which is also what is returned.
    MultiProc::RefuseZeroScale(ScaleX, ScaleY);
    const int32_t status = fpGenericTransformColorImage(Image.RedImage.ppsa(), Image.GrnImage.ppsa(),
                                                        Image.BluImage.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle,
                                                        ScaleX, ScaleY);
    if (status == 0) MultiProc::UpdatePixelGeometry(Image, ScaleX, ScaleY);
    return status;
}

int32_t TransformColorAndMonoPlanes(CCDImageRecord& Image, VBArray<float>& Plane, float CenterX, float CenterY,
                                    float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY) {
    MultiProc::RefuseZeroScale(ScaleX, ScaleY);
    int32_t status = fpGenericTransformColorImage(Image.RedImage.ppsa(), Image.GrnImage.ppsa(), Image.BluImage.ppsa(),
                                                  CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    // The second plane moves only after the colour planes succeeded, and the geometry is updated
    // only when both did.
    if (status == 0)
        status = fpGenericTransformImage(Plane.ppsa(), CenterX, CenterY, ShiftX, ShiftY, Angle, ScaleX, ScaleY);
    if (status == 0) MultiProc::UpdatePixelGeometry(Image, ScaleX, ScaleY);
    return status;
}

}  // namespace DSLR
