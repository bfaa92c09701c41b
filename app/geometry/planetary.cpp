/*
 * Runs the planetary batch. RunBatch first checks the file list: all files must share one type,
 * grey or colour, and no output may replace a selected file. It then creates one working document
 * and loads each file into it in turn through processFrame. Each frame passes through the enabled
 * stages (calibrate, square pixels, centre, crop, linear scale, Gaussian unsharp mask), is
 * displayed, and is saved when the user's answer keeps it. Stage settings, the prompt and the stop
 * request come from hooks, and Answers carries Keep/KeepAll/SkipAll from frame to frame. The text
 * helpers convert between slider positions and box text.
 */
#include "geometry/planetary.h"
#include "geometry/planetaryload.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "autoprocess/outputfile.h"
#include "calibration/calibrate.h"
#include "document/dochandle.h"
#include "document/docmanagement.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "error/korerror.h"
#include "document/batchfits.h"
#include "fileio/ccdimage.h"
#include "fileio/exportimage.h"
#include "fileio/filetype.h"
#include "fileio/fitstext.h"
#include "fileio/tiffwriter.h"
#include "filters/umask.h"
#include "base/busy.h"
#include "base/numberformat.h"
#include "base/reporterror.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace Planetary {
namespace {

const QString kMultiProc = QStringLiteral("KOR: MultiProc");

void tell(const QString& text, const QString& title) { Ui::get().msgBox(text, Ui::OKOnly, title); }

// Every display of the run: new pixels and new sizes, the levels recomputed.
void display(mdiDoc& d) { d.DisplayImage(true, true, false, 0, 0); }

// The shortest decimal text, "." as the point, so the leading-number reading
// of the boxes gives the same value back in every locale.
QString plain(double v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); }
QString plain(float v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); }

void calibrate(mdiDoc& d) {
    // Calibration works on a float copy of the plane, which is then written back into the
    // document.
    VBArray<float> plane;
    d.CopyFromFPDImage(plane);
    Calibration::Calibrate(plane);
    d.CopyToFPDImage(plane);
}

void writeTIFF8(mdiDoc& d, const QString& path) {
    // Grey frames are written from the view array as one 8-bit channel; colour frames from the
    // three 8-bit RGB arrays.
    if (d.ImageType == itImageFrame) {
        VBArray<uint8_t> view;
        d.CopyFromViewArray(view);
        FileIO::WriteTIFF8Mono(path, view);
    } else {
        VBArray<uint8_t> r, g, b;
        d.CopyFromRGBArrays(r, g, b);
        FileIO::WriteTIFF8RGB(path, r, g, b);
    }
}

// Next goes on to the following file. EndRun stops and closes the working document.
// EndRunKeepWindow stops and leaves it open.
enum class FrameEnd { Next, EndRun, EndRunKeepWindow };

