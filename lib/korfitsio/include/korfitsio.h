/* korfitsio: the program's one way to CFITSIO for FITS files.
 *
 * Every export forwards to one CFITSIO routine and takes only flat arguments:
 * 32-bit integers, pointers to them, 8-bit NUL-ended text and, for the five
 * array exports, the address of the caller's array descriptor (SAFEARRAY**).
 *
 * Fptr is a 32-bit handle into the library's table of open files (CFITSIO's
 * own file pointer is 64 bits wide here). 0 is never a valid handle; a closed
 * or unknown handle is refused with CFITSIO's BAD_FILEPTR (114).
 *
 * Status is the caller's CFITSIO status, passed by reference: 0 no error, a
 * positive value a CFITSIO error, and a call entered with a positive status
 * does nothing. The result is the final status, or -1 when an array check or
 * lock fails; such a failure also puts BAD_DIMEN (320), BAD_ELEM_NUM (308) or
 * MEMORY_ALLOCATION (113) into a Status that held no error, so a caller that
 * tests only Status never mistakes it for success.
 *
 * The open and create exports take plain disk paths only: no URLs, pipes,
 * memory files, extension or filter specifications in the name. Every
 * character belongs to the name ("~", "!", brackets, leading blanks); a
 * relative path is taken from the current folder. A name that does not exist
 * fails to open (no "name.gz" is read in its place). CFITSIO takes at most
 * KORFITSIO_MAX_PATH bytes, "./" in front of a relative path included; a
 * longer one fails with FILE_NOT_OPENED or FILE_NOT_CREATED.
 */
#ifndef KORFITSIO_H
#define KORFITSIO_H

#include <stdint.h>

#define KORFITSIO_MAX_PATH 1024

#ifdef __cplusplus
struct SAFEARRAY;
#define KORFITSIO_API extern "C" __attribute__((visibility("default")))
#else
typedef struct SAFEARRAY SAFEARRAY;
#define KORFITSIO_API extern __attribute__((visibility("default")))
#endif

/* ---- Opening, creating and closing files -------------------------------- */

/* IoMode: 0 read-only, 1 read-write. */
KORFITSIO_API int32_t FITSOpenFile(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status);
/* As FITSOpenFile, then moves past an empty primary array to the first HDU with data. */
KORFITSIO_API int32_t FITSOpenData(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status);
/* As FITSOpenFile, then moves past an empty primary array to the first image HDU. */
KORFITSIO_API int32_t FITSOpenImage(int32_t* Fptr, const char* Path, int32_t IoMode, int32_t* Status);
/* Fails with FILE_NOT_CREATED when the file exists. */
KORFITSIO_API int32_t FITSCreateFile(int32_t* Fptr, const char* Path, int32_t* Status);
/* Closes even when Status already holds an error; the handle is invalid afterwards. */
KORFITSIO_API int32_t FITSCloseFile(int32_t Fptr, int32_t* Status);

/* ---- HDU and image parameters -------------------------------------------- */

KORFITSIO_API int32_t FITSGetNumHDUs(int32_t Fptr, int32_t* Count, int32_t* Status);
KORFITSIO_API int32_t FITSGetHDUType(int32_t Fptr, int32_t* Type, int32_t* Status);
KORFITSIO_API int32_t FITSGetImgType(int32_t Fptr, int32_t* Bitpix, int32_t* Status);
KORFITSIO_API int32_t FITSGetImgDim(int32_t Fptr, int32_t* Naxis, int32_t* Status);
/* Naxes: one dimension of 4-byte integers, at least MaxDim elements. */
KORFITSIO_API int32_t FITSGetImgSize(int32_t Fptr, int32_t MaxDim, SAFEARRAY** Naxes, int32_t* Status);
KORFITSIO_API int32_t FITSGetImgParam(int32_t Fptr, int32_t MaxDim, int32_t* Bitpix, int32_t* Naxis,
                                      SAFEARRAY** Naxes, int32_t* Status);
/* Naxes: one dimension of 4-byte integers, at least 2 and at least Naxis elements. */
KORFITSIO_API int32_t FITSCreateImg(int32_t Fptr, int32_t Bitpix, int32_t Naxis, SAFEARRAY** Naxes, int32_t* Status);

/* ---- Pixels -------------------------------------------------------------- */

/* FirstPix: one dimension of 4-byte integers, at most 3 elements (1-based
 * coordinates; axes it does not name start at 1). Pixels: two or three
 * dimensions whose counts multiply to NElements, elements of the size
 * Datatype names (42, TFLOAT: 4-byte floats), in memory order. */
KORFITSIO_API int32_t FITSWritePix(int32_t Fptr, int32_t Datatype, SAFEARRAY** FirstPix, int32_t NElements,
                                   SAFEARRAY** Pixels, int32_t* Status);
/* NulVal: pointer to a value of Datatype that undefined pixels become (a
 * pointer to 0 replaces nothing), or NULL. */
KORFITSIO_API int32_t FITSReadPix(int32_t Fptr, int32_t Datatype, SAFEARRAY** FirstPix, int32_t NElements,
                                  void* NulVal, SAFEARRAY** Pixels, int32_t* AnyNul, int32_t* Status);

/* ---- Header cards and keywords ------------------------------------------- */

KORFITSIO_API int32_t FITSGetHdrspace(int32_t Fptr, int32_t* NExist, int32_t* NMore, int32_t* Status);
/* N is 1-based; Card must hold 81 bytes. */
KORFITSIO_API int32_t FITSReadRecord(int32_t Fptr, int32_t N, char* Card, int32_t* Status);
/* Card must hold 81 bytes. */
KORFITSIO_API int32_t FITSReadCard(int32_t Fptr, const char* Keyword, char* Card, int32_t* Status);
/* Appends one 80-column card. */
KORFITSIO_API int32_t FITSWriteRecord(int32_t Fptr, const char* Card, int32_t* Status);
/* Value points to a value of Datatype (for TSTRING, the text itself). */
KORFITSIO_API int32_t FITSWriteKey(int32_t Fptr, int32_t Datatype, const char* Keyword, void* Value,
                                   const char* Comment, int32_t* Status);
KORFITSIO_API int32_t FITSUpdateKey(int32_t Fptr, int32_t Datatype, const char* Keyword, void* Value,
                                    const char* Comment, int32_t* Status);
/* N is 1-based. */
KORFITSIO_API int32_t FITSDeleteRecord(int32_t Fptr, int32_t N, int32_t* Status);

/* ---- Status text and version --------------------------------------------- */

/* Text must hold 31 bytes. Always returns 0. */
KORFITSIO_API int32_t FITSGetErrstatus(int32_t Status, char* Text);
/* CFITSIO's version number, also stored into Version. */
KORFITSIO_API float FITSGetVersion(float* Version);

#endif
