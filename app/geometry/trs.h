// The translate-rotate-scale tool's core: the centres of rotation on the list
// and the transform of the current image into a new document.
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace Geometry {

// The centre-of-rotation list, by item data.
enum class Origin { Center = 0, TopLeft = 1, BottomLeft = 2, TopRight = 3, BottomRight = 4, Arbitrary = 5 };
QString OriginText(Origin o);

// The centre a choice names on doc; "Arbitrary" is (X, Y) held to the image.
void OriginOn(const mdiDoc& doc, Origin o, float X, float Y, float& OriginX, float& OriginY);

struct TRSValues {
    float Angle = 0;  // degrees, 0..360
    bool CW = true;
    float ScaleFactor = 1;  // 0.5..2
    Origin Centre = Origin::Center;
    float OriginX = 0, OriginY = 0;  // the arbitrary centre
    float ShiftX = 0, ShiftY = 0;    // positive y moves the picture up
};

// The HISTORY lines Apply writes, in order.
QStringList TRSHistory(const TRSValues& v);

// Apply on the current document: a new document "[n] T-R-S: [m]" of the same
// size, scaled and turned about the centre (recomputed on the current image)
// and then shifted; its astrometric solution counts as absent.
void TransformCurrentDocument(const TRSValues& v);

}  // namespace Geometry
