// The AAVSO Extended File Format reports of the photometry store: the target
// against one comparison star, against a comparison and a check star, and
// against the ensemble of every comparison star.
//
// The lines go into the AAVSO's database, so a value that cannot be computed
// never goes out as a number: an optional field says "na", and a line whose
// magnitude cannot be computed is left out and counted in a closing comment.
#include <cmath>
#include <optional>

#include "error/korerror.h"
#include "mmt/clsphotometry.h"
#include "mmt/orgreport.h"
#include "base/numberformat.h"
#include "settings/shellstate.h"

namespace {

enum class Variant { C1, C1C2, Ensemble };

const QString NA = QStringLiteral("na");

// The format forbids its delimiter inside a field, and a field must stay on
// its line.
QString Field(QString text) {
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    for (const char c : {'\r', '\n', '\t'}) text.replace(QLatin1Char(c), QLatin1Char(' '));
    return text;
}

QString Mag(std::optional<float> value) { return value ? OrgReport::Dot(*value, "#0.000") : NA; }

// What one image's line reports; an empty vmag leaves the line out.
struct LineValues {
    std::optional<float> vmag, verr, cmag, kmag;
    bool standard = false;
    QString cname, kname;
};

class AAVSOWriter {
public:
    AAVSOWriter(const clsPhotometry& p, Variant variant, bool standardMags)
        : p_(p), variant_(variant), standardMags_(standardMags) {}

    // The values of image i, with the image's filter index f (-1: no
    // catalogue magnitudes).
    LineValues Values(int32_t i, int32_t f) const {
        LineValues v;
        auto computed = [&](int32_t s) { return bool(p_.mMagComputed(i, s)); };
        auto catalogued = [&](int32_t s) { return f >= 0 && p_.mCompMag(s, f).Mag != -100.0f; };
        auto m = [&](int32_t s) { return p_.mRawMag(i, s); };
        auto sigma = [&](int32_t s) { return p_.mRawSigma(i, s); };
        if (!computed(0)) return v;
        std::optional<float> standard;
        float differential = 0;
        int32_t last = -1;  // the ensemble's last computed comparison star
        if (variant_ != Variant::Ensemble) {
            if (!computed(1)) return v;
            differential = m(0) - m(1);
            if (catalogued(1)) standard = m(0) - m(1) + p_.mCompMag(1, f).Mag;
            v.verr = std::sqrt(sigma(0) * sigma(0) + sigma(1) * sigma(1));
            v.cname = p_.mStarName[1];
            v.cmag = m(1);
            if (variant_ == Variant::C1C2) {
                v.kname = p_.mStarName[2];
                if (computed(2)) v.kmag = m(2);
            } else {
                v.kname = NA;
            }
        } else {
            // Stars whose magnitude was not computed stay out of every mean,
            // and stars without a catalogue magnitude out of the standard ones.
            int32_t n = 0;
            float sumStd = 0, sumSquares = 0, sumCheck = 0;
            for (int32_t s = 1; s <= p_.mStarMax; ++s) {
                if (!computed(s)) continue;
                last = s;
                if (!catalogued(s)) continue;
                const float M = p_.mCompMag(s, f).Mag;
                sumStd += m(0) - m(s) + M;
                sumSquares += sigma(s) * sigma(s);
                sumCheck += m(2) - m(s) + M;
                ++n;
            }
            if (last < 0) return v;
            differential = m(0) - m(last);
            if (n > 0) {
                standard = sumStd / float(n);
                // The target's noise is in every difference, so averaging
                // over the comparison stars shrinks only their share.
                v.verr = std::sqrt(sigma(0) * sigma(0) + sumSquares / (float(n) * float(n)));
                if (computed(2)) v.kmag = sumCheck / float(n);
            }
            v.kname = p_.mStarName[2];
            // A differential magnitude is the difference to the last star, so
            // that star is its comparison.
            v.cname = p_.mStarName[std::size_t(last)];
            v.cmag = m(last);
        }
        v.standard = standardMags_ && standard;
        v.vmag = v.standard ? *standard : differential;
        if (variant_ == Variant::Ensemble && v.standard) {
            v.cname = QStringLiteral("ENSEMBLE");
            v.cmag.reset();
        } else if (variant_ == Variant::Ensemble) {
            // A differential line reports m(target) - m(last): its error is
            // that of the one difference, not the ensemble's.
            v.verr = std::sqrt(sigma(0) * sigma(0) + sigma(last) * sigma(last));
        }
        return v;
    }

