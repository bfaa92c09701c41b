/*
 * Builds the text of a multi-image photometry report: a header that records the run's settings and
 * its first-image stars, then, for one of four output formats, a column header and one block per
 * image. Each line is put together by a Line, which pads cells, joins them with the run's column
 * separator and picks the decimal point. Star data is read through r.StarData(star, image): star 1
 * is the variable, 2 and 3 are C1 and C2, and 0 is the ensemble. Image times come from the
 * midpoint date and time of the run's document, so a line describes the image currently staged
 * there. CreateFormatHeader and FormatLine choose the procedures by format, and an unknown format
 * leaves dlog untouched.
 */
#include "seriesphot/photoreport.h"

#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "base/stringops.h"

namespace SeriesPhot {

namespace {

using NumberFormat::DecimalPoint;

// Title of every magnitude-error column; its six characters are the width the sigma cells are
// padded to.
const QString kSigma = QStringLiteral("\u00B1Sigma");
// Rule of 67 dashes put above each format's column header, closed by CR LF like every report line.
const QString kDashes = QString(67, QLatin1Char('-')) + kCRLF;

// One report line of cells, each followed by the separator; end() puts CR LF
// in place of the last separator, or after the text given.
class Line {
public:
    // Decided once per line from the separator text: exactly "," selects Dot, and any other
    // separator keeps the user's decimal point.
    explicit Line(const MultiImageRun& r)
        : sep_(r.ColSep), point_(r.ColSep == QStringLiteral(",") ? DecimalPoint::Dot : DecimalPoint::User) {}

    // Right-aligned cell; leftCell pads on the right instead and is used only for the time column.
    Line& cell(const QString& text, int width) { return raw(StringOps::PadLeft(text, width)); }
    Line& leftCell(const QString& text, int width) { return raw(StringOps::PadRight(text, width)); }
    // Every cell is followed by the separator, so end() removes the last one, while end(last)
    // keeps it before the trailing text.
    Line& raw(const QString& text) {
        text_ += text + sep_;
        return *this;
    }
    // Removes the separator of the last cell, so a row of n cells has n - 1 separators before its
    // CR LF.
    QString end() {
        text_.chop(sep_.size());
        return text_ + kCRLF;
    }
    // Keeps the final separator, so last becomes one more column, such as the file name after the
    // sky cell.
    QString end(const QString& last) { return text_ + last + kCRLF; }

