// The instrumental magnitudes report: the raw magnitude, sigma and airmass of
// every star on every usable image, one line per image (stars side by side)
// or one line per star (images side by side), with the airmass of each star
// or of the target for the whole image.
#include "mmt/textreport.h"

// Writes the header lines and then one of two tables. Only images flagged good appear in either
// table. Cells are padded and joined with ColChar. The date of an image is its JD, or its HJD
// computed from the target's coordinates.
QString clsPhotometry::ReportRawInstrumentalMagnitudes(bool OneLinePerImage, bool DateIsHJD,
                                                       bool AirmassIsForEachStar, bool DecimalPlaces,
                                                       const QString& ColChar) {
    TextReport::RequireFilled(*this, "clsPhotometry.ReportRawInstrumentalMagnitudes");
    using MMTReport::CRLF;
    const TextReport::Numbers f(ColChar);
    // The precision choice supplies the number pictures and column widths used by both layouts.
    const TextReport::Precision pr = TextReport::PrecisionFor(DecimalPlaces);
    const QString datePicture = QStringLiteral(" ") + pr.date;
    // Every Pad call below uses these widths negated.
    const int mw = -pr.magWidth, sw = -pr.sigmaWidth, dw = -pr.dateWidth;

    QString r;
    r.reserve(2048 + qsizetype(mImageMax + 1) * (80 + 30 * (mStarMax + 1)));
    r += MMTReport::VersionLine();
    r += QStringLiteral("Instrumental Magnitudes Report") + CRLF;
    r += (OneLinePerImage ? QStringLiteral("Format: One line per image. Stars in columns.")
                          : QStringLiteral("Format: One line per star. Images in columns.")) +
         CRLF;
    r += (DateIsHJD ? QStringLiteral("Date: HJD = Heliocentric Julian Day.")
                    : QStringLiteral("Date: JD = Geocentric Julian Day.")) +
         CRLF;
    if (AirmassIsForEachStar)
        r += QStringLiteral("Airmass: Computed individually for each star.") + CRLF +
             QStringLiteral("         Data for each star is mag, sigma, airmass.") + CRLF;
    else
        r += QStringLiteral("Airmass: Computed for entire image.") + CRLF;
    r += TextReport::DecimalsLine(DecimalPlaces);
    r += QStringLiteral("Delimiting Character: ") + ColChar + CRLF;
    r += TextReport::HeaderEnd(*this, f);

    // The usable indices are collected once, so skipped images leave no line or column in either
    // layout.
    std::vector<int32_t> usable;
    for (int32_t i = 0; i <= mImageMax; ++i)
        if (mImageGood[std::size_t(i)]) usable.push_back(i);
    auto cell = [&](const QString& text, int width) { r += Pad(text, width) + ColChar; };
    // Sequence numbers are 1-based with five digits: image 0 is written as 00001.
    auto seq = [&](int32_t i) { return f(i + 1, "00000"); };
    auto date = [&](int32_t i) {
        const double jd = mImageJD[std::size_t(i)];
        return f(DateIsHJD ? ComputeHJD(jd, mStarRA[0], mStarDEC[0]) : jd, datePicture);
    };
    auto exposure = [&](int32_t i) { return f(mImageExposure[std::size_t(i)], "##0.0"); };
    // A bad measurement shows "Bad" in place of its magnitude, but its sigma is still printed.
    auto mag = [&](int32_t i, int32_t s) { return mMeasGood(i, s) ? f(mRawMag(i, s), pr.mag) : QStringLiteral("Bad"); };
    auto sigma = [&](int32_t i, int32_t s) { return f(mRawSigma(i, s), pr.mag); };
    // Star-line layouts: a magnitude always takes 8, "Bad" the magnitude width.
    auto starLineMag = [&](int32_t i, int32_t s) { cell(mag(i, s), mMeasGood(i, s) ? -8 : mw); };
    // When the airmass cannot be computed, the image layout writes "error" and the star layout
    // writes "0.0".
    auto airmass = [&](int32_t i, int32_t s, const QString& picture, const QString& failed) {
        return ComputeAirmass(i, s) ? f(mAirmass(i, s), picture) : failed;
    };
    const QString fourDecimals = QStringLiteral("#0.0000"), error = QStringLiteral("error"),
                  zero = QStringLiteral("0.0");

    if (OneLinePerImage) {
        cell(QStringLiteral("Seq_#"), 5);
        if (AirmassIsForEachStar)
            cell(DateIsHJD ? QStringLiteral("Heliocent JD") : QStringLiteral("Julian Day"), dw);
        else
            cell(DateIsHJD ? QStringLiteral("Helio JD") : QStringLiteral("Julian Day"), dw);
        cell(QStringLiteral("Expos"), -8);
        cell(QStringLiteral("Filtr"), -6);
        if (!AirmassIsForEachStar) cell(QStringLiteral("Airmas"), -8);
        // The header follows each star name with two or three delimiters, matching the magnitude,
        // sigma and optional airmass cells of each data line.
        const QString delimiters = AirmassIsForEachStar ? ColChar + ColChar + ColChar : ColChar + ColChar;
        for (int32_t s = 0; s <= mStarMax; ++s) r += QStringLiteral("  ") + mStarName[std::size_t(s)] + delimiters;
        r += QStringLiteral(" Name of Image") + CRLF;
        for (int32_t i : usable) {
            cell(seq(i), 5);
            // The date is written unpadded, its picture starting with a space.
            r += date(i) + ColChar;
            cell(exposure(i), -8);
            cell(mImageFilter[std::size_t(i)], -6);
            if (!AirmassIsForEachStar) cell(airmass(i, 0, fourDecimals, error), -8);
            for (int32_t s = 0; s <= mStarMax; ++s) {
                cell(mag(i, s), mw);
                cell(sigma(i, s), sw);
                // The per-star airmass uses the magnitude picture and the sigma width.
                if (AirmassIsForEachStar) cell(airmass(i, s, pr.mag, error), sw);
            }
            r += QStringLiteral(" ") + mImageName[std::size_t(i)] + CRLF;
        }
        return r + CRLF;
    }

    // The label column is as wide as the longest star name.
    const int labelWidth = -TextReport::Longest(mStarName);
    // The image rows: one cell over the two (or three) cells of each star line.
    const int imageWidth = AirmassIsForEachStar ? dw - 8 : dw;
    const QString after = AirmassIsForEachStar ? ColChar + ColChar + ColChar : ColChar + ColChar;
    auto imageRow = [&](const char* label, auto value) {
        r += Pad(QLatin1String(label), labelWidth) + ColChar;
        for (int32_t i : usable) r += Pad(value(i), imageWidth) + after;
        r += CRLF;
    };
    imageRow("Image #", seq);
    imageRow("Julian_Day", date);
    imageRow("Integr", exposure);
    imageRow("Filt", [&](int32_t i) { return mImageFilter[std::size_t(i)]; });
    // The whole-image airmass row appears only when the airmass is not given for each star.
    if (!AirmassIsForEachStar) imageRow("Airmass", [&](int32_t i) { return airmass(i, 0, fourDecimals, zero); });
    // Each star line gives, for every usable image in order, the magnitude, the sigma and, when
    // asked for, that star's own airmass.
    for (int32_t s = 0; s <= mStarMax; ++s) {
        r += Pad(mStarName[std::size_t(s)], labelWidth) + ColChar;
        for (int32_t i : usable) {
            starLineMag(i, s);
            cell(sigma(i, s), sw);
            if (AirmassIsForEachStar) cell(airmass(i, s, fourDecimals, zero), -8);
        }
        r += CRLF;
    }
    return r + CRLF;
}
