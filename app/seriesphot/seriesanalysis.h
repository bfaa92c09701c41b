// The series analysis tool without its window: the chosen series, the report
// frame every process shares (opening lines, file-name column, date, time,
// exposure and temperature texts, per-file loading, the closing empty line),
// the four statistics processes, the report-file dialog and the sending of
// the report. Each process returns its report text; the window reads its
// boxes into RunInputs and sends what comes back.
#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "safearray/vbarray.h"

namespace SeriesAnalysis {

// Picker entries, in list order.
enum Process : int {
    ListofFilesSelected = 0,
    WholeImageStatistics = 1,
    SinglePixelValue = 2,
    RegionOfInterestStatistics = 3,
    StarImageTrackQuality = 4,
    RateByImageQuality = 5,
};

// The chosen files: FileList(0) the folder, FileList(1..FileCount) the names.
struct Selection {
    QStringList FileList;
    int FileCount = 0;
    int FirstFile = 1;
    int LastFile = 0;
    QString FolderName;
};

// Select Files: the image dialog titled "Select Files to Process". A single
// file takes its folder from its full path. False after Cancel (the
// selection stays as it was).
bool SelectFiles(Selection& s);

// What a run reads from the window.
struct RunInputs {
    Selection Files;
    QString ColSep = QStringLiteral(",");
    std::array<QString, 5> Parameter;   // txtParameter(0..4)
};

// What the run tells while it goes: before each file (its index and entry)
// and after its line (true stops the run there).
struct RunHooks {
    std::function<void(int index, const QString& name)> Starting;
    std::function<bool(int index)> Done;
};

// The statistics of the numbers of a sample (NaN left out). Valid is false
// when no number is left; HasStdDev when at least two are.
struct SampleStats {
    bool Valid = false;
    bool HasStdDev = false;
    float Min = 0, Max = 0, Mean = 0, Mmh = 0, Median = 0, StdDev = 0;
};

// The sample statistics of ArrayOps::SampleStatistics (sorted in place):
// the median at position n / 2, the middle half the positions
// (n - 1) / 4 .. 3 (n - 1) / 4, the deviation over n - 1.
SampleStats Statistics(std::vector<float>& values);
// The same values for every pixel of plane, found by selection rather than
// a sort; plane is not changed.
SampleStats PlaneStatistics(const VBArray<float>& plane);

// The star of one file as the rating takes it: each Has flag says whether
// that measure succeeded (all false when the centring failed).
struct StarQuality {
    bool HasPhotometry = false, HasSigma = false, HasShape = false;
    float Brightness = 0, Sigma = 0, Roundness = 0;
};
// The rating's scores of one file: each measure relative to the best of the
// series, the weighted sum and the three-character rating.
struct QualityScore {
    float Bright = 0, Tight = 0, Round = 0, Overall = 0;
    QString Rating;
};
// The scores of a series with the weights of focus, size and roundness. A
// brightness that is not positive counts as 0, a measure no file has scores 0
// everywhere, and a roundness of 0 counts as the smallest positive one of the
// series (1 when there is none).
std::vector<QualityScore> ScoreQuality(const std::vector<StarQuality>& measured, float Wf, float Ws, float Wr);

// The report of process index over the series; nullopt when the run was
// refused before it started (its message shown). A stopped run ends with
// "Stopped after file k of n." before the closing empty line.
std::optional<QString> Run(int index, const RunInputs& in, const RunHooks& hooks = {});

// The report file: the save dialog, a refusal of a path that names a file
// of the series and the overwrite question. The path, or empty when the run
// must not start.
QString ChooseOutputFile(const Selection& s);
// Appends the text to the data log, or writes it and one CR LF to path
// (written beside it, then renamed over it). False, after telling the user,
// when the file could not be written.
bool SendReport(const QString& text, const QString& path);

// The message title of the tool.
QString Title();

}  // namespace SeriesAnalysis
