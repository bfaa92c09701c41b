// The automatic greyscale stacking pipelines of the auto-process window:
// average or sum, median / normalized median / sigma-clip, and individual
// files. Each runs on the loaded window (mdiMultiProc) and its prepared
// master and puts its result in the master window.
#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>

struct CCDImageRecord;
class mdiDoc;

namespace MultiProc {

void AverageStackMono(bool& IsAverage);
void MedianStackMono(bool& SigmaClip);
void IndividualFilesMono();
// Manual tracking: the first pass shows slave 1 and returns; the window's
// manual OK (Skip false) and Skip (Skip true) carry the run on, one slave a call.
void ManTrackStartMono();
void ManTrackNextMono(bool& Skip);
// The save-preference window an individual-files run shows once for FileType
// 0 to 3 (FITS, TIFF or JPEG options; BMP has none). Replaceable for tests.
std::function<void(int32_t)>& SavePreferencesDialog();

// Registers the pipelines above in the run dispatch under their names.
void RegisterGreyPipelines();

// The mean mid-exposure instant of the frames added (their
// ImageDateMidpoint and ImageTimeMidpoint through Julian days); frames
// without a usable date and time are left out.
class MidExposureMean {
public:
    void Add(const CCDImageRecord& frame);
    // False when no frame had a usable date and time; otherwise the date
    // ("YYYY-MM-DD") and the time of day ("HH:MM:SS.SSS") of the mean.
    bool Mean(QString& date, QString& time) const;

private:
    double sum_ = 0;
    int count_ = 0;
};

// The times every stack's result carries, whatever its combine method: the
// master's observation date and time (with the header texts the FITS writer
// writes as DATE-OBS and TIME-OBS), not those of the last frame loaded, and
// the mean mid-exposure of the frames used (DATE-AVG); and the exposure of
// the frames used. A colour result also takes the master's header texts its
// window lacks.
class StackTimes {
public:
    StackTimes() = default;
    // The master's times and header; the master is the first frame used.
    explicit StackTimes(const CCDImageRecord& master);
    // A frame used (rejected and skipped frames are not added).
    void Add(const CCDImageRecord& frame);

    // A sum carries the total of the frames' exposures, every other combine
    // their mean (a median's too: what the average writes, and what the
    // mean mid-exposure already stands for).
    enum class ExposureOf { Total, Mean };
    // When no frame used carried an exposure: Zero for a result loaded from
    // the last frame (rejected or not), KeepOwn for a colour master window,
    // whose exposure no frame replaced.
    enum class NoExposure { Zero, KeepOwn };
    // The result takes the times and the exposure; without any usable
    // mid-exposure it keeps the master's.
    void Stamp(mdiDoc& result, ExposureOf exposure, NoExposure none = NoExposure::Zero) const;
    // The exposure the frames used give.
    float Exposure(ExposureOf exposure) const;
    // A colour master window is made blank: the result takes the master's
    // object, telescope, instrument, observer, observatory and filter where
    // its own are blank, and the master's other and COMMENT cards when it
    // has none.
    void StampHeader(mdiDoc& result) const;

private:
    QVariant date_, time_, midDate_, midTime_;
    QString fitsDate_, fitsTime_;
    bool fileDateSet_ = false, fileTimeSet_ = false;
    MidExposureMean mid_;
    // Summed in double: frames of one exposure give back exactly that value.
    double exposureSum_ = 0;
    int frames_ = 0;
    bool exposed_ = false;
    QString object_, telescope_, instrument_, observer_, observat_, filter_;
    QStringList others_, comments_;
};

}  // namespace MultiProc
