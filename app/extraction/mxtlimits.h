// The magnitude extraction tool's candidate limits, marks and candidate
// lists. The list's element 0 (the guide star) is never read or changed here.
// The master image comes as a pointer: without a live master the flags still
// change and the lists are written without coordinate columns, but nothing is
// drawn.
#pragma once
#include <QString>
#include <cstdint>

#include "extraction/stardataextractor.h"

class mdiDoc;

namespace MXT {

using StarDataExtractor::CandidateList;

// Owner of the tool's overlay marks and their colours (red in the low byte).
constexpr int32_t kTool = 113;
constexpr int32_t kCyan = 16776960;
constexpr int32_t kBlue = 16711680;
constexpr int32_t kGreen = 65280;
constexpr int32_t kYellow = 65535;

struct PhotometricLimits {
    float MaximumStarMag = 0;   // faintest magnitude
    float MaximumSigmaMag = 0;  // largest magnitude error
    float MinimumStarADUs = 0;  // smallest net signal
    float MaximumStarADUs = 0;  // largest peak pixel
};
// Excludes every qualified candidate with Mag, Sig or ADUmax above its limit
// or a NetADU not at least the minimum (NaN excludes); a value equal to its
// limit passes. Excluded candidates are not tested: limits accumulate.
void ApplyPhotometricLimits(CandidateList& list, const PhotometricLimits& lim);

struct Circle {
    bool Ticked = false;
    float Xc = 0, Yc = 0, R = 0;
};
// Excludes qualified candidates inside the ticked inside circle (d^2 < R^2)
// or outside the ticked outside circle (d^2 > R^2); d^2 and R^2 are Singles,
// so a candidate on a circle passes and a negative radius acts as its size.
void ApplyGeometricLimits(CandidateList& list, const Circle& inside, const Circle& outside);
// Every candidate qualified again, those removed by hand too.
void RemoveAllLimits(CandidateList& list);

struct Counts {
    int32_t Qualified = 0, Excluded = 0;
};
Counts CountCandidates(const CandidateList& list);
// "q qualified candidates; e excluded candidates."
QString CountsPrompt(const Counts& c);
// Clears the tool's marks, then a cyan circle of radius StarD on every
// qualified candidate and a blue one of StarD - 1 on every excluded one.
// Nothing without a master. Returns the counts.
Counts DrawCandidateMarks(mdiDoc* master, const CandidateList& list, float StarD);
// Clears the tool's marks, then a cyan circle on every qualified candidate.
void DrawQualifiedMarks(mdiDoc* master, const CandidateList& list, float StarD);

// Sorts the list by magnitude and, when the master has a plate solution,
// fills RA (15 x hours) and Dec of candidates 1 .. n on it; the list's text:
// title, "n candidates sorted by magnitude.", the heading and one row per
// candidate with its Okay as "True" or "False".
QString AllCandidatesText(CandidateList& list, const QString& separator, const mdiDoc* master);
// The same sort and coordinates; title, heading without Okay, the qualified
// candidates with their sorted positions as Index, then "r star images
// sorted by magnitude.". rows receives r.
QString QualifiedCandidatesText(CandidateList& list, const QString& separator, const mdiDoc* master,
                                int32_t& rows);

}  // namespace MXT
