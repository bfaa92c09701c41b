// The Quorrel star-atlas reader: one band file per 2.5° of declination from
// the north pole southward ("00.gsc" … "71.gsc" in the atlas's GSCData
// folder), each decoded by kor32's LoadQuorrel into an RA index and the
// band's records in ascending right ascension.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace Astrometry {

class AstroOverlay;

namespace Quorrel {

inline constexpr int kBands = 72;
inline constexpr int32_t kHeader = 2048;
inline constexpr int32_t kRecord = 12;
inline constexpr int32_t kIndexEntries = 512;

// The bands whose 2.5° span meets decMin … decMax (bounds inclusive), in
// ascending order.
std::vector<int> BandsTouching(double decMin, double decMax);
// "00.gsc" … "71.gsc".
QString BandFileName(int band);
// A record's right ascension in hours and its declination in degrees in band b.
double RAHours(int32_t value);
double DecDegrees(int band, int32_t value);
// The index entry a scan for right ascensions from raMin (hours) starts at:
// the nearest step of 24 h / 511 (halves to even), within 0 … 511.
int32_t IndexEntry(double raMin);

}  // namespace Quorrel

// Loads the overlay list from the band files in KOR::QuorrelPath for the
// overlay's field, asking for the folder as needed; sets selectAsReference
// after a load (true) or a failed one (false) and leaves it after a Cancel or
// an empty field.
void LoadQuorrelCDROMStars(AstroOverlay& overlay, bool& selectAsReference);

}  // namespace Astrometry
