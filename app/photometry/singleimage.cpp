/*
 * Builds the single-image star list and its report. Entries are made from single-star
 * measurements, clicks are hit-tested against listed stars, and the comparison stars are pooled
 * into an ensemble. Magnitude differences are computed with their errors and written to a text
 * data-log. Every function shares one index convention: entry 0 is the ensemble, entry 1 the
 * variable, and entries 2 onward the comparison stars shown as C1, C2 and so on. Report reads
 * entry 0 as given, so with three or more stars listed the ensemble must already be stored there
 * with a nonzero noise.
 */
#include "photometry/singleimage.h"

#include <cmath>

#include "document/mdidoc.h"
#include "error/korerror.h"
#include "fileio/photometry.h"
#include "base/mathops.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"
#include "base/stringops.h"

namespace SingleImage {

namespace {

const QString kCRLF = QStringLiteral("\r\n");
// A one-character string holding the plus-minus sign, prefixed to every sigma column and text.
const QString kPlusMinus = QString(QChar(SingleStar::PlusMinus));

// Signal-to-noise ratio of one entry; a zero noise is refused with a KorError instead of dividing.
float SignalToNoise(const StarEntry& e) {
    if (e.Noise == 0) throw KorError::standard(11, "SingleImage");
    return e.StarElectrons / e.Noise;
}

}  // namespace

// The entry's net signal and sky level come from the result's StarMinusSky and Sky, which Measure
// leaves at zero when its noise model failed.
StarEntry EntryOf(float x, float y, const SingleStar::Result& m) {
    StarEntry e;
    e.StarX = x;
    e.StarY = y;
    e.StSum = m.StSum;
    e.StPix = m.StPix;
    e.SkSum = m.SkSum;
    e.SkPix = m.SkPix;
    e.StarMax = m.StarMax;
    e.StarADU = m.StarMinusSky;
    e.SkyADU = m.Sky;
    e.StarElectrons = m.StarElectrons;
    e.Noise = m.Noise;
    e.Magnitude = m.Magnitude;
    e.MagSigma = m.MagSigma;
    return e;
}

int32_t StarList::Hit(float x, float y, float StarD) const {
    int32_t hit = 0;
    // Every listed star is tested and a later match overwrites an earlier one, so overlapping
    // stars resolve to the highest index; entry 0 is never tested.
    for (int32_t i = 1; i <= StarCount(); ++i) {
        const float dx = Entry[i].StarX - x, dy = Entry[i].StarY - y;
        // The per-axis test rejects distant stars before the squared distance is computed. The
        // comparisons are strict, so a centre exactly StarD away is not a hit. E.g. StarD 6 and
        // offset (3, 4): 25 < 36, so it is a hit.
        if (std::fabs(dx) < StarD && std::fabs(dy) < StarD && dx * dx + dy * dy < StarD * StarD) hit = i;
    }
    return hit;
}

StarEntry Ensemble(const StarList& list, float IntegrationTime, float Zconstant, float Gain, float DarkCurrent,
                   float ReadoutNoise) {
    StarEntry e;
    // The loop starts at 2, so the variable and any earlier ensemble in entry 0 are left out. Sums
    // and pixel counts are pooled, not averaged.
    for (int32_t i = 2; i <= list.StarCount(); ++i) {
        e.StSum += list.Entry[i].StSum;
        e.StPix += list.Entry[i].StPix;
        e.SkSum += list.Entry[i].SkSum;
        e.SkPix += list.Entry[i].SkPix;
    }
    // With no comparison star listed, the pooled counts stay zero and the ensemble is refused.
    if (e.StPix == 0 || e.SkPix == 0) throw KorError::standard(11, "CompStarCalculation");
    e.SkyADU = e.SkSum / float(e.SkPix);
    // Net signal of the pooled aperture, by the same formula as a single star's StarMinusSky.
    // StarX, StarY and StarMax stay zero.
    e.StarADU = float(e.StPix) * (e.StSum / float(e.StPix) - e.SkyADU);
    e.Magnitude = Photometry::StarMagnitude(e.StSum, e.SkSum, e.StPix, e.SkPix, IntegrationTime, Zconstant);
    // The entry's StarElectrons and Noise are handed to the sigma call; DifferenceSigma later
    // needs this entry's noise to be nonzero.
    e.MagSigma = Photometry::StarMagnitudeSigma(e.StSum, e.SkSum, e.StPix, e.SkPix, Gain, DarkCurrent, ReadoutNoise,
                                                e.StarElectrons, e.Noise);
    return e;
}

float NetMagnitude(const StarEntry& e) { return float(-2.5 * Math::Log10Clamped(e.StarADU)); }

float DifferenceSigma(const StarEntry& a, const StarEntry& b) {
    // The ratios are taken in double, and each SignalToNoise call throws first when its entry's
    // noise is zero.
    const double snrA = SignalToNoise(a), snrB = SignalToNoise(b);
    if (snrA == 0 || snrB == 0) throw KorError::standard(11, "SingleImage");
    // Combines the two relative errors in quadrature, so c is the signal-to-noise of their ratio;
    // 1.0857 (2.5 / ln 10) turns its inverse into magnitudes. E.g. both ratios 100: c = 70.71 and
    // sigma = 0.0154.
    const float c = float(1 / std::sqrt(1 / (snrB * snrB) + 1 / (snrA * snrA)));
    // A zero c would make the division below infinite.
    if (c == 0) throw KorError::standard(11, "SingleImage");
    const float sigma = float(1.0857 / double(c));
    if (!std::isfinite(sigma)) throw KorError::standard(6, "SingleImage");
    return sigma;
}

QString MagnitudeLine(const StarList& list, int32_t n) {
    using NumberFormat::Format;
    const StarEntry& e = list.Entry[n];
    // Entry 1 is the variable; entry n is comparison star n - 1.
    QString text = n == 1 ? QStringLiteral("V = ") : QStringLiteral("C%1 = ").arg(n - 1);
    text += Format(e.Magnitude, QStringLiteral("###0.000")) + QStringLiteral(" ") +
            Format(e.MagSigma, kPlusMinus + QStringLiteral("#0.000"));
    // Only the line for entry 3 carries the C2-C1 difference, taken from the stored magnitudes of
    // entries 3 and 2.
    if (n == 3) {
        const float diff = list.Entry[3].Magnitude - list.Entry[2].Magnitude;
        text += kCRLF + QStringLiteral("C2-C1 = ") + DifferentialText(diff, DifferenceSigma(list.Entry[3], list.Entry[2]));
    }
    return text;
}

QString DifferentialText(float mag, float sigma) {
    using NumberFormat::Format;
    return Format(mag, QStringLiteral("#0.000")) + QStringLiteral(" ") + kPlusMinus +
           Format(sigma, QStringLiteral("#0.000"));
}

QString Report(const mdiDoc& d, const StarList& list, const ReportInputs& in) {
    using NumberFormat::Format;
    using NumberFormat::General;
    using StringOps::PadLeft;
    using StringOps::PadRight;
    using StringOps::SingleToText;
    // Every header label and table column is joined to the next by this separator.
    const QString& S = in.ColSep;
    const int32_t n = list.StarCount();
    const StarEntry& ens = list.Entry[0];
    const StarEntry& var = list.Entry[1];
    // A header line: the label, padded in its literal to a common width, then the separator and
    // the value.
    auto labelled = [&](const char* label, const QString& value) {
        return QString::fromLatin1(label) + S + value + kCRLF;
    };
    // A table line: the columns joined by the separator.
    auto line = [&](const QStringList& columns) { return columns.join(S) + kCRLF; };

    QString t = kCRLF + QStringLiteral("Korvane Single Image Photometry Tool") + kCRLF;
    t += labelled("   Korvane v.", KOR::VersionNumber());
    t += labelled("   Image Caption:            ", d.Caption());
    t += labelled("   File Path:                ", d.OriginalFilePath);
    t += labelled("   File Name:                ", d.OriginalFileName);
    // Either timestamp flag selects the file-time wording; otherwise the date and time are
    // labelled as coming from the FITS header.
    if (d.FileDateSet || d.FileTimeSet) {
        t += labelled("   Date, time based on       ", QStringLiteral("File timestamp"));
        t += labelled("   File Date:                ", d.ImageDate.toString());
        t += labelled("   File Time:                ", d.ImageTime.toString());
    } else {
        t += labelled("   Date, time, exposure from ", QStringLiteral("FITS header"));
        t += labelled("   FITS Header Date:         ", d.ImageDate.toString());
        t += labelled("   FITS Header Time:         ", d.ImageTime.toString());
    }
    t += labelled("   Exposure Time:            ", General(d.Exposure) + QStringLiteral(" seconds"));
    t += labelled("   Filter:                   ", d.FITSFilter.isEmpty() ? QStringLiteral("undefined") : d.FITSFilter);
    t += labelled("   Star aperture radius:     ", General(in.StarD));
    t += labelled("   Sky annulus inner radius: ", General(in.inner));
    t += labelled("   Sky annulus outer radius: ", General(in.outer));
    // The pixel counts printed are the variable star's.
    t += labelled("   Star aperture pixels:     ", General(var.StPix));
    t += labelled("   Sky annulus pixels:       ", General(var.SkPix));
    t += labelled("   Integration time:         ", in.IntegrationTime);
    t += labelled("   Zero point:               ", in.Zconstant);
    t += labelled("   Gain [e/ADU]:             ", in.Gain);
    t += labelled("   Readout noise [e rms]:    ", in.ReadoutNoise);
    t += labelled("   Dark current [e/sec/pix]: ", in.DarkCurrent);
    // The mid-exposure strings are printed here and reused in both tables and in the Julian-date
    // call.
    const QString date = d.ImageDateMidpoint.toString(), time = d.ImageTimeMidpoint.toString();
    t += labelled("   Mid-exposure Date:        ", date);
    t += labelled("   Mid-exposure Time:        ", time);

    // The sigma heading and the sigma lambda both pad to 6 columns and the magnitude lambda to 8,
    // matching the blank fillers in difference.
    const QString sigmaHeading = PadLeft(kPlusMinus + QStringLiteral("Sigma"), 6);
    auto mag = [](float v, const char* picture) { return PadLeft(Format(v, QString::fromLatin1(picture)), 8); };
    auto sigma = [](float v) { return PadLeft(Format(v, QStringLiteral("0.0000")), 6); };

    t += QStringLiteral("Photometric Data for Individual Stars:") + kCRLF;
    t += line({PadLeft(QStringLiteral("Comp"), 4), PadLeft(QStringLiteral("Star_X"), 8),
               PadLeft(QStringLiteral("Star_Y"), 8), PadLeft(QStringLiteral("ADU_Max"), 10),
               PadLeft(QStringLiteral("Aper_PV"), 10), PadLeft(QStringLiteral("Aper_Px"), 8),
               PadLeft(QStringLiteral("Ann_ADU"), 10), PadLeft(QStringLiteral("Ann_Px"), 8),
               PadLeft(QStringLiteral("Sky_ADU"), 10), PadLeft(QStringLiteral("Star_ADU"), 10),
               PadLeft(QStringLiteral("Mag "), 8), sigmaHeading});
    // The columns from Aper_PV on, shared by the star lines and the ensemble line.
    auto sums = [&](const StarEntry& e) {
        // These widths match the heading line: 10, 8, 10, 8, 10, 10, 8 and 6 columns.
        return QStringList{PadLeft(SingleToText(e.StSum), 10), PadLeft(General(e.StPix), 8),
                           PadLeft(SingleToText(e.SkSum), 10), PadLeft(General(e.SkPix), 8),
                           PadLeft(SingleToText(e.SkyADU), 10), PadLeft(General(e.StarADU), 10),
                           mag(e.Magnitude, "###.000"), sigma(e.MagSigma)};
    };
    for (int32_t i = 1; i <= n; ++i) {
        const StarEntry& e = list.Entry[i];
        // Entry 1 is labelled Var and entry i from 2 on is labelled C(i-1).
        const QString name = i == 1 ? QStringLiteral("Var") : QStringLiteral("C") + General(i - 1);
        t += line(QStringList{PadLeft(name, 4), PadLeft(Format(e.StarX, QStringLiteral("###0.000")), 8),
                              PadLeft(Format(e.StarY, QStringLiteral("###0.000")), 8),
                              PadLeft(SingleToText(e.StarMax), 10)} +
                  sums(e));
    }
    // The ensemble line fills the position and peak columns with blanks of their widths, since
    // entry 0 has no position of its own.
    t += line(QStringList{PadLeft(QStringLiteral("Ens"), 4), QString(8, ' '), QString(8, ' '), QString(10, ' ')} +
              sums(ens));

    // Both tables start with the mid-exposure date, time and Julian date.
    const QStringList dateHeadings{PadLeft(QStringLiteral("YYYY-MM-DD"), 10), PadRight(QStringLiteral("HH:MM:SS"), 12),
                                   PadLeft(QStringLiteral("Julian_Day"), 13)};
    auto dateColumns = [&] {
        // The Julian date is derived from the mid-exposure strings and the three time inputs, and
        // recomputed for each table.
        const double jd = Photometry::ComputeJD(date, time, in.TimeZone, in.ClockError, in.HelioCorr);
        return QStringList{PadLeft(date, 10), PadRight(time, 12), Format(jd, QStringLiteral("0000000.00000"))};
    };
    // Both tables end with the variable's sky level and the image's file name.
    const QStringList tail{PadLeft(SingleToText(var.SkyADU), 10), d.OriginalFileName};
    const QStringList tailHeadings{PadLeft(QStringLiteral("Sky_ADU"), 10), QStringLiteral("File_Name")};

    // A difference of net-signal magnitudes with its error, blank below the
    // stars it needs.
    auto difference = [&](int32_t a, int32_t b, bool filled) {
        if (!filled) return QStringList{QString(8, ' '), QString(6, ' ')};
        // The differences use NetMagnitude rather than the stored Magnitude, so they depend only
        // on the two net signals. E.g. net signals 1000 and 2500 give -7.5 - (-8.495) = 0.995.
        const float diff = NetMagnitude(list.Entry[a]) - NetMagnitude(list.Entry[b]);
        return QStringList{mag(diff, "##0.000"), sigma(DifferenceSigma(list.Entry[a], list.Entry[b]))};
    };
    t += QStringLiteral("Differential Magnitudes:") + kCRLF;
    t += line(dateHeadings + QStringList{PadLeft(QStringLiteral("(V-C1)"), 8), sigmaHeading,
                                         PadLeft(QStringLiteral("(C2-C1)"), 8), sigmaHeading,
                                         PadLeft(QStringLiteral("(V-Ens)"), 8), sigmaHeading} +
              tailHeadings);
    // V-C1 needs one comparison star, while C2-C1 and V-Ens need two, so with n = 2 the last two
    // pairs are blank.
    t += line(dateColumns() + difference(1, 2, n >= 2) + difference(3, 2, n >= 3) + difference(1, 0, n >= 3) + tail);

    t += QStringLiteral("Raw Instrumental Magnitudes:") + kCRLF;
    QStringList rawHeadings = dateHeadings + QStringList{PadLeft(QStringLiteral("V"), 8), sigmaHeading};
    QStringList raw = dateColumns() + QStringList{mag(var.Magnitude, "###0.000"), sigma(var.MagSigma)};
    // One column pair per comparison star: entries 2 to n, headed C1 to C(n-1).
    for (int32_t k = 1; k <= n - 1; ++k) {
        rawHeadings << PadLeft(QStringLiteral("C") + General(k), 8) << sigmaHeading;
        raw << mag(list.Entry[k + 1].Magnitude, "###.000") << sigma(list.Entry[k + 1].MagSigma);
    }
    t += line(rawHeadings + tailHeadings);
    t += line(raw + tail);
    return t;
}

}  // namespace SingleImage
