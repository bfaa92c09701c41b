// The Transform menu's mirror and quarter-turn commands. Each makes a new
// document from the current one and leaves the source as it was; none traps
// errors (the caller reports them).
#pragma once

namespace ArrayOps {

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