    // Every number of a line goes through point_, so all cells of one line share a decimal point.
    QString fmt(float v, const QString& picture) const { return NumberFormat::Format(v, picture, point_); }
    QString fmt(double v, const QString& picture) const { return NumberFormat::Format(v, picture, point_); }
    QString single(float v) const { return StringOps::SingleToText(v, point_); }
    QString plain(float v) const { return NumberFormat::General(v, point_); }
    QString plain(double v) const { return NumberFormat::General(v, point_); }

private:
    QString sep_;
    DecimalPoint point_;
    QString text_;
};

// Star 1 is the variable and star s > 1 is comparison s - 1: 2 gives C1 and 3 gives C2.
QString starName(int32_t s) { return s == 1 ? QStringLiteral("Var") : QStringLiteral("C%1").arg(s - 1); }

// An unknown format yields an empty title, which CreateMainHeader then leaves out.
QString reportTitle(int16_t format) {
    switch (format) {
    case ofDifferential: return QStringLiteral("   Differential Photometry Report");
    case ofEnsemble: return QStringLiteral("   Ensemble Photometry Report");
    case ofDifferentialExtraDecimals: return QStringLiteral("   Differential (w/ Extra Decimals) Photometry Report");
    case ofRawAperture: return QStringLiteral("   Raw Aperture Photometry Report");
    default: return {};
    }
}

// What the lines read of the run's window for the image on show.
struct ImageTimes {
    QString date, time;
    double jd = 0;
};

ImageTimes imageTimes(const MultiImageRun& r) {
    // The date and time are the document's midpoint values, converted with the run's time zone,
    // clock error and heliocentric correction; the image being formatted has to be the one staged
    // in the document.
    const mdiDoc& d = r.Doc.require();
    ImageTimes t;
    t.date = VariantText(d.ImageDateMidpoint);
    t.time = VariantText(d.ImageTimeMidpoint);
    t.jd = Photometry::ComputeJD(t.date, t.time, double(r.TimeZoneHours), r.ClockErrorSeconds, r.HelioCorrSeconds);
    return t;
}

// Rounds through 15-significant-digit text, so the arithmetic below starts from a value with that
// decimal precision.
double roundTo15Digits(double v) { return QString::number(v, 'g', 15).toDouble(); }

// The image number, date, time and Julian day cells of the image lines; the
// reduced day is JD - 2400000, each step kept to 15 significant digits.
void imageCells(Line& l, int32_t thisimage, const ImageTimes& t, bool reducedJD) {
    // Written raw because the 00000 picture already makes it five digits wide, e.g. image 7 gives
    // 00007.
    l.raw(l.fmt(double(thisimage), "00000"));
    l.cell(t.date, 10);
    l.leftCell(t.time, 12);
    // Example: JD 2459000.123456789 becomes 59000.123456789 before the 00000.0000000 picture;
    // without reducedJD the full day keeps five decimals.
    if (reducedJD)
        l.raw(l.fmt(roundTo15Digits(roundTo15Digits(t.jd) - 2400000.0), "00000.0000000"));
    else
        l.raw(l.fmt(t.jd, "0000000.00000"));
}

void filterCell(Line& l, const MultiImageRun& r, int32_t thisimage) {
    // The variable star's filter stands for the whole image, cut to four characters and
    // right-aligned in five.
    l.cell(r.StarData(1, thisimage).Filter.left(4), 5);
}

// A zero noise raises KorError 11 before the division can happen.
float checkedSnr(const StarCandidate& s) {
    if (s.Noise == 0) throw KorError::standard(11);
    return s.Electrons / s.Noise;
}

void differentialHeader(const MultiImageRun& r, QString& dlog, const char* skyTitle) {
    // Three magnitude/sigma pairs, then the sky title the caller names, then File_Name after the
    // last separator, matching end(last) in the image lines.
    Line l(r);
    l.cell(QStringLiteral("Seq_#"), 5).cell(QStringLiteral("YYYY-MM-DD"), 10);
    l.leftCell(QStringLiteral("HH:MM:SS.sss"), 12);
    l.cell(QStringLiteral("Julian_Day"), 13).cell(QStringLiteral("Integr"), 8).cell(QStringLiteral("Filt"), 5);
    for (const char* title : {"(V-C1)", "(C2-C1)", "(V-Ens)"}) l.cell(QString::fromLatin1(title), 8).cell(kSigma, 6);
    l.cell(QString::fromLatin1(skyTitle), 10);
    dlog += kDashes + l.end(QStringLiteral("File_Name"));
}

// The differential line; extra selects four decimals, the reduced Julian
// day and magnitudes from the net signals.
QString differentialLine(const MultiImageRun& r, int32_t thisimage, bool extra) {
    Line l(r);
    imageCells(l, thisimage, imageTimes(r), extra);
    l.cell(l.fmt(r.IntegrationTime, "###0.00"), 8);
    filterCell(l, r, thisimage);
    // The ensemble's Okay flag decides for the whole line: without it, all three pairs become
    // Skipped.
    if (r.StarData(0, thisimage).Okay) {
        const QString picture = extra ? QStringLiteral("#0.0000") : QStringLiteral("##0.000");
        auto mag = [&](int32_t s) {
            const StarCandidate& c = r.StarData(s, thisimage);
            // With extra, magnitudes are computed again as -2.5 log10 of the net ADU, e.g. NetADU
            // 10000 and 1000 give -10 and -7.5, a difference of -2.5.
            return extra ? float(-2.5 * Math::Log10Clamped(c.NetADU)) : c.Mag;
        };
        auto group = [&](int32_t a, int32_t b) {
            const float diff = mag(a) - mag(b);
            const float sigma = PairSigma(r.StarData(a, thisimage), r.StarData(b, thisimage));
            l.cell(l.fmt(diff, picture), 8).cell(l.fmt(sigma, picture), 6);
        };
        auto blank = [&] { l.cell({}, 8).cell({}, 6); };
        // Pairs are V - C1 (1, 2), C2 - C1 (3, 2) and V against the ensemble (1, 0); a missing
        // comparison star leaves blank cells of the same widths.
        if (r.StarCount >= 2) group(1, 2); else blank();
        if (r.StarCount >= 3) group(3, 2); else blank();
        group(1, 0);
    } else {
        // Each Skipped cell is 15 wide, the 8 + separator + 6 of one pair when the separator is
        // one character, so the columns that follow stay aligned.
        for (int k = 0; k < 3; ++k) l.cell(QStringLiteral("Skipped"), 15);
    }
    // The variable star's sky fills the sky column whether or not the image was skipped.
    l.cell(l.single(r.StarData(1, thisimage).SkyADU), 10);
    return l.end(r.FileList.at(thisimage));
}

}  // namespace

float PairSigma(const StarCandidate& a, const StarCandidate& b) {
    const float sa = checkedSnr(a), sb = checkedSnr(b);
    // A zero ratio, from zero Electrons with non-zero noise, would divide by zero below, so it
    // raises KorError 11 as well.
    if (sa == 0 || sb == 0) throw KorError::standard(11);
    // t is the combined signal-to-noise ratio; two ratios of 100 give t = 100 / sqrt(2), about
    // 70.7, so the error is kMagPerRelativeError times 0.01414.
    const float t = float(1.0 / std::sqrt(1.0 / (double(sa) * sa) + 1.0 / (double(sb) * sb)));
    return float(kMagPerRelativeError / double(t));
}

// ---- Header -------------------------------------------------------------------------

void CreateMainHeader(const MultiImageRun& r, QString& dlog) {
    // Pixel counts come from the variable star on image 1 and mid-exposure times from the
    // document, so the header describes the first image only when that image is the one staged.
    const mdiDoc& d = r.Doc.require();
    const StarCandidate& v = r.StarData(1, 1);
    // Used only for its number formatting, so the header's numbers follow the same decimal point
    // as the lines.
    Line fmt(r);
    const QString& sep = r.ColSep;
    // Label and value are split by the separator, so each setting can be read as two columns.
    auto labelled = [&](const char* label, const QString& value) {
        return QString::fromLatin1(label) + sep + value + kCRLF;
    };
    QString h = kCRLF + QStringLiteral("Korvane Multiple-Image Photometry Tool") + kCRLF;
    const QString title = reportTitle(r.Options.OutputData);
    if (!title.isEmpty()) h += title + kCRLF;
    h += QStringLiteral("   Korvane v.") + sep + KOR::VersionNumber() + kCRLF;
    // FileList entry 0 is the folder and entry 1 the first image.
    h += labelled("   Folder containing files:    ", r.FileList.at(0));
    h += labelled("   Filename of first image:    ", r.FileList.at(1));
    h += labelled("   Number of files selected:   ", QString::number(r.FileCount));
    h += labelled("   Star aperture radius:       ", fmt.plain(r.StarD));
    h += labelled("   Sky annulus inner radius:   ", fmt.plain(r.inner));
    h += labelled("   Sky annulus outer radius:   ", fmt.plain(r.outer));
    h += labelled("   Star aperture pixels:       ", QString::number(v.StPix));
    h += labelled("   Sky annulus pixels:         ", QString::number(v.SkPix));
    h += labelled("   Default integration time:   ", r.Texts.IntegrationTime);
    h += labelled("   Zero point:                 ", r.Texts.Zconstant);
    h += labelled("   Gain [e/ADU]:               ", r.Texts.Gain);
    h += labelled("   Readout noise [e rms]:      ", r.Texts.ReadoutNoise);
    h += labelled("   Dark current [e/sec/pix]:   ", r.Texts.DarkCurrent);
    h += QStringLiteral("   Time of observation:") + kCRLF;
    // The half-exposure shift shown below changes sign with the same flag: minus for file
    // timestamps, plus for the FITS header.
    if (r.DateTimeFromFile)
        h += labelled("   Date, time based on         ", QStringLiteral("File timestamp"));
    else
        h += labelled("   Date, time, exposure from   ", QStringLiteral("FITS header"));
    h += labelled("   First Image Date:           ", r.FirstImageDate);
    h += labelled("   First Image Time:           ", r.FirstImageTime);
    h += labelled("   First Exposure Time:        ", r.FirstImageExposure + QStringLiteral(" seconds"));
    h += labelled("   Filter:                     ", d.FITSFilter.isEmpty() ? QStringLiteral("undefined") : d.FITSFilter);
    h += labelled("     Clock time zone:          ", QString::number(r.TimeZoneHours) + QStringLiteral(" hours"));
    h += labelled("     Offset (true-clock):      ", fmt.plain(r.ClockErrorSeconds) + QStringLiteral(" seconds"));
    h += labelled("     Heliocentric correction:  ", fmt.plain(r.HelioCorrSeconds) + QStringLiteral(" seconds"));
    h += (r.DateTimeFromFile ? QStringLiteral("     Julian Day (midexposure): ImageTime - (Exposure / 2)")
                             : QStringLiteral("     Julian Day (midexposure): ImageTime + (Exposure / 2)")) +
         kCRLF;
    h += labelled("   First Mid-exposure Date:    ", VariantText(d.ImageDateMidpoint));
    h += labelled("   First Mid-exposure Time:    ", VariantText(d.ImageTimeMidpoint));
    h += QStringLiteral("Stars selected in the first image") + kCRLF;

    Line titles(r);
    titles.cell(QStringLiteral("Star"), 4).cell(QStringLiteral("Star_X"), 8).cell(QStringLiteral("Star_Y"), 8);
    titles.cell(QStringLiteral("Integr"), 8).cell(QStringLiteral("Max_PV"), 10).cell(QStringLiteral("Sky_ADU"), 10);
    titles.cell(QStringLiteral("Star_ADU"), 10).cell(QStringLiteral("Mag "), 8).cell(kSigma, 6);
    h += titles.end();
    // One row per star on image 1, Var first and then C1, C2 and so on.
    for (int32_t s = 1; s <= r.StarCount; ++s) {
        const StarCandidate& c = r.StarData(s, 1);
        Line row(r);
        row.cell(starName(s), 4).cell(row.fmt(c.X, "###0.000"), 8).cell(row.fmt(c.Y, "###0.000"), 8);
        row.cell(row.fmt(r.IntegrationTime, "###0.000"), 8).cell(row.single(c.ADUmax), 10);
        row.cell(row.single(c.SkyADU), 10).cell(row.single(c.NetADU), 10);
        row.cell(row.fmt(c.Mag, "###0.000"), 8).cell(row.fmt(c.Sig, "0.0000"), 6);
        h += row.end();
    }
    // The ensemble row needs at least one comparison star beside the variable; its position,
    // integration, peak and sky cells are left blank.
    if (r.StarCount >= 2) {
        const StarCandidate& e = r.StarData(0, 1);
        Line row(r);
        row.cell(QStringLiteral("Ens"), 4).cell({}, 8).cell({}, 8).cell({}, 8).cell({}, 10).cell({}, 10);
        row.cell(row.single(e.NetADU), 10).cell(row.fmt(e.Mag, "###0.000"), 8).cell(row.fmt(e.Sig, "0.0000"), 6);
        h += row.end();
    }
    // Replaces dlog rather than appending to it, unlike the column headers, so the header starts a
    // report.
    dlog = h;
}

// ---- Differential -------------------------------------------------------------------

void CreateDifferentialHeader(const MultiImageRun& r, QString& dlog) { differentialHeader(r, dlog, "Vsky_ADU"); }

void CreateDifferentialHeaderWithExtraDecimals(const MultiImageRun& r, QString& dlog) {
    // Same columns as the plain differential header; only the sky column's title differs.
    differentialHeader(r, dlog, "Sky_ADU");
}

void FormatDifferentialPhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog) {
    dlog = differentialLine(r, thisimage, false);
}

