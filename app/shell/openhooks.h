// The open's requests of the subsystems above the document (the magnitude
// tools' calibration on opening, the master frame commands), installed by the
// main window and by tests that open images for those tools without it.
#pragma once

namespace KOR {
void InstallOpenHooks();
}  // namespace KOR
