// The field the overlay is loaded for: the chosen source, the field centre
// and size, the catalogue magnitude limit, and the search cells the
// zone-organised catalogues read.
#pragma once
#include <QString>
#include <cstdint>
#include <vector>

namespace Astrometry {

// Overlay sources; the dialog's option buttons are numbered differently.
enum OverlaySourceKind : int32_t {
    osHubbleGSC = 0,
    osQuorrel = 1,
    osUSNOSA2 = 2,
    osUSNOA2 = 3,
    osUCAC2 = 4,
    osReferenceFile = 5,
};

// Option button index 0 … 5 ↔ source; both raise KorError 9 out of range.
int32_t SourceOfOption(int index);
int OptionOfSource(int32_t source);

struct OverlayField {
    int32_t OverlaySource = osReferenceFile;
    double CDRA = 0;      // field centre, hours
    double CDDec = 0;     // field centre, degrees
    double CDField = 0.5; // full width, degrees
    int32_t MagLimit = 2500;  // faintest magnitude to load, × 100
};

// Right-ascension (hours) and declination (degrees) ranges, cells 0 … NumCell.
struct SearchCells {
    std::vector<double> RAMin, RAMax, DecMin, DecMax;
    int32_t NumCell = 0;
};

// The field as one cell, or two when it crosses 0 h; the second cell ends at
// 23.9999999999999 h. Declinations are limited to ±90.
void SplitIntoCells(const OverlayField& field, SearchCells& cells);

// ---- The "Select Overlay" boxes ------------------------------------------

// The nine field boxes: hours, minutes, seconds of right ascension; signed
// degrees, minutes, seconds of declination; degrees, minutes, seconds of the
// field size.
struct FieldBoxes {
    QString RA[3], Dec[3], Field[3];
};
// The boxes as the dialog fills them from the field.
FieldBoxes FieldTexts(const OverlayField& field);

enum class FieldBox { Hours, Minutes, Seconds, DecDegrees, FieldDegrees };
// A box's text after its check on Enter (enterKey) or on leaving it:
// out-of-range numbers are replaced by the nearest limit, the others by the
// whole number, seconds stay as typed.
QString CheckFieldBox(FieldBox box, const QString& text, bool enterKey);

// OK: stores centre and size from the boxes. False when the size is 0 (the
// values are stored all the same).
bool StoreFieldBoxes(const FieldBoxes& boxes, OverlayField& field);

// A magnitude limit box's number × 100, halves to even, within 32 bits.
int32_t HundredfoldLimit(const QString& text);

}  // namespace Astrometry
