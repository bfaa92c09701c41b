// The greyscale average and sum stack: a running sum of the aligned frames
// and, for the average, the coverage of each pixel by the frames that reach
// it after alignment.
#include <cmath>
#include <functional>
#include <utility>

#include "autoprocess/mdimultiproc.h"
#include "autoprocess/multiprocstate.h"
#include "autoprocess/stages.h"
#include "cameraraw/rawcalls.h"
#include "combine/clsdateandtimemanager.h"
#include "document/mdidoc.h"
#include "fileio/fitsload.h"
#include "fileio/fitstext.h"
#include "base/numberformat.h"
#include "base/procerror.h"
#include "base/stringops.h"
#include "stacking/greystack.h"
#include "stacking/stackrun.h"
#include "autoprocess/rundispatch.h"

namespace MultiProc {

namespace {
void eraseMonoPlanes() {
    StackSum = VBArray<float>();
    FrameCoverage = VBArray<float>();
    StackCoverage = VBArray<float>();
    FileIO::DropOfferedPlanes();
}
}  // namespace

void MidExposureMean::Add(const CCDImageRecord& frame) {
    const double jd = clsDateAndTimeManager::JulianDayFromDateTime(frame.ImageDateMidpoint, frame.ImageTimeMidpoint);
    if (jd == 0) return;
    sum_ += jd;
    ++count_;
}

bool MidExposureMean::Mean(QString& date, QString& time) const {
    if (count_ == 0) return false;
    // Whole days from noon; the time of day to the millisecond, carried into
    // the date at midnight.
    const double j = sum_ / count_ + 0.5;
    double day = std::floor(j);
    double ms = std::round((j - day) * 86400000.0);
    if (ms >= 86400000.0) {
        day += 1;
        ms -= 86400000.0;
    }
    QString unused;
    clsDateAndTimeManager::JulianDayToDateTime(day - 0.5, date, unused);
    time = StringOps::SecondsToTime(ms / 1000.0);
    return true;
}

namespace {

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

// A card array holds none when every element is blank or never filled.
bool noCards(const QStringList& cards) {
    for (const QString& c : cards)
        if (!c.startsWith(QChar(0)) && !isBlank(c)) return false;
    return true;
}

}  // namespace

StackTimes::StackTimes(const CCDImageRecord& master)
    : date_(master.ImageDate), time_(master.ImageTime), midDate_(master.ImageDateMidpoint),
      midTime_(master.ImageTimeMidpoint), fitsDate_(master.FITSDate), fitsTime_(master.FITSTime),
      fileDateSet_(master.FileDateSet), fileTimeSet_(master.FileTimeSet), object_(master.FITSObject),
      telescope_(master.FITSTelescope), instrument_(master.FITSInstrument), observer_(master.FITSObserver),
      observat_(master.FITSObservat), filter_(master.FITSFilter), others_(master.OtherArray),
      comments_(master.CommentArray) {
    Add(master);
}

void StackTimes::Add(const CCDImageRecord& frame) {
    mid_.Add(frame);
    exposureSum_ += double(frame.Exposure);
    ++frames_;
    if (frame.Exposure != 0) exposed_ = true;
}

float StackTimes::Exposure(ExposureOf exposure) const {
    if (frames_ == 0) return 0;
    return float(exposure == ExposureOf::Total ? exposureSum_ : exposureSum_ / frames_);
}

void StackTimes::Stamp(mdiDoc& d, ExposureOf exposure, NoExposure none) const {
    d.ImageDate = date_;
    d.ImageTime = time_;
    d.FileDateSet = fileDateSet_;
    d.FileTimeSet = fileTimeSet_;
    d.FITSDate = fitsDate_;
    d.FITSTime = fitsTime_;
    QString date, time;
    if (mid_.Mean(date, time)) {
        d.ImageDateMidpoint = date;
        d.ImageTimeMidpoint = time;
    } else {
        d.ImageDateMidpoint = midDate_;
        d.ImageTimeMidpoint = midTime_;
    }
    if (!exposed_ && none == NoExposure::KeepOwn) return;
    d.Exposure = Exposure(exposure);
    // The header editor lists this text and its OK reads it back: it must
    // say the exposure written. A text that already reads as it (a blank
    // one for no exposure) stays as the file had it.
    if (float(NumberFormat::Val(d.FITSExposure)) != d.Exposure)
        d.FITSExposure = FileIO::text::FloatText(d.Exposure, 1);
}

void StackTimes::StampHeader(mdiDoc& d) const {
    const std::pair<QString*, const QString*> texts[] = {
        {&d.FITSObject, &object_},     {&d.FITSTelescope, &telescope_}, {&d.FITSInstrument, &instrument_},
        {&d.FITSObserver, &observer_}, {&d.FITSObservat, &observat_},   {&d.FITSFilter, &filter_}};
    for (auto [own, master] : texts)
        if (isBlank(*own) && !isBlank(*master)) *own = *master;
    // The window's arrays take as many lines as they are sized for.
    const auto lines = [](int16_t bound, const std::function<QString(int16_t)>& line) {
        QStringList all;
        for (int16_t i = 0; i <= bound; ++i) all << line(i);
        return all;
    };
    if (noCards(lines(d.FITSOtherBound(), [&d](int16_t i) { return d.GetFITSOther(i); })) && !noCards(others_)) {
        d.ResizeFITSOther(int16_t(others_.size() - 1));
        d.CopyToOtherArray(others_);
    }
    if (noCards(lines(d.FITSCommentBound(), [&d](int16_t i) { return d.GetFITSComments(i); })) &&
        !noCards(comments_)) {
        d.ResizeFITSComments(int16_t(comments_.size() - 1));
        d.CopyToCommentArray(comments_);
    }
}

void AverageStackMono(bool& IsAverage) {
    using namespace DSLR::Calls;
    mdiMultiProc& w = mdiMultiProc::get();
    try {
        // The sum starts from the prepared master; the frame takes the
        // slaves.
        StackRun run(w, StackRun::Plane::NoPlane);
        StackSum = PreparedMaster().FPDImage;
        // An unaligned frame covers every pixel: the coverage is then the
        // number of frames, set at the end.
        const bool covering = IsAverage && run.aligning();
        if (covering) {
            FrameCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            fpFillSingle(StackCoverage.ppsa(), 1.0f);
        }
        float frames = 1;
        const QString masterFolder = run.frame.OriginalFilePath, masterName = run.frame.OriginalFileName;
        StackTimes times(run.frame);

        for (SlaveIndex = 1; SlaveIndex <= run.H; ++SlaveIndex) {
            if (run.stopRequested()) break;
            if (!run.loadSlave(SlaveIndex)) return;
            if (covering) fpFillSingle(FrameCoverage.ppsa(), 1.0f);
            run.prepare();
            if (run.sizeDiffers()) continue;
            run.show(SlaveIndex);
            if (!run.alignAndJudge(covering ? &FrameCoverage : nullptr)) continue;
            PostProcessImage(run.frame, w, run.controls);
            fpAddArrays(StackSum.ppsa(), run.frame.FPDImage.ppsa());
            if (covering) fpAddArrays(StackCoverage.ppsa(), FrameCoverage.ppsa());
            frames += 1;
            // The next FITS load fills this plane instead of a new one.
            if (run.frame.FITSFile) FileIO::OfferPlane(std::move(run.frame.FPDImage));
            times.Add(run.frame);
        }

        run.status(QStringLiteral("Constructing final image"));
        FileIO::DropOfferedPlanes();
        if (IsAverage && !covering) {
            StackCoverage = VBArray<float>(0, run.width - 1, 0, run.height - 1);
            fpFillSingle(StackCoverage.ppsa(), frames);
        }
        if (IsAverage) fpDivArrays(StackSum.ppsa(), StackCoverage.ppsa());
        const int n = SlaveIndex - RejectedFrames;
        run.frame.FPDImage = std::move(StackSum);
        run.frame.ImageWidth = run.width;
        run.frame.ImageHeight = run.height;
        run.frame.Xmax = int16_t(run.width - 1);
        run.frame.Ymax = int16_t(run.height - 1);
        eraseMonoPlanes();
        // The record is the last slave loaded; aligned, the sum is on the master's grid.
        if (run.aligning()) TakeMastersWorldCoordinates(run.frame.OtherArray);
        RotateFlipImage(run.frame, w);
        run.loadIntoMaster();

        mdiDoc& d = run.master();
        times.Stamp(d, IsAverage ? StackTimes::ExposureOf::Mean : StackTimes::ExposureOf::Total);
        d.OriginalFilePath = masterFolder;
        d.OriginalFileName = masterName;
        d.ImageModified = true;

        AddProcessHistory(w, run.controls);
        const QString what = (IsAverage ? QStringLiteral("Average of ") : QStringLiteral("Sum of ")) +
                             QString::number(n) + QStringLiteral(" images ");
        d.AddFITSHistory(what);
        const QString caption = MasterCaption(d, QStringLiteral("Track & Stack: ") + what);
        AddGeometryHistory(w, run.controls);
        run.showResult(caption);
    } catch (...) {
        eraseMonoPlanes();
        ReportRunError(w);
    }
}

}  // namespace MultiProc
