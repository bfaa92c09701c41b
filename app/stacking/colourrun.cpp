// The colour run frame: loading, showing, size check, elongation test and
// alignment of one 8-bit colour or camera colour slave, and the history lines
// of a run on mosaics.
#include <array>
#include <optional>
#include <utility>

#include "autoprocess/alignment.h"
#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/rundispatch.h"
#include "autoprocess/outputfile.h"
#include "autoprocess/stages.h"
#include "binder/binder.h"
#include "calibration/calibrate.h"
#include "cameraraw/bayertype.h"
#include "autoprocess/colourservices.h"
#include "cameraraw/dslr.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/fitsload.h"
#include "fileio/importimage.h"
#include "fileio/tiffreader.h"
#include "settings/startup.h"
#include "settings/toolregistry.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "base/numberformat.h"
#include "stacking/colourstack.h"
#include "ui/ui.h"

namespace MultiProc {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kAutoprocessError = QStringLiteral("Autoprocess Error");

// Both bindings are looked up by name in libkor32fp.so and called with the float plane first and
// the byte plane second: the copy overwrites the float plane and the add sums into it, as
// TrackingPlane uses them.
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpCopyByteArrayToSingleArray{
    "libkor32fp.so", "fpCopyByteArrayToSingleArray"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddByteArrayToSingleArray{
    "libkor32fp.so", "fpAddByteArrayToSingleArray"};

// The option buttons are read from the highest down, so a ticked two-star button gives 2 before
// the one-star button is looked at, and neither ticked gives 0, the run without alignment.
int alignChoice(const mdiMultiProc& w) { return w.optAlign[2]->isChecked() ? 2 : w.optAlign[1]->isChecked() ? 1 : 0; }

// Replaces the plane with a fresh array of inclusive bounds: a 640 by 480 frame gets indices 0 to
// 639 and 0 to 479, so ubound(1) + 1 gives the width back.
void sizePlane(VBArray<float>& p, int width, int height) { p = VBArray<float>(0, width - 1, 0, height - 1); }

// The channel planes as floats of the frame's bytes.
void channelPlanes(CCDImageRecord& f) {
    // Each float plane is resized to ImageWidth by ImageHeight before its bytes are copied in, so
    // the frame's size must already match its byte planes, as LoadColour8 sets it before any
    // caller gets here.
    const std::array<std::pair<VBArray<float>*, VBArray<uint8_t>*>, 3> pairs{
        {{&f.RedImage, &f.RedArray}, {&f.GrnImage, &f.GrnArray}, {&f.BluImage, &f.BluArray}}};
    for (auto [plane, bytes] : pairs) {
        sizePlane(*plane, f.ImageWidth, f.ImageHeight);
        fpCopyByteArrayToSingleArray(plane->ppsa(), bytes->ppsa());
    }
}

// The box a raw or interpolation failure of a median run adds: its ending
// has no error in flight to describe.
void errorNumberZero() {
    Ui::get().msgBox(QStringLiteral("Error number 0 occurred."), Ui::Exclamation,
                     QStringLiteral("KOR for Windows: MultiImageProc"));
}

// Keeps the frame's size fields together: width and height are stored narrowed to int16_t, and
// Xmax and Ymax hold the last index, 639 and 479 for a 640 by 480 frame.
void setSize(CCDImageRecord& f, int width, int height) {
    f.ImageWidth = int16_t(width);
    f.ImageHeight = int16_t(height);
    f.Xmax = int16_t(width - 1);
    f.Ymax = int16_t(height - 1);
}

}  // namespace

QString InterpolationHistory(int32_t Method, bool StackWording) {
    static const char* const names[] = {"Bilinear", "VNG", "AHD", "PPG"};
    // Method indexes the names table directly, so only 0 to 3 give a line; any other value returns
    // an empty string, which ConversionHistory skips. Method 1 in stack wording gives "Converted
    // Bayer mosaic using VNG interpolation".
    if (Method < 0 || Method > 3) return {};
    const QString name = QLatin1String(names[Method]);
    return StackWording ? QStringLiteral("Converted Bayer mosaic using ") + name + QStringLiteral(" interpolation")
                        : QStringLiteral("Converted from raw DSLR image using ") + name +
                              QStringLiteral(" Bayer interpolation");
}

QString WhiteBalanceHistory(int32_t Balance, bool StackWording) {
    switch (Balance) {
    case DSLR::wbAutoStretch:
        return StackWording ? QStringLiteral("White balance: Automatic") : QStringLiteral("Automatic white balance");
    case DSLR::wbCamera:
        return StackWording ? QStringLiteral("White balance: From camera")
                            : QStringLiteral("Camera-provided white balance");
    case DSLR::wbScaleFactors:
        return StackWording ? QStringLiteral("White balance: Fixed values") : QStringLiteral("Fixed scale white balance");
    // Any other balance has no line, and the empty result makes ConversionHistory add nothing.
    default:
        return {};
    }
}

// A median or stack run takes the master's planes from the prepared master,
// and the first slave replaces them in the frame.
ColourRun::ColourRun(mdiMultiProc& window, Mode m)
    : StackRun(window, m == Mode::Median || m == Mode::Stack ? Plane::NoPlane : Plane::MasterPlane), mode(m),
      align(alignChoice(window)) {
    // The master's colour planes give the run its size (a grey master ticked
    // as Bayer after loading has none: its run ends at the first frame).
    const VBArray<float>& red = PreparedMaster().RedImage;
    // Without master planes, width and height stay as they were. Otherwise the size comes from the
    // red plane's upper bounds: ubounds 639 and 479 give 640 by 480, and the frame holds that size
    // until a load replaces it.
    if (red.empty()) return;
    width = int16_t(red.ubound(1) + 1);
    height = int16_t(red.ubound(2) + 1);
    setSize(frame, width, height);
}

void ColourRun::announce(int i) const {
    status(QStringLiteral("Processing slave file ") + QString::number(i) + QStringLiteral("/") + QString::number(H) +
           QStringLiteral(": ") + kCRLF + slavePath(i));
}

void ColourRun::loadFailed(const QString& path) {
    Ui::get().msgBox(QStringLiteral("Error loading slave file: ") + path + QStringLiteral(", quitting"), Ui::OKOnly,
                     kAutoprocessError);
}

void ColourRun::ShowCaption(int i) {
    mdiDoc& d = master();
    d.SetCaption(MasterCaption(d, QStringLiteral("Slave File ") + QString::number(i) + QStringLiteral(": ") +
                                      slavePath(i)));
}

bool ColourRun::sizeDiffers() {
    // Compares the loaded frame's size with the master size the constructor took; on a mismatch
    // the same text goes to both of reject's messages and the caller treats the slave as rejected.
    if (frame.ImageWidth == width && frame.ImageHeight == height) return false;
    const QString text = QStringLiteral("Frame size differs from the master frame, rejecting image");
    reject(text, text);
    return true;
}

// Measured on the master window holding the tracking plane, where the
// tracker starts (the running position), as the greyscale runs do.
bool ColourRun::elongated() {
    // No measurement is made without alignment or with the elongation box unticked. The frame's
    // FPDImage is copied into the master window first, so the tracking plane must already be made
    // before this call.
    if (align == 0 || !w.chkElongation->isChecked()) return false;
    mdiDoc& d = master();
    d.CopyToFPDImage(frame.FPDImage);
    const float e = d.Elongation(TrackStar1X, TrackStar1Y, w.Radius, w.Radius + 2, w.Radius + 6);
    // The comparison is negated, so an e that compares false, such as NaN, passes as round. With
    // RoundnessLimit 1.3 and e 1.5 the frame is rejected, and the "#0.000" format writes the value
    // as "1.500".
    if (!(e > w.RoundnessLimit)) return false;
    const QString text = NumberFormat::Format(e, "#0.000");
    reject(QStringLiteral("Alignment star elongation = ") + text + QStringLiteral(", too elongated, rejecting image"),
           QStringLiteral("Alignment star elongation = ") + text + QStringLiteral(", rejecting image"));
    return true;
}

// FloatPlanes: the aligners move RedImage, GrnImage, BluImage; otherwise the
// byte planes. Both track on FPDImage.
bool ColourRun::alignFrame(VBArray<float>* Coverage, bool FloatPlanes, bool Judge) {
    // Starts as aligned, so the run without alignment, which only logs a line break, never
    // rejects. When Coverage is given, the coverage variants move the coverage plane along with
    // the frame.
    bool aligned = true;
    if (align == 1) {
        if (FloatPlanes)
            aligned = Coverage ? AlignOneStarDSLRCoverage(frame, *Coverage, w.Radius, w.Star1X, w.Star1Y, TrackStar1X,
                                                          TrackStar1Y)
                               : AlignOneStarDSLR(frame, w.Radius, w.Star1X, w.Star1Y, TrackStar1X, TrackStar1Y);
        else
            aligned = Coverage ? AlignOneStarColorCoverage(frame, *Coverage, w.Radius, w.Star1X, w.Star1Y,
                                                           TrackStar1X, TrackStar1Y)
                               : AlignOneStarColor(frame, w.Radius, w.Star1X, w.Star1Y, TrackStar1X, TrackStar1Y);
    } else if (align == 2) {
        if (FloatPlanes)
            aligned = Coverage ? AlignTwoStarsDSLRCoverage(frame, *Coverage, w.Radius, w.Star1X, w.Star1Y, w.Star2X,
                                                           w.Star2Y, TrackStar1X, TrackStar1Y, TrackStar2X,
                                                           TrackStar2Y)
                               : AlignTwoStarsDSLR(frame, w.Radius, w.Star1X, w.Star1Y, w.Star2X, w.Star2Y,
                                                   TrackStar1X, TrackStar1Y, TrackStar2X, TrackStar2Y);
        else
            aligned = Coverage ? AlignTwoStarsColorCoverage(frame, *Coverage, w.Radius, w.Star1X, w.Star1Y, w.Star2X,
                                                            w.Star2Y, TrackStar1X, TrackStar1Y, TrackStar2X,
                                                            TrackStar2Y)
                               : AlignTwoStarsColor(frame, w.Radius, w.Star1X, w.Star1Y, w.Star2X, w.Star2Y,
                                                    TrackStar1X, TrackStar1Y, TrackStar2X, TrackStar2Y);
    } else {
        alignLog(kCRLF);
    }
    // With Judge false every outcome counts as success, so AlignCameraAccepted and other unjudged
    // callers never reject; only a judged failure to find the stars rejects, with the same text in
    // both messages.
    if (aligned || !Judge) return true;
    const QString text = QStringLiteral("Unable to find alignment stars, rejecting image");
    reject(text, text);
    return false;
}

bool ColourRun::LoadColour8(int i) {
    const QString path = slavePath(i);
    VBArray<uint8_t> red, grn, blu;
    int16_t fw = 0, fh = 0;
    // The planes are read into locals, so a failed import leaves the frame as it was; failure
    // records Load, the error box names the path and the status reads Aborted before the caller
    // ends the run.
    if (!FileIO::ImportImage(path, red, grn, blu, fw, fh)) {
        failure = Failure::Load;
        loadFailed(path);
        status(QStringLiteral("Aborted"));
        return false;
    }
    frame.RedArray = std::move(red);
    frame.GrnArray = std::move(grn);
    frame.BluArray = std::move(blu);
    // The frame takes the file's own size, which sizeDiffers then compares with the master's.
    setSize(frame, fw, fh);
    alignLog(QStringLiteral("Slave file ") + QString::number(i) + QStringLiteral(": ") + path);
    return true;
}

void ColourRun::ChannelPlanes() { channelPlanes(frame); }

void ColourRun::TrackingPlane() {
    // FPDImage is sized to the frame and filled with the red bytes, then green and blue are added
    // in turn, so a pixel of 200, 100 and 50 tracks as 350, and a white pixel as 765.
    sizePlane(frame.FPDImage, frame.ImageWidth, frame.ImageHeight);
    fpCopyByteArrayToSingleArray(frame.FPDImage.ppsa(), frame.RedArray.ppsa());
    fpAddByteArrayToSingleArray(frame.FPDImage.ppsa(), frame.GrnArray.ppsa());
    fpAddByteArrayToSingleArray(frame.FPDImage.ppsa(), frame.BluArray.ppsa());
}

bool ColourRun::AlignColour8(VBArray<float>* Coverage, bool Judge) {
    // Calibrated before the alignment: a shifted frame meets the masters
    // where its own hot pixels and dust are.
    const bool calibrate = w.chkCalibrate->isChecked();
    // When calibrating, the bytes become float planes first and alignFrame is told to move those
    // float planes; without calibration the byte planes are moved and converted only afterwards,
    // so either path ends with shifted channel planes. A rejected frame returns before the
    // uncalibrated conversion.
    if (calibrate) {
        channelPlanes(frame);
        status(QStringLiteral("Calibrating Image"));
        Calibration::CalibrateColorImage(frame.RedImage, frame.GrnImage, frame.BluImage);
    }
    if (!alignFrame(Coverage, calibrate, Judge)) return false;
    if (!calibrate) channelPlanes(frame);
    return true;
}

void ColourRun::AlignCameraAccepted(VBArray<float>* Coverage) { alignFrame(Coverage, true, false); }

ColourRun::Outcome ColourRun::PrepareColour8(int i, VBArray<float>* Coverage) {
    announce(i);
    if (!LoadColour8(i)) return Outcome::Ended;
    // The coverage is set back to 1.0 over every pixel for each slave, before alignment moves it,
    // even when the size check then rejects the frame.
    if (Coverage) fpFillSingle(Coverage->ppsa(), 1.0f);
    // Bytes of another size cannot stand in the master window's view.
    if (sizeDiffers()) return Outcome::Rejected;
    {
        mdiDoc& d = master();
        d.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
        d.CopyToRGBArrays(frame.RedArray, frame.GrnArray, frame.BluArray);
        d.Display_DrawChunk();
        ShowCaption(i);
    }
    // TrackingPlane must come before elongated, which copies FPDImage into the master window to
    // measure the star, and the alignment after it tracks on the same plane.
    if (align != 0) MarkTrackedStars();
    TrackingPlane();
    if (elongated()) return Outcome::Rejected;
    return AlignColour8(Coverage, true) ? Outcome::Used : Outcome::Rejected;
}

ColourRun::Outcome ColourRun::LoadCamera(int i, KOR::StatusSession* Progress, bool FirstPass) {
    const QString path = slavePath(i);
    const int32_t type = SourceImageType;
    // SourceImageType decides the load for every slave. An unsupported type ends the run with
    // failure Unsupported and, unlike the other failures, leaves the status text as it was.
    if (type != itBayer && type != itColorFITS && type != itTIFF16) {
        failure = Failure::Unsupported;
        Ui::get().msgBox(QStringLiteral("Unsupported image type, quitting."), Ui::OKOnly, kAutoprocessError);
        return Outcome::Ended;
    }
    // An itBayer file is read as a grey mosaic through LoadImage when the Bayer box is ticked, and
    // as a camera raw through OpenDSLR otherwise; the global image record is cleared before any
    // loader fills it.
    const bool bayerFile = type == itBayer && w.chkBayer->isChecked();
    const bool raw = type == itBayer && !bayerFile;
    FileIO::InitCCDImage();
    bool loaded = false;
    if (bayerFile)
        loaded = FileIO::LoadImage(path);
    else if (raw)
        loaded = DSLR::OpenDSLR(path);
    else if (type == itColorFITS)
        loaded = FileIO::LoadColorFITS(path);
    else
        loaded = FileIO::LoadTIFF16Color(path);
    if (!loaded) {
        // A raw open failure is recorded as RawOpen and any other as Load; a median run then shows
        // the extra error box before the status reads Aborted.
        failure = raw ? Failure::RawOpen : Failure::Load;
        loadFailed(path);
        if (raw && mode == Mode::Median) errorNumberZero();
        status(QStringLiteral("Aborted"));
        return Outcome::Ended;
    }
    DSLR::DSLRDataRecord& D = KOR::DSLRData;
    // An individual file is interpolated with its own camera description,
    // which reaches the interpolation through the master window only.
    if (raw && (mode == Mode::Individual || mode == Mode::Manual)) master().CopyToDSLRData();
    // Nothing yields between the loader and here: the frame is the run's.
    frame = std::move(KOR::CCDImage);
    // The global record is cleared again once the frame has taken its contents, so no loaded data
    // stays behind in it.
    FileIO::InitCCDImage();
    if (type == itBayer) {
        // A grey mosaic describes itself to the camera data: its own size, the window's Bayer
        // type, the filter pattern for that type, three colours and a maximum of 65535. A raw file
        // instead takes its size from the camera data and its mosaic into FPDImage, after which
        // the raw data is erased.
        if (bayerFile) {
            D.DSLR_Width = frame.ImageWidth;
            D.DSLR_Height = frame.ImageHeight;
            D.BayerType = w.SetBayerType();
            D.DSLR_Raw_Filters = int32_t(DSLR::BayerTypeToFilters(D.BayerType));
            D.DSLR_Colors = 3;
            D.DSLR_MaxVal = 65535;
        } else {
            setSize(frame, D.DSLR_Width, D.DSLR_Height);
            DSLR::RawImageToSingle(D.RawImage, frame.FPDImage);
            D.RawImage.erase();
        }
        // The three colour planes are sized to the frame before DeBayerCCDImage fills them; any
        // non-zero result from it is treated as an error.
        for (VBArray<float>* p : {&frame.RedImage, &frame.GrnImage, &frame.BluImage})
            sizePlane(*p, frame.ImageWidth, frame.ImageHeight);
        if (Progress) {
            Progress->setCaption(QStringLiteral("Interpolating color channels"));
            Progress->step(2);
        }
        status(QStringLiteral("Interpolating color channels"));
        KOR::DoEvents();
        const int16_t result = DSLR::DeBayerCCDImage(w, frame);
        if (result != 0) {
            failure = Failure::Interpolation;
            Ui::get().msgBox(
                QStringLiteral("An error ocurred while interpolating color channels, quitting. Error code = ") +
                    QString::number(result),
                Ui::OKOnly, kAutoprocessError);
            // On an interpolation error the partly made colour planes are erased, and a median run
            // adds its second box.
            frame.RedImage.erase();
            frame.GrnImage.erase();
            frame.BluImage.erase();
            if (mode == Mode::Median) errorNumberZero();
            status(QStringLiteral("Aborted"));
            return Outcome::Ended;
        }
    } else if (w.Calibrate) {
        status(QStringLiteral("Calibrating color image"));
        KOR::DoEvents();
        Calibration::CalibrateColorImage(frame.RedImage, frame.GrnImage, frame.BluImage);
    }
    alignLog(QStringLiteral("Slave file ") + QString::number(i) + QStringLiteral(": ") + path);
    if (w.NoiseFilter) {
        status(QStringLiteral("Noise filtering color channels"));
        KOR::DoEvents();
        DSLR::NoiseFilterColorPlanes(frame, w.Deviation);
    }
    if (Progress) {
        Progress->setCaption(QStringLiteral("Building internal color model"));
        Progress->step(3);
    }
    status(QStringLiteral("Building internal color model"));
    KOR::DoEvents();
    CombineIntoMaster(frame.RedImage, frame.GrnImage, frame.BluImage);
    // The luminance is the plane the aligners track on; an automatic stack
    // without alignment stores and sums the colour planes only.
    const bool tracks = align != 0 || mode == Mode::Individual || mode == Mode::Manual;
    if (tracks) master().CopyFromFPDImage(frame.FPDImage);
    // With a status window the progress advances to 4, and its caption changes only on the first
    // pass; without one, the status text is set and events are processed instead.
    if (Progress) {
        if (FirstPass) Progress->setCaption(QStringLiteral("Displaying image"));
        Progress->step(4);
    } else {
        status(QStringLiteral("Displaying image"));
        KOR::DoEvents();
    }
    {
        mdiDoc& d = master();
        d.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
        d.DisplayImage(true, true, false, 0, 0);
        ShowCaption(i);
    }
    if (Progress) Progress->setProgress(5);
    return Outcome::Used;
}

ColourRun::Outcome ColourRun::PrepareCamera(int i, VBArray<float>* Coverage) {
    announce(i);
    KOR::DoEvents();
    // LoadCamera runs here without a status window, and only Ended stops the run. The size check
    // comes before elongated through short-circuiting, and a failed alignment rejects through
    // alignFrame's judged default.
    if (LoadCamera(i) == Outcome::Ended) return Outcome::Ended;
    if (align != 0) MarkTrackedStars();
    if (Coverage) fpFillSingle(Coverage->ppsa(), 1.0f);
    if (sizeDiffers() || elongated()) return Outcome::Rejected;
    return alignFrame(Coverage, true) ? Outcome::Used : Outcome::Rejected;
}

void ColourRun::SaveIndividual(int i, bool Camera) {
    // The frame's colour planes are copied into the stack sums, which then build the master
    // window. The history is cleared before the camera conversion lines, in converted-frame
    // wording, and the process and geometry lines are added.
    StackSumRed = frame.RedImage;
    StackSumGreen = frame.GrnImage;
    StackSumBlue = frame.BluImage;
    CombineIntoMaster(StackSumRed, StackSumGreen, StackSumBlue);
    mdiDoc& d = master();
    // Each output describes its own frame only.
    d.ClearHistory();
    if (Camera) ConversionHistory(false);
    AddProcessHistory(w, controls);
    AddGeometryHistory(w, controls);
    d.Draw_ClearMyGlyphs(ToolManagement::ttMultiProc);
    d.DisplayImage(true, true, false, 0, 0);
    SaveOutput(slavePath(i));
}

void ColourRun::SaveOutput(const QString& Source) {
    master();
    // The master document becomes current before the save. When the run aligns, the optional holds
    // the master's world-coordinate cards until it leaves scope after SaveOutputFile, and that is
    // what brings the window's own cards back.
    DocManagement::CurrentDoc = w.MasterDoc;
    // Aligned, every output (the master's own too) is on the master's grid.
    // The window's own cards come back after the save, so that an unaligned
    // run, or a stack, later finds them as the master load left them.
    std::optional<MastersWorldCoordinates> onMastersGrid;
    if (align != 0) onMastersGrid.emplace(w.MasterHandle);
    SaveOutputFile(Source, w);
}

void ColourRun::CombineIntoMaster(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu) {
    master().Color_CombineRGBImages_to_LumHueSat(Red, Grn, Blu, 0, 0, 0, 1, 1, 1);
}

void ColourRun::ConversionHistory(bool StackWording) {
    // Only runs on mosaics get these lines. The global interpolation method and white balance are
    // each turned into a line, and an empty line, for a value with no wording, is skipped.
    if (SourceImageType != itBayer) return;
    mdiDoc& d = master();
    const QString method = InterpolationHistory(KOR::DeBayerMethod, StackWording);
    if (!method.isEmpty()) d.AddFITSHistory(method);
    const QString balance = WhiteBalanceHistory(KOR::WhiteBalance, StackWording);
    if (!balance.isEmpty()) d.AddFITSHistory(balance);
}

}  // namespace MultiProc