void FormatDifferentialPhotometryWithExtraDecimals(MultiImageRun& r, int32_t thisimage, QString& dlog) {
    StarCandidate& e = r.StarData(0, thisimage);
    // The ensemble is summed again and its Electrons and Noise are rewritten before the line is
    // built, because PairSigma reads them for the V - Ens pair; an unusable ensemble is left
    // unchanged and its line shows Skipped.
    if (e.Okay) {
        // The ensemble's error terms again, from the sums of the comparison stars.
        SumComparisonStars(r, thisimage);
        Photometry::StarMagnitudeSigma(e.StSum, e.SkSum, e.StPix, e.SkPix, r.Gain, r.DarkCurrent, r.ReadoutNoise,
                                       e.Electrons, e.Noise);
    }
    dlog = differentialLine(r, thisimage, true);
}

// ---- Ensemble -------------------------------------------------------------------------

void CreateEnsembleHeader(const MultiImageRun& r, QString& dlog) {
    Line l(r);
    // Seq_# is already five characters, so it goes in raw, like the five-digit sequence number
    // beneath it.
    l.raw(QStringLiteral("Seq_#")).cell(QStringLiteral("YYYY-MM-DD"), 10);
    l.leftCell(QStringLiteral("HH:MM:SS.sss"), 12);
    l.cell(QStringLiteral("Julian_Day"), 13).cell(QStringLiteral("Integr"), 8).cell(QStringLiteral("Filt"), 5);
    l.cell(QStringLiteral("V_Mag"), 8).cell(kSigma, 6);
    // One magnitude/sigma pair per comparison star from C1 on; the ensemble has no column here.
    for (int32_t s = 2; s <= r.StarCount; ++s) l.cell(starName(s), 8).cell(kSigma, 6);
    l.cell(QStringLiteral("Sky_ADU"), 10);
    dlog += kDashes + l.end(QStringLiteral("File_Name"));
}

void FormatEnsemblePhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog) {
    Line l(r);
    imageCells(l, thisimage, imageTimes(r), false);
    l.cell(l.fmt(r.IntegrationTime, "###0.00"), 8);
    filterCell(l, r, thisimage);
    // With an unusable ensemble, every star gets one 15-wide Skipped cell, the width of a pair
    // with a one-character separator.
    const bool usable = r.StarData(0, thisimage).Okay;
    for (int32_t s = 1; s <= r.StarCount; ++s) {
        const StarCandidate& c = r.StarData(s, thisimage);
        // A single star that failed keeps its pair of columns, filled with zero magnitude and zero
        // error.
        if (!usable)
            l.cell(QStringLiteral("Skipped"), 15);
        else if (c.Okay)
            l.cell(l.fmt(c.Mag, "###0.000"), 8).cell(l.fmt(c.Sig, "0.0000"), 6);
        else
            l.cell(l.fmt(0.0f, "###0.000"), 8).cell(l.fmt(0.0f, QStringLiteral("\u00B10.000")), 6);
    }
    l.cell(l.single(r.StarData(1, thisimage).SkyADU), 10);
    dlog = l.end(r.FileList.at(thisimage));
}

// ---- Raw aperture -----------------------------------------------------------------------

void CreateRawAperturePhotometry(const MultiImageRun& r, QString& dlog) {
    // Two title rows: one for the image line and one for the star lines beneath it, then a blank
    // line.
    Line image(r);
    image.cell(QStringLiteral("Seq_#"), 5).cell(QStringLiteral("YYYY-MM-DD"), 10);
    image.leftCell(QStringLiteral("HH:MM:SS.sss"), 12);
    image.cell(QStringLiteral("Julian_Day"), 13).cell(QStringLiteral("Filt"), 5);
    Line star(r);
    star.cell(QStringLiteral("Seq_#"), 5).cell(QStringLiteral("Comp"), 4).cell(QStringLiteral("Star_X"), 8);
    star.cell(QStringLiteral("Star_Y"), 8).cell(QStringLiteral("Integr"), 8).cell(QStringLiteral("ADU_Max"), 10);
    star.cell(QStringLiteral("Aper_PV"), 10).cell(QStringLiteral("Aper_Px"), 6).cell(QStringLiteral("Ann_ADU"), 10);
    star.cell(QStringLiteral("Ann_Px"), 6);
    dlog += kDashes + image.end(QStringLiteral("File_Name")) + star.end() + kCRLF;
}

