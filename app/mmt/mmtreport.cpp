/*
 * Builds the two report header lines, version and current time, each closed by the shared CRLF
 * line end.
 */
#include "mmt/mmtreport.h"

#include "base/clock.h"
#include "settings/shellstate.h"

namespace MMTReport {

QString VersionLine() {
    return QStringLiteral("Korvane v") + KOR::VersionNumber() + QStringLiteral(" Magnitude Measurement Tool") + CRLF;
}

QString NowLine() { return QStringLiteral("Now = ") + Clock::GeneralDate(Clock::Now()) + CRLF; }

}  // namespace MMTReport
