/*
 * Builds the text of the extractive photometry report: a header block of document and input values
 * with column titles, then one line per star giving either its pixel position or its sky position,
 * both ending in the same five photometry columns. Fields are padded by PadLeft to fixed widths
 * and joined by the caller's separator, each line ending in CR LF. The header takes its star
 * figures from index 1 and counts entries from there.
 */
#include "extraction/extractivereport.h"

#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "base/stringops.h"

namespace ExtractiveReport {

namespace {

using NumberFormat::DecimalPoint;
// Lines end in CR LF whatever the platform.
const QString kEnd = QStringLiteral("\r\n");

// Another program reads a comma-separated report, so its numbers keep ".".
DecimalPoint PointFor(const QString& separator) {
    // With a comma separator, a decimal comma would split one number into two fields; any other
    // separator keeps the user's decimal point.
    return separator == QStringLiteral(",") ? DecimalPoint::Dot : DecimalPoint::User;
}

QString Cell(const QString& text, int width) { return StringOps::PadLeft(text, width); }

// The last five fields, shared by both line formats.
QString Photometry(const StarCandidate& s, const QString& sep, DecimalPoint point) {
    using StringOps::SingleToText;
    // Widths 10, 10, 10, 8 and 6 match the header's Max_ADU, Sky_ADU, Star_ADU, Mag and Sigma
    // titles; the line ends here.
    return Cell(SingleToText(s.ADUmax, point), 10) + sep + Cell(SingleToText(s.SkyADU, point), 10) + sep +
           Cell(SingleToText(s.NetADU, point), 10) + sep +
           Cell(NumberFormat::Format(s.Mag, QStringLiteral("###0.000"), point), 8) + sep +
           Cell(NumberFormat::Format(s.Sig, QStringLiteral("#0.000"), point), 6) + kEnd;
}

}  // namespace

QString BuildReportHeader(const mdiDoc& doc, const StarDataExtractor::CandidateList& list, const Inputs& in) {
    // A list with fewer than two entries has no star at index 1, so no header is built and an
    // empty string returns.
    if (list.size() < 2) return {};
    const QString& sep = in.Separator;
    const DecimalPoint point = PointFor(sep);
    auto number = [point](float v) { return NumberFormat::General(v, point); };
    QString t;
    auto line = [&](const QString& label, const QString& value) { t += label + sep + value + kEnd; };
    t += kEnd;
    t += QStringLiteral("Korvane Extractive Photometry Tool") + kEnd;
    line(QStringLiteral("   Korvane v."), KOR::VersionNumber());
    line(QStringLiteral("   Image Caption:            "), doc.Caption());
    line(QStringLiteral("   File Path:                "), doc.OriginalFilePath);
    line(QStringLiteral("   File Name:                "), doc.OriginalFileName);
    if (doc.FileDateSet || doc.FileTimeSet) {
        line(QStringLiteral("   Date, time based on       "), QStringLiteral("File timestamp"));
        line(QStringLiteral("   File Date:                "), doc.ImageDate.toString());
        line(QStringLiteral("   File Time:                "), doc.ImageTime.toString());
    } else {
        line(QStringLiteral("   Date, time, exposure from "), QStringLiteral("FITS header"));
        line(QStringLiteral("   FITS Header Date:         "), doc.ImageDate.toString());
        line(QStringLiteral("   FITS Header Time:         "), doc.ImageTime.toString());
    }
    line(QStringLiteral("   Exposure Time:            "), number(doc.Exposure) + QStringLiteral(" seconds"));
    line(QStringLiteral("   Filter:                   "),
         doc.FITSFilter.isEmpty() ? QStringLiteral("undefined") : doc.FITSFilter);
    line(QStringLiteral("   Star aperture radius:     "), number(in.StarD));
    line(QStringLiteral("   Sky annulus inner radius: "), number(in.inner));
    line(QStringLiteral("   Sky annulus outer radius: "), number(in.outer));
    // Pixel counts are those of the first star, list[1].
    line(QStringLiteral("   Star aperture pixels:     "), QString::number(list[1].StPix));
    line(QStringLiteral("   Sky annulus pixels:       "), QString::number(list[1].SkPix));
    line(QStringLiteral("   Zero point:               "), in.ZeroPoint);
    line(QStringLiteral("   Integration time:         "), in.IntegrationTime);
    line(QStringLiteral("   Gain [e/ADU]:             "), in.Gain);
    line(QStringLiteral("   Readout noise [e rms]:    "), in.ReadoutNoise);
    line(QStringLiteral("   Dark current [e/sec/pix]: "), in.DarkCurrent);
    line(QStringLiteral("   Mid-exposure Date:        "), doc.ImageDateMidpoint.toString());
    line(QStringLiteral("   Mid-exposure Time:        "), doc.ImageTimeMidpoint.toString());
    // Entry 0 is not counted: a list of size 5 reports 4 stars.
    line(QStringLiteral("   Stars Found:              "), QString::number(list.size() - 1));
    // The first column titles follow the line format: RA and Dec in width 10 with astrometry, X
    // and Y in width 8 otherwise, as in the two line formatters.
    if (in.Astrometry)
        t += Cell(QStringLiteral("Star_RA"), 10) + sep + Cell(QStringLiteral("Star_Dec"), 10);
    else
        t += Cell(QStringLiteral("Star_X"), 8) + sep + Cell(QStringLiteral("Star_Y"), 8);
    // The ± sign sits before the padded Sigma title, so that title is one character wider than its
    // column of 6.
    t += sep + Cell(QStringLiteral("Max_ADU"), 10) + sep + Cell(QStringLiteral("Sky_ADU"), 10) + sep +
         Cell(QStringLiteral("Star_ADU"), 10) + sep + Cell(QStringLiteral("Mag "), 8) + sep + QChar(0xB1) +
         Cell(QStringLiteral("Sigma"), 6) + kEnd;
    return t;
}

QString FormatLocationLine(const StarDataExtractor::CandidateList& list, int32_t i, const QString& separator) {
    const DecimalPoint point = PointFor(separator);
    const StarCandidate& s = list[size_t(i)];
    // Pixel position with three decimals, padded to width 8 like the Star_X and Star_Y titles.
    const QString pic = QStringLiteral("###0.000");
    return Cell(NumberFormat::Format(s.X, pic, point), 8) + separator +
           Cell(NumberFormat::Format(s.Y, pic, point), 8) + separator + Photometry(s, separator, point);
}

QString FormatAstrometryLine(const mdiDoc& doc, const StarDataExtractor::CandidateList& list, int32_t i,
                             const QString& separator) {
    const DecimalPoint point = PointFor(separator);
    const StarCandidate& s = list[size_t(i)];
    double AA = 0, DD = 0;
    // The plate solution of doc converts the pixel position into AA and DD, printed with five
    // decimals in width 10.
    Astrometry::ConvertXYtoRADEC(doc, s.X, s.Y, AA, DD);
    const QString pic = QStringLiteral("##0.00000");
    return Cell(NumberFormat::Format(AA, pic, point), 10) + separator +
           Cell(NumberFormat::Format(DD, pic, point), 10) + separator + Photometry(s, separator, point);
}

}  // namespace ExtractiveReport
