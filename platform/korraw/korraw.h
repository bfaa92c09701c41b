/* korraw: our stand-in for the makers' digital-camera raw decoder, over
 * LibRaw. The program probes its version at start-up, identifies raw files
 * (Identify_DSLR) and loads their sensor values (Load_DSLR). Only the
 * extern "C" exports below are public. */
#ifndef KORRAW_H
#define KORRAW_H

#include <stdint.h>

#ifdef __cplusplus
struct SAFEARRAY;
#define KORRAW_API extern "C" __attribute__((visibility("default")))
#else
typedef struct SAFEARRAY SAFEARRAY;
#define KORRAW_API extern __attribute__((visibility("default")))
#endif

/* The information record Identify_DSLR fills: 288 bytes, little-endian. A
 * float field holding +infinity is undefined. Text fields are cut to their
 * length and zero-terminated. */
#pragma pack(push, 1)
typedef struct RawFileInfo {
    int32_t height;        /* rows of the delivered array */
    int32_t width;         /* columns */
    int32_t maxval;        /* the decoder's maximum raw value */
    int32_t colors;        /* colours of the filter pattern */
    int32_t iso_speed;
    float focal_len;       /* millimetres */
    float shutter;         /* seconds; +infinity when the file does not say */
    float aperture;        /* f-number */
    float pre_mul[4];
    float cam_mul[4];
    char timestamp[26];    /* "Sun Mar 07 21:04:05 2021" */
    char filters[16];      /* the 2 x 2 block, row 0 then row 1: "RGGB" */
    char camera[128];      /* make and model */
    char reserved[2];
    uint32_t raw_filters;  /* descriptor of pixel (0, 0) of the delivered array,
                              second green folded into green */
    float rgb_cam[12];     /* 3 x 4 camera matrix, element k = row k mod 3, column k div 3 */
} RawFileInfo;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(RawFileInfo) == 288, "RawFileInfo is 288 bytes");
#endif

/* Statuses of both calls. LibRaw's own errors pass through as its (negative) codes. */
enum KorRawStatus {
    krOK = 0,
    krCannotDecode = 1,   /* not a raw file we decode: no red-green-blue filter
                             array (monochrome, X-Trans, Foveon, four-colour),
                             or a side outside 1 .. 32767 */
    krCannotOpen = 2,     /* the file cannot be opened */
    krWrongArray = 3,     /* Load_DSLR: the array is not 2-D of 16-bit elements
                             of the identified size */
    krException = 4       /* the decoder raised an exception */
};

/* The library's version; the program needs at least 5. */
KORRAW_API int32_t DCRAW_VER(void);

/* Fills Info (zero-filled by the caller) from the raw file at Path (UTF-8). */
KORRAW_API int32_t Identify_DSLR(RawFileInfo* Info, const char* Path);

/* Fills Raw(0 .. width - 1, 0 .. height - 1), x fastest, with the unsigned
 * 16-bit sensor values of the file, when the array has exactly the identified
 * size; otherwise the array is left as it was. */
KORRAW_API int32_t Load_DSLR(const char* Path, SAFEARRAY** Raw);

#endif
