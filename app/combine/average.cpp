/*
 * Builds pixel means three ways: from chosen files, from open grey windows, and as calibration
 * masters. Every route feeds frames one at a time into an AverageSum and scales once at the end.
 * Files and masters pass through the staging record KOR::CCDImage, which each load overwrites, so
 * a frame is added before the next is loaded. In those two routes a nonzero kor32fp status ends
 * the build. The file and window routes wrap the mean in a new document, while masters go to the
 * calibration store or back into the staging record.
 */
#include "combine/average.h"

#include <optional>

#include "binder/binder.h"
#include "fileio/masterstore.h"
#include "fileio/dslr.h"
#include "combine/clsdateandtimemanager.h"
#include "combine/combineframes.h"
#include "fileio/documenttypes.h"
#include "document/mdidoc.h"
#include "base/procerror.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "base/doevents.h"
#include "base/mdistat.h"
#include "base/numberformat.h"
#include "base/runlock.h"
#include "ui/ui.h"

namespace Median {
namespace {

const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddArrays{"libkor32fp.so", "fpAddArrays"};
const binder::Export<int32_t(SAFEARRAY**, SAFEARRAY**)> fpAddByteArrayToSingleArray{"libkor32fp.so",
                                                                                     "fpAddByteArrayToSingleArray"};
const binder::Export<int32_t(SAFEARRAY**, float)> fpMultConst{"libkor32fp.so", "fpMultConst"};

const QString kAveragingFiles = QStringLiteral("Averaging files");
// The 65-hyphen rule opens and closes the history block that writeBookkeeping writes.
const QString kHyphens = QString(65, QLatin1Char('-'));

void averageSizeMismatch() {
    Ui::get().msgBox(QStringLiteral("Files not of the same size!"), Ui::OKOnly, QStringLiteral("KOR for Windows"));
}

using Status = std::optional<KOR::StatusSession>;

// The files' status window, shown only for more than one frame.
void showFileStatus(Status& status, int32_t N) {
    // The session's total is N and the loops set progress 1..N. A single frame gets no window, and
    // callers then test the optional before each use.
    if (N > 1) status.emplace(kAveragingFiles, float(N), KOR::StatusSession::Button::Hidden, 1.0f);
}

QString dot(float v) { return NumberFormat::General(v, NumberFormat::DecimalPoint::Dot); }

// The exposure and date block of a file average.
void writeBookkeeping(mdiDoc& d, clsDateAndTimeManager& dates) {
    const float total = dates.TotalExposureTime();
    // The exposure text always uses a dot, whatever the locale.
    const QString exposure = dot(total);
    const QString midpoint = dates.MidpointDATEAVG();
    d.FITSExposure = exposure;
    d.Exposure = total;
    d.ImageDateMidpoint = midpoint;
    d.FileDateSet = false;
    d.FileTimeSet = false;
    const int32_t n = dates.NumberOfImages();
    d.AddFITSHistory(kHyphens);
    d.AddFITSHistory(QStringLiteral("Image created by combining other images."));
    d.AddFITSHistory(dates.TypeOfCombination() + QStringLiteral(" of %1 disk files.").arg(n));
    // Frame numbers are padded to four digits: frame 7 starts its line with "0007 ".
    for (int32_t i = 1; i <= n; ++i)
        d.AddFITSHistory(QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + dates.ImageDateTimeExposure(i));
    d.AddFITSHistory(QStringLiteral("Set EXPTIME  = ") + exposure + QStringLiteral(" / Total exposure in seconds."));
    // DATE-AVG is written only when at least one frame had a usable date and time.
    if (!midpoint.isEmpty())
        d.AddFITSHistory(QStringLiteral("Set DATE-AVG = ") + midpoint + QStringLiteral(" / Average midpoint of exposures."));
    d.AddFITSHistory(kHyphens);
}

// The three colour averages into the staging record's colour planes.
void stageColor(const AverageSum& sum) {
    CCDImageRecord& r = KOR::CCDImage;
    r.RedImage = sum.Sum;
    r.GrnImage = sum.GreenSum;
    r.BluImage = sum.BlueSum;
}

// The averaged master into the store, or the staging record for a flat-dark.
void storeAverageMaster(const AverageSum& sum, int32_t FrameType, bool color, const QString& firstFile, int16_t count) {
    using namespace Calibration;
    CCDImageRecord& r = KOR::CCDImage;
    const VBArray<float>& avg = sum.Sum;
    // Start sized the sums from index 0, so ubound + 1 is the frame's width and height.
    const auto width = int16_t(avg.ubound(1) + 1);
    const auto height = int16_t(avg.ubound(2) + 1);
    switch (FrameType) {
    // A colour dark's green and blue averages go into MasterDarkGreen and MasterDarkBlue beside
    // the stored red one.
    case itDarkFrame:
        StoreBuiltMaster(FrameType, avg, count, firstFile);
        if (color) {
            MasterDarkGreen = sum.GreenSum;
            MasterDarkBlue = sum.BlueSum;
        }
        r.ImageType = color ? itColor : itImageFrame;
        break;
    case itFlatFrame:
        StoreBuiltMaster(FrameType, avg, count, firstFile);
        if (color) stageColor(sum);
        else r.FPDImage = avg;
        break;
    case itBiasFrame:
        // A colour bias keeps its red average only.
        StoreBuiltMaster(FrameType, avg, count, firstFile);
        break;
    // A flat-dark never reaches the store. Its averages stay in the staging record for the caller,
    // with the size set only for grey.
    case itFlatDarkFrame:
        if (color) {
            stageColor(sum);
            r.ImageType = itColor;
        } else {
            r.FPDImage = avg;
            r.ImageHeight = height;
            r.ImageWidth = width;
            r.ImageType = itImageFrame;
        }
        break;
    }
}

// The staging record's 8-bit colour planes go on every way out of a master build.
struct ReleaseColorBytes {
    // The member is a local of AvgCombineMaster's try block, so it runs on each early return and
    // before the catch handler runs.
    ~ReleaseColorBytes() {
        KOR::CCDImage.RedArray.erase();
        KOR::CCDImage.GrnArray.erase();
        KOR::CCDImage.BluArray.erase();
    }
};

bool masterFrameType(int32_t t) {
    return t == itDarkFrame || t == itFlatFrame || t == itBiasFrame || t == itFlatDarkFrame;
}

}  // namespace

// For grey frames GreenSum and BlueSum stay empty, which Scale relies on to skip them.
void AverageSum::Start(int16_t W, int16_t H, bool Color) {
    Sum.redim2(0, W - 1, 0, H - 1);
    if (Color) {
        GreenSum.redim2(0, W - 1, 0, H - 1);
        BlueSum.redim2(0, W - 1, 0, H - 1);
    }
}

int32_t AverageSum::Add(VBArray<float>& Plane) { return fpAddArrays(Sum.ppsa(), Plane.ppsa()); }

// 8-bit colour frames add their byte planes, and the other colour kinds add their float planes.
// The first failing status stops the rest, leaving the later sums short of this frame.
int32_t AverageSum::AddStaged(int32_t Kind) {
    CCDImageRecord& r = KOR::CCDImage;
    if (Kind == itColor) {
        int32_t status = fpAddByteArrayToSingleArray(Sum.ppsa(), r.RedArray.ppsa());
        if (status == 0) status = fpAddByteArrayToSingleArray(GreenSum.ppsa(), r.GrnArray.ppsa());
        if (status == 0) status = fpAddByteArrayToSingleArray(BlueSum.ppsa(), r.BluArray.ppsa());
        return status;
    }
    if (IsColorKind(Kind)) {
        int32_t status = fpAddArrays(Sum.ppsa(), r.RedImage.ppsa());
        if (status == 0) status = fpAddArrays(GreenSum.ppsa(), r.GrnImage.ppsa());
        if (status == 0) status = fpAddArrays(BlueSum.ppsa(), r.BluImage.ppsa());
        return status;
    }
    // Grey frames and Bayer mosaics both arrive in FPDImage; LoadFrame puts a mosaic there as one
    // plane.
    return Add(r.FPDImage);
}

void AverageSum::Scale(int32_t N) {
    // N = 3 gives k = 0.33333334f, and each pixel is multiplied by it rather than divided by 3.
    const float k = Reciprocal(N);
    for (VBArray<float>* s : {&Sum, &GreenSum, &BlueSum})
        if (!s->empty()) fpMultConst(s->ppsa(), k);
}

bool AvgCombineFiles() {
    clsDateAndTimeManager dates;
    dates.Initialize(QStringLiteral("Mean"));
    QStringList Files;
    int Count = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files to Average..."), Files, Count)) {
        Ui::get().msgBox(QStringLiteral("Average Files operation canceled."), Ui::OKOnly,
                         QStringLiteral("Korvane Advisory"));
        return false;
    }
    const QStringList paths = ChosenPaths(Files, Count);
    // Colour and Bayer files are refused here, after the dialog has closed.
    if (CommonFileKind(paths, true) == itNone) return false;

