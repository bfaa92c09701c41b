/*
 * Builds the text of the file statistics report: a header line and one line per file. For a loaded
 * image, FileStatisticsLine calls two exported library functions. The histogram call gives the
 * minimum, maximum and median, and the moments call gives the mean, standard deviation and skew.
 * Each column is padded to ten characters, columns are separated by tabs and every line ends in CR
 * LF.
 */
#include "seriesphot/filestatisticsreport.h"

#include <QStringList>
#include <algorithm>

#include "binder/binder.h"
#include "fileio/ccdimage.h"
#include "seriesphot/seriestexts.h"
#include "base/stringops.h"

namespace MultiStat {

namespace {

binder::Export<int32_t(SAFEARRAY**, float, float, float, SAFEARRAY**, float*, float*, float*, float*, float*)>
    fpStats_BigHisto{"libkor32fp.so", "fpStats_BigHisto"};
binder::Export<int32_t(SAFEARRAY**, float, float*, float*, float*, float*, float*)> fpStats_Moments{
    "libkor32fp.so", "fpStats_Moments"};

const QString kCRLF = QStringLiteral("\r\n");
const QString kTab = QStringLiteral("\t");

QString cell(const QString& text) { return StringOps::PadRight(text, 10); }
QString number(float v) { return cell(StringOps::SingleToText(v)); }

}  // namespace

QString FileStatisticsHeader(int width) {
    QString header = QStringLiteral("File Name");
    // "File Name" is 9 characters, so width 12 adds 3 spaces to reach 12. A width of 9 or less
    // leaves the 9 characters unpadded.
    if (width >= 10) header += QString(width - 9, QLatin1Char(' '));
    const QStringList columns = {"Date", "Time", "Exposure", "Width", "Height", "Min PV",
                                 "Max PV", "Mean", "Median", "Std Dev", "Skew"};
    for (const QString& c : columns) header += kTab + cell(c);
    return header + kCRLF;
}

QString FileStatisticsLine(CCDImageRecord& r, const QString& entry, int width, const QString& path, bool loaded) {
    // An entry longer than width is kept whole; max(0, …) stops the pad count from going negative.
    QString line = entry + QString(std::max(0, width - int(entry.size())), QLatin1Char(' '));
    QStringList c;
    float lo = 0, hi = 0, median = 0, unusedLo = 0, unusedHi = 0;
    float mean = 0, avgDev = 0, variance = 0, stdDev = 0, skew = 0;
    bool measured = false;
    if (loaded) {
        VBArray<int32_t> histo(0, 100000);
        // The && means the moments call runs only when the histogram call returned 0. Both calls
        // must return 0 for the numbers to be shown.
        measured = fpStats_BigHisto(r.FPDImage.ppsa(), 0.0f, 0.0f, 1.0f, histo.ppsa(), &lo, &hi, &median, &unusedLo,
                                    &unusedHi) == 0 &&
                   fpStats_Moments(r.FPDImage.ppsa(), 0.0f, &mean, &avgDev, &variance, &stdDev, &skew) == 0;
    }
    if (!loaded) {
        // These eleven "N/A" entries are not passed through cell, so they are not padded to ten
        // characters.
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

}  // namespace MultiStat
