/*
 * Reports version 5, the least the program accepts from this library.
 */
#include "korraw.h"

KORRAW_API int32_t DCRAW_VER(void) { return 5; }
