// The steps the float, translate-rotate-scale and resample tools share around
// their geometry members: the whole current document copied into a new one,
// and the new document's close (display, history, caption, plate solution).
#pragma once
#include <QString>
#include <cstdint>

class mdiDoc;

namespace Geometry {

// The current document copied whole into a new document of its kind, which
// becomes current; sourceNumber receives the source's Number. The new
// window's show lets events run: a source that went meanwhile leaves no new
// document, shows "Image [n] has been closed." and gives nullptr.
mdiDoc* CopyOfCurrentDocument(int32_t& sourceNumber);

// Shown with its dimensions changed, the HISTORY line added, captioned
// "[n] <operation>: [sourceNumber]" and its plate solution marked absent.
// False when the document went away during its display (nothing more done).
bool FinishResizedDocument(mdiDoc& made, const QString& history, const QString& operation, int32_t sourceNumber);

}  // namespace Geometry
