/*
 * Computes the star image tool's size and shape numbers and builds its data-log text. ShapeOf
 * turns four Gaussian widths into two normalised elongations through Ratio, which throws before
 * dividing by a zero sum, and then takes their root sum of squares. ReportHeader and ReportLine
 * both lay their texts out through Columns, so the header's column titles and every data line
 * share the same padded, tab-separated widths.
 */
#include "photometry/starimage.h"

#include <cmath>

#include "error/korerror.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace StarImage {

namespace {

const QString kCRLF = QStringLiteral("\r\n");

// a / b, raising what the program raised for a zero divisor.
float Ratio(float a, float b) {
    if (b == 0) throw KorError::standard(a == 0 ? 6 : 11, "StarImage");
    return a / b;
}

QString Columns(const QString (&v)[6]) {
    // Each text is padded on the left to its column's width, so "X" becomes seven spaces and an X,
    // and the 11-wide column holds "Star-Sky".
    static constexpr int widths[6] = {8, 8, 8, 8, 11, 8};
    QString line;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) line += QLatin1Char('\t');
        line += StringOps::PadLeft(v[i], widths[i]);
    }
    return line + kCRLF;
}

}  // namespace

std::pair<QString, QString> SizeTexts(float sigma) {
    const QString twoDecimals = QStringLiteral("###0.00");
    // The factor 2.35 times sigma is the FWHM: a sigma of 1.6 gives "1.60" and "3.76".
    return {NumberFormat::Format(sigma, twoDecimals), NumberFormat::Format(2.35 * double(sigma), twoDecimals)};
}

Shape ShapeOf(float SigX, float SigY, float SigSS, float SigOS) {
    Shape s;
    // For SigX 3 and SigY 2 this is (3 - 2) / 5 = 0.2, and equal widths give 0.
    s.OnAxes = Ratio(SigX - SigY, SigX + SigY);
    s.Diagonal = Ratio(SigOS - SigSS, SigOS + SigSS);
    // The squares are summed in double and the root is narrowed to float: elongations of 0.2 and
    // 0.15 give sqrt(0.0625) = 0.25.
    s.Unround = float(std::sqrt(double(s.OnAxes) * s.OnAxes + double(s.Diagonal) * s.Diagonal));
    return s;
}

QString ReportHeader(const QString& caption, float StarD, float inner, float outer) {
    using NumberFormat::General;
    return kCRLF + QStringLiteral("Star Data Tool") + kCRLF + QStringLiteral("     Image: ") + caption + kCRLF +
           QStringLiteral("     Radius of star diaphragm: ") + General(StarD) + kCRLF +
           QStringLiteral("     Sky annulus inner radius: ") + General(inner) + kCRLF +
           QStringLiteral("     Sky annulus outer radius: ") + General(outer) + kCRLF +
           Columns({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Sigma"), QStringLiteral("FWHM"),
                    QStringLiteral("Star-Sky"), QStringLiteral("Sky ADU")});
}

QString ReportLine(const QString& x, const QString& y, const QString& sigma, const QString& fwhm,
                   const QString& starMinusSky, const QString& sky) {
    return Columns({x, y, sigma, fwhm, starMinusSky, sky});
}

}  // namespace StarImage
