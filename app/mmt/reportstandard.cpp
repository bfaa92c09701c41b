// The standard magnitudes report: one line per image with the target's
// ensemble magnitude and, in the complete form, its magnitude against C1, the
// check difference C2-C1, its sky level and its airmass. A value the store
// cannot give (no catalogue magnitude, too few comparison stars, no sky
// pixels) is written "na".
#include <cmath>

#include "mmt/textreport.h"

QString clsPhotometry::ReportPhotometryInTextFormat(bool MagIsStandard, bool Everything, bool IsHeliocentric,
                                                    double DecimalPlaces, const QString& ColChar) {
    TextReport::RequireFilled(*this, "clsPhotometry.ReportPhotometryInTextFormat");
    using MMTReport::CRLF;
    const TextReport::Numbers f(ColChar);
    // Only DecimalPlaces equal to 3 selects the normal precision; the Options line below calls
    // every other value five decimals.
    const TextReport::Precision pr = TextReport::PrecisionFor(DecimalPlaces == 3);
    // The sigma heading is a plus-minus sign followed by "sigma".
    const QString na = QStringLiteral("na"), sigma = QChar(0x00B1) + QStringLiteral("sigma");
    // Star 0 is the target and stars 1..N are the comparison stars; N is 0 when only the target
    // was measured.
    const int32_t N = mStarMax;

    QString r;
    r.reserve(2048 + qsizetype(mImageMax + 1) * (160 + 8 * N));
    r += MMTReport::VersionLine();
    r += QStringLiteral("Standard Magnitudes Report") + CRLF;
    r += QStringLiteral("Options: ") + (MagIsStandard ? "Standard/" : "Differential/") +
         (Everything ? "Complete/" : "Short/") + (IsHeliocentric ? "Heliocentric/" : "Geocentric/") +
         (DecimalPlaces == 3 ? "Three decimals/" : "Five decimals/") + QStringLiteral("Delimiter=") + ColChar + CRLF;
    if (Everything)
        r += MagIsStandard ? QStringLiteral("Columns: EnVstd=Avg(V-Cn+Cref) Vstd=V-C1+Cref Vdif=V-C1 Vdif=C2-C1")
                           : QStringLiteral("Columns: EnVdif=Avg(V-Cn) Vdif=V-C1 Vdif=V-C1 Vdif=C2-C1");
    else
        r += MagIsStandard ? QStringLiteral("Columns: EnVstd=Avg(V-Cn+Cref)") : QStringLiteral("Columns: EnVdif=Avg(V-Cn)");
    r += CRLF;
    r += QStringLiteral("Observer: ") + mObserverName + QStringLiteral(" at LON=") +
         f(mObserverLongitude, "##0.00000") + QStringLiteral(" LAT=") + f(mObserverLatitude, "##0.00000") + CRLF;
    r += QStringLiteral("Settings: Aperture= ") + f(mAperture, "#0.00") + QStringLiteral(" Annuli (Inner/Outer)= ") +
         f(mInner, "#0.00") + QStringLiteral("/") + f(mOuter, "#0.000") + CRLF;
    // The target line reads index 0 of mStarRA and mStarDEC, so both lists must hold at least the
    // target.
    r += QStringLiteral("Target:   ") + mStarName[0] + QStringLiteral(" at RA=") + f.General(mStarRA[0]) +
         QStringLiteral(" DEC=") + f.General(mStarDEC[0]) + CRLF;
    r += QStringLiteral("Ensemble: ");
    for (int32_t n = 1; n <= N; ++n) r += mStarName[std::size_t(n)] + QStringLiteral("  ");
    r += CRLF;
    r += QStringLiteral("Results computed on the basis of user input.") + CRLF;
    r += MMTReport::NowLine();
    r += CRLF;

    const int nameWidth = -(TextReport::Longest(mImageName) + 1);
    const int mw = -pr.magWidth, sw = -pr.sigmaWidth, dw = -pr.dateWidth;
    const QString magWord = MagIsStandard ? QStringLiteral("Vstd") : QStringLiteral("Vdif");
    // Each header and data cell is followed by ColChar, so the Notes text always comes after a
    // delimiter.
    auto cell = [&](const QString& text, int width) { r += Pad(text, width) + ColChar; };
    cell(QStringLiteral("Seq_#"), 5);
    cell(QStringLiteral("Image Name"), nameWidth);
    cell(IsHeliocentric ? QStringLiteral("Helio_JD") : QStringLiteral("Julian_Day"), dw);
    if (Everything) cell(QStringLiteral("Integr"), -8);
    cell(QStringLiteral("Filt"), -5);
    // The complete form adds the En prefix, because its second magnitude column holds the
    // single-star value under the bare word.
    cell(Everything ? QStringLiteral("En") + magWord : magWord, mw);
    cell(sigma, sw);
    if (Everything) {
        cell(magWord, mw);
        cell(sigma, sw);
        cell(QStringLiteral("(V-C1)"), mw);
        cell(sigma, sw);
        cell(QStringLiteral("(C2-C1)"), mw);
        cell(sigma, sw);
        cell(QStringLiteral("Vsky_ADU"), -10);
    }
    cell(QStringLiteral("Airmass"), -8);
    r += QStringLiteral(" Notes") + CRLF;

    for (int32_t i = 0; i <= mImageMax; ++i) {
        const std::size_t ii = std::size_t(i);
        const QString seq = f(i + 1, "00000");
        const int32_t fi = mImageFilterIndex[ii];
        // A bad image, or one whose filter has no index in the star list, gets only its sequence
        // number, its name and the reasons. No values are computed for it.
        if (fi < 0 || !mImageGood[ii]) {
            r += Pad(seq, 5) + ColChar + QStringLiteral(" ") + mImageName[ii] + QStringLiteral(" ") + ColChar;
            if (!mImageGood[ii]) r += QStringLiteral(" has been classified as Bad ") + ColChar;
            if (fi < 0)
                r += QStringLiteral(" Standard magnitudes for ") + mImageFilter[ii] +
                     QStringLiteral(" not found in *.STAR data file.");
            r += CRLF;
            continue;
        }
        // Catalogue magnitudes are looked up in the image's own filter band, fi.
        auto mag = [&](float v) { return f(v, pr.mag); };
        const float V = mRawMag(i, 0), sV = mRawSigma(i, 0);
        auto Cn = [&](int32_t n) { return mRawMag(i, n); };
        auto sn = [&](int32_t n) { return mRawSigma(i, n); };
        // A catalogue magnitude of -100 was not given in the star list.
        auto catalogued = [&](int32_t n) { return mCompMag(n, fi).Mag != -100.0f; };

        // The ensemble: every comparison star for differential magnitudes,
        // those with a catalogue magnitude in this filter for standard ones.
        float sum = 0, sumSquares = 0;
        int32_t count = 0;
        // For example, with V=12.0, C1=11.5 (catalogue 11.2) and C2=12.3 (catalogue 12.0), the
        // standard terms are 11.7 and 11.7, so the ensemble is 11.7. In differential form, 0.5 and
        // -0.3 average to 0.1.
        for (int32_t n = 1; n <= N; ++n) {
            if (MagIsStandard && !catalogued(n)) continue;
            sum += V - Cn(n) + (MagIsStandard ? mCompMag(n, fi).Mag : 0.0f);
            sumSquares += sn(n) * sn(n);
            ++count;
        }
        QString ensemble = na, ensembleSigma = na;
        // With no usable comparison star, both the ensemble and its sigma stay na.
        if (count > 0) {
            // For example, two comparison sigmas of 0.02 and a target sigma of 0.01 give
            // sqrt(0.0008/4 + 0.0001) = 0.0173.
            ensemble = mag(sum / float(count));
            // The target's noise is in every difference, so averaging over
            // the comparison stars shrinks only their share.
            ensembleSigma = mag(std::sqrt(sumSquares / (float(count) * float(count)) + sV * sV));
        }
        // Every value stays na unless the stars it needs exist below.
        QString first = na, vdif = na, sigmaVC1 = na, check = na, sigmaCheck = na;
        // The standard V-C1 value needs C1's catalogue magnitude in this band; without it, the
        // first column stays na while the differential columns are still filled.
        if (N >= 1) {
            vdif = mag(V - Cn(1));
            sigmaVC1 = mag(std::sqrt(sn(1) * sn(1) + sV * sV));
            if (!MagIsStandard) first = vdif;
            else if (catalogued(1)) first = mag(V - Cn(1) + mCompMag(1, fi).Mag);
        }
        // The check difference C2-C1 needs a second comparison star.
        if (N >= 2) {
            check = mag(Cn(2) - Cn(1));
            sigmaCheck = mag(std::sqrt(sn(1) * sn(1) + sn(2) * sn(2)));
        }
        // HJD is computed from the target's RA and Dec. OutputSelectedReport refuses a
        // heliocentric report when they are unset.
        const double date = IsHeliocentric ? ComputeHJD(mImageJD[ii], mStarRA[0], mStarDEC[0]) : mImageJD[ii];
        const QString airmass = ComputeAirmass(i, 0) ? f(mAirmass(i, 0), "#0.0000") : QStringLiteral("0.0");

        QString notes;
        // Each failed measurement is named by the star's function label, for example "(Bad C2)".
        // Okay is written only when none failed.
        if (!mMeasGood(i, 0)) notes += QStringLiteral("(Bad V)");
        for (int32_t n = 1; n <= N; ++n)
            if (!mMeasGood(i, n)) notes += QStringLiteral("(Bad ") + mStarFunction[std::size_t(n)] + QStringLiteral(")");
        if (notes.isEmpty()) notes = QStringLiteral("Okay");

        cell(seq, 5);
        cell(mImageName[ii], nameWidth);
        cell(f(date, pr.date), dw);
        if (Everything) cell(f(mImageExposure[ii], "##0.0"), -8);
        cell(mImageFilter[ii], -5);
        cell(ensemble, mw);
        cell(ensembleSigma, sw);
        // The columns follow the header order: V-C1 in the chosen kind, then the differential V-C1
        // with the same sigma, then C2-C1.
        if (Everything) {
            cell(first, mw);
            cell(sigmaVC1, sw);
            cell(vdif, mw);
            cell(sigmaVC1, sw);
            cell(check, mw);
            cell(sigmaCheck, sw);
            // Target sky per pixel, or na without sky pixels.
            cell(mSkyPixels(i, 0) > 0 ? mag(mSkySum(i, 0) / mSkyPixels(i, 0)) : na, -10);
        }
        cell(airmass, -8);
        // The notes end the row under the header's Notes column.
        r += notes + QStringLiteral(" ") + CRLF;
    }
    return r + CRLF;
}