    // The lock, the status window and the sum are locals, so each early return below releases
    // them.
    KOR::RunLock lock;
    const auto N = int32_t(paths.size());
    Status status;
    showFileStatus(status, N);
    AverageSum sum;
    FirstFrame first;
    int16_t W = 0, H = 0;
    for (int32_t i = 1; i <= N; ++i) {
        if (status) status->setProgress(float(i));
        KOR::SelectedFileName = paths[i - 1];
        if (!FileIO::LoadImage(KOR::SelectedFileName)) return false;
        const CCDImageRecord& r = KOR::CCDImage;
        dates.AddImage(r.FileName, r.FITSDate, r.FITSTime, r.Exposure);
        // The first frame fixes the size every later frame must match and supplies the camera and
        // pixel fields of the result.
        if (i == 1) {
            W = r.ImageWidth;
            H = r.ImageHeight;
            first = FirstFrame::ofStaging();
            sum.Start(W, H, false);
        } else if (r.ImageHeight != H || r.ImageWidth != W) {
            averageSizeMismatch();
            return false;
        }
        if (sum.Add(KOR::CCDImage.FPDImage) != 0) return false;
    }
    sum.Scale(N);
    // The status window closes before the new document is shown.
    status.reset();

    // Only this route copies Bitpix from the first frame.
    mdiDoc& d = NewCombinedDocument(sum.Sum, first, true, QStringLiteral("Average Image"));
    writeBookkeeping(d, dates);
    ShowCombinedDocument(d);
    return true;
}

