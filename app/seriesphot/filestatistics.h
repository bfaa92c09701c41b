// MultiStat::MeasureFileStatistics: the Measure menu's "File Statistics
// Report...": the statistics of every chosen image file (date, time,
// exposure, size, minimum, maximum, mean, median, deviation, skewness) as a
// tab-separated text file with fixed-width columns, shown in the log window
// when done. No image window is made; each file passes through CCDImage.
#pragma once
#include <functional>

namespace MultiStat {

// The whole command. fileDone, when given, runs after each file's line is
// written and before the status window's Stop is looked at (tests press Stop
// there).
void MeasureFileStatistics(const std::function<void(int index)>& fileDone = {});

}  // namespace MultiStat
