/* kor32fp: routines on pixel arrays owned by the caller.
 *
 * Every array export takes each array as the address of the caller's variable
 * holding its descriptor (SAFEARRAY**), scalars by value and results through
 * pointers, and returns an FPStatus as int32_t. Two-dimensional arrays are
 * Img(x, y): width = element count of the first index, first index fastest.
 * Families are kept in sections below, one section per source file.
 */
#ifndef KOR32FP_H
#define KOR32FP_H

#include <stdint.h>

#ifdef __cplusplus
struct SAFEARRAY;
#define KOR32FP_API extern "C" __attribute__((visibility("default")))
#else
typedef struct SAFEARRAY SAFEARRAY;
#define KOR32FP_API extern __attribute__((visibility("default")))
#endif

/* Status codes returned by every array export. */
enum FPStatus {
    fsOK = 0,
    fsWrongDimensions = 1,
    fsWrongElementSize = 2,
    fsWrongElementCount = 3,
    fsLockFailed = 4,
    fsUnlockFailed = 5,
    fsMathError = 6,
    fsDivideByZero = 7,
    fsFileError = 8,
    fsNoMemory = 9
};

/* ---- Frame and version (frame.cpp) ------------------------------------ */

KOR32FP_API int16_t GetKorFPDllVer(void);

/* ---- Element-wise arithmetic and conversions (elementwise.cpp) -------- */

