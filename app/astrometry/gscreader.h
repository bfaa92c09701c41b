// The Hubble Guide Star Catalog 1.1 reader: the regions table gives the sky
// box of each of the 9537 regions, each region's stars lie in one file of a
// declination-zone folder, and the zones are spread over two discs.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace Astrometry {

class AstroOverlay;

namespace GSC {

inline constexpr int32_t kRegions = 9537;
inline constexpr int32_t kTableHeader = 14400;  // five FITS blocks
inline constexpr int32_t kTableRow = 48;
inline constexpr int32_t kRegionHeader = 8640;  // three FITS blocks
inline constexpr int32_t kStarRecord = 45;

// The zone folder ("N0000" … "S8230") and disc (1 or 2) of a region number;
// false outside 1 … 9537.
bool ZoneOfRegion(int32_t region, QString& zone, int& disc);

// One row of the regions table, converted. Region is the row's four
// characters; Chosen says whether they may name a region (no blank, a value
// above 0).
struct RegionBox {
    QString Region;
    bool Chosen = false;
    double RA1 = 0, RA2 = 0;        // hours, in the order stored
    double DecLow = 0, DecHigh = 0; // degrees, ordered
};
RegionBox ParseRegionRow(const char* row);

// One star record of a region file; false for a record whose right
// ascension field is blank (the padding after the last row).
struct RegionStar {
    double RA = 0;   // hours
    double Dec = 0;  // degrees
    double Mag = 0;  // magnitude × 100
};
bool ParseStarRecord(const char* record, RegionStar& star);

}  // namespace GSC

// Loads the overlay list from the catalogue in KOR::HubblePath for the
// overlay's field, asking for the folder and the discs as needed; sets
// selectAsReference after a load (true) or a failed one (false).
void LoadHubbleCDROMStars(AstroOverlay& overlay, bool& selectAsReference);

}  // namespace Astrometry