FrameEnd processFrame(const DocHandle& h, const QString& path, int32_t type, const RunInput& input,
                      Answers& answers, const RunHooks& hooks) {
    {
        // The previous frame's header records are cleared before the next file is loaded into the
        // same document.
        mdiDoc& d = h.require();
        d.ClearHistory();
        d.ClearComments();
        d.ClearOther();
    }
    const bool loaded = type == itImageFrame ? LoadGreyFrame(h, path) : LoadColourFrame(h, path);
    if (!loaded) {
        tell(QStringLiteral("Error loading slave file: ") + path + QStringLiteral(", quitting"), kMultiProc);
        return FrameEnd::EndRunKeepWindow;
    }
    // The stages are read again for each frame, so settings changed during the run apply from the
    // next frame.
    const Stages s = hooks.stages ? hooks.stages() : Stages{};
    int16_t W = 0, H = 0;
    // The crop is checked against the size as loaded; SquarePixels may still change the size
    // before the crop is made.
    if (s.Crop) {
        W = CropSide(s.CropWidth);
        H = CropSide(s.CropHeight);
        const QString refusal = CropRefusal(h.require(), W, H);
        if (!refusal.isEmpty()) {
            tell(refusal, QStringLiteral("KOR"));
            return FrameEnd::EndRunKeepWindow;
        }
    }
    // Calibration applies to grey frames only.
    if (s.Calibrate && type == itImageFrame) calibrate(h.require());
    PixelRatio(h.require());  // a pixel height of 0 ends the run, the stage on or off
    if (s.Square) SquarePixels(h.require());
    if (s.Center) CenterPlanet(h.require(), s.Threshold);
    if (s.Crop) CenterCrop(h.require(), W, H);
    if (s.Scale) LinearScale(h.require());
    if (s.Umask) GaussianUnsharpMask(h, s.Radius, s.Contrast);
    display(h.require());
    // Keep is reset for each frame, while KeepAll and SkipAll persist: once KeepAll is set the
    // prompt is no longer shown and every later frame is saved.
    answers.Keep = false;
    if (!answers.KeepAll && hooks.prompt) hooks.prompt(answers);
    // SkipAll ends the run before this frame is saved.
    if (answers.SkipAll) return FrameEnd::EndRun;
    if (answers.KeepAll || answers.Keep)
        SavePlanetaryImage(h, path, input.SaveDir, input.FileType, input.PromptOverWrite);
    return FrameEnd::Next;
}

}  // namespace

// ---- Text rules ------------------------------------------------------------

QString ParamText(int position) { return plain(double(position) / 100); }

// Text within range is returned exactly as typed. Out of range, the bound's plain text is
// returned: 7.5 with max 5 gives "5".
QString LimitedParamText(const QString& typed, float min, float max) {
    const float v = float(NumberFormat::Val(typed));
    if (v > max) return plain(max);
    if (v < min) return plain(min);
    return typed;
}

// The inverse of ParamText: the text 1.25 gives position 125.
int ParamPosition(const QString& text) { return int(std::nearbyint(NumberFormat::Val(text) * 100)); }

// The percent is held to 1..100 ("150" becomes 100, "0.5" becomes 1). The returned text carries a
// % sign, so "45" gives "45%".
QString ThresholdText(const QString& typed, float& percent) {
    QString text = typed;
    const double p = NumberFormat::Val(text);
    if (p > 100)
        text = QStringLiteral("100");
    else if (p < 1)
        text = QStringLiteral("1");
    percent = float(NumberFormat::Val(text));
    return plain(percent) + QLatin1Char('%');
}

QString ThresholdPositionText(int position) { return QString::number(position) + QLatin1Char('%'); }

// ---- Stages ----------------------------------------------------------------

float PixelRatio(const mdiDoc& d) {
    // A zero pixel height throws a standard error, with one code when the width is zero too and
    // another otherwise.
    if (d.PixelHeight == 0) throw KorError::standard(d.PixelWidth == 0 ? 6 : 11, "Planetary");
    return d.PixelWidth / d.PixelHeight;
}

