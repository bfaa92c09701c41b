/*
 * Runs the file statistics command. The user picks image files and a report path, then each file
 * is read through CCDImage and its line appended. The report is written once at the end and shown
 * in the log window.
 */
#include "seriesphot/filestatistics.h"

#include <QStringList>
#include <algorithm>

#include "document/mdilog.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "seriesphot/filestatisticsreport.h"
#include "seriesphot/seriestexts.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "ui/ui.h"

namespace MultiStat {

namespace {

const char* const kOpenFilter =
    "ZT900 252x242 Files (*.pa)|*.pa|ZT900 378x242 Files (*.p1)|*.p1|Any ZT900 File (*.pa;*.p1)|*.pa;*.p1|"
    "ZT700 Files (*.pix)|*.pix|FITS Files (*.fit;*.fts;*.fits)|*.fit;*.fts;*.fits|"
    "SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;*.sbi;*.sbig;*.255|"
    "12-Bit Formats (*.lnx;*.ccd)|*.lnx;*.ccd|Starlight Express MX5 (*.mx5)|*.mx5|"
    "Voyager PDS files (*.imq)|*.imq|"
    "All Formats(*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;*.imq)|"
    "*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;*.imq|"
    "All Files (*.*)|*.*";

}  // namespace

void MeasureFileStatistics(const std::function<void(int index)>& fileDone) {
    QStringList files;
    int n = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files"), files, n, QString::fromLatin1(kOpenFilter), 10))
        return;
    QStringList sources;
    // With one file, files[1] already holds the full path. With several, files[0] is the folder
    // and each entry is a name joined to it.
    for (int i = 1; i <= n; ++i) sources << (n < 2 ? files[i] : files[0] + QLatin1Char('/') + files[i]);
    const QString path =
        SeriesTexts::ChooseReportFile(QStringLiteral("Statistics.txt"), sources, QStringLiteral("measured"), {});
    if (path.isEmpty()) return;

    int width = 0;
    // The widest file name sets the name column's width for the header and for every line.
    for (int i = 1; i <= n; ++i) width = std::max(width, int(files[i].size()));
    QString report = FileStatisticsHeader(width);

    {
        // The timer pause, status window and busy cursor last only for this block and end before
        // the report is written.
        FileIO::ToolTimerPause timer;
        KOR::StatusSession status(QStringLiteral("Measuring File Statistics"), float(n),
                                  KOR::StatusSession::Button::Stop);
        BusyCursor busy;
        for (int i = 1; i <= n; ++i) {
            status.setProgress(float(i));
            status.setCaption(QStringLiteral("Measuring File Statistics: ") + files[i]);
            const QString& source = sources[i - 1];
            KOR::SelectedFileName = source;
            // A file that cannot be read still gets its line, built with loaded false.
            const bool loaded = FileIO::LoadImage(source);
            report += FileStatisticsLine(KOR::CCDImage, files[i], width, source, loaded);
            if (fileDone) fileDone(i);
            KOR::DoEvents();
            // Stop is checked only after the file's line is added, so a stopped run still writes
            // every line measured so far.
            if (status.cancelled()) break;
        }
    }
    if (!SeriesTexts::WriteReport(path, report, QString())) return;
    mdiLog::ShowFile(QStringLiteral("File statistics saved in: ") + path, path);
}

}  // namespace MultiStat
