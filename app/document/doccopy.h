// Pieces of a document copy that tools showing one document's image in
// another use on their own (the blink tools).
#pragma once

class mdiDoc;

namespace DocManagement {

// DisplayMode, Black, White, LoPoint, HiPoint, Negative, Ignore and Gamma:
// how the plane maps to the 8-bit view. The zoom is not among them.
void CopyDisplayStretch(const mdiDoc& s, mdiDoc& d);
// StartOffsetX, StartOffsetY, EndOffsetX, EndOffsetY, ChunkHeight,
// ChunkWidth, CenterX and CenterY: d shows the same part of the image.
void CopyViewGeometry(const mdiDoc& s, mdiDoc& d);

}  // namespace DocManagement