bool SquarePixels(mdiDoc& d) {
    const float ratio = PixelRatio(d);
    // Square pixels leave the image untouched and add no history.
    if (ratio == 1.0f) return false;
    const int32_t W = d.ImageWidth, H = d.ImageHeight;
    int32_t newW = W, newH = H;
    // Ratio above 1 widens the image, otherwise the height grows: 640×480 at ratio 1.5 becomes
    // 960×480, and at 0.5 it becomes 640×960.
    if (ratio > 1)
        newW = NumberFormat::RoundToInt16(float(W) * ratio);
    else
        newH = NumberFormat::RoundToInt16(float(H) / ratio);
    const float XScale = float(double(newW) / W), YScale = float(double(newH) / H);
    const int32_t side = std::max(newW, newH);
    // This branch is reached only when rounding leaves both sizes unchanged; 640 at ratio 1.0005
    // rounds back to 640. The image is scaled in place and cropped to the same size.
    if (newW <= W && newH <= H) {
        d.Geometry_Transform(0, 0, 0, 0, 0, XScale, YScale);
        d.Geometry_Crop(0, 0, int16_t(newW - 1), int16_t(newH - 1));
    } else {
        // Otherwise the frame is first enlarged to side×side around its centre, with the median
        // passed along, and scaled about that square's centre; 640×480 at 1.5 gives side 960.
        d.Geometry_FloatCenter(int16_t(side), int16_t(side), d.Median);
        d.Geometry_Transform(float(side) / 2, float(side) / 2, 0, 0, 0, XScale, YScale);
        // The band the image now occupies is cropped back out: side 960 with height 480 gives half
        // = 240, keeping rows 240..719.
        if (newW == side) {
            const double half = double(side - newH) / 2;
            d.Geometry_Crop(0, NumberFormat::RoundToInt16(half), int16_t(newW - 1),
                            NumberFormat::RoundToInt16(half + newH - 1));
        } else {
            const double half = double(side - newW) / 2;
            d.Geometry_Crop(NumberFormat::RoundToInt16(half), 0, NumberFormat::RoundToInt16(half + newW - 1),
                            int16_t(newH - 1));
        }
    }
    d.AddFITSHistory(QStringLiteral("Pixels Squared"));
    display(d);
    return true;
}

void CenterPlanet(mdiDoc& d, float threshold) {
    d.ThresholdCenterPlanet(threshold);
    display(d);
    d.AddFITSHistory(QStringLiteral("Planet Centered"));
}

int16_t CropSide(const QString& text) {
    const float v = StringOps::DigitsToSingle(text);
    return NumberFormat::RoundToInt16(NumberFormat::Val(plain(v)));
}

// Too large is checked first, then a zero or negative side. An empty result lets the crop go
// ahead.
QString CropRefusal(const mdiDoc& d, int16_t W, int16_t H) {
    if (H > d.ImageHeight || W > d.ImageWidth) return QStringLiteral("Crop dimensions exceed image dimensions");
    if (W < 1 || H < 1) return QStringLiteral("Crop dimensions too small.");
    return {};
}

void CenterCrop(mdiDoc& d, int16_t W, int16_t H) {
    // A crop as wide as an even frame would start one pixel before it.
    const int32_t x0 = std::max(0, d.Xmax / 2 - W / 2), y0 = std::max(0, d.Ymax / 2 - H / 2);
    d.Geometry_Crop(int16_t(x0), int16_t(y0), int16_t(x0 + W - 1), int16_t(y0 + H - 1));
    d.ImageStatistics();
    display(d);
    d.AddFITSHistory(QStringLiteral("Cropped to %1 x %2").arg(W).arg(H));
}

void LinearScale(mdiDoc& d) {
    d.ImageStatistics();
    float P1 = 0;
    // The current minimum..maximum is stretched linearly onto 0..65535. Statistics are computed
    // first so MinFPD/MaxFPD describe the present pixels.
    d.BrightnessScaling(d.MinFPD, d.MaxFPD, 0, 65535, 1, false, false, P1, 0);
    display(d);
    d.AddFITSHistory(QStringLiteral("Linear scaled"));
}

void GaussianUnsharpMask(const DocHandle& handle, const QString& radiusText, const QString& contrastText) {
    const float radius = float(NumberFormat::Val(radiusText));
    const float contrast = float(NumberFormat::Val(contrastText));
    VBArray<float> work;
    float aspect;
    {
        mdiDoc& d = handle.require();
        d.CopyFromFPDImage(work);
        aspect = d.AspectRatio;
    }
    UMask::ApplyUnsharpMask(work, aspect, UMask::umGaussian, radius, contrast, -1);
    mdiDoc& d = handle.require();
    d.CopyToFPDImage(work);
    display(d);
    d.AddFITSHistory(QStringLiteral("Gaussian unsharp mask applied, radius = ") + plain(radius) +
                     QStringLiteral(", contrast = ") + plain(contrast));
}

