// UCAC2 stars of a field through kor32fp's GetUCAC2Stars: the catalogue
// folder (asked for once and kept in "PathInfo", "UCAC2Path"), the disc that
// holds the field's declination, and the library's star list read back.
// Anything that needs catalogue stars of a field (the overlay, a simulated
// star field) starts from SearchUCAC2.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace Astrometry {

// One catalogue star as the library lists it. Positions are the catalogue's,
// at epoch 2000.0; each field went through a 32-bit float first.
struct UCAC2Star {
    double RA = 0;        // hours: the listed degrees / 15
    double Dec = 0;       // degrees
    float Mag100 = 0;     // magnitude × 100
    double EpochRA = 0;   // central epochs of the mean position, decimal years
    double EpochDec = 0;
    double PMRA = 0;      // arcseconds per year, μα·cos δ as the catalogue gives it
    double PMDec = 0;     // arcseconds per year
};

// The columns of one star line, read with "." as the decimal point.
UCAC2Star ReadUCAC2Line(const QByteArray& line);

// The folder the catalogue is looked for in: KOR::UCAC2Path, or the program
// folder while none is set.
QString UCAC2Folder();

// When no folder is set, asks for one (titled caption); a folder other
// than the program folder becomes KOR::UCAC2Path (ending in "/") and is saved
// at once. False when the question was cancelled.
bool EnsureUCAC2Folder(const QString& caption = QStringLiteral("Location of UCAC2"));

// The zone file that stands for the disc holding a declination, and the
// disc's number: "z100" #1 to −37°, "z150" #2 below +1°, "z200" #3 above.
struct UCAC2Disc {
    QString probe;
    int number = 0;
};
UCAC2Disc UCAC2DiscFor(double decDegrees);

// True once the disc's probe file is in the folder (names matched without
// regard to case); until then asks for the disc. False on Cancel.
bool EnsureUCAC2Disc(const QString& folder, double decDegrees);

// The result of a search: the library's count, or one of the failures.
struct UCAC2Search {
    static constexpr int32_t kNoIndex = -1;       // the main index is not in the folder
    static constexpr int32_t kFailed = -2;        // the search broke off
    static constexpr int32_t kNoTempFile = -3;    // no temporary file for the list
    int32_t status = 0;
    std::vector<UCAC2Star> stars;  // main catalogue first, then the supplement
};

// Every star of the box raDeg ± width / 2 (degrees of right ascension, not
// widened by sec δ) by decDeg ± height / 2. The list passes through a
// temporary file that is gone on return, whatever happened.
UCAC2Search SearchUCAC2(const QString& folder, double raDeg, double decDeg, double width, double height);

}  // namespace Astrometry
