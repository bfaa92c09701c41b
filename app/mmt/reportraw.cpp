// The raw star measurements report: every stored value of every star on
// every usable image, with the net star signal and the sky level per pixel,
// one right-aligned line per star and image.
#include "mmt/textreport.h"

// Only a value of exactly 3 selects the normal precision; any other value picks the other
// precision.
QString clsPhotometry::ReportRawStarMeasurements(double DecimalPlaces, const QString& ColChar) {
    TextReport::RequireFilled(*this, "clsPhotometry.ReportRawStarMeasurements");
    using MMTReport::CRLF;
    const TextReport::Numbers f(ColChar);
    const bool normal = DecimalPlaces == 3;
    const TextReport::Precision pr = TextReport::PrecisionFor(normal);
    // Every column width in this report is passed to Pad as a negative number, matching fixed
    // widths such as -4 for the Fn column.
    const int mw = -pr.magWidth, sw = -pr.sigmaWidth, dw = -pr.dateWidth;
    const QString sumPicture = QStringLiteral("######0.#");

    // Column widths over every image, usable or not.
    const int starNameWidth = -(TextReport::Longest(mStarName) + 1);
    const int imageNameWidth = -(TextReport::Longest(mImageName) + 1);
    qsizetype longestSum = 0;
    // The widest formatted aperture sum is measured over every image and star, including bad
    // images. Ap_Sum and StarADU both use this width, so the columns do not shift with the Good
    // flags.
    for (int32_t i = 0; i <= mImageMax; ++i)
        for (int32_t s = 0; s <= mStarMax; ++s) longestSum = std::max(longestSum, f(mStarSum(i, s), sumPicture).size());
    const int sumWidth = -int(longestSum + 1);

    QString r;
    // Reserves room for the header block plus about 200 characters per star-and-image line.
    r.reserve(2048 + qsizetype(mImageMax + 1) * (mStarMax + 1) * 200);
    r += MMTReport::VersionLine();
    r += QStringLiteral("Raw Star Measurements Report") + CRLF;
    r += QStringLiteral("Date: JD = Geocentric Julian Day.") + CRLF;
    r += QStringLiteral("Airmass: Computed individually for each star.") + CRLF;
    r += TextReport::DecimalsLine(normal);
    r += QStringLiteral("Delimiting Character: ") + ColChar + CRLF;
    r += QStringLiteral("CCD Gain=          ") + f(mCCDGain, "###0.000") + QStringLiteral(" electrons per ADU") + CRLF;
    r += QStringLiteral("CCD Readout Noise= ") + f(mCCDRon, "###0.000") + QStringLiteral(" electrons r.m.s.") + CRLF;
    r += QStringLiteral("CCD Dark Current=  ") + f(mCCDDark, "###0.000") + QStringLiteral(" electrons per second") +
         CRLF;
    r += QStringLiteral("Zero point=        ") + f(mCCDZero, "###0.000") + QStringLiteral(" magnitude") + CRLF;
    r += TextReport::HeaderEnd(*this, f);

    struct Column {
        const char* header;
        int width;
    };
    // The order of this table must match the cells array built for each line. Adding a column
    // means changing both arrays, the 21s and the last index (20) tested in line.
    const Column columns[21] = {
        {"Image#", sw},  {"ImageName", imageNameWidth}, {"JulianDay", dw}, {"Exposu", sw}, {"Filter", sw},
        {"Star#", sw},   {"StarName", starNameWidth},   {"Fn", -4},        {"StarX", mw},  {"StarY", mw},
        {"Ap_Sum", sumWidth}, {"Ap_Pix", mw},           {"An_Sum", mw},    {"An_Pix", mw}, {"ADUmax", mw},
        {"StarADU", sumWidth}, {"SkyADU", mw},          {"RawMag", mw},    {"Sigma", sw},  {"Airmass", mw},
        {"Good", sw}};
    auto line = [&](const QString (&cells)[21]) {
        // Cells are joined by ColChar, and the 21st cell ends the line with CRLF instead.
        for (int c = 0; c < 21; ++c) r += Pad(cells[c], columns[c].width) + (c < 20 ? ColChar : CRLF);
    };
    QString headers[21];
    for (int c = 0; c < 21; ++c) headers[c] = QLatin1String(columns[c].header);
    line(headers);

    for (int32_t i = 0; i <= mImageMax; ++i) {
        const std::size_t ii = std::size_t(i);
        // Bad images get no lines at all, though they still counted toward the column widths.
        if (!mImageGood[ii]) continue;
        for (int32_t s = 0; s <= mStarMax; ++s) {
            const std::size_t ss = std::size_t(s);
            const float starPix = mStarPixels(i, s), skyPix = mSkyPixels(i, s), skySum = mSkySum(i, s);
            // The net signal is the aperture sum minus the sky scaled to the aperture's pixel
            // count. For example, a sum of 10000, 50 star pixels, 200 sky pixels and a sky sum of
            // 2000 gives 10000 - 0.25*2000 = 9500. It is 0 when either pixel count is not
            // positive, which avoids a division by zero.
            const float net = skyPix > 0 && starPix > 0 ? mStarSum(i, s) - (starPix / skyPix) * skySum : 0.0f;
            // Sky per pixel; with the numbers above, 2000/200 = 10. It is 0 without sky pixels.
            const float sky = skyPix > 0 ? skySum / skyPix : 0.0f;
            // When ComputeAirmass returns false, the column shows 0.0 instead of a stored value.
            const QString airmass = ComputeAirmass(i, s) ? f(mAirmass(i, s), "#0.0000") : QStringLiteral("0.0");
            const QString cells[21] = {f(i, "00000"),
                                       mImageName[ii],
                                       f(mImageJD[ii], pr.date),
                                       f(mImageExposure[ii], "##0.0"),
                                       mImageFilter[ii],
                                       f(s, "0000"),
                                       mStarName[ss],
                                       mStarFunction[ss],
                                       f(mCentroidX(i, s), pr.mag),
                                       f(mCentroidY(i, s), pr.mag),
                                       f(mStarSum(i, s), sumPicture),
                                       f(starPix, "###0.00"),
                                       f(skySum, "#####0"),
                                       f(skyPix, "####0"),
                                       f(mADUMax(i, s), "#####0.0"),
                                       f(net, "########0.0"),
                                       f(sky, "########0.0"),
                                       f(mRawMag(i, s), pr.mag),
                                       f(mRawSigma(i, s), pr.mag),
                                       airmass,
                                       mMeasGood(i, s) ? QStringLiteral("True") : QStringLiteral("False")};
            line(cells);
        }
    }
    // The trailing CRLF leaves a blank line after the last row.
    return r + CRLF;
}