KOR32FP_API int32_t fpFillSingle(SAFEARRAY** Img, float Value);
KOR32FP_API int32_t fpAddConst(SAFEARRAY** Img, float K);
KOR32FP_API int32_t fpMultConst(SAFEARRAY** Img, float K);
KOR32FP_API int32_t fpLog10(SAFEARRAY** Img);
KOR32FP_API int32_t fpLog(SAFEARRAY** Img);
KOR32FP_API int32_t fpExp(SAFEARRAY** Img);
KOR32FP_API int32_t fpSqrt(SAFEARRAY** Img);
KOR32FP_API int32_t fpClip(SAFEARRAY** Img, float Lo, float Hi);
KOR32FP_API int32_t fpAbs(SAFEARRAY** Img);
KOR32FP_API int32_t fpAddArrays(SAFEARRAY** A, SAFEARRAY** B);
KOR32FP_API int32_t fpAddByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B);
KOR32FP_API int32_t fpCopyByteArrayToSingleArray(SAFEARRAY** A, SAFEARRAY** B);
KOR32FP_API int32_t fpMultArrays(SAFEARRAY** A, SAFEARRAY** B);
KOR32FP_API int32_t fpDivArrays(SAFEARRAY** A, SAFEARRAY** B);
KOR32FP_API int32_t fpDrkSub(SAFEARRAY** Img, SAFEARRAY** Dark);
KOR32FP_API int32_t fpFlat(SAFEARRAY** Img, SAFEARRAY** Flat, float Lo, float Hi);
KOR32FP_API int32_t fpCopy(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopyLong2Single(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopyInteger2Single(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopySingle2Long(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopySingle2Integer(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopySingle2Byte(SAFEARRAY** Src, SAFEARRAY** Dst);

/* ---- Mirror, quarter turn, region copy, merge, stretch (geometry.cpp) - */

KOR32FP_API int32_t fpMirY(SAFEARRAY** Img);
KOR32FP_API int32_t fpMirX(SAFEARRAY** Img);
KOR32FP_API int32_t fpRotR(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpRotL(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCopyRegion(SAFEARRAY** Src, SAFEARRAY** Dst, int32_t X1, int32_t X2, int32_t Y1, int32_t Y2);
KOR32FP_API int32_t fpMerge(float Wa, SAFEARRAY** A, float Wb, SAFEARRAY** B, float K, SAFEARRAY** Out);
KOR32FP_API int32_t fpStretch(SAFEARRAY** Img, float Lo, float Hi, float OutLo, float OutHi);


/* ---- Temporary raw float files (raw32.cpp) ---------------------------- */

/* Path: UTF-8. Files are rows of width little-endian 32-bit floats, x fastest,
 * no header. The writer never creates the file; both open it exclusively. */
KOR32FP_API int32_t fpRaw32Write(const char* Path, SAFEARRAY** Img);
KOR32FP_API int32_t fpRaw32ReadLine(const char* Path, int32_t Offset, SAFEARRAY** Row);


/* ---- System and night-vision colours (syscolors.cpp) ------------------ */

/* The 25 system colours live in a table held by the library (there is no
 * desktop colour table to repaint); the program applies it to its own palette. */
KOR32FP_API int32_t GetNumberOfSystemColors(int32_t* N);
KOR32FP_API int32_t SaveSystemColors(SAFEARRAY** Colors);
KOR32FP_API int32_t RestoreSystemColors(SAFEARRAY** Colors);
KOR32FP_API int32_t SetNightColors(void);


/* ---- Display statistics (displaystats.cpp) ---------------------------- */

/* Statistics of the region left when Border / 2 of each side is left out.
 * Pixels that are not finite numbers are not counted; 7 when none is. */
KOR32FP_API int32_t fpStats_BigHisto(SAFEARRAY** Img, float Border, float LoFraction, float HiFraction,
                                     SAFEARRAY** Histo, float* Min, float* Max, float* Median, float* Lo,
                                     float* Hi);
KOR32FP_API int32_t fpStats_Moments(SAFEARRAY** Img, float Border, float* Mean, float* AvgDeviation,
                                    float* Variance, float* StdDev, float* Skewness);
KOR32FP_API int32_t fpStats_GetNewBlackAndWhite(float LoFraction, float HiFraction, SAFEARRAY** Histo, float Min,
                                                float Max, float* Black, float* White);


/* ---- Mapping to 8-bit views (mapping.cpp) ----------------------------- */

KOR32FP_API int32_t saMapImage2View(SAFEARRAY** Img, SAFEARRAY** View, float Black, float White);
KOR32FP_API int32_t saMapImage2ViewWithGamma(SAFEARRAY** Img, SAFEARRAY** View, float Black, float White,
                                             float Exponent);
KOR32FP_API int32_t saMapColor2View(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, SAFEARRAY** Red,
                                    SAFEARRAY** Grn, SAFEARRAY** Blu, float Black, float White);
KOR32FP_API int32_t saMapColor2ViewWithGamma(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, SAFEARRAY** View,
                                             SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float Black,
                                             float White, float Exponent);


/* ---- Chunk copies and drawing (drawing.cpp) --------------------------- */

/* hDC is a draw target handle (platform/drawtarget/drawtarget.h). */
KOR32FP_API int32_t saCopyChunk(SAFEARRAY** View, SAFEARRAY** Chunk, int32_t X1, int32_t X2, int32_t Y1, int32_t Y2,
                                int32_t Fill);
KOR32FP_API int32_t saCopyColorChunk(SAFEARRAY** RedView, SAFEARRAY** GrnView, SAFEARRAY** BluView,
                                     SAFEARRAY** RedChunk, SAFEARRAY** GrnChunk, SAFEARRAY** BluChunk, int32_t X1,
                                     int32_t X2, int32_t Y1, int32_t Y2, int32_t Fill);
KOR32FP_API int32_t saDrawCCD(int32_t hDC, SAFEARRAY** View, float VerticalZoom, float HorizontalZoom,
                              int16_t PaletteEntries);
KOR32FP_API int32_t saDrawColor(int32_t hDC, SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float VerticalZoom,
                                float HorizontalZoom);
KOR32FP_API int32_t saCopyLong(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t saCopyShort(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t saCopyByte(SAFEARRAY** Src, SAFEARRAY** Dst);


/* ---- Lookup-table mapping of integer images (lookup.cpp) -------------- */

KOR32FP_API int32_t saMapImage(SAFEARRAY** View, SAFEARRAY** Image, SAFEARRAY** First, SAFEARRAY** Second, SAFEARRAY** Output, int16_t Invert, int16_t OneTable, int16_t Levels);
KOR32FP_API int32_t saStretchLoad(SAFEARRAY** Table, int32_t Lo, int32_t Hi, int32_t Max);
KOR32FP_API int32_t saGammaLoad(SAFEARRAY** Table, float Gamma, int32_t N);
KOR32FP_API int32_t saCntGray(SAFEARRAY** View, int32_t* Min, int32_t* Max, int32_t* Levels);


/* ---- Kernel filters (kernels.cpp) ------------------------------------- */

KOR32FP_API int32_t fpCrisp(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpSharp(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpBlurr(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpAvg3(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpAvg5(SAFEARRAY** Src, SAFEARRAY** Dst);
KOR32FP_API int32_t fpCust3(SAFEARRAY** Src, SAFEARRAY** Dst, SAFEARRAY** Kernel, float Multiplier, float Adder);
KOR32FP_API int32_t fpCust5(SAFEARRAY** Src, SAFEARRAY** Dst, SAFEARRAY** Kernel, float Multiplier, float Adder);
KOR32FP_API int32_t fpNoise(SAFEARRAY** Src, SAFEARRAY** Dst, float Deviation);

/* ---- Statistics and histograms (statistics.cpp) ----------------------- */

KOR32FP_API int32_t fpMinMax(SAFEARRAY** Img, float* Min, float* Max);
KOR32FP_API int32_t fpMean(SAFEARRAY** Img, float* Mean);
KOR32FP_API int32_t fpCalcHist(SAFEARRAY** Img, SAFEARRAY** Hist, float* Min, float* Max);
KOR32FP_API int32_t fpStats(SAFEARRAY** Img, SAFEARRAY** Hist, float* Min, float* Max, float* Black, float* White,
                            float* Mean, float* Median, float* Mode, float* StdDev, float* LoFraction,
                            float* HiFraction);
KOR32FP_API int32_t fpGetEndpoints(SAFEARRAY** Img, int32_t Border, float* Lo, float* Hi, float LoFraction,
                                   float HiFraction);

/* ---- Wavelet transform (wavelet.cpp) ---------------------------------- */

/* Cube(x, y, p): the image in the last plane before the forward transform. */
KOR32FP_API int32_t fpWaveletTransform(SAFEARRAY** Cube);
KOR32FP_API int32_t fpWaveletTransform_Inverse(SAFEARRAY** Cube);

/* ---- Convolutions (convolution.cpp) ----------------------------------- */

KOR32FP_API int32_t fpConvolveWithGaussian(SAFEARRAY** Img, float Sigma, float AspectRatio);
KOR32FP_API int32_t fpConvolveWithKernal(SAFEARRAY** Img, SAFEARRAY** Kernel);
KOR32FP_API int32_t fpCross(SAFEARRAY** Img, SAFEARRAY** KX, float SumX, int32_t HalfX, SAFEARRAY** KY, float SumY,
                            int32_t HalfY, float A, float B);

/* ---- Sorting and sky level (sorting.cpp) ------------------------------ */

KOR32FP_API int32_t fpQSort(SAFEARRAY** V);
KOR32FP_API int32_t fpSort(SAFEARRAY** V);
KOR32FP_API int32_t fpGetSky(SAFEARRAY** Img, int32_t Border, float* Sky, float Fraction);


/* ---- Colour model conversions (colormodel.cpp) ------------------------ */

KOR32FP_API int32_t saCombineRGBytes_to_LumSatHue(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue,
                                                  SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu);
KOR32FP_API int32_t fpColor_CombineRGBImages_to_LumSatHue(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu,
                                                          float RedSky, float GrnSky, float BluSky,
                                                          float RedRat, float GrnRat, float BluRat,
                                                          SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue);
KOR32FP_API int32_t fpColor_ConvertLumSatHue_to_RGBImages(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue,
                                                          SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu);
KOR32FP_API int32_t fpConvertArraysHStoUV(SAFEARRAY** Hue, SAFEARRAY** Sat);
KOR32FP_API int32_t fpConvertArraysUVtoHS(SAFEARRAY** U, SAFEARRAY** V);


/* ---- Colour adjustments and packed colour transfer (coloradjust.cpp) -- */

KOR32FP_API int32_t fpColorRGBBalance(SAFEARRAY** Lum, SAFEARRAY** Sat, SAFEARRAY** Hue, float RedFactor,
                                      float GrnFactor, float BluFactor);
KOR32FP_API int32_t fpColorRollOff(SAFEARRAY** Lum, SAFEARRAY** Sat, float LowCut, float LowRoll, float HighCut,
                                   float HighRoll);
KOR32FP_API int32_t fpRotateHue(SAFEARRAY** Hue, float Angle);
KOR32FP_API int32_t fpColorSaturation(SAFEARRAY** Sat, float Factor);
KOR32FP_API int32_t fpColorUVBalance(SAFEARRAY** U, SAFEARRAY** V, float UFactor, float VFactor);
/* Matrix(r, c): output channel r (0 red, 1 green, 2 blue) weights input
 * channel c; 7 when it is not 3 x 3. Results are limited to 0 .. 4095. */
KOR32FP_API int32_t ColorMatrixTransform(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, SAFEARRAY** Matrix,
                                         float Gamma);
/* Packed: 3-byte elements (blue, green, red), rows in the planes' order. */
KOR32FP_API int32_t saExtractRGBbytesFromImageGear(SAFEARRAY** Packed, SAFEARRAY** Red, SAFEARRAY** Grn,
                                                   SAFEARRAY** Blu);
KOR32FP_API int32_t saCombineRGBbytesIntoImageGear(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu,
                                                   SAFEARRAY** Packed);
/* hDC is a draw target handle; pixels outside the target read as white. */
KOR32FP_API int32_t saExtractRGB(int32_t hDC, SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu);


/* ---- Resampling and geometric transforms (transform.cpp) -------------- */

/* In place: content is scaled about (CenterX, CenterY), turned by Angle
 * degrees and shifted. Scales are limited to 0.01 .. 100. Output points whose
 * source lies outside the plane become 0. 7 when a work plane cannot be had. */
KOR32FP_API int32_t fpGenericTransformImage(SAFEARRAY** Img, float CenterX, float CenterY, float ShiftX,
                                            float ShiftY, float Angle, float ScaleX, float ScaleY);
KOR32FP_API int32_t fpGenericTransformColorImage(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float CenterX,
                                                 float CenterY, float ShiftX, float ShiftY, float Angle,
                                                 float ScaleX, float ScaleY);
KOR32FP_API int32_t fpGenericTransformColorBytes(SAFEARRAY** Red, SAFEARRAY** Grn, SAFEARRAY** Blu, float CenterX,
                                                 float CenterY, float ShiftX, float ShiftY, float Angle,
                                                 float ScaleX, float ScaleY);
/* Bilinear resampling of Src's inner part (without its outer frame) onto Dst
 * of any size; 3 when Src is narrower or lower than 3. */
KOR32FP_API int32_t fpResample(SAFEARRAY** Src, SAFEARRAY** Dst);


/* ---- Camera file readers (camerafiles.cpp) ---------------------------- */

/* Paths are UTF-8; the folder part is used as given and the file name with
 * its suffix is matched without regard to case inside that folder. */
KOR32FP_API int32_t fpRead252(const char* Path, SAFEARRAY** Img);
KOR32FP_API int32_t fpRead378(const char* Path, SAFEARRAY** Img);
KOR32FP_API int32_t fpReadPix(const char* Path, SAFEARRAY** Img);
KOR32FP_API int32_t fpRead12(const char* Path, SAFEARRAY** Img);
KOR32FP_API int32_t saReadBytes(const char* Path, int32_t Count, SAFEARRAY** Data);

/* ---- FITS data transfer and byte helpers (fitsblocks.cpp) ------------- */

KOR32FP_API int32_t fpGetFITS8(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero, float Bscale);
KOR32FP_API int32_t fpGetFITS16(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero, float Bscale);
KOR32FP_API int32_t fpGetFITS32(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero, float Bscale);
KOR32FP_API int32_t fpGetFITS32fp(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Unused1, float Unused2);
KOR32FP_API int32_t fpGetFITS64fp(const char* Path, int32_t Offset, SAFEARRAY** Img, int32_t Count, float Bzero, float Bscale);
KOR32FP_API int32_t saPutFITS16(const char* Path, SAFEARRAY** Img, int32_t Offset);
KOR32FP_API int32_t saTailFITS(const char* Path, SAFEARRAY** Data, int16_t Count);
/* Size in bytes, -1 when the file is missing or its size exceeds 2^31 - 1. */
KOR32FP_API int32_t FileSize(const char* Path);
KOR32FP_API int32_t BigEnd2LittleEndL(int32_t V);
KOR32FP_API int16_t BigEnd2LittleEndW(int16_t V);

/* ---- UCAC2 catalogue reader (ucac2.cpp) ------------------------------- */

/* Writes the stars of the field to OutPath, one line each (CR LF). Returns the
 * number of stars, -1 when Folder holds no main index ("u2index.da"), -2 when
 * the star list cannot be created or written or the work is interrupted. */
KOR32FP_API int32_t GetUCAC2Stars(const char* OutPath, double RA, double Dec, double Width, double Height, const char* Folder);

#endif /* KOR32FP_H */