void FormatRawAperturePhotometry(const MultiImageRun& r, int32_t thisimage, QString& dlog) {
    Line image(r);
    imageCells(image, thisimage, imageTimes(r), false);
    filterCell(image, r, thisimage);
    // The image line ends with its file name; each star line after it starts with the same
    // sequence number.
    QString block = image.end(r.FileList.at(thisimage));
    for (int32_t s = 1; s <= r.StarCount; ++s) {
        const StarCandidate& c = r.StarData(s, thisimage);
        Line l(r);
        l.raw(l.fmt(double(thisimage), "00000")).cell(starName(s), 4);
        l.cell(l.fmt(c.X, "###0.000"), 8).cell(l.fmt(c.Y, "###0.000"), 8);
        l.cell(l.fmt(r.IntegrationTime, "###0.000"), 8).cell(l.single(c.ADUmax), 10);
        // Raw aperture and annulus sums with their pixel counts, before any sky subtraction.
        l.cell(l.single(c.StSum), 10).cell(QString::number(c.StPix), 6);
        l.cell(l.single(c.SkSum), 10).cell(QString::number(c.SkPix), 6);
        block += l.end();
    }
    // A blank line closes each image's block.
    dlog = block + kCRLF;
}

// ---- By output format ---------------------------------------------------------------------

void CreateFormatHeader(MultiImageRun& r, int16_t format, QString& dlog) {
    // An unknown format writes nothing and leaves dlog as it was.
    switch (format) {
    case ofDifferential: CreateDifferentialHeader(r, dlog); break;
    case ofEnsemble: CreateEnsembleHeader(r, dlog); break;
    case ofDifferentialExtraDecimals: CreateDifferentialHeaderWithExtraDecimals(r, dlog); break;
    case ofRawAperture: CreateRawAperturePhotometry(r, dlog); break;
    default: break;
    }
}

void FormatLine(MultiImageRun& r, int16_t format, int32_t thisimage, QString& dlog) {
    switch (format) {
    case ofDifferential: FormatDifferentialPhotometry(r, thisimage, dlog); break;
    case ofEnsemble: FormatEnsemblePhotometry(r, thisimage, dlog); break;
    case ofDifferentialExtraDecimals: FormatDifferentialPhotometryWithExtraDecimals(r, thisimage, dlog); break;
    case ofRawAperture: FormatRawAperturePhotometry(r, thisimage, dlog); break;
    default: break;
    }
}

}  // namespace SeriesPhot
