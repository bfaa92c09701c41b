// The version the program's start-up requires of this library (at least 20).
#include "kor32.h"

KOR32_API int16_t GetKorDllVer(void) { return 20; }
