/* debayer: colour interpolation of a Bayer mosaic held as a float plane.
 *
 * One export, DeBayer. Arrays are passed as the address of the caller's
 * variable holding the descriptor (SAFEARRAY**), scalars by value. Planes are
 * Img(x, y) of 32-bit floats: width = element count of the first index, first
 * index fastest, pixel (row, column) at row * width + column.
 */
#ifndef DEBAYER_H
#define DEBAYER_H

#include <stdint.h>

#ifdef __cplusplus
struct SAFEARRAY;
#define DEBAYER_API extern "C" __attribute__((visibility("default")))
#else
typedef struct SAFEARRAY SAFEARRAY;
#define DEBAYER_API extern __attribute__((visibility("default")))
#endif

/* Status codes, numbered as kor32fp's FPStatus. */
enum DeBayerStatus {
    dbsOK = 0,
    dbsWrongDimensions = 1,   /* a plane not 2-D, Scale not 1-D, Matrix missing */
    dbsWrongElementSize = 2,  /* elements not 4 bytes wide */
    dbsWrongElementCount = 3, /* plane sides differ from Bayer's; Colors outside 1..4;
                                 Scale or Matrix too short for the call */
    dbsLockFailed = 4,
    dbsUnlockFailed = 5,
    dbsException = 6,         /* raised while scaling or interpolating */
    dbsNoMemory = 9           /* a work buffer could not be allocated */
};

/* The Method argument. Any other value interpolates nothing. */
enum DeBayerInterpolation {
    diBilinear = 0,
    diVNG = 1,
    diAHD = 2,
    diPPG = 3
};

/* The colour-filter-array descriptor: sixteen 2-bit colour codes (0 red,
 * 1 green, 2 blue, 3 second green); pixel (row, column) takes field
 * 2 * (row mod 8) + (column mod 2). An RGGB 2 x 2 pattern is 0x94949494. */
static inline int DeBayerColorCode(uint32_t filters, int32_t row, int32_t col) {
    return (int)((filters >> ((((uint32_t)row & 7u) << 2) | (((uint32_t)col & 1u) << 1))) & 3u);
}

/* Bayer: the mosaic (multiplied in place by Scale when DoScale > 0).
 * Ch0..Ch3: red, green, blue and second-green planes of Bayer's size.
 * Scale: 1-D multipliers by colour code. Colors: 1..4; 3 merges the second
 * green into green; PPG and AHD work only with 3 (other counts: nothing done).
 * Filters: the descriptor. Method: a DeBayerInterpolation.
 * Matrix: floats (0 To 2, 0 To 3), element (i, j) at i + 3 * j: the camera
 * colour matrix, read by AHD only. */
DEBAYER_API int32_t DeBayer(SAFEARRAY** Bayer, SAFEARRAY** Ch0, SAFEARRAY** Ch1, SAFEARRAY** Ch2,
                            SAFEARRAY** Ch3, int32_t DoScale, SAFEARRAY** Scale, int32_t Colors,
                            uint32_t Filters, int32_t Method, SAFEARRAY** Matrix);

#endif
