/* korraw: our stand-in for the makers' digital-camera raw decoder. The
 * program probes its version at start-up; the decoder itself joins over
 * LibRaw. Only the extern "C" exports below are public. */
#ifndef KORRAW_H
#define KORRAW_H

#include <stdint.h>

#ifdef __cplusplus
#define KORRAW_API extern "C" __attribute__((visibility("default")))
#else
#define KORRAW_API extern __attribute__((visibility("default")))
#endif

/* The library's version; the program needs at least 5. */
KORRAW_API int32_t DCRAW_VER(void);

#endif
