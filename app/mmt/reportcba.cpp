// The Center for Backyard Astrophysics report of the photometry store: the
// truncated Julian date, V-C1, C2-C1 and on request the target's airmass, in
// fixed-width columns. A difference built from a magnitude that could not be
// computed is written "n/a", the report's own marker.
#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmt/orgreport.h"

namespace {

QString StarLine(const clsPhotometry& p, const char* label, int32_t s) {
    const std::size_t n = std::size_t(s);
    return QLatin1String(label) + p.mStarName[n] + QStringLiteral(" RA=") + OrgReport::Dot(p.mStarRA[n], "##0.00000") +
           QStringLiteral(" Dec=") + OrgReport::Dot(p.mStarDEC[n], "##0.00000") + MMTReport::CRLF;
}

}  // namespace

QString clsPhotometry::ReportCBAFormat(bool AddAirmass, const QString& ColChar) {
    // The report's C2-C1 column needs a check star.
    if (mStarMax < 2) throw KorError::standard(9, "clsPhotometry.ReportCBAFormat");
    using MMTReport::CRLF;
    const QString na = QStringLiteral("n/a");
    QString r = MMTReport::VersionLine();
    r += QStringLiteral("Center for Backyard Astrophysics Format Report") + CRLF;
    r += QStringLiteral("Observer Name = ") + mObserverName + CRLF;
    r += QStringLiteral("Observer Lon/Lat = (") + OrgReport::Dot(mObserverLongitude, "##0.00000") +
         QStringLiteral(",") + OrgReport::Dot(mObserverLatitude, "##0.00000") + QStringLiteral(")") + CRLF;
    r += StarLine(*this, "V = ", 0);
    r += StarLine(*this, "C1= ", 1);
    r += StarLine(*this, "C2= ", 2);
    r += MMTReport::NowLine();
    r += CRLF;
    r += Pad(QStringLiteral("JJJ.JJJJJ"), 9) + ColChar + Pad(QStringLiteral("V-C1"), -8) + ColChar +
         Pad(QStringLiteral("C2-C1"), -8);
    if (AddAirmass) r += ColChar + Pad(QStringLiteral("Airmass"), -8);
    r += CRLF;

    for (int32_t i = 0; i <= mImageMax; ++i) {
        const std::size_t ii = std::size_t(i);
        if (!mImageGood[ii]) continue;
        auto difference = [&](int32_t a, int32_t b) {
            if (!mMagComputed(i, a) || !mMagComputed(i, b)) return na;
            return OrgReport::Dot(mRawMag(i, a) - mRawMag(i, b), "#0.000");
        };
        // The last three digits of the whole days, the point and five decimals.
        r += Pad(OrgReport::Dot(mImageJD[ii], "0000000.00000").mid(4, 9), 9);
        r += ColChar + Pad(difference(0, 1), -8);
        r += ColChar + Pad(difference(2, 1), -8);
        if (AddAirmass) r += ColChar + Pad(ComputeAirmass(i, 0) ? OrgReport::Dot(mAirmass(i, 0), "#0.000") : na, -8);
        r += CRLF;
    }
    return r + CRLF;
}
