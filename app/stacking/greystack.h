// The automatic greyscale stacking pipelines of the auto-process window:
// average or sum, median / normalized median / sigma-clip, and individual
// files. Each runs on the loaded window (mdiMultiProc) and its prepared
// master and puts its result in the master window.
#pragma once
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

struct CCDImageRecord;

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

}  // namespace MultiProc