    // The notes of bad measurements.
    QString BadNotes(int32_t i) const {
        auto bad = [&](int32_t s) { return !p_.mMeasGood(i, s); };
        if (variant_ == Variant::Ensemble) {
            QString notes = bad(0) ? QStringLiteral("(Bad Var)") : QString();
            for (int32_t s = 1; s <= p_.mStarMax; ++s)
                if (bad(s)) notes += QStringLiteral("(Bad ") + p_.mStarFunction[std::size_t(s)] + QStringLiteral(")");
            return notes;
        }
        if (bad(0)) return QStringLiteral("(Bad Var)");
        if (bad(1)) return QStringLiteral("(Bad C1)");
        if (variant_ == Variant::C1C2 && bad(2)) return QStringLiteral("(Bad C2)");
        return {};
    }

private:
    const clsPhotometry& p_;
    Variant variant_;
    bool standardMags_;
};

QString AAVSOReport(clsPhotometry& p, Variant variant, bool Heliocentric, bool StandardMags, bool Group,
                    const QString& FilterFixer, const QString& Notes) {
    if (p.mStarMax < (variant == Variant::C1 ? 1 : 2)) throw KorError::standard(9, "clsPhotometry.ReportAAVSOFormat");
    using MMTReport::CRLF;
    QString r;
    r += QStringLiteral("#TYPE=EXTENDED") + CRLF;
    r += QStringLiteral("#OBSCODE=") + p.mObserverName + CRLF;
    r += QStringLiteral("#OBSLON=") + OrgReport::Dot(p.mObserverLongitude, "##0.00000") + CRLF;
    r += QStringLiteral("#OBSLAT=") + OrgReport::Dot(p.mObserverLatitude, "##0.00000") + CRLF;
    r += QStringLiteral("#DELIM=;") + CRLF;
    r += QStringLiteral("#DATE=") + (Heliocentric ? QStringLiteral("HJD") : QStringLiteral("JD")) + CRLF;
    r += QStringLiteral("#OBSTYPE=CCD") + CRLF;
    r += QStringLiteral("#SOFTWARE=Magnitude Measuring Tool in Korvane v. ") + KOR::VersionNumber() + CRLF;
    if (variant == Variant::Ensemble) {
        r += QStringLiteral("#ENSEMBLE =");
        for (int32_t s = 1; s <= p.mStarMax; ++s) r += QStringLiteral("  ") + Field(p.mStarName[std::size_t(s)]);
        r += CRLF;
    }
    r += QStringLiteral("#NAME;DATE;VMAG;VERR;FILT;TRANS;MTYPE;CNAME;CMAG;KNAME;KMAG;AMASS;GROUP;CHART;NOTES") + CRLF;

    const AAVSOWriter writer(p, variant, StandardMags);
    const bool ownFilters = FilterFixer == QStringLiteral("FITS");
    const QString chart = p.mAAVSOChart.isEmpty() ? NA : Field(p.mAAVSOChart);
    int32_t group = 0, leftOut = 0;
    for (int32_t i = 0; i <= p.mImageMax; ++i) {
        const std::size_t ii = std::size_t(i);
        if (!p.mImageGood[ii]) continue;
        QString notes = Notes;
        const QString& imageFilter = p.mImageFilter[ii];
        QString filter = imageFilter;
        // A substitute filter takes its own catalogue magnitudes for this
        // report only; the store keeps the image's filter.
        int32_t f = p.mImageFilterIndex[ii];
        if (!ownFilters) {
            filter = FilterFixer;
            f = p.FilterIndex(FilterFixer);
            notes += QStringLiteral("(") + imageFilter + QStringLiteral("->") + FilterFixer + QStringLiteral(")");
        }
        if (f < 0) notes += QStringLiteral("(No comp star data for ") + imageFilter + QStringLiteral(" filter.)");
        notes += writer.BadNotes(i);
        const LineValues v = writer.Values(i, f);
        if (!v.vmag) {
            ++leftOut;
            continue;
        }
        const double date =
            Heliocentric ? clsPhotometry::ComputeHJD(p.mImageJD[ii], p.mStarRA[0], p.mStarDEC[0]) : p.mImageJD[ii];
        const QString airmass = p.ComputeAirmass(i, 0) ? OrgReport::Dot(p.mAirmass(i, 0), "#0.0000") : NA;
        if (Group && filter == p.mImageFilter[0]) ++group;
        const QStringList fields{Field(p.mStarName[0]),
                                 OrgReport::Dot(date, "#######.00000"),
                                 Mag(v.vmag),
                                 Mag(v.verr),
                                 Field(filter),
                                 QStringLiteral("NO"),
                                 v.standard ? QStringLiteral("STD") : QStringLiteral("DIF"),
                                 Field(v.cname),
                                 Mag(v.cmag),
                                 Field(v.kname),
                                 Mag(v.kmag),
                                 airmass,
                                 Group ? QString::number(group) : NA,
                                 chart,
                                 notes.isEmpty() ? NA : Field(notes)};
        r += fields.join(QLatin1Char(';')) + CRLF;
    }
    if (leftOut > 0)
        r += QStringLiteral("#%1 image(s) left out: magnitudes could not be computed.").arg(leftOut) + CRLF;
    return r;
}

}  // namespace

QString clsPhotometry::ReportAAVSOFormatForVC1(bool Heliocentric, bool StandardMags, bool, bool Group,
                                               const QString& FilterFixer, const QString& Notes) {
    return AAVSOReport(*this, Variant::C1, Heliocentric, StandardMags, Group, FilterFixer, Notes);
}

QString clsPhotometry::ReportAAVSOFormatForVC1C2(bool Heliocentric, bool StandardMags, bool, bool Group,
                                                 const QString& FilterFixer, const QString& Notes) {
    return AAVSOReport(*this, Variant::C1C2, Heliocentric, StandardMags, Group, FilterFixer, Notes);
}

QString clsPhotometry::ReportAAVSOFormatForVEnsemble(bool Heliocentric, bool StandardMags, bool, bool Group,
                                                     const QString& FilterFixer, const QString& Notes) {
    return AAVSOReport(*this, Variant::Ensemble, Heliocentric, StandardMags, Group, FilterFixer, Notes);
}
