/* kor32: our stand-in for the camera makers' library of the same name.
 *
 * Readers of camera image formats, written from the published file formats,
 * the uncompressed AVI movie writer, an arc cosine, and the version number the start-up
 * checks. Each reader takes the path as
 * 8-bit text and the address of element (0, 0) of the caller's 32-bit
 * integer array, which it fills in memory order, x fastest, row 0 being the
 * first row stored in the file. A reader writes nothing into the array
 * unless the whole image decoded.
 */
#ifndef KOR32_H
#define KOR32_H

#include <stdint.h>

#ifdef __cplusplus
#define KOR32_API extern "C" __attribute__((visibility("default")))
#else
#define KOR32_API extern __attribute__((visibility("default")))
#endif

/* ---- Version (version.cpp) -------------------------------------------- */

KOR32_API int16_t GetKorDllVer(void);

/* ---- Camera image readers (pds.cpp, st4.cpp, sbig.cpp) ----------------- */

/* An 800 x 800 8-bit PDS image (.imq: Huffman first-difference compressed
 * in variable-length records; plain fixed-record images are read as well).
 * -1: the file cannot be read or is no 800 x 800 8-bit image; 0: done. */
KOR32_API int16_t Get_PDS(const char* Path, int32_t* Pixels);

/* An ST-4 image: 192 x 165 bytes, top row first (a 192-byte text line of
 * telescope data may follow). Xmax and Ymax must be 191 and 164.
 * -1: failure; 0: done. */
KOR32_API int16_t Get_ST4(const char* Path, int32_t* Pixels, int32_t Xmax, int32_t Ymax);

/* The pixels of an SBIG image (2048-byte text header, then compressed or
 * plain 16-bit rows), (Xmax + 1) x (Ymax + 1) stored values 0..65535.
 * -1: bad arguments; -2: file error, corrupt data or not an SBIG image;
 * 0: done. */
KOR32_API int16_t Get_SBIG(const char* Path, int32_t* Pixels, int32_t Xmax, int32_t Ymax);

/* ---- Arc cosine (acos.cpp) -------------------------------------------- */

/* The arc cosine of X in radians, for X in -1..1 (NaN outside). */
KOR32_API double ArcCos(double X);

/* ---- AVI movie writer (avi.cpp) ------------------------------------------ */

/* Writes the device-independent bitmaps Dibs[0 .. Count - 1] (each a packed
 * BITMAPINFOHEADER, its colour table, then the rows bottom-up padded to 4
 * bytes; 8-bit paletted or 24-bit, uncompressed) as one uncompressed 24-bit
 * RIFF AVI movie with an idx1 index at 10 frames a second. The frame size is
 * the largest width and the largest height of the list; each bitmap stands at
 * the top left of a white frame. Options must be 1. The movie is written to a
 * temporary file in the target's folder and renamed over Path only when
 * complete; on any failure nothing at Path changes.
 * 0: written; -1: bad arguments; -2: a bitmap it cannot take; -3: the file
 * cannot be made or written; -4: the movie would pass the size limit (1 GiB). */
KOR32_API int32_t WriteAvi(const char* Path, const void* const* Dibs, int32_t Count, int32_t Options);

/* Test hook: the size limit of WriteAvi in bytes; 0 restores 1 GiB. */
KOR32_API void SetAviSizeLimit(uint64_t Bytes);

#endif
