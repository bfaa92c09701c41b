// DSLR: digital-camera raw files. Opening a raw file into the staging record
// (OpenDSLR) through korraw, its text description (DescribeRawFile), and the
// conversion of a raw document's mosaic into colour (DeBayerize) with its
// camera matrices. The camera-raw record DSLRData and the raw-value
// conversions are fileio/dslr.h, which this header brings in.
#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "fileio/dslr.h"
#include "safearray/vbarray.h"

class DocHandle;

namespace DSLR {

// Identifies Path through korraw, fills the staging record (size, header
// lines, exposure, instrument) and DSLRData, and loads the raw values. False
// after a message, with the staging record cleared.
bool OpenDSLR(const QString& Path);
// Gives the document's open and its header view the raw reader: OpenDSLR,
// DescribeRawFile and DeBayerize, reached through FileIO::openHooks().
void InstallOpenHooks();

// The description of a raw file; shown in the header window when Show is
// true. Sets the staging record's date, time, exposure and mid-exposure date
// and time when the file was identified.
void DescribeRawFile(const QString& Path, bool Show);

// Where a description with Show true goes (caption, text): the header window
// mdiFITSHeader; tests put their own.
extern std::function<void(const QString& caption, const QString& text)> ShowDescription;

// Rebuilds the current document's planes from its raw mosaic (rsmInt) or its
// floating-point plane (rsmSng): calibration by the loaded masters (rsmInt),
// clip, demosaic, white balance. True when the planes were rebuilt; false
// after a message, the planes as they were.
bool DeBayerize(int16_t& RawStorageMode);
// The same on the document of Doc, which need not be the current one.
bool DeBayerize(int16_t& RawStorageMode, const DocHandle& Doc);

// Document Doc's plane, read as a Bayer array of pattern Type, into a new
// colour document by DeBayerize with the conversion settings; the new one
// becomes current. A Type without a pattern leaves the new document blank.
void ConvertBayerToColor(int16_t Doc, int32_t Type);
// The current document sampled into a new Bayer-array document of pattern
// Type: for a colour document each pixel takes the colour its site has; any
// other document is copied as it is.
void ConvertColorToBayer(int32_t Type);

// Normalises a camera-raw master flat (0-based, x by y) in place: each site
// of the 2 x 2 tile divided by its mean over the central region; a quotient
// of 0 or not a number becomes 1. 0 when done; 1, the flat unchanged, when a
// site has no pixel there or a mean of 0 or not a number, or on an error.
int16_t NormalizeBayerFlat(VBArray<float>& Flat);

// The calibration commands on the current document, in place. A raw camera
// document (colour, IsBayer) is calibrated on its raw values and demosaiced
// again; a Bayer-array document on its one plane. Refusals show a message
// under "Korvane" and change nothing; errors reach the caller.
void CalibrateRawImage();
void DarkSubtractRawImage();
void FlatFieldRawImage();
void DarkSubtractBayerImage();
void FlatFieldBayerImage();

// Matrix (0..2, 0..2) for a camera make; false, unchanged, for other bounds.
bool GetCameraMatrix(VBArray<float>& Matrix, const QString& Make);

// Each pixel's colour through Matrix, clamped to 0 .. 65535 and raised to
// Exponent on the 0 .. 1 scale. False, unchanged, when the sizes disagree.
bool ApplyColorMatrix(VBArray<float>& Red, VBArray<float>& Grn, VBArray<float>& Blu, const VBArray<float>& Matrix,
                      float Exponent);

}  // namespace DSLR
