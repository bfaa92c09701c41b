// The reference-star files of the overlay source "Reference File": ".ref"
// (Hubble GSC reference lists), ".gsc" (what SaveOverlay writes), ".dat1"
// and ".bin" records, and USNO text extracts of any other extension. Each
// reader replaces the list with the file's stars in file order, sets its
// centre (element 0) and projects it without yielding; an empty path changes
// nothing. The files carry no proper motions: those arrays are all 0.
#pragma once
#include <QString>
#include <cstdint>

#include "astrometry/overlay/overlaystarlist.h"

namespace Astrometry {

// ".ref": lines whose columns 1-5 read as a number other than 0 and whose
// column 6 is " " or "|". Centre: the unwrapped mean. KorError 6 when no
// line is a star (hstars is then 0).
void LoadHSTRefStars(OverlayStarList& list, const QString& path);

// ".gsc": every line after the first is a star. Centre: the unwrapped mean.
// KorError 6 when there is no such line.
void LoadGSCStars(OverlayStarList& list, const QString& path);

// ".dat1": a 123-byte header, then 61-byte records; an incomplete last record
// is no star. A star at right ascension or declination 0 stays out of the
// centre sums but counts in their divisor. KorError 6 without a record.
void LoadDAT1Stars(OverlayStarList& list, const QString& path);

// ".bin": 12-byte big-endian records (RA, south polar distance, packed
// magnitude) within 0 … magLimit (× 100). Centre: the plain mean. False when
// the read stopped with a message ("Negative value of RA encountered in
// database", "Too many stars" after 30,000), leaving hstars 0. KorError 6
// when no record is within the limit.
bool LoadBinStars(OverlayStarList& list, const QString& path, int32_t magLimit);
constexpr int32_t kMaxBinStars = 30000;

// USNO extracts (ACT, USNOA2, USNOB): 81-character header cards up to "END",
// two data blocks passed over, then one block per star. Centre: the header's
// "RA" and "DEC" cards. Shows its own messages and raises nothing.
void LoadHTMLStars2(OverlayStarList& list, const QString& path);

// The reader of a reference-star file, by its extension in any case: ".ref",
// ".gsc", ".dat1", ".bin"; every other extension, and none, is a USNO extract.
enum class ReferenceFileKind { HSTRef, GSC, DAT1, Bin, USNOExtract };
ReferenceFileKind ReferenceFileKindOf(const QString& path);

// The centre rule of ".ref", ".gsc" and ".dat1" for one star: right
// ascension counted across 0 h the way the first star lies.
double UnwrappedRA(double ra, double firstRA);

}  // namespace Astrometry
