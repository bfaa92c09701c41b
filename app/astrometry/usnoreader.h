// The USNO-A2.0 and USNO-SA2.0 readers: 24 declination zones, each an index
// of 96 quarter-hour bins (".acc") and a data file of 12-byte big-endian
// records (".cat"). A2.0 comes on eleven discs, SA2.0 lies in one folder.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace Astrometry {

class AstroOverlay;

namespace USNO {

inline constexpr int32_t kBins = 96;
inline constexpr int32_t kIndexLine = 30;
inline constexpr int32_t kRecord = 12;
inline constexpr int32_t kMaxStars = 30000;

// One quarter hour of right ascension of a zone's index.
struct ZoneIndexEntry {
    float StartRA = 0;  // hours, as read
    float EndRA = 0;    // StartRA + 0.25
    int32_t FirstRecord = 0;  // counted from 1
    int32_t RecordCount = 0;
    bool Present = false;     // false for a line the file does not hold
};

// The 96 bins of an index file's bytes. Lines the file does not hold are
// empty bins (Present false). KorError 6 for a number beyond 32 bits.
std::vector<ZoneIndexEntry> ParseZoneIndex(const QByteArray& bytes);

// "zone0000" … "zone1725" for z = 0, 75, … 1725.
QString ZoneName(int32_t z);
// The names of the zones whose declination band meets [decMin, decMax]
// (closed), z ascending.
std::vector<QString> ZonesMeeting(double decMin, double decMax);
// The USNO-A2.0 disc holding a zone; 0 for a name that is no zone.
int DiskOfZone(const QString& zone);

// The red magnitude × 100 of a record's magnitude field: the last three
// characters of its decimal text, tenths of a magnitude.
float MagnitudeHundredfold(int32_t field);

// A record's three fields in the machine's byte order.
struct ZoneRecord {
    int32_t RA = 0;   // 0.01 arcsecond
    int32_t SPD = 0;  // 0.01 arcsecond from the south pole
    int32_t Mag = 0;  // packed magnitudes
};
ZoneRecord DecodeRecord(const char* bytes);

}  // namespace USNO

// Load the overlay list for the overlay's field from USNO-A2.0
// (KOR::USNOPath) and USNO-SA2.0 (KOR::USNOSAPath); selectAsReference is set
// after a load (true) and after an abandoned one (false).
void LoadUSNOA20Stars(AstroOverlay& overlay, bool& selectAsReference);
void LoadUSNOStars(AstroOverlay& overlay, bool& selectAsReference);

}  // namespace Astrometry
