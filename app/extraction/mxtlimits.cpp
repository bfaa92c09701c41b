/*
 * Applies the photometric and geometric limits to the candidate list by clearing Okay flags,
 * counts and marks the candidates on the master, and writes the all-candidates and qualified lists
 * as separated text. Every loop runs over indices 1 .. upper(list), so element 0 is skipped. Both
 * text writers first call prepare, which sorts the list and, with a plate-solved master, fills RA
 * and Dec; its result decides whether the Columns formatter adds the coordinate columns. The limit
 * functions only ever clear Okay, so successive limits stack until RemoveAllLimits sets every flag
 * again.
 */
#include "extraction/mxtlimits.h"

#include "astrometry/platesolution.h"
#include "document/mdidoc.h"
#include "base/numberformat.h"
#include "base/stringops.h"

namespace MXT {

namespace {

using NumberFormat::DecimalPoint;
const QString kListEnd = QStringLiteral("\r\n");

// The last index of the list, 0 when it is empty, so the loops from 1 run no times for an empty
// list or for one that holds only element 0.
int32_t upper(const CandidateList& list) { return list.empty() ? 0 : int32_t(list.size()) - 1; }

float squaredDistance(float Xc, float Yc, const StarCandidate& s) {
    // Worked in double and rounded once to a Single, so ApplyGeometricLimits compares this Single
    // with a squared radius that is also a Single.
    const double dy = double(Yc - s.Y), dx = double(Xc - s.X);
    return float(dy * dy + dx * dx);
}

// Sorts, then fills RA and Dec from the master's plate solution; whether the
// lists carry the coordinate columns.
bool prepare(CandidateList& list, const mdiDoc* master) {
    // The sort runs even without a master, so both lists always come out in magnitude order.
    StarDataExtractor::SortCandidatesByMagnitude(list);
    if (!master || !master->AstrometrySet) return false;
    for (int32_t i = 1; i <= upper(list); ++i) {
        StarCandidate& s = list[size_t(i)];
        double AA = 0, DD = 0;
        Astrometry::ConvertXYtoRADEC(*master, s.X, s.Y, AA, DD);
        // ConvertXYtoRADEC gives AA in hours, hence the factor 15 to degrees; for example 2.5 h
        // becomes 37.5 deg.
        s.RA = float(15.0 * AA);
        s.Dec = float(DD);
    }
    return true;
}

// Formatter for one list: sep goes between cells, point chooses the decimal point, sky adds the RA
// and Dec columns, and okay adds the Okay column. Every cell is padded to a fixed width by
// StringOps::PadLeft.
struct Columns {
    QString sep;
    DecimalPoint point;
    bool sky;
    bool okay;
    QString cell(const QString& text, int width) const { return StringOps::PadLeft(text, width); }
    QString number(float v, const char* picture, int width) const {
        return cell(NumberFormat::Format(v, QString::fromLatin1(picture), point), width);
    }
    // heading and row add the same optional columns in the same order; if they differ, the
    // headings no longer sit over their values.
    QString heading() const {
        QStringList c{cell("Index", 6), cell("Star_X", 8), cell("Star_Y", 8)};
        if (sky) c << cell("RA(deg)", 10) << cell("Dec(deg)", 10);
        c << cell("Mag", 8) << cell("Sig", 6) << cell("ADUs", 10) << cell("ADUmax", 10);
        if (okay) c << cell("Okay", 8);
        return c.join(sep) + kListEnd;
    }
    QString row(int32_t i, const StarCandidate& s) const {
        // Index is i, the candidate's position in the sorted list.
        QStringList c{cell(NumberFormat::Format(i, QStringLiteral("####0"), point), 6),
                      number(s.X, "###0.000", 8), number(s.Y, "###0.000", 8)};
        if (sky) c << number(s.RA, "##0.00000", 10) << number(s.Dec, "##0.00000", 10);
        c << number(s.Mag, "#0.000", 8) << number(s.Sig, "#0.000", 6) << number(s.NetADU, "#0.000", 10)
          << number(s.ADUmax, "#0.000", 10);
        if (okay) c << cell(s.Okay ? QStringLiteral("True") : QStringLiteral("False"), 8);
        return c.join(sep) + kListEnd;
    }
};

// Any separator other than the comma, a tab for example, keeps the user's decimal separator.
Columns columnsFor(const QString& separator, bool sky, bool okay) {
    // With the comma separator the numbers keep "." so that the columns stay apart.
    const DecimalPoint point = separator == QStringLiteral(",") ? DecimalPoint::Dot : DecimalPoint::User;
    return Columns{separator, point, sky, okay};
}

}  // namespace

// A candidate that is already excluded is skipped. The negated >= excludes a NaN NetADU, while a
// NaN Mag, Sig or ADUmax compares false with its limit and passes.
void ApplyPhotometricLimits(CandidateList& list, const PhotometricLimits& lim) {
    for (int32_t i = 1; i <= upper(list); ++i) {
        StarCandidate& s = list[size_t(i)];
        if (!s.Okay) continue;
        if (s.Mag > lim.MaximumStarMag || s.Sig > lim.MaximumSigmaMag || s.ADUmax > lim.MaximumStarADUs ||
            !(s.NetADU >= lim.MinimumStarADUs))
            s.Okay = false;
    }
}

void ApplyGeometricLimits(CandidateList& list, const Circle& inside, const Circle& outside) {
    // Squared radii avoid a square root per candidate. For example R = 10 gives 100, so a
    // candidate at dx 6, dy 8 (d^2 = 100) is not excluded by the inside circle.
    const float Rin2 = inside.R * inside.R, Rout2 = outside.R * outside.R;
    for (int32_t i = 1; i <= upper(list); ++i) {
        StarCandidate& s = list[size_t(i)];
        if (!s.Okay) continue;
        // Both tests run for each candidate. When the outside test clears a flag the inside test
        // already cleared, nothing changes.
        if (inside.Ticked && squaredDistance(inside.Xc, inside.Yc, s) < Rin2) s.Okay = false;
        if (outside.Ticked && squaredDistance(outside.Xc, outside.Yc, s) > Rout2) s.Okay = false;
    }
}

void RemoveAllLimits(CandidateList& list) {
    for (int32_t i = 1; i <= upper(list); ++i) list[size_t(i)].Okay = true;
}

Counts CountCandidates(const CandidateList& list) {
    Counts c;
    // The flag picks which counter is incremented; element 0 is counted in neither.
    for (int32_t i = 1; i <= upper(list); ++i) ++(list[size_t(i)].Okay ? c.Qualified : c.Excluded);
    return c;
}

QString CountsPrompt(const Counts& c) {
    return QStringLiteral("%1 qualified candidates; %2 excluded candidates.").arg(c.Qualified).arg(c.Excluded);
}

Counts DrawCandidateMarks(mdiDoc* master, const CandidateList& list, float StarD) {
    if (master) {
        // Only the glyphs owned by kTool are cleared, so other marks on the master stay.
        master->Draw_ClearMyGlyphs(kTool);
        for (int32_t i = 1; i <= upper(list); ++i) {
            const StarCandidate& s = list[size_t(i)];
            if (s.Okay)
                master->Draw_Circle(s.X, s.Y, StarD, kCyan, kTool);
            else
                master->Draw_Circle(s.X, s.Y, StarD - 1, kBlue, kTool);
        }
    }
    // The counts are returned even without a master, so the caller still gets them for the prompt.
    return CountCandidates(list);
}

void DrawQualifiedMarks(mdiDoc* master, const CandidateList& list, float StarD) {
    if (!master) return;
    master->Draw_ClearMyGlyphs(kTool);
    for (int32_t i = 1; i <= upper(list); ++i) {
        const StarCandidate& s = list[size_t(i)];
        if (s.Okay) master->Draw_Circle(s.X, s.Y, StarD, kCyan, kTool);
    }
}

QString AllCandidatesText(CandidateList& list, const QString& separator, const mdiDoc* master) {
    // The coordinate columns depend on prepare's result; the Okay column is always written here.
    const Columns cols = columnsFor(separator, prepare(list, master), true);
    // n is read after prepare. The count line includes every candidate from 1 on, qualified or
    // not.
    const int32_t n = upper(list);
    QString t = QStringLiteral("Korvane Magnitude Extraction Tool: List of All Candidates") + kListEnd;
    t += QString::number(n) + QStringLiteral(" candidates sorted by magnitude.") + kListEnd;
    t += cols.heading();
    for (int32_t i = 1; i <= n; ++i) t += cols.row(i, list[size_t(i)]);
    return t;
}

QString QualifiedCandidatesText(CandidateList& list, const QString& separator, const mdiDoc* master,
                                int32_t& rows) {
    // No Okay column is written, since every row in this list is qualified.
    const Columns cols = columnsFor(separator, prepare(list, master), false);
    QString t = QStringLiteral("Korvane Magnitude Extraction Tool: Qualified Stars List") + kListEnd;
    t += cols.heading();
    rows = 0;
    for (int32_t i = 1; i <= upper(list); ++i) {
        if (!list[size_t(i)].Okay) continue;
        // Index keeps the sorted position i, so gaps in Index show where excluded candidates were.
        t += cols.row(i, list[size_t(i)]);
        ++rows;
    }
    // The count line comes after the rows because rows is known only once the loop has ended.
    t += QString::number(rows) + QStringLiteral(" star images sorted by magnitude.") + kListEnd;
    return t;
}

}  // namespace MXT
