// The Transform menu's mirror and quarter-turn commands. Each makes a new
// document from the current one and leaves the source as it was; none traps
// errors (the caller reports them).
#pragma once

class mdiDoc;

namespace ArrayOps {

// The plate constants of a document whose rows (about the x axis), columns
// (about the y axis) or both were reversed, changed so that every pixel keeps
// its sky position. A document without a solution is left as it is.
void MirrorPlateSolution(mdiDoc& doc, bool rowsReversed, bool columnsReversed);

// The mirrors keep the source's plate solution, mirrored with the pixels.
// Second index reversed (top and bottom exchanged).
void FlipImage();
// First index reversed (left and right exchanged).
void FlopImage();
// Both mirrors: a half turn.
void Rotate180();
// Quarter turns into a document of exchanged extents; the plate solution of
// the source no longer applies to the result.
void Rotate90CW();
void Rotate90CCW();

}  // namespace ArrayOps
