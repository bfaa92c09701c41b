// The Variable Stars South report of the photometry store: a header of
// keyword lines with the check star's mean and scatter, then one line per
// image of the run, good or not, with the standard magnitudes of target and
// check star against the comparison star's catalogue magnitude in image 0's
// filter. A failed measurement is flagged in its line by "(Bad V)", "(Bad C)"
// or "(Bad K)".
#include <cmath>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmt/orgreport.h"
#include "base/clock.h"
#include "settings/shellstate.h"

QString clsPhotometry::ReportVSSFormat() {
    // The check star's columns and statistics need a second comparison star,
    // and the header reads image 0.
    if (mStarMax < 2 || mImageMax < 0) throw KorError::standard(9, "clsPhotometry.ReportVSSFormat");
    using MMTReport::CRLF;
    using OrgReport::Dot;
    const int32_t n = mImageMax + 1;

    // One comparison magnitude for every image: C's in image 0's filter, 0
    // when that filter is not in the list or the star list gave none.
    const int32_t f0 = mImageFilterIndex[0];
    const float cmag = f0 >= 0 && mCompMag(1, f0).Mag != -100.0f ? mCompMag(1, f0).Mag : 0.0f;

    // The check star's statistics run over the images on which C and K were
    // measured; an image that was skipped or never reached has nothing to add.
    double S = 0, Q = 0;
    int32_t measured = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (!mMagComputed(i, 1) || !mMagComputed(i, 2)) continue;
        const double w = double(mRawMag(i, 2)) - double(mRawMag(i, 1)) + double(cmag);
        S += w;
        Q += w * w;
        ++measured;
    }
    const QString blank = QStringLiteral(" ");
    const QString kmean = measured > 0 ? Dot(S / measured, "#0.0000") : blank;
    // Rounding can leave the sum of squares a hair below zero for equal values.
    const QString ksigma =
        measured > 4 ? Dot(std::sqrt(std::max(0.0, (Q - S * S / measured) / (measured - 1))), "#0.0000") : blank;

    QString r = QStringLiteral("#") + MMTReport::VersionLine();
    r += QStringLiteral("#Variable Stars South Format Report") + CRLF;
    r += QStringLiteral("#NOTE: Preliminary release version of VSS format.") + CRLF;
    auto keyword = [&](const char* key, const QString& value) {
        r += QLatin1String(key) + QStringLiteral(",") + value + CRLF;
    };
    keyword("OBSCODE", mObserverName);
    keyword("ISSUED", Clock::GeneralDate(Clock::Now()));
    keyword("SOFTWARE", QStringLiteral("Korvane v") + KOR::VersionNumber());
    keyword("OBSLONG", Dot(mObserverLongitude, "##0.00000"));
    keyword("SCOPE", blank);
    keyword("CAMERA", blank);
    keyword("FILTER", mImageFilter[0]);
    keyword("EXPTIME", Dot(mImageExposure[0], "##0.000"));
    keyword("MAGTYPE", QStringLiteral("STD"));
    keyword("DATETYPE", QStringLiteral("HJD"));
    keyword("VID", mStarName[0]);
    keyword("CID", mStarName[1]);
    keyword("CMAG", Dot(cmag, "#0.0000"));
    keyword("KID", mStarName[2]);
    keyword("KMEAN", kmean);
    keyword("KSIGMA", ksigma);
    keyword("#Number of images", QString::number(n));
    r += QStringLiteral("FILE,DATE,VMAG,VERR,VADU,VSNR,CERR,CSNR,KMAG,KERR,KSNR,ZEROPT,AIRMASS,FILTER,EXPOSURE,NOTES") +
         CRLF;

    for (int32_t i = 0; i < n; ++i) {
        const std::size_t ii = std::size_t(i);
        auto m = [&](int32_t s) { return mRawMag(i, s); };
        auto sigma = [&](int32_t s) { return mRawSigma(i, s); };
        auto snr = [&](int32_t s, const char* bad) {
            return mMeasGood(i, s) ? Dot(mSignal(i, s) / mNoise(i, s), "####0.0") : QLatin1String(bad);
        };
        const QString vadu =
            mMeasGood(i, 0) ? Dot(mStarSum(i, 0) - mStarPixels(i, 0) / mSkyPixels(i, 0) * mSkySum(i, 0), "####0.00")
                            : QStringLiteral("(Bad V)");
        const QStringList fields{mImageName[ii],
                                 Dot(ComputeHJD(mImageJD[ii], mStarRA[0], mStarDEC[0]), "#######.00000"),
                                 Dot(m(0) - m(1) + cmag, "#0.0000"),
                                 Dot(std::sqrt(sigma(0) * sigma(0) + sigma(1) * sigma(1)), "#0.0000"),
                                 vadu,
                                 snr(0, "(Bad V)"),
                                 Dot(sigma(1), "#0.0000"),
                                 snr(1, "(Bad C)"),
                                 Dot(m(2) - m(1) + cmag, "#0.0000"),
                                 Dot(std::sqrt(sigma(1) * sigma(1) + sigma(2) * sigma(2)), "#0.0000"),
                                 snr(2, "(Bad K)"),
                                 Dot(cmag - m(1), "#0.0000"),
                                 ComputeAirmass(i, 0) ? Dot(mAirmass(i, 0), "#0.0000") : QStringLiteral("999."),
                                 mImageFilter[ii],
                                 Dot(mImageExposure[ii], "###0.000"),
                                 mImageGood[ii] ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        r += fields.join(QLatin1Char(',')) + CRLF;
    }
    return r + CRLF;
}
