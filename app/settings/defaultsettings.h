// The reset of all settings: the built-in value of every settings key the
// tools and the start-up read, written over whatever the store holds.
#pragma once
#include <cstdint>

namespace ToolManagement {

// Writes the built-in values under 164 keys of 15 sections (in the store's
// forms, "." in fractions); a failing write raises and stops at that key.
// DeleteWindowPositions non-zero then deletes the "WinPos" keys of the
// windows the reset clears (WindowStems), ignoring failures. Nothing else
// in the store, and no value in force in the running program, changes.
void WriteDefaultSettings(int16_t DeleteWindowPositions);

}  // namespace ToolManagement
