// The lines of the file statistics report, apart from the command that
// chooses the files and shows the report: a header with fixed-width columns
// and one tab-separated line a file (date, time, exposure, size, minimum,
// maximum, mean, median, deviation, skewness), each ending in CR LF.
#pragma once
#include <QString>

struct CCDImageRecord;

namespace MultiStat {

// The header line; width is the longest file entry's length.
QString FileStatisticsHeader(int width);
// The line of one file: its entry padded to width, then the columns of the
// image in r, or "N/A" in every column when it was not loaded (and in the
// six measured ones when the library could not measure it).
QString FileStatisticsLine(CCDImageRecord& r, const QString& entry, int width, const QString& path, bool loaded);

}  // namespace MultiStat
