// The system colours and night-vision mode. kor32fp keeps the table that
// stands for the desktop's system colours; the program paints its own windows
// with it, so night vision changes nothing outside the program.
#pragma once
#include <cstdint>

#include "safearray/vbarray.h"

namespace KOR {

// The colours saved at start-up (entries 0 to 256; the library fills 0 to 24).
extern VBArray<int32_t> SystemColors;

// Start-up: saves the library's colours and the program's own palette.
void SaveSystemColors();
// Night vision on: the library's dark red scheme, applied to the program's windows.
void SetNightColors();
// Night vision off (and every normal exit): the saved colours and palette again.
void RestoreSystemColors();

}  // namespace KOR
