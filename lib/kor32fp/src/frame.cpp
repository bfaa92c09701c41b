#include "frame.h"

KOR32FP_API int16_t GetKorFPDllVer(void) { return 6; }
