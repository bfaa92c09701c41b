// The frame every report of the magnitude measurement tool is written on:
// its line end, its version line and its "Now = " line. Numbers in reports
// go through NumberFormat::Format (pictures) and NumberFormat::General
// (plain numbers); columns through clsPhotometry::Pad.
#pragma once
#include <QString>

namespace MMTReport {

// Every report line ends with CR LF.
inline const QString CRLF = QStringLiteral("\r\n");

// "Korvane v<major>.<minor>.<revision> Magnitude Measurement Tool" and CR LF.
QString VersionLine();
// "Now = " and Clock::Now() in the general date form, and CR LF.
QString NowLine();

}  // namespace MMTReport
