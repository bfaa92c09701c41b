// What the tool's own text reports (standard magnitudes, instrumental
// magnitudes, raw star measurements, data dump) share: the user's decimal
// separator, the two precisions and the check that a run filled the store.
#pragma once
#include <QString>

#include <algorithm>
#include <vector>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmt/mmtreport.h"
#include "base/numberformat.h"

namespace TextReport {

// Numbers of one report: the user's decimal separator, except when the
// delimiter is that separator itself (every number would split into two
// columns), then ".".
class Numbers {
public:
    explicit Numbers(const QString& ColChar)
        : point_(ColChar.size() == 1 && ColChar[0] == NumberFormat::decimalSeparator()
                     ? NumberFormat::DecimalPoint::Dot
                     : NumberFormat::DecimalPoint::User) {}
    template <typename T>
    QString operator()(T value, const QString& picture) const {
        return NumberFormat::Format(value, picture, point_);
    }
    template <typename T>
    QString operator()(T value, const char* picture) const {
        return NumberFormat::Format(value, QLatin1String(picture), point_);
    }
    template <typename T>
    QString General(T value) const {
        return NumberFormat::General(value, point_);
    }

private:
    NumberFormat::DecimalPoint point_;
};

// Normal: three decimals for magnitudes, five for dates; extra: four and six.
struct Precision {
    QString mag, date;
    int magWidth, sigmaWidth, dateWidth;
};
inline Precision PrecisionFor(bool normal) {
    if (normal) return {QStringLiteral("#0.000"), QStringLiteral("#######.00000"), 8, 6, 14};
    return {QStringLiteral("#0.0000"), QStringLiteral("#######.000000"), 9, 7, 15};
}

// The reports read every array of a run; a store no run has filled has none.
inline void RequireFilled(const clsPhotometry& p, const char* source) {
    if (p.mStarMax < 0 || p.mImageMax < 0 || p.mStarName.size() != std::size_t(p.mStarMax + 1) ||
        p.mImageName.size() != std::size_t(p.mImageMax + 1))
        throw KorError::standard(9, source);
}

inline int Longest(const std::vector<QString>& texts) {
    qsizetype n = 0;
    for (const QString& t : texts) n = std::max(n, t.size());
    return int(n);
}

// The lines the instrumental and raw reports share: the decimals line, and
// the aperture, observer and target lines that close their headers with the
// "Now = " line and an empty line.
inline QString DecimalsLine(bool normal) {
    return (normal ? QStringLiteral("Decimal places normal: Three for magnitude, five for date.")
                   : QStringLiteral("Decimal places extra: Four for magnitude, six for date.")) +
           MMTReport::CRLF;
}
inline QString HeaderEnd(const clsPhotometry& p, const Numbers& f) {
    using MMTReport::CRLF;
    return QStringLiteral("Aperture = ") + f(p.mAperture, "#0.00") + QStringLiteral(" Inner/Outer Annulus = ") +
           f(p.mInner, "#0.00") + QStringLiteral("/") + f(p.mOuter, "#0.000") + CRLF +
           QStringLiteral("Observer name = ") + p.mObserverName + QStringLiteral(" at LON=") +
           f(p.mObserverLongitude, "##0.00000") + QStringLiteral(" LAT=") + f(p.mObserverLatitude, "##0.00000") +
           CRLF + QStringLiteral("Target name = ") + p.mStarName[0] + QStringLiteral(" at RA=") +
           f.General(p.mStarRA[0]) + QStringLiteral(" DEC=") + f.General(p.mStarDEC[0]) + CRLF +
           QStringLiteral("Results computed on the basis of user input.") + CRLF + MMTReport::NowLine() + CRLF;
}

}  // namespace TextReport