bool AvgCombineImages() {
    const std::vector<DocHandle> docs = PickOpenImages(QStringLiteral("Select Images for Average-Combine"), 2,
                                                       QStringLiteral("Need at least 2 images to create an average."));
    if (docs.empty()) return false;
    const auto N = int32_t(docs.size());
    const mdiDoc& firstDoc = docs.front().require();
    const FirstFrame first = FirstFrame::ofDocument(firstDoc);
    AverageSum sum;
    {
        KOR::RunLock lock;
        // Work takes the first window's size, which PickOpenImages has checked every chosen window
        // shares.
        VBArray<float> work(0, firstDoc.ImageWidth - 1, 0, firstDoc.ImageHeight - 1);
        KOR::StatusSession status(QStringLiteral("Averaging images"), float(N - 1), KOR::StatusSession::Button::Hidden);
        // Events run while the lock is held, so a chosen window may have closed. StillOpen checks
        // them all before any is read.
        KOR::DoEvents();
        if (!StillOpen(docs)) return false;
        // The first window's plane becomes the sum directly, so no Start is needed and the status
        // counts only the N − 1 additions.
        docs[0].require().CopyFromFPDImage(sum.Sum);
        for (int32_t j = 1; j < N; ++j) {
            status.setProgress(float(j));
            docs[size_t(j)].require().CopyFromFPDImage(work);
            sum.Add(work);
        }
        // The work plane is freed before the scaling, leaving only the sum in memory.
        work.erase();
        sum.Scale(N);
        KOR::DoEvents();
    }
    const QString what = QStringLiteral("Average of %1 images").arg(N);
    mdiDoc& d = NewCombinedDocument(sum.Sum, first, false, what);
    // The mean has been copied into the document, so the sum is freed.
    sum.Sum.erase();
    d.AddFITSHistory(what);
    ShowCombinedDocument(d);
    return true;
}

bool AvgCombineMaster(const QStringList& FileNames, int Count, int32_t FrameType, QWidget* LockedWindow) {
    try {
        if (Count < 1 || !masterFrameType(FrameType)) return false;
        // Element 0 of FileNames is skipped, so the paths are elements 1..Count.
        const QStringList paths = FileNames.mid(1, Count);
        // Colour kinds are accepted here; color then decides how many sums are built and where
        // they go.
        const int32_t kind = CommonFileKind(paths, false);
        if (kind == itNone) return false;
        const bool color = IsColorKind(kind);

        // Declared before the lock, so it is destroyed after the lock.
        ReleaseColorBytes release;
        KOR::RunLock lock({LockedWindow});
        Status status;
        showFileStatus(status, Count);
        AverageSum sum;
        int16_t W = 0, H = 0;
        CCDImageRecord& r = KOR::CCDImage;
        for (int i = 1; i <= Count; ++i) {
            if (status) status->setProgress(float(i));
            KOR::SelectedFileName = paths[i - 1];
            if (!LoadFrame(KOR::SelectedFileName, kind)) return false;
            if (i == 1) {
                W = r.ImageWidth;
                H = r.ImageHeight;
                sum.Start(W, H, color);
            } else if (r.ImageHeight != H || r.ImageWidth != W) {
                averageSizeMismatch();
                return false;
            }
            // On a failed addition the staged red plane is erased and the store is left unchanged.
            if (sum.AddStaged(kind) != 0) {
                r.RedImage.erase();
                return false;
            }
        }
        sum.Scale(Count);
        // After a Bayer build the staged planes and the raw mosaic are erased; only the averaged
        // mosaic in Sum remains.
        if (kind == itBayer) {
            // The averaged mosaic is in the sum; the raw planes are not needed.
            r.RedImage.erase();
            r.GrnImage.erase();
            r.BluImage.erase();
            KOR::DSLRData.RawImage.erase();
        }
        status.reset();
        storeAverageMaster(sum, FrameType, color, paths.front(), int16_t(Count));
        return true;
    } catch (...) {
        // Any exception is reported under this routine's name, and the build returns false with
        // the store unchanged.
        KOR::ShowProcedureError("AvgCombineMaster");
        return false;
    }
}

}  // namespace Median
