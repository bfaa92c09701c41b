#include "seriesphot/filestatistics.h"

#include <QStringList>
#include <algorithm>

#include "binder/binder.h"
#include "document/mdilog.h"
#include "fileio/ccdimage.h"
#include "fileio/filetype.h"
#include "fileio/openimages.h"
#include "fileio/savefitsas.h"
#include "seriesphot/seriestexts.h"
#include "base/doevents.h"
#include "base/statussession.h"
#include "base/stringops.h"
#include "ui/ui.h"

namespace MultiStat {

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
binder::Export<int32_t(SAFEARRAY**, float, float*, float*, float*, float*, float*)> fpStats_Moments{
    "libkor32fp.so", "fpStats_Moments"};

const QString kCRLF = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");

const char* const kOpenFilter =
    "ZT900 252x242 Files (*.pa)|*.pa|ZT900 378x242 Files (*.p1)|*.p1|Any ZT900 File (*.pa;*.p1)|*.pa;*.p1|"
    "ZT700 Files (*.pix)|*.pix|FITS Files (*.fit;*.fts;*.fits)|*.fit;*.fts;*.fits|"
    "SBIG Files (*.st*;*.237;*.sbi;*.sbig;*.255)|*.st*;*.237;*.sbi;*.sbig;*.255|"
    "12-Bit Formats (*.lnx;*.ccd)|*.lnx;*.ccd|Starlight Express MX5 (*.mx5)|*.mx5|"
    "Voyager PDS files (*.imq)|*.imq|"
    "All Formats(*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;*.imq)|"
    "*.p1;*.pa;*.pix;*.fit;*.fts;*.fits;*.st*;*.237;*.255;*.sbi;*.sbig;*.08b;*.lnx;*.ccd;*.mx5;*.imq|"
    "All Files (*.*)|*.*";

QString cell(const QString& text) { return StringOps::PadRight(text, 10); }
QString number(float v) { return cell(StringOps::SingleToText(v)); }

// The line of the staged file: its entry padded to width, then the columns.
QString fileLine(const QString& entry, int width, const QString& path, bool loaded) {
    QString line = entry + QString(std::max(0, width - int(entry.size())), QLatin1Char(' '));
    CCDImageRecord& r = KOR::CCDImage;
    QStringList c;
    float lo = 0, hi = 0, median = 0, unusedLo = 0, unusedHi = 0;
    float mean = 0, avgDev = 0, variance = 0, stdDev = 0, skew = 0;
    bool measured = false;
    if (loaded) {
        VBArray<int32_t> histo(0, 100000);
        measured = fpStats_BigHisto(r.FPDImage.ppsa(), 0.0f, 0.0f, 1.0f, histo.ppsa(), &lo, &hi, &median, &unusedLo,
                                    &unusedHi) == 0 &&
                   fpStats_Moments(r.FPDImage.ppsa(), 0.0f, &mean, &avgDev, &variance, &stdDev, &skew) == 0;
    }
    if (!loaded) {
        c = QStringList(11, SeriesTexts::NotAvailable());
    } else {
        const QString exposure = StringOps::SingleToText(r.Exposure);
        c << cell(SeriesTexts::DateText(r, path)) << cell(SeriesTexts::TimeText(r, path, 8))
          << cell(exposure == QStringLiteral("NAN") ? QStringLiteral("N/A") : exposure)
          << cell(QString::number(r.ImageWidth)) << cell(QString::number(r.ImageHeight));
        if (measured)
            c << number(lo) << number(hi) << number(mean) << number(median) << number(stdDev) << number(skew);
        else
            for (int i = 0; i < 6; ++i) c << SeriesTexts::NotAvailable();
    }
    return line + kTab + c.join(kTab) + kCRLF;
}

}  // namespace

void MeasureFileStatistics(const std::function<void(int index)>& fileDone) {
    QStringList files;
    int n = 0;
    if (!FileIO::SelectImageFiles(QStringLiteral("Select Files"), files, n, QString::fromLatin1(kOpenFilter), 10))
        return;
    QStringList sources;
    for (int i = 1; i <= n; ++i) sources << (n < 2 ? files[i] : files[0] + QLatin1Char('/') + files[i]);
    const QString path =
        SeriesTexts::ChooseReportFile(QStringLiteral("Statistics.txt"), sources, QStringLiteral("measured"), {});
    if (path.isEmpty()) return;

    int width = 0;
    for (int i = 1; i <= n; ++i) width = std::max(width, int(files[i].size()));
    QString header = QStringLiteral("File Name");
    if (width >= 10) header += QString(width - 9, QLatin1Char(' '));
    const QStringList columns = {"Date", "Time", "Exposure", "Width", "Height", "Min PV",
                                 "Max PV", "Mean", "Median", "Std Dev", "Skew"};
    for (const QString& c : columns) header += kTab + cell(c);
    QString report = header + kCRLF;

    {
        FileIO::ToolTimerPause timer;
        KOR::StatusSession status(QStringLiteral("Measuring File Statistics"), float(n),
                                  KOR::StatusSession::Button::Stop);
        BusyCursor busy;
        for (int i = 1; i <= n; ++i) {
            status.setProgress(float(i));
            status.setCaption(QStringLiteral("Measuring File Statistics: ") + files[i]);
            const QString& source = sources[i - 1];
            KOR::SelectedFileName = source;
            const bool loaded = FileIO::LoadImage(source);
            report += fileLine(files[i], width, source, loaded);
            if (fileDone) fileDone(i);
            KOR::DoEvents();
            if (status.cancelled()) break;
        }
    }
    if (!SeriesTexts::WriteReport(path, report, QString())) return;
    mdiLog::ShowFile(QStringLiteral("File statistics saved in: ") + path, path);
}

}  // namespace MultiStat
