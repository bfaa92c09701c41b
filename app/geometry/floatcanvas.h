// The float tool's core: the current image in the middle of a larger canvas,
// shown as a new document.
#pragma once
#include <QString>
#include <cstdint>

namespace Geometry {

// The largest canvas side the float and resample tools make.
inline constexpr int32_t MaxImageSide = 32760;

// A size box's text as the canvas side it commits: its leading number,
// limited to 1..32760 and rounded (halves to even).
int16_t CanvasSideFromText(const QString& text);

// False, after "New image will exceed image size maximum.", when a side is
// above 32760.
bool CanvasWithinLimit(int32_t NewWidth, int32_t NewHeight);

// Floats the current document on a NewWidth x NewHeight canvas of NewPV in a
// new document "[n] Floated: [m]". A side above 32760 shows "New image will
// exceed image size maximum."; a canvas smaller than the image shows the float
// member's error box. Either way nothing is made and the result is false.
bool FloatCurrentDocument(int32_t NewWidth, int32_t NewHeight, float NewPV);

}  // namespace Geometry
