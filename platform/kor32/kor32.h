/* kor32: our stand-in for the camera makers' library of the same name.
 *
 * Readers of camera image formats, written from the published file formats,
 * the star-atlas band-file reader, the uncompressed AVI movie writer, an arc
 * cosine, and the version number the start-up checks. Each reader takes the path as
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

/* ---- Star-atlas band files (quorrel.cpp) ------------------------------ */

/* One band file of the Quorrel star atlas, in the least layout the reader
 * needs (the atlas's own layout is not published, so its files are not
 * read). All numbers little-endian:
 *   bytes 0 .. 2047  the RA index: 512 signed 32-bit byte offsets counted
 *                    from the first record, each a multiple of 12. Entry e
 *                    points at the first record whose RA is at least
 *                    (e - 0.5) x 24 h / 511 (entry 0 at the first record,
 *                    12 N past the last record when none is), so a scan
 *                    from the entry nearest to a start RA never begins
 *                    after the first record at or above it;
 *   then N records of 12 bytes, in ascending RA:
 *     0  signed 32-bit  RA in units of 24 h / 8388607
 *     4  signed 32-bit  offset south of the band's north edge in units of
 *                       2.5 degrees / 65536 (0 .. 65536)
 *     8  signed 16-bit  magnitude x 100
 *    10  two zero bytes
 * Size must be the file's length in bytes now (2048 + 12 N). Index receives
 * the 512 entries, RA, Dec and Mag elements 0 .. N - 1 (caller-owned, sized
 * from Size; at most N records are written whatever the file holds).
 * 0: the arrays hold the index and the N records. -1: the file cannot be
 * read, its length is not Size, Size is not 2048 plus a multiple of 12, or
 * an index entry is no multiple of 12, lies outside 0 .. 12 N or is below
 * the entry before it; the arrays are then untouched. */
KOR32_API int16_t LoadQuorrel(const char* Path, int32_t Size, int32_t* Index, int32_t* RA, int32_t* Dec, int16_t* Mag);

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
