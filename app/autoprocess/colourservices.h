// Camera-colour services of the deep-sky auto-process: the batch demosaic of
// the staging record's mosaic, the noise filter of its colour planes, the
// openers of a camera master (raw or Bayer-array file, colour FITS or 16-bit
// colour TIFF) into a new colour document, and the transforms of the colour
// planes for the alignment. They read the auto-process window's public
// variables (MultiProcVariables) and work on the record they are given.
#pragma once
#include <QString>
#include <cstdint>

#include "fileio/ccdimage.h"
#include "safearray/vbarray.h"

struct MultiProcVariables;

namespace DSLR {

// The mosaic in Image.FPDImage into Image.RedImage, GrnImage and BluImage
// (dimensioned by the caller to its bounds): the camera multipliers and
// filter pattern of the run's master document (Run.MasterHandle), the master
// dark and flat when Run.Calibrate and the steps are on and the masters have
// the mosaic's size, clip, demosaic with the Bayer settings (no scaling of
// the mosaic), white balance by KOR::WhiteBalance, clip. 0 when done; 1 after
// the error box (a master document that has gone away included).
int16_t DeBayerCCDImage(const MultiProcVariables& Run, CCDImageRecord& Image);

// The library's 3 x 3 noise filter with Threshold on the red, green and blue
// planes of Image.
void NoiseFilterColorPlanes(CCDImageRecord& Image, float Threshold);

// Loads Run.MasterFileName (in Run.SelectionFolder) into a new colour
// document, the run's master: IsBayerFile true reads a grey file as a mosaic
// of pattern BayerType, false a camera raw file. MasterText is the master
// list's text (caption and file name). True when the master was made
// (Run.MasterDoc and MasterHandle set); false, with no document left and the
// staging record cleared, when the file could not be read or an error
// stopped it.
bool OpenBayerMasterImage(MultiProcVariables& Run, bool IsBayerFile, const QString& MasterText, int32_t BayerType);
// The same for a colour FITS (itColorFITS) or 16-bit colour TIFF (itTIFF16)
// master, calibrated when Run.Calibrate; another FileType is refused with
// "Unsupported image type, quitting." under "Autoprocess Tool".
bool OpenColorMasterImage(MultiProcVariables& Run, int32_t FileType, const QString& MasterText);

// The generic transform of kor32fp on Image's three colour planes (and then
// on Plane), then PixelWidth /= ScaleX, PixelHeight /= ScaleY and AspectRatio
// from the two. They return the library status and update the geometry only
// on 0 (a refused colour transform leaves Plane as it was); a scale of 0
// raises KorError 11 before anything changes.
int32_t TransformColorPlanes(CCDImageRecord& Image, float CenterX, float CenterY, float ShiftX, float ShiftY,
                             float Angle, float ScaleX, float ScaleY);
int32_t TransformColorAndMonoPlanes(CCDImageRecord& Image, VBArray<float>& Plane, float CenterX, float CenterY,
                                    float ShiftX, float ShiftY, float Angle, float ScaleX, float ScaleY);

}  // namespace DSLR
