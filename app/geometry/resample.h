// The resample tool's core: the new size by percentage or by pixel count, the
// readouts, and the resampling of the current image into a new document.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace Geometry {

struct ResampleSizes {
    int16_t OldWidth = 0, OldHeight = 0;
    float OldAspect = 1;
    // 32-bit so that a size past the limit is refused rather than wrapped.
    int32_t NewWidth = 0, NewHeight = 0;
    float NewAspect = 1;
    float XScaleFactor = 1, YScaleFactor = 1;
};

// OldWidth, OldHeight and OldAspect of doc.
void TakeOldSize(ResampleSizes& s, const mdiDoc& doc);

// The percentage of the box as the new size (square pixels when square). A
// fraction below 10 % or above 1000 % replaces the box text, shows its
// advisory and keeps the previous values (false).
bool PercentNewSize(ResampleSizes& s, QString& box, bool square);

// The pixel-count boxes as the new size. With square pixels the computed size
// replaces both boxes; widthOn and heightOn tell which box stays enabled.
// A box that is no 16-bit whole number raises KorError 13 or 6.
void PixelCountNewSize(ResampleSizes& s, QString& width, QString& height, bool square, bool& widthOn,
                       bool& heightOn);

QString OldSizeReadout(const ResampleSizes& s);
QString NewSizeReadout(const ResampleSizes& s);

// Resamples the current document to the new size in a new document
// "[n] Resampled from: [m]". A side above 32760 or below 1 shows its advisory
// and makes nothing (false).
bool ResampleCurrentDocument(const ResampleSizes& s);

}  // namespace Geometry
