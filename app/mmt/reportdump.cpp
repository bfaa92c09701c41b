// The photometric data dump: everything the store holds after a run, as
// delimited text for a spreadsheet. Nothing is computed; every value is the
// stored one, measured or not.
#include "mmt/textreport.h"

// Writes sections, each headed by a "-----" line and a title, then a row of column names and a row
// of values joined by ColChar. TextReport::RequireFilled runs before anything is written.
QString clsPhotometry::ReportInputValues(const QString& ColChar) {
    TextReport::RequireFilled(*this, "clsPhotometry.ReportInputValues");
    using MMTReport::CRLF;
    const TextReport::Numbers f(ColChar);
    const QString separator = QStringLiteral("-----") + CRLF;
    auto truth = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    QString r;
    // This is a size estimate only: about 120 characters for each image-and-star measurement row,
    // plus room for the headers.
    r.reserve(4096 + qsizetype(mImageMax + 1) * (mStarMax + 1) * 120);
    auto fields = [&](const QStringList& list) { r += list.join(ColChar) + CRLF; };
    // QStringList::value returns an empty string for an index past the list's end, so each filter
    // column still gets a cell.
    auto filterNames = [&] {
        QStringList names;
        for (int32_t j = 0; j <= FArrayMax; ++j) names << mFilterArray.value(j);
        return names;
    };

    r += MMTReport::VersionLine();
    r += QStringLiteral("Photometric Data Dump") + CRLF;
    r += QStringLiteral("Semicolon delimited for import into spreadsheet software") + CRLF;
    r += separator + QStringLiteral("Observer Properties") + CRLF;
    fields({"Designation", "Longitude", "Latitude", "TimeZone"});
    fields({mObserverName, f(mObserverLongitude, "##0.00000"), f(mObserverLatitude, "##0.00000"),
            f(mObserverTimeZone, "#0.0")});
    r += separator + QStringLiteral("CCD Properties") + CRLF;
    fields({"Gain", "ReadoutNoise", "Dark", "ZeroPoint"});
    fields({f(mCCDGain, "#0.00"), f(mCCDRon, "#0.00"), f(mCCDDark, "#0.000"), f(mCCDZero, "#0.000")});
    r += separator + QStringLiteral("Aperture Properties") + CRLF;
    fields({"Aperture", "Inner", "Outer"});
    fields({f(mAperture, "#0.00"), f(mInner, "#0.00"), f(mOuter, "#0.000")});
    r += separator + QStringLiteral("Observation Properties") + CRLF;
    fields({"Image Count", "Star Count", "Filter Count", "Chart Identifier"});
    // The Max fields hold last indices, so each count is one more than its field.
    fields({QString::number(mImageMax + 1), QString::number(mStarMax + 1), QString::number(FArrayMax + 1),
            mAAVSOChart});
    r += separator + QStringLiteral("Image Properties") + CRLF;
    fields({"Number", "FileName", "Exposure", "Filter", "JulianDay", "Good"});
    for (int32_t i = 0; i <= mImageMax; ++i) {
        const std::size_t ii = std::size_t(i);
        fields({QString::number(i), mImageName[ii], f.General(mImageExposure[ii]), mImageFilter[ii],
                f(mImageJD[ii], "######0.00000"), truth(mImageGood[ii])});
    }
    r += separator + QStringLiteral("Filter Properties") + CRLF;
    QStringList indices{"Index"};
    for (int32_t j = 0; j <= FArrayMax; ++j) indices << QString::number(j);
    fields(indices);
    fields(QStringList{"Name"} + filterNames());
    r += separator + QStringLiteral("Comparison Star Properties") + CRLF;
    fields(QStringList{"Number", "Name", "Function", "RA", "Dec"} + filterNames() + QStringList{"Good"});
    auto starFields = [&](int32_t s) {
        const std::size_t ss = std::size_t(s);
        return QStringList{QString::number(s), mStarName[ss], mStarFunction[ss], f(mStarRA[ss], "##0.00000"),
                           f(mStarDEC[ss], "##0.00000")};
    };
    // The comparison stars start at 1. Star 0, the target, gets its own section below with no
    // catalogue columns. Catalogue magnitudes are written as stored, including -100 for a
    // magnitude that was not given.
    for (int32_t s = 1; s <= mStarMax; ++s) {
        QStringList line = starFields(s);
        for (int32_t j = 0; j <= FArrayMax; ++j) line << f.General(mCompMag(s, j).Mag);
        fields(line << truth(mStarDefined[std::size_t(s)]));
    }
    r += separator + QStringLiteral("Target Star Properties") + CRLF;
    fields({"Number", "Name", "Function", "RA", "Dec", "Good"});
    fields(starFields(0) << truth(mStarDefined[0]));
    r += separator + QStringLiteral("Measurement Properties") + CRLF;
    // 0x00B1 is the plus-minus sign.
    fields({"Image", "Filter", "Star", "Function", "MeasX", "MeasY", "StarSum", "StarPix", "SkySum", "SkyPix",
            "MaxADU", "RawInstMag", QChar(0x00B1) + QStringLiteral("Sigma"), "Good"});
    // Every image, good or not, is crossed with every star including the target, giving (mImageMax
    // + 1) * (mStarMax + 1) rows.
    for (int32_t i = 0; i <= mImageMax; ++i)
        for (int32_t s = 0; s <= mStarMax; ++s)
            fields({QString::number(i), mImageFilter[std::size_t(i)], QString::number(s),
                    mStarFunction[std::size_t(s)], f(mCentroidX(i, s), "###0.00"), f(mCentroidY(i, s), "###0.00"),
                    f(mStarSum(i, s), "######0.00"), f(mStarPixels(i, s), "###0.00"), f(mSkySum(i, s), "######0.00"),
                    f(mSkyPixels(i, s), "###0.00"), f(mADUMax(i, s), "####0.00"), f(mRawMag(i, s), "###0.000"),
                    f(mRawSigma(i, s), "#0.000"), truth(mMeasGood(i, s))});
    return r + CRLF + CRLF;
}