// ---- Output writer -----------------------------------------------------------

QString OutputPath(const QString& SourceFilename, const QString& SaveDir, int FileType) {
    return MultiProc::OutputPath(SaveDir, SourceFilename, FileType);
}

bool SavePlanetaryImage(const DocHandle& handle, const QString& SourceFilename, const QString& SaveDir,
                        int FileType, bool PromptOverWrite) {
    // Types outside 0..4 are not saved. Types 0 and 1 both go to batch FITS, 2 to 8-bit TIFF, and
    // 3 and 4 through the batch save.
    if (FileType < 0 || FileType > 4) return false;
    const QString path = OutputPath(SourceFilename, SaveDir, FileType);
    // A declined overwrite returns false without writing anything.
    if (PromptOverWrite && !MultiProc::ConfirmOverwrite(path)) return false;
    mdiDoc& d = handle.require();
    switch (FileType) {
    case 0:
    case 1:
        return FileIO::WriteBatchFITS(d, path, true);
    case 2:
        writeTIFF8(d, path);
        return true;
    default:
        return FileIO::SaveBatchOutput(handle.slot(), path, FileType) == FileIO::BatchSave::Written;
    }
}

// ---- The batch run -------------------------------------------------------------

void RunBatch(const RunInput& input, Answers& answers, const RunHooks& hooks) {
    const QStringList& files = input.Fnames;
    if (files.isEmpty()) return;
    // The first file's type is the run's type; a file of any other type stops the run before
    // anything is created.
    const int32_t t1 = FileIO::GetImageTypeOfFile(files.front());
    for (const QString& f : files)
        if (FileIO::GetImageTypeOfFile(f) != t1)
            return tell(QStringLiteral("All files must be of the same type (i.e. CCD Camera, PC color, etc..)"),
                        kMultiProc);
    if (t1 != itImageFrame && t1 != itColor) return tell(QStringLiteral("Unsupported image type, quitting."), kMultiProc);
    // Every output path is checked against the selected files before any frame is processed.
    if (input.FileType >= 0 && input.FileType <= 4)
        for (const QString& f : files) {
            const QString out = OutputPath(f, input.SaveDir, input.FileType);
            if (!MultiProc::ReplacedSource(out, files).isEmpty())
                return tell(QStringLiteral("The output file ") + out +
                                QStringLiteral(" would replace one of the selected files."),
                            QStringLiteral("Korvane"));
        }
    KOR::BusyGuard busy;
    // The options hook is offered for types 0..3 only, before the working document exists.
    if (input.FileType >= 0 && input.FileType <= 3 && hooks.options) hooks.options(input.FileType);
    DocHandle working;
    try {
        int16_t slot = 0;
        DocManagement::CreateNewInstance(slot, t1);
        working = DocHandle::ofSlot(slot);
        // A document gone right after creation leaves nothing to process or close.
        if (!working.alive()) return;
        for (const QString& path : files) {
            const FrameEnd end = processFrame(working, path, t1, input, answers, hooks);
            // Returning skips the close below, so the working document stays open showing the
            // frame that failed.
            if (end == FrameEnd::EndRunKeepWindow) return;
            if (end == FrameEnd::EndRun) break;
            // The stop request is checked only after a frame is finished, so a frame already begun
            // always completes.
            if (hooks.stopRequested && hooks.stopRequested()) break;
        }
        // The document is closed only if it is still open; the user may have closed it during the
        // run.
        if (working.alive()) DocManagement::CloseToolDoc(working.slot());
    } catch (...) {
        // Any exception, including the PixelRatio error, is reported here. The working document is
        // not closed on this path.
        KOR::ReportCurrentError(HelpContext);
    }
}

}  // namespace Planetary
